// The EDID page's controls: the data control and content group boxes, and the
// two that stay hidden in this edition.
#include "edidpage.h"

#include "serviceonly.h"
#include "shellservices.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Pixel size of each hex cell. The table's fixed size is Dim times these, plus the frame.
constexpr int CellWidth = 32;
constexpr int CellHeight = 26;
// Shared by the three fixed-width left-column boxes so their edges line up.
constexpr int DataControlWidth = 400;

// Names a widget and hands it back with its own type, so creating and naming fit in one
// expression.
template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// buildUi must run first. The widget pointers start as nullptr, and fillEdidModes and
// BuildPortLists fill widgets that buildUi creates.
EdidPage::EdidPage(ShellServices &shell, QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("tsEDIDCtrl"));
    buildUi();
    fillEdidModes();
    BuildPortLists();
}

// Left column: data control, mode control, output source, then the decoded view taking the spare
// height. Right column: the hex table. The ServiceOnly calls come last because they take pointers
// the builders have only just set.
void EdidPage::buildUi()
{
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(8, 6, 8, 6);
    auto *left = new QVBoxLayout;
    left->addWidget(buildDataControl());
    left->addWidget(buildModeControl());
    left->addWidget(buildOutputSource());
    left->addWidget(buildDecoded(), 1);
    columns->addLayout(left);
    columns->addWidget(buildContent(), 1);
    ServiceOnly::mark(GroupBox15);
    ServiceOnly::mark(GroupBox30);
    // The column holds the data control and the two service groups, or the data
    // control and the decoded view; all four would squeeze every one of them.
    ServiceOnly::givesWay(gbEDIDDecoded);
}

// Each action gets a label row across both columns, then its field in column 0 and its button in
// column 1. The post-increment moves to the next row after the button.
QGroupBox *EdidPage::buildDataControl()
{
    GroupBox16 = named(new QGroupBox(QStringLiteral("EDID data control")), "GroupBox16");
    GroupBox16->setFixedWidth(DataControlWidth);
    auto *grid = new QGridLayout(GroupBox16);
    // Compact: the decoded view below takes the rest of the column.
    grid->setVerticalSpacing(3);
    grid->setContentsMargins(8, 4, 8, 6);
    int row = 0;

    grid->addWidget(new QLabel(QStringLiteral("Read EDID from:")), row++, 0, 1, 2);
    cbReadEDIDDataOutput = named(new QComboBox, "cbReadEDIDDataOutput");
    btnReadEDIDData = named(new QPushButton(QStringLiteral("&Read")), "btnReadEDIDData");
    grid->addWidget(cbReadEDIDDataOutput, row, 0);
    grid->addWidget(btnReadEDIDData, row++, 1);

    grid->addWidget(new QLabel(QStringLiteral("Save EDID to file:")), row++, 0, 1, 2);
    edtSaveEDID = named(new QLineEdit, "edtSaveEDID");
    btnSaveEDID = named(new QToolButton, "btnSaveEDID");
    btnSaveEDID->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    btnSaveEDID->setToolTip(QStringLiteral("Save EDID file"));
    grid->addWidget(edtSaveEDID, row, 0);
    grid->addWidget(btnSaveEDID, row++, 1, Qt::AlignLeft);

    grid->addWidget(new QLabel(QStringLiteral("Open EDID file:")), row++, 0, 1, 2);
    edtOpenEDID = named(new QLineEdit, "edtOpenEDID");
    BitBtn1 = named(new QToolButton, "BitBtn1");
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    BitBtn1->setToolTip(QStringLiteral("Open EDID file"));
    grid->addWidget(edtOpenEDID, row, 0);
    grid->addWidget(BitBtn1, row++, 1, Qt::AlignLeft);

    grid->addWidget(new QLabel(QStringLiteral("Download EDID to:")), row++, 0, 1, 2);
    cbDownloadEDIDInput = named(new QComboBox, "cbDownloadEDIDInput");
    btnDownloadEDID = named(new QPushButton(QStringLiteral("&Download")), "btnDownloadEDID");
    grid->addWidget(cbDownloadEDIDInput, row, 0);
    grid->addWidget(btnDownloadEDID, row++, 1);

    // Clear sits alone in column 1, under the Download button.
    btnClearEDIDContent = named(new QPushButton(QStringLiteral("&Clear")), "btnClearEDIDContent");
    grid->addWidget(btnClearEDIDContent, row++, 1);
    grid->setColumnStretch(0, 1);

    // The paths change only through the file dialogs.
    for (QLineEdit *path : {edtSaveEDID, edtOpenEDID})
        path->setReadOnly(true);
    connect(btnReadEDIDData, &QPushButton::clicked, this, &EdidPage::btnReadEDIDDataClick);
    connect(btnSaveEDID, &QToolButton::clicked, this, &EdidPage::btnSaveEDIDClick);
    connect(BitBtn1, &QToolButton::clicked, this, &EdidPage::btnOpenEDIDClick);
    connect(btnDownloadEDID, &QPushButton::clicked, this, &EdidPage::btnDownloadEDIDClick);
    connect(btnClearEDIDContent, &QPushButton::clicked, this, &EdidPage::btnClearEDIDContentClick);
    return GroupBox16;
}

// Every cell gets an item here, so later code (showGrid, markDifferingCells) calls item(row, col)
// without null checks. Header cells in row 0 and column 0 get the button background and only the
// enabled flag, so they cannot be selected.
QGroupBox *EdidPage::buildContent()
{
    GroupBox17 = named(new QGroupBox(QStringLiteral("EDID content")), "GroupBox17");
    auto *box = new QVBoxLayout(GroupBox17);
    sgEDIDContent = named(new QTableWidget(EdidGrid::Dim, EdidGrid::Dim), "sgEDIDContent");
    sgEDIDContent->horizontalHeader()->hide();
    sgEDIDContent->verticalHeader()->hide();
    sgEDIDContent->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgEDIDContent->setSelectionMode(QAbstractItemView::SingleSelection);
    sgEDIDContent->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sgEDIDContent->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QBrush fixed = palette().brush(QPalette::Button);
    for (int row = 0; row < EdidGrid::Dim; ++row) {
        sgEDIDContent->setRowHeight(row, CellHeight);
        for (int col = 0; col < EdidGrid::Dim; ++col) {
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            if (row == 0 || col == 0) {
                item->setBackground(fixed);
                item->setFlags(Qt::ItemIsEnabled);
            }
            sgEDIDContent->setItem(row, col, item);
        }
    }
    for (int col = 0; col < EdidGrid::Dim; ++col)
        sgEDIDContent->setColumnWidth(col, CellWidth);
    // The extra 2 pixels leave room for the frame, so no scroll bar is needed.
    sgEDIDContent->setFixedSize(EdidGrid::Dim * CellWidth + 2, EdidGrid::Dim * CellHeight + 2);
    box->addWidget(sgEDIDContent, 0, Qt::AlignCenter);
    box->addStretch(1);
    return GroupBox17;
}

// Two lines of two lists plus a button. The first two columns stretch equally.
QGroupBox *EdidPage::buildModeControl()
{
    GroupBox15 = named(new QGroupBox(QStringLiteral("EDID mode control")), "GroupBox15");
    GroupBox15->setFixedWidth(DataControlWidth);
    auto *grid = new QGridLayout(GroupBox15);
    cbEDIDMode = named(new QComboBox, "cbEDIDMode");
    cbSetEDIDModeInput = named(new QComboBox, "cbSetEDIDModeInput");
    btnSetEDIDMode = named(new QPushButton(QStringLiteral("&Set")), "btnSetEDIDMode");
    cbCopyEDIDOutput = named(new QComboBox, "cbCopyEDIDOutput");
    cbCopyEDIDInput = named(new QComboBox, "cbCopyEDIDInput");
    btnCopyEDID = named(new QPushButton(QStringLiteral("&Copy")), "btnCopyEDID");
    // One line per action (mode and input, then Set; output and input, then
    // Copy), compact like the data control: the column must also hold the
    // output sources when the service groups show.
    grid->setVerticalSpacing(3);
    grid->setContentsMargins(8, 4, 8, 6);
    grid->addWidget(cbEDIDMode, 0, 0);
    grid->addWidget(cbSetEDIDModeInput, 0, 1);
    grid->addWidget(btnSetEDIDMode, 0, 2);
    grid->addWidget(cbCopyEDIDOutput, 1, 0);
    grid->addWidget(cbCopyEDIDInput, 1, 1);
    grid->addWidget(btnCopyEDID, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    connect(btnSetEDIDMode, &QPushButton::clicked, this, &EdidPage::btnSetEDIDModeClick);
    connect(btnCopyEDID, &QPushButton::clicked, this, &EdidPage::btnCopyEDIDClick);
    // currentIndexChanged also fires when code sets the index, not just on a user choice.
    connect(cbEDIDMode, &QComboBox::currentIndexChanged, this, &EdidPage::cbEDIDModeChange);
    return GroupBox15;
}

// Eight lists, four rows by two label-and-list column pairs. For example, n = 6 gives row 1, label
// in column 2 and list in column 3. Each list defaults to HDMI at index 1 and carries its output
// number in "Tag".
QGroupBox *EdidPage::buildOutputSource()
{
    GroupBox30 = named(new QGroupBox(QStringLiteral("Use Output HDMI/HDBT EDID")), "GroupBox30");
    GroupBox30->setFixedWidth(DataControlWidth);
    auto *grid = new QGridLayout(GroupBox30);
    grid->setVerticalSpacing(3);
    grid->setContentsMargins(8, 4, 8, 6);
    for (int n = 1; n <= 8; ++n) {
        auto *box = new QComboBox;
        box->setObjectName(QStringLiteral("cbOutputEDID%1").arg(n));
        box->addItems({QStringLiteral("HDBT"), QStringLiteral("HDMI")});
        box->setCurrentIndex(1);
        box->setProperty("Tag", n);
        cbOutputEDID[size_t(n - 1)] = box;
        const int row = (n - 1) % 4;
        const int col = (n - 1) / 4 * 2;
        grid->addWidget(new QLabel(QStringLiteral("Output %1").arg(n)), row, col);
        grid->addWidget(box, row, col + 1);
        // A choice by the user; read-backs set the index themselves.
        connect(box, &QComboBox::activated, this, [this, n] { cbOutputEDID1Change(n); });
    }
    return GroupBox30;
}

// Copies m_grid into the items, with cell() taking the column first. Then it redraws the decoded
// view, which also clears the compare summary.
void EdidPage::showGrid()
{
    const QBrush plain = sgEDIDContent->palette().brush(QPalette::Base);
    const QBrush fixed = palette().brush(QPalette::Button);
    for (int row = 0; row < EdidGrid::Dim; ++row)
        for (int col = 0; col < EdidGrid::Dim; ++col) {
            QTableWidgetItem *item = sgEDIDContent->item(row, col);
            item->setText(m_grid.cell(col, row));
            // A new content ends the marks of an earlier compare.
            item->setBackground(row == 0 || col == 0 ? fixed : plain);
        }
    showDecoded();
}
