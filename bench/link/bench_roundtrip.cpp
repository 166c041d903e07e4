// Round trip of one command against the virtual matrix, over TCP loopback and
// over the pseudo-terminal: through the link (Transact), through the window's
// SendCommand, and a bare socket or descriptor exchange with the same virtual
// matrix for comparison. The virtual matrix runs in a thread of its own.
//
//   bench_roundtrip [COUNT]     (default 2000 commands per row)
#include "kvcomcontrol.h"
#include "mainwindow.h"
#include "virtualmatrix.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// The virtual matrix listens on this loopback address. bareTcp uses port 8000 on it, and both the
// link and the window's device entry point at it.
const QHostAddress SimAddress(QStringLiteral("127.0.5.1"));
// Built once and reused. Both bare exchanges send its 13-byte form and wait for 13 bytes back.
const auto PowerQuery = Frame::build(0x10, 0x01, 0x00FE, 0, 0xD22D, 0x2ED3);

struct Figures {
    double median = 0;
    double p90 = 0;
};

// Takes the samples by copy and sorts them. The median is element size/2 and p90 is element
// size*9/10, so 2000 samples give elements 1000 and 1800.
Figures summarise(std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us[us.size() * 9 / 10]};
}

// Times each call in microseconds. The first call that returns false ends the whole program with
// exit code 1.
template <typename F>
Figures measure(int count, F once)
{
    std::vector<double> us;
    us.reserve(size_t(count));
    QElapsedTimer t;
    for (int i = 0; i < count; ++i) {
        t.start();
        if (!once()) {
            fprintf(stderr, "exchange %d failed\n", i);
            exit(1);
        }
        us.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    return summarise(us);
}

// A bare exchange over TCP: write the frame, read 13 bytes.
Figures bareTcp(int count)
{
    QTcpSocket s;
    s.connectToHost(SimAddress, 8000);
    if (!s.waitForConnected(3000))
        exit(1);
    // LowDelayOption turns off Nagle's algorithm, so each 13-byte write goes out at once.
    s.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const QByteArray frame = Frame::toByteArray(PowerQuery);
    return measure(count, [&] {
        s.write(frame);
        s.flush();
        QByteArray got;
        while (got.size() < 13) {
            // It waits only when nothing is buffered, and it never reads past the 13 bytes of the
            // reply.
            if (!s.bytesAvailable() && !s.waitForReadyRead(3000))
                return false;
            got += s.read(13 - got.size());
        }
        return true;
    });
}

// A bare exchange over the serial line: raw descriptor, no serial-port layer.
Figures bareSerial(const QString &path, int count)
{
    // O_NOCTTY keeps the pseudo-terminal from becoming this process's controlling terminal.
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        exit(1);
    const QByteArray frame = Frame::toByteArray(PowerQuery);
    Figures f = measure(count, [&] {
        if (::write(fd, frame.constData(), 13) != 13)
            return false;
        int got = 0;
        char buf[64];
        // Reads up to 64 bytes at a time until at least 13 are counted, with a 3 s poll limit for
        // each wait.
        while (got < 13) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 3000) <= 0)
                return false;
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                return false;
            got += int(n);
        }
        return true;
    });
    ::close(fd);
    return f;
}

// The ratio divides this row's median by the bare median, so the bare rows themselves print 1.00.
void row(const char *what, const Figures &f, const Figures &bare)
{
    printf("%-44s median %8.1f us  p90 %8.1f us  ratio to bare %5.2f\n", what, f.median, f.p90,
           f.median / bare.median);
}

} // namespace

int main(int argc, char *argv[])
{
    // Set before QApplication is built, so the window needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? atoi(argv[1]) : 2000;

    // The virtual matrix in its own thread, as a separate device would be.
    QThread simThread;
    VirtualMatrix *sim = nullptr;
    QString line;
    QSemaphore ready;
    // The matrix is created in the started handler, so it belongs to simThread. The semaphore
    // holds main back until listening and the serial line are set up, so line is read only after
    // they are written.
    QObject::connect(&simThread, &QThread::started, [&] {
        sim = new VirtualMatrix;
        if (!sim->listenTcp(SimAddress))
            fprintf(stderr, "listen: %s\n", qPrintable(sim->errorString()));
        // An empty result means no pseudo-terminal is available, and the serial rows are then
        // skipped.
        line = sim->openSerialLine(QStringLiteral("ttyVMbench"));
        ready.release();
    });
    simThread.start();
    ready.acquire();

    LinkFlags flags;
    TKvCOMControl link(&flags, nullptr);
    ReplyRecord reply;
    auto transact = [&] {
        link.Transact(PowerQuery, reply);
        return reply.done;
    };

    printf("%d commands per row; the power query (13 bytes each way)\n\n", count);
    const Figures tcpBare = bareTcp(count);
    row("TCP loopback, bare socket", tcpBare, tcpBare);
    link.setDeviceIP(SimAddress.toString());
    if (!link.OpenLink())
        return 1;
    row("TCP loopback, Transact", measure(count, transact), tcpBare);
    // The link is closed before the window makes its own connection to the same matrix.
    link.CloseLink();

    {
        QTemporaryDir folder;
        TForm1 window(folder.path());
        // The window is given no serial ports to list.
        window.general()->portLister = [] { return QStringList(); };
        window.show();
        QApplication::processEvents();
        window.general()->addDeviceEntry(
            QStringLiteral("[Bench] - [Static IP] - [%1] - [0.0.0.0] - [255.0.0.0] - [02-00-00-00-00-09] - "
                           "[Same Subnet]")
                .arg(SimAddress.toString()));
        window.general()->cbLANDevice->setCurrentIndex(0);
        // The entry is selected and its change handler is run before the connect click, so the
        // window connects to SimAddress.
        window.general()->cbLANDeviceChange();
        window.general()->btnConnectClick();
        row("TCP loopback, window SendCommand", measure(count, [&] {
                return window.SendCommand(QStringLiteral("Getting Power status ..."), CmdGetPower, 0x00FE, 0,
                                          0xD22D, 0x2ED3)
                    .done;
            }),
            tcpBare);
        window.general()->btnConnectClick();
        window.flags().CommandReady = true;
        window.close();
    }

    if (line.isEmpty()) {
        printf("\nno pseudo-terminal here: serial rows skipped\n");
    } else {
        // A tenth of count, but never fewer than 50: 2000 gives 200.
        const int serialCount = qMax(50, count / 10);
        for (int baud : {115200, 57600}) {
            // The floor is 26 bytes of 10 bits at the given baud rate: 2256.9 us at 115200 and
            // 4513.9 us at 57600.
            printf("\nserial line at %d baud (paced by the virtual matrix): %d commands; wire floor %.1f us\n",
                   baud, serialCount, 26 * 10 * 1e6 / baud);
            link.setControlMode(TKvCOMControl::cmCOM);
            link.setComPort(line);
            link.setBaudRate(baud);
            if (!link.OpenLink())
                return 1;
            // The bare exchange needs the line at this rate too: the link set it.
            const Figures serialBare = bareSerial(QFileInfo(line).symLinkTarget(), serialCount);
            row("pseudo-terminal, bare descriptor", serialBare, serialBare);
            row("pseudo-terminal, Transact", measure(serialCount, transact), serialBare);
            link.CloseLink();
        }
    }

    // The matrix belongs to simThread, so it is deleted on that thread, and the call waits for
    // this before the thread's loop is stopped.
    QMetaObject::invokeMethod(sim, [sim] { delete sim; }, Qt::BlockingQueuedConnection);
    simThread.quit();
    simThread.wait();
    return 0;
}
