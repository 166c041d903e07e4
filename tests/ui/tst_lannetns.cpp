// The broadcast search and configuration for real, inside a private network
// namespace that this test creates (unshare -n, loopback up, a broadcast route
// on lo with 127.0.0.1 as its source): nothing it sends can leave it. Two virtual matrices on 127.0.13.x
// are found by the link, by matrixcli and by the window's search dialog; a
// module configured to an address outside the loopback network and a reset
// module are reported by the next search as "Cross Subnet"; the ping's
// outcomes. Where namespaces are not available the test is skipped.
#include "kvcomcontrol.h"
#include "kvping.h"
#include "lanmodule.h"
#include "mainwindow.h"
#include "moduleclirun.h"
#include "modulesims.h"
#include "scriptedprompts.h"
#include "searchdialog.h"
#include "statusbar.h"
#include "timing.h"
#include "virtualmatrix.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QHostAddress HallB(QStringLiteral("127.0.13.1"));
const QHostAddress HallA(QStringLiteral("127.0.13.2"));
const QString Bin = QStringLiteral(MATRIX_BIN_DIR);

// A real matrixcli; the virtual matrices answer from this process meanwhile.
CliRun matrixcli(const QStringList &args)
{
    QProcess p;
    p.start(Bin + QStringLiteral("/matrixcli"), args);
    CliRun r;
    if (!p.waitForStarted())
        return r;
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 60000)
        QTest::qWait(5);
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

bool writeProc(const QString &path, const QByteArray &value)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(value) == value.size();
}

QString field(const QString &line, int k)
{
    return line.section(QLatin1Char('\t'), k, k);
}

} // namespace

// Runs inside the namespace.
class InsideNamespace : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void linkFindsBothByBroadcast();
    void matrixcliSearchConfigureAndReset();
    void windowSearchDialog();
    void pingOutcomes();

private:
    std::unique_ptr<ModuleSims> m_sims;
    VirtualMatrix *m_b = nullptr;
    VirtualMatrix *m_a = nullptr;
};

void InsideNamespace::init()
{
    TimingProfile::current() = TimingProfile::shrunk();
    TimingProfile::current().moduleStepsPerPass = 10;
    m_sims = std::make_unique<ModuleSims>();
    const QString failure = m_sims->start(HallB, HallA);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_b = &m_sims->b;
    m_a = &m_sims->a;
}

void InsideNamespace::cleanup()
{
    m_sims.reset();
    m_a = m_b = nullptr;
}

void InsideNamespace::linkFindsBothByBroadcast()
{
    LinkFlags flags;
    TKvCOMControl link(&flags, nullptr);
    QCOMPARE(link.UDPMode(), TKvCOMControl::umBROADCAST);
    QVERIFY(link.SearchModules());
    QCOMPARE(link.ModuleCount(), 2);
    QStringList macs{link.ModuleField(1, 0), link.ModuleField(2, 0)};
    macs.sort();
    QCOMPARE(macs, (QStringList{"18-98-66-00-0D-01", "18-98-66-00-0D-02"}));
    // Each heard the broadcast once, on its broadcast socket.
    for (VirtualMatrix *sim : {m_a, m_b}) {
        QCOMPARE(sim->frameLog().size(), 1);
        QVERIFY(sim->frameLog().frames().first().endpoint.endsWith(QLatin1String("broadcast")));
    }
}

void InsideNamespace::matrixcliSearchConfigureAndReset()
{
    // The program itself once, with its own time limits.
    CliRun r = matrixcli({QStringLiteral("search")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out.count(QLatin1Char('\n')), 2);

    r = runModuleCli({QStringLiteral("search")});
    QCOMPARE(r.code, 0);
    QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(field(lines[0], 0), QStringLiteral("Hall A"));
    QCOMPARE(field(lines[1], 0), QStringLiteral("Hall B"));
    QCOMPARE(field(lines[0], 6), QStringLiteral("Same Subnet"));

    // To an address outside the loopback network: the broadcast alone reaches it.
    const QString mac = m_a->module().macText();
    r = runModuleCli({QStringLiteral("module"), QStringLiteral("configure"), QStringLiteral("--mac"), mac,
                   QStringLiteral("--ip"), QStringLiteral("10.0.0.5"), QStringLiteral("--mask"),
                   QStringLiteral("255.0.0.0"), QStringLiteral("--gateway"), QStringLiteral("10.0.0.1")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out.section(QLatin1Char('\n'), 1, 1),
             QStringLiteral("Hall A\tStatic IP\t10.0.0.5\t10.0.0.1\t255.0.0.0\t") + mac);
    r = runModuleCli({QStringLiteral("search")});
    lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(field(lines[0], 2), QStringLiteral("10.0.0.5"));
    QCOMPARE(field(lines[0], 6), QStringLiteral("Cross Subnet"));
    QCOMPARE(field(lines[1], 2), HallB.toString());

    // Back to DHCP: the lease is its old loopback address.
    r = runModuleCli({QStringLiteral("module"), QStringLiteral("configure"), QStringLiteral("--mac"), mac,
                   QStringLiteral("--dhcp"), QStringLiteral("--tag"), QStringLiteral("Hall A")});
    QCOMPARE(r.code, 0);
    r = runModuleCli({QStringLiteral("search")});
    QVERIFY2(r.out.startsWith(QStringLiteral("Hall A\tAuto IP\t127.0.13.2\t")), qPrintable(r.out));

    // A conflict reported by the module.
    m_a->moduleFaults().add(*ModuleFault::parse(QStringLiteral("conflict@config")));
    r = runModuleCli({QStringLiteral("module"), QStringLiteral("configure"), QStringLiteral("--mac"), mac,
                   QStringLiteral("--ip"), QStringLiteral("10.0.0.6"), QStringLiteral("--mask"),
                   QStringLiteral("255.0.0.0"), QStringLiteral("--gateway"), QStringLiteral("10.0.0.1")});
    QCOMPARE(r.code, 3);
    QCOMPARE(r.err, QStringLiteral("Setting IP conflict:10.0.0.6\n"));

    // Reset over TCP: the next search reports the factory address.
    r = runModuleCli({QStringLiteral("--tcp"), HallB.toString(), QStringLiteral("module"), QStringLiteral("reset"),
                   QStringLiteral("--yes")});
    QCOMPARE(r.code, 0);
    r = runModuleCli({QStringLiteral("search")});
    lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[1], QStringLiteral("TCP Module\tAuto IP\t192.168.0.100\t192.168.0.1\t255.255.255.0\t")
                           + m_b->module().macText() + QStringLiteral("\tCross Subnet"));
}

void InsideNamespace::windowSearchDialog()
{
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    TForm1 window(dir.path(), &prompts);
    window.general()->portLister = [] { return QStringList(); };
    window.show();
    TfrmSearch *search = window.frmSearch();
    int listed = 0;
    connect(search, &TfrmSearch::stateShown, this, [&](int state) {
        if (state == TfrmSearch::Manual) // nothing found: out, and fail below
            QTimer::singleShot(0, this, [&] { search->btnClose->click(); });
        if (state != TfrmSearch::Found)
            return;
        QTimer::singleShot(0, this, [&] {
            listed = search->cbMXDevice->count();
            search->btnYES->click();
        });
    });
    window.general()->btnSearchDevice->click();
    QCOMPARE(listed, 2);
    QCOMPARE(window.general()->cbLANDevice->count(), 2);
    QVERIFY(window.general()->cbLANDevice->currentText().startsWith(QLatin1String("[Hall A] - [Static IP] - [127.0.13.2]")));
    QCOMPARE(window.statusBar()->text(2), QStringLiteral("Search TCP control device ok"));
    window.flags().CommandReady = true;
    window.close();
}

void InsideNamespace::pingOutcomes()
{
    TKvPing ping;
    QStringList lines;
    connect(&ping, &TKvPing::diagnostic, this, [&](const QString &l) { lines << l; });

    ping.setTarget(QStringLiteral("10.0.0.5")); // no route in here
    QElapsedTimer t;
    t.start();
    QVERIFY(!ping.run());
    QCOMPARE(ping.outcome(), TKvPing::Outcome::Unreachable);
    QVERIFY(t.elapsed() < TimingProfile::current().pingGuardMs);
    QCOMPARE(lines.value(0), QStringLiteral("10.0.0.5 -> unreachable"));

    // A host that keeps quiet: each attempt runs to its guard.
    if (writeProc(QStringLiteral("/proc/sys/net/ipv4/icmp_echo_ignore_all"), "1")) {
        lines.clear();
        ping.setTarget(HallA.toString());
        t.restart();
        QVERIFY(!ping.run());
        QCOMPARE(ping.outcome(), TKvPing::Outcome::TimeOut);
        QVERIFY(t.elapsed() >= TimingProfile::current().pingAttempts * TimingProfile::current().pingGuardMs - 30);
        QCOMPARE(lines.value(0), QStringLiteral("127.0.13.2 -> time out"));
        writeProc(QStringLiteral("/proc/sys/net/ipv4/icmp_echo_ignore_all"), "0");
    }

    // Both kinds of socket answer the same.
    const bool datagramAllowed = writeProc(QStringLiteral("/proc/sys/net/ipv4/ping_group_range"), "0 2147483647");
    for (TKvPing::SocketKind kind : {TKvPing::SocketKind::Raw, TKvPing::SocketKind::Datagram}) {
        if (kind == TKvPing::SocketKind::Datagram && !datagramAllowed)
            continue;
        lines.clear();
        ping.setSocketKind(kind);
        ping.setTarget(HallB.toString());
        if (!ping.run() && !ping.errorString().isEmpty())
            continue; // no raw sockets for this user
        QCOMPARE(ping.socketKindInUse(), kind);
        QCOMPARE(ping.outcome(), TKvPing::Outcome::Reply);
        QVERIFY2(lines.value(0).startsWith(QLatin1String("127.0.13.1 -> Reply from 127.0.13.1: size=32 time=")),
                 qPrintable(lines.value(0)));
        QCOMPARE(lines.value(1), QStringLiteral("127.0.13.1 -> ping ok"));
    }
}

// Runs outside: starts this program again inside a new network namespace.
class PrivateNetwork : public QObject {
    Q_OBJECT
private slots:
    void broadcastInsideAPrivateNamespace();
};

void PrivateNetwork::broadcastInsideAPrivateNamespace()
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    const QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"));
    if (unshare.isEmpty() || ip.isEmpty())
        QSKIP("unshare (util-linux) or ip (iproute2) missing: the broadcast search is not tried");
    // Root may make a namespace as it is; others need a user namespace too.
    QStringList flags;
    for (const QStringList &candidate : {QStringList{"-n"}, QStringList{"-r", "-n"}}) {
        if (QProcess::execute(unshare, candidate + QStringList{QStringLiteral("--"), ip, QStringLiteral("link"),
                                                               QStringLiteral("set"), QStringLiteral("lo"),
                                                               QStringLiteral("up")})
            == 0) {
            flags = candidate;
            break;
        }
    }
    if (flags.isEmpty())
        QSKIP("no private network namespace can be made here (unshare -n and unshare -rn refused): the broadcast "
              "search is not tried");

    const QString script = QStringLiteral(
        "set -e; \"$1\" link set lo up; "
        "\"$1\" route add broadcast 255.255.255.255 dev lo table local src 127.0.0.1; "
        "shift; exec \"$@\"");
    QProcess inside;
    inside.setProcessChannelMode(QProcess::MergedChannels);
    inside.start(unshare, flags + QStringList{QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                              QStringLiteral("sh"), ip, QCoreApplication::applicationFilePath(),
                                              QStringLiteral("--inside")});
    QVERIFY(inside.waitForFinished(240000));
    const QString output = QString::fromLocal8Bit(inside.readAll());
    qInfo().noquote() << output;
    QCOMPARE(inside.exitStatus(), QProcess::NormalExit);
    QCOMPARE(inside.exitCode(), 0);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.removeAll(QStringLiteral("--inside")) > 0) {
        InsideNamespace test;
        return QTest::qExec(&test, args);
    }
    PrivateNetwork test;
    return QTest::qExec(&test, args);
}

#include "tst_lannetns.moc"
