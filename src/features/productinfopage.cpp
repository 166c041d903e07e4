/*
 * Builds the product-information page and acts as the ProductInfoView that ProductInfoReader
 * writes into: lines go to the mmoPI pane, progress and caption to the gauge, and busy disables
 * the buttons and tree. The page owns a ShellUnitHost whose power query runs the supplied
 * PowerQuery into m_power, and a reader that is created after the UI because it needs the tree and
 * the view. Clicks on the tree, and selection changes while a key is held, show one node's
 * details. The bottom buttons show, save or clear the whole report, and the service report reads
 * the whole unit into a text or JSON file.
 */
#include "productinfopage.h"

#include "boardtree.h"
#include "constants.h"
#include "ctvdata.h"
#include "kvgauge.h"
#include "merge.h"
#include "packagereport.h"
#include "productinfotext.h"
#include "prompts.h"
#include "servicereport.h"
#include "shellservices.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr int TreeWidth = 330;
constexpr int GaugeWidth = 409;
// Pairs of description and pattern, separated by '|'; the service report appends a JSON pair in
// the same form.
const QString TextFilter = QStringLiteral("Text File(*.txt)|*.txt");
} // namespace

ProductInfoPage::ProductInfoPage(ShellServices &shell, PowerQuery queryPower, const UpgradeRecord *lastUpgrade,
                                 QWidget *parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_queryPower(std::move(queryPower))
    , m_lastUpgrade(lastUpgrade)
    , m_host(shell, [this]() -> std::optional<bool> {
        // Gives nothing when no query was supplied or the query failed; otherwise it gives the
        // state the query wrote into m_power, which is declared before m_host and so already
        // exists.
        if (!m_queryPower)
            return std::nullopt;
        if (!m_queryPower(m_power))
            return std::nullopt;
        return m_power;
    })
{
    // The UI must exist first because the reader is handed tvPI's tree.
    buildUi();
    // ProductInfoView is a private base, so the conversion is made here, inside the class, and
    // passed to the reader.
    ProductInfoView &view = *this;
    m_reader = std::make_unique<ProductInfoReader>(m_host, m_shell.prompts(), tvPI->tree(), view);
}

ProductInfoPage::~ProductInfoPage() = default;

void ProductInfoPage::buildUi()
{
    setObjectName(QStringLiteral("TabSheet1"));

    tsgPI = new TKvGauge;
    tsgPI->setObjectName(QStringLiteral("tsgPI"));
    tsgPI->setPrompts(&m_shell.prompts());
    tsgPI->setCaption(QStringLiteral("Progress"));
    // The gauge's width is fixed, and so is the tree panel's below; only the text pane stretches
    // with the page.
    tsgPI->setFixedSize(GaugeWidth, TKvGauge::DefaultHeight);
    btnGetPI = new QPushButton(QStringLiteral("&Read Information"));
    btnGetPI->setObjectName(QStringLiteral("btnGetPI"));
    auto *top = new QHBoxLayout;
    top->addWidget(tsgPI);
    top->addWidget(btnGetPI);
    top->addStretch();

    pnlListPI = new QWidget;
    pnlListPI->setObjectName(QStringLiteral("pnlListPI"));
    pnlListPI->setFixedWidth(TreeWidth);
    tvPI = new TCTVDataPI(pnlListPI);
    tvPI->setObjectName(QStringLiteral("tvPI"));
    auto *list = new QVBoxLayout(pnlListPI);
    list->setContentsMargins(0, 0, 0, 0);
    list->addWidget(tvPI);

    mmoPI = new QPlainTextEdit;
    mmoPI->setObjectName(QStringLiteral("mmoPI"));
    mmoPI->setReadOnly(true);
    mmoPI->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmoPI->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoPI->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *middle = new QHBoxLayout;
    middle->addWidget(pnlListPI);
    middle->addWidget(mmoPI, 1);

    btnServiceReport = new QPushButton(QStringLiteral("Service Report"));
    btnServiceReport->setObjectName(QStringLiteral("btnServiceReport"));
    btnServiceReport->setToolTip(
        QStringLiteral("Read the whole unit and write one report for a repair ticket (text or JSON)"));
    btnDisplayAllPI = new QPushButton(QStringLiteral("&Display All"));
    btnDisplayAllPI->setObjectName(QStringLiteral("btnDisplayAllPI"));
    btnSaveAllPI = new QPushButton(QStringLiteral("&Save As Text File"));
    btnSaveAllPI->setObjectName(QStringLiteral("btnSaveAllPI"));
    btnClearPI = new QPushButton(QStringLiteral("&Clear"));
    btnClearPI->setObjectName(QStringLiteral("btnClearPI"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnServiceReport);
    bottom->addStretch();
    bottom->addWidget(btnDisplayAllPI);
    bottom->addWidget(btnSaveAllPI);
    bottom->addWidget(btnClearPI);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addLayout(top);
    page->addLayout(middle, 1);
    page->addLayout(bottom);

    connect(btnGetPI, &QPushButton::clicked, this, &ProductInfoPage::btnGetPIClick);
    connect(btnDisplayAllPI, &QPushButton::clicked, this, &ProductInfoPage::btnDisplayAllPIClick);
    connect(btnSaveAllPI, &QPushButton::clicked, this, &ProductInfoPage::btnSaveAllPIClick);
    connect(btnClearPI, &QPushButton::clicked, this, &ProductInfoPage::btnClearPIClick);
    connect(btnServiceReport, &QPushButton::clicked, this, &ProductInfoPage::btnServiceReportClick);
    // The check-state flag of the click is dropped; a click only selects the node and shows it.
    connect(tvPI, &TCheckTreeview::nodeClicked, this, [this](BoardNode *node, bool) { onNodeClicked(node); });
    // Selection changes are acted on only while a key is down (see eventFilter), so keyboard moves
    // show details while clicks are left to onNodeClicked.
    connect(&tvPI->tree(), &BoardTree::selectionChanged, this, &ProductInfoPage::onSelectionChanged);
    // The filter tracks key state on the tree for onSelectionChanged.
    tvPI->installEventFilter(this);
}

// --- ProductInfoView ----------------------------------------------------------------

void ProductInfoPage::addLine(const QString &line)
{
    // The line is copied before CRLF breaks become "\n", so the caller's string is left unchanged.
    mmoPI->appendPlainText(QString(line).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void ProductInfoPage::clearPane()
{
    mmoPI->clear();
}

void ProductInfoPage::setProgress(int percent)
{
    tsgPI->setProgress(percent);
}

int ProductInfoPage::progress() const
{
    return tsgPI->Progress();
}

void ProductInfoPage::setCaption(const QString &caption)
{
    tsgPI->setCaption(caption);
}

void ProductInfoPage::setBusy(bool busy)
{
    // Five buttons and the tree are disabled while busy; the gauge stays enabled so progress can
    // still be drawn.
    for (QWidget *w : {static_cast<QWidget *>(btnGetPI), static_cast<QWidget *>(btnDisplayAllPI),
                       static_cast<QWidget *>(btnSaveAllPI), static_cast<QWidget *>(btnClearPI),
                       static_cast<QWidget *>(btnServiceReport), static_cast<QWidget *>(tvPI)})
        w->setEnabled(!busy);
}

// --- handlers -------------------------------------------------------------------------

void ProductInfoPage::btnGetPIClick()
{
    // Nothing is read unless the user confirms the reader's ConfirmText.
    if (!m_shell.prompts().confirm(ProductInfoReader::ConfirmText))
        return;
    m_reader->read();
    tvPI->expandAll(); // every instance in sight
}

void ProductInfoPage::ShowNodeDetails(const BoardNode *node)
{
    // A null node, or a read in progress, adds nothing to the pane.
    if (!node || m_reader->reading())
        return;
    for (const QString &line : ProductInfoText::nodeDetails(*node))
        mmoPI->appendPlainText(line);
}

void ProductInfoPage::onNodeClicked(BoardNode *node)
{
    BoardTree &tree = tvPI->tree();
    // A null node keeps the tree's current selection, so the pane is cleared and that node is
    // shown again.
    if (node)
        tree.select(node);
    // Clearing first makes the pane hold only this node's details.
    mmoPI->clear();
    ShowNodeDetails(tree.selected());
}

void ProductInfoPage::onSelectionChanged(BoardNode *node)
{
    if (!m_keyDown)
        return;
    mmoPI->clear();
    ShowNodeDetails(node);
}

bool ProductInfoPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tvPI) {
        // A key press sets the flag; a release or loss of focus clears it, so focus leaving with a
        // key held cannot leave the flag stuck on.
        if (event->type() == QEvent::KeyPress)
            m_keyDown = true;
        else if (event->type() == QEvent::KeyRelease || event->type() == QEvent::FocusOut)
            m_keyDown = false;
    }
    // Events are only watched, never consumed.
    return QWidget::eventFilter(watched, event);
}

void ProductInfoPage::btnDisplayAllPIClick()
{
    const QStringList lines = ProductInfoText::DisplayAll(m_host, tvPI->tree(), QDateTime::currentDateTime());
    // An empty result leaves the pane's current text in place.
    if (lines.isEmpty())
        return;
    mmoPI->setPlainText(lines.join(QLatin1Char('\n')));
    // Both the cursor and the scroll bar go back to the top so the report is read from its first
    // line.
    mmoPI->moveCursor(QTextCursor::Start);
    mmoPI->verticalScrollBar()->setValue(0);
}

// A cancelled dialog, or a declined overwrite, shows "Save cancelled" and returns an empty path.
QString ProductInfoPage::chooseFile(const QString &title, const QString &suggested, const QString &filter, bool jsonToo)
{
    Prompts &prompts = m_shell.prompts();
    QString path = prompts.saveFileName(title, filter, m_shell.programFolder(), suggested);
    if (path.isEmpty()) {
        m_shell.ShowStatus(Panel::Message, QStringLiteral("Save cancelled"));
        return {};
    }
    // With jsonToo, a name ending in ".json" in any case, such as "a.JSON", is kept; every other
    // name goes through withTextExtension.
    if (!jsonToo || !path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive))
        path = ProductInfoText::withTextExtension(path);
    // The overwrite check runs after the extension is settled, so it asks about the file that will
    // really be written.
    if (QFileInfo::exists(path)
        && !prompts.confirm(QStringLiteral("File: [") + path + QStringLiteral("] exists, overwrite it?"))) {
        m_shell.ShowStatus(Panel::Message, QStringLiteral("Save cancelled"));
        return {};
    }
    return path;
}

void ProductInfoPage::btnSaveAllPIClick()
{
    // An empty pane has nothing to save, so no dialog is shown.
    if (mmoPI->toPlainText().isEmpty())
        return;
    m_shell.ShowStatus(Panel::Message, QString());
    const QString path = chooseFile(QStringLiteral("Save"), ProductInfoText::proposedFileName(QDate::currentDate()), TextFilter, false);
    if (path.isEmpty())
        return;
    // The pane text is split on '\n' into lines; an empty reason means the write succeeded.
    const QString why = writeReportFile(path, mmoPI->toPlainText().split(QLatin1Char('\n')));
    if (!why.isEmpty()) {
        m_shell.ShowStatus(Panel::Message, QStringLiteral("Save failed"));
        m_shell.prompts().error(QStringLiteral("File: [") + path + QStringLiteral("] could not be saved: ") + why);
        return;
    }
    m_shell.ShowStatus(Panel::Message, QStringLiteral("Saved Okay"));
}

void ProductInfoPage::btnClearPIClick()
{
    mmoPI->clear();
}

void ProductInfoPage::btnServiceReportClick()
{
    m_shell.ShowStatus(Panel::Message, QString());
    const QString suggested = QStringLiteral("Service Report ")
        + QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(".txt");
    const QString path = chooseFile(QStringLiteral("Save Service Report"), suggested, TextFilter + QStringLiteral("|JSON File(*.json)|*.json"), true);
    if (path.isEmpty())
        return;

    // The page is busy and the gauge caption is borrowed during the report, and both are restored
    // afterwards.
    setBusy(true);
    const QString caption = tsgPI->Caption();
    tsgPI->setCaption(QStringLiteral("Service report"));
    ServiceReportContext context;
    context.tool = QStringLiteral("matrixtool ") + Constants::VersionText;
    context.upgrade = m_lastUpgrade;
    // The report's progress goes straight to the gauge through this callback.
    const ServiceReport report = TakeServiceReport(m_host, describeLink(m_shell.link()), context,
                                                   [this](int percent) { tsgPI->setProgress(percent); });
    tsgPI->setCaption(caption);
    setBusy(false);

    // The text form is always built, because it is shown in the pane even when the file is JSON or
    // the write fails.
    const QStringList text = report.toText();
    // The extension chooses the format: ".json" gets the indented JSON document, anything else the
    // text lines.
    const QString why = path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive)
        ? writeWholeFile(path, QJsonDocument(report.toJson()).toJson(QJsonDocument::Indented))
        : writeReportFile(path, text);
    mmoPI->setPlainText(text.join(QLatin1Char('\n')));
    mmoPI->moveCursor(QTextCursor::Start);
    if (!why.isEmpty()) {
        m_shell.ShowStatus(Panel::Message, QStringLiteral("Save failed"));
        m_shell.prompts().error(QStringLiteral("File: [") + path + QStringLiteral("] could not be saved: ") + why);
        return;
    }
    m_shell.ShowStatus(Panel::Message, QStringLiteral("Saved Okay"));
}
