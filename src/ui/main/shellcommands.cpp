// The window's command entry points, its status bar writer and its handling
// of the link's events.
#include "mainwindow.h"

#include "eventtexts.h"
#include "kvgauge.h"
#include "legacyupgradepage.h"
#include "partidentity.h"
#include "prompts.h"
#include "searchdialog.h"
#include "statusbar.h"
#include "timing.h"
#include "upgradefirmwarepage.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QThread>

// Each early exit returns an empty ReplyRecord. The checks run in this order: abort requested, one
// connect attempt, still not connected, and command already in progress.
ReplyRecord TForm1::SendCommand(const QString &progress, quint8 group, quint8 command, quint16 p1, quint16 p2,
                                quint16 p3, quint16 p4)
{
    ReplyRecord reply;
    if (m_flags.AbortRequested)
        return reply;
    if (!m_link->Connected())
        m_general->btnConnectClick();
    if (!m_link->Connected())
        return reply;
    // CommandReady is false for the whole Transact, so a call that arrives meanwhile is dropped
    // with a message instead of sending a second frame.
    if (!m_flags.CommandReady) {
        ShowStatus(Panel::Message, QStringLiteral("In processing, command ignored"));
        return reply;
    }
    m_flags.CommandReady = false;
    ShowStatus(Panel::Status, progress);
    m_link->Transact(Frame::build(group, command, p1, p2, p3, p4), reply);
    // "Done" is shown only when the reply says so. CommandReady is restored either way.
    if (reply.done)
        ShowStatus(Panel::Status, QStringLiteral("Done"));
    m_flags.CommandReady = true;
    ShowStatus(Panel::Message, QString());
    return reply;
}

ReplyRecord TForm1::SendPoweredCommand(const QString &progress, quint8 group, quint8 command, quint16 p1,
                                       quint16 p2, quint16 p3, quint16 p4)
{
    // While power is off nothing is sent; the user is told and gets an empty reply.
    if (!m_state.PowerOn) {
        m_prompts->information(QStringLiteral(
            "System is Power Off, please turn it on first.\r\nOr click [Display Status] button on [General] "
            "page to refresh Power Status if unit is Power On."));
        return ReplyRecord{};
    }
    return SendCommand(progress, group, command, p1, p2, p3, p4);
}

bool TForm1::ensureConnected()
{
    // One connect attempt through the connect button's handler; the result is whether the link is
    // connected afterwards.
    if (!m_link->Connected())
        m_general->btnConnectClick();
    return m_link->Connected();
}

void TForm1::pause(int ms) const
{
    // The blink pauses hold the window still; long operations switch them off.
    if (ms > 0 && !m_state.QuietStatus)
        QThread::msleep(ulong(ms));
}

void TForm1::ShowStatus(int panel, const QString &text, bool blink)
{
    // Panels other than Status just take the text.
    if (panel != Panel::Status) {
        sb->setPanelText(panel, text);
        return;
    }
    // A plain status write resets the blink phase to true, so a later blink starts from the shown
    // state.
    if (!blink) {
        m_blinkPhase = true;
        sb->setStatus(text, m_blinkPhase, m_state.QuietStatus);
        return;
    }
    // When abort was requested, a blinking status is not written at all.
    if (m_flags.AbortRequested)
        return;
    const TimingProfile &t = TimingProfile::current();
    m_blinkPhase = true;
    sb->setStatus(text, m_blinkPhase, m_state.QuietStatus);
    pause(t.blinkPauseMs);
    // Each flip inverts the phase and pauses. With blinkFlips 4 the phases run true, false, true,
    // false, true, so the text ends shown after five pauses. An odd count ends with the phase
    // false.
    for (int i = 0; i < t.blinkFlips; ++i) {
        m_blinkPhase = !m_blinkPhase;
        sb->setStatus(text, m_blinkPhase, m_state.QuietStatus);
        pause(t.blinkPauseMs);
    }
}

void TForm1::statusLine(const QString &text, bool replaceRebootLine)
{
    // The reboot lines go to the page whose upgrade waits for the matrix.
    QPlainTextEdit *pane = m_legacyUpgrade->upgrading() ? mmoMessage : mmoMessageUpgrade;
    pane->setCursorWidth(0);
    QTextDocument *doc = pane->document();
    const QTextBlock last = doc->lastBlock();
    // The last line is replaced only when asked to and when it holds "System rebooting"; otherwise
    // the text is appended.
    if (replaceRebootLine && last.text().contains(QLatin1String("System rebooting"))) {
        QTextCursor cursor(last);
        cursor.select(QTextCursor::BlockUnderCursor);
        // Moving to the block start drops the earlier selection. The selection then spans only the
        // block's text, so the replacement keeps the line break before it.
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(text);
    } else {
        pane->appendPlainText(text);
    }
    // repaint paints at once instead of waiting for the event loop.
    pane->repaint();
}

void TForm1::linkEvent(const LinkEvent &event)
{
    switch (event.id) {
    case LinkEventId::LinkTimeout:
    case LinkEventId::LinkDataInvalid:
    case LinkEventId::LinkAccessFailed:
    case LinkEventId::LinkSendFailed:
    case LinkEventId::LinkCloseFailed:
        // All five failures blink the status text. A timeout also sets TimedOut, and a close
        // failure also marks the link unhealthy.
        if (event.id == LinkEventId::LinkTimeout)
            m_flags.TimedOut = true;
        if (event.id == LinkEventId::LinkCloseFailed) {
            m_flags.LinkHealthy = false;
            // The transport's own reason stays at hand as the panel's hint.
            sb->setStatusToolTip(event.text);
        }
        ShowStatus(Panel::Status, linkEventStatusText(event, *m_link), true);
        ShowStatus(Panel::Message, QString());
        break;
    case LinkEventId::PartWriteFailed:
        // The failed-write line goes to mmoMessage, and PartDeclined records the refusal.
        mmoMessage->appendPlainText(PartIdentity::writeFailedLine(event.wParam, event.lParam));
        m_flags.PartDeclined = true;
        break;
    case LinkEventId::PartProgress:
        // Progress goes to the legacy upgrade page while it is upgrading, otherwise to the upgrade
        // page.
        if (m_legacyUpgrade->upgrading())
            m_legacyUpgrade->partProgress(event.wParam, int(event.lParam));
        else
            m_upgradePage->partProgress(event.wParam, int(event.lParam));
        break;
    case LinkEventId::LinkStatusLine:
        // An lParam of 1 asks statusLine to replace a trailing "System rebooting" line.
        statusLine(event.text, event.lParam == 1);
        break;
    case LinkEventId::LanStatusText:
        // An lParam of 1 sends the text to the status panel; any other value goes to the search
        // dialog if it exists.
        if (event.lParam == 1)
            ShowStatus(Panel::Status, event.text);
        else if (m_frmSearch)
            m_frmSearch->searchText(event.text); // the dialog's event 3024
        break;
    case LinkEventId::LinkRxBytes:
    case LinkEventId::LinkTraceFrame:
    case LinkEventId::LinkTraceText:
    case LinkEventId::LinkTransferDone:
        // These events need nothing from the window.
        break;
    }
}
