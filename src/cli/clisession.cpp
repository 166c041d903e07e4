/*
 * Runs command-line exchanges over one TKvCOMControl link and keeps the status text that the
 * link's events produce, so a failure can be printed as the window would show it.
 * takeConnectionOptions configures the link from the arguments. Each send opens the link on
 * demand, clears the kept status and then transacts, and linkEvent refills the status from what
 * the link reports. fail() prints that status, or a fallback when there is none.
 */
#include "clisession.h"

#include "constants.h"
#include "devicequeries.h"
#include "eventtexts.h"

#include <cstdio>

CliSession::CliSession()
    : out(stdout)
    , err(stderr)
    , m_link(new TKvCOMControl(&m_flags, this))
{
}

CliSession::~CliSession()
{
    m_link->CloseLink();
    delete m_link;
}

bool CliSession::takeConnectionOptions(QStringList &args, QString *error)
{
    QString serial, tcp, baud;
    // The index moves on only past arguments it keeps; a taken option and its value are removed in
    // place, so the next argument slides down to i.
    for (int i = 0; i < args.size();) {
        const QString a = args[i];
        auto value = [&](QString &target) {
            if (i + 1 >= args.size()) {
                *error = a + QStringLiteral(" needs a value");
                return false;
            }
            target = args[i + 1];
            args.remove(i, 2);
            return true;
        };
        if (a == QLatin1String("--serial")) {
            if (!value(serial))
                return false;
        } else if (a == QLatin1String("--tcp")) {
            if (!value(tcp))
                return false;
        } else if (a == QLatin1String("--baud")) {
            if (!value(baud))
                return false;
        } else if (a == QLatin1String("--trace")) {
            m_trace = true;
            args.removeAt(i);
        } else {
            ++i;
        }
    }
    if (!serial.isEmpty() && !tcp.isEmpty()) {
        *error = QStringLiteral("give either --serial or --tcp, not both");
        return false;
    }
    if (!baud.isEmpty() && baud != QLatin1String("57600") && baud != QLatin1String("115200")) {
        *error = QStringLiteral("--baud is 57600 or 115200");
        return false;
    }
    if (!serial.isEmpty()) {
        m_link->setControlMode(TKvCOMControl::cmCOM);
        m_link->setComPort(serial);
        m_link->setBaudRate(baud.isEmpty() ? 57600 : baud.toInt());
        m_hasConnection = true;
    } else if (!tcp.isEmpty()) {
        m_link->setControlMode(TKvCOMControl::cmLAN);
        QString host = tcp;
        const int colon = tcp.lastIndexOf(QLatin1Char(':'));
        if (colon > 0) {
            bool ok = false;
            const int port = tcp.mid(colon + 1).toInt(&ok);
            if (!ok || port <= 0 || port > 65535) {
                *error = QStringLiteral("bad TCP port in ") + tcp;
                return false;
            }
            host = tcp.left(colon);
            m_link->setTcpPort(quint16(port));
        }
        m_link->setDeviceIP(host);
        m_hasConnection = true;
    }
    return true;
}

bool CliSession::open()
{
    if (m_link->Connected())
        return true;
    // Cleared so that failureText() speaks of this attempt; a failure posts LinkCloseFailed with
    // the transport's reason, which linkEvent keeps beside the status text.
    m_status.clear();
    m_reason.clear();
    QString failure;
    if (m_link->OpenLink(&failure))
        return true;
    m_link->post(LinkEventId::LinkCloseFailed, m_link->Connected() ? 1 : 0, 0, failure);
    return false;
}

bool CliSession::requirePower()
{
    const DeviceQueries::Power power = DeviceQueries::queryPower(*this);
    if (power == DeviceQueries::Power::NoReply) {
        fail(QStringLiteral("No reply to the power query"));
        return false;
    }
    powerOn = power == DeviceQueries::Power::On;
    if (!powerOn) {
        err << "System is Power Off, please turn it on first." << Qt::endl;
        return false;
    }
    return true;
}

ReplyRecord CliSession::SendCommand(const QString &progress, quint8 group, quint8 command, quint16 p1, quint16 p2,
                                    quint16 p3, quint16 p4)
{
    ReplyRecord reply;
    if (!open())
        return reply;
    if (m_trace)
        err << progress << Qt::endl;
    // Cleared before each exchange, so a failure text left by an earlier command is not reported
    // for this one.
    m_status.clear();
    m_reason.clear();
    m_link->Transact(Frame::build(group, command, p1, p2, p3, p4), reply);
    return reply;
}

ReplyRecord CliSession::SendPoweredCommand(const QString &progress, quint8 group, quint8 command, quint16 p1,
                                           quint16 p2, quint16 p3, quint16 p4)
{
    if (!powerOn) {
        // Nothing is sent; the status is set so that fail() prints this text.
        m_status = QStringLiteral("System is Power Off, please turn it on first.");
        return ReplyRecord{};
    }
    return SendCommand(progress, group, command, p1, p2, p3, p4);
}

void CliSession::linkEvent(const LinkEvent &event)
{
    if (event.id == LinkEventId::LinkTimeout)
        m_flags.TimedOut = true;
    if (m_trace && (event.id == LinkEventId::LinkTraceFrame || event.id == LinkEventId::LinkTraceText))
        err << event.text << Qt::endl;
    const QString text = linkEventStatusText(event, *m_link);
    // Only events with a status text replace it, and the reason is kept only for LinkCloseFailed,
    // so a later event drops an earlier reason.
    if (!text.isEmpty()) {
        m_status = text;
        m_reason = event.id == LinkEventId::LinkCloseFailed ? event.text : QString();
    }
}

QString CliSession::failureText() const
{
    if (m_status.isEmpty())
        return {};
    return m_reason.isEmpty() ? m_status : m_status + QStringLiteral(" (") + m_reason + QLatin1Char(')');
}

int CliSession::fail(const QString &fallback)
{
    const QString text = failureText();
    err << (text.isEmpty() ? fallback : text) << Qt::endl;
    return 1;
}
