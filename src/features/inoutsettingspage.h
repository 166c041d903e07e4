#pragma once

#include "inoutsettings.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class ShellServices;

// The "Input/Output Settings" page `tsInOutSetting`: per input the priority
// video source, automatic switching and the audio that goes with its video;
// per output the source and delay of its analogue and coaxial audio. Changes
// are sent at once and read back; showing the page reads everything back.
class InOutSettingsPage : public QWidget {
    Q_OBJECT
public:
    using Row = std::array<QComboBox *, InOut::Ports>;

    explicit InOutSettingsPage(ShellServices &shell, QWidget *parent = nullptr);

    void tsInOutSettingShow();

    // Handlers, by the port of the control.
    void cbVideoSourceInput1Change(int input);
    void cbVideoSourceAuto1Click(int input);
    void cbAudioSourceInput1Change(int input);
    void cbAudioSourceOutput1Change(int output);
    void cbAudioSourceIndex1Change(int output);
    void cbAudioDelayOutput1Change(int output);

    // Read-backs of one port, or of all (SettingsPageKit::AllPorts), which stop
    // at the first reply that does not come. True when every reply came.
    bool RefreshVideoSource(int port);
    bool RefreshInputAudio(int port);
    bool RefreshOutputAudio(int port);
    bool RefreshAudioDelay(int port);

    QGroupBox *gbVideoSource = nullptr;
    QGroupBox *gbInputAudio = nullptr;
    QGroupBox *gbOutputAudio = nullptr;
    QGroupBox *gbAudioDelay = nullptr;
    Row cbVideoSourceInput{};
    std::array<QCheckBox *, InOut::Ports> cbVideoSourceAuto{};
    Row cbAudioSourceInput{};
    Row cbAudioSourceOutput{};
    Row cbAudioSourceIndex{};
    Row cbAudioDelayOutput{};

private:
    QGroupBox *buildVideoSource();
    QGroupBox *buildInputAudio();
    QGroupBox *buildOutputAudio();
    QGroupBox *buildAudioDelay();
    bool live() const;
    void sendOutputAudio(int output);
    // Runs one port's read-back, or all eight in turn, with the controls paused.
    bool refresh(int port, bool (InOutSettingsPage::*one)(int));
    bool readVideoSource(int input);
    bool readInputAudio(int input);
    bool readOutputAudio(int output);
    bool readAudioDelay(int output);

    ShellServices &m_shell;
};
