// The link's receive path: a plain command or any block transfer runs against
// a wire that answers every frame with the next piece of the fuzz input (whole,
// split, late or not at all). Whatever comes back, the transfer ends, reports
// success only with its done event and failure only with a failure event.
//
// Input: operation, trace switch, DataToSend length (16 bits), then pieces of
// [16-bit header: bits 0-9 length, bit 14 late, bit 15 split][bytes].
#include "fuzzsupport.h"
#include "kvcomcontrol.h"
#include "timing.h"

#include <QTimer>

namespace {

// Operations must stay last, since it is the count that the first input byte is reduced by; any
// operation added before it becomes reachable without other changes.
enum Operation { Plain, EdidRead, EdidWrite, PartDirect, PartErased, Reboot, InfoWrite, InfoRead, Operations };

// Each frame the link writes takes the next piece from the same Input the test body read its
// preamble from, so the pieces line up with the frames in order; once the input is spent, frames
// get no answer at all.
class ReplayWire : public QObject, public LinkWire {
public:
    ReplayWire(TKvCOMControl &link, Fuzz::Input &input) : m_link(link), m_input(input) {}

    bool write(const QByteArray &) override
    {
        if (m_input.atEnd())
            return true; // nothing more to say: the link waits out its attempts
        // The low 10 bits give at most 1023 bytes, and bytes() clamps to what is left, so a short
        // input yields a shorter piece; header 0x8005, for example, asks for 5 bytes, delivered
        // split.
        const quint16 header = m_input.word();
        const QByteArray piece = m_input.bytes(header & 0x3FF);
        const bool late = header & 0x4000;
        const bool split = header & 0x8000;
        auto deliver = [this, piece, split] {
            // A 5-byte piece arrives as 2 bytes and then 3; a piece of one byte cannot be split
            // and arrives whole, and an empty piece is delivered as an empty array.
            if (split && piece.size() > 1) {
                m_link.deliver(piece.left(piece.size() / 2));
                m_link.deliver(piece.mid(piece.size() / 2));
            } else {
                m_link.deliver(piece);
            }
        };
        // The timer runs only when the event loop turns, which the link does while it waits for a
        // reply; with this object as context, the call is dropped if the wire is destroyed first.
        if (late)
            QTimer::singleShot(0, this, deliver); // arrives while the link waits
        else
            deliver();
        // The write never reports a failed send, so every outcome comes from the replies or their
        // absence.
        return true;
    }

private:
    TKvCOMControl &m_link;
    Fuzz::Input &m_input;
};

// Only the events that end or judge a transfer are kept, in arrival order, plus the text of the
// last status line; everything else is ignored.
struct Outcomes : LinkEventSink {
    void linkEvent(const LinkEvent &e) override
    {
        switch (e.id) {
        case LinkEventId::LinkTimeout:
        case LinkEventId::LinkSendFailed:
        case LinkEventId::LinkDataInvalid:
        case LinkEventId::LinkAccessFailed:
        case LinkEventId::LinkTransferDone:
        case LinkEventId::PartWriteFailed:
            ids << e.id;
            break;
        case LinkEventId::LinkStatusLine:
            lastLine = e.text;
            break;
        default:
            break;
        }
    }
    bool wantsTrace() const override { return trace; }
    // Only the last recorded event counts, and an empty list is no failure; LinkTransferDone and
    // PartWriteFailed are not failures here.
    bool lastIsFailure() const
    {
        if (ids.isEmpty())
            return false;
        const LinkEventId last = ids.last();
        return last == LinkEventId::LinkTimeout || last == LinkEventId::LinkSendFailed
            || last == LinkEventId::LinkDataInvalid || last == LinkEventId::LinkAccessFailed;
    }
    QString describe() const
    {
        QStringList s;
        for (LinkEventId id : ids)
            s << QString::number(int(id));
        return s.join(QLatin1Char(' '));
    }

    QList<LinkEventId> ids;
    QString lastLine;
    bool trace = false;
};

TimingProfile fuzzTiming()
{
    // A tick per turn of the event loop: a silent peer costs no wall-clock time.
    TimingProfile t = TimingProfile::shrunk();
    // A reboot wait gets 3 probes of 3 ticks each, and the connect wait is zero, so silent inputs
    // also cost no wall-clock time in WaitReboot.
    t.tickMs = 0;
    t.replyTicks = 2;
    t.rebootTickMs = 0;
    t.rebootTicksPerProbe = 3;
    t.rebootProbes = 3;
    t.connectTimeoutMs = 0;
    return t;
}

QByteArray pattern(int n)
{
    // Byte i is i*7+1 cut to a char: 1, 8, 15, 22 and so on; n of 0 gives an empty array.
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(i * 7 + 1);
    return b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::needApp();
    TimingProfile::current() = fuzzTiming();
    Fuzz::Input in(data, size);
    // There are 8 operations, so a first byte of 10 selects EdidWrite; reads past the end give 0,
    // so an empty input runs Plain without trace and with nothing to send.
    const int operation = in.byte() % Operations;
    Outcomes events;
    events.trace = in.byte() & 1;
    // DataToSend is 0 to 1099 bytes long.
    const int sendLength = in.word() % 1100;

    LinkFlags flags;
    // The link is built before the wire because the wire holds a reference to it.
    TKvCOMControl link(&flags, &events);
    ReplayWire wire(link, in);
    link.attachWire(&wire);
    link.DataToSend = pattern(sendLength);
    ReplyRecord reply;
    BoardInfoResult info;
    const std::array<quint8, 8> request{0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00};

    switch (operation) {
    case Plain:
        link.Transact(Frame::build(0x10, 0x01, 0x00FE, 0, 0xD22D, 0x2ED3), reply);
        // A plain command is done exactly when no event was recorded, and otherwise it must end on
        // a failure.
        FUZZ_PROMISE(reply.done == events.ids.isEmpty(), events.describe());
        FUZZ_PROMISE(reply.done || events.lastIsFailure(), events.describe());
        break;
    case EdidRead:
        link.ReadBlockData(Frame::build(0x03, 0x05, 0xF001, 0, 0, 0), reply);
        if (reply.done)
            FUZZ_PROMISE(link.ReceivedData.size() <= 64 * 1024 + 256, QString::number(link.ReceivedData.size()));
        break;
    case EdidWrite:
        link.WriteBlockData(Frame::build(0x03, 0x07, 0xF001, 0, 0, 0), reply);
        break;
    case PartDirect:
        link.WritePartDirect(Frame::build(0x10, 0x02, 0x0001, 0, 0x0001, 0x0005), reply);
        break;
    case PartErased:
        link.WritePartErased(Frame::build(0x20, 0x01, 0x0001, 0, 0x0001, 0x0005), reply);
        break;
    case Reboot:
        link.WaitReboot(reply);
        // Reboot counts as done exactly when the last status line is the ok text.
        FUZZ_PROMISE(reply.done == (events.lastLine == QLatin1String("System reboot ok")), events.lastLine);
        break;
    case InfoWrite:
        link.SendBoardInfoExt(request, info);
        break;
    case InfoRead:
        link.GetBoardInfoExt(request, info);
        // Bytes 5 and 6 of the answer give the length little-endian: 0x10 and 0x01 make 272, so at
        // least 272 bytes must have arrived.
        if (info.reply.done)
            FUZZ_PROMISE(link.ReceivedData.size() >= (info.answer[5] | info.answer[6] << 8),
                         QString::number(link.ReceivedData.size()));
        break;
    }

    const bool done = operation == InfoWrite || operation == InfoRead ? info.reply.done : reply.done;
    const bool parts = operation == PartDirect || operation == PartErased;
    // Plain and Reboot were checked above by their own rules.
    if (operation != Plain && operation != Reboot) {
        if (done) {
            FUZZ_PROMISE(!events.ids.isEmpty(), QStringLiteral("success without an event"));
            const LinkEventId last = events.ids.last();
            // Part writes may also end successfully with PartWriteFailed as the last event.
            FUZZ_PROMISE(last == LinkEventId::LinkTransferDone || (parts && last == LinkEventId::PartWriteFailed),
                         events.describe());
        } else {
            // An erased-part write may also fail after its transfer is done, when the reboot that
            // follows is reported as failed.
            const bool rebootFailed = operation == PartErased && !events.ids.isEmpty()
                && events.ids.last() == LinkEventId::LinkTransferDone
                && events.lastLine == QLatin1String("System reboot failed");
            FUZZ_PROMISE(events.lastIsFailure() || rebootFailed, events.describe());
        }
    }
    // The wire is destroyed before the link, in reverse order of declaration, so detaching it
    // first leaves the link no pointer to a destroyed wire.
    link.attachWire(nullptr);
    return 0;
}
