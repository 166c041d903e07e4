/*
 * Implements UnitHost over ShellServices: it forwards commands, status text and QuietStatus, and
 * guards transfers with the shared CommandReady flag.
 */
#include "shellunithost.h"

#include "devicequeries.h"
#include "shellservices.h"

ShellUnitHost::ShellUnitHost(ShellServices &shell, PowerQuery queryPower)
    : m_shell(shell), m_queryPower(std::move(queryPower))
{
}

CommandChannel &ShellUnitHost::commands()
{
    return m_shell;
}

bool ShellUnitHost::transfer(const QString &progress, const QString &failureText,
                             const std::function<bool(TKvCOMControl &)> &run)
{
    LinkFlags &flags = m_shell.flags();
    if (flags.AbortRequested || !m_shell.ensureConnected())
        return false;
    if (!flags.CommandReady) {
        m_shell.ShowStatus(Panel::Message, QStringLiteral("In processing, command ignored"));
        return false;
    }
    m_shell.ShowStatus(Panel::Message, QString());
    m_shell.ShowStatus(Panel::Status, progress);
    // CommandReady stays false while run uses the link, so commands that check the flag are
    // refused meanwhile. An empty failureText leaves the progress text on the status panel.
    flags.CommandReady = false;
    const bool ok = run(m_shell.link());
    flags.CommandReady = true;
    if (ok)
        m_shell.ShowStatus(Panel::Status, QStringLiteral("Done"));
    else if (!failureText.isEmpty())
        m_shell.ShowStatus(Panel::Status, failureText, true);
    return ok;
}

void ShellUnitHost::showStatus(const QString &text, bool blink)
{
    m_shell.ShowStatus(Panel::Status, text, blink);
}

void ShellUnitHost::setQuietStatus(bool on)
{
    m_shell.state().QuietStatus = on;
}

std::optional<bool> ShellUnitHost::queryPower()
{
    // An injected query takes precedence. Otherwise a missing reply gives nothing, and any answer
    // but On gives false.
    if (m_queryPower)
        return m_queryPower();
    const DeviceQueries::Power power = DeviceQueries::queryPower(m_shell);
    if (power == DeviceQueries::Power::NoReply)
        return std::nullopt;
    return power == DeviceQueries::Power::On;
}
