/*
 * Stands in for the main window during upgrade tests. It owns a link built on its own flags, sends
 * commands through that link one at a time, and records what the window would show instead of
 * showing it. Statuses, pane lines, stages, declined parts and lock counts collect in lists that
 * tests compare. Link events first update the flags the upgrade reads, then record their status
 * text.
 */
#include "upgradetesthost.h"

#include "eventtexts.h"
#include "partidentity.h"

// The link is built on m_flags, so the host's abort and busy flags are the ones it sees.
TestUpgradeHost::TestUpgradeHost() : m_link(new TKvCOMControl(&m_flags, this)) {}

TestUpgradeHost::~TestUpgradeHost()
{
    delete m_link;
}

ReplyRecord TestUpgradeHost::SendCommand(const QString &progress, quint8 group, quint8 command, quint16 p1,
                                         quint16 p2, quint16 p3, quint16 p4)
{
    // The reply is left empty when an abort was requested, no link can be made, or another command
    // is still in flight.
    ReplyRecord reply;
    if (m_flags.AbortRequested || !ensureConnected())
        return reply;
    if (!m_flags.CommandReady) {
        ShowStatus(Panel::Message, QStringLiteral("In processing, command ignored"));
        return reply;
    }
    // CommandReady is down for the whole transaction and back up afterwards; a second command sent
    // meanwhile is only reported and skipped.
    m_flags.CommandReady = false;
    ShowStatus(Panel::Status, progress);
    m_link->Transact(Frame::build(group, command, p1, p2, p3, p4), reply);
    if (reply.done)
        ShowStatus(Panel::Status, QStringLiteral("Done"));
    m_flags.CommandReady = true;
    ShowStatus(Panel::Message, QString());
    return reply;
}

ReplyRecord TestUpgradeHost::SendPoweredCommand(const QString &progress, quint8 group, quint8 command, quint16 p1,
                                                quint16 p2, quint16 p3, quint16 p4)
{
    // Takes the same path as SendCommand.
    return SendCommand(progress, group, command, p1, p2, p3, p4);
}

void TestUpgradeHost::ShowStatus(int panel, const QString &text, bool blink)
{
    // Panels 1 to 5 keep their last text; only the status panel adds to the history, and blinking
    // statuses are dropped once an abort is requested.
    if (panel >= 1 && panel <= 5)
        panels[panel] = text;
    if (panel != Panel::Status)
        return;
    if (blink && m_flags.AbortRequested)
        return;
    statusHistory << text;
    if (blink)
        blinking << text;
}

bool TestUpgradeHost::ensureConnected()
{
    if (m_link->Connected())
        return true;
    if (onConnectAttempt)
        onConnectAttempt();
    QString failure;
    // A failed open posts LinkCloseFailed, which linkEvent turns into LinkHealthy being cleared.
    if (!m_link->OpenLink(&failure))
        m_link->post(LinkEventId::LinkCloseFailed, m_link->Connected() ? 1 : 0, 0, failure);
    return m_link->Connected();
}

void TestUpgradeHost::setQuietStatus(bool on)
{
    // Counts calls that set quiet to the value it already has, so a test can catch on/off calls
    // that don't pair up.
    if (quiet == on)
        ++quietMismatch;
    quiet = on;
}

void TestUpgradeHost::linkEvent(const LinkEvent &event)
{
    events.linkEvent(event);
    switch (event.id) {
    case LinkEventId::LinkTimeout:
        m_flags.TimedOut = true;
        break;
    case LinkEventId::LinkCloseFailed:
        m_flags.LinkHealthy = false;
        break;
    case LinkEventId::PartWriteFailed:
        declinedLines << PartIdentity::writeFailedLine(event.wParam, event.lParam);
        m_flags.PartDeclined = true;
        break;
    case LinkEventId::PartProgress:
        partPercent = int(event.lParam);
        break;
    case LinkEventId::LinkStatusLine:
        // A status line with lParam 1 replaces a "System rebooting" line that is already last, so
        // each reboot leaves one spinner line.
        if (event.lParam == 1 && !pane.isEmpty() && pane.last().contains(QLatin1String("System rebooting")))
            pane.last() = event.text;
        else
            pane << event.text;
        break;
    default:
        break;
    }
    // Every event, whatever its id, may also add a blinking status text.
    const QString text = linkEventStatusText(event, *m_link);
    if (!text.isEmpty())
        ShowStatus(Panel::Status, text, true);
}

void TestUpgradeHost::addLine(const QString &line)
{
    // Text joined with CRLF becomes separate pane entries.
    pane << line.split(QStringLiteral("\r\n"));
}

void TestUpgradeHost::setControlsEnabled(bool on)
{
    // Counts each lock, so a test can tell how many times the controls were disabled.
    if (!on)
        ++lockCount;
    controlsEnabled = on;
}

void TestUpgradeHost::stageChanged(UpgradeStage stage, const QString &detail, qint64)
{
    stages << stage;
    stageDetails << detail;
    if (onStage)
        onStage(stage, detail);
}

bool TestUpgradeHost::connectTcp(const QString &address)
{
    // LAN mode and the address are set before the open; the open's result is returned.
    m_link->setControlMode(TKvCOMControl::cmLAN);
    m_link->setDeviceIP(address);
    return m_link->OpenLink();
}

bool TestUpgradeHost::connectSerial(const QString &path)
{
    m_link->setControlMode(TKvCOMControl::cmCOM);
    m_link->setComPort(path);
    // Serial links always open at 115200 baud.
    m_link->setBaudRate(115200);
    return m_link->OpenLink();
}
