// matrixcli get and set against the virtual matrix: every setting's frame and
// what the matrix then holds, words that carry several ports built from the
// matrix's state, answers out of range, the list, usage and failures.
#include "clisession.h"
#include "cmd_settings.h"
#include "simbench.h"
#include "simconsole.h"

#include <QTest>

namespace {
// Loopback address of this file's simulator; run() passes it to every CLI session with --tcp.
const QString SimAddress = QStringLiteral("127.0.16.5");

// Outcome of one CLI call. code stays -1 when the connection options are rejected and no command
// runs; out and err collect the printed text.
struct Run {
    int code = -1;
    QString out;
    QString err;
};
} // namespace

class TestSettingsCli : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void list();
    void set_data();
    void set();
    void pohKeepsTheOtherPorts();
    void sourceAfterWorkMode();
    void get_data();
    void get();
    void usage_data();
    void usage();
    void failures();
    void consoleStatusShowsWhatTheMatrixHolds();

private:
    Run run(const QString &command, const QStringList &args);

    SimBench *m_bench = nullptr;
};

void TestSettingsCli::init()
{
    m_bench = new SimBench(SimAddress);
    QVERIFY2(m_bench->ready(), qPrintable(m_bench->error()));
    m_bench->clear();
}

void TestSettingsCli::cleanup()
{
    delete m_bench;
}

// Each call gets a new CliSession whose out and err streams write into the Run strings. The
// simulator's address goes in front of the arguments as --tcp, and takeConnectionOptions handles
// it before the command runs. "get" runs runGet, and any other command runs runSet. The streams
// are flushed so the strings hold all the text before they are returned.
Run TestSettingsCli::run(const QString &command, const QStringList &args)
{
    Run r;
    CliSession s;
    s.out.setString(&r.out);
    s.err.setString(&r.err);
    QStringList all = QStringList{QStringLiteral("--tcp"), SimAddress} + args;
    QString error;
    if (!s.takeConnectionOptions(all, &error))
        return r;
    r.code = command == QLatin1String("get") ? runGet(s, all) : runSet(s, all);
    s.out.flush();
    s.err.flush();
    return r;
}

void TestSettingsCli::list()
{
    // --list only prints each setting's name, followed by N where a port is needed, and sends no
    // frame at all.
    const Run r = run(QStringLiteral("get"), {QStringLiteral("--list")});
    QCOMPARE(r.code, 0);
    for (const char *name : {"ir ", "keys ", "beeper ", "apm ", "poh-tx N", "poh-rx N", "video-source N", "video-auto N",
                             "input-type N", "input-audio N", "output-audio N", "audio-delay N", "rx-ir N",
                             "ir-in-tx N", "ir-out-rx N", "ir-loop", "rs232 N", "rs232-global", "work-mode",
                             "mv-layout", "mv-main", "mv-audio", "vw-layout", "vw-source", "vw-border-bottom N"})
        QVERIFY2(r.out.contains(QLatin1String(name)), name);
    QVERIFY(r.out.contains(QLatin1String("analog:K|extracted:K|arc:K|analog-follow|extracted-follow")));
    QVERIFY(m_bench->sent().isEmpty());
}

void TestSettingsCli::set_data()
{
    // Each row gives the set arguments, the frame the set must send, and the line printed from the
    // read-back. On and off map to 0x000F and 0x00F0, and values are read without regard to case,
    // so "OFF" prints off. Forms without a colon, such as analog7 and tx8, print as analog:7 and
    // tx:8, and 250ms is sent as 5 and printed as 250.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("frame"); // the set command among what was sent
    QTest::addColumn<QString>("out");   // the read-back as printed

    auto row = [](const char *name, const QStringList &args, const QString &frame, const char *out) {
        QTest::newRow(name) << args << frame << QString::fromLatin1(out);
    };
    row("ir off", {"ir", "off"}, frameText(0x04, 0x03, 0x00F0), "ir: off");
    row("keys locked", {"keys", "OFF"}, frameText(0x01, 0x0F, 0x00F0), "keys: off");
    row("beeper off", {"beeper", "off"}, frameText(0x01, 0x0D, 0x00F0), "beeper: off");
    row("apm on", {"apm", "on"}, frameText(0x01, 0x0B, 0x000F), "apm: on");
    row("poh-rx 8 on", {"poh-rx", "8", "on"}, frameText(0x10, 0x03, 0, 0, 0x0880), "poh-rx 8: on");
    row("video-source 2 hdbt", {"video-source", "2", "hdbt"}, frameText(0x07, 0x01, 2, 1, 2), "video-source 2: hdbt");
    row("video-auto 6 on", {"video-auto", "6", "on"}, frameText(0x07, 0x01, 6, 2, 1), "video-auto 6: on");
    row("input-type 4 vga", {"input-type", "4", "vga"}, frameText(0x07, 0x01, 4, 1, 65), "input-type 4: vga");
    row("input-audio 1 analog-dvi", {"input-audio", "1", "analog-dvi"}, frameText(0x06, 0x05, 1, 3),
        "input-audio 1: analog-dvi");
    row("output-audio 3 arc:5", {"output-audio", "3", "arc:5"}, frameText(0x06, 0x01, 3, 21), "output-audio 3: arc:5");
    row("output-audio 1 analog7", {"output-audio", "1", "analog7"}, frameText(0x06, 0x01, 1, 7),
        "output-audio 1: analog:7");
    row("output-audio 2 follow", {"output-audio", "2", "extracted-follow"}, frameText(0x06, 0x01, 2, 26),
        "output-audio 2: extracted-follow");
    row("audio-delay 8 250ms", {"audio-delay", "8", "250ms"}, frameText(0x06, 0x03, 8, 5), "audio-delay 8: 250");
    row("rx-ir 5 2", {"rx-ir", "5", "2"}, frameText(0x04, 0x05, 5, 2), "rx-ir 5: 2");
    // Per-port IR words clear the port's bit in the high byte: port 3 turns 0xFF00 into 0xFB00,
    // and port 1 turns it into 0xFE00.
    row("ir-in-local 3 off", {"ir-in-local", "3", "off"}, frameText(0x04, 0x07, 0xFF00, 0xFB00, 0xFF00),
        "ir-in-local 3: off");
    row("ir-out-tx 1 off", {"ir-out-tx", "1", "off"}, frameText(0x04, 0x09, 0xFF00, 0xFF00, 0xFE00, 0x0100),
        "ir-out-tx 1: off");
    row("ir-loop off", {"ir-loop", "off"}, frameText(0x04, 0x09, 0xFF00, 0xFF00, 0xFF00, 0), "ir-loop: off");
    row("rs232-global rx:3", {"rs232-global", "rx:3"}, frameText(0x05, 0x01, 9, 11), "rs232-global: rx:3");
    row("rs232 1 none", {"rs232", "1", "none"}, frameText(0x05, 0x01, 1, 0), "rs232 1: none");
    row("rs232 2 tx8", {"rs232", "2", "tx8"}, frameText(0x05, 0x01, 2, 8), "rs232 2: tx:8");
    row("work-mode video-wall", {"work-mode", "video-wall"}, frameText(0x60, 0x01, 2, 0), "work-mode: video-wall");
    row("work-mode matrix", {"work-mode", "matrix"}, frameText(0x60, 0x01), "work-mode: matrix");
    row("mv-layout 4", {"mv-layout", "4"}, frameText(0x60, 0x01, 1, 3), "mv-layout: 4");
    row("vw-layout 3", {"vw-layout", "3"}, frameText(0x60, 0x01, 2, 2), "vw-layout: 3");
    // mv-audio A is sent as 0 and printed in lower case.
    row("mv-audio a", {"mv-audio", "A"}, frameText(0x60, 0x05, 0), "mv-audio: a");
    row("vw-source 2", {"vw-source", "2"}, frameText(0x60, 0x03, 2), "vw-source: 2");
    row("vw-border-top 3 55", {"vw-border-top", "3", "55"}, frameText(0x60, 0x09, 3, 2, 55), "vw-border-top 3: 55");
}

void TestSettingsCli::set()
{
    QFETCH(QStringList, args);
    QFETCH(QString, frame);
    QFETCH(QString, out);

    // Held audio 2 makes the mv-audio row's "a" read-back show that the set reached the matrix.
    m_bench->held().multiViewAudio = 2;
    const Run r = run(QStringLiteral("set"), args);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out.trimmed(), out);
    // sent() is filtered by the frame's "gg/cc" prefix, and the first frame of that kind must
    // equal the expected set frame, arguments included.
    QCOMPARE(m_bench->sent(frame.left(5)).value(0), frame);
    // Every set begins with the same power frame, before any other.
    QCOMPARE(m_bench->sent().first(), frameText(0x10, 0x01, 0x00FE, 0, 0xD22D, 0x2ED3)); // power first
}

void TestSettingsCli::pohKeepsTheOtherPorts()
{
    // Only port 3 changes: held tx 0x01 plus port 3's bit 0x04 gives 0x05, which the frame's
    // second argument carries in its low byte, while rx stays 0x42.
    m_bench->held().pohTx = 0x01;
    m_bench->held().pohRx = 0x42;
    const Run r = run(QStringLiteral("set"), {QStringLiteral("poh-tx"), QStringLiteral("3"), QStringLiteral("on")});
    QCOMPARE(r.code, 0);
    QCOMPARE(m_bench->sent(QStringLiteral("10/03")), QStringList{frameText(0x10, 0x03, 0, 0x0805)});
    QCOMPARE(int(m_bench->held().pohTx), 0x05);
    QCOMPARE(int(m_bench->held().pohRx), 0x42);
}

void TestSettingsCli::sourceAfterWorkMode()
{
    // In matrix mode a main picture change first switches to multi-view with
    // the layout the matrix holds.
    m_bench->held().multiViewLayout = 2;
    const Run r = run(QStringLiteral("set"), {QStringLiteral("mv-main"), QStringLiteral("1")});
    QCOMPARE(r.code, 0);
    // mid(1) drops the leading power frame. The held layout 2 is read with 60/08 and sent back
    // unchanged in the switch to work mode 1. Then 60/07 sets the picture and 60/08 reads the
    // result.
    QStringList after = m_bench->sent().mid(1);
    QCOMPARE(after, (QStringList{frameText(0x60, 0x02), frameText(0x60, 0x08), frameText(0x60, 0x01, 1, 2),
                                 frameText(0x60, 0x07, 1), frameText(0x60, 0x08)}));
    QCOMPARE(r.out.trimmed(), QStringLiteral("mv-main: 1"));

    // Already in multi-view: no switch, no layout read.
    m_bench->clear();
    // The first run left the simulator in work mode 1.
    QCOMPARE(run(QStringLiteral("set"), {QStringLiteral("mv-main"), QStringLiteral("3")}).code, 0);
    QCOMPARE(m_bench->sent().mid(1),
             (QStringList{frameText(0x60, 0x02), frameText(0x60, 0x07, 3), frameText(0x60, 0x08)}));
}

void TestSettingsCli::get_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("out");

    // The held values set in get() drive these rows. poh-tx 0x85 has bits 0, 2 and 7 set, so ports
    // 1, 3 and 8 print on. A held 7 for input audio prints "unknown (7)". A held video code of 70
    // prints vga, though setting vga sends 65. borders[4][0], output 5's left, is 12.
    QTest::newRow("ir") << QStringList{"ir"} << "on\n";
    QTest::newRow("poh-tx, all ports") << QStringList{"poh-tx"}
                                       << "1: on\n2: off\n3: on\n4: off\n5: off\n6: off\n7: off\n8: on\n";
    QTest::newRow("output-audio 2 follow") << QStringList{"output-audio", "2"} << "extracted-follow\n";
    QTest::newRow("input-audio out of range") << QStringList{"input-audio", "1"} << "unknown (7)\n";
    QTest::newRow("input-type 3 vga") << QStringList{"input-type", "3"} << "vga\n";
    QTest::newRow("mv-audio a") << QStringList{"mv-audio"} << "a\n";
    QTest::newRow("vw-border-left 5") << QStringList{"vw-border-left", "5"} << "12\n";
    QTest::newRow("work-mode") << QStringList{"work-mode"} << "multi-view\n";
}

void TestSettingsCli::get()
{
    QFETCH(QStringList, args);
    QFETCH(QString, out);

    // The setup is shared by every row, though each row reads back only one of these values.
    SimSettings &held = m_bench->held();
    held.pohTx = 0x85;
    held.outputAudio[1] = 26;
    held.inputAudio[0] = 7;
    held.videoCode[2] = 70;
    held.borders[4][0] = 12;
    m_bench->sim.model().workMode = 1;
    const Run r = run(QStringLiteral("get"), args);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, out);
}

void TestSettingsCli::usage_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");

    // Each row must fail with exit code 2, and err must begin with the message; rows such as
    // "audio-delay takes" check only the start of a longer text. A delay of 75 and arc:9 are both
    // refused, while 250ms and arc:5 are accepted in set_data.
    QTest::newRow("no name") << "get" << QStringList{} << "which setting?";
    QTest::newRow("unknown name") << "get" << QStringList{"volume"} << "unknown setting volume";
    QTest::newRow("extra") << "get" << QStringList{"ir", "now"} << "unexpected now";
    QTest::newRow("no value") << "set" << QStringList{"ir"} << "no VALUE for ir";
    QTest::newRow("bad value") << "set" << QStringList{"ir", "maybe"} << "ir takes off|on";
    QTest::newRow("port 9") << "set" << QStringList{"poh-tx", "9", "on"} << "poh-tx needs a port N, 1-8";
    QTest::newRow("no port") << "set" << QStringList{"poh-tx", "on"} << "poh-tx needs a port N, 1-8";
    QTest::newRow("border 101") << "set" << QStringList{"vw-border-left", "1", "101"} << "vw-border-left takes 0-100";
    QTest::newRow("delay 75") << "set" << QStringList{"audio-delay", "1", "75"} << "audio-delay takes";
    QTest::newRow("arc:9") << "set" << QStringList{"output-audio", "1", "arc:9"} << "output-audio takes";
}

void TestSettingsCli::usage()
{
    QFETCH(QString, command);
    QFETCH(QStringList, args);
    QFETCH(QString, message);

    // Usage errors are caught before any frame goes out, not even the power frame.
    const Run r = run(command, args);
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.startsWith(message), qPrintable(r.err));
    QVERIFY(m_bench->sent().isEmpty());
}

void TestSettingsCli::failures()
{
    // Matrix off: nothing but the power query.
    m_bench->sim.model().power = false;
    Run r = run(QStringLiteral("set"), {QStringLiteral("ir"), QStringLiteral("off")});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err.trimmed(), QStringLiteral("System is Power Off, please turn it on first."));
    QCOMPARE(m_bench->sent().size(), 1);
    // ir is still on in the matrix, so the set never reached it.
    QVERIFY(m_bench->held().ir);

    // Refused: the status text of the link.
    m_bench->sim.model().power = true;
    m_bench->sim.faults().add(Fault(FaultKind::Refuse).on(0x04, 0x03).always());
    r = run(QStringLiteral("set"), {QStringLiteral("ir"), QStringLiteral("off")});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err.trimmed(), QStringLiteral("Send data failed!"));
    // Nothing reaches out when the set is refused.
    QVERIFY(r.out.isEmpty());

    // A read that does not come.
    m_bench->sim.faults().clear();
    m_bench->sim.faults().add(Fault(FaultKind::Silence).on(0x10, 0x04).always());
    // With 10/04 silent, both this get and the following set exit with code 1.
    r = run(QStringLiteral("get"), {QStringLiteral("poh-rx"), QStringLiteral("2")});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err.trimmed(), QStringLiteral("Time out!"));
    // The POH word is not sent without the state it is built from.
    r = run(QStringLiteral("set"), {QStringLiteral("poh-rx"), QStringLiteral("2"), QStringLiteral("on")});
    QCOMPARE(r.code, 1);
    QVERIFY(m_bench->sent(QStringLiteral("10/03")).isEmpty());
}

void TestSettingsCli::consoleStatusShowsWhatTheMatrixHolds()
{
    // Four sets go through the CLI, then the simulator's own console status must show them.
    QCOMPARE(run(QStringLiteral("set"), {QStringLiteral("ir"), QStringLiteral("off")}).code, 0);
    QCOMPARE(run(QStringLiteral("set"), {QStringLiteral("poh-tx"), QStringLiteral("3"), QStringLiteral("on")}).code, 0);
    QCOMPARE(run(QStringLiteral("set"), {QStringLiteral("rs232-global"), QStringLiteral("tx:2")}).code, 0);
    QCOMPARE(run(QStringLiteral("set"), {QStringLiteral("vw-border-right"), QStringLiteral("2"), QStringLiteral("9")})
                 .code,
             0);
    bool quit = false;
    const QString status = SimConsole::execute(m_bench->sim, QStringLiteral("status"), &quit);
    // poh tx prints port 1 first, so port 3 on gives 00100000. The values that were not set show
    // what a fresh bench holds.
    QVERIFY2(status.contains(QLatin1String("switches: ir off, keys unlocked, beeper on, apm off; poh tx 00100000, "
                                           "rx 00000000")),
             qPrintable(status));
    QVERIFY(status.contains(QLatin1String("rs232: local 1-8 9 10 11 12 13 14 15 16; global 2")));
    // vw-border-right 2 9 shows as output 2's l/r/t/b 0/9/0/0.
    QVERIFY(status.contains(QLatin1String("video-wall: layout 1, source 4; borders l/r/t/b 2: 0/9/0/0")));
    QVERIFY(status.contains(QLatin1String("outputs 1-8: audio 9 10 11 12 13 14 15 16; delay 0 0 0 0 0 0 0 0")));
}

QTEST_MAIN(TestSettingsCli)
#include "tst_settingscli.moc"
