#pragma once

#include "unithost.h"

#include <functional>

class ShellServices;

// The window as a unit host: commands and transfers under its busy interlock,
// its status bar, QuietStatus, and the General page's power query (glyph
// included) into a flag of the caller's.
class ShellUnitHost : public UnitHost {
public:
    using PowerQuery = std::function<std::optional<bool>()>;

    ShellUnitHost(ShellServices &shell, PowerQuery queryPower);

    CommandChannel &commands() override;
    bool transfer(const QString &progress, const QString &failureText,
                  const std::function<bool(TKvCOMControl &)> &run) override;
    void showStatus(const QString &text, bool blink = false) override;
    void setQuietStatus(bool on) override;
    std::optional<bool> queryPower() override;

private:
    ShellServices &m_shell;
    PowerQuery m_queryPower;
};
