// The window's part in the network module's exchanges: its dialogs, the
// device search and the configuration of the selected device's module.
#include "mainwindow.h"

#include "editlandialog.h"
#include "enteryesdialog.h"
#include "lanmodule.h"
#include "prompts.h"
#include "searchdialog.h"
#include "tcpmodulegroups.h"
#include "textutil.h"
#include "timing.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

// Both dialogs and the yes dialog are created once and reused for the whole run, so each later
// call only refills and re-runs them.
void TForm1::createModuleDialogs()
{
    // Created once, reused for the whole run.
    m_frmEditLAN = new TfrmEditLAN(*m_prompts, this);
    m_frmSearch = new TfrmSearch(*m_link, this);
    m_frmSearch->setPrompts(m_prompts);
    m_frmEnterYes = new TfrmEnterYes(this);
    // The TCP module's reset confirmation is answered by the yes dialog: true only when that
    // dialog is accepted, false on any other close.
    m_tcpModule->confirmReset = [this] { return m_frmEnterYes->exec() == QDialog::Accepted; };
    connect(m_general->btnSearchDevice, &QPushButton::clicked, this, [this] { btnSearchDeviceClick(); });
    connect(m_general->btnConfig, &QPushButton::clicked, this, [this] { btnConfigClick(); });
}

void TForm1::btnSearchDeviceClick()
{
    GeneralPage &g = *m_general;
    // A click while a search is still running does nothing, so a second search never starts on top
    // of the first.
    if (m_link->isSearching())
        return;
    // An open link first goes through the connect button's handler, before the link is put into
    // broadcast UDP mode for the search.
    if (m_link->Connected())
        g.btnConnectClick();
    ShowStatus(Panel::Status, QStringLiteral("Searching TCP control device ..."));
    ShowStatus(Panel::Message, QString());
    m_link->setUDPMode(TKvCOMControl::umBROADCAST);
    // The module list and the dialog's results are emptied first, so the dialog lists only the
    // answers to this search.
    m_link->clearModules();
    m_frmSearch->clearResults();

    const int result = m_frmSearch->exec();
    // Both mrYes and mrOK count as success; chosenEntry is asked with that same result to pick
    // which entry to select.
    if (result == TfrmSearch::mrYes || result == TfrmSearch::mrOK) {
        // Only entries with no exact match already in the list are added, so repeated searches
        // never duplicate a device.
        for (const QString &entry : m_frmSearch->results())
            if (g.cbLANDevice->findText(entry, Qt::MatchExactly) < 0)
                g.addDeviceEntry(entry);
        const QString chosen = m_frmSearch->chosenEntry(result);
        // An empty choice keeps the current selection, but cbLANDeviceChange still runs so the
        // page follows whatever is now selected.
        if (!chosen.isEmpty())
            g.cbLANDevice->setCurrentIndex(g.cbLANDevice->findText(chosen, Qt::MatchExactly));
        g.cbLANDeviceChange();
        ShowStatus(Panel::Status, QStringLiteral("Search TCP control device ok"));
    } else {
        ShowStatus(Panel::Status, QStringLiteral("Search TCP control device cancelled"));
    }
    ShowStatus(Panel::Message, QString());
    // The status text is cleared afterwards unless LAN mode is checked.
    if (!g.rbLANMode->isChecked())
        ShowStatus(Panel::Status, QString());
}

void TForm1::btnConfigClick()
{
    GeneralPage &g = *m_general;
    if (g.cbLANDevice->currentIndex() < 0) {
        m_prompts->information(QStringLiteral("TCP control deivce not found."));
        return;
    }
    if (m_link->Connected())
        g.btnConnectClick();
    ShowStatus(Panel::Status, QString());
    ShowStatus(Panel::Message, QString());

    const QString entry = g.cbLANDevice->currentText();
    ModuleProtocol::Mac mac{};
    // The MAC is parsed before the dialog opens; a bad one stops here with nothing sent.
    if (!ModuleProtocol::parseMac(m_state.CurrentDeviceMac, &mac)) {
        // A damaged entry names no module that could answer.
        m_prompts->error(QStringLiteral("MAC address not correct."));
        return;
    }
    m_frmEditLAN->fillFromEntry(entry, m_state.CurrentDeviceMac);
    // Field 6 of the entry is read before the dialog runs and decides whether the rebuilt entry is
    // marked same-subnet or cross-subnet.
    const bool sameSubnet = DeviceEntryField(entry, 6) == LanModule::SameSubnet;
    if (m_frmEditLAN->exec() != QDialog::Accepted) {
        ShowStatus(Panel::Status, QStringLiteral("Modify TCP configuration cancelled"));
        return;
    }

    const TKvCOMControl::TControlMode mode = m_link->ControlMode();
    // The interface controls are switched with true here and back with false after the switch;
    // both cases reach that second call, but the early returns above never get here.
    g.UpdateInterfaceControls(mode, true);
    ShowStatus(Panel::Status, QStringLiteral("Setting TCP control configuration ..."));
    ModuleProtocol::Addressing addressing = m_frmEditLAN->addressing();
    // The MAC from the selected entry replaces whatever the dialog holds, so the record is
    // addressed to the module that was chosen.
    addressing.mac = mac;
    const int result = m_link->ConfigureModule(ModuleProtocol::configRecord(addressing));
    // The settle delay runs whatever the result was.
    m_link->DelayTicks(TimingProfile::current().moduleSettleTicks);

    switch (result) {
    case LanModule::Accepted: {
        ShowStatus(Panel::Status, LanModule::configureStatusText(result, m_frmEditLAN->ipText()));
        const LanModule::DeviceEntry updated = LanModule::configuredEntry(
            addressing, m_link->moduleRecord(), sameSubnet ? LanModule::SameSubnet : LanModule::CrossSubnet);
        // The list keeps itself sorted: the new text takes its own place.
        g.cbLANDevice->removeItem(g.cbLANDevice->currentIndex());
        // The old text is removed and addDeviceEntry returns the index where the new text landed,
        // which then becomes the selection.
        g.cbLANDevice->setCurrentIndex(g.addDeviceEntry(updated.text()));
        g.cbLANDeviceChange();
        // The dialog's first three MAC fields become m_macPrefix, which SaveSettings writes under
        // "MAC ID Bytes".
        for (int i = 0; i < 3; ++i)
            m_macPrefix[i] = m_frmEditLAN->macField(i);
        break;
    }
    default:
        // Any result other than Accepted gets a blinking status line, and the message panel is
        // cleared.
        ShowStatus(Panel::Status, LanModule::configureStatusText(result, m_frmEditLAN->ipText()), true);
        ShowStatus(Panel::Message, QString());
        break;
    }

    g.UpdateInterfaceControls(mode, false);
    if (g.btnConfig->isEnabled() && generalPageActive())
        g.btnConfig->setFocus();
}
