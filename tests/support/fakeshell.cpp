/*
 * Stands in for the main window in page tests, around a TKvCOMControl link that the shell creates
 * and deletes. SendCommand gives up on an abort request or a failed connection. It then takes the
 * CommandReady interlock, runs one Transact and releases the interlock. SendPoweredCommand first
 * requires ShellState.PowerOn. Link events are recorded, raise the TimedOut and PartDeclined
 * flags, and have their status text written to panel 2, whose every text is also kept in
 * statusHistory.
 */
#include "fakeshell.h"

#include "eventtexts.h"

#include <QDir>

// The folder ends with a slash, so callers can append file names to it directly; m_flags is
// declared before m_link, so the link gets an already constructed flags object.
FakeShell::FakeShell()
    : folder(QDir::tempPath() + QLatin1Char('/'))
    , m_link(new TKvCOMControl(&m_flags, this))
{
}

FakeShell::~FakeShell()
{
    delete m_link;
}

ReplyRecord FakeShell::SendCommand(const QString &progress, quint8 group, quint8 command, quint16 p1, quint16 p2,
                                   quint16 p3, quint16 p4)
{
    ReplyRecord reply;
    // An abort request or a link that will not open returns an empty ReplyRecord without touching
    // the status bar.
    if (m_flags.AbortRequested || !ensureConnected())
        return reply;
    // A command sent while another is in Transact, for example from an event handler, is refused
    // here with a note on panel 3.
    if (!m_flags.CommandReady) {
        ShowStatus(3, QStringLiteral("In processing, command ignored"));
        return reply;
    }
    m_flags.CommandReady = false;
    ShowStatus(2, progress);
    // The interlock stays cleared for the whole Transact and is set again afterwards, whether or
    // not the reply is done.
    m_link->Transact(Frame::build(group, command, p1, p2, p3, p4), reply);
    if (reply.done)
        ShowStatus(2, QStringLiteral("Done"));
    m_flags.CommandReady = true;
    ShowStatus(3, QString());
    return reply;
}

ReplyRecord FakeShell::SendPoweredCommand(const QString &progress, quint8 group, quint8 command, quint16 p1,
                                          quint16 p2, quint16 p3, quint16 p4)
{
    // Without power no frame is sent and the scripted prompts get the same notice the window
    // shows.
    if (!m_state.PowerOn) {
        promptsScript.information(QStringLiteral(
            "System is Power Off, please turn it on first.\r\nOr click [Display Status] button on [General] "
            "page to refresh Power Status if unit is Power On."));
        return ReplyRecord{};
    }
    return SendCommand(progress, group, command, p1, p2, p3, p4);
}

void FakeShell::ShowStatus(int panel, const QString &text, bool)
{
    // panels has six slots, and slot 0 is never written; any other panel number is dropped.
    if (panel >= 1 && panel <= 5)
        panels[panel] = text;
    if (panel == 2)
        statusHistory << text;
}

bool FakeShell::ensureConnected()
{
    // Opens the link only when it is closed; the result is the state after the attempt.
    if (!m_link->Connected())
        m_link->OpenLink();
    return m_link->Connected();
}

QString FakeShell::portLabel(bool input, int n) const
{
    // n is 1-based; for example port 3 reads index 2, and anything outside 1 to 8 gives an empty
    // label.
    if (n < 1 || n > 8)
        return {};
    return input ? inputLabels[n - 1] : outputLabels[n - 1];
}

void FakeShell::linkEvent(const LinkEvent &event)
{
    events.linkEvent(event);
    // These flags are only ever raised here; clearing them is left to the code that reads them.
    if (event.id == LinkEventId::LinkTimeout)
        m_flags.TimedOut = true;
    if (event.id == LinkEventId::PartWriteFailed)
        m_flags.PartDeclined = true;
    // Events with no status text leave the status bar unchanged.
    const QString text = linkEventStatusText(event, *m_link);
    if (!text.isEmpty())
        ShowStatus(2, text, true);
}

bool FakeShell::connectTcp(const QString &address)
{
    m_link->setControlMode(TKvCOMControl::cmLAN);
    m_link->setDeviceIP(address);
    return m_link->OpenLink();
}
