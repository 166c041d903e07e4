/*
 * Lets the user choose a .fw file and reads it with LegacyFw::walk, enabling and ticking a check
 * box for each slot or card the file holds. The ticked boxes, taken in LegacyUpgrade::order(), go
 * to LegacyUpgrade::run, with the page itself serving as its UpgradeView for messages and the
 * gauge. A failed slot is marked by painting its box and label red. After the run, that style is
 * read back to fill the shared UpgradeRecord. Opening a file resets every box first, and the
 * Upgrade button starts disabled and is enabled only when a block of the file finds a box.
 */
#include "legacyupgradepage.h"

#include "kvgauge.h"
#include "partidentity.h"
#include "prompts.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The two card rows: index 0 holds input cards and index 1 holds output cards.
constexpr int Rows = 2; // input cards, output cards
// Maps every slot other than InputCard to row 1, so callers pass only the two card slots.
int rowOf(int slot)
{
    return slot == LegacyFw::InputCard ? 0 : 1;
}

// Single slots 0 to 4 in slot order: the object name part for each, and the short caption shown
// beside its box.
const char *const SingleNames[5] = {"Main", "Slave", "IRMX", "Panel", "IDIR"};
const char *const SingleTexts[5] = {"M", "S", "IR", "FP", "IDIR"};
const char *const RowNames[Rows] = {"Input", "Output"};

} // namespace

LegacyUpgradePage::LegacyUpgradePage(ShellServices &shell, UpgradeRecord &record, QWidget *parent)
    : QWidget(parent), m_shell(shell), m_record(record), m_host(shell)
{
    setObjectName(QStringLiteral("tsFWUpgrade"));

    edtFWFile = new QLineEdit;
    edtFWFile->setObjectName(QStringLiteral("edtFWFile"));
    edtFWFile->setReadOnly(true);
    edtFWFile->setPlaceholderText(QStringLiteral("Open Firmware file"));
    bbOpenFW = new QToolButton;
    bbOpenFW->setObjectName(QStringLiteral("bbOpenFW"));
    bbOpenFW->setText(QStringLiteral("..."));
    tsgFW = new TKvGauge;
    tsgFW->setObjectName(QStringLiteral("tsgFW"));
    tsgFW->setPrompts(&shell.prompts());
    tsgFW->setCaption(QStringLiteral("Upgrade progress"));
    tsgFW->setFixedHeight(24);

    auto *select = new QGroupBox(QStringLiteral("Select part(s) to upgrade"));
    select->setObjectName(QStringLiteral("gbSelectParts"));
    auto *grid = new QGridLayout(select);
    auto addBox = [&](const QString &name, const QString &text, int row, int column, QCheckBox **box, QLabel **label) {
        *box = new QCheckBox;
        (*box)->setObjectName(QStringLiteral("cb") + name);
        *label = new QLabel(text);
        (*label)->setObjectName(QStringLiteral("lbl") + name);
        // Box and caption share one grid cell, kept close by the small spacing and pushed left by
        // the stretch.
        auto *cell = new QHBoxLayout;
        cell->setSpacing(2);
        cell->addWidget(*box);
        cell->addWidget(*label);
        cell->addStretch();
        grid->addLayout(cell, row, column);
    };
    // Grid row 0 holds the five single slots, one per column.
    for (int s = 0; s < 5; ++s)
        addBox(QLatin1String(SingleNames[s]) + QStringLiteral("FW"), QLatin1String(SingleTexts[s]), 0, s,
               &m_single[size_t(s)], &m_singleLabel[size_t(s)]);
    for (int r = 0; r < Rows; ++r) {
        // Each card row takes two grid rows, a heading spanning five columns and then its boxes;
        // input uses rows 1 and 2, output rows 3 and 4.
        grid->addWidget(new QLabel(r == 0 ? QStringLiteral("Input cards") : QStringLiteral("Output cards")), 1 + 2 * r, 0,
                        1, 5);
        const QString row = QLatin1String(RowNames[r]) + QStringLiteral("FW");
        // Card n goes to column n - 1 and array index n, leaving index 0 for the row's All box,
        // which sits in column CardCount.
        for (int card = 1; card <= LegacyFw::CardCount; ++card)
            addBox(row + QString::number(card), QString::number(card), 2 + 2 * r, card - 1,
                   &m_cards[size_t(r)][size_t(card)], &m_cardLabels[size_t(r)][size_t(card)]);
        addBox(row + QStringLiteral("All"), QStringLiteral("All"), 2 + 2 * r, LegacyFw::CardCount,
               &m_cards[size_t(r)][0], &m_cardLabels[size_t(r)][0]);
        const int slot = r == 0 ? LegacyFw::InputCard : LegacyFw::OutputCard;
        // The slot is captured rather than the row; the handlers turn it back into a row with
        // rowOf.
        connect(m_cards[size_t(r)][0], &QCheckBox::clicked, this, [this, slot] { allClicked(slot); });
        for (int card = 1; card <= LegacyFw::CardCount; ++card)
            connect(m_cards[size_t(r)][size_t(card)], &QCheckBox::clicked, this, [this, slot] { cardClicked(slot); });
    }

    btnUpgradeFW = new QPushButton(QStringLiteral("&Upgrade"));
    btnUpgradeFW->setObjectName(QStringLiteral("btnUpgradeFW"));
    mmoMessage = new QPlainTextEdit;
    mmoMessage->setObjectName(QStringLiteral("mmoMessage"));
    mmoMessage->setReadOnly(true);
    Button1 = new QPushButton(QStringLiteral("&Clear"));
    Button1->setObjectName(QStringLiteral("Button1"));

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(edtFWFile, 1);
    fileRow->addWidget(bbOpenFW);
    auto *upgradeRow = new QHBoxLayout;
    upgradeRow->addWidget(tsgFW, 1);
    upgradeRow->addWidget(btnUpgradeFW);
    auto *messages = new QGroupBox(QStringLiteral("Messages"));
    auto *messageLayout = new QVBoxLayout(messages);
    messageLayout->addWidget(mmoMessage, 1);
    auto *clearRow = new QHBoxLayout;
    clearRow->addStretch();
    clearRow->addWidget(Button1);
    messageLayout->addLayout(clearRow);

    auto *page = new QVBoxLayout(this);
    page->addLayout(fileRow);
    page->addWidget(select);
    page->addLayout(upgradeRow);
    page->addWidget(messages, 1);

    connect(bbOpenFW, &QToolButton::clicked, this, &LegacyUpgradePage::bbOpenFWClick);
    connect(btnUpgradeFW, &QPushButton::clicked, this, &LegacyUpgradePage::btnUpgradeFWClick);
    connect(Button1, &QPushButton::clicked, mmoMessage, &QPlainTextEdit::clear);

    // The state the window starts with: nothing to upgrade until a file is read.
    resetBoxes();
    btnUpgradeFW->setEnabled(false);
}

// For card slots, card picks the box within the row, with 0 meaning All, and must lie between 0
// and CardCount. For other slots card is ignored, and a slot outside 0 to 4 yields null.
QCheckBox *LegacyUpgradePage::box(int slot, int card) const
{
    if (LegacyFw::isCardSlot(slot))
        return m_cards[size_t(rowOf(slot))][size_t(card)];
    return slot >= 0 && slot < 5 ? m_single[size_t(slot)] : nullptr;
}

QLabel *LegacyUpgradePage::label(int slot, int card) const
{
    if (LegacyFw::isCardSlot(slot))
        return m_cardLabels[size_t(rowOf(slot))][size_t(card)];
    return slot >= 0 && slot < 5 ? m_singleLabel[size_t(slot)] : nullptr;
}

// Unticks and disables every box and label, the All boxes included, and clears their red style, so
// marks from an earlier file or run do not carry over.
void LegacyUpgradePage::resetBoxes()
{
    auto reset = [this](QCheckBox *b, QLabel *l) {
        b->setChecked(false);
        b->setEnabled(false);
        l->setEnabled(false);
        b->setStyleSheet(QString());
        l->setStyleSheet(QString());
    };
    for (int s = 0; s < 5; ++s)
        reset(m_single[size_t(s)], m_singleLabel[size_t(s)]);
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c <= LegacyFw::CardCount; ++c)
            reset(m_cards[size_t(r)][size_t(c)], m_cardLabels[size_t(r)][size_t(c)]);
}

void LegacyUpgradePage::showFailed(int slot, int card, bool failed)
{
    // An empty style sheet returns the widget to its default look.
    const QString style = failed ? QStringLiteral("color: red") : QString();
    if (QCheckBox *b = box(slot, card))
        b->setStyleSheet(style);
    if (QLabel *l = label(slot, card))
        l->setStyleSheet(style);
}

// The failure state is kept only in the label's style sheet, so it is read back by looking for
// red; this is how the record collects its marks after a run.
bool LegacyUpgradePage::shownFailed(int slot, int card) const
{
    const QLabel *l = label(slot, card);
    return l && l->styleSheet().contains(QLatin1String("red"));
}

void LegacyUpgradePage::bbOpenFWClick()
{
    // Starts in the folder of the last file opened, or in the program folder before any file has
    // been opened.
    const QString folder = m_lastFolder.isEmpty() ? m_shell.programFolder() : m_lastFolder;
    const QString path =
        m_shell.prompts().openFileName(QStringLiteral("Open"), QStringLiteral("Firmware file(*.fw)|*.fw"), folder);
    if (!path.isEmpty())
        openFile(path);
}

void LegacyUpgradePage::openFile(const QString &path)
{
    edtFWFile->setText(path);
    edtFWFile->setCursorPosition(int(path.size()));
    // The path and its folder are kept even when the file turns out to be missing.
    m_lastFolder = QFileInfo(path).absolutePath();
    // A missing file is only reported in the message box, and the boxes keep their earlier state.
    if (!QFileInfo(path).isFile()) {
        addLine(QStringLiteral("Firmware file: ") + path + QStringLiteral(" does not exist"));
        return;
    }
    resetBoxes();
    QFile file(path);
    // A file that cannot be opened is walked as empty bytes.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const LegacyFw::Walk walk = LegacyFw::walk(bytes);
    // Enables and ticks a box and its label, which must exist for that slot and card.
    auto tick = [this](int slot, int card) {
        box(slot, card)->setEnabled(true);
        box(slot, card)->setChecked(true);
        label(slot, card)->setEnabled(true);
    };
    for (const LegacyFw::Block &b : walk.blocks) {
        const int slot = b.slot();
        if (slot < 0 || slot >= LegacyFw::SlotCount)
            continue; // a part this page has no box for
        if (LegacyFw::isCardSlot(slot)) {
            // A card block numbered outside 1 to CardCount has no box and is skipped; an
            // input-card block for card 3 ticks box 3 and the All box of row 0.
            if (b.card() < 1 || b.card() > LegacyFw::CardCount)
                continue;
            tick(slot, b.card());
            tick(slot, 0); // the row's "All"
        } else {
            tick(slot, 0);
        }
        // Enabled by any block that found a box.
        btnUpgradeFW->setEnabled(true);
    }
    // A damaged walk disables Upgrade even when some blocks were ticked, and reports InvalidFile.
    if (walk.damaged) {
        btnUpgradeFW->setEnabled(false);
        m_shell.prompts().error(LegacyUpgrade::InvalidFile);
    }
}

// Copies the All box's new state onto the enabled card boxes only, so cards missing from the file
// stay unticked.
void LegacyUpgradePage::allClicked(int slot)
{
    const int r = rowOf(slot);
    const bool on = m_cards[size_t(r)][0]->isChecked();
    for (int c = 1; c <= LegacyFw::CardCount; ++c)
        if (m_cards[size_t(r)][size_t(c)]->isEnabled())
            m_cards[size_t(r)][size_t(c)]->setChecked(on);
}

// All ends up ticked only when every card box of the row is ticked, whether enabled or not.
void LegacyUpgradePage::cardClicked(int slot)
{
    const int r = rowOf(slot);
    bool all = true;
    for (int c = 1; c <= LegacyFw::CardCount; ++c)
        all = all && m_cards[size_t(r)][size_t(c)]->isChecked();
    m_cards[size_t(r)][0]->setChecked(all);
}

// Lists the ticked boxes in the order that LegacyUpgrade::order() gives, not in screen order, and
// run receives them in that order.
QList<LegacyUpgrade::Slot> LegacyUpgradePage::ticked() const
{
    QList<LegacyUpgrade::Slot> out;
    for (const LegacyUpgrade::Slot &s : LegacyUpgrade::order())
        if (box(s.slot, s.card)->isChecked())
            out << s;
    return out;
}

void LegacyUpgradePage::btnUpgradeFWClick()
{
    // m_upgrading keeps this handler from starting a second run if it is entered again before run
    // returns.
    if (m_upgrading)
        return;
    m_upgrading = true;
    // Upgrade and Open stay disabled during the run, so the file and the selection cannot change
    // while it is going on.
    btnUpgradeFW->setEnabled(false);
    bbOpenFW->setEnabled(false);
    LegacyUpgrade upgrade(m_host, *this);
    const LegacyUpgrade::Result result = upgrade.run(edtFWFile->text(), ticked(),
                                                     [this](const LegacyUpgrade::Slot &s, bool ok) {
                                                         showFailed(s.slot, s.card, !ok);
                                                     });
    btnUpgradeFW->setEnabled(true);
    bbOpenFW->setEnabled(true);
    // The status panel message is cleared whatever the outcome.
    m_shell.ShowStatus(Panel::Message, QString());
    m_upgrading = false;
    // A run that did not start leaves the record untouched.
    if (!result.ran)
        return;
    m_record.ran = true;
    m_record.finished = QDateTime::currentDateTime();
    m_record.packageFile = edtFWFile->text();
    m_record.verdict = result.status;
    m_record.succeeded = result.succeeded;
    m_record.marks.clear();
    // Marks are built from the red boxes in upgrade order: the slot caption, plus the card number
    // for cards, so card 3 of a row adds "3" after the row's caption.
    for (const LegacyUpgrade::Slot &s : LegacyUpgrade::order())
        if (shownFailed(s.slot, s.card))
            m_record.marks << LegacyFw::slotCaption(s.slot) + (s.card ? QString::number(s.card) : QString());
    // Lines are taken as the pane shows them, split on newline.
    m_record.paneLines = mmoMessage->toPlainText().split(QLatin1Char('\n'));
    // The place where the run stopped is recorded only for an aborted run.
    m_record.stoppedAt = result.aborted ? result.where : QString();
}

void LegacyUpgradePage::partProgress(qint64 identity, int percent)
{
    // Repeated percentages are dropped, so caption and gauge change only when the value does;
    // forgetPartPercent sets the last value back to 0.
    if (percent == m_lastPartPercent)
        return;
    m_lastPartPercent = percent;
    tsgFW->setCaption(PartIdentity::progressCaption(identity));
    tsgFW->setProgress(percent);
}

// Each CRLF-separated piece becomes its own paragraph in the message box.
void LegacyUpgradePage::addLine(const QString &line)
{
    for (const QString &piece : line.split(QStringLiteral("\r\n")))
        mmoMessage->appendPlainText(piece);
}

void LegacyUpgradePage::setGaugeCaption(const QString &caption)
{
    tsgFW->setCaption(caption);
}

void LegacyUpgradePage::setGaugePosition(int percent)
{
    tsgFW->setProgress(percent);
}
