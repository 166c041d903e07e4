/*
 * Turns the bytes of one connection into logged frames and replies. receive feeds the
 * StreamDecoder and passes each decoded item to handle, which logs noise, answers module frames
 * through the device and sends command and data frames to handleFrame. handleFrame applies the
 * device's planned faults, then chance faults, dispatches to the handler table and alters the
 * reply as the faults ask. Replies leave through the writer, at once or after a precise delay, and
 * once m_hungUp is set no further frame or delayed reply is processed. A reboot signal from the
 * device drops the running transfer through reset.
 */
#include "session.h"

#include "handlers.h"
#include "simcatalogue.h"
#include "virtualmatrix.h"

#include <QStringList>

using namespace SimFrame;

Session::Session(VirtualMatrix *device, const QString &endpoint, Writer writer, std::function<void()> hangUp,
                 QObject *parent)
    : QObject(parent), m_device(device), m_endpoint(endpoint), m_write(std::move(writer)),
      m_hangUp(std::move(hangUp)), m_quiet(this)
{
    // Single-shot and restarted by every receive that leaves bytes pending, so it fires only after
    // a full PartialFrameTimeoutMs with no new bytes.
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(PartialFrameTimeoutMs);
    connect(&m_quiet, &QTimer::timeout, this, &Session::onQuiet);
    // Connected to the device's reboot so that no block transfer outlives a reboot.
    connect(device, &VirtualMatrix::rebootStarted, this, &Session::reset);
}

void Session::receive(const QByteArray &bytes)
{
    if (m_hungUp)
        return;
    m_decoder.append(bytes);
    // m_hungUp is checked on every pass because handling a frame can set it (Disconnect fault);
    // decoded frames after that point are left unhandled.
    while (!m_hungUp) {
        const std::optional<StreamDecoder::Item> item = m_decoder.next();
        if (!item)
            break;
        handle(*item);
    }
    // For example, a 3-byte partial frame followed by silence is dropped 500 ms after its last
    // byte, while a completed frame stops the timer.
    if (m_decoder.pendingBytes() > 0)
        m_quiet.start();
    else
        m_quiet.stop();
}

void Session::logNoise(const QByteArray &bytes, const QString &note)
{
    LoggedFrame entry = entryFor(StreamDecoder::Kind::Noise, bytes);
    entry.note = note;
    m_device->record(entry);
}

void Session::reset()
{
    // Bytes already received stay: complete frames among them are logged as
    // ignored while the matrix reboots, an incomplete one goes with the silence.
    m_transfer = Transfer{};
    // The decoder's expectation is cleared together with the transfer, as handleFrame also does
    // when it abandons a transfer.
    m_decoder.clearExpectation();
}

void Session::onQuiet()
{
    // takePending removes the bytes, so the next arrival starts a fresh frame; nothing is logged
    // when nothing was pending.
    const QByteArray pending = m_decoder.takePending();
    if (!pending.isEmpty())
        logNoise(pending, QStringLiteral("incomplete frame dropped after %1 ms of silence").arg(PartialFrameTimeoutMs));
}

LoggedFrame Session::entryFor(StreamDecoder::Kind kind, const QByteArray &bytes) const
{
    LoggedFrame entry;
    entry.endpoint = m_endpoint;
    entry.kind = kind;
    entry.bytes = bytes;
    // Only command and data frames carry a header worth parsing; noise and module frames are
    // logged as raw bytes.
    if (kind == StreamDecoder::Kind::Command || kind == StreamDecoder::Kind::Data)
        entry.header = parseHeader(bytes);
    return entry;
}

void Session::handle(const StreamDecoder::Item &item)
{
    LoggedFrame entry = entryFor(item.kind, item.bytes);
    switch (item.kind) {
    case StreamDecoder::Kind::Noise:
        entry.note = QStringLiteral("not a frame");
        m_device->record(entry);
        return;
    case StreamDecoder::Kind::Module: {
        // Module frames are logged but not answered while the matrix reboots.
        if (m_device->isRebooting()) {
            entry.note = QStringLiteral("ignored: rebooting");
            m_device->record(entry);
            return;
        }
        // moduleFrameReplies writes its note into the entry, so the entry is recorded only
        // afterwards; each reply then keeps its own delay.
        const QList<VirtualMatrix::ModuleSend> replies = m_device->moduleFrameReplies(item.bytes, &entry.note);
        m_device->record(entry);
        for (const VirtualMatrix::ModuleSend &r : replies)
            send(r.bytes, r.delayMs);
        return;
    }
    case StreamDecoder::Kind::Command:
    case StreamDecoder::Kind::Data:
        handleFrame(item, entry);
        return;
    }
}

void Session::handleFrame(const StreamDecoder::Item &item, LoggedFrame &entry)
{
    if (m_device->isRebooting()) {
        entry.note = QStringLiteral("ignored: rebooting");
        m_device->record(entry);
        return;
    }

    Request request{entry.header, item.bytes, item.kind == StreamDecoder::Kind::Data};
    const quint16 code = request.header.code();
    // A frame whose code differs from the running transfer ends that transfer, so the chunk number
    // and read-reply test below treat it as a standalone command.
    if (m_transfer.active() && code != m_transfer.code()) {
        m_transfer = Transfer{};
        m_decoder.clearExpectation();
    }
    // -1 when no transfer runs; the chunk number and dataReply decide which planned faults match.
    entry.chunk = m_transfer.active() ? m_transfer.chunkOf(request) : -1;
    const bool dataReply = m_transfer.active() && m_transfer.isReadRequest(request.header);

    QStringList notes;
    bool silence = false, disconnect = false, refuse = false, decline = false, lose = false;
    bool badChecksum = false, wrongEcho = false, corrupt = false;
    int delayMs = 0, truncateTo = -1, rebootMs = -1;
    // Each matching fault adds a note and sets its flag; Delay values add up (100 and 50 give 150
    // ms), the last Truncate wins, and a Reboot of 0 takes the model's outage time.
    for (const Fault &f : m_device->faults().take(code, entry.chunk, dataReply)) {
        notes << QStringLiteral("fault ") + f.toString();
        switch (f.kind) {
        case FaultKind::Silence: silence = true; break;
        case FaultKind::Disconnect: disconnect = true; break;
        case FaultKind::Refuse: refuse = true; break;
        case FaultKind::Decline: decline = true; break;
        case FaultKind::BadChecksum: badChecksum = true; break;
        case FaultKind::WrongEcho: wrongEcho = true; break;
        case FaultKind::CorruptData: corrupt = true; break;
        case FaultKind::Delay: delayMs += f.value; break;
        case FaultKind::Truncate: truncateTo = f.value; break;
        case FaultKind::Reboot: rebootMs = f.value > 0 ? f.value : m_device->model().rebootOutageMs; break;
        case FaultKind::LoseReply: lose = true; break;
        }
    }

    // Faults by chance, on frames the planned faults left alone.
    RandomFaults::Action luck = RandomFaults::Action::None;
    // Chance faults only apply when no planned fault matched, since every planned fault leaves a
    // note.
    if (notes.isEmpty() && m_device->randomFaults().active()) {
        const bool firmwareChunk = request.isData
            && (m_transfer.kind == Transfer::Kind::PartDirect || m_transfer.kind == Transfer::Kind::PartErase);
        luck = m_device->randomFaults().decide(firmwareChunk);
        switch (luck) {
        case RandomFaults::Action::None: break;
        case RandomFaults::Action::DropRequest:
            notes << QStringLiteral("random: request lost");
            silence = true;
            break;
        case RandomFaults::Action::DropReply: notes << QStringLiteral("random: reply lost"); break;
        case RandomFaults::Action::CorruptRequest:
            if (request.isData) {
                // The data or its checksum: the device's data check must catch it.
                m_device->randomFaults().garble(request.bytes, HeaderLength, request.bytes.size());
                notes << QStringLiteral("random: request data garbled");
            } else {
                // A garbled header fails its checksum: the device hears no frame.
                notes << QStringLiteral("random: request garbled, not a frame");
                silence = true;
            }
            break;
        case RandomFaults::Action::CorruptReply: notes << QStringLiteral("random: reply garbled"); break;
        case RandomFaults::Action::Decline:
            notes << QStringLiteral("random: chunk declined");
            decline = true;
            break;
        }
    }

    // A lost request or a disconnect is logged but never dispatched, so no handler state changes
    // and no reboot runs.
    if (silence || disconnect) {
        entry.note = notes.join(QStringLiteral("; "));
        m_device->record(entry);
        if (disconnect) {
            m_hungUp = true;
            // Not from inside our own call chain: the endpoint may delete us.
            QTimer::singleShot(0, m_device, m_hangUp);
        }
        return;
    }

    Outcome out;
    if (refuse || decline) {
        // Refuse wins when both are set; a data reply gets a status reply built from the header
        // with no data.
        const quint8 status = refuse ? StatusRefused : StatusDeclined;
        out = dataReply ? Outcome::data(statusReply(request.header, status), {})
                        : Outcome::status(request, status);
    } else {
        out = dispatch(request);
    }

    QByteArray &reply = out.reply;
    if (!reply.isEmpty()) {
        // Bumps the first data byte after the header, only for data replies.
        if (corrupt && out.dataReply)
            reply[HeaderLength] = char(quint8(reply[HeaderLength]) + 1);
        if (wrongEcho) {
            reply[3] = char(quint8(reply[3]) + 1);
            // Resealing after the change keeps the header checksum valid, so the fault lies in the
            // content and not in the checksum.
            reseal(reply);
        }
        if (badChecksum)
            reply[HeaderLength - 1] = char(quint8(reply[HeaderLength - 1]) + 1);
        if (luck == RandomFaults::Action::CorruptReply)
            m_device->randomFaults().garble(reply, 0, reply.size());
        if (truncateTo >= 0) {
            // A value of 0 keeps half; otherwise at least one byte is cut. For a 20-byte reply, 0
            // keeps 10, 8 keeps 8 and 30 keeps 19.
            const qsizetype keep = truncateTo > 0 ? std::min<qsizetype>(truncateTo, reply.size() - 1) : reply.size() / 2;
            reply.truncate(keep);
        }
    }
    if (!out.note.isEmpty())
        notes.prepend(out.note);
    entry.note = notes.join(QStringLiteral("; "));
    m_device->record(entry);

    // The reply is logged even when a fault keeps it from being sent.
    if (!reply.isEmpty() && !lose && luck != RandomFaults::Action::DropReply)
        send(reply, delayMs);
    if (out.rebootMs >= 0)
        rebootMs = std::max(rebootMs, out.rebootMs);
    if (rebootMs >= 0)
        m_device->reboot(rebootMs);
}

Outcome Session::dispatch(const Request &request)
{
    const quint16 code = request.header.code();
    // Unknown codes are refused; known codes without a handler get a plain acceptance.
    if (!SimCatalogue::known(code))
        return Outcome::refused(request, QStringLiteral("unknown command"));
    const Handler handler = HandlerTable::instance().find(code);
    if (!handler)
        return Outcome::accepted(request);
    // Handlers receive the model, the transfer and the decoder, so they can change settings, start
    // transfers and set decoder expectations.
    HandlerContext context{m_device->model(), m_transfer, m_decoder};
    return handler(context, request);
}

void Session::send(const QByteArray &reply, int delayMs)
{
    // Without a delay the reply is written synchronously, inside the receive call chain.
    if (delayMs <= 0) {
        m_write(reply);
        return;
    }
    // Precise: a coarse timer may answer up to 5 % before the delay asked for.
    QTimer::singleShot(delayMs, Qt::PreciseTimer, this, [this, reply] {
        // A hang-up may come during the delay; with this as the timer's context, the lambda is
        // also skipped if the session is destroyed first.
        if (!m_hungUp)
            m_write(reply);
    });
}
