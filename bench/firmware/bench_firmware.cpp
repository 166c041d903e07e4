// Times and peak memory of walking + unscrambling a package and of merging one,
// each as a ratio to reading the same bytes from disk. Every phase runs in a
// process of its own so that its peak resident size is its own.
#include "boardtree.h"
#include "merge.h"
#include "package.h"
#include "partformat.h"
#include "boardinfoblock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

namespace {

// buildTree hangs Parts / 10 items under each of its ten boards, and the walk phase insists on
// getting exactly Parts parts back from the package.
constexpr int Parts = 200;
// 200 images of 327,697 bytes come to 65,539,400 bytes of image data.
constexpr int ImageSize = 320 * 1024 + 17; // 200 parts come to about 64 MB
// Each phase keeps its fastest round, but the peak resident size covers all three rounds of its
// process.
constexpr int Rounds = 3;

// One name scheme serves phaseMake, the read-images phase and buildTree: for example i = 7 gives
// dir/image007.bin, and from 1000 up the field just grows wider.
QString imagePath(const QString &dir, int i)
{
    return QStringLiteral("%1/image%2.bin").arg(dir).arg(i, 3, 10, QLatin1Char('0'));
}

// The bytes follow from position and index alone, so any process can make image i again. The k >>
// 9 term changes every 512 bytes: byte 512 of image 0 is (15872 + 1) & 0xFF = 1.
QByteArray image(int i)
{
    QByteArray b(ImageSize, '\0');
    for (int k = 0; k < b.size(); ++k)
        b[k] = char((k * 31 + i * 7 + (k >> 9)) & 0xFF);
    return b;
}

// ru_maxrss is the peak resident size of this whole process (in KiB on Linux), which is why each
// phase runs in a process of its own.
long peakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The second field of statm is the resident page count, turned into KiB at 4 KiB a page. It gives
// 0 when the file cannot be read, and then extra() reports the whole peak.
long currentKiB()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : 0;
}

// Any failure ends the phase process through qFatal, and measure then sees a non-zero exit.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

// Ten boards of one processor with twenty items each; every node checked.
void buildTree(BoardTree &tree, const QString &dir)
{
    // n runs across all boards, so item n points at image file n.
    int n = 0;
    for (int b = 0; b < 10; ++b) {
        // A null parent makes a top-level board node. The MCU becomes its child and the items
        // become the MCU's children.
        BoardNode *board = tree.appendNode(nullptr);
        board->checked = true;
        board->data.name = "Board" + QByteArray::number(b);
        board->caption = QString::fromLatin1(board->data.name);
        board->data.PCBType = quint8(b);
        board->data.Quantity = 1;
        BoardNode *mcu = tree.appendNode(board);
        mcu->checked = true;
        mcu->data.name = "MCU";
        mcu->data.MCUType = 1;
        for (int i = 0; i < Parts / 10; ++i, ++n) {
            BoardNode *item = tree.appendNode(mcu);
            item->checked = true;
            item->data.name = "Item" + QByteArray::number(n);
            item->data.Solution = 1;
            item->data.PCBVersion = item->data.PCB_Ver_From = 'A';
            item->data.PCB_Ver_To = 'Z';
            item->data.Ver1 = 1;
            // n % 100 matches the Ver2 that phaseMake writes into part n's record.
            item->data.Ver2 = quint8(n % 100);
            // The merge reads each image from the file phaseMake wrote.
            item->data.FWFile = imagePath(dir, n);
        }
    }
}

// Writes each image twice: as its own file and as a part block appended to package.fw2 in index
// order. Returns 1 if the package or any image file cannot be written.
int phaseMake(const QString &dir)
{
    QFile pkg(dir + QStringLiteral("/package.fw2"));
    if (!pkg.open(QIODevice::WriteOnly))
        return 1;
    for (int i = 0; i < Parts; ++i) {
        const QByteArray img = image(i);
        QFile f(imagePath(dir, i));
        if (!f.open(QIODevice::WriteOnly) || f.write(img) != img.size())
            return 1;
        PartSource p;
        p.record.level = 2;
        p.record.Ver1 = 1;
        p.record.Ver2 = quint8(i % 100);
        p.base.PCBType = quint8(i % 10);
        p.block = buildBoardInfoBlock({BoardEntry{p.base.PCBType, 1, "Item"}}, QByteArray(2, '\0'));
        p.image = img;
        pkg.write(writePartBlock(p));
    }
    return 0;
}

// Runs one phase Rounds times; prints "ms peakKiB startKiB".
int runPhase(const QString &phase, const QString &dir)
{
    // Taken before the first round, so extra() counts only what the rounds added.
    const long start = currentKiB();
    qint64 best = -1;
    // Every phase feeds sink from its results, and its low bit is printed.
    qint64 sink = 0;
    for (int r = 0; r < Rounds; ++r) {
        QElapsedTimer t;
        t.start();
        // An unknown phase name returns 2 from inside the first round.
        if (phase == QLatin1String("read")) {
            sink += readFile(dir + QStringLiteral("/package.fw2")).size();
        } else if (phase == QLatin1String("read-images")) {
            for (int i = 0; i < Parts; ++i)
                sink += readFile(imagePath(dir, i)).size();
        } else if (phase == QLatin1String("walk")) {
            const QByteArray pkg = readFile(dir + QStringLiteral("/package.fw2"));
            WalkOptions o;
            o.withImages = true;
            // The callback reads the last byte of each unscrambled image, or 0 for an empty one.
            const PackageRead r2 = walkPackage(pkg, [&](int, const PackagePart &p) {
                sink += quint8(p.image.isEmpty() ? 0 : p.image.back());
                return true;
            }, o);
            // A failed walk, or one that yields a count other than Parts, aborts the process.
            if (!r2.ok || r2.count != Parts)
                qFatal("walk failed: %s", qPrintable(r2.error));
        } else if (phase == QLatin1String("merge") || phase == QLatin1String("merge-write")) {
            BoardTree tree;
            buildTree(tree, dir);
            AssembledPackage a = assemblePackage(tree);
            if (!a.ok)
                qFatal("merge failed: %s", qPrintable(a.error));
            const RebuiltPackage rebuilt = RebuildMainBoardList(a.bytes, tree);
            // The assembled bytes are cleared once the rebuild has produced its own result, before
            // the optional write.
            a.bytes.clear();
            if (!rebuilt.ok)
                qFatal("rebuild failed: %s", qPrintable(rebuilt.error));
            // "merge" skips the write and gets an empty string. For "merge-write",
            // writeWholeFile's non-empty result is the error text.
            const QString why = phase == QLatin1String("merge")
                ? QString()
                : writeWholeFile(dir + QStringLiteral("/merged.fw2"), rebuilt.bytes);
            if (!why.isEmpty())
                qFatal("write failed: %s", qPrintable(why));
            sink += rebuilt.bytes.size();
        } else {
            return 2;
        }
        const qint64 ms = t.elapsed();
        // -1 marks "no round yet", so the first round always sets best.
        best = best < 0 ? ms : qMin(best, ms);
    }
    // measure reads only the first three fields: best ms, peak KiB, start KiB.
    QTextStream(stdout) << best << ' ' << peakKiB() << ' ' << start << ' ' << (sink & 1) << Qt::endl;
    return 0;
}

struct Figures {
    double ms = 0;
    long peak = 0;
    long start = 0;
    // Both are KiB, so the difference is the memory the phase added above its start.
    long extra() const { return peak - start; }
};

// Reruns this same executable with --phase, which main routes before doing anything else. Waits up
// to 600000 ms and aborts on a timeout or a non-zero exit.
Figures measure(const QString &phase, const QString &dir)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--phase"), phase, dir});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        qFatal("phase %s failed: %s", qPrintable(phase), p.readAllStandardError().constData());
    const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
    // QList::value gives an empty field for anything missing, so absent numbers read as 0.
    return {f.value(0).toDouble(), f.value(1).toLong(), f.value(2).toLong()};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Only a child run has exactly four arguments.
    if (args.size() == 4 && args[1] == QLatin1String("--phase"))
        return args[2] == QLatin1String("make") ? phaseMake(args[3]) : runPhase(args[2], args[3]);

    QTemporaryDir tmp;
    // A directory given as the first argument is used and kept. Otherwise QTemporaryDir removes
    // everything when main returns.
    const QString dir = args.size() > 1 ? args[1] : tmp.path();
    QTextStream out(stdout);
    out << "firmware bench: " << Parts << " parts of " << ImageSize << " bytes in " << dir << Qt::endl;
    QProcess make;
    // The package and image files must exist before any phase runs, since every phase reads them
    // from dir.
    make.start(app.applicationFilePath(), {QStringLiteral("--phase"), QStringLiteral("make"), dir});
    if (!make.waitForFinished(600000) || make.exitCode() != 0)
        qFatal("could not write the package");
    const qint64 bytes = QFileInfo(dir + QStringLiteral("/package.fw2")).size();
    out << "package: " << bytes << " bytes" << Qt::endl;

    // Reading the package is the baseline that every ratio divides by.
    const Figures read = measure(QStringLiteral("read"), dir);
    const Figures images = measure(QStringLiteral("read-images"), dir);
    const Figures walk = measure(QStringLiteral("walk"), dir);
    const Figures merge = measure(QStringLiteral("merge"), dir);
    const Figures mergeWrite = measure(QStringLiteral("merge-write"), dir);
    // Each ratio is a figure over the read baseline: a 300 ms walk against a 60 ms read prints
    // x5.00. A zero baseline prints 0.
    const auto line = [&](const char *name, const Figures &f) {
        out << QStringLiteral("%1 %2 ms  x%3   peak %4 MiB above start  x%5")
                   .arg(QLatin1String(name), -25)
                   .arg(f.ms, 7, 'f', 0)
                   .arg(read.ms > 0 ? f.ms / read.ms : 0.0, 5, 'f', 2)
                   .arg(f.extra() / 1024.0, 6, 'f', 1)
                   .arg(read.extra() > 0 ? double(f.extra()) / read.extra() : 0.0, 5, 'f', 2)
            << Qt::endl;
    };
    out << "best of " << Rounds << " rounds; ratios against reading the package" << Qt::endl;
    line("read package", read);
    line("read the 200 image files", images);
    line("walk + unscramble", walk);
    line("merge in memory", merge);
    line("merge and write the file", mergeWrite);
    return 0;
}
