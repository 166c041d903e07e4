/*
 * Drives single part transfers for an upgrade through the host's link and flags, and reports to
 * the view. begin runs before the first part and resets the once-per-upgrade reconnect allowance.
 * send is called for each attempt and maps the link's reply and the abort and decline flags to a
 * Result. showFailure turns that Result into a status text, and reboot ends the upgrade.
 */
#include "partsender.h"

#include "commands.h"
#include "kvcomcontrol.h"

#include <QCoreApplication>

namespace {
constexpr quint16 RebootAll = 0x000F;
} // namespace

PartSender::PartSender(UpgradeHost &host, UpgradeView &view) : m_host(host), m_view(view) {}

QString PartSender::label(quint8 command, quint16 p1, quint16 p2, quint16 p3, quint16 p4)
{
    // p3 is cut to its low byte and p4 is padded to two digits: command 1, p1 1, p3 2, p4 7 gives
    // Part_1.1 ver2.07.
    const QString version = QStringLiteral(" ver%1.%2").arg(p3 & 0xFF).arg(p4, 2, 10, QLatin1Char('0'));
    // Only p1 values 5 and 6 add p2 to the label.
    if (p1 == 5 || p1 == 6)
        return QStringLiteral("Part_%1.%2.%3").arg(command).arg(p1).arg(p2) + version;
    return QStringLiteral("Part_%1.%2").arg(command).arg(p1) + version;
}

QString PartSender::label(const PartHeader &h)
{
    return label(h.command, h.p1, h.p2, h.p3, h.p4);
}

bool PartSender::begin()
{
    LinkFlags &flags = m_host.flags();
    m_reconnectFailed = false;
    if (flags.AbortRequested)
        return false;
    // A new connection is tried only when the link is down.
    if (!m_host.link().Connected() && !m_host.ensureConnected())
        return false;
    if (!flags.CommandReady) {
        m_host.ShowStatus(Panel::Message, QStringLiteral("In processing, command ignored"));
        return false;
    }
    m_host.ShowStatus(Panel::Message, QString());
    return true;
}

bool PartSender::connectedForAttempt()
{
    if (m_host.link().Connected())
        return true;
    // The link dropped during a part: one try to connect again per upgrade, so
    // that a matrix gone for good does not cost a connect time-out per part.
    if (m_reconnectFailed)
        return false;
    if (m_host.ensureConnected())
        return true;
    m_reconnectFailed = true;
    return false;
}

PartSender::Result PartSender::send(const PartHeader &h, const QByteArray &image, int retry)
{
    LinkFlags &flags = m_host.flags();
    TKvCOMControl &link = m_host.link();
    // Pending events are handled before the attempt starts.
    QCoreApplication::processEvents();
    m_view.setGaugeCaption(QStringLiteral("Upgrade progress"));
    m_view.setGaugePosition(0);
    m_view.forgetPartPercent();
    // Cleared here so that a decline from an earlier attempt is not read as this one's.
    flags.PartDeclined = false;
    const QString name = label(h);
    m_host.ShowStatus(Panel::Status, QStringLiteral("Upgrading ") + name + QStringLiteral(" ..."));
    m_view.addLine(retry == 0 ? QStringLiteral("Upgrading ") + name + QStringLiteral(" ...")
                              : QStringLiteral("Upgrading ") + name + QStringLiteral(" ... Retry time: ")
                                    + QString::number(retry));
    m_view.stageChanged(UpgradeStage::SendingPart, name, image.size());
    link.DataToSend = image;
    ReplyRecord reply;
    // Without a connection nothing is sent, and reply stays as constructed.
    if (connectedForAttempt()) {
        const Frame::Bytes13 command = Frame::build(h.group, h.command, h.p1, h.p2, h.p3, h.p4);
        if (h.command == PartLayout::MainPartCommand)
            link.WritePartErased(command, reply);
        else
            link.WritePartDirect(command, reply);
    }
    // Abort is checked first, so an aborted transfer is reported as Aborted whatever the reply
    // says.
    if (flags.AbortRequested)
        return Result::Aborted; // cut off: not delivered
    if (!reply.done)
        return Result::Failed;
    return flags.PartDeclined ? Result::Declined : Result::Done;
}

void PartSender::showFailure(Result result, const QString &name)
{
    if (result == Result::Declined)
        m_host.ShowStatus(Panel::Status, QStringLiteral("Write ") + name + QStringLiteral(" failed"), true);
    else if (result == Result::Failed && !m_host.flags().TimedOut)
        m_host.ShowStatus(Panel::Status, QStringLiteral("Send data ") + name + QStringLiteral(" failed"), true);
}

bool PartSender::reboot()
{
    m_host.SendCommand(QStringLiteral("Reboot system ..."), CmdRebootSystem, RebootAll);
    m_view.stageChanged(UpgradeStage::Rebooting, QString(), 0);
    ReplyRecord reply;
    {
        // Only the wait holds the busy interlock; it is released when this block ends.
        Busy busy(m_host.flags());
        m_host.link().WaitReboot(reply);
    }
    return reply.done;
}
