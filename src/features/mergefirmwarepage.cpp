/*
 * Builds a three-column page: a board tree with its buttons and context menu on the left, a
 * BoardInfoForm for the selected node in the middle, and the merge messages with Clear and Merge
 * on the right. The BoardTree is owned by the tree view and reached through tree(). After each
 * edit, and on the tree's selectionChanged signal, showSelected reloads the form from the selected
 * node. Board information is saved to and read from .bif files through writeBif and readBif. Merge
 * hands the whole tree to MergePackage, and its messages go to the right-hand box through a
 * PlainTextPane made for that call.
 */
#include "mergefirmwarepage.h"

#include "bifformat.h"
#include "boardinfoform.h"
#include "boardtree.h"
#include "ctvdata.h"
#include "merge.h"
#include "messagepane.h"
#include "prompts.h"
#include "shellservices.h"

#include <QAction>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Dialog filter passed to Prompts both when opening and when saving .bif files.
const QString BifFilter = QStringLiteral("Board Information File(*.bif)|*.bif");
// Asked before New or Open replaces a tree that still holds nodes.
const QString ClearQuestion = QStringLiteral("Board Information in the list will be cleared, sure to continue?");
// The form between them takes the rest and needs about 420 pixels.
constexpr int TreeWidth = 270;
// Both side panels have fixed widths, so any change in window width goes to the form.
constexpr int MessagesWidth = 280;

// Adapts the message box to MessagePane, appending each CRLF-separated piece of a message as its
// own line.
class PlainTextPane : public MessagePane {
public:
    explicit PlainTextPane(QPlainTextEdit *edit) : m_edit(edit) {}
    void addLine(const QString &line) override
    {
        for (const QString &piece : line.split(QStringLiteral("\r\n")))
            m_edit->appendPlainText(piece);
    }

private:
    QPlainTextEdit *m_edit;
};

} // namespace

MergeFirmwarePage::MergeFirmwarePage(ShellServices &shell, QWidget *parent)
    : QWidget(parent), m_shell(shell)
{
    setObjectName(QStringLiteral("tsMGFW"));

    // Left: the board tree and its buttons.
    auto *selection = new QGroupBox(QStringLiteral("Board selection"));
    selection->setFixedWidth(TreeWidth);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    QToolButton *bbNew = treeButton(QStringLiteral("bbNew"), QStringLiteral("N"), QStringLiteral("New"));
    QToolButton *bbAdd = treeButton(QStringLiteral("bbAdd"), QStringLiteral("+"), QStringLiteral("Add"));
    QToolButton *bbAddChild =
        treeButton(QStringLiteral("bbAddChild"), QStringLiteral("+S"), QStringLiteral("Add Sub"));
    QToolButton *bbDelete = treeButton(QStringLiteral("bbDelete"), QStringLiteral("-"), QStringLiteral("Delete"));
    // Open and save keep the object names BitBtn2 and BitBtn3 but run the same handlers as the
    // menu entries.
    QToolButton *open = treeButton(QStringLiteral("BitBtn2"), QStringLiteral("O"), QStringLiteral("Open"));
    QToolButton *save = treeButton(QStringLiteral("BitBtn3"), QStringLiteral("S"), QStringLiteral("Save"));
    for (QToolButton *b : {bbNew, bbAdd, bbAddChild, bbDelete, open, save})
        buttons->addWidget(b);
    buttons->addStretch();

    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("pnlBoardInfo"));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_treeView = new TCTVData(panel);
    m_treeView->setObjectName(QStringLiteral("tvBoardInfo"));
    panelLayout->addWidget(m_treeView);
    auto *menu = new QMenu(panel);
    menu->setObjectName(QStringLiteral("pmBoardInfo"));
    QAction *openAction = menu->addAction(QStringLiteral("Open ..."));
    openAction->setObjectName(QStringLiteral("mnuOpenBI"));
    QAction *saveAction = menu->addAction(QStringLiteral("Save ..."));
    saveAction->setObjectName(QStringLiteral("mnuSaveBI"));
    // The menu is offered on the panel and on the tree inside it, and pops up at the right-clicked
    // point mapped to screen coordinates.
    for (QWidget *w : {panel, static_cast<QWidget *>(m_treeView)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [menu, w](const QPoint &at) { menu->popup(w->mapToGlobal(at)); });
    }

    auto *left = new QVBoxLayout(selection);
    left->addLayout(buttons);
    left->addWidget(panel, 1);

    // Middle: the node's fields.
    m_form = new BoardInfoForm;

    // Right: the merge and its messages.
    auto *messages = new QGroupBox(QStringLiteral("Messages"));
    messages->setFixedWidth(MessagesWidth);
    m_messages = new QPlainTextEdit;
    m_messages->setObjectName(QStringLiteral("mmoMergeInfo"));
    m_messages->setReadOnly(true);
    auto *clear = new QPushButton(QStringLiteral("&Clear"));
    clear->setObjectName(QStringLiteral("btnClearMsg"));
    auto *merge = new QPushButton(QStringLiteral("&Merge"));
    merge->setObjectName(QStringLiteral("btnMerge"));
    m_dateStamp = new QLineEdit;
    m_dateStamp->setObjectName(QStringLiteral("edtEndWithDateStamp"));
    // Read-only: refilled with the current date each time the page is prepared for showing.
    m_dateStamp->setReadOnly(true);
    m_dateStamp->setMaximumWidth(100);
    m_dateStamp->setToolTip(QStringLiteral("Date stamp"));
    auto *right = new QVBoxLayout(messages);
    right->addWidget(m_messages, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_dateStamp);
    bottom->addStretch();
    bottom->addWidget(clear);
    bottom->addWidget(merge);
    right->addLayout(bottom);

    auto *page = new QHBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addWidget(selection);
    page->addWidget(m_form, 1);
    page->addWidget(messages);

    connect(bbNew, &QToolButton::clicked, this, &MergeFirmwarePage::bbNewClick);
    connect(bbAdd, &QToolButton::clicked, this, &MergeFirmwarePage::bbAddClick);
    connect(bbAddChild, &QToolButton::clicked, this, &MergeFirmwarePage::bbAddChildClick);
    connect(bbDelete, &QToolButton::clicked, this, &MergeFirmwarePage::bbDeleteClick);
    connect(open, &QToolButton::clicked, this, &MergeFirmwarePage::mnuOpenBIClick);
    connect(save, &QToolButton::clicked, this, &MergeFirmwarePage::mnuSaveBIClick);
    connect(openAction, &QAction::triggered, this, &MergeFirmwarePage::mnuOpenBIClick);
    connect(saveAction, &QAction::triggered, this, &MergeFirmwarePage::mnuSaveBIClick);
    connect(clear, &QPushButton::clicked, this, &MergeFirmwarePage::btnClearMsgClick);
    connect(merge, &QPushButton::clicked, this, &MergeFirmwarePage::btnMergeClick);
    // The form signals Apply and its firmware browse button back to the page, which owns the tree
    // they act on.
    connect(m_form, &BoardInfoForm::applyClicked, this, &MergeFirmwarePage::btnSetBIClick);
    connect(m_form, &BoardInfoForm::openFirmwareClicked, this, &MergeFirmwarePage::bbOpenFMClick);
    connect(m_treeView, &TCheckTreeview::nodeClicked, this, &MergeFirmwarePage::onNodeClicked);
    // tree() needs m_treeView, which is created above, so this connection must come after it.
    connect(&tree(), &BoardTree::selectionChanged, this, [this] { showSelected(); });
}

// Captions are one or two characters, so the full name goes in the tooltip.
QToolButton *MergeFirmwarePage::treeButton(const QString &name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton;
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setMinimumWidth(34);
    return b;
}

BoardTree &MergeFirmwarePage::tree()
{
    return m_treeView->tree();
}

// The date is written as eight digits, year then month then day; expanding the tree shows every
// node.
void MergeFirmwarePage::prepareOnShow()
{
    m_dateStamp->setText(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    m_treeView->expandAll();
}

void MergeFirmwarePage::showSelected()
{
    BoardNode *node = tree().selected();
    // With nothing selected the form gets level -1; otherwise the node's level tells the form
    // which fields apply.
    m_form->showValues(showNode(tree(), node), node ? node->level() : -1);
}

void MergeFirmwarePage::onNodeClicked(BoardNode *node, bool checkChanged)
{
    if (!node)
        return;
    tree().select(node);
    // The check rule runs only when the click changed the node's check box.
    if (checkChanged)
        tree().applyCheckRule(node);
    showSelected();
}

void MergeFirmwarePage::bbNewClick()
{
    // An empty tree is started without asking; a filled tree is cleared only after confirmation,
    // and a refusal leaves it whole.
    if (!tree().isEmpty()) {
        if (!m_shell.prompts().confirm(ClearQuestion)) {
            m_shell.ShowStatus(Panel::Message, QStringLiteral("Cancelled"));
            return;
        }
        tree().clear();
    }
    m_treeView->AddItem(m_shell.prompts());
}

void MergeFirmwarePage::bbAddClick()
{
    m_treeView->AddItem(m_shell.prompts());
}

void MergeFirmwarePage::bbAddChildClick()
{
    // Items are the deepest level.
    if (tree().selected() && tree().selected()->level() == 2)
        return;
    m_treeView->AddSubItem(m_shell.prompts());
}

void MergeFirmwarePage::bbDeleteClick()
{
    m_treeView->DeleteItem(m_shell.prompts());
}

void MergeFirmwarePage::btnSetBIClick()
{
    BoardNode *node = tree().selected();
    if (!node)
        return;
    // applyForm reports whether the name field should get focus; the form is reloaded first, so
    // focus lands on the stored values.
    const bool focusName = applyForm(tree(), node, m_form->values(), m_shell.prompts());
    showSelected();
    if (focusName)
        m_form->focusName();
}

void MergeFirmwarePage::bbOpenFMClick()
{
    // Firmware files are always browsed from the program folder, with no remembered folder.
    const QString path = m_shell.prompts().openFileName(QStringLiteral("Open"),
                                                        QStringLiteral("FW binary file(*.bin)|*.bin"),
                                                        m_shell.programFolder());
    if (!path.isEmpty())
        m_form->setFirmwareFile(path);
}

void MergeFirmwarePage::mnuSaveBIClick()
{
    // An empty tree is not saved, and no status is shown.
    if (tree().isEmpty())
        return;
    Prompts &prompts = m_shell.prompts();
    m_shell.ShowStatus(Panel::Message, QString());
    QString path = prompts.saveFileName(QStringLiteral("Save Board Information File"), BifFilter,
                                        m_shell.programFolder(), QString());
    if (path.isEmpty()) {
        m_shell.ShowStatus(Panel::Message, QStringLiteral("Save cancelled"));
        return;
    }
    // The extension test ignores case, so "a.Bif" is kept while "a" becomes "a.bif"; the overwrite
    // check below uses the final name.
    if (!path.toUpper().endsWith(QStringLiteral(".BIF")))
        path += QStringLiteral(".bif");
    if (QFileInfo::exists(path)
        && !prompts.confirm(QStringLiteral("Board Information File: [") + path
                            + QStringLiteral("] exists, overwrite it?"))) {
        m_shell.ShowStatus(Panel::Message, QStringLiteral("Save cancelled"));
        return;
    }
    const BifWrite file = writeBif(tree());
    // An empty string means success; writeWholeFile is reached only when the tree was encoded.
    const QString why = file.ok ? writeWholeFile(path, file.bytes) : file.error;
    if (!why.isEmpty()) {
        m_shell.ShowStatus(Panel::Message, QStringLiteral("Save failed"));
        prompts.error(QStringLiteral("Board Information File: [") + path
                      + QStringLiteral("] could not be saved: ") + why);
        return;
    }
    m_shell.ShowStatus(Panel::Message, QStringLiteral("Saved Okay"));
}

void MergeFirmwarePage::mnuOpenBIClick()
{
    Prompts &prompts = m_shell.prompts();
    m_shell.ShowStatus(Panel::Message, QString());
    const QString path = prompts.openFileName(QStringLiteral("Open Board Information File"), BifFilter,
                                              m_shell.programFolder());
    if (path.isEmpty()) {
        m_shell.ShowStatus(Panel::Message, QStringLiteral("Open cancelled"));
        return;
    }
    if (!QFileInfo(path).isFile()) {
        m_shell.ShowStatus(Panel::Message, QStringLiteral("File does not exist"));
        return;
    }
    // The clear confirmation comes only after the file is known to exist, so a cancelled dialog or
    // a missing file never asks it.
    if (!tree().isEmpty() && !prompts.confirm(ClearQuestion)) {
        m_shell.ShowStatus(Panel::Message, QStringLiteral("Open cancelled"));
        return;
    }
    QFile file(path);
    QString why;
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
    } else {
        // readBif fills the tree from the bytes read.
        const BifRead read = readBif(file.readAll(), tree());
        if (!read.ok)
            why = QStringLiteral("the file is damaged, ") + read.error;
    }
    if (!why.isEmpty()) {
        // The tree is kept as it was.
        m_shell.ShowStatus(Panel::Message, QStringLiteral("Open failed"));
        prompts.error(QStringLiteral("Board Information File: [") + path
                      + QStringLiteral("] could not be opened: ") + why);
        return;
    }
    // The loaded tree is expanded, and the form is refreshed for whatever node is now selected.
    m_treeView->expandAll();
    showSelected();
    m_shell.ShowStatus(Panel::Message, QStringLiteral("Open Okay"));
}

void MergeFirmwarePage::btnMergeClick()
{
    PlainTextPane pane(m_messages);
    MergeOptions options;
    options.programFolder = m_shell.programFolder();
    // Only the program folder is set in the options; the rest keep their defaults.
    const MergeOutcome out = MergePackage(tree(), m_shell.prompts(), pane, options);
    // The merge copies types into the items and may select the node at fault.
    showSelected();
    // When validation blames the firmware file, focus goes to that field of the form.
    if (out.validation.focusFwFile)
        m_form->focusFirmwareFile();
}

void MergeFirmwarePage::btnClearMsgClick()
{
    m_messages->clear();
}
