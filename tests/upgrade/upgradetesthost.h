#pragma once

#include "eventrecorder.h"
#include "kvcomcontrol.h"
#include "scriptedprompts.h"
#include "upgradehost.h"

#include <QStringList>

// A window stand-in for the upgrade: the real link, the window's interlock and
// event reactions (time-out, declined part, failed open), scripted boxes, and a
// pane, gauge and status bar that remember what they were shown.
class TestUpgradeHost : public UpgradeHost, public LinkEventSink, public UpgradeView {
public:
    TestUpgradeHost();
    ~TestUpgradeHost() override;

    // UpgradeHost
    ReplyRecord SendCommand(const QString &progress, quint8 group, quint8 command, quint16 p1 = 0,
                            quint16 p2 = 0, quint16 p3 = 0, quint16 p4 = 0) override;
    ReplyRecord SendPoweredCommand(const QString &progress, quint8 group, quint8 command, quint16 p1 = 0,
                                   quint16 p2 = 0, quint16 p3 = 0, quint16 p4 = 0) override;
    using UpgradeHost::SendCommand;
    void ShowStatus(int panel, const QString &text, bool blink = false) override;
    bool ensureConnected() override;
    TKvCOMControl &link() override { return *m_link; }
    LinkFlags &flags() override { return m_flags; }
    void setQuietStatus(bool on) override;
    Prompts &prompts() override { return promptsScript; }

    // LinkEventSink
    void linkEvent(const LinkEvent &event) override;

    // UpgradeView
    void addLine(const QString &line) override;
    void clearPane() override { pane.clear(); }
    void setGaugeCaption(const QString &caption) override { gaugeCaptions << caption; }
    void setGaugePosition(int percent) override { gaugePositions << percent; }
    void forgetPartPercent() override { partPercent = 0; }
    void setControlsEnabled(bool on) override;
    void stageChanged(UpgradeStage stage, const QString &detail, qint64 bytes) override;

    bool connectTcp(const QString &address);
    bool connectSerial(const QString &path);

    ScriptedPrompts promptsScript;
    EventRecorder events;
    QStringList pane;          // the upgrade pane's lines
    QStringList declinedLines; // what the window writes into the legacy pane
    QStringList statusHistory; // every text written to the status panel
    QStringList blinking;      // the status texts that blinked
    QString panels[6];
    QStringList gaugeCaptions;
    QList<int> gaugePositions;
    int partPercent = 0;
    bool controlsEnabled = true;
    int lockCount = 0;         // times the controls were locked
    bool quiet = false;
    int quietMismatch = 0;     // quiet switched on twice or off twice in a row
    QList<UpgradeStage> stages;
    QStringList stageDetails;
    std::function<void()> onConnectAttempt;
    std::function<void(UpgradeStage, const QString &)> onStage;

private:
    LinkFlags m_flags;
    TKvCOMControl *m_link;
};
