/*
 * Lays out the firmware upgrade page and wires its controls to a FirmwareUpgrade that works on the
 * page's board tree, with the page passing itself as that upgrade's UpgradeView. Opening a file
 * fills the tree and enables Plan and Upgrade when it holds anything. Upgrade and Plan run
 * synchronously behind the m_upgrading flag. A run that reports Ran is copied into the shared
 * UpgradeRecord together with the message pane's text.
 */
#include "upgradefirmwarepage.h"

#include "boardtree.h"
#include "ctvdata.h"
#include "kvcomcontrol.h"
#include "kvgauge.h"
#include "partidentity.h"
#include "prompts.h"
#include "upgradetree.h"

#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString OpenFilter = QStringLiteral("Version Controlled Firmware(*.fw2)|*.fw2|Firmware File(*.fw)|*.fw");
constexpr int TreeWidth = 300;
constexpr int GaugeWidth = 409;
constexpr int GaugeHeight = 24;

// Double-clicks anywhere on the tree, the empty space below the nodes too.
class DoubleClickFilter : public QObject {
public:
    DoubleClickFilter(QObject *parent, std::function<void()> action) : QObject(parent), m_action(std::move(action)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_action();
            // Returning true consumes the double-click, so the tree's own double-click handling
            // never sees it. Expanding on double-click is also turned off, so a double-click only
            // runs the action.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

UpgradeFirmwarePage::UpgradeFirmwarePage(ShellServices &shell, UpgradeRecord &record, QWidget *parent)
    : QWidget(parent), m_shell(shell), m_record(record), m_host(shell)
{
    setObjectName(QStringLiteral("tsUGFW"));

    tvFWUpgrade = new TCTVData;
    tvFWUpgrade->setObjectName(QStringLiteral("tvFWUpgrade"));
    tvFWUpgrade->setFixedWidth(TreeWidth);
    tvFWUpgrade->setExpandsOnDoubleClick(false);
    // The filter sits on the viewport, where mouse events arrive, so the blank space below the
    // nodes counts too. The page owns the filter.
    tvFWUpgrade->viewport()->installEventFilter(new DoubleClickFilter(this, [this] { tvFWUpgradeDblClick(); }));

    auto *group = new QGroupBox(QStringLiteral("Matrix Firmware Upgrade"));
    group->setObjectName(QStringLiteral("gbFWUpgrade"));
    edtFWOpen = new QLineEdit;
    edtFWOpen->setObjectName(QStringLiteral("edtFWOpen"));
    edtFWOpen->setReadOnly(true);
    edtFWOpen->setPlaceholderText(QStringLiteral("Open Firmware file"));
    bbFWOpen = new QToolButton;
    bbFWOpen->setObjectName(QStringLiteral("bbFWOpen"));
    bbFWOpen->setText(QStringLiteral("..."));
    bbFWOpen->setToolTip(QStringLiteral("Open Firmware file"));
    tsgFWUpgrade = new TKvGauge;
    tsgFWUpgrade->setObjectName(QStringLiteral("tsgFWUpgrade"));
    tsgFWUpgrade->setPrompts(&shell.prompts());
    tsgFWUpgrade->setCaption(QStringLiteral("Upgrade progress"));
    tsgFWUpgrade->setFixedSize(GaugeWidth, GaugeHeight);
    cbForce = new QCheckBox;
    cbForce->setObjectName(QStringLiteral("cbForce"));
    cbForce->setToolTip(QStringLiteral("Force"));
    // Force starts checked, so options.force is true unless the user clears it.
    cbForce->setChecked(true);
    cbBIOnly = new QCheckBox(QStringLiteral("Board Info Only"));
    cbBIOnly->setObjectName(QStringLiteral("cbBIOnly"));
    btnFWPlan = new QPushButton(QStringLiteral("&Plan"));
    btnFWPlan->setObjectName(QStringLiteral("btnFWPlan"));
    btnFWPlan->setToolTip(QStringLiteral("Ask the boards what they are and show which part each would get, without "
                                         "sending anything"));
    // Plan and Upgrade stay disabled until openFile leaves a non-empty tree.
    btnFWPlan->setEnabled(false);
    btnFWUpgrade = new QPushButton(QStringLiteral("&Upgrade"));
    btnFWUpgrade->setObjectName(QStringLiteral("btnFWUpgrade"));
    btnFWUpgrade->setEnabled(false);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(edtFWOpen, 1);
    fileRow->addWidget(bbFWOpen);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(cbForce);
    buttonRow->addWidget(cbBIOnly);
    buttonRow->addStretch();
    buttonRow->addWidget(btnFWPlan);
    buttonRow->addWidget(btnFWUpgrade);

    auto *messages = new QGroupBox(QStringLiteral("Messages"));
    mmoMessageUpgrade = new QPlainTextEdit;
    mmoMessageUpgrade->setObjectName(QStringLiteral("mmoMessageUpgrade"));
    mmoMessageUpgrade->setReadOnly(true);
    btnClearMsgUG = new QPushButton(QStringLiteral("&Clear"));
    btnClearMsgUG->setObjectName(QStringLiteral("btnClearMsgUG"));
    auto *clearRow = new QHBoxLayout;
    clearRow->addStretch();
    clearRow->addWidget(btnClearMsgUG);
    auto *messageLayout = new QVBoxLayout(messages);
    messageLayout->addWidget(mmoMessageUpgrade, 1);
    messageLayout->addLayout(clearRow);

    auto *right = new QVBoxLayout(group);
    right->addLayout(fileRow);
    right->addWidget(tsgFWUpgrade);
    right->addLayout(buttonRow);
    right->addWidget(messages, 1);

    auto *page = new QHBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addWidget(tvFWUpgrade);
    page->addWidget(group, 1);

    // The upgrade is created after tvFWUpgrade so it can be handed that tree; the page passes
    // itself as the UpgradeView and m_host as the host.
    m_upgrade = std::make_unique<FirmwareUpgrade>(m_host, static_cast<UpgradeView &>(*this), tvFWUpgrade->tree());

    connect(bbFWOpen, &QToolButton::clicked, this, &UpgradeFirmwarePage::bbFWOpenClick);
    connect(btnFWUpgrade, &QPushButton::clicked, this, &UpgradeFirmwarePage::btnFWUpgradeClick);
    connect(btnFWPlan, &QPushButton::clicked, this, &UpgradeFirmwarePage::btnFWPlanClick);
    connect(btnClearMsgUG, &QPushButton::clicked, this, &UpgradeFirmwarePage::btnClearMsgUGClick);
    connect(tvFWUpgrade, &TCheckTreeview::nodeClicked, this,
            [this](BoardNode *node, bool) { tvFWUpgradeClick(node); });
}

UpgradeFirmwarePage::~UpgradeFirmwarePage() = default;

QStringList UpgradeFirmwarePage::advice()
{
    // These are the lines of the advice text; the empty strings become blank lines when
    // writeAdvice joins them.
    return {
        QStringLiteral("It is recommended to upgrade the Matrix firmware using the serial connection"),
        QStringLiteral("(COM mode). "),
        QString(),
        QStringLiteral("If you wish to upgrade the Matrix via TCP/IP, please connect your computer "),
        QStringLiteral("directly to the Matrix with a network cable and do not use any additional"),
        QStringLiteral("network hardware."),
        QString(),
        QStringLiteral("Note:"),
        QStringLiteral("1. Your computer IP address must match that of the Matrix switch."),
        QStringLiteral("If the Matrix is in the default DHCP mode then the IP address will be"),
        QStringLiteral("192.168.0.200."),
        QStringLiteral("2. If additional network hardware is installed, there will be a risk of failure in"),
        QStringLiteral("data transfer during the firmware update resulting in failure of the Matrix product."),
    };
}

void UpgradeFirmwarePage::writeAdvice()
{
    // This replaces the whole pane, so any earlier messages are gone.
    mmoMessageUpgrade->setPlainText(advice().join(QLatin1Char('\n')));
}

void UpgradeFirmwarePage::bbFWOpenClick()
{
    // The first dialog opens in the program folder, and later ones open where the last file was
    // opened.
    const QString folder = m_lastFolder.isEmpty() ? m_shell.programFolder() : m_lastFolder;
    const QString path = m_shell.prompts().openFileName(QStringLiteral("Open Firmware File"), OpenFilter, folder);
    // A cancelled dialog gives an empty path and changes nothing.
    if (!path.isEmpty())
        openFile(path);
}

void UpgradeFirmwarePage::openFile(const QString &path)
{
    m_lastFolder = QFileInfo(path).absolutePath();
    edtFWOpen->setText(path);
    // The cursor goes to the end so that a long path shows its file name.
    edtFWOpen->setCursorPosition(int(path.size()));
    const FirmwareUpgrade::Opened opened = m_upgrade->open(path);
    if (!opened.ok)
        m_shell.prompts().error(opened.error);
    else if (opened.damaged)
        m_shell.ShowStatus(Panel::Message, QStringLiteral("Firmware file damaged: only the parts before it are listed"));
    // The tree is expanded and the buttons set from its contents whatever open returned, so a
    // damaged file that still listed parts can be planned and upgraded.
    tvFWUpgrade->expandAll();
    const bool any = !tvFWUpgrade->tree().isEmpty();
    btnFWUpgrade->setEnabled(any);
    btnFWPlan->setEnabled(any);
    // A new file restarts the double-click cycle, so the next double-click calls checkFailedOnly.
    m_doubleClickToggle = false;
}

void UpgradeFirmwarePage::tvFWUpgradeClick(BoardNode *node)
{
    // Clicks are ignored while setControlsEnabled(false) has the tree disabled.
    if (!node || !tvFWUpgrade->isEnabled())
        return;
    UpgradeTree::applyClick(tvFWUpgrade->tree(), node);
}

void UpgradeFirmwarePage::tvFWUpgradeDblClick()
{
    if (!tvFWUpgrade->isEnabled())
        return;
    if (!m_doubleClickToggle)
        UpgradeTree::checkFailedOnly(tvFWUpgrade->tree());
    else
        UpgradeTree::checkAll(tvFWUpgrade->tree());
    // Double-clicks alternate: checkFailedOnly first, then checkAll, then checkFailedOnly again.
    m_doubleClickToggle = !m_doubleClickToggle;
}

void UpgradeFirmwarePage::btnFWUpgradeClick()
{
    // m_upgrading keeps a second Upgrade or Plan from starting while one is still running inside
    // this call.
    if (m_upgrading)
        return;
    UpgradeOptions options;
    options.force = cbForce->isChecked();
    options.boardInfoOnly = cbBIOnly->isChecked();
    m_upgrading = true;
    const UpgradeOutcome outcome = m_upgrade->upgrade(options);
    m_upgrading = false;
    // Only a run that reports Ran is recorded; Plan never touches the record.
    if (outcome.ended == UpgradeOutcome::Ended::Ran)
        keepRecord(outcome);
}

void UpgradeFirmwarePage::btnFWPlanClick()
{
    if (m_upgrading)
        return;
    UpgradeOptions options;
    options.force = cbForce->isChecked();
    options.boardInfoOnly = cbBIOnly->isChecked();
    m_upgrading = true;
    m_upgrade->plan(options);
    m_upgrading = false;
}

void UpgradeFirmwarePage::keepRecord(const UpgradeOutcome &outcome)
{
    m_record.ran = true;
    m_record.finished = QDateTime::currentDateTime();
    m_record.packageFile = m_upgrade->path();
    m_record.verdict = outcome.status;
    m_record.succeeded = outcome.succeeded();
    m_record.marks = outcome.marks;
    // The pane text is copied line by line as it stands when the run ends.
    m_record.paneLines = mmoMessageUpgrade->toPlainText().split(QLatin1Char('\n'));
    // stoppedAt holds the abort point only for an aborted run and is empty otherwise.
    m_record.stoppedAt = outcome.aborted ? outcome.where : QString();
}

void UpgradeFirmwarePage::partProgress(qint64 identity, int percent)
{
    // A repeat of the last percent returns before either the caption or the gauge is touched.
    if (percent == m_lastPartPercent)
        return;
    m_lastPartPercent = percent;
    tsgFWUpgrade->setCaption(PartIdentity::progressCaption(identity));
    tsgFWUpgrade->setProgress(percent);
}

void UpgradeFirmwarePage::addLine(const QString &line)
{
    // Each CRLF-separated piece becomes its own pane line. Text without a CRLF is appended whole,
    // and a trailing CRLF adds an empty line.
    for (const QString &piece : line.split(QStringLiteral("\r\n")))
        mmoMessageUpgrade->appendPlainText(piece);
}

void UpgradeFirmwarePage::clearPane()
{
    mmoMessageUpgrade->clear();
}

void UpgradeFirmwarePage::setGaugeCaption(const QString &caption)
{
    tsgFWUpgrade->setCaption(caption);
}

void UpgradeFirmwarePage::setGaugePosition(int percent)
{
    tsgFWUpgrade->setProgress(percent);
}

void UpgradeFirmwarePage::setControlsEnabled(bool on)
{
    // Five controls are toggled; cbForce, the path field and Clear keep whatever state they had.
    for (QWidget *w : {static_cast<QWidget *>(bbFWOpen), static_cast<QWidget *>(btnFWUpgrade),
                       static_cast<QWidget *>(btnFWPlan), static_cast<QWidget *>(cbBIOnly),
                       static_cast<QWidget *>(tvFWUpgrade)})
        w->setEnabled(on);
}
