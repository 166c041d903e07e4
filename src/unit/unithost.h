#pragma once

#include <QString>
#include <functional>
#include <optional>

class CommandChannel;
class TKvCOMControl;

// What reading a unit's boards, EDIDs and state needs from its host: the
// window (busy interlock, status bar, connect on demand) or the command line.
class UnitHost {
public:
    virtual ~UnitHost() = default;

    // SendCommand and SendPoweredCommand.
    virtual CommandChannel &commands() = 0;

    // One block transfer, shaped like SendCommand: refused while the window is
    // closing or another command runs, connects first when needed, shows the
    // progress text in the status panel and holds the busy interlock for the
    // whole transfer; then shows "Done" or failureText (blinking). Returns what
    // run returned, false when refused.
    virtual bool transfer(const QString &progress, const QString &failureText,
                          const std::function<bool(TKvCOMControl &)> &run) = 0;

    // Status panel.
    virtual void showStatus(const QString &text, bool blink = false) = 0;
    // QuietStatus: no blink pauses while a long read runs.
    virtual void setQuietStatus(bool on) = 0;

    // The power query into a flag of the caller's (the power glyph follows,
    // the window's PowerOn does not): on, off, or nothing without a valid reply.
    virtual std::optional<bool> queryPower() = 0;
};
