// Firmware part transfer speed: a part written with WritePartDirect to the
// virtual matrix over its pseudo-terminal line paced at 115200 and 57600 baud,
// and over TCP loopback. Serial figures are given as a ratio to the wire
// floor, (270 + 13) bytes x 10 bits / baud per 256-byte chunk.
//
//   bench_transfer [--size BYTES] [--only serial115200|serial57600|tcp]
#include "benchmachine.h"
#include "kvcomcontrol.h"
#include "timing.h"
#include "virtualmatrix.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

// 1,048,576 bytes, which is 4096 chunks of 256 bytes.
constexpr int DefaultSize = 1 << 20;
constexpr int ChunkWireBytes = 270 + 13; // a full data frame and its reply
constexpr int BitsPerByte = 10;
// A loopback address used only for this bench's TCP run.
const QString SimAddress = QStringLiteral("127.0.7.4");

// The virtual matrix in a thread of its own, as a real device is a separate
// machine: its line pacing does not wait for the tool's event loop.
class SimThread : public QThread {
public:
    SimThread(bool serial, int baud) : m_serial(serial), m_baud(baud) {}

    // Starts the thread; the endpoint (serial path, or empty for TCP) or an error.
    bool begin(QString *endpoint, QString *error)
    {
        start();
        m_ready.acquire();
        *endpoint = m_endpoint;
        *error = m_error;
        return m_error.isEmpty();
    }
    // Stays -1 until run() has left its event loop and found the part, so it is read only after
    // wait().
    int partBytes() const { return m_partBytes; }

protected:
    void run() override
    {
        // Lives on run()'s stack, so it is created, serves and is destroyed entirely in this
        // thread.
        VirtualMatrix sim;
        if (m_serial) {
            m_endpoint = sim.openSerialLine(QStringLiteral("ttyVMbench"));
            sim.setBaud(m_baud);
        } else if (!sim.listenTcp(QHostAddress(SimAddress))) {
            m_endpoint.clear();
        }
        // A serial matrix fails when it has no line path. A TCP one fails when it has no endpoint.
        if ((m_serial && m_endpoint.isEmpty()) || (!m_serial && sim.tcpEndpoint().isEmpty()))
            m_error = sim.errorString();
        m_ready.release();
        // exec() is skipped on error, so run() returns at once and quit() and wait() in runOne
        // still return.
        if (m_error.isEmpty())
            exec();
        // Looks up the part that runOne's WritePartDirect frame addressed and records its size for
        // the byte check.
        if (const ReceivedPart *p = sim.model().part(0x20, 0x02, 0x0000, 0x0000))
            m_partBytes = int(p->image.size());
    }

private:
    bool m_serial;
    int m_baud;
    QSemaphore m_ready;
    QString m_endpoint;
    QString m_error;
    int m_partBytes = -1;
};

class Sink : public LinkEventSink {
public:
    // Counts PartProgress events as accepted chunks. Transfer-done and received-bytes events are
    // ignored, and the number of every other event is stored as a failure.
    void linkEvent(const LinkEvent &e) override
    {
        if (e.id == LinkEventId::PartProgress) {
            ++progress;
            // The first gap runs from runOne's sink.clock.start(), so it includes opening the
            // part.
            gaps << clock.nsecsElapsed();
            clock.restart();
        }
        else if (e.id != LinkEventId::LinkTransferDone && e.id != LinkEventId::LinkRxBytes)
            failures << e.number();
    }
    int progress = 0;
    QList<int> failures;
    QElapsedTimer clock;
    QList<qint64> gaps; // ns between accepted chunks
};

struct Result {
    bool ok = false;
    double seconds = 0;
    int chunks = 0;
    QList<qint64> gaps;

    // Chunk times in ns, sorted, the first (it includes the opening) left out.
    QList<qint64> sorted() const
    {
        // Leaving out the first gap also leaves the list empty when there were fewer than two
        // chunks.
        QList<qint64> g = gaps.mid(1);
        std::sort(g.begin(), g.end());
        return g;
    }
    double medianMs() const
    {
        const QList<qint64> g = sorted();
        // For an even count this is the upper middle: with 4 gaps it is element 2.
        return g.isEmpty() ? 0 : g[g.size() / 2] / 1e6;
    }
    // Fastest, median and slowest chunk in ms.
    QString spread() const
    {
        const QList<qint64> g = sorted();
        if (g.isEmpty())
            return QString();
        return QStringLiteral("chunks %1 / %2 / %3 ms")
            .arg(g.first() / 1e6, 0, 'f', 3)
            .arg(g[g.size() / 2] / 1e6, 0, 'f', 3)
            .arg(g.last() / 1e6, 0, 'f', 3);
    }
};

// The order matters. The link is opened only after the matrix is ready, and it is destroyed at the
// end of its scope before the matrix thread is stopped. The stored part size is checked only after
// wait().
Result runOne(bool serial, int baud, const QByteArray &image)
{
    Result r;
    SimThread sim(serial, baud);
    QString endpoint, error;
    if (!sim.begin(&endpoint, &error)) {
        std::fprintf(stderr, "virtual matrix: %s\n", qPrintable(error));
        return r;
    }
    LinkFlags flags;
    Sink sink;
    {
        TKvCOMControl link(&flags, &sink);
        if (serial) {
            link.setControlMode(TKvCOMControl::cmCOM);
            link.setComPort(endpoint);
            link.setBaudRate(baud);
        } else {
            link.setControlMode(TKvCOMControl::cmLAN);
            link.setDeviceIP(SimAddress);
        }
        QString failure;
        if (!link.OpenLink(&failure)) {
            std::fprintf(stderr, "open: %s\n", qPrintable(failure));
        } else {
            // The image goes in DataToSend before WritePartDirect starts the transfer.
            link.DataToSend = image;
            ReplyRecord reply;
            QElapsedTimer clock;
            clock.start();
            sink.clock.start();
            link.WritePartDirect(Frame::build(0x20, 0x02, 0x0000, 0x0000, 0x0001, 0x0005), reply);
            r.seconds = double(clock.nsecsElapsed()) / 1e9;
            r.chunks = sink.progress;
            r.gaps = sink.gaps;
            // The transfer counts as ok only with a finished reply and no failure event. The byte
            // count is checked later.
            r.ok = reply.done && sink.failures.isEmpty();
            link.CloseLink();
        }
    }
    sim.quit();
    sim.wait();
    if (r.ok && sim.partBytes() != image.size()) {
        std::fprintf(stderr, "the virtual matrix holds %d bytes of the part\n", sim.partBytes());
        r.ok = false;
    }
    if (!sink.failures.isEmpty())
        std::fprintf(stderr, "link events: %s\n", qPrintable(QString::number(sink.failures.first())));
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int size = DefaultSize;
    QString only;
    const QStringList args = app.arguments();
    bool usage = false;
    // Arguments are read in pairs. A flag with no value, or any unknown word, asks for usage.
    for (int i = 1; i < args.size(); i += 2) {
        if (i + 1 < args.size() && args[i] == QLatin1String("--size"))
            size = args[i + 1].toInt();
        else if (i + 1 < args.size() && args[i] == QLatin1String("--only"))
            only = args[i + 1];
        else
            usage = true; // --help, or anything unknown
    }
    // A --size that does not parse reads as 0 and is also refused here.
    if (usage || size <= 0) {
        std::fprintf(stderr, "usage: bench_transfer [--size BYTES] [--only serial115200|serial57600|tcp]\n");
        return 2;
    }
    // Resets any timing profile to its defaults before the runs.
    TimingProfile::current() = TimingProfile{}; // the device's own limits
    QByteArray image(size, '\0');
    // Byte i is (131 i + i/256) mod 256, so one block of 256 bytes does not simply repeat the
    // next.
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 131 + (i >> 8)) & 0xFF);

    // Chunks round up: 1,048,576 bytes give 4096 chunks, and 1000 bytes give 4.
    std::printf("WritePartDirect, %d bytes (%d chunks of up to 256)\n", size, (size + 255) / 256);
    // sleepJitter takes about three seconds before the first run.
    std::printf("machine: %s\n", qPrintable(sleepJitter()));
    bool allOk = true;
    for (const int baud : {115200, 57600}) {
        // An --only value that matches no row runs nothing and still exits 0.
        if (!only.isEmpty() && only != QStringLiteral("serial%1").arg(baud))
            continue;
        const Result r = runOne(true, baud, image);
        allOk &= r.ok;
        // 283 × 10 bits: 24.566 ms a chunk at 115200 and 49.132 ms at 57600.
        const double floorMs = ChunkWireBytes * BitsPerByte * 1000.0 / baud;
        // The mean per chunk includes opening and finishing the part. With no chunks it is 0.
        const double perChunk = r.chunks ? r.seconds * 1000.0 / r.chunks : 0;
        std::printf("serial %6d baud: %s %8.2f s, %7.3f ms/chunk, floor %.3f ms/chunk, %.3f x floor, "
                    "median chunk %.3f x floor (%s)\n",
                    baud, r.ok ? "ok    " : "FAILED", r.seconds, perChunk, floorMs, perChunk / floorMs,
                    r.medianMs() / floorMs, qPrintable(r.spread()));
    }
    if (only.isEmpty() || only == QLatin1String("tcp")) {
        const Result r = runOne(false, 0, image);
        allOk &= r.ok;
        const double perChunk = r.chunks ? r.seconds * 1000.0 / r.chunks : 0;
        std::printf("tcp loopback     : %s %8.2f s, %7.3f ms/chunk (%s)\n", r.ok ? "ok    " : "FAILED",
                    r.seconds, perChunk, qPrintable(r.spread()));
    }
    std::fflush(stdout);
    // Exits 1 if any row that ran failed.
    return allOk ? 0 : 1;
}
