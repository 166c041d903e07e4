// matrixsim: the virtual matrix as a program of its own.
#include "simconsole.h"
#include "simoptions.h"
#include "simunit.h"
#include "virtualmatrix.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The signal handler writes to index 1 and the event loop reads index 0. Both stay -1 if
// socketpair fails.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    // The handler only calls write(). The byte wakes the notifier, which quits the event loop from
    // normal code.
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the event loop, so that the serial line's link is
// removed on the way out.
bool catchTerminationSignals(QCoreApplication &app)
{
    // If the pair cannot be made, no handler is installed and the caller prints a warning.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return false;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &byte, 1);
        app.quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by these signals resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGINT, &action, nullptr) == 0 && ::sigaction(SIGTERM, &action, nullptr) == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QString error;
    // The program name is dropped before parsing. Bad arguments exit with 2; runtime failures
    // below exit with 1.
    const std::optional<SimOptions> options = SimOptions::parse(app.arguments().mid(1), &error);
    if (!options) {
        err << "matrixsim: " << error << Qt::endl;
        return 2;
    }
    if (options->help) {
        out << SimOptions::helpText();
        return 0;
    }

    VirtualMatrix sim;
    options->applyTo(sim);

    QFile logFile(options->logFile);
    // An empty logFile means no log: the file stays closed, and the lambdas below check isOpen
    // before writing.
    if (!options->logFile.isEmpty() && !logFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        err << "matrixsim: cannot write the log " << options->logFile << ": " << logFile.errorString() << Qt::endl;
        return 1;
    }
    QTextStream log(&logFile);
    // The lambdas capture main's locals by reference. Those locals live until main returns, which
    // is after app.exec() has finished delivering signals.
    QObject::connect(&sim, &VirtualMatrix::frameLogged, &app, [&](const LoggedFrame &frame) {
        const QString line = frame.toLine();
        if (!options->quiet)
            out << line << Qt::endl;
        if (logFile.isOpen())
            log << line << Qt::endl;
    });
    QObject::connect(&sim, &VirtualMatrix::notice, &app, [&](const QString &text) {
        out << "matrixsim: " << text << Qt::endl;
        if (logFile.isOpen())
            log << "# " << text << Qt::endl;
    });

    if (!catchTerminationSignals(app))
        err << "matrixsim: cannot catch SIGINT/SIGTERM; the serial link may stay behind" << Qt::endl;

    if (options->tcp) {
        if (!sim.listenTcp(options->tcpAddress, options->port)) {
            err << "matrixsim: " << sim.errorString() << Qt::endl;
            return 1;
        }
        out << "matrixsim: listening on tcp " << sim.tcpEndpoint() << Qt::endl;
        if (options->module) {
            // A module is opened only when TCP listening succeeded. Failing to open it is reported
            // but does not stop the program.
            if (sim.openModule(options->tcpAddress))
                out << "matrixsim: network module " << sim.module().macText() << " on " << sim.moduleEndpoint()
                    << Qt::endl;
            else
                out << "matrixsim: no network module: " << sim.errorString() << Qt::endl;
        }
    }
    if (options->serial) {
        const QString link = sim.openSerialLine(options->serialName);
        // An empty link name means the serial line could not be opened, and the program ends with
        // status 1.
        if (link.isEmpty()) {
            err << "matrixsim: " << sim.errorString() << Qt::endl;
            return 1;
        }
        out << "matrixsim: serial line " << link << " -> " << sim.serialDevicePath() << ", "
            << (options->baud ? QString::number(options->baud) + QStringLiteral(" baud") : QStringLiteral("baud as the tool sets it"))
            << Qt::endl;
    }
    for (const Fault &f : sim.faults().pending())
        out << "matrixsim: fault " << f.toString() << Qt::endl;
    for (const ModuleFault &f : sim.moduleFaults().pending())
        out << "matrixsim: module fault " << f.toString() << Qt::endl;
    if (sim.randomFaults().active())
        out << "matrixsim: " << sim.randomFaults().describe().section(QLatin1Char('\n'), 0, 0) << Qt::endl;
    if (options->unit)
        out << "matrixsim: unit " << options->unitFile << ", " << sim.model().boards.size() << " board(s)" << Qt::endl;

    // Holds the bytes of a line whose newline has not arrived yet, across reads.
    QByteArray pendingInput;
    if (options->console) {
        // In the background a read from the terminal would stop us; ignored, it
        // fails instead and the console switches itself off.
        std::signal(SIGTTIN, SIG_IGN);
        auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
        QObject::connect(input, &QSocketNotifier::activated, &app, [&, input] {
            char buffer[1024];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer); // readable: does not block
            if (n <= 0) {
                input->setEnabled(false); // end of input: keep running without a console
                return;
            }
            pendingInput.append(buffer, int(n));
            qsizetype end;
            // Runs each complete line in turn. Reading "a\nb" runs "a" and keeps "b" until its
            // newline comes.
            while ((end = pendingInput.indexOf('\n')) >= 0) {
                const QString line = QString::fromLocal8Bit(pendingInput.left(end));
                pendingInput.remove(0, end + 1);
                bool quit = false;
                const QString reply = SimConsole::execute(sim, line, &quit);
                if (!reply.isEmpty())
                    out << reply << Qt::endl;
                if (quit)
                    app.quit();
            }
        });
    }

    int rc = app.exec();
    // The dump is written after the event loop ends, so it holds the model as it was when stopped.
    // A failed dump sets the exit status to 1.
    if (!options->dumpFile.isEmpty()) {
        QString why;
        if (SimUnit::writeDump(sim.model(), options->dumpFile, &why)) {
            out << "matrixsim: dumped to " << options->dumpFile << Qt::endl;
        } else {
            err << "matrixsim: " << why << Qt::endl;
            rc = 1;
        }
    }
    out << "matrixsim: stopped" << Qt::endl;
    return rc;
}
