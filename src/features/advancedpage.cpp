/*
 * Builds the advanced settings page: four OFF/ON radio pairs for IR, front-panel keys, beeper and
 * APM, two banks of remote HDBaseT POH lists for transmitters and receivers, and a column where
 * other groups are hosted. User clicks and list choices go straight to the matrix through Switches
 * via the shell; RefreshAdvancedStatus and RefreshPoh read the device back into the widgets.
 * ApplyingStatus in the shared shell state and the page's ApplyingPoh mark changes made by
 * refreshes, and the handlers return early while they are set.
 */
#include "advancedpage.h"

#include "serviceonly.h"
#include "settingspagekit.h"
#include "shellservices.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace SettingsPageKit;
using Switches::PohSide;
using Switches::Switch;

namespace {
// Tags tell the OFF and ON buttons apart when switchClick returns focus.
constexpr int OffTag = 1;
constexpr int OnTag = 2;
// Four ports per grid row, each taking a label column and a list column: port 6 sits in row 1,
// columns 2 and 3.
constexpr int PohColumns = 4;
} // namespace

AdvancedPage::AdvancedPage(ShellServices &shell, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("tsIR"));
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(8, 8, 8, 8);

    m_moduleHost = new QVBoxLayout;
    // The stretch goes in first so hostModuleGroups can insert above it and keep hosted groups
    // packed at the top.
    m_moduleHost->addStretch(1);
    columns->addLayout(m_moduleHost);

    auto *switches = new QGridLayout;
    switches->addWidget(buildPair(QStringLiteral("IR control Disable(OFF)/Enable(ON)"), "GroupBox20", Switch::Ir,
                                  "rbIRDisable", "rbIREnable", GroupBox20, rbIRDisable, rbIREnable),
                        0, 0);
    switches->addWidget(buildPair(QStringLiteral("Keys on Matrix front panel Lock (OFF) / Unlock (ON)"), "GroupBox9",
                                  Switch::Keys, "rbKeyLock", "rbKeyUnlock", GroupBox9, rbKeyLock, rbKeyUnlock),
                        0, 1);
    switches->addWidget(buildPair(QStringLiteral("Beeper Disable(OFF)/Enable(ON)"), "GroupBox22", Switch::Beeper,
                                  "rbBeeperDisable", "rbBeeperEnable", GroupBox22, rbBeeperDisable, rbBeeperEnable),
                        1, 0);
    switches->addWidget(buildPair(QStringLiteral("APM control OFF/ON setting"), "GroupBox1", Switch::Apm, "rbAPMOFF",
                                  "rbAPMON", GroupBox1, rbAPMOFF, rbAPMON),
                        1, 1);
    // Each POH bank spans both switch columns.
    switches->addWidget(buildPoh(PohSide::Tx, GroupBox32), 2, 0, 1, 2);
    switches->addWidget(buildPoh(PohSide::Rx, GroupBox33), 3, 0, 1, 2);
    switches->setRowStretch(4, 1);
    columns->addLayout(switches);
    columns->addStretch(1);

    // Form defaults: IR, keys and beeper on, APM off, every POH off.
    rbIREnable->setChecked(true);
    rbKeyUnlock->setChecked(true);
    rbBeeperEnable->setChecked(true);
    rbAPMOFF->setChecked(true);

    for (QGroupBox *box : {GroupBox20, GroupBox9, GroupBox22, GroupBox1, GroupBox32, GroupBox33})
        ServiceOnly::mark(box);
}

QGroupBox *AdvancedPage::buildPair(const QString &caption, const char *boxName, Switch which, const char *offName,
                                   const char *onName, QGroupBox *&box, QRadioButton *&off, QRadioButton *&on)
{
    // The reference parameters fill the page's named members; the Pair stored in m_pairs at the
    // switch's index is what the handlers use.
    box = named(new QGroupBox(caption), QLatin1String(boxName));
    auto *row = new QHBoxLayout(box);
    off = tagged(new QRadioButton(QStringLiteral("OFF")), QLatin1String(offName), OffTag);
    on = tagged(new QRadioButton(QStringLiteral("ON")), QLatin1String(onName), OnTag);
    row->addWidget(off);
    row->addWidget(on);
    row->addStretch(1);
    const int index = int(which);
    m_pairs[size_t(index)] = Pair{which, off, on};
    for (QRadioButton *b : {off, on})
        connect(b, &QRadioButton::clicked, this, [this, index, b] { switchClick(m_pairs[size_t(index)], b); });
    return box;
}

QGroupBox *AdvancedPage::buildPoh(PohSide side, QGroupBox *&box)
{
    const bool tx = side == PohSide::Tx;
    box = named(new QGroupBox(tx ? QStringLiteral("Remote HDBT transmitter POH On/Off control")
                                 : QStringLiteral("Remote HDBT receiver POH On/Off control")),
                tx ? QStringLiteral("GroupBox32") : QStringLiteral("GroupBox33"));
    auto *grid = new QGridLayout(box);
    // pohLists returns the member array by reference, so the assignment below fills it.
    auto &lists = pohLists(side);
    for (int n = 1; n <= Switches::PohPorts; ++n) {
        const QString kind = tx ? QStringLiteral("TX") : QStringLiteral("RX");
        QComboBox *list = SettingsPageKit::list({QStringLiteral("Off"), QStringLiteral("On")},
                                                QStringLiteral("cbRemotePOH%1%2").arg(kind).arg(n), n, PohOff);
        lists[size_t(n - 1)] = list;
        const int row = (n - 1) / PohColumns;
        const int column = 2 * ((n - 1) % PohColumns);
        grid->addWidget(new QLabel(QStringLiteral("Remote %1%2").arg(kind).arg(n)), row, column);
        grid->addWidget(list, row, column + 1);
        // activated fires only on a user choice; the 1-based port number is passed on.
        connect(list, &QComboBox::activated, this, [this, side, n] { pohChange(side, n); });
    }
    return box;
}

void AdvancedPage::hostModuleGroups(QWidget *groups)
{
    // Inserting at count() - 1 places each new group just before the trailing stretch.
    m_moduleHost->insertWidget(m_moduleHost->count() - 1, groups);
}

std::array<QComboBox *, Switches::PohPorts> &AdvancedPage::pohLists(PohSide side)
{
    return side == PohSide::Tx ? cbRemotePOHTX : cbRemotePOHRX;
}

const AdvancedPage::Pair &AdvancedPage::pairOf(Switch which) const
{
    return m_pairs[size_t(int(which))];
}

// --- radio-button switches -----------------------------------------------------

void AdvancedPage::rbIRDisableClick(QRadioButton *sender)
{
    // Each of these four entry points forwards to switchClick with its pair, whichever button of
    // the pair was clicked.
    switchClick(pairOf(Switch::Ir), sender);
}

void AdvancedPage::rbKeyLockClick(QRadioButton *sender)
{
    switchClick(pairOf(Switch::Keys), sender);
}

void AdvancedPage::rbBeeperDisableClick(QRadioButton *sender)
{
    switchClick(pairOf(Switch::Beeper), sender);
}

void AdvancedPage::rbAPMOFFClick(QRadioButton *sender)
{
    switchClick(pairOf(Switch::Apm), sender);
}

void AdvancedPage::switchClick(const Pair &pair, QRadioButton *sender)
{
    // Changes made while a refresh applies device state are not sent back.
    if (m_shell.state().ApplyingStatus)
        return;
    m_shell.ShowStatus(Panel::Message, QString());
    // Both buttons are disabled while setSwitch runs and enabled again afterwards.
    pair.off->setEnabled(false);
    pair.on->setEnabled(false);
    // A set that fails leaves the buttons as the user put them.
    Switches::setSwitch(m_shell, pair.which, pair.on->isChecked());
    pair.off->setEnabled(true);
    pair.on->setEnabled(true);
    (tagOf(sender) == OnTag ? pair.on : pair.off)->setFocus();
}

// Reads the switches in RefreshOrder and stops at the first failed read with false, leaving
// earlier pairs updated and later ones as they were.
bool AdvancedPage::RefreshAdvancedStatus()
{
    ShellState &state = m_shell.state();
    for (Switch which : Switches::RefreshOrder) {
        const std::optional<bool> on = Switches::readSwitch(m_shell, which);
        if (!on)
            return false;
        const Pair &pair = pairOf(which);
        // The flag is raised only around the widget updates, not around the device read.
        state.ApplyingStatus = true;
        pair.on->setChecked(*on);
        pair.off->setChecked(!*on);
        state.ApplyingStatus = false;
    }
    return true;
}

// --- power over HDBaseT ----------------------------------------------------------

void AdvancedPage::cbRemotePOHTX1Change(int port)
{
    pohChange(PohSide::Tx, port);
}

void AdvancedPage::cbRemotePOHRX1Change(int port)
{
    pohChange(PohSide::Rx, port);
}

void AdvancedPage::pohChange(PohSide side, int port)
{
    // Ignores changes made by RefreshPoh and port numbers outside 1..PohPorts.
    if (ApplyingPoh || port < 1 || port > Switches::PohPorts)
        return;
    const auto &lists = pohLists(side);
    std::array<bool, Switches::PohPorts> on{};
    // Every list of the side is read, so one change sends the state of all its ports in one word.
    for (int n = 0; n < Switches::PohPorts; ++n)
        on[size_t(n)] = lists[size_t(n)]->currentIndex() == PohOn;
    // After a successful set the lists are read back from the device, so both sides show what it
    // reports.
    if (Switches::setPoh(m_shell, side, Switches::pohWord(on))) {
        RefreshPoh();
        return;
    }
    QComboBox *changed = lists[size_t(port - 1)];
    // On failure only the changed list is flipped back: a port just set to On returns to Off and
    // the reverse.
    changed->setCurrentIndex(changed->currentIndex() == PohOn ? PohOff : PohOn);
}

bool AdvancedPage::RefreshPoh()
{
    // On a failed read the lists keep their values and the function returns false.
    ApplyingPoh = true;
    const std::optional<Switches::PohMasks> masks = Switches::readPoh(m_shell);
    if (masks) {
        const auto tx = Switches::pohPorts(masks->tx);
        const auto rx = Switches::pohPorts(masks->rx);
        for (int n = 0; n < Switches::PohPorts; ++n) {
            cbRemotePOHTX[size_t(n)]->setCurrentIndex(tx[size_t(n)] ? PohOn : PohOff);
            cbRemotePOHRX[size_t(n)]->setCurrentIndex(rx[size_t(n)] ? PohOn : PohOff);
        }
    }
    ApplyingPoh = false;
    return masks.has_value();
}

// Only the switch pairs are refreshed here, not the POH lists, and only while PowerOn is set; the
// result is not used.
void AdvancedPage::tsIRShow()
{
    // Read even while the switch groups are hidden.
    if (m_shell.state().PowerOn)
        RefreshAdvancedStatus();
}
