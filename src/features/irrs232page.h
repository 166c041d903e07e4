#pragma once

#include "irrouting.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class ShellServices;

// The "IR/RS232 Settings" page `tsIRRS232Setting`: which local IR input drives
// each remote receiver's IR output; where "Global All IR In" goes, where
// "Global All IR Out" comes from and whether the first loops to the second;
// the global RS-232 route and each local RS-232 port's route.
class IrRs232Page : public QWidget {
    Q_OBJECT
public:
    static constexpr int Ports = IrRouting::Ports;
    // Rows of a global IR group, by the Tag of their "All" box: 9, 19, 29.
    enum Row { TxRow = 0, LocalRow = 1, RxRow = 2 };
    static constexpr int Rows = 3;

    // One of the two global IR groups.
    struct IrGroup {
        IrRouting::Direction direction = IrRouting::Direction::In;
        QGroupBox *box = nullptr;
        std::array<std::array<QCheckBox *, Ports>, Rows> ports{};
        std::array<QCheckBox *, Rows> all{};
    };

    explicit IrRs232Page(ShellServices &shell, QWidget *parent = nullptr);

    void tsIRRS232SettingShow();

    // Handlers.
    void cbIROutputRemoteRX1Change(int receiver);
    void cbAllIRInRouteRemoteTX1Click();  // any port box of "Global All IR In goes to"
    void cbAllIRInRouteRemoteTXAllClick(QCheckBox *sender);
    void cbAllIROutFromRemoteTX1Click();  // any port box of "Global All IR Out comes from", and "Loop"
    void cbAllIROutFromRemoteTXAllClick(QCheckBox *sender);
    void cbRS232RouteLocal1Change(int port); // 1..8 local, 9 global

    // Read-backs; a port of 0 (SettingsPageKit::AllPorts) reads them all and
    // stops at the first reply that does not come. True when every reply came.
    bool RefreshRxIrOut(int receiver);
    bool RefreshAllIrIn();
    bool RefreshAllIrOut();
    bool RefreshRs232(int port);

    // The mask of the row whose "All" box was last checked; one for all six.
    quint8 rememberedMask = 0;

    std::array<QComboBox *, Ports> cbIROutputRemoteRX{};
    IrGroup irIn;
    IrGroup irOut;
    QCheckBox *cbAllIRInAllIROutLoop = nullptr;
    QComboBox *cbRS232RouteGlobal = nullptr;
    std::array<QComboBox *, Ports> cbRS232RouteLocal{};

private:
    QGroupBox *buildRxIr();
    QGroupBox *buildIrGroup(IrGroup &group);
    QGroupBox *buildLoop();
    QGroupBox *buildRs232Global();
    QGroupBox *buildRs232Local();
    bool live() const;
    quint8 rowMask(const IrGroup &group, int row) const;
    void setRow(IrGroup &group, int row, quint8 mask);
    IrRouting::GlobalIr routesOf(const IrGroup &group) const;
    // Sends the whole group, then ticks the "All" boxes of full rows.
    void sendGroup(IrGroup &group);
    void allClick(IrGroup &group, QCheckBox *sender);
    bool refreshGroup(IrGroup &group);
    QComboBox *rs232List(int port) const;
    bool readRs232(int port);

    ShellServices &m_shell;
};
