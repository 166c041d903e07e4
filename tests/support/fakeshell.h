#pragma once

#include "eventrecorder.h"
#include "kvcomcontrol.h"
#include "scriptedprompts.h"
#include "shellservices.h"

#include <QStringList>

// A window stand-in for page tests: a real link, scripted prompts, the busy
// interlock and power gate of the real window, and a status bar that only
// remembers what was written to it.
class FakeShell : public ShellServices, public LinkEventSink {
public:
    FakeShell();
    ~FakeShell() override;

    ReplyRecord SendCommand(const QString &progress, quint8 group, quint8 command, quint16 p1 = 0,
                            quint16 p2 = 0, quint16 p3 = 0, quint16 p4 = 0) override;
    ReplyRecord SendPoweredCommand(const QString &progress, quint8 group, quint8 command, quint16 p1 = 0,
                                   quint16 p2 = 0, quint16 p3 = 0, quint16 p4 = 0) override;
    using ShellServices::SendCommand;
    using ShellServices::SendPoweredCommand;
    void ShowStatus(int panel, const QString &text, bool blink = false) override;
    bool ensureConnected() override;
    TKvCOMControl &link() override { return *m_link; }
    LinkFlags &flags() override { return m_flags; }
    ShellState &state() override { return m_state; }
    Prompts &prompts() override { return promptsScript; }
    QString programFolder() const override { return folder; }
    QString portLabel(bool input, int n) const override;

    void linkEvent(const LinkEvent &event) override;

    // Points the link at a TCP peer (the virtual matrix) and connects.
    bool connectTcp(const QString &address);

    ScriptedPrompts promptsScript;
    EventRecorder events;       // every link event, in order
    QString panels[6];          // last text per status bar panel (1-5)
    QStringList statusHistory;  // every text written to the status panel
    QString folder;
    QString inputLabels[8];
    QString outputLabels[8];

private:
    LinkFlags m_flags;
    ShellState m_state;
    TKvCOMControl *m_link;
};
