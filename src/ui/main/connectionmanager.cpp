// The connection manager of the General page: interface mode, serial port
// list, network devices, connect and disconnect.
#include "generalpage.h"

#include "constants.h"
#include "shellservices.h"
#include "prompts.h"
#include "textutil.h"
#include "timing.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>

// Switches to the serial interface. An open link is closed first through btnConnectClick, so the
// close and its display happen under the old mode. Then the old interface's labels are cleared,
// the mode is set, the controls are enabled for COM, and the labels for COM and the current device
// are loaded.
void GeneralPage::rbCOMModeClick()
{
    TKvCOMControl &link = m_shell.link();
    m_shell.ShowStatus(Panel::Status, QString());
    if (link.Connected())
        btnConnectClick();
    m_labels.ClearPortLabels();
    link.setControlMode(TKvCOMControl::cmCOM);
    UpdateInterfaceControls(TKvCOMControl::cmCOM, false);
    m_labels.LoadPortLabels(TKvCOMControl::cmCOM, m_shell.state().CurrentDeviceMac);
}

// A click while the link is searching for devices is ignored, and mode, labels and controls stay
// as they were. Otherwise it works like rbCOMModeClick, except that it clears the message panel
// instead of the status panel.
void GeneralPage::rbLANModeClick()
{
    TKvCOMControl &link = m_shell.link();
    if (link.isSearching())
        return;
    if (link.Connected())
        btnConnectClick();
    m_labels.ClearPortLabels();
    link.setControlMode(TKvCOMControl::cmLAN);
    m_labels.LoadPortLabels(TKvCOMControl::cmLAN, m_shell.state().CurrentDeviceMac);
    m_shell.ShowStatus(Panel::Message, QString());
    UpdateInterfaceControls(TKvCOMControl::cmLAN, false);
}

// Toggles the link: a connected link is closed; otherwise the current mode's settings are applied
// and OpenLink is called. Either way the shown state is refreshed and the settle delay follows, so
// callers that use this only to disconnect also wait.
void GeneralPage::btnConnectClick()
{
    TKvCOMControl &link = m_shell.link();
    m_shell.ShowStatus(Panel::Status, QString());
    if (link.Connected()) {
        link.CloseLink();
    } else {
        if (link.ControlMode() == TKvCOMControl::cmCOM) {
            link.setComPort(cbCOMList->currentText());
            // Only these two texts change the rate; any other text, such as an empty selection,
            // leaves the link's rate as it was.
            if (cbBRList->currentText() == QLatin1String("57600"))
                link.setBaudRate(57600);
            else if (cbBRList->currentText() == QLatin1String("115200"))
                link.setBaudRate(115200);
            m_shell.ShowStatus(Panel::Status, QStringLiteral("Opening [") + link.ComPort() + QStringLiteral("] ..."));
        } else {
            m_shell.ShowStatus(Panel::Status, QStringLiteral("Connecting [") + link.DeviceIP() + QStringLiteral("] ..."));
        }
        // The button stays disabled while OpenLink runs and is enabled again whatever it returns.
        btnConnect->setEnabled(false);
        QString failure;
        if (!link.OpenLink(&failure)) {
            // Reported like a failed close: "Open COM [...] failed" or
            // "Connect ... failed"; the reason travels along for the hint.
            link.post(LinkEventId::LinkCloseFailed, link.Connected() ? 1 : 0, 0, failure);
        }
        btnConnect->setEnabled(true);
        // Focus moves only when the General page is the current tab, so a button on a hidden page
        // does not take it.
        if (m_labels.generalPageActive())
            btnConnect->setFocus();
    }
    showConnectionState();
    // On success the "Opening [...]" or "Connecting [...]" text is cleared from the status panel.
    if (link.Connected())
        m_shell.ShowStatus(Panel::Status, QString());
    // Blocks the calling thread for the profile's settle time after every open or close; zero or
    // less skips it.
    const int settle = TimingProfile::current().connectSettleMs;
    if (settle > 0)
        QThread::msleep(ulong(settle));
}

// m_shownConnected records what is on screen, so tmrTimer can notice a link that dropped while the
// display still shows it connected. Example: connected over COM3, the panel reads "Connected:
// COM3"; in LAN mode the device IP follows instead.
void GeneralPage::showConnectionState()
{
    TKvCOMControl &link = m_shell.link();
    const bool connected = link.Connected();
    m_shownConnected = connected;
    cbCOMList->setEnabled(!connected);
    cbBRList->setEnabled(!connected);
    imgOpen->setVisible(connected);
    imgClose->setVisible(!connected);
    btnConnect->setText(connected ? QStringLiteral("&Disconnect") : QStringLiteral("&Connect"));
    QString panel = QStringLiteral("Disconnect");
    if (connected)
        panel = QStringLiteral("Connected: ")
            + (link.ControlMode() == TKvCOMControl::cmCOM ? link.ComPort() : link.DeviceIP());
    m_shell.ShowStatus(Panel::Connection, panel);
}

void GeneralPage::UpdateInterfaceControls(TKvCOMControl::TControlMode mode, bool locked)
{
    // locked turns off both interface groups and the mode selection. Example: cmCOM with locked
    // false enables the COM group and mode selection and disables the LAN widgets; cmLAN with
    // locked true disables all of them.
    const bool lan = mode == TKvCOMControl::cmLAN && !locked;
    const bool com = mode == TKvCOMControl::cmCOM && !locked;
    for (QWidget *w : {static_cast<QWidget *>(gbLANMode), static_cast<QWidget *>(cbLANDevice),
                       static_cast<QWidget *>(btnSearchDevice), static_cast<QWidget *>(btnConfig),
                       static_cast<QWidget *>(btnDeleteDevice)})
        w->setEnabled(lan);
    for (QWidget *w : {static_cast<QWidget *>(gbCOMMode), static_cast<QWidget *>(lblPort),
                       static_cast<QWidget *>(cbCOMList), static_cast<QWidget *>(lblBR),
                       static_cast<QWidget *>(cbBRList)})
        w->setEnabled(com);
    for (QWidget *w : {static_cast<QWidget *>(gbModeSelect), static_cast<QWidget *>(rbCOMMode),
                       static_cast<QWidget *>(rbLANMode), static_cast<QWidget *>(btnConnect),
                       static_cast<QWidget *>(btnGetDevStatus)})
        w->setEnabled(!locked);
    // The network module is queried and reset over the serial line.
    for (QWidget *w : std::as_const(comFollowers))
        w->setEnabled(gbCOMMode->isEnabled());
    // Captions are set black or grey from each group's enabled state as read back after the loops
    // above.
    setGroupCaptionColour(gbLANMode, gbLANMode->isEnabled());
    setGroupCaptionColour(gbCOMMode, gbCOMMode->isEnabled());
    setGroupCaptionColour(gbModeSelect, gbModeSelect->isEnabled());
    for (QWidget *w : std::as_const(comFollowers))
        if (auto *box = qobject_cast<QGroupBox *>(w))
            setGroupCaptionColour(box, gbCOMMode->isEnabled());
    // The serial lists also follow the connection: no port change while open.
    if (com && m_shell.link().Connected()) {
        cbCOMList->setEnabled(false);
        cbBRList->setEnabled(false);
    }
}

// The link is closed before the device changes, so it is never left open to a device other than
// the one selected. With no selection the no-device MAC and IP are set; otherwise DeviceEntryField
// takes field 5 of the entry as the MAC and field 2 as the IP. The tooltip repeats the full entry,
// which the narrow combo may cut off.
void GeneralPage::cbLANDeviceChange()
{
    TKvCOMControl &link = m_shell.link();
    m_labels.ClearPortLabels();
    if (link.Connected())
        btnConnectClick();
    ShellState &state = m_shell.state();
    if (cbLANDevice->currentIndex() < 0) {
        state.CurrentDeviceMac = Constants::NoDeviceMac;
        link.setDeviceIP(Constants::NoDeviceIp);
    } else {
        const QString entry = cbLANDevice->currentText();
        state.CurrentDeviceMac = DeviceEntryField(entry, 5);
        link.setDeviceIP(DeviceEntryField(entry, 2));
    }
    m_labels.LoadPortLabels(link.ControlMode(), state.CurrentDeviceMac);
    cbLANDevice->setToolTip(cbLANDevice->currentText());
}

void GeneralPage::btnDeleteDeviceClick()
{
    const int index = cbLANDevice->currentIndex();
    if (index < 0)
        return;
    const QString entry = cbLANDevice->currentText();
    if (!m_shell.prompts().confirm(QStringLiteral("Sure to delete device: ") + entry + QStringLiteral(" ?")))
        return;
    // The same index is selected again, or the last one when the removed entry was last. With
    // three entries, deleting index 2 selects index 1; deleting the only entry leaves none.
    cbLANDevice->removeItem(index);
    if (cbLANDevice->count() == 0)
        cbLANDevice->setCurrentIndex(-1);
    else
        cbLANDevice->setCurrentIndex(qMin(index, cbLANDevice->count() - 1));
    // Called directly because setCurrentIndex does not emit activated, the only signal this
    // handler is wired to.
    cbLANDeviceChange();
}

// Scans past every entry that sorts before or equal to the new text, so a duplicate goes after its
// equals: in ["alpha", "Beta"] the entry "beta" lands at index 2.
int GeneralPage::addDeviceEntry(const QString &entry)
{
    // The list keeps itself sorted by text, without regard to case; equal
    // texts stay side by side.
    int at = 0;
    while (at < cbLANDevice->count() && cbLANDevice->itemText(at).compare(entry, Qt::CaseInsensitive) <= 0)
        ++at;
    cbLANDevice->insertItem(at, entry);
    return at;
}

QStringList GeneralPage::deviceEntries() const
{
    QStringList out;
    for (int i = 0; i < cbLANDevice->count(); ++i)
        out << cbLANDevice->itemText(i);
    return out;
}

// Runs when the window is first shown and on every timer tick. Duplicate names from portLister are
// dropped, keeping their first order. The list is rebuilt only when the set of names differs.
void GeneralPage::RescanComPorts()
{
    QStringList names;
    for (const QString &name : portLister())
        if (!names.contains(name))
            names << name;

    // Example: a combo holding [COM1, COM3] and names [COM3, COM1] count as unchanged; names
    // [COM1] differ in count.
    bool changed = names.size() != cbCOMList->count();
    for (int i = 0; !changed && i < names.size(); ++i)
        changed = cbCOMList->findText(names[i], Qt::MatchExactly) < 0;
    if (!changed)
        return;

    cbCOMList->clear();
    cbCOMList->addItems(names);
    TKvCOMControl &link = m_shell.link();
    // clear() loses the selection, so it is set again. It goes to the link's port when that is
    // still present; otherwise a COM link whose port has gone is closed and the first name is
    // chosen. With no ports the list stays empty.
    if (!names.contains(link.ComPort())) {
        if (link.Connected() && link.ControlMode() == TKvCOMControl::cmCOM)
            btnConnectClick();
        if (!names.isEmpty())
            cbCOMList->setCurrentIndex(0);
    } else {
        cbCOMList->setCurrentIndex(names.indexOf(link.ComPort()));
    }
}
