#pragma once

#include <QString>

// Numbered outcomes the link reports to the window. Each is delivered
// synchronously: the link goes on only after the sink has handled it.
enum class LinkEventId : int {
    LinkRxBytes = 2024,
    LinkTraceFrame = 2025,
    LinkTimeout = 2026,
    LinkTraceText = 2028,
    LinkDataInvalid = 2029,
    LinkTransferDone = 2030,
    LinkAccessFailed = 2031,
    LinkCloseFailed = 2032,
    PartWriteFailed = 2034,
    PartProgress = 2035,
    LinkSendFailed = 2037,
    LinkStatusLine = 2038,
    LanStatusText = 2039,
};

struct LinkEvent {
    LinkEventId id;
    qint64 wParam = 0; // numeric argument; for text events see text
    qint64 lParam = 0;
    QString text;      // the text argument of trace, status-line and LAN events

    int number() const { return int(id); }
};

class LinkEventSink {
public:
    virtual ~LinkEventSink() = default;
    virtual void linkEvent(const LinkEvent &event) = 0;
    // Trace texts are built only when somebody reads them.
    virtual bool wantsTrace() const { return false; }
};

// Flags that belong to the window but that the link reads or writes. They are
// plain booleans on the one UI thread.
struct LinkFlags {
    bool CommandReady = true;    // busy interlock: true when no command runs
    bool AbortRequested = false; // closing confirmed: every wait and loop stops
    bool TimedOut = false;       // set on LinkTimeout, cleared at every reply wait
    bool PartDeclined = false;   // set on PartWriteFailed
    bool LinkHealthy = true;     // cleared on LinkCloseFailed
};
