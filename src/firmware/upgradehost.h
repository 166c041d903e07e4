#pragma once

#include "commandchannel.h"
#include "linkevents.h"
#include "messagepane.h"
#include "statuspanels.h"

#include <QString>

class Prompts;
class TKvCOMControl;

// What the firmware upgrade needs from the window it runs in (or from the
// command line standing in for one): commands under the busy interlock, the
// status bar, the link for the block transfers, the shared flags, and boxes.
class UpgradeHost : public CommandChannel {
public:
    // Status bar: Panel::Status may blink, Panel::Message is cleared often.
    virtual void ShowStatus(int panel, const QString &text, bool blink = false) = 0;
    // Runs the connect action once when the link is not connected; true when
    // it is connected afterwards.
    virtual bool ensureConnected() = 0;
    virtual TKvCOMControl &link() = 0;
    virtual LinkFlags &flags() = 0;
    // No blink pauses while set: long operations set it around their commands.
    virtual void setQuietStatus(bool on) = 0;
    virtual Prompts &prompts() = 0;
};

// Where the upgrade is; front ends show it, the command line names it when it
// is interrupted, the benchmark times the stages.
enum class UpgradeStage {
    Idle,
    Preparing,        // asking the boards what they are
    SendingPart,      // a firmware part is on the wire
    Rebooting,        // the matrix restarts after the parts
    ResettingSlaves,  // the slave boards restart before board information
    Settling,         // the fixed wait after that restart
    WritingBoardInfo, // board information goes to the boards
};

// What the upgrade shows besides the pane's lines: the gauge, the controls
// that are locked while it runs, and where it is.
class UpgradeView : public MessagePane {
public:
    virtual void clearPane() = 0;
    virtual void setGaugeCaption(const QString &caption) = 0;
    virtual void setGaugePosition(int percent) = 0;
    // The percentage the gauge last took from a part's progress; the next part
    // starts from nothing.
    virtual void forgetPartPercent() = 0;
    virtual void setControlsEnabled(bool on) { Q_UNUSED(on); }
    // detail: the part label, the board caption, ...; bytes: the image length
    // of a part about to be sent.
    virtual void stageChanged(UpgradeStage stage, const QString &detail, qint64 bytes)
    {
        Q_UNUSED(stage);
        Q_UNUSED(detail);
        Q_UNUSED(bytes);
    }
};
