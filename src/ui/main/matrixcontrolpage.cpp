/*
 * Builds the Input Selection group and the Pre-Settings group, and turns their clicks into calls
 * on the page's MatrixRouting object. Each output gets a row made of a previous arrow, one
 * checkable button per input, a next arrow and a digit display. The routing object reports the
 * shown route through its shownChanged hook, and showRoute mirrors it onto that row. Presets live
 * in m_presets, one list row each, and are changed only through the TfrmPreSettingEdit dialog. An
 * event filter follows the pointer: over a button it writes the route into lblNote and may show
 * the TfrmShowInOutInfo hint, and off the buttons it restores the idle note and closes the hint.
 */
#include "matrixcontrolpage.h"

#include "kvdigit.h"
#include "portlabels.h"
#include "presettingedit.h"
#include "prompts.h"
#include "serviceonly.h"
#include "shellservices.h"
#include "showinoutinfo.h"

#include <QAction>
#include <QButtonGroup>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Buttons and output groups past this count are marked with ServiceOnly. The count is also the
// number of grid rows, so later outputs wrap into a second column.
constexpr int ShownPorts = 4; // ports 5-8 only for service staff
constexpr int ButtonSize = 30;
// When the hint is flipped above the pointer, only half of this distance is used as the gap.
constexpr int HintDrop = 28;  // the hint opens this far below the pointer
constexpr int NameColumnWidth = 170;
constexpr int OutputColumnWidth = 85;
// Input buttons hold their input number here. A previous arrow holds 2*output-1 and a next arrow
// holds 2*output, so output 3 gets tags 5 and 6. The digit holds its output.
const char *const TagProperty = "tag";
// Input buttons hold their output number here and the arrows hold 0. buttonPort uses this value to
// tell the two kinds apart.
const char *const GroupIndexProperty = "groupIndex";

const QString IdleNote = QStringLiteral("Output from Input");

} // namespace

MatrixControlPage::MatrixControlPage(ShellServices &shell, TfrmPreSettingEdit &editor, TfrmShowInOutInfo &hint,
                                     QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_editor(editor)
    , m_hint(hint)
    , m_routing(shell)
{
    setObjectName(QStringLiteral("tsSetting"));
    // Whenever the routing object changes the shown route, this hook updates the digit and the
    // checked button.
    m_routing.shownChanged = [this](int output, int input) { showRoute(output, input); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 2);
    layout->setSpacing(2);
    gbInputSelection = new QGroupBox(QStringLiteral("Input Selection"), this);
    gbInputSelection->setObjectName(QStringLiteral("gbInputSelection"));
    auto *selection = new QVBoxLayout(gbInputSelection);
    selection->setContentsMargins(6, 4, 6, 4);
    selection->setSpacing(2);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(0);
    for (int i = 0; i < Ports; ++i) {
        gbOutput[i] = buildOutputGroup(i + 1, gbInputSelection);
        // The row is i % ShownPorts and the column is 1 + i / ShownPorts. For example, i = 5
        // (output 6) lands in row 1, column 2. Columns 0 and 3 stretch, which centres the groups.
        grid->addWidget(gbOutput[i], i % ShownPorts, 1 + i / ShownPorts);
        if (i >= ShownPorts)
            ServiceOnly::mark(gbOutput[i]);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(3, 1);
    selection->addLayout(grid);
    lblNote = new QLabel(IdleNote, gbInputSelection);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    selection->addWidget(lblNote);
    layout->addWidget(gbInputSelection);

    buildPresets();
    layout->addWidget(gbPreSetting, 1);

    // One context menu serves every input button. m_menuButton records which button it acts on.
    pm = new QMenu(this);
    pm->setObjectName(QStringLiteral("pm"));
    auto item = [this](const QString &text, const QString &name, int tag) {
        QAction *a = pm->addAction(text);
        a->setObjectName(name);
        // The tag kept in the action's data is the argument that mnuAllOutputsClick receives.
        a->setData(tag);
        connect(a, &QAction::triggered, this, [this, a] { mnuAllOutputsClick(a->data().toInt()); });
        return a;
    };
    mnuAllOutputs = item(QStringLiteral("All Outputs"), QStringLiteral("mnuAllOutputs"), MatrixRouting::AllOutputs);
    pm->addSeparator();
    // Items tagged 1 to 7 stand for that many outputs. The first and last items use
    // MatrixRouting's AllOutputs and PortToPort constants instead.
    for (int t = 1; t <= 7; ++t)
        mnuOutputs[t - 1] = item(t == 1 ? QStringLiteral("1 Output") : QStringLiteral("%1 Outputs").arg(t),
                                 QStringLiteral("mnu%1Output").arg(t), t);
    mnuPortToPort = item(QStringLiteral("Port to Port"), QStringLiteral("mnuPortToPort"), MatrixRouting::PortToPort);

    // Once all widgets exist, fills each row from the route the routing object currently shows.
    for (int n = 1; n <= Ports; ++n)
        showRoute(n, m_routing.shown(n));

    // The note and the hint follow the pointer over the page and its groups.
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(gbInputSelection),
                       static_cast<QWidget *>(gbPreSetting)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

QGroupBox *MatrixControlPage::buildOutputGroup(int output, QWidget *parent)
{
    auto *box = new QGroupBox(QStringLiteral("Output %1").arg(output), parent);
    box->setObjectName(QStringLiteral("gbOutput%1").arg(output));
    box->setMouseTracking(true);
    box->installEventFilter(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(6, 1, 6, 2);
    row->setSpacing(2);
    const int i = output - 1;
    auto prepare = [this](QToolButton *b, const QString &name, int tag) {
        b->setObjectName(name);
        b->setProperty(TagProperty, tag);
        b->setFixedSize(ButtonSize, ButtonSize);
        b->setMouseTracking(true);
        b->installEventFilter(this);
    };

    sbPrevious[i] = new QToolButton(box);
    // Output n gets previous tag 2n-1. sbPreviousClick reads an odd tag as a step back.
    prepare(sbPrevious[i], QStringLiteral("sbPrevious%1").arg(output), 2 * output - 1);
    sbPrevious[i]->setProperty(GroupIndexProperty, 0);
    sbPrevious[i]->setArrowType(Qt::LeftArrow);
    row->addWidget(sbPrevious[i]);

    // The group is exclusive, so checking one input unchecks the others. showRoute therefore only
    // ever needs to check a button.
    m_groups[i] = new QButtonGroup(box);
    m_groups[i]->setExclusive(true);
    for (int m = 1; m <= Ports; ++m) {
        auto *b = new QToolButton(box);
        prepare(b, QStringLiteral("sbOutput%1Input%2").arg(output).arg(m), m);
        b->setProperty(GroupIndexProperty, output);
        b->setText(QString::number(m));
        b->setCheckable(true);
        // The routed input stands out from the seven others.
        b->setStyleSheet(QStringLiteral("QToolButton:checked { background-color: #2f6fce; color: white;"
                                        " border: 1px solid #1f4f99; border-radius: 3px; }"));
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        m_groups[i]->addButton(b, m);
        row->addWidget(b);
        if (m > ShownPorts)
            ServiceOnly::mark(b);
        sbInput[i][m - 1] = b;
        connect(b, &QToolButton::clicked, this, [this, output, m] { sbSetInputClick(output, m); });
        // A right-click makes this button the menu's target and closes the hint before the menu
        // opens at the click point.
        connect(b, &QWidget::customContextMenuRequested, this, [this, b](const QPoint &pos) {
            m_menuButton = b;
            pmPopup();
            pm->popup(b->mapToGlobal(pos));
        });
    }

    sbNext[i] = new QToolButton(box);
    prepare(sbNext[i], QStringLiteral("sbNext%1").arg(output), 2 * output);
    sbNext[i]->setProperty(GroupIndexProperty, 0);
    sbNext[i]->setArrowType(Qt::RightArrow);
    row->addWidget(sbNext[i]);
    // Both arrows run the same handler. The tag alone decides the output and the step direction.
    for (QToolButton *b : {sbPrevious[i], sbNext[i]}) {
        const int tag = b->property(TagProperty).toInt();
        connect(b, &QToolButton::clicked, this, [this, tag] { sbPreviousClick(tag); });
    }

    row->addSpacing(8);
    kvdOutput[i] = new TKvDigit(box);
    kvdOutput[i]->setObjectName(QStringLiteral("kvdOutput%1").arg(output));
    kvdOutput[i]->setProperty(TagProperty, output);
    kvdOutput[i]->setFixedSize(24, ButtonSize + 2);
    row->addWidget(kvdOutput[i]);
    row->addStretch();
    return box;
}

void MatrixControlPage::buildPresets()
{
    gbPreSetting = new QGroupBox(QStringLiteral("Pre-Settings"), this);
    gbPreSetting->setObjectName(QStringLiteral("gbPreSetting"));
    auto *row = new QHBoxLayout(gbPreSetting);
    row->setContentsMargins(6, 4, 6, 6);
    lvPreSetting = new QTreeWidget(gbPreSetting);
    lvPreSetting->setObjectName(QStringLiteral("lvPreSetting"));
    lvPreSetting->setRootIsDecorated(false);
    lvPreSetting->setItemsExpandable(false);
    lvPreSetting->setUniformRowHeights(true);
    lvPreSetting->setAllColumnsShowFocus(true);
    lvPreSetting->setSelectionMode(QAbstractItemView::SingleSelection);
    lvPreSetting->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QStringList headers{QStringLiteral("Input Selection Presets")};
    for (int n = 1; n <= Ports; ++n)
        headers << QStringLiteral("Output %1").arg(n);
    lvPreSetting->setHeaderLabels(headers);
    QHeaderView *header = lvPreSetting->header();
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->resizeSection(0, NameColumnWidth);
    for (int n = 1; n <= Ports; ++n) {
        header->resizeSection(n, OutputColumnWidth);
        lvPreSetting->headerItem()->setTextAlignment(n, Qt::AlignCenter);
    }
    // The width is the name column, plus every output column, plus both frames, plus 20 pixels.
    // With the horizontal scroll bar turned off, all columns must fit.
    lvPreSetting->setFixedWidth(NameColumnWidth + Ports * OutputColumnWidth + 2 * lvPreSetting->frameWidth()
                                + 20);
    row->addWidget(lvPreSetting);
    connect(lvPreSetting, &QTreeWidget::itemDoubleClicked, this, [this] { lvPreSettingDblClick(); });

    auto *buttons = new QVBoxLayout;
    btnPreEdit = new QPushButton(QStringLiteral("&Edit"), gbPreSetting);
    btnPreEdit->setObjectName(QStringLiteral("btnPreEdit"));
    btnSet = new QPushButton(QStringLiteral("&Set"), gbPreSetting);
    btnSet->setObjectName(QStringLiteral("btnSet"));
    buttons->addWidget(btnPreEdit);
    buttons->addWidget(btnSet);
    buttons->addStretch();
    row->addLayout(buttons);
    row->addStretch();
    connect(btnPreEdit, &QPushButton::clicked, this, [this] { btnPreEditClick(); });
    connect(btnSet, &QPushButton::clicked, this, [this] { btnSetClick(); });

    // Gives each of the PresetStore::Count rows its default name and the values parsed from an
    // empty string.
    QList<RoutingPreset> defaults;
    for (int n = 1; n <= PresetStore::Count; ++n)
        defaults << RoutingPreset{PresetStore::defaultName(n), PresetStore::parseValues(QString())};
    setPresets(defaults);
}

void MatrixControlPage::setPresets(const QList<RoutingPreset> &presets)
{
    // Extra presets are dropped and missing ones are padded with defaults, so the list always
    // holds exactly PresetStore::Count rows. The rows are then rebuilt from scratch.
    m_presets = presets.mid(0, PresetStore::Count);
    for (int n = int(m_presets.size()) + 1; n <= PresetStore::Count; ++n)
        m_presets << RoutingPreset{PresetStore::defaultName(n), PresetStore::parseValues(QString())};
    lvPreSetting->clear();
    for (int row = 0; row < PresetStore::Count; ++row) {
        auto *item = new QTreeWidgetItem(lvPreSetting);
        for (int n = 1; n <= Ports; ++n)
            item->setTextAlignment(n, Qt::AlignCenter);
        refreshPresetRow(row);
    }
}

void MatrixControlPage::refreshPresetRow(int row)
{
    // row must be within 0 to PresetStore::Count-1, since the item is used without a check.
    QTreeWidgetItem *item = lvPreSetting->topLevelItem(row);
    const RoutingPreset &p = m_presets[row];
    item->setText(0, p.name);
    for (int n = 1; n <= Ports; ++n)
        item->setText(n, p.values.value(n - 1));
}

int MatrixControlPage::selectedPreset() const
{
    const QList<QTreeWidgetItem *> selected = lvPreSetting->selectedItems();
    // Returns -1 when no row is selected. Set and Edit both answer that case with a prompt.
    return selected.isEmpty() ? -1 : lvPreSetting->indexOfTopLevelItem(selected.first());
}

void MatrixControlPage::showRoute(int output, int input)
{
    // The digit takes any value. A button is checked only for a valid port, so for an invalid
    // input the previously checked button stays checked.
    kvdOutput[output - 1]->setValue(input);
    if (MatrixRouting::validPort(input))
        sbInput[output - 1][input - 1]->setChecked(true);
}

// --- routing ----------------------------------------------------------------

void MatrixControlPage::sbSetInputClick(int output, int input)
{
    m_routing.route(output, input);
}

void MatrixControlPage::sbPreviousClick(int tag)
{
    // Maps the tag back to its output: tags 5 and 6 both give (tag+1)/2 = 3. An odd tag steps back
    // (-1) and an even tag steps forward (+1).
    const int output = (tag + 1) / 2;
    m_routing.step(output, tag % 2 == 1 ? -1 : +1);
}

void MatrixControlPage::mnuAllOutputsClick(int tag)
{
    int output = 0, input = 0;
    bool routingButton = false;
    // Acts only when the target is an input button whose output and input are both valid. Hovering
    // also sets m_menuButton, so the target is the button last hovered or right-clicked.
    if (!m_menuButton || !buttonPort(m_menuButton, &output, &input, &routingButton) || !routingButton)
        return;
    m_routing.routeFromMenu(tag, output, input);
}

void MatrixControlPage::btnSetClick()
{
    const int row = selectedPreset();
    if (row < 0) {
        m_shell.prompts().information(QStringLiteral("Please select item."));
        return;
    }
    m_routing.applyPreset(m_presets[row].inputs());
}

void MatrixControlPage::tsSettingShow()
{
    // With the power off, the page shows neither a default selection nor a read-back.
    if (!m_shell.state().PowerOn)
        return;
    // Selects the first row when none is selected, so Set and Edit have a target.
    if (lvPreSetting->topLevelItemCount() > 0 && selectedPreset() < 0)
        lvPreSetting->setCurrentItem(lvPreSetting->topLevelItem(0));
    m_routing.readBack();
}

void MatrixControlPage::btnPreEditClick()
{
    const int row = selectedPreset();
    if (row < 0) {
        m_shell.prompts().information(QStringLiteral("Please select item."));
        return;
    }
    // The dialog lists every input and output with its label. Nothing changes unless the dialog is
    // accepted.
    m_editor.showGroup(TfrmPreSettingEdit::Group::OutputSettings);
    QStringList inputItems;
    QStringList outputCaptions;
    for (int n = 1; n <= Ports; ++n) {
        inputItems << PortLabels::portItem(true, n, m_shell.portLabel(true, n));
        outputCaptions << PortLabels::portItem(false, n, m_shell.portLabel(false, n)) + QStringLiteral(" from");
    }
    RoutingPreset &preset = m_presets[row];
    m_editor.fillOutputSettings(preset.name, inputItems, outputCaptions, preset.inputs());
    if (m_editor.exec() != QDialog::Accepted)
        return;
    preset.name = m_editor.settingName();
    const QList<int> inputs = m_editor.selectedInputs();
    for (int n = 1; n <= Ports; ++n) {
        // Pads the preset's values so each output has a slot. The code relies on selectedInputs
        // returning at least Ports entries.
        if (preset.values.size() < n)
            preset.values << QString();
        preset.values[n - 1] = QString::number(inputs[n - 1]);
    }
    // Only the list in memory and its row change here. No command is sent to the device.
    refreshPresetRow(row);
}

// --- note and hint ----------------------------------------------------------

bool MatrixControlPage::buttonPort(QAbstractButton *button, int *output, int *input, bool *routingButton) const
{
    // Decodes a button into an output and input. An input button gives (group, tag); an arrow
    // gives the output from its tag and the input the routing currently shows.
    const int tag = button->property(TagProperty).toInt();
    const int group = button->property(GroupIndexProperty).toInt();
    *routingButton = group != 0;
    if (*routingButton) {
        *output = group;
        *input = tag;
    } else {
        *output = (tag + 1) / 2;
        *input = m_routing.shown(*output);
    }
    // Returns false when either port is out of range, for example an arrow whose output shows no
    // valid input.
    return MatrixRouting::validPort(*output) && MatrixRouting::validPort(*input);
}

QStringList MatrixControlPage::hintLines() const
{
    QStringList lines;
    // Lists all outputs first and then all inputs, as lines such as "Output 2 - [label]" or "Input
    // 5 - No Label".
    for (bool input : {false, true})
        for (int n = 1; n <= Ports; ++n) {
            const QString label = m_shell.portLabel(input, n);
            lines << (input ? QStringLiteral("Input %1").arg(n) : QStringLiteral("Output %1").arg(n))
                         + (label.isEmpty() ? QStringLiteral(" - No Label") : QStringLiteral(" - [%1]").arg(label));
        }
    return lines;
}

void MatrixControlPage::sbSetInputMouseMove(QAbstractButton *button, const QPoint &globalPos)
{
    int output = 0, input = 0;
    bool routingButton = false;
    if (!buttonPort(button, &output, &input, &routingButton))
        return;
    // Hovering an input button also makes it the context menu's target.
    if (routingButton)
        m_menuButton = button;
    const QString outLabel = m_shell.portLabel(false, output);
    const QString inLabel = m_shell.portLabel(true, input);
    QString note = QStringLiteral("Output %1").arg(output);
    if (!outLabel.isEmpty())
        note += QStringLiteral(" - [%1]").arg(outLabel);
    note += QStringLiteral(" from Input %1").arg(input);
    if (!inLabel.isEmpty())
        note += QStringLiteral(" - [%1]").arg(inLabel);
    lblNote->setText(note);

    // The hint appears only if at least one port has a label, the pointer is on an input button,
    // and displayTags is unset or returns true. Otherwise any open hint is closed.
    bool anyLabel = false;
    for (bool in : {false, true})
        for (int n = 1; n <= Ports; ++n)
            anyLabel = anyLabel || !m_shell.portLabel(in, n).isEmpty();
    if (anyLabel && routingButton && (!displayTags || displayTags())) {
        m_hint.setLines(hintLines());
        m_hint.move(hintPlace(globalPos));
        m_hint.show();
        m_hint.raise();
    } else if (m_hint.isVisible()) {
        m_hint.close();
    }
}

QPoint MatrixControlPage::hintPlace(const QPoint &pointer) const
{
    // Example: pointer y 1000, hint height 100, usable bottom 1049. The hint would start at 1028
    // and end at 1128, past 1050, so it moves to 1000-14-100 = 886.
    QPoint at = pointer + QPoint(0, HintDrop);
    // Near the screen's edges the hint stays whole: above the pointer when it
    // does not fit below, never covering it.
    if (const QScreen *screen = QGuiApplication::screenAt(pointer)) {
        const QRect area = screen->availableGeometry();
        if (at.y() + m_hint.height() > area.bottom() + 1)
            at.setY(pointer.y() - HintDrop / 2 - m_hint.height());
        // Clamps x so the hint's right edge stays inside the usable area, but never past its left
        // edge.
        at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - m_hint.width())));
    }
    return at;
}

void MatrixControlPage::gbOutput1MouseMove()
{
    // Resets the note and closes the hint when the pointer is off every button.
    lblNote->setText(IdleNote);
    if (m_hint.isVisible())
        m_hint.close();
}

void MatrixControlPage::pmPopup()
{
    if (m_hint.isVisible())
        m_hint.close();
}

// The filter watches tool buttons, the page and both groups, and always passes the event on, so
// nothing is swallowed.
bool MatrixControlPage::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QToolButton *>(watched);
    if (button && (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)) {
        sbSetInputMouseMove(button, QCursor::pos());
    } else if (!button && event->type() == QEvent::MouseMove) {
        // A move the buttons pass on to their group is not a move off them.
        auto *w = static_cast<QWidget *>(watched);
        const auto *move = static_cast<QMouseEvent *>(event);
        // childAt works in the watched widget's coordinates. A move that the group gets while over
        // one of its buttons keeps the button's note.
        if (!qobject_cast<QToolButton *>(w->childAt(move->position().toPoint())))
            gbOutput1MouseMove();
    } else if (watched == this && event->type() == QEvent::Leave) {
        // Leaving the page entirely resets the note and closes the hint.
        gbOutput1MouseMove();
    }
    return QWidget::eventFilter(watched, event);
}

void MatrixControlPage::hideEvent(QHideEvent *event)
{
    // The hint is a separate window, so it would stay open after the page is hidden unless closed
    // here.
    if (m_hint.isVisible())
        m_hint.close();
    QWidget::hideEvent(event);
}
