/*
 * Adapts ShellServices to UpgradeHost by forwarding each call to the shell. The one exception is
 * setQuietStatus, which writes the QuietStatus flag of the shell's state directly.
 */
#pragma once

#include "shellservices.h"
#include "upgradehost.h"

// The window's services as the firmware upgrade needs them.
class ShellUpgradeHost : public UpgradeHost {
public:
    explicit ShellUpgradeHost(ShellServices &shell) : m_shell(shell) {}

    ReplyRecord SendCommand(const QString &progress, quint8 group, quint8 command, quint16 p1 = 0, quint16 p2 = 0,
                            quint16 p3 = 0, quint16 p4 = 0) override
    {
        return m_shell.SendCommand(progress, group, command, p1, p2, p3, p4);
    }
    ReplyRecord SendPoweredCommand(const QString &progress, quint8 group, quint8 command, quint16 p1 = 0,
                                   quint16 p2 = 0, quint16 p3 = 0, quint16 p4 = 0) override
    {
        return m_shell.SendPoweredCommand(progress, group, command, p1, p2, p3, p4);
    }
    using UpgradeHost::SendCommand;
    void ShowStatus(int panel, const QString &text, bool blink = false) override
    {
        m_shell.ShowStatus(panel, text, blink);
    }
    bool ensureConnected() override { return m_shell.ensureConnected(); }
    TKvCOMControl &link() override { return m_shell.link(); }
    LinkFlags &flags() override { return m_shell.flags(); }
    void setQuietStatus(bool on) override { m_shell.state().QuietStatus = on; }
    Prompts &prompts() override { return m_shell.prompts(); }

private:
    ShellServices &m_shell;
};
