// matrixsim as a user runs it: its options, what it prints, its console, and
// the clean-up of its serial link when it is told to stop.
#include "hex.h"
#include "portfolder.h"
#include "rawclient.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A macro expanding to a string literal, the program path that every test starts.
const QString Program = QStringLiteral(MATRIXSIM_PATH);

// Opens and closes a pseudo-terminal master only to learn whether the system offers one; the
// serial part of runsAsConfiguredAndCleansUp depends on the answer.
bool ptyAvailable()
{
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// Reads the process's output until a line contains text.
bool waitForOutput(QProcess &p, QString &seen, const QString &text, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    // Stops early once the process has ended. Only standard output is gathered, so stderr stays
    // unread for the failure messages the callers build, and seen keeps growing across calls.
    while (!seen.contains(text) && t.elapsed() < timeoutMs && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(50);
        seen += QString::fromLocal8Bit(p.readAllStandardOutput());
    }
    return seen.contains(text);
}

QByteArray powerQuery()
{
    // Group 10, command 01 with the fixed parameters 00FE, 0, D22D and 2ED3; the checksum that
    // frame() appends is F1.
    return frame(0x10, 0x01, 0x00FE, 0, 0xD22D, 0x2ED3);
}

} // namespace

class TstMatrixSim : public QObject {
    Q_OBJECT
private slots:
    void commandLine_data();
    void commandLine();
    void runsAsConfiguredAndCleansUp();
    void console();
    void unitFileAndDump();
};

void TstMatrixSim::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("mentions");
    // Each row lists texts that the combined stdout and stderr must contain, among them the port
    // folder path.
    QTest::newRow("help") << QStringList{"--help"} << 0
                          << QStringList{"--tcp ADDRESS", "--port N", "--serial [NAME]", "--no-tcp", "--device-type N",
                                         "--size IxO", "--version M.N", "--power on|off", "--baud RATE",
                                         "--fault KIND", "--reboot-ms MS", "--log FILE", "--quiet",
                                         PortFolder::folder(), "silence:3@10.01", "delay=500@01.03",
                                         "--unit FILE", "--dump FILE", "--drop PCT", "--corrupt PCT", "--decline PCT",
                                         "--seed N", "\"answeredType\"", "\"boardInfo\"", "\"received\"",
                                         "random [drop=PCT]"};
    // Rejected arguments end with exit code 2 and a message naming the cause.
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QStringList{"unknown option \"--bogus\""};
    QTest::newRow("not loopback") << QStringList{"--tcp", "10.1.1.1"} << 2 << QStringList{"not a loopback address"};
    QTest::newRow("bad fault") << QStringList{"--fault", "silence@1"} << 2 << QStringList{"bad fault \"silence@1\""};
}

void TstMatrixSim::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, mentions);
    QProcess p;
    p.start(Program, args);
    QVERIFY(p.waitForFinished(5000));
    QTEST(p.exitCode(), "exitCode");
    const QString output = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    for (const QString &m : mentions)
        QVERIFY2(output.contains(m), qPrintable(m));
}

void TstMatrixSim::runsAsConfiguredAndCleansUp()
{
    QTemporaryDir dir;
    const QString logFile = dir.filePath("frames.log");
    const bool serial = ptyAvailable();
    // The process id in the link name keeps test runs started at the same time from sharing one
    // link.
    const QString name = QStringLiteral("vmtest-proc-%1").arg(QCoreApplication::applicationPid());
    QStringList args{"--tcp", "127.0.0.203", "--power", "off", "--version", "2.13", "--fault", "refuse@01.01",
                     "--no-console", "--log", logFile};
    if (serial)
        args << "--serial" << name;
    else
        qInfo("no pseudo-terminals here: the serial line is left out");

    QProcess p;
    p.start(Program, args);
    QString out;
    QVERIFY2(waitForOutput(p, out, "listening on tcp 127.0.0.203:8000"), qPrintable(out + p.readAllStandardError()));
    const QString link = PortFolder::folder() + '/' + name;
    if (serial) {
        QVERIFY2(waitForOutput(p, out, "serial line " + link + " -> /dev/"), qPrintable(out));
        QVERIFY(QFileInfo(link).isSymLink());
    }

    RawClient client;
    QVERIFY(client.connectTo(QHostAddress(QStringLiteral("127.0.0.203"))));
    // Each exchange waits for a 13-byte reply; byte 6 of the power reply is 00 because of --power
    // off.
    QCOMPARE(quint8(client.exchange(powerQuery(), 13).at(6)), 0x00);
    // This is the query that the refuse fault names, and its reply must carry FF at byte 4.
    QCOMPARE(quint8(client.exchange(frame(0x01, 0x01, 0x00FE), 13).at(4)), 0xFF);
    // Bytes 4 to 6 of the version reply are 02 00 0D, where 0x0D is the 13 of --version 2.13.
    QCOMPARE(toHex(client.exchange(frame(0x01, 0x03, 0x00FE), 13).mid(4, 3)), QStringLiteral("02 00 0D"));
    // Frames are echoed on stdout because --quiet is absent; the two checks below rely on the
    // earlier lines having been read by the time the last query's frame is seen.
    QVERIFY(waitForOutput(p, out, "[13] A5 5B 01 03 FE 00"));
    QVERIFY(out.contains("cmd   10.01 p1=00FE p2=0000 p3=D22D p4=2ED3 CmdGetPower [13] A5 5B 10 01"));
    QVERIFY(out.contains("-- fault refuse@01.01"));

    p.terminate(); // SIGTERM, to this process only
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
    // The program must remove its link from the port folder when it stops normally.
    if (serial)
        QVERIFY2(!QFileInfo(link).isSymLink(), "the serial link must go when matrixsim stops");

    QFile log(logFile);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromLocal8Bit(log.readAll());
    // Three commands were sent, so the log holds three command lines, the refused query included.
    QCOMPARE(logged.count(QStringLiteral(" cmd ")), 3);
}

void TstMatrixSim::console()
{
    QProcess p;
    p.start(Program, {"--tcp", "127.0.0.204", "--quiet"});
    QString out;
    QVERIFY(waitForOutput(p, out, "listening on tcp 127.0.0.204:8000"));
    RawClient client;
    QVERIFY(client.connectTo(QHostAddress(QStringLiteral("127.0.0.204"))));

    p.write("power off\nfault silence@10.01\nfaults\n");
    QVERIFY(waitForOutput(p, out, "silence@10.01\n"));
    client.send(powerQuery());
    // The first power query meets the one-shot silence fault and gets no reply within 100 ms; the
    // second is answered, with 00 for power off.
    QVERIFY(client.silentFor(100));
    QCOMPARE(quint8(client.exchange(powerQuery(), 13).at(6)), 0x00);
    QVERIFY2(!out.contains(" cmd "), "--quiet prints no frames");

    p.write("log 1\n");
    QVERIFY(waitForOutput(p, out, "CmdGetPower"));
    p.write("quit\n");
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 0);
}

void TstMatrixSim::unitFileAndDump()
{
    QTemporaryDir dir;
    auto write = [&dir](const QString &name, const QByteArray &text) {
        QFile f(dir.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    };
    // answeredType 99 lies outside the range 0-32 that the program checks, so this file must be
    // refused.
    QVERIFY(write("bad.json", R"({"boards": [{"type": 0}, {"type": 6, "instances": 2,
        "overrides": [{"subIndex": 1, "answeredType": 99}]}]})"));
    QVERIFY(write("unit.json", R"({"boards": [{"type": 0}, {"type": 6, "instances": 2,
        "overrides": [{"subIndex": 1, "answeredType": 5}]}]})"));

    // A damaged unit is refused before anything listens.
    QProcess bad;
    bad.start(Program, {"--unit", dir.filePath("bad.json"), "--tcp", "127.0.9.2"});
    QVERIFY(bad.waitForFinished(5000));
    // Exit code 2 and a single stderr line naming the file and the JSON path of the bad value.
    QCOMPARE(bad.exitCode(), 2);
    QCOMPARE(QString::fromLocal8Bit(bad.readAllStandardError()).trimmed(),
             "matrixsim: unit file " + dir.filePath("bad.json")
                 + ": boards[1].overrides[0].answeredType: 99 is out of range 0-32");

    const QString atExit = dir.filePath("exit.json"), onDemand = dir.filePath("now.json");
    QProcess p;
    p.start(Program, {"--unit", dir.filePath("unit.json"), "--tcp", "127.0.9.2", "--quiet", "--dump", atExit,
                      "--drop", "0", "--corrupt", "0.5", "--seed", "42"});
    QString out;
    QVERIFY2(waitForOutput(p, out, "listening on tcp 127.0.9.2:8000"), qPrintable(out + p.readAllStandardError()));
    // Board type 0 and two instances of type 6 make the 3 boards.
    QVERIFY2(waitForOutput(p, out, "unit " + dir.filePath("unit.json") + ", 3 board(s)"), qPrintable(out));
    QVERIFY(out.contains("random faults: drop 0 %, corrupt 0.5 %, decline 0 % of firmware chunks, seed 42"));
    // random corrupt=0 turns off the 0.5 % corruption before any frame is sent, and the boards
    // listing shows instance 6.1 answering type 5 because of the override.
    p.write("random corrupt=0\nboards\n");
    QVERIFY(waitForOutput(p, out, "6.1 mcu 7, running, board info valid (20 bytes), answers type 5"));

    RawClient client;
    QVERIFY(client.connectTo(QHostAddress(QStringLiteral("127.0.9.2"))));
    // Group 20, command 02 with p1 6, p2 1 and p3 0701 must be answered with AA at byte 4.
    QCOMPARE(quint8(client.exchange(frame(0x20, 0x02, 6, 1, 0x0701, 0), 13).at(4)), 0xAA);
    // A direct-form chunk: p1 0x56 and p2 3 as the length of "abc", so 14 + 3 bytes go out; byte 4
    // of the reply must be 00.
    QCOMPARE(quint8(client.exchange(dataFrame(frame(0x20, 0x02, 0x56, 3, 6, 0), "abc"), 13).at(4)), 0x00);

    p.write(("dump " + onDemand + "\n").toLocal8Bit());
    QVERIFY(waitForOutput(p, out, "dumped to " + onDemand));
    p.write("quit\n");
    QVERIFY(p.waitForFinished(5000));
    QCOMPARE(p.exitCode(), 0);
    // The exit dump line may be printed after the last read into out, so the rest of stdout is
    // checked as well.
    QVERIFY(out.contains("dumped to " + atExit) || p.readAllStandardOutput().contains("dumped to"));

    for (const QString &path : {onDemand, atExit}) {
        QFile f(path);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
        const QJsonObject dump = QJsonDocument::fromJson(f.readAll()).object();
        const QJsonArray boards = dump["boards"].toArray();
        QCOMPARE(boards.size(), 3);
        // 616263 is the hex of "abc", kept as the image of board 1.
        QCOMPARE(boards[1]["image"].toString(), QStringLiteral("616263"));
        // Board 2, the second type-6 instance, keeps the answeredType override of 5.
        QCOMPARE(boards[2]["answeredType"].toInt(), 5);
        QCOMPARE(dump["received"].toArray().size(), 1);
    }
}

QTEST_GUILESS_MAIN(TstMatrixSim)
#include "tst_matrixsim.moc"
