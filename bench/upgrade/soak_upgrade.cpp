// Soak: many whole upgrades against a virtual matrix that loses and garbles
// frames and declines chunks by chance. Every run must end either with every
// board holding its part's image and board information byte for byte, or with
// one of the failure verdicts; a run that says success while a board holds
// something else, or a part reported complete that the board does not hold,
// is a silent corruption.
//
//   soak_upgrade [--runs N] [--drop PCT] [--corrupt PCT] [--decline PCT] [--seed N] [--serial]
#include "benchsim.h"
#include "boardtree.h"
#include "package.h"
#include "timing.h"
#include "unitpackage.h"
#include "upgrade.h"
#include "upgradetesthost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QString SimAddress = QStringLiteral("127.0.11.45");

// The device's limits, with waits short enough that a lost frame costs
// 300 ms rather than 20 s and a reboot is probed every 200 ms: a hundred runs
// fit in a sitting. The retry rules are the device's own.
TimingProfile soakProfile()
{
    TimingProfile t;
    t.replyTicks = 30;
    t.rebootTicksPerProbe = 2;
    t.rebootProbes = 100;
    t.settleTicksPerStep = 10;
    t.blinkPauseMs = 0;
    return t;
}

struct Tally {
    int upgraded = 0;       // success, every board holds its part
    int failedAsSaid = 0;   // a failure verdict
    int silent = 0;         // success with a board that does not hold its part, or a completed part not held
    QMap<QString, int> verdicts;
    double seconds = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 100;
    RandomRates rates;
    rates.drop = 5;
    rates.corrupt = 2;
    rates.decline = 1;
    quint32 seed = 1;
    bool serial = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        const QString v = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--serial")) {
            serial = true;
            continue;
        }
        bool ok = false;
        if (a == QLatin1String("--runs"))
            runs = v.toInt(&ok);
        else if (a == QLatin1String("--drop"))
            rates.drop = v.toDouble(&ok);
        else if (a == QLatin1String("--corrupt"))
            rates.corrupt = v.toDouble(&ok);
        else if (a == QLatin1String("--decline"))
            rates.decline = v.toDouble(&ok);
        else if (a == QLatin1String("--seed"))
            seed = v.toUInt(&ok);
        if (!ok) {
            std::fprintf(stderr, "usage: soak_upgrade [--runs N] [--drop PCT] [--corrupt PCT] [--decline PCT] "
                                 "[--seed N] [--serial]\n");
            return 2;
        }
        ++i;
    }
    TimingProfile::current() = soakProfile();
    QTemporaryDir dir;
    const BuiltPackage package = mergeUnitPackage(defaultUnitItems(4096, 1024, 2048, 1024), dir.path());
    if (!package.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(package.error));
        return 1;
    }
    const QList<PackagePart> parts = packageParts(package.bytes);

    BenchSim sim(serial, 115200, SimAddress);
    QString error;
    const QString endpoint = sim.begin(&error);
    if (endpoint.isEmpty()) {
        std::fprintf(stderr, "virtual matrix: %s\n", qPrintable(error));
        return 1;
    }
    sim.call([&](VirtualMatrix &vm) {
        vm.model().rebootOutageMs = 300;
        vm.randomFaults().set(rates, seed);
    });
    std::printf("soak: %d upgrades of the default unit over %s, %.1f %% of frames lost, %.1f %% garbled, "
                "%.1f %% of chunks declined, seed %u\n",
                runs, serial ? "the serial line at 115200" : "TCP loopback", rates.drop, rates.corrupt, rates.decline,
                seed);
    std::fflush(stdout);

    Tally tally;
    QElapsedTimer total;
    total.start();
    for (int run = 1; run <= runs; ++run) {
        sim.call([](VirtualMatrix &vm) {
            vm.model().clearParts();
            vm.model().setSize(8, 8); // every board as delivered, no block from the last run
        });
        TestUpgradeHost host;
        if (!(serial ? host.connectSerial(endpoint) : host.connectTcp(endpoint))) {
            std::fprintf(stderr, "run %d: cannot connect\n", run);
            return 1;
        }
        BoardTree tree;
        FirmwareUpgrade upgrade(host, host, tree);
        upgrade.openBytes(package.path, package.bytes);
        host.promptsScript.answers.enqueue(true);
        QElapsedTimer clock;
        clock.start();
        const UpgradeOutcome out = upgrade.upgrade(UpgradeOptions{});
        const double seconds = clock.nsecsElapsed() / 1e9;

        // What the matrix holds, board by board, against the package and
        // against what the tool said it delivered.
        QStringList wrongImage, wrongBlock, claimedNotHeld;
        sim.call([&](VirtualMatrix &vm) {
            for (const SimBoard &b : vm.model().boards) {
                const PackagePart *part = partForType(parts, b.pcbType);
                const ReceivedPart *got = partHeldBy(vm.model(), b);
                const bool main = b.pcbType == 0;
                const quint16 p1 = main ? 1 : b.pcbType;
                const quint16 p2 = quint16(b.subIndex + 1);
                const QString name = QStringLiteral("%1.%2").arg(b.pcbType).arg(b.subIndex);
                if (!got || got->image != part->image)
                    wrongImage << name;
                if (b.infoBlock != part->block)
                    wrongBlock << name;
                const QString label = main ? QStringLiteral("Part_1.1")
                                           : p1 == 5 || p1 == 6 ? QStringLiteral("Part_2.%1.%2").arg(p1).arg(p2)
                                                                 : QStringLiteral("Part_2.%1").arg(p1);
                bool claimed = false;
                for (const QString &line : host.pane)
                    claimed = claimed || (line.startsWith(label + QStringLiteral(" ver")) && line.endsWith(QLatin1String(" upgrading complete")));
                if (claimed && (!got || got->image != part->image))
                    claimedNotHeld << name;
            }
        });
        QString kind;
        if (out.succeeded() && wrongImage.isEmpty() && wrongBlock.isEmpty() && claimedNotHeld.isEmpty()) {
            ++tally.upgraded;
            kind = QStringLiteral("upgraded");
        } else if (!out.succeeded() && claimedNotHeld.isEmpty()) {
            ++tally.failedAsSaid;
            kind = QStringLiteral("failed: ") + out.status;
        } else {
            ++tally.silent;
            kind = QStringLiteral("SILENT CORRUPTION: verdict \"%1\", images wrong on %2, blocks wrong on %3, "
                                  "said complete but not held on %4")
                       .arg(out.status, wrongImage.join(' '), wrongBlock.join(' '), claimedNotHeld.join(' '));
        }
        ++tally.verdicts[out.status];
        std::printf("run %3d: %6.1f s  %s\n", run, seconds, qPrintable(kind));
        std::fflush(stdout);
    }
    tally.seconds = total.nsecsElapsed() / 1e9;
    int frames = 0;
    RandomFaults::Counts counts;
    sim.call([&](VirtualMatrix &vm) { counts = vm.randomFaults().counts(); });
    frames = counts.frames;
    std::printf("\n%d runs in %.0f s: %d upgraded byte for byte, %d ended with a failure verdict, %d silent corruptions\n",
                runs, tally.seconds, tally.upgraded, tally.failedAsSaid, tally.silent);
    for (auto it = tally.verdicts.cbegin(); it != tally.verdicts.cend(); ++it)
        std::printf("  %3d x %s\n", it.value(), qPrintable(it.key()));
    std::printf("frames %d: requests lost %d, replies lost %d, requests garbled %d, replies garbled %d, chunks declined %d\n",
                frames, counts.droppedRequests, counts.droppedReplies, counts.corruptedRequests, counts.corruptedReplies,
                counts.declined);
    return tally.silent == 0 ? 0 : 1;
}
