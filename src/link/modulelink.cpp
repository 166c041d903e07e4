// The network module's protocol: the search and the configuration over UDP,
// and the 32-byte module frames over the serial line or TCP.
#include "kvcomcontrol.h"

#include "timing.h"
#include "trace.h"
#include "udptransport.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTimer>

using namespace ModuleProtocol;

namespace {

// Cycled by m_spinner++ % 4, so the status text changes at every step.
constexpr char Spinner[] = {'/', '-', '\\', '|'};
const QString SearchingText = QStringLiteral("Searching TCP control device ...");
const QString ConfiguringText = QStringLiteral("Setting TCP control configuration ...");

// What ModuleField returns for a module index outside the list, per field: MAC, IP, gateway, mask,
// two empty port texts, tag and a DHCP flag of "0".
const QString ModuleDefaults[TKvCOMControl::ModuleFieldCount] = {
    QStringLiteral("00-00-00-00-00-00"), QStringLiteral("0.0.0.0"), QStringLiteral("0.0.0.0"),
    QStringLiteral("0.0.0.0"), QString(), QString(), QStringLiteral("TCP Module"), QStringLiteral("0"),
};

} // namespace

void TKvCOMControl::setUdpBindAddress(const QHostAddress &address)
{
    m_udp->setBindAddress(address);
}

QString TKvCOMControl::LocalAddress() const
{
    return m_udp->localAddress();
}

QString TKvCOMControl::ModuleField(int module, int field) const
{
    // The field index is checked first, so an invalid field gives an empty text even for a valid
    // module.
    if (field < 0 || field >= ModuleFieldCount)
        return {};
    if (module < 1 || module > ModuleCount())
        return ModuleDefaults[field];
    // m_modules is flat, ModuleFieldCount texts per module, so module 2, field 1 is at index
    // ModuleFieldCount + 1.
    return m_modules.at((module - 1) * ModuleFieldCount + field);
}

void TKvCOMControl::clearModules()
{
    // The MAC set is cleared with the list; otherwise handleDatagram would skip modules whose MACs
    // it still holds.
    m_modules.clear();
    m_moduleMacs.clear();
}

void TKvCOMControl::stopSearch()
{
    // Clearing the flag makes the search's stopped() true. Waking the nested loop lets the search
    // see this at once rather than after the current tick.
    m_searching = false;
    wakeModuleWait();
}

void TKvCOMControl::stopConfigure()
{
    m_configuring = false;
    wakeModuleWait();
}

bool TKvCOMControl::openUdp(quint16 port)
{
    m_udpError.clear();
    // On failure, the reason stays in m_udpError for the caller and also goes to the trace when
    // somebody reads it.
    if (m_udp->setLocalPort(port, &m_udpError))
        return true;
    qCWarning(lcLinkTrace).noquote() << m_udpError;
    if (tracing())
        post(LinkEventId::LinkTraceText, 0, 0, m_udpError + QStringLiteral("\r\n"));
    return false;
}

bool TKvCOMControl::sendUdp(const QByteArray &bytes, const QString &host)
{
    QString failure;
    // Sends to the port the socket is bound to, so search requests go to SearchPort and
    // configuration records to ConfigPort.
    if (m_udp->send(bytes, host, m_udp->localPort(), &failure))
        return true;
    m_udpError = QStringLiteral("UDP send to %1:%2 failed: %3").arg(host).arg(m_udp->localPort()).arg(failure);
    qCWarning(lcLinkTrace).noquote() << m_udpError;
    if (tracing())
        post(LinkEventId::LinkTraceText, 0, 0, m_udpError + QStringLiteral("\r\n"));
    return false;
}

// Waits up to ms while keeping events flowing and returns early once done() holds. Each round runs
// a nested loop that quits when the remaining time runs out or when wakeModuleWait quits it.
// done() is tested between rounds.
void TKvCOMControl::moduleWait(int ms, const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        const qint64 left = ms - clock.elapsed();
        if (left <= 0)
            return;
        QEventLoop loop;
        QTimer::singleShot(int(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        // Saves and restores the enclosing loop so nested waits each get their own; wakeModuleWait
        // quits only the innermost one.
        QEventLoop *outer = m_moduleLoop;
        m_moduleLoop = &loop;
        loop.exec();
        m_moduleLoop = outer;
    }
}

void TKvCOMControl::wakeModuleWait()
{
    if (m_moduleLoop)
        m_moduleLoop->quit();
}

void TKvCOMControl::handleDatagram(const QByteArray &bytes, const QString &sender, quint16 port)
{
    const int n = int(bytes.size());
    const QString local = m_udp->localAddress();
    if (tracing())
        post(LinkEventId::LinkTraceFrame, 0, 0,
             QStringLiteral("Remote: [%1] : Port[%2]\r\nLocal: [%3]\r\nNumber of bytes: %4")
                 .arg(sender)
                 .arg(port)
                 .arg(local)
                 .arg(n));
    // Ignores datagrams while nothing listens, empty or oversize ones, and the computer's own
    // broadcasts coming back.
    if (!m_listening || n == 0 || n > MaxDatagram || sender == local)
        return;
    const auto *data = reinterpret_cast<const quint8 *>(bytes.constData());

    // One search reply may hold several 55-byte records. A length that is not a multiple of 55
    // falls through to the configuration check and is dropped there.
    if (port == SearchPort && n % SearchRecordLength == 0) {
        for (int at = 0; at < n; at += SearchRecordLength) {
            const QString mac = macText(data + at);
            // Records are deduplicated by MAC, and the list stops growing at MaxModules even
            // across passes.
            if (m_moduleMacs.contains(mac) || ModuleCount() >= MaxModules)
                continue;
            m_moduleMacs.insert(mac);
            m_modules << searchRecordTexts(data + at);
        }
        // Set even when every record was a duplicate, so any reply ends the wait.
        m_replyReceived = true;
        wakeModuleWait();
        return;
    }

    // An answer is matched to the request by its first six bytes, the MAC. The whole answer then
    // overwrites the request in m_moduleRecord.
    if (port == ConfigPort && n % ConfigRecordLength == 0) {
        for (int at = 0; at < n; at += ConfigRecordLength) {
            const quint8 *record = data + at;
            // Records still marked pending are requests, such as this program's own broadcast
            // coming back.
            if (record[RecResult] == ResultPending)
                continue;
            // Only the module the request named answers for it.
            if (!std::equal(record, record + 6, m_moduleRecord.begin()))
                continue;
            std::copy(record, record + ConfigRecordLength, m_moduleRecord.begin());
            m_replyReceived = true;
            wakeModuleWait();
            return;
        }
    }
}

bool TKvCOMControl::SearchModules()
{
    // A second call while a search runs returns false at once.
    if (m_searching)
        return false;
    const TimingProfile &t = TimingProfile::current();
    m_searching = true;
    m_listening = true;
    m_replyReceived = false;
    const bool broadcast = m_udpMode == umBROADCAST;
    m_udpRemoteHost = broadcast ? m_broadcastAddress : m_deviceIp;
    const bool bound = openUdp(SearchPort);
    // Without a bound socket, the passes still run as waits but send nothing.
    if (bound && broadcast)
        m_udp->enableBroadcast(true);

    const auto stopped = [this] { return aborted() || !m_searching; };
    const QByteArray request(1, char(SearchRequest));
    // Each pass sends one request, steps the spinner for moduleStepsPerPass ticks, then waits up
    // to moduleReplyTicks ticks. For example, 3 passes of 10 steps at 100 ms plus 5 ticks at 100
    // ms take at most 4.5 s.
    for (int pass = 0; pass < t.searchPasses; ++pass) {
        if (!aborted()) {
            m_replyReceived = false;
            if (bound)
                sendUdp(request, m_udpRemoteHost);
            for (int step = 0; step < t.moduleStepsPerPass && !stopped(); ++step) {
                post(LinkEventId::LanStatusText, 0, 0,
                     SearchingText + QLatin1Char(Spinner[m_spinner++ % int(sizeof Spinner)]));
                // Every module that answers within the pass is listed: the
                // pass runs its whole length.
                moduleWait(t.moduleTickMs, stopped);
            }
        }
        if (!stopped())
            moduleWait(t.moduleReplyTicks * t.tickMs, [&] { return m_replyReceived || stopped(); });
        // A reply after a full pass, or a stop, ends the search; otherwise the request is sent
        // again.
        if (m_replyReceived || stopped())
            break;
    }
    if (!aborted()) {
        m_searching = false;
        m_listening = false;
    }
    // True when a search reply arrived during the last pass run.
    return m_replyReceived;
}

int TKvCOMControl::ConfigureModule(const ConfigRecord &record)
{
    // A requested IP equal to this computer's own address is refused as a conflict (2) before
    // anything is sent.
    if (dottedAddress(record.data() + RecIp) == LocalAddress())
        return 2;
    // A configuration already running makes this call answer failed (1).
    if (m_configuring)
        return 1;
    const TimingProfile &t = TimingProfile::current();
    m_configuring = true;
    const bool bound = openUdp(ConfigPort);
    m_moduleRecord = record;
    // Sealing marks the stored copy as pending and redoes its checksum, so handleDatagram can tell
    // it apart from an answer.
    sealConfigRecord(m_moduleRecord);
    m_replyReceived = false;
    m_listening = true;

    const auto stopped = [this] { return aborted() || !m_configuring; };
    const auto settled = [&] { return m_replyReceived || stopped(); };
    // The record is sent twice: first as a broadcast, then after configureResendGapMs as a unicast
    // copy to the device IP.
    if (bound) {
        const QByteArray bytes(reinterpret_cast<const char *>(m_moduleRecord.data()), ConfigRecordLength);
        m_udp->enableBroadcast(true);
        m_udpRemoteHost = m_broadcastAddress;
        sendUdp(bytes, m_udpRemoteHost);
        moduleWait(t.configureResendGapMs, stopped);
        // No unicast copy to a device that has no address.
        m_udpRemoteHost = m_deviceIp;
        if (m_deviceIp != QLatin1String("0.0.0.0") && !m_deviceIp.trimmed().isEmpty())
            sendUdp(bytes, m_udpRemoteHost);
    }
    for (int pass = 0; pass < t.configurePasses; ++pass) {
        if (!aborted()) {
            // Unlike the search, a reply ends the spinner steps early through settled.
            for (int step = 0; step < t.moduleStepsPerPass && !settled(); ++step) {
                post(LinkEventId::LanStatusText, 0, 1,
                     ConfiguringText + QLatin1Char(Spinner[m_spinner++ % int(sizeof Spinner)]));
                moduleWait(t.moduleTickMs, settled);
            }
        }
        if (stopped())
            break;
        moduleWait(t.moduleReplyTicks * t.tickMs, settled);
        if (m_replyReceived)
            break;
    }
    // A stop or abort reads as failure, and the flags are left as the stop set them.
    if (aborted() || !m_configuring)
        return 1;
    m_listening = false;
    m_configuring = false;
    if (!m_replyReceived)
        return 1;
    // Result byte 0 means accepted (0). The conflict bit gives 2, and any other nonzero value,
    // such as ResultFailed, gives 1.
    const quint8 result = m_moduleRecord[RecResult];
    if (result == 0)
        return 0;
    if (result & ResultConflict)
        return 2;
    return 1;
}

void TKvCOMControl::traceModuleFrame(const QString &title, const ModuleFrame &frame)
{
    if (tracing())
        post(LinkEventId::LinkTraceFrame, 0, 0, Trace::moduleFrameDump(title, frame.data()));
}

void TKvCOMControl::ModuleTransact(const ModuleFrame &request, ModuleAnswer &answer)
{
    // The answer starts as zeros with 0xFF in the receive byte, so it is never accepted unless a
    // frame actually arrives.
    answer.bytes.fill(0);
    answer.bytes[FrReceive] = 0xFF;
    answer.done = false;
    if (aborted())
        return;
    ModuleFrame frame = request;
    // The request is copied and sealed again, so a caller's frame needs neither header nor
    // checksum.
    sealFrame(frame);
    const QByteArray bytes(reinterpret_cast<const char *>(frame.data()), FrameLength);
    const TimingProfile &t = TimingProfile::current();
    // Makes up to t.attempts writes. Each timeout retries, and only a timeout on the last attempt
    // is reported.
    for (int attempt = 1; attempt <= t.attempts; ++attempt) {
        resetReceive(ReceiveState::Kind::ModuleFrame);
        if (!WriteFrame(bytes)) {
            post(LinkEventId::LinkAccessFailed);
            return;
        }
        traceModuleFrame(QStringLiteral("send LDCD:   "), frame);
        switch (waitForFrame(t.tickMs, t.replyTicks)) {
        case WaitOutcome::Aborted:
            return;
        case WaitOutcome::Lost:
            post(LinkEventId::LinkAccessFailed);
            return;
        case WaitOutcome::RanOut:
            if (attempt == t.attempts) {
                post(LinkEventId::LinkTimeout);
                return;
            }
            continue;
        case WaitOutcome::Complete:
            break;
        }
        std::copy_n(m_rx.buffer(), FrameLength, answer.bytes.begin());
        traceModuleFrame(QStringLiteral("rcv LDCD:   "), answer.bytes);
        // A complete frame that fails this test (wrong checksum, wrong header or unchanged receive
        // byte) is retried after retryPauseMs.
        if (frameAccepted(answer.bytes)) {
            answer.done = true;
            return;
        }
        if (t.retryPauseMs > 0)
            pumpFor(t.retryPauseMs);
    }
    // When every attempt got a rejected frame, a bad checksum in the last one is reported as a
    // send failure. A frame that is only rejected on other grounds reports nothing.
    if (!frameChecksumOk(answer.bytes))
        post(LinkEventId::LinkSendFailed);
}
