/*
 * Builds a form with one row per firmware slot, plus a product name, a date stamp and a Merge
 * button that runs LegacyMerge::merge on the form's contents. Each row holds a .bin path with its
 * own browse button, two version fields of up to three digits and an MCU,PCB text. The Slots table
 * supplies each row's control names and placeholder, indexed by slot number. Each browse button
 * remembers its own last folder in m_folders, and that folder is also handed to the merge. Merge
 * output goes to the read-only message box through a PlainPane that exists only for the call, and
 * afterwards the path and version fields are refreshed from what the merge left in its Fields.
 */
#include "legacymergepage.h"

#include "legacymerge.h"
#include "messagepane.h"
#include "prompts.h"
#include "shellservices.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Control names and the captions of the file fields, by slot.
struct SlotText {
    const char *field;   // file field
    // Joined into the other object names of the row: for "Main" these are bbMainFW, edtMainVer1,
    // edtMainVer2 and edtMainMCUPCB.
    const char *prefix;  // the other controls of the row
    // Placeholder text shown while the slot's file field is empty.
    const char *caption;
};
// Indexed by slot number, so the entry order must follow the slot numbering that LegacyFw uses
// everywhere else.
constexpr SlotText Slots[LegacyFw::SlotCount] = {
    {"edtMainMCUFW", "Main", "Main MCU FW"},
    {"edtSlaveMCU1FW", "Slave", "Open Slave MCU1 FW"},
    {"edtIRMXMCU2FW", "IRMX", "Open IRMX MCU2 FW"},
    {"edtPanelMCU3FW", "Panel", "Panel MCU3 FW"},
    {"edtIDIRMCU4FW", "IDIR", "IDIR MCU4 FW"},
    {"edtInputCardMCU5FW", "InputCard", "Input card MCU5 FW"},
    {"edtOutputCardMCU6FW", "OutputCard", "Output Card MCU6 FW"},
};

// Adapts the merge message box to MessagePane, so a multi-line message appears as separate
// paragraphs.
class PlainPane : public MessagePane {
public:
    explicit PlainPane(QPlainTextEdit *edit) : m_edit(edit) {}
    void addLine(const QString &line) override
    {
        for (const QString &piece : line.split(QStringLiteral("\r\n")))
            m_edit->appendPlainText(piece);
    }

private:
    QPlainTextEdit *m_edit;
};

} // namespace

LegacyMergePage::LegacyMergePage(ShellServices &shell, QWidget *parent) : QWidget(parent), m_shell(shell)
{
    setObjectName(QStringLiteral("tsMergeFW"));
    auto *files = new QGroupBox(QStringLiteral("Firmware files"));
    auto *grid = new QGridLayout(files);
    grid->addWidget(new QLabel(QStringLiteral("Ver1")), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Ver2")), 0, 3);
    // The doubled ampersand shows a single & in the label instead of marking a keyboard mnemonic.
    grid->addWidget(new QLabel(QStringLiteral("MCU&&,PCB")), 0, 4);
    // Digits and backspace only, at most three.
    const auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}")), this);
    for (int s = 0; s < LegacyFw::SlotCount; ++s) {
        const QString prefix = QLatin1String(Slots[s].prefix);
        // A width of 0 leaves the field free to stretch; the file field uses this so that column
        // 0, stretched below, takes the spare width.
        auto edit = [&](const QString &name, int width) {
            auto *e = new QLineEdit;
            e->setObjectName(name);
            if (width > 0)
                e->setFixedWidth(width);
            return e;
        };
        file[size_t(s)] = edit(QLatin1String(Slots[s].field), 0);
        file[size_t(s)]->setPlaceholderText(QLatin1String(Slots[s].caption));
        open[size_t(s)] = new QToolButton;
        open[size_t(s)]->setObjectName(QStringLiteral("bb") + prefix + QStringLiteral("FW"));
        open[size_t(s)]->setText(QStringLiteral("..."));
        ver1[size_t(s)] = edit(QStringLiteral("edt") + prefix + QStringLiteral("Ver1"), 44);
        ver2[size_t(s)] = edit(QStringLiteral("edt") + prefix + QStringLiteral("Ver2"), 44);
        // One validator, owned by the page, is shared by every version field of every row.
        for (QLineEdit *v : {ver1[size_t(s)], ver2[size_t(s)]}) {
            v->setMaxLength(3);
            v->setValidator(digits);
        }
        mcuPcb[size_t(s)] = edit(QStringLiteral("edt") + prefix + QStringLiteral("MCUPCB"), 110);
        // Row 0 holds the column headings, so slot s sits on grid row s + 1, e.g. slot 0 on row 1.
        grid->addWidget(file[size_t(s)], s + 1, 0);
        grid->addWidget(open[size_t(s)], s + 1, 1);
        grid->addWidget(ver1[size_t(s)], s + 1, 2);
        grid->addWidget(ver2[size_t(s)], s + 1, 3);
        grid->addWidget(mcuPcb[size_t(s)], s + 1, 4);
        // s is captured by value, so each button opens the file of its own row.
        connect(open[size_t(s)], &QToolButton::clicked, this, [this, s] { openClick(s); });
    }
    grid->setColumnStretch(0, 1);

    edtProductName = new QLineEdit;
    edtProductName->setObjectName(QStringLiteral("edtProductName"));
    edtProductName->setPlaceholderText(QStringLiteral("Product Name"));
    edtDateStampFW = new QLineEdit;
    edtDateStampFW->setObjectName(QStringLiteral("edtDateStampFW"));
    edtDateStampFW->setPlaceholderText(QStringLiteral("End with Date Stamp"));
    btnMergeFW = new QPushButton(QStringLiteral("&Merge"));
    btnMergeFW->setObjectName(QStringLiteral("btnMergeFW"));
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(edtProductName, 1);
    nameRow->addWidget(edtDateStampFW);
    nameRow->addWidget(btnMergeFW);

    auto *messages = new QGroupBox(QStringLiteral("Messages"));
    mmoMergeFW = new QPlainTextEdit;
    mmoMergeFW->setObjectName(QStringLiteral("mmoMergeFW"));
    mmoMergeFW->setReadOnly(true);
    btnClearMergeFW = new QPushButton(QStringLiteral("&Clear"));
    btnClearMergeFW->setObjectName(QStringLiteral("btnClearMergeFW"));
    auto *messageLayout = new QVBoxLayout(messages);
    messageLayout->addWidget(mmoMergeFW, 1);
    auto *clearRow = new QHBoxLayout;
    clearRow->addStretch();
    clearRow->addWidget(btnClearMergeFW);
    messageLayout->addLayout(clearRow);

    auto *page = new QVBoxLayout(this);
    page->addWidget(files);
    page->addLayout(nameRow);
    page->addWidget(messages, 1);

    connect(btnMergeFW, &QPushButton::clicked, this, &LegacyMergePage::btnMergeFWClick);
    // Clear empties the message box directly, without a page handler.
    connect(btnClearMergeFW, &QPushButton::clicked, mmoMergeFW, &QPlainTextEdit::clear);
}

void LegacyMergePage::openClick(int slot)
{
    // The first open of a slot starts in the program folder; later opens of the same slot start in
    // the folder of the last file picked for it.
    const QString folder = m_folders[size_t(slot)].isEmpty() ? m_shell.programFolder() : m_folders[size_t(slot)];
    const QString path =
        m_shell.prompts().openFileName(QStringLiteral("Open"), QStringLiteral("FW binary file(*.bin)|*.bin"), folder);
    // A cancelled dialog leaves both the field and the remembered folder unchanged.
    if (path.isEmpty())
        return;
    m_folders[size_t(slot)] = QFileInfo(path).absolutePath();
    file[size_t(slot)]->setText(path);
    // Putting the cursor at the end keeps the file name, not the start of a long folder path, in
    // view.
    file[size_t(slot)]->setCursorPosition(int(path.size()));
}

void LegacyMergePage::btnMergeFWClick()
{
    LegacyMerge::Fields fields;
    for (int s = 0; s < LegacyFw::SlotCount; ++s) {
        LegacyMerge::SlotFields &f = fields.bySlot[size_t(s)];
        f.path = file[size_t(s)]->text();
        f.ver1 = ver1[size_t(s)]->text();
        f.ver2 = ver2[size_t(s)]->text();
        f.mcuPcb = mcuPcb[size_t(s)]->text();
        // The remembered folder goes to the merge as well, slot by slot.
        f.folder = m_folders[size_t(s)];
    }
    fields.productName = edtProductName->text();
    fields.dateStamp = edtDateStampFW->text();
    fields.programFolder = m_shell.programFolder();
    // The pane only wraps the message box and lives for the length of this call.
    PlainPane pane(mmoMergeFW);
    LegacyMerge::merge(fields, m_shell.prompts(), pane);
    // Only the path and the two versions are copied back, since the merge may have rewritten them;
    // MCU,PCB, product name and date stamp stay as typed.
    for (int s = 0; s < LegacyFw::SlotCount; ++s) {
        const LegacyMerge::SlotFields &f = fields.bySlot[size_t(s)];
        file[size_t(s)]->setText(f.path);
        ver1[size_t(s)]->setText(f.ver1);
        ver2[size_t(s)]->setText(f.ver2);
    }
}
