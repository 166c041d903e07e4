// matrixcli: status and power against the virtual matrix, in-process for the
// failure texts (with shrunk time limits) and as real processes over both
// transports.
#include "clisession.h"
#include "cmd_device.h"
#include "timing.h"
#include "virtualmatrix.h"

#include <QProcess>
#include <QTest>

namespace {

// The outcome of one run. code stays -1 when runProcess times out.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

// Runs a command in this process with a fresh CliSession whose out and err streams write into the
// Run. Connection options are removed from args first, so the command sees only its own arguments.
Run runInProcess(const QStringList &argv, const std::function<int(CliSession &, const QStringList &)> &command)
{
    Run r;
    CliSession s;
    s.out.setString(&r.out);
    s.err.setString(&r.err);
    QStringList args = argv;
    QString error;
    // Bad connection options give code 2, the code the usage test expects from the real program.
    if (!s.takeConnectionOptions(args, &error)) {
        r.err = error;
        r.code = 2;
        return r;
    }
    r.code = command(s, args);
    // Flushing moves any text still buffered in the streams into r.out and r.err before returning.
    s.out.flush();
    s.err.flush();
    return r;
}

Run runProcess(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    Run r;
    // After 20 s the process is killed and waited on, so none lingers; the result keeps code -1
    // with "timed out".
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    r.code = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// The directory given by MATRIX_BIN_DIR, where the tests look for matrixcli and matrixsim.
const QString Bin = QStringLiteral(MATRIX_BIN_DIR);

} // namespace

class TestCli : public QObject {
    Q_OBJECT
private slots:
    // Each test starts from the shrunk time limits, so the timeout cases finish quickly.
    void init() { TimingProfile::current() = TimingProfile::shrunk(); }

    void statusAndPowerInProcess();
    void failuresCarryTheStatusText_data();
    void failuresCarryTheStatusText();
    void usage();
    void realProcessesOverBothTransports();
};

void TestCli::statusAndPowerInProcess()
{
    VirtualMatrix sim;
    // Each test listens on its own loopback address, so simulators in other tests cannot collide
    // with it.
    QVERIFY(sim.listenTcp(QHostAddress(QStringLiteral("127.0.6.1"))));
    const QStringList tcp{QStringLiteral("--tcp"), QStringLiteral("127.0.6.1")};
    Run r = runInProcess(tcp, runStatus);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("Power: On\nDevice: Matrix, 8x8\nVersion: 1.05\n"));

    // Clearing the log makes the counts below see only frames sent after this point.
    sim.frameLog().clear();
    r = runInProcess(tcp + QStringList{QStringLiteral("off")}, runPower);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("Matrix Power Off\n"));
    QVERIFY(!sim.model().power);
    QCOMPARE(sim.frameLog().count(0x10, 0x02), 1);

    r = runInProcess(tcp, runStatus);
    QCOMPARE(r.out, QStringLiteral("Power: Off\n"));
    QCOMPARE(sim.frameLog().count(0x01, 0x01), 0);

    // Already off: nothing is switched.
    r = runInProcess(tcp + QStringList{QStringLiteral("off")}, runPower);
    QCOMPARE(r.code, 0);
    // The count is still 1, so the second "off" sent no further switching frame.
    QCOMPARE(sim.frameLog().count(0x10, 0x02), 1);

    r = runInProcess(tcp + QStringList{QStringLiteral("on")}, runPower);
    QCOMPARE(r.code, 0);
    // Switching on also prints the full status after the switch line.
    QCOMPARE(r.out, QStringLiteral("Matrix Power On\nPower: On\nDevice: Matrix, 8x8\nVersion: 1.05\n"));
    QVERIFY(sim.model().power);
}

void TestCli::failuresCarryTheStatusText_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("nobody listening") << "127.0.6.9" << "" << "Connect 127.0.6.9 failed (Connection Failed)\n";
    QTest::newRow("silent matrix") << "127.0.6.3" << "silence:always" << "Time out!\n";
    QTest::newRow("refusing matrix") << "127.0.6.3" << "refuse:always" << "Send data failed!\n";
    QTest::newRow("device block lost") << "127.0.6.3" << "silence:always@01.02" << "Time out!\n";
}

void TestCli::failuresCarryTheStatusText()
{
    QFETCH(QString, address);
    QFETCH(QString, fault);
    QFETCH(QString, message);
    VirtualMatrix sim;
    QVERIFY(sim.listenTcp(QHostAddress(QStringLiteral("127.0.6.3"))));
    // The fault texts here must parse, since the parse result is dereferenced.
    if (!fault.isEmpty())
        sim.faults().add(*Fault::parse(fault));
    const Run r = runInProcess({QStringLiteral("--tcp"), address}, runStatus);
    // Every failure exits with 1, and the message is the whole of stderr.
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, message);
}

void TestCli::usage()
{
    // Each malformed command line exits with 2, while --help exits with 0 and lists the power
    // command.
    const Run none = runProcess(Bin + QStringLiteral("/matrixcli"), {QStringLiteral("status")});
    QCOMPARE(none.code, 2);
    QVERIFY(none.err.contains(QLatin1String("needs --serial PORT or --tcp HOST")));
    const Run both = runProcess(Bin + QStringLiteral("/matrixcli"),
                                {QStringLiteral("--serial"), QStringLiteral("x"), QStringLiteral("--tcp"),
                                 QStringLiteral("127.0.0.1"), QStringLiteral("status")});
    QCOMPARE(both.code, 2);
    const Run baud = runProcess(Bin + QStringLiteral("/matrixcli"),
                                {QStringLiteral("--serial"), QStringLiteral("x"), QStringLiteral("--baud"),
                                 QStringLiteral("9600"), QStringLiteral("status")});
    QCOMPARE(baud.code, 2);
    const Run help = runProcess(Bin + QStringLiteral("/matrixcli"), {QStringLiteral("--help")});
    QCOMPARE(help.code, 0);
    QVERIFY(help.out.contains(QLatin1String("power on|off")));
}

void TestCli::realProcessesOverBothTransports()
{
    QProcess sim;
    // Merged channels let the banner be read from a single stream.
    sim.setProcessChannelMode(QProcess::MergedChannels);
    sim.start(Bin + QStringLiteral("/matrixsim"),
              {QStringLiteral("--tcp"), QStringLiteral("127.0.6.2"), QStringLiteral("--serial"),
               QStringLiteral("ttyVMcli"), QStringLiteral("--no-console"), QStringLiteral("--quiet")});
    QVERIFY(sim.waitForStarted());
    QString banner;
    // Polls up to 50 times, 100 ms each, until the banner mentions the serial line.
    for (int i = 0; i < 50 && !banner.contains(QLatin1String("serial line")); ++i) {
        sim.waitForReadyRead(100);
        banner += QString::fromLocal8Bit(sim.readAll());
    }
    QVERIFY2(banner.contains(QLatin1String("127.0.6.2:8000")), qPrintable(banner));
    const QString cli = Bin + QStringLiteral("/matrixcli");
    const QString expected = QStringLiteral("Power: On\nDevice: Matrix, 8x8\nVersion: 1.05\n");

    Run r = runProcess(cli, {QStringLiteral("--tcp"), QStringLiteral("127.0.6.2"), QStringLiteral("status")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, expected);

    // The serial half runs only when the banner names the pseudo-terminal; otherwise it warns and
    // skips.
    if (banner.contains(QLatin1String("ttyVMcli"))) {
        r = runProcess(cli, {QStringLiteral("--serial"), QStringLiteral("ttyVMcli"), QStringLiteral("--baud"),
                             QStringLiteral("115200"), QStringLiteral("power"), QStringLiteral("off")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("Matrix Power Off\n"));
        r = runProcess(cli, {QStringLiteral("--serial"), QStringLiteral("ttyVMcli"), QStringLiteral("status")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QStringLiteral("Power: Off\n"));
        r = runProcess(cli, {QStringLiteral("--serial"), QStringLiteral("ttyVMcli"), QStringLiteral("power"),
                             QStringLiteral("on")});
        QCOMPARE(r.code, 0);
    } else {
        qWarning("no serial line from the virtual matrix (no pseudo-terminal?): serial half skipped");
    }
    // The simulator is asked to stop and given 5 s to exit.
    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
