// Device status and power on the General page.
#include "generalpage.h"

#include "devicequeries.h"
#include "prompts.h"
#include "shellservices.h"

#include <QLabel>
#include <QPushButton>

// Returns true whenever the device answered, with destination set to its power state. With no
// reply, destination is forced false, the glyph shows undetermined and false is returned.
bool GeneralPage::QueryPower(bool &destination)
{
    switch (DeviceQueries::queryPower(m_shell)) {
    case DeviceQueries::Power::On:
        setPowerGlyph(Glyphs::Power::On);
        destination = true;
        return true;
    case DeviceQueries::Power::Off:
        setPowerGlyph(Glyphs::Power::Off);
        destination = false;
        return true;
    case DeviceQueries::Power::NoReply:
        break;
    }
    setPowerGlyph(Glyphs::Power::Undetermined);
    destination = false;
    return false;
}

// Always returns true. The power state and glyph are read back only when the switch succeeded;
// otherwise state.PowerOn keeps its old value.
bool GeneralPage::SetPower(bool on)
{
    m_shell.ShowStatus(Panel::Message, QString());
    if (DeviceQueries::switchPower(m_shell, on))
        QueryPower(m_shell.state().PowerOn);
    return true;
}

void GeneralPage::bbPowerClick()
{
    ShellState &state = m_shell.state();
    if (!QueryPower(state.PowerOn))
        return;
    // The toggle uses the state just read. Afterwards state.PowerOn holds the re-read value, so
    // the message reports the state after the attempt; for example, a failed switch-on from off
    // still shows "Matrix Power Off".
    SetPower(!state.PowerOn);
    if (state.PowerOn) {
        ShowDeviceInfo();
        m_shell.ShowStatus(Panel::Message, QStringLiteral("Matrix Power On"));
    } else {
        m_shell.ShowStatus(Panel::Message, QStringLiteral("Matrix Power Off"));
    }
}

// Returns false only when the power query gets no reply; a device that is off yields true after
// the prompt, with the labels untouched.
bool GeneralPage::ShowDeviceInfo()
{
    ShellState &state = m_shell.state();
    if (!QueryPower(state.PowerOn))
        return false;
    if (!state.PowerOn) {
        m_shell.prompts().information(
            QStringLiteral("System is Power Off, please turn it on first to refresh more status."));
        return true;
    }
    // Nothing is shown until all three blocks have arrived.
    if (const auto info = DeviceQueries::readDeviceInfo(m_shell)) {
        lblDevice->setText(DeviceQueries::deviceText(*info));
        lblVersion->setText(DeviceQueries::versionText(*info));
    }
    return true;
}

int GeneralPage::QueryWorkMode()
{
    return DeviceQueries::queryWorkMode(m_shell);
}

void GeneralPage::ResetDeviceInfoLabels()
{
    lblDevice->setText(QStringLiteral(" Device: Not known"));
    lblVersion->setText(QStringLiteral("Version: Not known"));
}
