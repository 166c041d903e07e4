/*
 * Builds the IR/RS-232 routing page in three columns: receiver IR sources, the two global IR
 * groups with their loop box, and the RS-232 routes. Each global IR group is a grid of port check
 * boxes in three rows, handled as bit masks. Any click sends the whole group's masks through
 * IrRouting, and an "All" box fills or restores its row. List handlers send their index and read
 * the port back. Read-backs hold a ControlsPaused guard and stop at the first missing reply, and
 * the show handler chains all four.
 */
#include "irrs232page.h"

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
using IrRouting::Direction;

namespace {

constexpr int Ports = IrRouting::Ports;
// Check-box tags are RowTagStep·row + x for port box x and RowTagStep·row + AllTag for a row's
// "All" box, so allClick recovers the row by dividing by 10. For example, the "All" box of the
// receiver row (row 2) is 29. LoopTag gives row 3, outside all three rows.
constexpr int RowTagStep = 10;
constexpr int AllTag = 9;
constexpr int LoopTag = 31;

size_t at(int port)
{
    return size_t(port - 1);
}

} // namespace

IrRs232Page::IrRs232Page(ShellServices &shell, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("tsIRRS232Setting"));
    // Directions are set before the groups are built, since buildIrGroup picks captions, names and
    // handlers from them.
    irIn.direction = Direction::In;
    irOut.direction = Direction::Out;

    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(8, 8, 8, 8);
    auto *left = new QVBoxLayout;
    left->addWidget(buildRxIr());
    left->addStretch(1);
    columns->addLayout(left);

    auto *middle = new QVBoxLayout;
    middle->addWidget(buildIrGroup(irIn));
    middle->addWidget(buildIrGroup(irOut));
    middle->addWidget(buildLoop());
    middle->addStretch(1);
    columns->addLayout(middle);

    auto *right = new QVBoxLayout;
    right->addWidget(buildRs232Global());
    right->addWidget(buildRs232Local());
    right->addStretch(1);
    columns->addLayout(right);
    columns->addStretch(1);
}

QGroupBox *IrRs232Page::buildRxIr()
{
    auto *box = named(new QGroupBox(QStringLiteral("Remote HDBT Receiver IR output control")),
                      QStringLiteral("gbRemoteRXIROutput"));
    auto *grid = new QGridLayout(box);
    for (int n = 1; n <= Ports; ++n) {
        QComboBox *list =
            SettingsPageKit::list(IrRouting::rxIrItems(), QStringLiteral("cbIROutputRemoteRX%1").arg(n), n, n - 1);
        cbIROutputRemoteRX[at(n)] = list;
        grid->addWidget(new QLabel(QStringLiteral("Remote RX%1 IR output from").arg(n)), n - 1, 0);
        grid->addWidget(list, n - 1, 1);
        connect(list, &QComboBox::activated, this, [this, n] { cbIROutputRemoteRX1Change(n); });
    }
    return box;
}

QGroupBox *IrRs232Page::buildIrGroup(IrGroup &group)
{
    const bool in = group.direction == Direction::In;
    group.box = named(new QGroupBox(in ? QStringLiteral("Global All IR In goes to")
                                       : QStringLiteral("Global All IR Out comes from")),
                      in ? QStringLiteral("gbAllIRIn") : QStringLiteral("gbAllIROut"));
    const QString prefix = in ? QStringLiteral("cbAllIRInRoute") : QStringLiteral("cbAllIROutFrom");
    const QString rowNames[Rows] = {QStringLiteral("RemoteTX"), QStringLiteral("Local"), QStringLiteral("RemoteRX")};
    const QString captions[Rows] = {
        in ? QStringLiteral("Remote HDBT Transmitter(x) IR output") : QStringLiteral("Remote HDBT Transmitter(x) IR input"),
        in ? QStringLiteral("Local IR Out(x)") : QStringLiteral("Local IR In(x)"),
        in ? QStringLiteral("Remote HDBT Receiver(x) IR output") : QStringLiteral("Remote HDBT Receiver(x) IR input")};
    auto *grid = new QGridLayout(group.box);
    grid->setHorizontalSpacing(4);
    for (int row = 0; row < Rows; ++row) {
        // Each row takes two grid rows: its caption spans every column in row 2·row, and the port
        // boxes sit in 2·row + 1, with the "All" box in column Ports.
        grid->addWidget(new QLabel(captions[row]), 2 * row, 0, 1, Ports + 1);
        for (int x = 1; x <= Ports; ++x) {
            // Names join prefix, row name and port, as in cbAllIRInRouteLocal3.
            auto *box = tagged(new QCheckBox(QString::number(x)), prefix + rowNames[row] + QString::number(x),
                               RowTagStep * row + x);
            box->setChecked(true);
            group.ports[size_t(row)][at(x)] = box;
            grid->addWidget(box, 2 * row + 1, x - 1);
            // Every port box of a group calls the same handler, which sends the whole group rather
            // than one box.
            if (in)
                connect(box, &QCheckBox::clicked, this, [this] { cbAllIRInRouteRemoteTX1Click(); });
            else
                connect(box, &QCheckBox::clicked, this, [this] { cbAllIROutFromRemoteTX1Click(); });
        }
        auto *all = tagged(new QCheckBox(QStringLiteral("All")), prefix + rowNames[row] + QStringLiteral("All"),
                           RowTagStep * row + AllTag);
        all->setChecked(true);
        group.all[size_t(row)] = all;
        grid->addWidget(all, 2 * row + 1, Ports);
        if (in)
            connect(all, &QCheckBox::clicked, this, [this, all] { cbAllIRInRouteRemoteTXAllClick(all); });
        else
            connect(all, &QCheckBox::clicked, this, [this, all] { cbAllIROutFromRemoteTXAllClick(all); });
    }
    return group.box;
}

QGroupBox *IrRs232Page::buildLoop()
{
    auto *box = named(new QGroupBox(QStringLiteral("Global All IR In loop to Global All IR Out")),
                      QStringLiteral("gbAllIRLoop"));
    auto *row = new QHBoxLayout(box);
    cbAllIRInAllIROutLoop = tagged(new QCheckBox(QStringLiteral("Loop")), QStringLiteral("cbAllIRInAllIROutLoop"),
                                   LoopTag);
    cbAllIRInAllIROutLoop->setChecked(true);
    row->addWidget(cbAllIRInAllIROutLoop);
    row->addStretch(1);
    // The loop travels with the IR Out group.
    connect(cbAllIRInAllIROutLoop, &QCheckBox::clicked, this, [this] { cbAllIROutFromRemoteTX1Click(); });
    return box;
}

QGroupBox *IrRs232Page::buildRs232Global()
{
    auto *box = named(new QGroupBox(QStringLiteral("Global RS-232(Tx,Rx,Gnd) route")),
                      QStringLiteral("gbRS232Global"));
    auto *row = new QHBoxLayout(box);
    cbRS232RouteGlobal =
        SettingsPageKit::list(IrRouting::rs232Items(true), QStringLiteral("cbRS232RouteGlobal"), IrRouting::Rs232Global);
    row->addWidget(cbRS232RouteGlobal);
    // The global list's handler passes IrRouting::Rs232Global as its port, which rs232List maps
    // back to this list.
    connect(cbRS232RouteGlobal, &QComboBox::activated, this,
            [this] { cbRS232RouteLocal1Change(IrRouting::Rs232Global); });
    return box;
}

QGroupBox *IrRs232Page::buildRs232Local()
{
    auto *box = named(new QGroupBox(QStringLiteral("Local RS-232(Tx,Rx,Gnd) route")),
                      QStringLiteral("gbRS232Local"));
    auto *grid = new QGridLayout(box);
    for (int n = 1; n <= Ports; ++n) {
        QComboBox *list = SettingsPageKit::list(IrRouting::rs232Items(false),
                                                QStringLiteral("cbRS232RouteLocal%1").arg(n), n, Ports + n);
        cbRS232RouteLocal[at(n)] = list;
        grid->addWidget(new QLabel(QStringLiteral("Local%1 route").arg(n)), n - 1, 0);
        grid->addWidget(list, n - 1, 1);
        connect(list, &QComboBox::activated, this, [this, n] { cbRS232RouteLocal1Change(n); });
    }
    return box;
}

bool IrRs232Page::live() const
{
    return m_shell.state().ControlsLive;
}

// --- remote receivers' IR output -------------------------------------------------

void IrRs232Page::cbIROutputRemoteRX1Change(int receiver)
{
    if (!live() || receiver < 1 || receiver > Ports)
        return;
    // The list index is one below the input number: index 0 sends input 1, and RefreshRxIrOut
    // subtracts the one again.
    IrRouting::setRxIrSource(m_shell, receiver, cbIROutputRemoteRX[at(receiver)]->currentIndex() + 1);
    RefreshRxIrOut(receiver);
}

bool IrRs232Page::RefreshRxIrOut(int receiver)
{
    ControlsPaused paused(m_shell.state());
    // AllPorts widens the range to every receiver, and any other value reads just that one. A
    // value outside 1..Ports returns false before anything is asked.
    const int first = receiver == AllPorts ? 1 : receiver;
    const int last = receiver == AllPorts ? Ports : receiver;
    if (first < 1 || last > Ports)
        return false;
    for (int n = first; n <= last; ++n) {
        const auto input = IrRouting::readRxIrSource(m_shell, n);
        if (!input)
            return false;
        selectIfValid(cbIROutputRemoteRX[at(n)], int(*input) - 1);
    }
    return true;
}

// --- global IR groups -----------------------------------------------------------

quint8 IrRs232Page::rowMask(const IrGroup &group, int row) const
{
    // Port x sets bit x − 1: boxes 1 and 3 checked give 0b101, that is 5. A quint8 mask holds at
    // most eight ports.
    quint8 mask = 0;
    for (int x = 1; x <= Ports; ++x)
        if (group.ports[size_t(row)][at(x)]->isChecked())
            mask = quint8(mask | (1u << (x - 1)));
    return mask;
}

void IrRs232Page::setRow(IrGroup &group, int row, quint8 mask)
{
    // This is the inverse of rowMask: box x is ticked when bit x − 1 of the mask is set.
    for (int x = 1; x <= Ports; ++x)
        group.ports[size_t(row)][at(x)]->setChecked((mask >> (x - 1)) & 1);
}

IrRouting::GlobalIr IrRs232Page::routesOf(const IrGroup &group) const
{
    IrRouting::GlobalIr routes;
    routes.tx = rowMask(group, TxRow);
    routes.local = rowMask(group, LocalRow);
    routes.rx = rowMask(group, RxRow);
    // Only the Out group carries the loop flag; for the In group it is always false.
    routes.loop = group.direction == Direction::Out && cbAllIRInAllIROutLoop->isChecked();
    return routes;
}

void IrRs232Page::sendGroup(IrGroup &group)
{
    // Every click sends the whole group; the result is not looked at.
    IrRouting::setGlobalIr(m_shell, group.direction, routesOf(group));
    ControlsPaused paused(m_shell.state());
    // After sending, each "All" box is ticked when its row's mask equals IrRouting::AllPorts. That
    // constant is the full-row mask, not the SettingsPageKit::AllPorts port selector.
    for (int row = 0; row < Rows; ++row)
        group.all[size_t(row)]->setChecked(rowMask(group, row) == IrRouting::AllPorts);
}

void IrRs232Page::allClick(IrGroup &group, QCheckBox *sender)
{
    if (!live())
        return;
    const int row = tagOf(sender) / RowTagStep;
    if (row < 0 || row >= Rows)
        return;
    {
        // The guard covers only these box changes and ends before sendGroup, which takes its own
        // guard around the "All" updates.
        ControlsPaused paused(m_shell.state());
        // Ticking "All" saves the row's mask and fills the row; unticking restores the saved mask.
        // With Local boxes 2 and 4 ticked (0x0A), ticking and then unticking its "All" brings back
        // 2 and 4, unless another row's "All" was ticked in between and overwrote rememberedMask.
        if (sender->isChecked()) {
            rememberedMask = rowMask(group, row);
            setRow(group, row, IrRouting::AllPorts);
        } else {
            setRow(group, row, rememberedMask);
        }
    }
    sendGroup(group);
}

void IrRs232Page::cbAllIRInRouteRemoteTX1Click()
{
    if (live())
        sendGroup(irIn);
}

void IrRs232Page::cbAllIRInRouteRemoteTXAllClick(QCheckBox *sender)
{
    allClick(irIn, sender);
}

void IrRs232Page::cbAllIROutFromRemoteTX1Click()
{
    if (live())
        sendGroup(irOut);
}

void IrRs232Page::cbAllIROutFromRemoteTXAllClick(QCheckBox *sender)
{
    allClick(irOut, sender);
}

bool IrRs232Page::refreshGroup(IrGroup &group)
{
    ControlsPaused paused(m_shell.state());
    const auto routes = IrRouting::readGlobalIr(m_shell, group.direction);
    if (!routes)
        return false;
    const quint8 masks[Rows] = {routes->tx, routes->local, routes->rx};
    for (int row = 0; row < Rows; ++row) {
        setRow(group, row, masks[row]);
        // As after a send, a row's "All" box is ticked when the reported mask covers every port.
        group.all[size_t(row)]->setChecked(masks[row] == IrRouting::AllPorts);
    }
    if (group.direction == Direction::Out)
        cbAllIRInAllIROutLoop->setChecked(routes->loop);
    return true;
}

bool IrRs232Page::RefreshAllIrIn()
{
    return refreshGroup(irIn);
}

bool IrRs232Page::RefreshAllIrOut()
{
    return refreshGroup(irOut);
}

// --- RS-232 ----------------------------------------------------------------------

QComboBox *IrRs232Page::rs232List(int port) const
{
    // Maps a port to its list: Rs232Global to the global list, 1..Ports to a local one and
    // anything else to null. The handler and a single-port read-back treat null as an invalid
    // port.
    if (port == IrRouting::Rs232Global)
        return cbRS232RouteGlobal;
    return port >= 1 && port <= Ports ? cbRS232RouteLocal[at(port)] : nullptr;
}

void IrRs232Page::cbRS232RouteLocal1Change(int port)
{
    QComboBox *list = rs232List(port);
    if (!live() || !list)
        return;
    // The route is sent as the raw list index and read back as one, with no offset.
    IrRouting::setRs232(m_shell, port, list->currentIndex());
    RefreshRs232(port);
}

bool IrRs232Page::readRs232(int port)
{
    const auto item = IrRouting::readRs232(m_shell, port);
    if (!item)
        return false;
    selectIfValid(rs232List(port), int(*item));
    return true;
}

bool IrRs232Page::RefreshRs232(int port)
{
    ControlsPaused paused(m_shell.state());
    if (port != AllPorts)
        return rs232List(port) && readRs232(port);
    // The loop ends on Rs232Global, so the global route is read last.
    for (int p = 1; p <= IrRouting::Rs232Global; ++p)
        if (!readRs232(p))
            return false;
    return true;
}

void IrRs232Page::tsIRRS232SettingShow()
{
    // With the power off nothing is read.
    if (!m_shell.state().PowerOn)
        return;
    // In order, stopping at the first that fails.
    static_cast<void>(RefreshRxIrOut(AllPorts) && RefreshAllIrIn() && RefreshAllIrOut() && RefreshRs232(AllPorts));
}
