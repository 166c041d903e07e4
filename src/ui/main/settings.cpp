// Settings.ini: read once when the window is first shown, rewritten at once,
// and rewritten when the window closes.
#include "mainwindow.h"

#include "constants.h"
#include "edidpage.h"
#include "porttagpage.h"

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
const QString SecInputCom = QStringLiteral("Tag of Input - COM");
const QString SecOutputCom = QStringLiteral("Tag of Output - COM");
const QString SecInputTcp = QStringLiteral("Tag of Input - TCP:");
const QString SecOutputTcp = QStringLiteral("Tag of Output - TCP:");
const QString SecEdid = QStringLiteral("EDID setting");
const QString MacDefaults[3] = {QStringLiteral("18"), QStringLiteral("98"), QStringLiteral("66")};

QString inputSection(TKvCOMControl::TControlMode mode, const QString &mac)
{
    return mode == TKvCOMControl::cmCOM ? SecInputCom : SecInputTcp + mac;
}

QString outputSection(TKvCOMControl::TControlMode mode, const QString &mac)
{
    return mode == TKvCOMControl::cmCOM ? SecOutputCom : SecOutputTcp + mac;
}

} // namespace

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
    m_ini.load();
    GeneralPage &g = *m_general;

    if (m_ini.readBool(SecControlMode, QStringLiteral("Mode"), true)) {
        g.rbLANMode->setChecked(true);
        g.rbLANModeClick();
    } else {
        g.rbCOMMode->setChecked(true);
        g.rbCOMModeClick();
    }

    m_link->setComPort(m_ini.readString(SecComPort, QStringLiteral("Name")));
    // A rate other than the two offered leaves the list without a selection.
    g.cbBRList->setCurrentIndex(g.cbBRList->findText(m_ini.readString(SecComPort, QStringLiteral("Baudrate"),
                                                                      QStringLiteral("57600"))));

    for (const QString &entry : m_ini.sectionValues(SecTcpDeviceList))
        g.addDeviceEntry(entry);
    const int saved = g.cbLANDevice->findText(m_ini.readString(SecTcpDevice, QStringLiteral("Name")), Qt::MatchExactly);
    if (saved >= 0)
        g.cbLANDevice->setCurrentIndex(saved);
    else
        g.cbLANDevice->setCurrentIndex(g.cbLANDevice->count() > 0 ? 0 : -1);
    g.cbLANDeviceChange();

    const int port = g.cbCOMList->findText(m_link->ComPort(), Qt::MatchExactly);
    if (port >= 0)
        g.cbCOMList->setCurrentIndex(port);
    else if (g.cbCOMList->count() > 0)
        g.cbCOMList->setCurrentIndex(0);

    LoadPortLabels(m_link->ControlMode(), m_state.CurrentDeviceMac);

    m_edidPage->BuildPortLists();
    for (const auto &[key, list] : edidLists()) {
        const int at = list->findText(m_ini.readString(SecEdid, key), Qt::MatchExactly);
        list->setCurrentIndex(at >= 0 ? at : (list->count() > 0 ? 0 : -1));
    }
    m_edidPage->saveEdidPath()->clear();
    m_edidPage->openEdidPath()->clear();
    g.cbDisplayTag->setChecked(true);
    for (int i = 0; i < 3; ++i)
        m_macPrefix[i] = m_ini.readString(SecMacBytes, QStringLiteral("MAC ID B%1").arg(i + 1), MacDefaults[i]);
}

void TForm1::SaveSettings()
{
    GeneralPage &g = *m_general;
    m_ini.writeString(SecWarning, QStringLiteral("NOTE"), QStringLiteral("DON'T MODIFY THIS FILE MANUALLY!"));
    m_ini.writeBool(SecControlMode, QStringLiteral("Mode"), g.rbLANMode->isChecked());
    if (!g.cbCOMList->currentText().isEmpty())
        m_ini.writeString(SecComPort, QStringLiteral("Name"), g.cbCOMList->currentText());
    m_ini.writeString(SecComPort, QStringLiteral("Baudrate"), g.cbBRList->currentText());
    if (!g.cbLANDevice->currentText().isEmpty())
        m_ini.writeString(SecTcpDevice, QStringLiteral("Name"), g.cbLANDevice->currentText());
    m_ini.eraseSection(SecTcpDeviceList);
    const QStringList devices = g.deviceEntries();
    for (int i = 0; i < devices.size(); ++i)
        m_ini.writeString(SecTcpDeviceList, QStringLiteral("Device No.%1").arg(i + 1), devices[i]);
    SavePortLabels(m_link->ControlMode(), m_state.CurrentDeviceMac);
    for (const auto &[key, list] : edidLists())
        m_ini.writeString(SecEdid, key, list->currentText());
    m_ini.writeString(SecEdid, QStringLiteral("Save EDID file"), m_edidPage->saveEdidPath()->text());
    m_ini.writeString(SecEdid, QStringLiteral("Open EDID file"), m_edidPage->openEdidPath()->text());
    m_ini.writeBool(QStringLiteral("Display tag"), QStringLiteral("Value"), g.cbDisplayTag->isChecked());
    for (int i = 0; i < 3; ++i)
        m_ini.writeString(SecMacBytes, QStringLiteral("MAC ID B%1").arg(i + 1), m_macPrefix[i]);
    QString failure;
    if (!m_ini.flush(&failure))
        ShowStatus(Panel::Message, QStringLiteral("Settings not saved: ") + failure);
}

void TForm1::LoadPortLabels(TKvCOMControl::TControlMode mode, const QString &mac)
{
    const QString in = inputSection(mode, mac);
    const QString out = outputSection(mode, mac);
    for (int n = 1; n <= 8; ++n) {
        m_portTags->setLabel(true, n, m_ini.readString(in, QStringLiteral("In %1").arg(n)));
        m_portTags->setLabel(false, n, m_ini.readString(out, QStringLiteral("Out %1").arg(n)));
    }
}

void TForm1::SavePortLabels(TKvCOMControl::TControlMode mode, const QString &mac)
{
    if (mode == TKvCOMControl::cmCOM || mac != Constants::NoDeviceMac) {
        const QString in = inputSection(mode, mac);
        const QString out = outputSection(mode, mac);
        for (int n = 1; n <= 8; ++n) {
            m_ini.writeString(in, QStringLiteral("In %1").arg(n), m_portTags->label(true, n));
            m_ini.writeString(out, QStringLiteral("Out %1").arg(n), m_portTags->label(false, n));
        }
    }
    PruneLabelSections();
}

void TForm1::PruneLabelSections()
{
    for (const QString &section : m_ini.sections()) {
        if (!section.contains(QLatin1String("Tag of")))
            continue;
        bool empty = true;
        for (const QString &value : m_ini.sectionValues(section))
            if (!value.trimmed().isEmpty())
                empty = false;
        if (empty)
            m_ini.eraseSection(section);
    }
}
