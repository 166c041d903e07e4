// Multi-frame transfers: EDID data both ways, firmware part bodies, the
// extended board information both ways, and the wait for the matrix to come
// back after a reboot. Each opens with a plain transaction; the data then moves
// in chunks of at most 256 bytes, each with its own reply and retries.
#include "kvcomcontrol.h"

#include "partidentity.h"
#include "timing.h"
#include "trace.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace {

// Read-request markers in p1 of an EDID read.
constexpr quint16 ReadFirst = 0x00AA; // first chunk, or again from the start
constexpr quint16 ReadNext = 0x0000;  // the chunk after an accepted one
constexpr quint16 ReadAgain = 0x00FF; // the same chunk once more

// Preparation steps of the erase-first firmware form (p1 of the step frame).
constexpr quint16 PrepareErase = 0x0080;
constexpr quint16 PrepareWrite = 0x0010;

// An EDID read that runs past these never had a last chunk: a peer gone wrong.
constexpr int MaxReadChunks = 4096;
// The size is checked only before a fresh request. A read that has just reached 65536 bytes can
// take one more chunk, up to MaxReadBytes plus one chunk, before it is given up.
constexpr qsizetype MaxReadBytes = 64 * 1024;

// These go in the high byte of p4 in the board-information data frames. Only SendBoardInfoExt's
// final chunk uses Last. Every read request uses More.
constexpr quint8 BoardInfoMore = 0xAA;
constexpr quint8 BoardInfoLast = 0x56;
constexpr int BoardInfoMaxFailures = 5; // the sixth failure gives up

// writePart waits for the reboot only after an erase-first transfer whose header bytes 2 and 3
// equal these.
constexpr quint8 GroupFirmware = 0x20;
constexpr quint8 CommandErasedPart = 0x01;

const QString RebootingLine = QStringLiteral("System rebooting, please wait ...");
// Cycled once per reboot-wait tick to show that the wait is alive.
constexpr char Spinner[] = {'/', '-', '\\', '|'};

// A data frame: the header (resealed), the data checksum, the chunk, and zero
// bytes up to wireLength when the transfer pads its frames.
QByteArray dataFrame(Frame::Bytes13 header, const QByteArray &chunk, int wireLength)
{
    // The header is resealed before use. Padding is added only when wireLength is larger than the
    // frame, so a wireLength of 0 means the frame is not padded.
    Frame::reseal(header);
    QByteArray frame = Frame::toByteArray(header);
    frame += char(Frame::checksum(chunk));
    frame += chunk;
    if (frame.size() < wireLength)
        frame.append(wireLength - frame.size(), '\0');
    return frame;
}

// Whether the n data bytes of a 270-byte data reply match its data checksum.
bool dataChecksumOk(const quint8 *reply, int n)
{
    // Reply layout: the command bytes, one checksum byte, then the data.
    return Frame::checksum(reply + Frame::CommandLength + 1, n) == reply[Frame::CommandLength];
}

QByteArray dataOf(const quint8 *reply, int n)
{
    return QByteArray(reinterpret_cast<const char *>(reply) + Frame::CommandLength + 1, n);
}

Frame::Bytes13 withWords(Frame::Bytes13 frame, quint16 p1, quint16 p2, quint16 p3, quint16 p4)
{
    Frame::setWord(frame, 1, p1);
    Frame::setWord(frame, 2, p2);
    Frame::setWord(frame, 3, p3);
    Frame::setWord(frame, 4, p4);
    Frame::reseal(frame);
    return frame;
}

// The value is little-endian. For example, word(0x34, 0x12) is 0x1234.
quint16 word(quint8 low, quint8 high)
{
    return quint16(low | high << 8);
}

} // namespace

// --- shared pieces ----------------------------------------------------------

bool TKvCOMControl::sendFrame(const QByteArray &bytes, ReceiveState::Kind kind, ReplyRecord &reply)
{
    // The receive state is reset for the expected kind before the bytes are written. On a write
    // failure the reply is marked not done and LinkAccessFailed is posted.
    resetReceive(kind);
    if (WriteFrame(bytes))
        return true;
    reply.done = false;
    post(LinkEventId::LinkAccessFailed);
    return false;
}

// A true result means the caller must stop. An abort stops silently, and a lost link also posts
// LinkAccessFailed. RanOut and Complete leave the decision to the caller.
bool TKvCOMControl::waitEnds(WaitOutcome outcome, ReplyRecord &reply)
{
    switch (outcome) {
    case WaitOutcome::Aborted:
        reply.done = false;
        return true;
    case WaitOutcome::Lost:
        reply.done = false;
        post(LinkEventId::LinkAccessFailed);
        return true;
    case WaitOutcome::RanOut:
    case WaitOutcome::Complete:
        break;
    }
    return false;
}

// The reply's content is not checked here; Replied only means that a frame arrived. A timeout
// before the last attempt returns Retry, and the caller resends at once without pausing. A timeout
// on the last attempt posts LinkTimeout and returns Stop.
TKvCOMControl::Attempt TKvCOMControl::chunkAttempt(const QByteArray &frame, ReceiveState::Kind kind, int attempt,
                                                   ReplyRecord &reply, const std::function<void()> &afterSend)
{
    if (!sendFrame(frame, kind, reply))
        return Attempt::Stop;
    if (afterSend)
        afterSend();
    const TimingProfile &t = TimingProfile::current();
    const WaitOutcome outcome = waitForFrame(t.tickMs, t.replyTicks);
    if (waitEnds(outcome, reply))
        return Attempt::Stop;
    if (outcome != WaitOutcome::RanOut)
        return Attempt::Replied;
    if (attempt < t.attempts)
        return Attempt::Retry; // sent again at once
    reply.done = false;
    post(LinkEventId::LinkTimeout);
    return Attempt::Stop;
}

// A length beyond MaxChunk is logged as a warning, and also posted as trace text when tracing is
// on.
bool TKvCOMControl::dataLengthFits(int length, const char *transfer)
{
    if (length <= Frame::MaxChunk)
        return true;
    // A 270-byte data reply cannot hold more: the length field is corrupt.
    const QString text = QStringLiteral("%1: data reply announces %2 data bytes, more than the %3 a reply "
                                        "carries; attempt failed")
                             .arg(QLatin1String(transfer))
                             .arg(length)
                             .arg(Frame::MaxChunk);
    qCWarning(lcLinkTrace).noquote() << text;
    if (tracing())
        post(LinkEventId::LinkTraceText, 0, 0, text + QStringLiteral("\r\n"));
    return false;
}

void TKvCOMControl::traceData(const QString &title, const QString &prefix, const QByteArray &frame)
{
    if (!tracing())
        return;
    // Only the displayed copy is padded to the data-frame length. The frame actually sent keeps
    // its own size.
    QByteArray shown = frame;
    if (shown.size() < Frame::DataFrameLength)
        shown.append(Frame::DataFrameLength - shown.size(), '\0');
    post(LinkEventId::LinkTraceText, 0, 0, Trace::dataFrameDump(title, prefix, shown));
}

// Runs a local event loop for ms milliseconds, so that events are still handled during the wait.
void TKvCOMControl::pumpFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// --- EDID read --------------------------------------------------------------

void TKvCOMControl::ReadBlockData(const Frame::Bytes13 &opening, ReplyRecord &reply)
{
    reply.done = false;
    if (aborted())
        return;
    Transact(opening, reply);
    if (!reply.done)
        return;

    // After an accepted chunk a failed request is asked "again": if the reply
    // was lost the matrix has moved on and sends the next chunk, if the request
    // was lost (or refused) it has not and sends the chunk already taken. The
    // reply does not say which; a chunk equal to the one taken last can be
    // either. So once a request has failed, a chunk that repeats the last one
    // (status and bytes) starts the read over from its first chunk rather than
    // being taken twice or taken for the next one.
    const TimingProfile &t = TimingProfile::current();
    // The first request carries ReadFirst with p2 set to 0. Words 3 and 4 come from the opening
    // frame and stay unchanged for the whole read.
    Frame::Bytes13 request = withWords(opening, ReadFirst, 0, Frame::word(opening, 3), Frame::word(opening, 4));
    ReceivedData.clear();
    bool restart = true;  // no chunk accepted yet
    bool unsure = false;  // a request failed since the last chunk that came at the first attempt
    QByteArray lastChunk; // status byte and data of the chunk taken last
    int startsOver = 0;
    int chunks = 0;
    int attempt = 0; // attempts at the current request
    auto ask = [&request](quint16 p1) {
        Frame::setWord(request, 1, p1);
        Frame::setWord(request, 2, 0);
        Frame::reseal(request);
    };
    for (;;) {
        // The guards count requests, not resends, because chunks only increments at attempt 0.
        // With MaxReadChunks 4096, the 4097th request ends the read.
        if (attempt == 0 && (++chunks > MaxReadChunks || ReceivedData.size() > MaxReadBytes)) {
            qCWarning(lcLinkTrace).noquote() << QStringLiteral("EDID read: %1 bytes in %2 chunks and no last chunk; "
                                                               "read given up")
                                                    .arg(ReceivedData.size())
                                                    .arg(chunks - 1);
            reply.done = false;
            post(LinkEventId::LinkSendFailed);
            return;
        }
        if (aborted()) {
            reply.done = false;
            return;
        }
        ++attempt;
        const Attempt sent = chunkAttempt(Frame::toByteArray(request), ReceiveState::Kind::DataBlock, attempt, reply);
        if (sent == Attempt::Stop)
            return;
        bool accepted = false;
        bool repeated = false;
        bool last = false;
        if (sent == Attempt::Replied) {
            const quint8 *rx = m_rx.buffer();
            std::copy_n(rx, Frame::CommandLength, reply.bytes.begin());
            const quint8 status = rx[4];
            // Only a reply accepted for this request, with a ready or last status, can carry a
            // chunk. Its length is then checked against MaxChunk and its data checksum.
            if (Frame::replyAccepted(rx, request)
                && (status == Frame::StatusReady || status == Frame::StatusLast)) {
                const int n = word(rx[6], rx[7]);
                if (dataLengthFits(n, "EDID read") && dataChecksumOk(rx, n)) {
                    const QByteArray chunk = char(status) + dataOf(rx, n);
                    // For example, chunk A is taken, the next request times out, and ReadAgain
                    // brings back a copy of A. Because that copy may be either A again or a next
                    // chunk equal to A, the read starts over.
                    repeated = unsure && chunk == lastChunk;
                    if (!repeated) {
                        ReceivedData += chunk.mid(1);
                        lastChunk = chunk;
                        last = status == Frame::StatusLast;
                        accepted = true;
                    }
                }
            }
            // The pause follows every reply, good or bad. A timeout skips it.
            pauseMs(t.retryPauseMs);
        }

        if (accepted) {
            restart = false;
            // A chunk that came only after a retry leaves unsure set, because the request that
            // went missing has still not been accounted for.
            if (attempt == 1)
                unsure = false;
            reply.done = true;
            if (last)
                break;
            ask(ReadNext);
            attempt = 0;
        } else if (repeated) {
            // For example, with attempts set to 3, the fourth start-over ends the read.
            if (++startsOver > t.attempts) {
                qCWarning(lcLinkTrace).noquote()
                    << QStringLiteral("EDID read: after a failed request the matrix sent the chunk taken last "
                                      "again %1 times; read given up")
                           .arg(startsOver);
                reply.done = false;
                post(LinkEventId::LinkSendFailed);
                return;
            }
            qCWarning(lcLinkTrace).noquote()
                << QStringLiteral("EDID read: after a failed request the matrix sent the chunk taken last again "
                                  "(or the next chunk holds the same bytes); read started over");
            ReceivedData.clear();
            lastChunk.clear();
            restart = true;
            unsure = false;
            reply.done = false;
            ask(ReadFirst);
            attempt = 0;
        } else {
            // Run out (sent again at once) or a reply that is no good.
            reply.done = false;
            // Failures before any chunk is accepted keep asking ReadFirst. Once a chunk has been
            // taken, they ask ReadAgain and mark the read unsure.
            unsure = unsure || !restart;
            ask(restart ? ReadFirst : ReadAgain);
            // A bad reply on the last attempt ends the read here. A timeout on the last attempt
            // has already ended it inside chunkAttempt.
            if (sent == Attempt::Replied && attempt == t.attempts) {
                post(LinkEventId::LinkSendFailed);
                return;
            }
        }
    }
    post(LinkEventId::LinkTransferDone, 0, 0);
}

// --- EDID write -------------------------------------------------------------

void TKvCOMControl::WriteBlockData(const Frame::Bytes13 &opening, ReplyRecord &reply)
{
    reply.done = false;
    if (aborted())
        return;
    Transact(opening, reply);
    if (!reply.done)
        return;
    // The opening must come back ready. Any other status posts LinkDataInvalid and sends no data.
    if (reply.status() != Frame::StatusReady) {
        reply.done = false;
        post(LinkEventId::LinkDataInvalid);
        return;
    }

    const TimingProfile &t = TimingProfile::current();
    const QByteArray data = DataToSend;
    qsizetype position = 0;
    // Because this is a do-while, empty data still sends one zero-length frame marked as the last
    // chunk. With MaxChunk at 256, 600 bytes go out as 256, 256 and 88.
    do {
        if (aborted()) {
            reply.done = false;
            return;
        }
        const qsizetype remaining = data.size() - position;
        const int n = int(qMin<qsizetype>(remaining, Frame::MaxChunk));
        // Exactly MaxChunk remaining bytes already go out as the last chunk.
        const quint16 mark = remaining > Frame::MaxChunk ? Frame::MoreToFollow : Frame::LastChunk;
        const QByteArray frame = dataFrame(
            withWords(opening, mark, quint16(n), Frame::word(opening, 3), Frame::word(opening, 4)),
            data.mid(position, n), Frame::DataFrameLength);
        bool accepted = false;
        for (int attempt = 1; attempt <= t.attempts && !accepted; ++attempt) {
            const Attempt sent = chunkAttempt(frame, ReceiveState::Kind::Reply, attempt, reply, [&] {
                traceData(QString(), QStringLiteral("send data:\r\n"), frame);
            });
            if (sent == Attempt::Stop)
                return;
            if (sent == Attempt::Retry)
                continue;
            std::copy_n(m_rx.buffer(), Frame::CommandLength, reply.bytes.begin());
            if (Frame::replyWellFormed(reply.bytes.data(), opening) && reply.status() == Frame::StatusAccepted) {
                position += n;
                reply.done = true;
                accepted = true;
            } else {
                reply.done = false;
                // Only a bad reply pauses before the resend. A timeout resends at once.
                pauseMs(t.retryPauseMs);
            }
        }
        if (!accepted) {
            post(LinkEventId::LinkSendFailed);
            return;
        }
    } while (position < data.size());
    post(LinkEventId::LinkTransferDone, 0, 0);
}

// --- firmware parts ---------------------------------------------------------

void TKvCOMControl::WritePartDirect(const Frame::Bytes13 &header, ReplyRecord &reply)
{
    writePart(header, reply, false);
}

void TKvCOMControl::WritePartErased(const Frame::Bytes13 &header, ReplyRecord &reply)
{
    writePart(header, reply, true);
}

// The two preparation steps of the erase-first form; false when the part
// transfer ends here (the events are sent, the flag set).
bool TKvCOMControl::prepareErasedPart(const Frame::Bytes13 &header, quint32 identity, quint32 version,
                                      ReplyRecord &reply)
{
    // The erase step runs first, then the write step, each after preparePauseMs. There is one more
    // pause before any data. A declined step leaves reply.done true, because the matrix did
    // answer. Any other non-accepted status posts LinkDataInvalid.
    const TimingProfile &t = TimingProfile::current();
    for (const quint16 step : {PrepareErase, PrepareWrite}) {
        pauseMs(t.preparePauseMs);
        Transact(Frame::build(header[2], header[3], step, 0, 0, 0), reply);
        if (!reply.done)
            return false;
        if (reply.status() == Frame::StatusAccepted)
            continue;
        if (reply.status() == Frame::StatusDeclined) {
            post(LinkEventId::PartWriteFailed, identity, version);
            reply.done = true;
        } else {
            reply.done = false;
            post(LinkEventId::LinkDataInvalid);
        }
        return false;
    }
    pauseMs(t.preparePauseMs);
    return true;
}

void TKvCOMControl::writePart(const Frame::Bytes13 &header, ReplyRecord &reply, bool erased)
{
    reply.done = false;
    if (aborted())
        return;
    // The flag is cleared at the start of every part transfer.
    m_flags->PartDeclined = false;
    Transact(header, reply);
    if (!reply.done)
        return;
    const quint32 identity = PartIdentity::identity(header, !erased);
    const quint32 version = PartIdentity::version(header);
    // If the opening is declined, no data is sent. PartWriteFailed reports it, and reply.done
    // stays true because an answer came.
    if (reply.status() == Frame::StatusDeclined) {
        post(LinkEventId::PartWriteFailed, identity, version);
        reply.done = true;
        return;
    }
    if (reply.status() != Frame::StatusReady) {
        reply.done = false;
        post(LinkEventId::LinkDataInvalid);
        return;
    }
    if (erased && !prepareErasedPart(header, identity, version, reply))
        return;

    const TimingProfile &t = TimingProfile::current();
    const QByteArray data = DataToSend;
    const quint16 partNumber = Frame::word(header, 1);
    // The direct form sends frames without padding. The erase-first form pads each frame to the
    // full data-frame length.
    const int wireLength = erased ? Frame::DataFrameLength : 0;
    const bool trace = tracing();
    qsizetype position = 0;
    // Word 4 counts accepted chunks. Every retry resends the same index.
    quint16 index = 0;
    do {
        // Events are processed before each chunk, so an abort requested from the UI is seen
        // between chunks.
        QCoreApplication::processEvents();
        if (aborted()) {
            reply.done = false;
            return;
        }
        const qsizetype remaining = data.size() - position;
        const int n = int(qMin<qsizetype>(remaining, Frame::MaxChunk));
        const quint16 mark = remaining > Frame::MaxChunk ? Frame::MoreToFollow : Frame::LastChunk;
        const Frame::Bytes13 chunkHeader = withWords(header, mark, quint16(n), partNumber, index);
        const QByteArray frame = dataFrame(chunkHeader, data.mid(position, n), wireLength);
        bool accepted = false;
        bool declined = false;
        for (int attempt = 1; attempt <= t.attempts && !accepted; ++attempt) {
            const Attempt sent = chunkAttempt(frame, ReceiveState::Kind::Reply, attempt, reply, [&] {
                if (trace)
                    traceData(QString(),
                              erased ? QStringLiteral("[%1]send data:\r\n").arg(attempt)
                                     : QStringLiteral("send data:\r\n"),
                              frame);
            });
            if (sent == Attempt::Stop)
                return;
            if (sent == Attempt::Retry)
                continue;
            std::copy_n(m_rx.buffer(), Frame::CommandLength, reply.bytes.begin());
            traceFrame(QStringLiteral("rcv cmd:   "), reply.bytes.data(), 8888);
            const bool wellFormed = Frame::replyWellFormed(reply.bytes.data(), chunkHeader);
            // Only the last attempt's decline decides, after the attempts run out, whether
            // LinkSendFailed is skipped.
            declined = wellFormed && reply.status() == Frame::StatusDeclined;
            if (wellFormed && reply.status() == Frame::StatusAccepted) {
                m_flags->PartDeclined = false;
                position += n;
                ++index;
                reply.done = true;
                accepted = true;
                // For example, 300 of 1000 bytes posts 30. Empty data posts 100.
                const qint64 percent = data.isEmpty() ? 100 : qint64(position) * 100 / data.size();
                post(LinkEventId::PartProgress, identity, percent);
            } else if (declined) {
                // Each decline posts PartWriteFailed again and is retried after a pause.
                post(LinkEventId::PartWriteFailed, identity, version);
                reply.done = true;
                pauseMs(t.chunkRetryPauseMs);
            } else {
                m_flags->PartDeclined = false;
                reply.done = false;
                pauseMs(t.chunkRetryPauseMs);
            }
        }
        if (!accepted) {
            // A part the matrix kept declining was reported by PartWriteFailed.
            if (!declined)
                post(LinkEventId::LinkSendFailed);
            return;
        }
    } while (position < data.size());

    // Identity and version travel with the done event only for the erase-first form.
    post(LinkEventId::LinkTransferDone, erased ? identity : 0, erased ? version : 0);
    // For the matching header bytes, this same call goes on to wait for the matrix to reboot.
    if (erased && header[2] == GroupFirmware && header[3] == CommandErasedPart)
        WaitReboot(reply);
}

// --- reboot wait ------------------------------------------------------------

void TKvCOMControl::WaitReboot(ReplyRecord &reply)
{
    reply = ReplyRecord{};
    if (aborted())
        return;
    const TimingProfile &t = TimingProfile::current();
    int spin = 0;
    post(LinkEventId::LinkStatusLine, 0, 1, RebootingLine + QLatin1Char(Spinner[0]));
    // The same probe frame is sent on every round.
    const Frame::Bytes13 probe = Frame::build(0x01, 0x01, 0, 0, 0, 0);
    const QByteArray probeBytes = Frame::toByteArray(probe);
    auto turn = [&] {
        spin = (spin + 1) % int(sizeof Spinner);
        post(LinkEventId::LinkStatusLine, 0, 1, RebootingLine + QLatin1Char(Spinner[spin]));
    };

    // The longest wait is rebootProbes × rebootTicksPerProbe × rebootTickMs. For example, 3 probes
    // of 10 ticks of 100 ms give about 3 s.
    for (int n = 1; n <= t.rebootProbes; ++n) {
        if (!sendFrame(probeBytes, ReceiveState::Kind::Reply, reply)) {
            post(LinkEventId::LinkStatusLine, 0, 0, QStringLiteral("System reboot failed"));
            return;
        }
        traceFrame(QStringLiteral("[%1] snd cmd:   ").arg(n), probe.data(), 0);
        bool rejected = false;
        for (int tick = 0; tick < t.rebootTicksPerProbe; ++tick) {
            WaitOutcome outcome = WaitOutcome::RanOut;
            // After a rejected answer the probe is not listened to any further. Its remaining
            // ticks are only waited out, while still watching for an abort.
            if (rejected) {
                // This probe's answer was no good: run out its time, then probe again.
                pumpFor(t.rebootTickMs);
                if (aborted())
                    outcome = WaitOutcome::Aborted;
            } else {
                outcome = waitForFrame(t.rebootTickMs, 1);
            }
            if (waitEnds(outcome, reply)) {
                if (outcome == WaitOutcome::Lost)
                    post(LinkEventId::LinkStatusLine, 0, 0, QStringLiteral("System reboot failed"));
                return;
            }
            // The spinner turns on every tick, timeouts included.
            turn();
            if (outcome != WaitOutcome::Complete)
                continue;
            std::copy_n(m_rx.buffer(), Frame::CommandLength, reply.bytes.begin());
            traceFrame(QStringLiteral("rcv cmd:   "), reply.bytes.data(), 0);
            if (Frame::replyAccepted(reply.bytes.data(), probe)) {
                post(LinkEventId::LinkStatusLine, 0, 0, QStringLiteral("System reboot ok"));
                reply.done = true;
                return;
            }
            reply.done = false;
            rejected = true;
            pauseMs(t.retryPauseMs);
        }
    }
    post(LinkEventId::LinkStatusLine, 0, 0, QStringLiteral("System reboot failed"));
}

// --- board information ------------------------------------------------------

void TKvCOMControl::SendBoardInfoExt(const std::array<quint8, 8> &request, BoardInfoResult &result)
{
    ReplyRecord &reply = result.reply;
    reply.done = false;
    if (aborted())
        return;
    const TimingProfile &t = TimingProfile::current();
    const quint16 p1 = word(request[0], request[1]);
    const quint16 p2 = word(request[2], request[3]);
    // Request bytes 0–1 and 2–3 become p1 and p2, bytes 4–5 become p3, and byte 6 becomes p4 of
    // the opening frame.
    const Frame::Bytes13 opening = Frame::build(0x20, 0x07, p1, p2, word(request[4], request[5]), request[6]);
    const QByteArray data = DataToSend;
    int failures = 0;
    qsizetype position = 0;
    for (;;) {
        QCoreApplication::processEvents();
        if (aborted()) {
            reply.done = false;
            return;
        }
        Transact(opening, reply);
        if (!reply.done)
            return;
        // Every try repeats the opening transaction and sends the block from its start.
        position = 0; // every try sends the block from its start
        do {
            QCoreApplication::processEvents();
            const int n = int(qMin<qsizetype>(data.size() - position, Frame::MaxChunk));
            // Data that is an exact multiple of MaxChunk ends with a full chunk marked last. Empty
            // data sends a single zero-length last frame.
            const bool more = position + n < data.size();
            // p3 holds request byte 4 in its low byte and the low byte of n in its high byte. p4
            // holds n's high byte in its low byte and More or Last in its high byte. For example,
            // n=256 gives a p3 high byte of 0 and a p4 low byte of 1.
            const Frame::Bytes13 header =
                Frame::build(0x20, 0x07, p1, p2, quint16(request[4] | (n & 0xFF) << 8),
                             quint16((n >> 8) | (more ? BoardInfoMore : BoardInfoLast) << 8));
            const QByteArray frame = dataFrame(header, data.mid(position, n), 0);
            if (!sendFrame(frame, ReceiveState::Kind::Reply, reply))
                return;
            traceData(QStringLiteral("[%1]SendBoardInfoExtData\r\n").arg(failures), QString(), frame);
            const WaitOutcome outcome = waitForFrame(t.tickMs, t.replyTicks);
            if (waitEnds(outcome, reply))
                return;
            bool ok = false;
            if (outcome == WaitOutcome::RanOut) {
                post(LinkEventId::LinkTimeout);
            } else {
                const quint8 *rx = m_rx.buffer();
                if (Frame::replyAccepted(rx, header)) {
                    std::copy_n(rx, Frame::CommandLength, reply.bytes.begin());
                    // The answer is copied from reply byte 4 on.
                    std::copy_n(rx + 4, result.answer.size(), result.answer.begin());
                    ok = true;
                }
            }
            reply.done = ok;
            if (ok) {
                position += n;
            } else {
                // A failed chunk ends the inner loop, because reply.done is false. The outer loop
                // then reopens the transfer from position 0.
                position = 0;
                ++failures;
            }
            pauseMs(t.retryPauseMs);
        } while (position < data.size() && reply.done && !aborted());
        if (aborted()) {
            reply.done = false;
            return;
        }
        // The transfer stops on success or after the sixth failure.
        if (reply.done || failures > BoardInfoMaxFailures)
            break;
    }
    if (reply.done && position >= data.size())
        post(LinkEventId::LinkTransferDone, 0, 0);
    else
        post(LinkEventId::LinkSendFailed);
}

void TKvCOMControl::GetBoardInfoExt(const std::array<quint8, 8> &request, BoardInfoResult &result)
{
    ReplyRecord &reply = result.reply;
    reply.done = false;
    if (aborted())
        return;
    const TimingProfile &t = TimingProfile::current();
    const quint16 p1 = word(request[0], request[1]);
    const quint16 p2 = word(request[2], request[3]);
    const Frame::Bytes13 opening = Frame::build(0x20, 0x08, p1, p2, request[4], 0);
    Transact(opening, reply);
    if (!reply.done)
        return;
    // The opening reply fills the answer from byte 4. The block's total length is the
    // little-endian word in bytes 9 and 10.
    std::copy_n(reply.bytes.begin() + 4, result.answer.size(), result.answer.begin());
    const int total = word(reply.bytes[9], reply.bytes[10]);

    int failures = 0;
    for (;;) {
        QCoreApplication::processEvents();
        ReceivedData.clear();
        // The first data request carries request byte 4 in p3 with a zero length, and More in p4's
        // high byte.
        Frame::Bytes13 frame = Frame::build(0x20, 0x08, p1, p2, request[4], quint16(BoardInfoMore << 8));
        // Each data reply announces the length of the chunk after it. The
        // opening reply announces the whole block, of which the first chunk
        // carries at most one chunk's worth; a fresh start goes back to it.
        int n = qMin(total, int(Frame::MaxChunk));
        do {
            QCoreApplication::processEvents();
            // With a total of 0, this test does not fire. One zero-length request is still sent,
            // and the read then ends as complete.
            if (n == 0 && ReceivedData.size() < total) {
                // Nothing more announced before the whole block arrived.
                qCWarning(lcLinkTrace).noquote()
                    << QStringLiteral("board information read: no further data announced at %1 of %2 bytes; "
                                      "attempt failed")
                           .arg(ReceivedData.size())
                           .arg(total);
                ReceivedData.clear();
                ++failures;
                reply.done = false;
                break;
            }
            if (!sendFrame(Frame::toByteArray(frame), ReceiveState::Kind::DataBlock, reply))
                return;
            traceFrame(QStringLiteral("[%1]GetBoardInfoExtData\r\n").arg(failures), frame.data(), 0);
            const WaitOutcome outcome = waitForFrame(t.tickMs, t.replyTicks);
            if (waitEnds(outcome, reply))
                return;
            if (outcome == WaitOutcome::RanOut)
                post(LinkEventId::LinkTimeout);
            const quint8 *rx = m_rx.buffer();
            const bool ok = outcome == WaitOutcome::Complete && Frame::replyAccepted(rx, frame)
                && dataLengthFits(n, "board information read") && dataChecksumOk(rx, n);
            if (ok) {
                ReceivedData += dataOf(rx, n);
                std::copy_n(rx, Frame::CommandLength, reply.bytes.begin());
                // The next request carries the length just received, in the same byte positions
                // that SendBoardInfoExt uses for n.
                frame = Frame::build(0x20, 0x08, p1, p2, quint16(request[4] | (n & 0xFF) << 8),
                                     quint16((n >> 8) | BoardInfoMore << 8));
                // The next chunk's length is taken from bytes 9 and 10 of this reply.
                n = word(rx[9], rx[10]);
            } else {
                // On a failure, everything received so far is dropped. The outer loop rebuilds the
                // first request and starts again from the first chunk.
                ReceivedData.clear();
                ++failures;
            }
            reply.done = ok;
            pauseMs(t.retryPauseMs);
        } while (ReceivedData.size() < total && reply.done && !aborted());
        if (aborted()) {
            reply.done = false;
            return;
        }
        // The read ends once the whole block has arrived, or after the sixth failure.
        if (ReceivedData.size() >= total || failures > BoardInfoMaxFailures)
            break;
    }
    if (reply.done && ReceivedData.size() >= total)
        post(LinkEventId::LinkTransferDone, 0, 0);
    else
        post(LinkEventId::LinkSendFailed);
}
