// Module frames over the link: a query or a reset against a wire that answers
// every frame with the next piece of the fuzz input (whole, split, late or not
// at all). The exchange ends; it succeeds only with an answer that carries the
// header, a right plain sum and a receive status other than 0xFF; a failure is
// a time-out, or refused answers with "Send data failed!" exactly when the last
// one's sum was wrong.
//
// Input: operation, then pieces of [16-bit header: bits 0-9 length, bit 14
// late, bit 15 split][bytes].
#include "fuzzsupport.h"
#include "kvcomcontrol.h"
#include "lanmodule.h"
#include "timing.h"

#include <QTimer>

namespace {

class ReplayWire : public QObject, public LinkWire {
public:
    ReplayWire(TKvCOMControl &link, Fuzz::Input &input) : m_link(link), m_input(input) {}

    bool write(const QByteArray &) override
    {
        ++frames;
        if (m_input.atEnd())
            return true;
        const quint16 header = m_input.word();
        const QByteArray piece = m_input.bytes(header & 0x3FF);
        const bool split = header & 0x8000;
        auto deliver = [this, piece, split] {
            if (split && piece.size() > 1) {
                m_link.deliver(piece.left(piece.size() / 2));
                m_link.deliver(piece.mid(piece.size() / 2));
            } else {
                m_link.deliver(piece);
            }
        };
        if (header & 0x4000)
            QTimer::singleShot(0, this, deliver);
        else
            deliver();
        return true;
    }
    int frames = 0;

private:
    TKvCOMControl &m_link;
    Fuzz::Input &m_input;
};

struct Outcomes : LinkEventSink {
    void linkEvent(const LinkEvent &e) override
    {
        if (e.id == LinkEventId::LinkTimeout || e.id == LinkEventId::LinkSendFailed
            || e.id == LinkEventId::LinkAccessFailed)
            ids << e.id;
    }
    QList<LinkEventId> ids;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::needApp();
    TimingProfile t = TimingProfile::shrunk();
    t.tickMs = 0;
    t.replyTicks = 2;
    TimingProfile::current() = t;
    Fuzz::Input in(data, size);
    const bool reset = in.byte() & 1;
    Outcomes events;
    LinkFlags flags;
    TKvCOMControl link(&flags, &events);
    ReplayWire wire(link, in);
    link.attachWire(&wire);

    ModuleAnswer answer;
    link.ModuleTransact(reset ? ModuleProtocol::resetFrame() : ModuleProtocol::queryFrame(), answer);
    FUZZ_PROMISE(wire.frames >= 1 && wire.frames <= t.attempts, QString::number(wire.frames));
    if (answer.done) {
        FUZZ_PROMISE(ModuleProtocol::frameAccepted(answer.bytes), QStringLiteral("a refused answer taken"));
        FUZZ_PROMISE(events.ids.isEmpty(), QString::number(events.ids.size()));
    } else {
        FUZZ_PROMISE(events.ids.size() <= 1, QString::number(events.ids.size()));
        if (!events.ids.isEmpty() && events.ids.last() == LinkEventId::LinkSendFailed)
            FUZZ_PROMISE(!ModuleProtocol::frameChecksumOk(answer.bytes), QStringLiteral("sum right, yet send failed"));
        if (events.ids.isEmpty())
            FUZZ_PROMISE(ModuleProtocol::frameChecksumOk(answer.bytes), QStringLiteral("sum wrong, no event"));
    }
    link.attachWire(nullptr);
    return 0;
}
