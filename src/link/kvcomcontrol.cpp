/*
 * Runs the matrix link over a serial port, a TCP client or an attached wire. Each command is
 * written, then a nested event loop waits while received bytes are fed into the receive state. The
 * wait ends when a frame completes, its ticks run out, the transport drops or an abort is flagged.
 * Every outcome goes to the sink as a LinkEvent, and trace events go only when the sink or the
 * logging category asks for them. onBytes and onTransportLost end whichever loop m_waitLoop points
 * to, so each wait must restore it.
 */
#include "kvcomcontrol.h"

#include "timing.h"
#include "trace.h"
#include "transports.h"
#include "udptransport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

TKvCOMControl::TKvCOMControl(LinkFlags *flags, LinkEventSink *sink, QObject *parent)
    : QObject(parent)
    , m_flags(flags)
    , m_sink(sink)
    , m_serial(new SerialTransport(this))
    , m_tcp(new TcpTransport(this))
    , m_udp(new UdpTransport(this))
{
    connect(m_udp, &UdpTransport::datagram, this, &TKvCOMControl::handleDatagram);
    // The flag tells onBytes which trace dump to use and whether to post the byte count before or
    // after feeding.
    connect(m_serial, &SerialTransport::received, this, [this](const QByteArray &b) { onBytes(b, true); });
    connect(m_tcp, &TcpTransport::received, this, [this](const QByteArray &b) { onBytes(b, false); });
    connect(m_serial, &SerialTransport::lost, this, &TKvCOMControl::onTransportLost);
    connect(m_tcp, &TcpTransport::lost, this, &TKvCOMControl::onTransportLost);
}

TKvCOMControl::~TKvCOMControl()
{
    m_tcp->cancel();
    m_sink = nullptr; // the window is going away: nobody left to tell
    // With the sink cleared, a close failure here reaches nobody, since post returns before the
    // sink when m_sink is null.
    CloseLink();
}

QString TKvCOMControl::ComPort() const
{
    return m_serial->portName();
}

void TKvCOMControl::setComPort(const QString &name)
{
    m_serial->setPortName(name);
}

qint32 TKvCOMControl::baudRate() const
{
    return m_serial->baudRate();
}

void TKvCOMControl::setBaudRate(qint32 baud)
{
    m_serial->setBaudRate(baud);
}

bool TKvCOMControl::Connected() const
{
    // An attached wire counts as connected whatever the mode, so OpenLink returns at once while it
    // is attached.
    if (m_wire)
        return true;
    switch (m_mode) {
    case cmCOM:
        return m_serial->isOpen();
    case cmLAN:
        return m_tcp->isConnected();
    }
    return false;
}

void TKvCOMControl::setControlMode(TControlMode mode)
{
    m_mode = mode;
    // Clears the search and configuration flags and calls wakeModuleWait, so no activity flag of
    // the old mode stays set.
    m_searching = false;
    m_configuring = false;
    wakeModuleWait();
}

bool TKvCOMControl::OpenLink(QString *failure)
{
    if (Connected())
        return true;
    // A loss left over from the previous connection would otherwise make the first waitForFrame
    // report Lost at once.
    m_transportLost = false;
    // m_connecting is set only for the blocking open, which is when the window's isConnecting
    // guard sees it.
    m_connecting = true;
    bool ok = false;
    if (m_mode == cmCOM)
        ok = m_serial->open(failure);
    else
        ok = m_tcp->connectTo(m_deviceIp, m_tcpPort, TimingProfile::current().connectTimeoutMs, failure);
    m_connecting = false;
    return ok;
}

bool TKvCOMControl::CloseLink()
{
    if (m_mode == cmLAN && !m_tcp->isConnected()) {
        // A connection the peer closed still needs its socket tidied.
        QString ignored;
        m_tcp->disconnectFrom(&ignored);
        return true;
    }
    if (!Connected())
        return true;
    QString failure;
    const bool ok = m_mode == cmCOM ? m_serial->close(&failure) : m_tcp->disconnectFrom(&failure);
    if (ok)
        return true;
    if (m_mode == cmCOM)
        m_serial->forceClosed();
    // wParam is Connected() after the attempt, read after forceClosed in COM mode;
    // linkEventStatusText turns 1 into Close/Disconnect and 0 into Open/Connect wording.
    post(LinkEventId::LinkCloseFailed, Connected() ? 1 : 0);
    return false;
}

bool TKvCOMControl::tracing() const
{
    // Either source is enough: a sink that wants traces, or debug output enabled for the link
    // trace category.
    return (m_sink && m_sink->wantsTrace()) || lcLinkTrace().isDebugEnabled();
}

void TKvCOMControl::post(LinkEventId id, qint64 wParam, qint64 lParam, const QString &text)
{
    const bool trace = id == LinkEventId::LinkTraceFrame || id == LinkEventId::LinkTraceText;
    if (trace)
        qCDebug(lcLinkTrace).noquote() << text;
    if (!m_sink)
        return;
    // Trace events are handed to the debug category first and reach the sink only when it wants
    // them, while other events go to any sink present.
    if (trace && !m_sink->wantsTrace())
        return;
    m_sink->linkEvent(LinkEvent{id, wParam, lParam, text});
}

void TKvCOMControl::traceFrame(const QString &title, const quint8 *bytes, int rc)
{
    if (tracing())
        post(LinkEventId::LinkTraceFrame, 0, 0, Trace::frameDump(title, bytes, rc));
}

void TKvCOMControl::resetReceive(ReceiveState::Kind kind)
{
    m_rx.reset(kind);
}

void TKvCOMControl::onBytes(const QByteArray &bytes, bool fromSerial)
{
    // Bytes arriving after an abort are dropped, so the receive state keeps what it had.
    if (aborted())
        return;
    const bool trace = tracing();
    if (fromSerial && trace)
        post(LinkEventId::LinkTraceText, 0, 0,
             QStringLiteral("CopyDataPosition = %1\r\n").arg(m_rx.writePosition()));
    if (!fromSerial)
        post(LinkEventId::LinkRxBytes, bytes.size());
    // The trace dumps what feed returns, not the raw bytes received.
    const QByteArray taken = m_rx.feed(bytes.constData(), int(bytes.size()));
    if (fromSerial)
        post(LinkEventId::LinkRxBytes, bytes.size());
    if (trace)
        post(LinkEventId::LinkTraceText, 0, 0,
             fromSerial ? Trace::serialDump(taken) : Trace::lanDump(taken));
    // Only a wait in progress is ended; with no loop active, the next waitForFrame sees complete()
    // and returns without waiting.
    if (m_rx.complete() && m_waitLoop)
        m_waitLoop->exit(int(WaitOutcome::Complete));
}

void TKvCOMControl::onTransportLost()
{
    m_transportLost = true;
    if (m_waitLoop)
        m_waitLoop->exit(int(WaitOutcome::Lost));
}

TKvCOMControl::WaitOutcome TKvCOMControl::waitForFrame(int tickMs, int ticks)
{
    m_flags->TimedOut = false;
    // These checks answer without a loop, in this order of precedence: an abort beats a frame
    // already complete, which beats a dropped transport.
    if (aborted())
        return WaitOutcome::Aborted;
    if (m_rx.complete())
        return WaitOutcome::Complete;
    if (m_transportLost || !Connected())
        return WaitOutcome::Lost;

    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    int count = 0;
    // Each tick checks for an abort, so a stop ends the wait within one tick; with tickMs 10 and
    // ticks 50 it runs out after about 500 ms.
    connect(&tick, &QTimer::timeout, &loop, [&] {
        if (aborted())
            loop.exit(int(WaitOutcome::Aborted));
        else if (++count >= ticks)
            loop.exit(int(WaitOutcome::RanOut));
    });
    tick.start(tickMs);
    // Waits can nest while the event loop runs, so the outer loop pointer is saved and restored
    // and bytes or losses end the innermost wait first.
    QEventLoop *outer = m_waitLoop;
    m_waitLoop = &loop;
    const auto outcome = WaitOutcome(loop.exec());
    m_waitLoop = outer;
    return outcome;
}

void TKvCOMControl::pauseMs(int ms)
{
    // Blocks the thread without processing events, unlike DelayTicks.
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

void TKvCOMControl::DelayTicks(int n)
{
    // The ticks run against one deadline: n ticks last n x tickMs however long
    // each timer takes to start again, and a stop still ends them within a tick.
    const TimingProfile &t = TimingProfile::current();
    QElapsedTimer clock;
    clock.start();
    const qint64 total = qint64(n) * t.tickMs;
    // Example: n = 3 with tickMs 20 gives 60 ms; if the first timer fires at 25 ms, the remaining
    // 35 ms runs as 20 ms and then 15 ms.
    for (qint64 left = total; left > 0 && !aborted(); left = total - clock.elapsed()) {
        QEventLoop loop;
        QTimer::singleShot(int(qMin<qint64>(left, t.tickMs)), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

bool TKvCOMControl::WriteFrame(const QByteArray &bytes)
{
    // A wire gets the bytes without a purge, and its failures are not logged here.
    if (m_wire)
        return m_wire->write(bytes);
    QString failure;
    const bool ok = m_mode == cmCOM ? m_serial->purgeAndWrite(bytes, &failure)
                                    : m_tcp->purgeAndWrite(bytes, &failure);
    if (!ok)
        qCDebug(lcLinkTrace) << "write failed:" << failure;
    return ok;
}

ReplyRecord TKvCOMControl::Transact(const CommandRecord &command)
{
    ReplyRecord reply;
    Transact(command.frame(), reply);
    return reply;
}

void TKvCOMControl::Transact(const Frame::Bytes13 &frame, ReplyRecord &reply)
{
    reply.done = false;
    if (aborted())
        return;
    reply.bytes.fill(0);
    const TimingProfile &t = TimingProfile::current();
    const QByteArray bytes = Frame::toByteArray(frame);
    // Each attempt resets the receive state for a reply and writes the whole frame again; a write
    // failure ends the transaction without further attempts.
    for (int attempt = 1; attempt <= t.attempts; ++attempt) {
        resetReceive(ReceiveState::Kind::Reply);
        if (!WriteFrame(bytes)) {
            reply.done = false;
            post(LinkEventId::LinkAccessFailed);
            return;
        }
        traceFrame(QStringLiteral("[%1] snd cmd PPP:   ").arg(attempt), frame.data(), 0);
        // Aborted returns silently, Lost posts LinkAccessFailed, and RanOut retries until the last
        // attempt, which posts LinkTimeout instead.
        switch (waitForFrame(t.tickMs, t.replyTicks)) {
        case WaitOutcome::Aborted:
            reply.done = false;
            return;
        case WaitOutcome::Lost:
            reply.done = false;
            post(LinkEventId::LinkAccessFailed);
            return;
        case WaitOutcome::RanOut:
            if (attempt == t.attempts) {
                reply.done = false;
                post(LinkEventId::LinkTimeout);
                return;
            }
            continue;
        case WaitOutcome::Complete:
            break;
        }
        // The bytes are copied before validation, so a rejected reply still leaves what arrived in
        // reply.bytes.
        std::copy_n(m_rx.buffer(), Frame::CommandLength, reply.bytes.begin());
        traceFrame(QStringLiteral("rcv cmd PPP:   "), reply.bytes.data(), 0);
        if (Frame::replyAccepted(reply.bytes.data(), frame)) {
            reply.done = true;
            return;
        }
        reply.done = false;
        pauseMs(t.retryPauseMs);
    }
    // Reached only when the last attempt got a malformed or refused reply, which posts
    // LinkSendFailed once.
    post(LinkEventId::LinkSendFailed);
}
