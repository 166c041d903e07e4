/*
 * Builds the input/output settings page as four group boxes of per-port combo boxes and check
 * boxes, each wired through a lambda to a shared handler that receives its 1-based port. A handler
 * does nothing unless the shell state marks controls live and the port is in range. Otherwise it
 * sends the control's value through InOut and, except for the Auto box, reads that port back so
 * the controls show what the device holds. Read-backs go through refresh, which runs one per-port
 * reader for a single port or for every port in order. The show handler chains all four read-backs
 * when power is on.
 */
#include "inoutsettingspage.h"

#include "settingspagekit.h"
#include "shellservices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace SettingsPageKit;

namespace {

constexpr int Ports = InOut::Ports;

// Turns a 1-based port into an array index: port 1 is element 0. Callers must pass 1..Ports, since
// port 0 would wrap around to a huge size_t.
size_t at(int port)
{
    return size_t(port - 1);
}

bool validPort(int port)
{
    return port >= 1 && port <= Ports;
}

QLabel *portLabel(const QString &kind, int n)
{
    return new QLabel(QStringLiteral("%1 %2").arg(kind).arg(n));
}

} // namespace

InOutSettingsPage::InOutSettingsPage(ShellServices &shell, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("tsInOutSetting"));
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->addWidget(buildVideoSource());
    auto *notes = new QVBoxLayout;
    notes->setSpacing(0);
    notes->addWidget(new QLabel(
        QStringLiteral("*[Auto] When priority video source is active this mode will automatically switch to this "
                       "input type. Should priority video source not be active the input will ")));
    notes->addWidget(new QLabel(QStringLiteral("  automatically revert to alternate video input type if connected.")));
    page->addLayout(notes);

    auto *row = new QHBoxLayout;
    row->addWidget(buildInputAudio());
    row->addWidget(buildOutputAudio());
    auto *delay = new QVBoxLayout;
    delay->addWidget(buildAudioDelay());
    delay->setSpacing(0);
    delay->addWidget(new QLabel(QStringLiteral("*For Analog L/R and coaxial")));
    delay->addWidget(new QLabel(QStringLiteral("  digital outputs only.")));
    delay->addStretch(1);
    row->addLayout(delay);
    row->addStretch(1);
    page->addLayout(row);
    page->addStretch(1);
}

QGroupBox *InOutSettingsPage::buildVideoSource()
{
    gbVideoSource = named(new QGroupBox(QStringLiteral(
                              " Priority Video Input Source (When using both HDMI and HDBaseT inputs types the "
                              "selection below will prioritize video source type when switching.)")),
                          QStringLiteral("gbVideoSource"));
    auto *grid = new QGridLayout(gbVideoSource);
    for (int n = 1; n <= Ports; ++n) {
        QComboBox *list = SettingsPageKit::list(InOut::videoSourceItems(),
                                                QStringLiteral("cbVideoSourceInput%1").arg(n), n, InOut::ItemHdmi);
        auto *autoBox = tagged(new QCheckBox(QStringLiteral("Auto")), QStringLiteral("cbVideoSourceAuto%1").arg(n), n);
        cbVideoSourceInput[at(n)] = list;
        cbVideoSourceAuto[at(n)] = autoBox;
        const int column = n - 1;
        grid->addWidget(portLabel(QStringLiteral("Input"), n), 0, column);
        grid->addWidget(list, 1, column);
        grid->addWidget(autoBox, 2, column);
        // The lambdas capture n by value, so every control calls the shared handler with its own
        // port. QComboBox::activated and QAbstractButton::clicked fire only on user action, not on
        // setCurrentIndex or setChecked, so read-backs that move these controls send nothing.
        connect(list, &QComboBox::activated, this, [this, n] { cbVideoSourceInput1Change(n); });
        connect(autoBox, &QCheckBox::clicked, this, [this, n] { cbVideoSourceAuto1Click(n); });
    }
    return gbVideoSource;
}

QGroupBox *InOutSettingsPage::buildInputAudio()
{
    gbInputAudio = named(new QGroupBox(QStringLiteral("Audio Source for HDMI/HDBaseT Outputs")),
                         QStringLiteral("gbInputAudio"));
    auto *grid = new QGridLayout(gbInputAudio);
    for (int n = 1; n <= Ports; ++n) {
        QComboBox *list =
            SettingsPageKit::list(InOut::inputAudioItems(), QStringLiteral("cbAudioSourceInput%1").arg(n), n, 0);
        cbAudioSourceInput[at(n)] = list;
        grid->addWidget(portLabel(QStringLiteral("Input"), n), n - 1, 0);
        grid->addWidget(list, n - 1, 1);
        connect(list, &QComboBox::activated, this, [this, n] { cbAudioSourceInput1Change(n); });
    }
    return gbInputAudio;
}

QGroupBox *InOutSettingsPage::buildOutputAudio()
{
    gbOutputAudio = named(new QGroupBox(QStringLiteral("Audio Source for Analogue L/R + Coaxial Digital Outputs")),
                          QStringLiteral("gbOutputAudio"));
    auto *grid = new QGridLayout(gbOutputAudio);
    // Every port list holds the numbers "1" to Ports; item i stands for port i + 1, since
    // sendOutputAudio adds one to the index.
    QStringList ports;
    for (int k = 1; k <= Ports; ++k)
        ports << QString::number(k);
    for (int n = 1; n <= Ports; ++n) {
        QComboBox *audio = SettingsPageKit::list(InOut::outputAudioItems(),
                                                 QStringLiteral("cbAudioSourceOutput%1").arg(n), n, 1);
        QComboBox *index = SettingsPageKit::list(ports, QStringLiteral("cbAudioSourceIndex%1").arg(n), n, n - 1);
        cbAudioSourceOutput[at(n)] = audio;
        cbAudioSourceIndex[at(n)] = index;
        grid->addWidget(portLabel(QStringLiteral("Output"), n), n - 1, 0);
        grid->addWidget(audio, n - 1, 1);
        grid->addWidget(index, n - 1, 2);
        connect(audio, &QComboBox::activated, this, [this, n] { cbAudioSourceOutput1Change(n); });
        connect(index, &QComboBox::activated, this, [this, n] { cbAudioSourceIndex1Change(n); });
    }
    return gbOutputAudio;
}

QGroupBox *InOutSettingsPage::buildAudioDelay()
{
    gbAudioDelay = named(new QGroupBox(QStringLiteral("Output Audio Delay ")), QStringLiteral("gbAudioDelay"));
    auto *grid = new QGridLayout(gbAudioDelay);
    for (int n = 1; n <= Ports; ++n) {
        QComboBox *list =
            SettingsPageKit::list(InOut::audioDelayItems(), QStringLiteral("cbAudioDelayOutput%1").arg(n), n, 0);
        cbAudioDelayOutput[at(n)] = list;
        grid->addWidget(portLabel(QStringLiteral("Output"), n), n - 1, 0);
        grid->addWidget(list, n - 1, 1);
        connect(list, &QComboBox::activated, this, [this, n] { cbAudioDelayOutput1Change(n); });
    }
    return gbAudioDelay;
}

bool InOutSettingsPage::live() const
{
    // Every handler checks this flag first, so nothing is sent while the shell marks the controls
    // as not live.
    return m_shell.state().ControlsLive;
}

// --- changes ---------------------------------------------------------------------

void InOutSettingsPage::cbVideoSourceInput1Change(int input)
{
    // Both video handlers send the Auto tick and the chosen source together, so a change to either
    // control also sends the other's current value.
    if (!live() || !validPort(input))
        return;
    InOut::setVideoSource(m_shell, input, cbVideoSourceAuto[at(input)]->isChecked(),
                          InOut::sourceCode(cbVideoSourceInput[at(input)]->currentIndex()));
    RefreshVideoSource(input);
}

void InOutSettingsPage::cbVideoSourceAuto1Click(int input)
{
    if (!live() || !validPort(input))
        return;
    // Unlike the list handler, no read-back follows a click on the Auto box.
    InOut::setVideoSource(m_shell, input, cbVideoSourceAuto[at(input)]->isChecked(),
                          InOut::sourceCode(cbVideoSourceInput[at(input)]->currentIndex()));
}

void InOutSettingsPage::cbAudioSourceInput1Change(int input)
{
    if (!live() || !validPort(input))
        return;
    // The list is zero-based and the device code one-based: the third item (index 2) sends code 3,
    // and readInputAudio subtracts the one again.
    InOut::setInputAudio(m_shell, input, quint16(cbAudioSourceInput[at(input)]->currentIndex() + 1));
    RefreshInputAudio(input);
}

void InOutSettingsPage::cbAudioSourceOutput1Change(int output)
{
    if (!live() || !validPort(output))
        return;
    // The port list only matters for items that take a port, so it is enabled or disabled to match
    // before the pair is sent.
    cbAudioSourceIndex[at(output)]->setEnabled(InOut::itemHasPort(cbAudioSourceOutput[at(output)]->currentIndex()));
    sendOutputAudio(output);
}

void InOutSettingsPage::cbAudioSourceIndex1Change(int output)
{
    if (!live() || !validPort(output))
        return;
    sendOutputAudio(output);
}

void InOutSettingsPage::sendOutputAudio(int output)
{
    // Callers have already checked the port. The code combines the item index with the 1-based
    // port: item index 2 with the port list on "4" (index 3) calls outputAudioCode(2, 4).
    // readOutputAudio splits the code again through InOut::outputAudio.
    const quint16 code = InOut::outputAudioCode(cbAudioSourceOutput[at(output)]->currentIndex(),
                                                cbAudioSourceIndex[at(output)]->currentIndex() + 1);
    InOut::setOutputAudio(m_shell, output, code);
    RefreshOutputAudio(output);
}

void InOutSettingsPage::cbAudioDelayOutput1Change(int output)
{
    if (!live() || !validPort(output))
        return;
    // The delay is sent as the raw list index and read back the same way, with no offset.
    InOut::setAudioDelay(m_shell, output, quint16(cbAudioDelayOutput[at(output)]->currentIndex()));
    RefreshAudioDelay(output);
}

// --- read-backs ------------------------------------------------------------------

bool InOutSettingsPage::refresh(int port, bool (InOutSettingsPage::*one)(int))
{
    ControlsPaused paused(m_shell.state());
    // A single port outside 1..Ports returns false without asking the device.
    if (port != AllPorts)
        return validPort(port) && (this->*one)(port);
    // For AllPorts the ports are read in order, and the first missing reply ends the run: if port
    // 3 gets no reply, ports 4 onward are not read and the call returns false.
    for (int n = 1; n <= Ports; ++n)
        if (!(this->*one)(n))
            return false;
    return true;
}

bool InOutSettingsPage::RefreshVideoSource(int port)
{
    return refresh(port, &InOutSettingsPage::readVideoSource);
}

bool InOutSettingsPage::RefreshInputAudio(int port)
{
    return refresh(port, &InOutSettingsPage::readInputAudio);
}

bool InOutSettingsPage::RefreshOutputAudio(int port)
{
    return refresh(port, &InOutSettingsPage::readOutputAudio);
}

bool InOutSettingsPage::RefreshAudioDelay(int port)
{
    return refresh(port, &InOutSettingsPage::readAudioDelay);
}

bool InOutSettingsPage::readVideoSource(int input)
{
    // An empty reply means the device did not answer. The controls are left untouched, and the
    // false ends any all-ports run.
    const auto reply = InOut::readVideoSource(m_shell, input);
    if (!reply)
        return false;
    cbVideoSourceAuto[at(input)]->setChecked(reply->autoCode == InOut::AutoOn);
    // sourceItem turns the device's source code into a list index; an index the list does not have
    // leaves it as it is.
    selectIfValid(cbVideoSourceInput[at(input)], InOut::sourceItem(reply->code));
    return true;
}

bool InOutSettingsPage::readInputAudio(int input)
{
    const auto code = InOut::readInputAudio(m_shell, input);
    if (!code)
        return false;
    // A code the list does not have leaves it as it is.
    selectIfValid(cbAudioSourceInput[at(input)], int(*code) - 1);
    return true;
}

bool InOutSettingsPage::readOutputAudio(int output)
{
    const auto code = InOut::readOutputAudio(m_shell, output);
    if (!code)
        return false;
    // A code that outputAudio cannot decode leaves both lists as they are, yet still counts as a
    // reply.
    if (const auto audio = InOut::outputAudio(*code)) {
        cbAudioSourceOutput[at(output)]->setCurrentIndex(audio->item);
        // This follows the same rule as cbAudioSourceOutput1Change: the port list is enabled only
        // for items that take a port, and only then moved to the reply's port minus one.
        const bool hasPort = InOut::itemHasPort(audio->item);
        if (hasPort)
            cbAudioSourceIndex[at(output)]->setCurrentIndex(audio->port - 1);
        cbAudioSourceIndex[at(output)]->setEnabled(hasPort);
    }
    return true;
}

bool InOutSettingsPage::readAudioDelay(int output)
{
    const auto index = InOut::readAudioDelay(m_shell, output);
    if (!index)
        return false;
    selectIfValid(cbAudioDelayOutput[at(output)], int(*index));
    return true;
}

void InOutSettingsPage::tsInOutSettingShow()
{
    // With the power off nothing is read, and the controls keep their last values.
    if (!m_shell.state().PowerOn)
        return;
    // Each read-back runs only when the one before it came through.
    static_cast<void>(RefreshVideoSource(AllPorts) && RefreshInputAudio(AllPorts) && RefreshOutputAudio(AllPorts)
                      && RefreshAudioDelay(AllPorts));
}
