// Settings.ini: read once when the window is first shown, rewritten at once,
// and rewritten when the window closes.
#include "mainwindow.h"

#include "constants.h"
#include "edidpage.h"
#include "matrixcontrolpage.h"
#include "portlabels.h"
#include "porttagpage.h"
#include "presetstore.h"
#include "presettingedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace {

const QString SecWarning = QStringLiteral("WARNING");
const QString SecControlMode = QStringLiteral("Control mode");
const QString SecComPort = QStringLiteral("COM port");
const QString SecTcpDevice = QStringLiteral("TCP control device");
const QString SecTcpDeviceList = QStringLiteral("TCP control device list");
const QString SecMacBytes = QStringLiteral("MAC ID Bytes");
const QString SecEdid = QStringLiteral("EDID setting");
// Defaults for the three MAC ID bytes when the file has no such key.
const QString MacDefaults[3] = {QStringLiteral("18"), QStringLiteral("98"), QStringLiteral("66")};

} // namespace

// Load and save both walk this list, so each key is always paired with the same combo box.
QList<QPair<QString, QComboBox *>> TForm1::edidLists() const
{
    // The six EDID selections the file keeps, in the order they are written;
    // the double spaces belong to the names.
    return {
        {QStringLiteral("EDID mode"), m_edidPage->edidModeList()},
        {QStringLiteral("In  of EDID mode"), m_edidPage->setModeInputList()},
        {QStringLiteral("Out  of Copy EDID"), m_edidPage->copyOutputList()},
        {QStringLiteral("In  of Copy EDID"), m_edidPage->copyInputList()},
        {QStringLiteral("Out  of Read EDID"), m_edidPage->readSourceList()},
        {QStringLiteral("In  of Download EDID"), m_edidPage->downloadTargetList()},
    };
}

void TForm1::LoadSettings()
{
    // The file is re-read before any value is taken from it.
    m_ini.load();
    GeneralPage &g = *m_general;

    // A missing Mode reads as true, which selects LAN mode. The chosen mode's click handler then
    // runs as if the user had picked it.
    if (m_ini.readBool(SecControlMode, QStringLiteral("Mode"), true)) {
        g.rbLANMode->setChecked(true);
        g.rbLANModeClick();
    } else {
        g.rbCOMMode->setChecked(true);
        g.rbCOMModeClick();
    }

    // The saved port name goes to the link first; the COM list is matched against the link's port
    // further down.
    m_link->setComPort(m_ini.readString(SecComPort, QStringLiteral("Name")));
    // A rate other than the two offered leaves the list without a selection.
    g.cbBRList->setCurrentIndex(g.cbBRList->findText(m_ini.readString(SecComPort, QStringLiteral("Baudrate"),
                                                                      QStringLiteral("57600"))));

    for (const QString &entry : m_ini.sectionValues(SecTcpDeviceList))
        g.addDeviceEntry(entry);
    // The saved device name must match exactly. Otherwise the first entry is selected, or -1 when
    // the list is empty.
    const int saved = g.cbLANDevice->findText(m_ini.readString(SecTcpDevice, QStringLiteral("Name")), Qt::MatchExactly);
    if (saved >= 0)
        g.cbLANDevice->setCurrentIndex(saved);
    else
        g.cbLANDevice->setCurrentIndex(g.cbLANDevice->count() > 0 ? 0 : -1);
    // This runs before the labels are loaded for m_state.CurrentDeviceMac.
    g.cbLANDeviceChange();

    // An unknown port falls back to the first entry; an empty list is left with no selection.
    const int port = g.cbCOMList->findText(m_link->ComPort(), Qt::MatchExactly);
    if (port >= 0)
        g.cbCOMList->setCurrentIndex(port);
    else if (g.cbCOMList->count() > 0)
        g.cbCOMList->setCurrentIndex(0);

    // Labels are kept per interface: one set for COM, and for LAN one set per device MAC.
    LoadPortLabels(m_link->ControlMode(), m_state.CurrentDeviceMac);

    m_matrixControl->setPresets(PresetStore::load(m_ini));
    frmPreSettingEdit->setNames(true, PresetStore::loadNames(m_ini, true));
    frmPreSettingEdit->setNames(false, PresetStore::loadNames(m_ini, false));

    // The port lists must be built before the saved selections can be found in them.
    m_edidPage->BuildPortLists();
    for (const auto &[key, list] : edidLists()) {
        const int at = list->findText(m_ini.readString(SecEdid, key), Qt::MatchExactly);
        list->setCurrentIndex(at >= 0 ? at : (list->count() > 0 ? 0 : -1));
    }
    // Both EDID file paths start empty on each load; the saved paths are not read back.
    m_edidPage->saveEdidPath()->clear();
    m_edidPage->openEdidPath()->clear();
    // Display tags always start checked; the saved "Display tag" value is not read here.
    g.cbDisplayTag->setChecked(true);
    for (int i = 0; i < 3; ++i)
        m_macPrefix[i] = m_ini.readString(SecMacBytes, QStringLiteral("MAC ID B%1").arg(i + 1), MacDefaults[i]);
}

void TForm1::SaveSettings()
{
    GeneralPage &g = *m_general;
    m_ini.writeString(SecWarning, QStringLiteral("NOTE"), QStringLiteral("DON'T MODIFY THIS FILE MANUALLY!"));
    m_ini.writeBool(SecControlMode, QStringLiteral("Mode"), g.rbLANMode->isChecked());
    // An empty port or device name leaves the stored name as it was.
    if (!g.cbCOMList->currentText().isEmpty())
        m_ini.writeString(SecComPort, QStringLiteral("Name"), g.cbCOMList->currentText());
    m_ini.writeString(SecComPort, QStringLiteral("Baudrate"), g.cbBRList->currentText());
    if (!g.cbLANDevice->currentText().isEmpty())
        m_ini.writeString(SecTcpDevice, QStringLiteral("Name"), g.cbLANDevice->currentText());
    // The list section is erased and rewritten from 1, so removed devices do not linger. Three
    // devices become Device No.1 to Device No.3.
    m_ini.eraseSection(SecTcpDeviceList);
    const QStringList devices = g.deviceEntries();
    for (int i = 0; i < devices.size(); ++i)
        m_ini.writeString(SecTcpDeviceList, QStringLiteral("Device No.%1").arg(i + 1), devices[i]);
    // SavePortLabels flushes the file itself, so the file is flushed twice on each save.
    SavePortLabels(m_link->ControlMode(), m_state.CurrentDeviceMac);
    PresetStore::save(m_ini, m_matrixControl->presets());
    PresetStore::saveNames(m_ini, true, frmPreSettingEdit->names(true));
    PresetStore::saveNames(m_ini, false, frmPreSettingEdit->names(false));
    for (const auto &[key, list] : edidLists())
        m_ini.writeString(SecEdid, key, list->currentText());
    m_ini.writeString(SecEdid, QStringLiteral("Save EDID file"), m_edidPage->saveEdidPath()->text());
    m_ini.writeString(SecEdid, QStringLiteral("Open EDID file"), m_edidPage->openEdidPath()->text());
    m_ini.writeBool(QStringLiteral("Display tag"), QStringLiteral("Value"), g.cbDisplayTag->isChecked());
    for (int i = 0; i < 3; ++i)
        m_ini.writeString(SecMacBytes, QStringLiteral("MAC ID B%1").arg(i + 1), m_macPrefix[i]);
    QString failure;
    // A failed flush only shows in the message panel; nothing else reports it.
    if (!m_ini.flush(&failure))
        ShowStatus(Panel::Message, QStringLiteral("Settings not saved: ") + failure);
}

void TForm1::LoadPortLabels(TKvCOMControl::TControlMode mode, const QString &mac)
{
    // A COM mode loads the COM label set; any other mode loads the set for the given MAC.
    const PortLabels labels = PortLabels::load(m_ini, mode == TKvCOMControl::cmCOM, mac);
    for (int n = 1; n <= PortLabels::Ports; ++n) {
        m_portTags->setLabel(true, n, labels.label(true, n));
        m_portTags->setLabel(false, n, labels.label(false, n));
    }
    // Another interface or device: its labels wherever ports are listed.
    if (m_shown)
        m_edidPage->RefreshPortLists();
}

void TForm1::SavePortLabels(TKvCOMControl::TControlMode mode, const QString &mac)
{
    PortLabels labels;
    for (int n = 1; n <= PortLabels::Ports; ++n) {
        labels.setLabel(true, n, m_portTags->label(true, n));
        labels.setLabel(false, n, m_portTags->label(false, n));
    }
    PortLabels::save(m_ini, mode == TKvCOMControl::cmCOM, mac, labels);
    QString failure;
    if (!m_ini.flush(&failure))
        ShowStatus(Panel::Message, QStringLiteral("Settings not saved: ") + failure);
}

void TForm1::PruneLabelSections()
{
    PortLabels::prune(m_ini);
}
