// matrixcli upgrade: in-process against the virtual matrix with shrunk time
// limits for what it prints and how it exits, and as real processes (matrixcli
// merge, matrixsim, matrixcli upgrade) for the streams and the interrupts.
#include "clisession.h"
#include "cmd_firmware.h"
#include "cmd_upgrade.h"
#include "timing.h"
#include "unitpackage.h"
#include "upgrade.h"
#include "virtualmatrix.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

const QString SimIp = QStringLiteral("127.0.11.31");
const QString ProcessSimIp = QStringLiteral("127.0.11.32");
// Bin comes from the MATRIX_BIN_DIR macro given at build time. It names the directory whose
// matrixcli and matrixsim executables the process tests start.
const QString Bin = QStringLiteral(MATRIX_BIN_DIR);

// Holds the outcome of one upgrade. code stays -1 until a run sets it, stdout is kept as lines so
// tests can pick the first or last one, and stderr is kept whole so tests can compare it exactly
// or check how it ends.
struct Run {
    int code = -1;
    QStringList out;
    QString err;
};

// Splits on '\n' and drops the one empty entry that a final newline leaves. For example, "a\nb\n"
// becomes {"a","b"}, and "" becomes {}, which is what lets exitsAndStreams test r.out.isEmpty().
// Empty lines in the middle are kept.
QStringList linesOf(const QString &text)
{
    QStringList l = text.split(QLatin1Char('\n'));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

// matrixcli --tcp SimIp upgrade ARGS, in this process.
Run upgradeInProcess(const QStringList &args, const std::function<void(CliSession &)> &prepare = {})
{
    QString out, err;
    Run r;
    {
        CliSession s;
        s.out.setString(&out);
        s.err.setString(&err);
        QStringList a{QStringLiteral("--tcp"), SimIp};
        QString error;
        // A failure here aborts the whole test run through qFatal instead of failing one test.
        if (!s.takeConnectionOptions(a, &error))
            qFatal("bad options");
        // prepare runs after the connection options are taken and before runUpgrade.
        // interruptStopsAtTheNextCheck uses it to keep a pointer to the live session.
        if (prepare)
            prepare(s);
        r.code = runUpgrade(s, args);
        s.out.flush();
        s.err.flush();
    }
    r.out = linesOf(out);
    r.err = err;
    return r;
}

// Returns the path of the only .fw2 file in folder. It returns an empty string when there are none
// or more than one, and callers treat that empty string as failure.
QString packageIn(const QString &folder)
{
    const QStringList found = QDir(folder).entryList({QStringLiteral("*.fw2")}, QDir::Files);
    return found.size() == 1 ? QDir(folder).filePath(found.first()) : QString();
}

} // namespace

class TestUpgradeCli : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void wholeUnitFromTheMergeCommand();
    void exitsAndStreams_data();
    void exitsAndStreams();
    void interruptStopsAtTheNextCheck();
    void realProcesses();
    void realProcessInterrupted();

private:
    QString merged(const QList<UnitItem> &items);

    // Both are created in init and deleted in cleanup around every test function, so each test
    // gets a fresh temporary directory and fresh simulator state.
    QTemporaryDir *m_dir = nullptr;
    VirtualMatrix *m_sim = nullptr;
};

void TestUpgradeCli::init()
{
    // The shrunk profile is set globally before each test so that in-process waits stay short. It
    // changes only this process, not the child processes.
    TimingProfile::current() = TimingProfile::shrunk();
    m_dir = new QTemporaryDir;
    m_sim = new VirtualMatrix;
    m_sim->model().rebootOutageMs = 10;
    QVERIFY2(m_sim->listenTcp(QHostAddress(SimIp)), qPrintable(m_sim->errorString()));
}

void TestUpgradeCli::cleanup()
{
    delete m_sim;
    delete m_dir;
    m_sim = nullptr;
    m_dir = nullptr;
}

// A package built by the merge command from a board-information file.
QString TestUpgradeCli::merged(const QList<UnitItem> &items)
{
    // Errors from writing the .bif file or from the merge are only logged as warnings. The empty
    // path that packageIn then returns is the signal callers check.
    const QString bif = m_dir->filePath("unit.bif");
    const QString error = writeUnitBif(items, bif);
    if (!error.isEmpty())
        qWarning() << error;
    const QString out = m_dir->filePath("out");
    QDir().mkpath(out);
    QString text;
    // Both streams write into the same string, so a warning shows stdout and stderr in the order
    // they were written.
    QTextStream o(&text), e(&text);
    if (runMerge({bif, QStringLiteral("--out"), out}, o, e) != 0)
        qWarning() << text;
    return packageIn(out);
}

void TestUpgradeCli::wholeUnitFromTheMergeCommand()
{
    const QString package = merged(smallUnit());
    QVERIFY(!package.isEmpty());
    const Run r = upgradeInProcess({package, QStringLiteral("--yes")});
    QVERIFY2(r.code == 0, qPrintable(r.err + r.out.join('\n')));
    QCOMPARE(r.err, QString());
    QCOMPARE(r.out.first(), QStringLiteral("Preparing firmware, please wait ..."));
    QCOMPARE(r.out.last(), QStringLiteral("Firmware upgrade successfully!"));
    // The reboot line once per wait, without its spinner.
    QCOMPARE(r.out.count("System rebooting, please wait ..."), 3);
    QCOMPARE(r.out.count("System reboot ok"), 3);
    QVERIFY(r.out.contains("Output Card 8:Set Board Info okay"));
    // smallUnit yields 21 parts in all, the same number realProcesses reads back from the
    // simulator dump.
    QCOMPARE(m_sim->model().parts().size(), 21);
    // Every simulated board must have received an information block and marked it valid.
    for (const SimBoard &b : m_sim->model().boards)
        QVERIFY(!b.infoBlock.isEmpty() && b.boardInfoValid == 1);
}

void TestUpgradeCli::exitsAndStreams_data()
{
    // args follow the package path, and fault names a change made to the simulator before the run.
    // lastOut is the last stdout line, or empty when stdout is empty. errHas is a substring
    // expected on stderr, or empty to mean stderr must be empty. parts is how many parts the
    // simulator holds afterwards.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("lastOut");
    QTest::addColumn<QString>("errHas");
    QTest::addColumn<int>("parts");
    QTest::newRow("over TCP/IP without --yes")
        << QStringList{} << "" << 2 << "" << FirmwareUpgrade::TcpQuestion.split("\r\n").first() << 0;
    QTest::newRow("two boards by name")
        << QStringList{"--yes", "--boards", "main board, Input Card 3"} << "" << 0 << "Firmware upgrade successfully!"
        << "" << 2;
    // A name without an instance number selects every instance, so all 8 output cards receive a
    // part.
    QTest::newRow("a board's name checks its instances")
        << QStringList{"--yes", "--boards", "Output Card"} << "" << 0 << "Firmware upgrade successfully!" << "" << 8;
    QTest::newRow("a name that is no board")
        << QStringList{"--yes", "--boards", "Input Card 9"} << "" << 2 << ""
        << "no board named Input Card 9; the file's boards: Main Board, Slave Board" << 0;
    // --plan only reports: it exits 0 and the simulator stores nothing.
    QTest::newRow("the plan sends nothing")
        << QStringList{"--plan", "--boards", "Slave Board"} << "" << 0 << "1 of 1 boards would get a part." << "" << 0;
    QTest::newRow("the plan of a board nothing fits")
        << QStringList{"--plan", "--no-force", "--boards", "Slave Board"} << "mcu" << 1
        << "0 of 1 boards would get a part." << "" << 0;
    QTest::newRow("without Force a board nothing fits")
        << QStringList{"--yes", "--no-force", "--boards", "Slave Board"} << "mcu" << 1 << "" << "Firmware package not correct"
        << 0;
    QTest::newRow("a declined part")
        << QStringList{"--yes", "--boards", "Slave Board"} << "gone" << 1 << "Upgrading Part_2.1 ver1.08 failed"
        << "Firmware upgrade failed" << 0;
    QTest::newRow("board information only")
        << QStringList{"--yes", "--board-info-only", "--boards", "Slave Board"} << "" << 0
        << "Firmware upgrade successfully!" << "" << 0;
    QTest::newRow("unknown option") << QStringList{"--fast"} << "" << 2 << "" << "usage: matrixcli" << 0;
}

void TestUpgradeCli::exitsAndStreams()
{
    QFETCH(QStringList, args);
    QFETCH(QString, fault);
    QFETCH(int, code);
    QFETCH(QString, lastOut);
    QFETCH(QString, errHas);
    QFETCH(int, parts);
    const QString package = merged(smallUnit());
    // Faults are applied after merging, so the package is the same in every row and only the
    // simulator differs: mcu changes the mcuType of board(1, 0), and gone drops every board with
    // pcbType 1.
    if (fault == QLatin1String("mcu"))
        m_sim->model().board(1, 0)->mcuType = 9;
    if (fault == QLatin1String("gone"))
        m_sim->model().boards.removeIf([](const SimBoard &b) { return b.pcbType == 1; });
    const Run r = upgradeInProcess(QStringList{package} + args);
    QVERIFY2(r.code == code, qPrintable(QString::number(r.code) + " " + r.err + r.out.join('\n')));
    // An empty stdout is compared as an empty string, so rows that expect no output use "".
    QCOMPARE(r.out.isEmpty() ? QString() : r.out.last(), lastOut);
    if (errHas.isEmpty())
        QCOMPARE(r.err, QString());
    else
        QVERIFY2(r.err.contains(errHas), qPrintable(r.err));
    QCOMPARE(int(m_sim->model().parts().size()), parts);
    // For failures with expected stderr text, that text followed by a newline must end stderr.
    if (code == 1 && !errHas.isEmpty())
        QVERIFY(r.err.endsWith(errHas + "\n")); // the verdict is the last thing said
}

void TestUpgradeCli::interruptStopsAtTheNextCheck()
{
    const QString package = merged(smallUnit());
    CliSession *running = nullptr;
    bool input2 = false;
    // The handler runs for each frame the simulator logs during the in-process upgrade. input2 is
    // re-evaluated on every 0x20/0x02 command, so it stays true only until the next such command.
    // On chunk 1 of the transfer addressed with p1 5 and p2 2, the handler requests a stop.
    connect(m_sim, &VirtualMatrix::frameLogged, this, [&](const LoggedFrame &f) {
        if (f.is(0x20, 0x02) && f.kind == StreamDecoder::Kind::Command)
            input2 = f.header.p1 == 5 && f.header.p2 == 2;
        // running is null until prepare stores the session, so no stop can be requested before
        // runUpgrade starts.
        if (running && input2 && f.chunk == 1)
            requestUpgradeStop(*running); // what SIGINT does
    });
    const Run r = upgradeInProcess({package, "--yes"}, [&](CliSession &s) { running = &s; });
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, QStringLiteral("matrixcli: stopped while upgrading Part_2.5.2 ver1.12\n"));
    QCOMPARE(r.out.last(), QStringLiteral("Firmware upgrade stopped while upgrading Part_2.5.2 ver1.12"));
    // The stop takes effect at the upgrade's next check, so the interrupted part is never stored.
    QVERIFY(!m_sim->model().part(0x20, 0x02, 5, 2));
    // After the stop, the frame log must contain no 0x80/0x02 frames.
    QCOMPARE(m_sim->frameLog().count(0x80, 0x02), 0);
}

void TestUpgradeCli::realProcesses()
{
    // matrixcli merge builds the package, matrixsim is the matrix and writes
    // out what it holds.
    QList<UnitItem> items = smallUnit();
    for (UnitItem &i : items)
        i.includeBI = 0; // no board information: no slave restart and 12-second wait
    const QString bif = m_dir->filePath("unit.bif");
    QVERIFY(writeUnitBif(items, bif).isEmpty());
    QProcess merge;
    // merge writes into m_dir itself. unit.bif is not a .fw2 file, so packageIn still finds
    // exactly one package there.
    merge.start(Bin + "/matrixcli", {"merge", bif, "--out", m_dir->path()});
    QVERIFY(merge.waitForFinished(30000));
    QCOMPARE(merge.exitCode(), 0);
    const QString package = packageIn(m_dir->path());
    QVERIFY(!package.isEmpty());

    const QString dump = m_dir->filePath("held.json");
    QProcess sim;
    // The dump file is read only after terminate and waitForFinished below.
    sim.start(Bin + "/matrixsim", {"--tcp", ProcessSimIp, "--reboot-ms", "50", "--quiet", "--no-console", "--dump", dump});
    QVERIFY(sim.waitForStarted());
    // waitForStarted only confirms the process launched, so the pause gives matrixsim time to
    // start listening.
    QTest::qWait(300);

    QProcess cli;
    // The first run, without --yes, must exit 2 with nothing on stdout and the TCP question on
    // stderr.
    cli.start(Bin + "/matrixcli", {"--tcp", ProcessSimIp, "upgrade", package});
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 2);
    QVERIFY(cli.readAllStandardOutput().isEmpty());
    QVERIFY(QString::fromLocal8Bit(cli.readAllStandardError()).contains("under TCP/IP mode?"));

    // The same QProcess object is reused for the confirmed run.
    cli.start(Bin + "/matrixcli", {"--tcp", ProcessSimIp, "upgrade", package, "--yes"});
    QVERIFY(cli.waitForFinished(60000));
    const QStringList out = linesOf(QString::fromLocal8Bit(cli.readAllStandardOutput()));
    const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
    QVERIFY2(cli.exitCode() == 0, qPrintable(err + out.join('\n')));
    QCOMPARE(err, QString()); // stderr is no terminal: no progress bar
    QCOMPARE(out.mid(0, 4), (QStringList{"Preparing firmware, please wait ...", "Preparing firmware complete",
                                          "Upgrading Part_1.1 ver1.07 ...", "System rebooting, please wait ..."}));
    // Each of the 21 parts prints one completion line.
    QCOMPARE(out.filter(" upgrading complete").size(), 21);
    QCOMPARE(out.mid(out.size() - 3),
             (QStringList{"System rebooting, please wait ...", "System reboot ok", "Firmware upgrade successfully!"}));
    sim.terminate();
    QVERIFY(sim.waitForFinished(10000));

    // Every board holds its own part's image, byte for byte.
    QFile f(dump);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The dump is an object whose "boards" array holds each board's type and its image as hex.
    const QJsonArray boards = QJsonDocument::fromJson(f.readAll()).object().value("boards").toArray();
    QCOMPARE(boards.size(), 21);
    for (const QJsonValue &v : boards) {
        const QJsonObject b = v.toObject();
        const int type = b.value("type").toInt();
        const UnitItem *item = nullptr;
        // The loop does not break, so if several items share a pcbType, the last one is the one
        // compared.
        for (const UnitItem &i : items)
            if (i.pcbType == type)
                item = &i;
        QVERIFY(item);
        QCOMPARE(QByteArray::fromHex(b.value("image").toString().toLatin1()), item->image);
    }
}

void TestUpgradeCli::realProcessInterrupted()
{
    QList<UnitItem> items = smallUnit();
    // Item 5 gets a 64 KiB image so its transfer lasts long enough to be interrupted.
    items[5].image = testImage(64 * 1024, 5);
    const QString package = merged(items);
    QProcess sim;
    // Slow chunk replies: the transfer of the input card lasts long enough to interrupt.
    sim.start(Bin + "/matrixsim", {"--tcp", ProcessSimIp, "--quiet", "--fault", "delay=40:always@20.02"});
    QVERIFY(sim.waitForStarted());
    QTest::qWait(300);

    // Both rounds use the same simulator: the first sends SIGINT alone, the second sends SIGINT
    // followed at once by SIGTERM.
    for (const bool twice : {false, true}) {
        QProcess cli;
        cli.start(Bin + "/matrixcli", {"--tcp", ProcessSimIp, "upgrade", package, "--yes", "--boards", "Input Card 2"});
        QVERIFY(cli.waitForStarted());
        QString out;
        QElapsedTimer waited;
        waited.start();
        // Stdout is polled in 200 ms steps for up to 30 s, until the line announcing the upgrade
        // of Part_2.5.2 appears.
        while (!out.contains("Upgrading Part_2.5.2") && waited.elapsed() < 30000) {
            cli.waitForReadyRead(200);
            out += QString::fromLocal8Bit(cli.readAllStandardOutput());
        }
        QVERIFY2(out.contains("Upgrading Part_2.5.2"), qPrintable(out));
        // The 300 ms pause lets the transfer get under way before the signal arrives.
        QTest::qWait(300);
        ::kill(pid_t(cli.processId()), SIGINT);
        if (twice)
            ::kill(pid_t(cli.processId()), SIGTERM);
        QElapsedTimer stopping;
        stopping.start();
        QVERIFY(cli.waitForFinished(10000));
        // Either way, the process must end within 3 s and exit normally with code 1, not be killed
        // by the signal.
        QVERIFY(stopping.elapsed() < 3000);
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
        if (twice) {
            QVERIFY2(err.contains("interrupted again, stopping at once"), qPrintable(err));
        } else {
            QVERIFY2(err.endsWith("matrixcli: stopped while upgrading Part_2.5.2 ver1.12\n"), qPrintable(err));
            // Stdout left unread is collected after exit. The absence of a reboot line shows the
            // stop happened before any reboot.
            out += QString::fromLocal8Bit(cli.readAllStandardOutput());
            QVERIFY(out.endsWith("Firmware upgrade stopped while upgrading Part_2.5.2 ver1.12\n"));
            QVERIFY(!out.contains("System rebooting"));
        }
    }
    sim.terminate();
    sim.waitForFinished();
}

// QTEST_GUILESS_MAIN gives a core application whose event loop drives the simulator's signals, the
// QProcess waits and qWait.
QTEST_GUILESS_MAIN(TestUpgradeCli)
#include "tst_upgradecli.moc"
