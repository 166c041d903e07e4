#pragma once

#include "glyphs.h"
#include "kvcomcontrol.h"

#include <QStringList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class ShellServices;

// What the General page needs from the window besides the shell services: the
// port labels follow the interface and the device.
class PortLabelHost {
public:
    virtual ~PortLabelHost() = default;
    virtual void ClearPortLabels() = 0;
    virtual void LoadPortLabels(TKvCOMControl::TControlMode mode, const QString &mac) = 0;
    virtual bool generalPageActive() const = 0;
};

// The General page `tsGeneral`: the interface method, the serial port and the
// network device, connect and disconnect, device status and power.
class GeneralPage : public QWidget {
    Q_OBJECT
public:
    GeneralPage(ShellServices &shell, PortLabelHost &labels, QWidget *parent = nullptr);

    // Connection manager.
    void rbCOMModeClick();
    void rbLANModeClick();
    void btnConnectClick();
    void UpdateInterfaceControls(TKvCOMControl::TControlMode mode, bool locked);
    void cbLANDeviceChange();
    void btnDeleteDeviceClick();
    void RescanComPorts();
    // Shows the connected or disconnected state (indicator, button, panel).
    void showConnectionState();
    bool shownConnected() const { return m_shownConnected; }
    // Adds a device-list entry at its sorted place; returns its index.
    int addDeviceEntry(const QString &entry);
    QStringList deviceEntries() const;

    // Device status and power.
    void btnGetDevStatusClick() { ShowDeviceInfo(); }
    void bbPowerClick();
    bool QueryPower(bool &destination);
    bool SetPower(bool on);
    bool ShowDeviceInfo();
    int QueryWorkMode();
    void ResetDeviceInfoLabels();
    Glyphs::Power powerGlyph() const { return m_glyph; }

    // Where the serial port names come from (replaced in tests).
    std::function<QStringList()> portLister;

    QRadioButton *rbCOMMode = nullptr;
    QRadioButton *rbLANMode = nullptr;
    QGroupBox *gbModeSelect = nullptr;
    QGroupBox *gbCOMMode = nullptr;
    QLabel *lblPort = nullptr;
    QComboBox *cbCOMList = nullptr;
    QLabel *lblBR = nullptr;
    QComboBox *cbBRList = nullptr;
    QGroupBox *gbLANMode = nullptr;
    QComboBox *cbLANDevice = nullptr;
    QPushButton *btnSearchDevice = nullptr;
    QPushButton *btnConfig = nullptr;
    QPushButton *btnDeleteDevice = nullptr;
    QGroupBox *gbConnection = nullptr;
    QPushButton *btnConnect = nullptr;
    QLabel *imgOpen = nullptr;
    QLabel *imgClose = nullptr;
    QPushButton *btnGetDevStatus = nullptr;
    QLabel *lblDevice = nullptr;
    QLabel *lblVersion = nullptr;
    QPushButton *bbPower = nullptr;
    QLabel *lblNote[6] = {};
    QCheckBox *cbDisplayTag = nullptr;
    QGroupBox *gbInOutConnection = nullptr; // "Input And Output Settings", hidden

    // Groups of the Advanced page whose enabled state follows the COM group;
    // the Advanced page registers them.
    QList<QWidget *> comFollowers;

private:
    void buildUi();
    void setPowerGlyph(Glyphs::Power glyph);
    void setGroupCaptionColour(QGroupBox *box, bool enabled);

    ShellServices &m_shell;
    PortLabelHost &m_labels;
    Glyphs::Power m_glyph = Glyphs::Power::Undetermined;
    bool m_shownConnected = false;
};
