#pragma once

#include "switches.h"

#include <QWidget>
#include <array>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QRadioButton;
class QVBoxLayout;
class ShellServices;

// The "Advanced" page `tsIR`: the matrix's on/off switches (IR control, the
// front-panel keys, beeper, APM) and power over HDBaseT for the eight remote
// transmitters and receivers. Their group boxes stay hidden in this edition,
// but showing the page reads the switches back all the same. The network
// module's groups are hosted here too (hostModuleGroups).
class AdvancedPage : public QWidget {
    Q_OBJECT
public:
    explicit AdvancedPage(ShellServices &shell, QWidget *parent = nullptr);

    // Places the network module's group boxes ("TCP Module infomation" and
    // "Reset TCP Module") at the head of the page, where the user sees them.
    void hostModuleGroups(QWidget *groups);

    // The page's on-show handler.
    void tsIRShow();

    // Handlers: the clicked button of a pair, the port of a POH list.
    void rbIRDisableClick(QRadioButton *sender);
    void rbKeyLockClick(QRadioButton *sender);
    void rbBeeperDisableClick(QRadioButton *sender);
    void rbAPMOFFClick(QRadioButton *sender);
    void cbRemotePOHTX1Change(int port);
    void cbRemotePOHRX1Change(int port);

    // Read IR, keys, APM and beeper in that order, stopping at the first
    // reply that does not come; true when all four came.
    bool RefreshAdvancedStatus();
    // Read all POH states; true when the reply came.
    bool RefreshPoh();

    // True while RefreshPoh fills the POH lists.
    bool ApplyingPoh = false;

    QGroupBox *GroupBox20 = nullptr; // IR control
    QGroupBox *GroupBox9 = nullptr;  // front-panel keys
    QGroupBox *GroupBox22 = nullptr; // beeper
    QGroupBox *GroupBox1 = nullptr;  // APM
    QGroupBox *GroupBox32 = nullptr; // remote TX POH
    QGroupBox *GroupBox33 = nullptr; // remote RX POH
    QRadioButton *rbIRDisable = nullptr;
    QRadioButton *rbIREnable = nullptr;
    QRadioButton *rbKeyLock = nullptr;
    QRadioButton *rbKeyUnlock = nullptr;
    QRadioButton *rbBeeperDisable = nullptr;
    QRadioButton *rbBeeperEnable = nullptr;
    QRadioButton *rbAPMOFF = nullptr;
    QRadioButton *rbAPMON = nullptr;
    std::array<QComboBox *, Switches::PohPorts> cbRemotePOHTX{}; // cbRemotePOHTX1..8
    std::array<QComboBox *, Switches::PohPorts> cbRemotePOHRX{}; // cbRemotePOHRX1..8

    static constexpr int PohOff = 0;
    static constexpr int PohOn = 1;

private:
    struct Pair {
        Switches::Switch which;
        QRadioButton *off;
        QRadioButton *on;
    };

    QGroupBox *buildPair(const QString &caption, const char *boxName, Switches::Switch which, const char *offName,
                         const char *onName, QGroupBox *&box, QRadioButton *&off, QRadioButton *&on);
    QGroupBox *buildPoh(Switches::PohSide side, QGroupBox *&box);
    void switchClick(const Pair &pair, QRadioButton *sender);
    void pohChange(Switches::PohSide side, int port);
    const Pair &pairOf(Switches::Switch which) const;
    std::array<QComboBox *, Switches::PohPorts> &pohLists(Switches::PohSide side);

    ShellServices &m_shell;
    std::array<Pair, 4> m_pairs{};
    QVBoxLayout *m_moduleHost = nullptr;
};
