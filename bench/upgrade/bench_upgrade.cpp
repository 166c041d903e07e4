// A whole firmware upgrade of the virtual matrix's default unit (21 boards),
// from a package of about 1 MiB of images (input and output cards share one
// part each), over the serial line paced at 115200 baud and over TCP
// loopback, with the device's own time limits. The total is split into the
// part transfers, set against the wire floor of their chunks, and the waits
// the procedure specifies (reboots, the fixed wait after the slave restart).
// One more row runs two matrixcli processes against two matrixsim processes
// at once and sets their time against one alone.
//
//   bench_upgrade [--scale PERCENT] [--only serial|tcp|pair]
//   bench_upgrade [--scale PERCENT] --package DIR   only writes unit.bif, its images and the package into DIR
#include "benchmachine.h"
#include "benchsim.h"
#include "boardtree.h"
#include "package.h"
#include "timing.h"
#include "unitpackage.h"
#include "upgrade.h"
#include "upgradetesthost.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr int BitsPerByte = 10;
constexpr int ReplyBytes = 13;
constexpr int PaddedFrame = 270;
const QString SimAddress = QStringLiteral("127.0.11.40");
// A full chunk and its reply on the line at 115200: (270 + 13) x 10 bits.
constexpr double FullChunkFloorMs = (PaddedFrame + ReplyBytes) * BitsPerByte * 1000.0 / 115200;
const QStringList PairAddresses{QStringLiteral("127.0.11.41"), QStringLiteral("127.0.11.42")};

// Where the time of one upgrade went.
struct Split {
    bool ok = false;
    QString verdict;
    double total = 0;
    double transfer = 0;   // the part transfers, the main board's own reboot taken out
    double mainReboot = 0; // the wait after the main board's part
    double erasePauses = 0; // the pauses around the main board's erase steps
    double reboot = 0;     // the wait after the reboot command
    double slaveReset = 0; // the wait after the slave restart
    double settle = 0;     // the fixed wait before board information
    double prepare = 0;
    double boardInfo = 0;
    double floor = 0;      // wire floor of every chunk of every part sent
    int chunks = 0;
    qint64 bytes = 0;
    QList<qint64> gaps; // ns between accepted chunks of one part
    double medianChunkMs() const
    {
        QList<qint64> g = gaps;
        std::sort(g.begin(), g.end());
        return g.isEmpty() ? 0 : g[g.size() / 2] / 1e6;
    }
};

// The upgrade host with a stopwatch on every stage.
class TimedHost : public TestUpgradeHost {
public:
    TimedHost()
    {
        m_clock.start();
        events.onEvent = [this](const LinkEvent &e) {
            if (e.id == LinkEventId::PartProgress) {
                // Chunk to chunk within a part; the first chunk of a part
                // carries its opening and is left out.
                const qint64 t = m_clock.nsecsElapsed();
                if (m_lastChunk >= 0)
                    split.gaps << t - m_lastChunk;
                m_lastChunk = t;
                return;
            }
            if (e.id != LinkEventId::LinkStatusLine || m_stage != UpgradeStage::SendingPart)
                return;
            // The main board's part ends with a reboot wait inside the transfer.
            if (e.lParam == 1 && m_rebootFrom < 0)
                m_rebootFrom = now();
            if (e.lParam == 0 && m_rebootFrom >= 0) {
                split.mainReboot += now() - m_rebootFrom;
                m_rebootFrom = -1;
            }
        };
    }
    void stageChanged(UpgradeStage stage, const QString &detail, qint64 bytes) override
    {
        TestUpgradeHost::stageChanged(stage, detail, bytes);
        close();
        m_stage = stage;
        m_from = now();
        m_lastChunk = -1;
    }
    void addLine(const QString &line) override
    {
        TestUpgradeHost::addLine(line);
        if (line.endsWith(QLatin1String(" upgrading complete")) || line.startsWith(QLatin1String("Upgrading ")))
            close();
    }
    void finish() { close(); }

    Split split;

private:
    double now() const { return m_clock.nsecsElapsed() / 1e9; }
    void close()
    {
        if (m_from < 0)
            return;
        const double d = now() - m_from;
        switch (m_stage) {
        case UpgradeStage::Preparing: split.prepare += d; break;
        case UpgradeStage::SendingPart: split.transfer += d; break;
        case UpgradeStage::Rebooting:
            (m_afterReset ? split.slaveReset : split.reboot) += d;
            break;
        case UpgradeStage::ResettingSlaves:
            split.slaveReset += d;
            m_afterReset = true;
            break;
        case UpgradeStage::Settling: split.settle += d; break;
        case UpgradeStage::WritingBoardInfo: split.boardInfo += d; break;
        case UpgradeStage::Idle: break;
        }
        m_from = -1;
    }

    QElapsedTimer m_clock;
    UpgradeStage m_stage = UpgradeStage::Idle;
    double m_from = -1;
    double m_rebootFrom = -1;
    qint64 m_lastChunk = -1;
    bool m_afterReset = false;
};

QList<UnitItem> benchUnit(int scale)
{
    // 256 KiB main board, 64 KiB for each of the four single boards, 256 KiB
    // for the input cards' part and for the output cards' part: 1 MiB.
    auto kib = [scale](int k) { return k * 1024 * scale / 100; };
    return defaultUnitItems(kib(256), kib(64), kib(256), kib(256));
}

// The chunks and their wire floor for the parts the preparation put in the stream.
void floorOf(const QByteArray &stream, int baud, Split &s)
{
    for (qsizetype at = 0; at + 143 <= stream.size();) {
        const PartHeader h = PartHeader::decode(QByteArrayView(stream).sliced(at));
        const qint64 n = h.imageLength;
        at += 143 + n;
        if (n == 0)
            continue;
        const int chunks = int((n + 255) / 256);
        s.chunks += chunks;
        s.bytes += n;
        if (baud <= 0)
            continue;
        const qint64 wire = h.command == 1 ? qint64(chunks) * (PaddedFrame + ReplyBytes)
                                           : n + qint64(chunks) * (14 + ReplyBytes);
        s.floor += double(wire) * BitsPerByte / baud;
    }
}

Split runOne(bool serial, const BuiltPackage &package)
{
    Split s;
    BenchSim sim(serial, 115200, SimAddress);
    QString error;
    const QString endpoint = sim.begin(&error);
    if (endpoint.isEmpty()) {
        std::fprintf(stderr, "virtual matrix: %s\n", qPrintable(error));
        return s;
    }
    TimedHost host;
    if (!(serial ? host.connectSerial(endpoint) : host.connectTcp(endpoint))) {
        std::fprintf(stderr, "cannot connect to %s\n", qPrintable(endpoint));
        return s;
    }
    BoardTree tree;
    FirmwareUpgrade upgrade(host, host, tree);
    const FirmwareUpgrade::Opened opened = upgrade.openBytes(package.path, package.bytes);
    if (!opened.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(opened.error));
        return s;
    }
    host.promptsScript.answers.enqueue(true);
    QElapsedTimer clock;
    clock.start();
    const UpgradeOutcome out = upgrade.upgrade(UpgradeOptions{});
    host.finish();
    s = host.split;
    s.total = clock.nsecsElapsed() / 1e9;
    s.transfer -= s.mainReboot;
    // The erase-first form pauses before each of its two steps and before the data.
    s.erasePauses = 3 * TimingProfile::current().preparePauseMs / 1000.0;
    s.transfer -= s.erasePauses;
    s.verdict = out.status;
    floorOf(upgrade.upgradeStream(), serial ? 115200 : 0, s);

    // Every board holds its part's image and block, byte for byte.
    const QList<PackagePart> parts = packageParts(package.bytes);
    int wrong = 0;
    sim.call([&](VirtualMatrix &vm) {
        for (const SimBoard &b : vm.model().boards) {
            const PackagePart *part = partForType(parts, b.pcbType);
            const ReceivedPart *got = partHeldBy(vm.model(), b);
            if (!part || !got || got->image != part->image || b.infoBlock != part->block)
                ++wrong;
        }
    });
    s.ok = out.succeeded() && wrong == 0;
    if (wrong)
        std::fprintf(stderr, "%d boards do not hold their part\n", wrong);
    return s;
}

void printSplit(const char *link, const Split &s)
{
    const double other = s.total - s.transfer - s.erasePauses - s.mainReboot - s.reboot - s.slaveReset - s.settle - s.prepare - s.boardInfo;
    std::printf("%-14s %s total %7.1f s\n", link, s.ok ? "ok    " : "FAILED", s.total);
    if (s.floor > 0) {
        std::printf("    transfer          %7.1f s  floor %7.1f s  %.3f x  (%d chunks, %.2f MiB)\n", s.transfer, s.floor,
                    s.transfer / s.floor, s.chunks, s.bytes / 1048576.0);
        std::printf("    median chunk      %7.3f ms floor %7.3f ms %.3f x\n", s.medianChunkMs(), FullChunkFloorMs,
                    s.medianChunkMs() / FullChunkFloorMs);
    }
    else
        std::printf("    transfer          %7.2f s  %.3f ms a chunk  (%d chunks, %.2f MiB)\n", s.transfer,
                    s.chunks ? s.transfer * 1000 / s.chunks : 0, s.chunks, s.bytes / 1048576.0);
    std::printf("    erase pauses      %7.1f s\n", s.erasePauses);
    std::printf("    main board reboot %7.1f s\n    reboot            %7.1f s\n    slave restart     %7.1f s\n"
                "    fixed wait        %7.1f s\n    preparation       %7.1f s\n    board information %7.1f s\n"
                "    other             %7.1f s\n",
                s.mainReboot, s.reboot, s.slaveReset, s.settle, s.prepare, s.boardInfo, other);
    if (!s.ok)
        std::printf("    verdict: %s\n", qPrintable(s.verdict));
}

struct ProcessRun {
    bool ok = false;
    double seconds = 0;
    double cpu = 0; // user + system of the matrixcli process
};

// matrixcli upgrade against matrixsim processes, one alone and two at once.
bool runPair(const QString &packagePath)
{
    const QString bin = QCoreApplication::applicationDirPath();
    QList<QProcess *> sims;
    for (const QString &ip : PairAddresses) {
        auto *p = new QProcess;
        p->start(bin + "/matrixsim", {"--tcp", ip, "--quiet", "--no-console"});
        if (!p->waitForStarted()) {
            std::fprintf(stderr, "matrixsim does not start\n");
            return false;
        }
        sims << p;
    }
    QThread::msleep(300);
    auto launch = [&](const QString &ip) {
        auto *p = new QProcess;
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(bin + "/matrixcli", {"--tcp", ip, "upgrade", packagePath, "--yes"});
        return p;
    };
    auto finish = [](QProcess *p, const QElapsedTimer &clock) {
        ProcessRun r;
        p->waitForFinished(-1);
        r.seconds = clock.nsecsElapsed() / 1e9;
        r.ok = p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
        delete p;
        return r;
    };
    auto cpuSeconds = [] {
        rusage u{};
        getrusage(RUSAGE_CHILDREN, &u);
        return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };

    QElapsedTimer clock;
    double cpu0 = cpuSeconds();
    clock.start();
    ProcessRun alone = finish(launch(PairAddresses[0]), clock);
    alone.cpu = cpuSeconds() - cpu0;

    cpu0 = cpuSeconds();
    clock.restart();
    QProcess *a = launch(PairAddresses[0]);
    QProcess *b = launch(PairAddresses[1]);
    const ProcessRun first = finish(a, clock);
    const ProcessRun second = finish(b, clock);
    const double both = std::max(first.seconds, second.seconds);
    const double pairCpu = cpuSeconds() - cpu0;
    for (QProcess *p : sims) {
        p->terminate();
        p->waitForFinished();
        delete p;
    }
    const bool ok = alone.ok && first.ok && second.ok;
    std::printf("%-14s %s one alone %6.1f s (cpu %.1f s), both at once %6.1f s / %6.1f s (cpu %.1f s), ratio %.3f\n",
                "pair tcp", ok ? "ok    " : "FAILED", alone.seconds, alone.cpu, first.seconds, second.seconds, pairCpu,
                both / alone.seconds);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int scale = 100;
    QString only;
    QString packageDir;
    const QStringList args = app.arguments();
    bool usage = false;
    for (int i = 1; i < args.size(); i += 2) {
        if (i + 1 < args.size() && args[i] == QLatin1String("--scale"))
            scale = args[i + 1].toInt();
        else if (i + 1 < args.size() && args[i] == QLatin1String("--only"))
            only = args[i + 1];
        else if (i + 1 < args.size() && args[i] == QLatin1String("--package"))
            packageDir = args[i + 1];
        else
            usage = true;
    }
    if (usage || scale <= 0 || scale > 1000) {
        std::fprintf(stderr, "usage: bench_upgrade [--scale PERCENT] [--only serial|tcp|pair | --package DIR]\n");
        return 2;
    }
    TimingProfile::current() = TimingProfile{}; // the device's own limits
    if (!packageDir.isEmpty()) {
        // For trying the upgrade by hand: the board-information file to merge
        // in the window, and the package merged from it.
        QDir().mkpath(packageDir);
        const QString error = writeUnitBif(benchUnit(scale), QDir(packageDir).filePath(QStringLiteral("unit.bif")));
        const BuiltPackage package = mergeUnitPackage(benchUnit(scale), packageDir);
        if (!error.isEmpty() || !package.ok) {
            std::fprintf(stderr, "%s\n", qPrintable(error + package.error));
            return 1;
        }
        std::printf("%s\n%s\n", qPrintable(QDir(packageDir).filePath(QStringLiteral("unit.bif"))), qPrintable(package.path));
        return 0;
    }
    QTemporaryDir dir;
    const BuiltPackage package = mergeUnitPackage(benchUnit(scale), dir.path());
    if (!package.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(package.error));
        return 1;
    }
    std::printf("Whole upgrade of the default unit (21 boards): package %s, %.2f MiB\n",
                qPrintable(QFileInfo(package.path).fileName()), package.bytes.size() / 1048576.0);
    std::printf("machine: %s\n", qPrintable(sleepJitter()));
    bool ok = true;
    if (only.isEmpty() || only == QLatin1String("serial")) {
        const Split s = runOne(true, package);
        printSplit("serial 115200", s);
        ok &= s.ok;
    }
    if (only.isEmpty() || only == QLatin1String("tcp")) {
        const Split s = runOne(false, package);
        printSplit("tcp loopback", s);
        ok &= s.ok;
    }
    if (only.isEmpty() || only == QLatin1String("pair"))
        ok &= runPair(package.path);
    std::fflush(stdout);
    return ok ? 0 : 1;
}
