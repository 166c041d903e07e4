#pragma once

#include "commandchannel.h"
#include "linkevents.h"
#include "statuspanels.h"

#include <QString>

class TKvCOMControl;
class Prompts;

// Window-wide state that pages read and write besides the link flags.
struct ShellState {
    bool PowerOn = false;        // last known power state of the matrix
    bool QuietStatus = false;    // long operations: no blink pauses, plain colours
    bool ApplyingStatus = false; // switch states being written into controls
    bool ControlsLive = true;    // false while a read-back fills controls
    QString CurrentDeviceMac = QStringLiteral("00-00-00-00-00-00");
};

// The services every page needs from the main window. A page receives this
// interface and never reaches into the window itself.
class ShellServices : public CommandChannel {
public:
    // SendCommand: one command under the busy interlock, connecting first when
    // needed. SendPoweredCommand: the same, refused with the power-off dialog
    // while the matrix is off.
    using CommandChannel::SendCommand;
    using CommandChannel::SendPoweredCommand;

    // Status bar: panel 1 connection, 2 status (may blink), 3 message, 4 clock.
    virtual void ShowStatus(int panel, const QString &text, bool blink = false) = 0;

    // Runs the Connect action once when the link is not connected; true when
    // the link is connected afterwards.
    virtual bool ensureConnected() = 0;

    virtual TKvCOMControl &link() = 0;
    virtual LinkFlags &flags() = 0;
    virtual ShellState &state() = 0;
    virtual Prompts &prompts() = 0;

    // Folder of the program, ending in "/"; base of Settings.ini and file dialogs.
    virtual QString programFolder() const = 0;

    // Port label of input or output n (1-8); empty when not set.
    virtual QString portLabel(bool input, int n) const = 0;
};
