// Reading Settings.ini files of the size the reader accepts (4 MiB), in the
// shapes a damaged or hand-grown file takes: one section with very many keys,
// very many sections, and the same keys written twice. Each figure is the best
// of three reads of the file from disk (load: read + parse), as wall-clock time
// and as the process's CPU time (which a busy machine does not inflate).
#include "inifile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

constexpr int Rounds = 3;

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Lines of one shape until the text holds `bytes` bytes.
QByteArray build(const QByteArray &shape, qsizetype bytes)
{
    QByteArray text;
    text.reserve(bytes + 256);
    text += "[WARNING]\r\nNOTE=DON'T MODIFY THIS FILE MANUALLY!\r\n";
    if (shape == "keys" || shape == "twice")
        text += "[TCP control device list]\r\n";
    for (int i = 1; text.size() < bytes; ++i) {
        const int n = shape == "twice" ? (i + 1) / 2 : i;
        if (shape == "sections")
            text += "[Tag of Input - TCP:00-1C-91-" + QByteArray::number(n) + "]\r\nIn 1=DVD\r\n";
        else
            text += "Device No." + QByteArray::number(n) + "=[Room " + QByteArray::number(n)
                + "] - [Static IP] - [10.0.0.1] - [00-1C-91-03-A2-11]\r\n";
    }
    return text;
}

struct Figure {
    double ms = 0;
    double cpu = 0;
    qsizetype sections = 0;
    qsizetype keys = 0;
};

Figure measure(const QString &path)
{
    Figure best;
    for (int r = 0; r < Rounds; ++r) {
        IniFile ini(path);
        QElapsedTimer clock;
        const double cpuStart = cpuMs();
        clock.start();
        ini.load();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const double cpu = cpuMs() - cpuStart;
        if (r == 0 || ms < best.ms)
            best.ms = ms;
        if (r == 0 || cpu < best.cpu)
            best.cpu = cpu;
        best.sections = ini.sections().size();
        best.keys = 0;
        for (const QString &s : ini.sections())
            best.keys += ini.sectionKeys(s).size();
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<qsizetype> sizes{4 * 1024 * 1024};
    QList<QByteArray> shapes{"keys", "sections", "twice"};
    bool usage = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--bytes" && i + 1 < argc) {
            if (sizes == QList<qsizetype>{4 * 1024 * 1024})
                sizes.clear();
            bool ok = false;
            sizes << QByteArray(argv[++i]).toLongLong(&ok);
            usage |= !ok || sizes.last() <= 0;
        } else if (a == "--shape" && i + 1 < argc) {
            shapes = {argv[++i]};
            usage |= !QList<QByteArray>{"keys", "sections", "twice"}.contains(shapes.first());
        } else {
            usage = true;
        }
    }
    if (usage) {
        std::fprintf(stderr, "usage: bench_inifile [--bytes N]... [--shape keys|sections|twice]\n");
        return 2;
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Settings.ini"));
    std::printf("%-9s %10s %9s %9s %12s %12s\n", "shape", "bytes", "sections", "keys", "load ms", "cpu ms");
    for (const QByteArray &shape : shapes)
        for (qsizetype bytes : sizes) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(build(shape, bytes)) < 0) {
                std::fprintf(stderr, "bench_inifile: cannot write %s\n", qPrintable(path));
                return 1;
            }
            const qsizetype written = f.size();
            f.close();
            const Figure fig = measure(path);
            std::printf("%-9s %10lld %9lld %9lld %12.1f %12.1f\n", shape.constData(), qlonglong(written),
                        qlonglong(fig.sections), qlonglong(fig.keys), fig.ms, fig.cpu);
            std::fflush(stdout);
        }
    return 0;
}
