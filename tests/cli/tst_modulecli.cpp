// matrixcli's network-module commands against virtual matrices: the directed
// search with its sorted lines, configuration with its exit codes and
// messages, query and reset over TCP and the serial line, and the usage
// errors. In-process the UDP socket binds 127.0.12.40 and the configuration's
// broadcast copy goes to an address nobody holds; the broadcast search itself
// is tried inside a private network namespace elsewhere. Addresses 127.0.12.40-59.
#include "kvping.h"
#include "moduleclirun.h"
#include "modulesims.h"
#include "timing.h"

#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Tool is the CLI's own UDP address, and HallB and HallA are the two simulated modules. NewAddress
// is where configuration moves a module, and Nobody is an address no one holds.
const QHostAddress Tool(QStringLiteral("127.0.12.40"));
const QHostAddress HallB(QStringLiteral("127.0.12.41"));
const QHostAddress HallA(QStringLiteral("127.0.12.42"));
const QString NewAddress = QStringLiteral("127.0.12.47");
const QString Nobody = QStringLiteral("127.0.12.59");
const QString Bin = QStringLiteral(MATRIX_BIN_DIR);

CliRun run(const QStringList &argv)
{
    // The hook adjusts the session's link before the command runs.
    return runModuleCli(argv, [](CliSession &s) {
        s.link().setUdpBindAddress(Tool);
        s.link().setBroadcastAddress(Nobody);
    });
}

// What a ping of a loopback address gives on this machine.
QString loopbackReach()
{
    // The ping result depends on the machine, so the expected reach column is computed rather than
    // fixed.
    TKvPing ping;
    ping.setTarget(QStringLiteral("127.0.12.41"));
    return ping.run() ? QStringLiteral("Same Subnet") : QStringLiteral("Cross Subnet");
}

QString line(const QString &tag, const QString &addressing, const QString &ip, const QString &gateway,
             const QString &mask, const QString &mac, const QString &reach)
{
    // Builds one search output line: seven tab-separated fields plus a newline. An empty reach
    // still leaves a trailing tab before the newline.
    return QStringList{tag, addressing, ip, gateway, mask, mac, reach}.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

} // namespace

class TestModuleCli : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void directedSearch();
    void configureStaticThenDhcp();
    void configureOutcomes_data();
    void configureOutcomes();
    void queryAndResetOverTcp();
    void queryOverTheSerialLine();
    void usageErrors_data();
    void usageErrors();
    void realProcess();

private:
    // The sims are rebuilt for every test; m_b and m_a point into them.
    std::unique_ptr<ModuleSims> m_sims;
    VirtualMatrix *m_b = nullptr;
    VirtualMatrix *m_a = nullptr;
};

void TestModuleCli::init()
{
    TimingProfile::current() = TimingProfile::shrunk();
    // The sims answer from this process's own loop: give each pass some room.
    TimingProfile::current().moduleStepsPerPass = 10;
    m_sims = std::make_unique<ModuleSims>();
    // start returns an empty string on success, otherwise the failure text.
    const QString failure = m_sims->start(HallB, HallA);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_b = &m_sims->b;
    m_a = &m_sims->a;
}

void TestModuleCli::cleanup()
{
    // The pointers are cleared with the sims, since they pointed into them.
    m_sims.reset();
    m_a = m_b = nullptr;
}

void TestModuleCli::directedSearch()
{
    const QString reach = loopbackReach();
    // A directed search of one plain module gives exactly one line.
    CliRun r = run({QStringLiteral("search"), QStringLiteral("--to"), HallB.toString()});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, line(QStringLiteral("Hall B"), QStringLiteral("Static IP"), QStringLiteral("127.0.12.41"),
                         QStringLiteral("127.0.0.1"), QStringLiteral("255.0.0.0"), QStringLiteral("18-98-66-00-0C-29"),
                         reach));

    // Several modules behind one answer: sorted as the dialog sorts the entry
    // texts ("[Hall 2]" before "[Hall]").
    m_b->module().tag = "Hall";
    // With this fault the expected output holds three records: the renamed module plus "Hall 2"
    // and "Hall 3".
    m_b->moduleFaults().add(*ModuleFault::parse(QStringLiteral("records=3@search")));
    r = run({QStringLiteral("search"), QStringLiteral("--to"), HallB.toString()});
    QCOMPARE(r.code, 0);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QStringList order;
    for (const QString &l : lines)
        order << l.section(QLatin1Char('\t'), 0, 0) + QLatin1Char('@') + l.section(QLatin1Char('\t'), 2, 2);
    // "[Hall 2]" sorts before "[Hall]" because a space comes before ']' in character order.
    QCOMPARE(order, (QStringList{"Hall 2@127.0.12.42", "Hall 3@127.0.12.43", "Hall@127.0.12.41"}));

    r = run({QStringLiteral("search"), QStringLiteral("--to"), Nobody});
    // No answer: exit 1, nothing on stdout.
    QCOMPARE(r.code, 1);
    QVERIFY(r.out.isEmpty());
    QCOMPARE(r.err, QStringLiteral("No Matrix found.\n"));
}

void TestModuleCli::configureStaticThenDhcp()
{
    // The configuration record names its module by MAC, so the test reads HallA's.
    const QString mac = m_a->module().macText();
    CliRun r = run({QStringLiteral("module"), QStringLiteral("configure"), QStringLiteral("--mac"), mac,
                 QStringLiteral("--ip"), NewAddress, QStringLiteral("--mask"), QStringLiteral("255.0.0.0"),
                 QStringLiteral("--gateway"), QStringLiteral("127.0.0.1"), QStringLiteral("--tag"),
                 QStringLiteral("Hall A2"), QStringLiteral("--to"), HallA.toString()});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    // After the ok line, the record is echoed with six fields. section 0..5 drops the empty reach
    // field and its tab, and the newline is added back.
    QCOMPARE(r.out, QStringLiteral("Modify TCP configuration ok\n")
                        + line(QStringLiteral("Hall A2"), QStringLiteral("Static IP"), NewAddress,
                               QStringLiteral("127.0.0.1"), QStringLiteral("255.0.0.0"), mac, QString())
                              .section(QLatin1Char('\t'), 0, 5)
                        + QLatin1Char('\n'));
    // Only the module the record names changed.
    QCOMPARE(QString::fromLatin1(m_b->module().tag), QStringLiteral("Hall B"));
    // The module now answers at its new address.
    r = run({QStringLiteral("search"), QStringLiteral("--to"), NewAddress});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.startsWith(QStringLiteral("Hall A2\tStatic IP\t127.0.12.47\t")), qPrintable(r.out));

    // DHCP without --tag: the module's name is kept, its lease is reported.
    r = run({QStringLiteral("module"), QStringLiteral("configure"), QStringLiteral("--mac"), mac,
             QStringLiteral("--dhcp"), QStringLiteral("--to"), NewAddress});
    QCOMPARE(r.code, 0);
    // The second output line is the record after DHCP; the simulated lease hands back 127.0.12.42.
    QCOMPARE(r.out.section(QLatin1Char('\n'), 1, 1),
             QStringLiteral("Hall A2\tAuto IP\t127.0.12.42\t127.0.0.1\t255.0.0.0\t") + mac);
    r = run({QStringLiteral("search"), QStringLiteral("--to"), HallA.toString()});
    QVERIFY2(r.out.startsWith(QStringLiteral("Hall A2\tAuto IP\t127.0.12.42\t")), qPrintable(r.out));
}

void TestModuleCli::configureOutcomes_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");
    // Conflicts exit with 3. A failure or no answer exits with 1, while a late answer within the
    // limit succeeds. The own-address row needs no fault at all.
    QTest::newRow("conflict") << "conflict@config" << NewAddress << 3 << "Setting IP conflict:127.0.12.47\n";
    QTest::newRow("failed") << "fail@config" << NewAddress << 1 << "Modify TCP configuration failed\n";
    QTest::newRow("no answer") << "silence:always@config" << NewAddress << 1 << "Modify TCP configuration failed\n";
    QTest::newRow("late but in time") << "late=30@config" << NewAddress << 0 << "";
    QTest::newRow("our own address") << "" << Tool.toString() << 3 << "Setting IP conflict:127.0.12.40\n";
}

void TestModuleCli::configureOutcomes()
{
    QFETCH(QString, fault);
    QFETCH(QString, ip);
    QFETCH(int, code);
    QFETCH(QString, err);
    if (!fault.isEmpty())
        m_a->moduleFaults().add(*ModuleFault::parse(fault));
    const CliRun r = run({QStringLiteral("module"), QStringLiteral("configure"), QStringLiteral("--mac"),
                       m_a->module().macText(), QStringLiteral("--ip"), ip, QStringLiteral("--mask"),
                       QStringLiteral("255.0.0.0"), QStringLiteral("--gateway"), QStringLiteral("127.0.0.1"),
                       QStringLiteral("--tag"), QStringLiteral("x"), QStringLiteral("--to"), HallA.toString()});
    QCOMPARE(r.code, code);
    QCOMPARE(r.err, err);
    // The tag changes to "x" only on success; otherwise HallA keeps its name.
    QCOMPARE(QString::fromLatin1(m_a->module().tag), code == 0 ? QStringLiteral("x") : QStringLiteral("Hall A"));
}

void TestModuleCli::queryAndResetOverTcp()
{
    const QStringList tcp{QStringLiteral("--tcp"), HallA.toString(), QStringLiteral("module")};
    CliRun r = run(tcp + QStringList{QStringLiteral("query")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("Version: Ver1.02\nDHCP: Static IP\nIP Address: 127.0.12.42\n"));

    r = run(tcp + QStringList{QStringLiteral("reset"), QStringLiteral("--yes")});
    QCOMPARE(r.code, 0);
    // A reset prints its ok line and then a fresh query showing the default values.
    QCOMPARE(r.out, QStringLiteral("Reset Default ok\nVersion: Ver1.02\nDHCP: Auto IP\nIP Address: 192.168.0.100\n"));

    // With module frames silenced, query and reset both exit with 1 and put the time-out text in
    // parentheses.
    m_a->moduleFaults().add(*ModuleFault::parse(QStringLiteral("silence:always@frame")));
    r = run(tcp + QStringList{QStringLiteral("query")});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, QStringLiteral("Query TCP Module failed (Time out!)\n"));
    r = run(tcp + QStringList{QStringLiteral("reset"), QStringLiteral("--yes")});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.err, QStringLiteral("Reset Default failed (Time out!)\n"));
}

void TestModuleCli::queryOverTheSerialLine()
{
    // Opening and closing a pseudo-terminal checks that the system can provide one before the test
    // relies on it.
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0)
        QSKIP("no pseudo-terminals here: the serial line cannot be tried");
    ::close(fd);
    // The process id in the name keeps concurrent runs apart. An empty result means the line could
    // not be opened.
    const QString link = m_b->openSerialLine(QStringLiteral("vmtest-modulecli-%1").arg(QCoreApplication::applicationPid()));
    QVERIFY2(!link.isEmpty(), qPrintable(m_b->errorString()));
    // Major 2 and minor 3 show as "Ver2.03" in the query output.
    m_b->module().versionMinor = 3;
    m_b->module().versionMajor = 2;
    const CliRun r = run({QStringLiteral("--serial"), link, QStringLiteral("module"), QStringLiteral("query")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("Version: Ver2.03\nDHCP: Static IP\nIP Address: 127.0.12.41\n"));
}

void TestModuleCli::usageErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QString mac = QStringLiteral("18-98-66-00-0C-2A");
    // Each row gives the arguments and a text that stderr must contain.
    QTest::newRow("reset without --yes") << QStringList{"--tcp", "127.0.12.42", "module", "reset"} << "confirm with --yes";
    QTest::newRow("query without a link") << QStringList{"module", "query"} << "needs --serial PORT or --tcp HOST";
    QTest::newRow("configure without MAC") << QStringList{"module", "configure", "--dhcp"} << "--mac is needed";
    QTest::newRow("dhcp and an address") << QStringList{"module", "configure", "--mac", mac, "--dhcp", "--ip", "1.2.3.4"}
                                         << "give --dhcp, or --ip, --mask and --gateway";
    QTest::newRow("address without mask") << QStringList{"module", "configure", "--mac", mac, "--ip", "1.2.3.4"}
                                          << "give --dhcp, or --ip, --mask and --gateway";
    QTest::newRow("bad MAC") << QStringList{"module", "configure", "--mac", "18-98-66-00-0C", "--dhcp"}
                             << "MAC address not correct.";
    QTest::newRow("bad address")
        << QStringList{"module", "configure", "--mac", mac, "--ip", "1.2.3.256", "--mask", "255.0.0.0", "--gateway", "1.2.3.1"}
        << "\"1.2.3.256\" is not a dotted IPv4 address";
    // 33 characters is one more than the limit of 32.
    QTest::newRow("long tag") << QStringList{"module", "configure", "--mac", mac, "--dhcp", "--tag", QString(33, 'x')}
                              << "--tag: at most 32 characters";
    QTest::newRow("configure over TCP") << QStringList{"--tcp", "127.0.12.42", "module", "configure", "--mac", mac, "--dhcp"}
                                        << "configure goes over UDP";
    QTest::newRow("search over TCP") << QStringList{"--tcp", "127.0.12.42", "search"} << "search goes over UDP";
    QTest::newRow("unknown module command") << QStringList{"module", "rename"} << "unknown module command rename";
}

void TestModuleCli::usageErrors()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const CliRun r = run(args);
    // Every usage error exits with 2 and writes nothing to stdout.
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
    // Nothing reached either module.
    QCOMPARE(m_a->frameLog().size() + m_b->frameLog().size(), 0);
}

void TestModuleCli::realProcess()
{
    QProcess p;
    p.start(Bin + QStringLiteral("/matrixcli"), {QStringLiteral("--tcp"), HallA.toString(), QStringLiteral("module"),
                                                 QStringLiteral("query")});
    QVERIFY(p.waitForStarted());
    // The simulated module runs in this process's event loop. qWait keeps that loop turning,
    // whereas waitForFinished would block it and the module could never answer.
    while (p.state() != QProcess::NotRunning)
        QTest::qWait(5); // the matrix answers from this process
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(p.readAllStandardOutput()),
             QStringLiteral("Version: Ver1.02\nDHCP: Static IP\nIP Address: 127.0.12.42\n"));

    p.start(Bin + QStringLiteral("/matrixcli"), {QStringLiteral("--tcp"), HallA.toString(), QStringLiteral("module"),
                                                 QStringLiteral("reset")});
    // A reset without --yes is refused before any traffic, so a blocking wait is enough here.
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 2);
    QVERIFY(QString::fromLocal8Bit(p.readAllStandardError()).contains(QLatin1String("confirm with --yes")));
    // The unchanged address shows that no reset reached the module.
    QCOMPARE(m_a->module().ip, (NetModule::Address{127, 0, 12, 42}));
}

QTEST_GUILESS_MAIN(TestModuleCli)
#include "tst_modulecli.moc"
