#pragma once

#include <QList>
#include <QString>
#include <optional>

// What a fault does to the reply of a frame it hits.
enum class FaultKind {
    Silence,     // no reply; the frame is not acted on
    BadChecksum, // reply with a wrong frame checksum
    Refuse,      // reply with status 0xFF; the frame is not acted on
    WrongEcho,   // reply echoing another command byte (checksum right)
    Delay,       // reply after value ms
    Disconnect,  // drop the connection (TCP) or hang up the line (serial)
    Decline,     // reply with status 0x44; the frame is not acted on
    CorruptData, // data reply with a wrong data checksum (block reads only)
    Truncate,    // send only the first value bytes of the reply (0: half of it)
    Reboot,      // answer, then go silent for value ms as after a reboot (0: the model's outage)
    LoseReply,   // the frame is acted on, its reply never reaches the tool
};

// One fault on demand: what it does, which frames it hits and how many times.
// Built in code with the chained setters, or parsed from the option syntax
//   KIND[=VALUE][:COUNT][@GG.CC][#CHUNK]
// for example "silence:3@10.01", "delay=500@01.03", "decline@20.02#2".
struct Fault {
    static constexpr int Always = -1;

    FaultKind kind = FaultKind::Silence;
    int count = 1;                // frames still to hit; Always = no limit
    std::optional<quint16> code;  // group << 8 | command; none = any command
    std::optional<int> chunk;     // chunk index inside a transfer; none = any frame
    int value = 0;                // delay ms, truncated length, outage ms

    Fault() = default;
    explicit Fault(FaultKind k, int v = 0) : kind(k), value(v) {}
    Fault &on(quint8 group, quint8 command)
    {
        code = quint16(group << 8 | command);
        return *this;
    }
    Fault &times(int n)
    {
        count = n;
        return *this;
    }
    Fault &always()
    {
        count = Always;
        return *this;
    }
    Fault &atChunk(int index)
    {
        chunk = index;
        return *this;
    }

    // Whether this fault can act on a reply of this shape.
    bool appliesTo(bool dataReply) const { return kind != FaultKind::CorruptData || dataReply; }
    bool matches(quint16 frameCode, int frameChunk, bool dataReply) const;

    static std::optional<Fault> parse(const QString &text, QString *error = nullptr);
    QString toString() const;
    static QString kindName(FaultKind kind);
};

// The faults waiting to hit frames, in the order they were added.
class FaultPlan {
public:
    void add(const Fault &fault) { m_faults.append(fault); }
    void clear() { m_faults.clear(); }
    const QList<Fault> &pending() const { return m_faults; }
    bool isEmpty() const { return m_faults.isEmpty(); }

    // The faults that hit this frame, each counted down once; spent faults are
    // dropped. One fault of a kind per frame, and one of silence, disconnect,
    // refuse, decline and lose: two such faults on the same command hit two frames in
    // turn, while different kinds (a delay and a wrong checksum) combine.
    // chunk is -1 for frames outside a transfer's chunks.
    QList<Fault> take(quint16 frameCode, int chunk, bool dataReply);

private:
    QList<Fault> m_faults;
};
