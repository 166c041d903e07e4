#include "mainwindow.h"

#include "constants.h"
#include "edidpage.h"
#include "firmwareinfopage.h"
#include "folder.h"
#include "kvgauge.h"
#include "mergefirmwarepage.h"
#include "pagecontrol.h"
#include "porttagpage.h"
#include "serviceonly.h"
#include "statusbar.h"
#include "tcpmodulegroups.h"
#include "timing.h"
#include "widgetprompts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int ClientWidth = 1018;
constexpr int ClientHeight = 578;
} // namespace

TForm1::TForm1(const QString &programFolder, Prompts *prompts, QWidget *parent)
    : QWidget(parent)
    , m_programFolder(programFolder.endsWith(QLatin1Char('/')) ? programFolder : programFolder + QLatin1Char('/'))
    , m_prompts(prompts)
{
    if (!m_prompts) {
        m_ownPrompts = std::make_unique<WidgetPrompts>(this);
        m_prompts = m_ownPrompts.get();
    }
    FormCreate();
}

TForm1::~TForm1()
{
    // The link goes first: it must not report to a window that is half gone.
    delete m_link;
    m_link = nullptr;
}

QStringList TForm1::upgradeAdvice()
{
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

void TForm1::writeUpgradeAdvice()
{
    mmoMessageUpgrade->setPlainText(upgradeAdvice().join(QLatin1Char('\n')));
}

void TForm1::FormCreate()
{
    setObjectName(QStringLiteral("Form1"));
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(16);
    setFont(f);

    if (!FolderIsWritable(m_programFolder)) {
        m_neverShow = true;
        m_prompts->information(QStringLiteral("Please copy GUI application to writable disk then run it. Thank you."));
    }

    m_link = new TKvCOMControl(&m_flags, this, this);
    m_flags.AbortRequested = false;
    m_blinkPhase = true;
    m_flags.CommandReady = true;
    m_ini = IniFile(m_programFolder + Constants::SettingsFileName);

    QString caption = Constants::CaptionBase + Constants::VersionText;

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *main = new QVBoxLayout;
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    outer->addLayout(main, 1);
    createMenuBar(outer);
    pcContainer = new PageControl(this);
    pcContainer->canChange = [this] { return pcContainerChanging(); };
    main->addWidget(pcContainer, 1);
    sb = new StatusBar(this);
    main->addWidget(sb);

    // The diagnostic side pane: built, then disabled, hidden and cut off.
    auto *side = new QVBoxLayout;
    mmoMsg = new QPlainTextEdit(this);
    mmoMsg->setObjectName(QStringLiteral("mmoMsg"));
    mmoMsg->setReadOnly(true);
    btnStop = new QPushButton(QStringLiteral("Stop"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnClear = new QPushButton(QStringLiteral("clear"), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    connect(btnClear, &QPushButton::clicked, mmoMsg, &QPlainTextEdit::clear);
    side->addWidget(mmoMsg);
    side->addWidget(btnStop);
    side->addWidget(btnClear);
    outer->addLayout(side);
    for (QWidget *w : {static_cast<QWidget *>(mmoMsg), static_cast<QWidget *>(btnStop),
                       static_cast<QWidget *>(btnClear)}) {
        w->setEnabled(false);
        w->setVisible(false);
    }

    createPages();
    createModuleDialogs();
    caption += Constants::MergeTag;
    m_state.CurrentDeviceMac = Constants::NoDeviceMac;
    m_state.PowerOn = false;
    for (QString &prefix : m_macPrefix)
        prefix.clear();
    m_general->lblNote[0]->setText(QStringLiteral("Note - To establish connection with Matrix:"));
    m_state.QuietStatus = false;
    caption += Constants::FactoryCaptionTag;
    m_flags.TimedOut = false;
    m_flags.LinkHealthy = true;
    setWindowTitle(caption);

    // A fixed border: minimise allowed, no maximise.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    // The menu bar sits above the client area, which keeps its size.
    setFixedSize(ClientWidth, ClientHeight + m_menuBar->sizeHint().height());

    tmr = new QTimer(this);
    tmr->setObjectName(QStringLiteral("tmr"));
    tmr->setInterval(TimingProfile::current().clockIntervalMs);
    connect(tmr, &QTimer::timeout, this, [this] { tmrTimer(); });
}

QWidget *TForm1::addPage(QWidget *page, const QString &caption, bool visible)
{
    const int index = pcContainer->addTab(page, caption);
    pcContainer->setTabVisible(index, visible);
    if (!visible)
        m_servicePagesList.append(page);
    return page;
}

void TForm1::createMenuBar(QBoxLayout *layout)
{
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QStringLiteral("MainMenu"));
    QMenu *view = m_menuBar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("mnuView"));
    mnuServicePages = view->addAction(QStringLiteral("Service Pages"));
    mnuServicePages->setObjectName(QStringLiteral("mnuServicePages"));
    mnuServicePages->setCheckable(true);
    connect(mnuServicePages, &QAction::toggled, this, [this](bool on) { setServicePages(on); });
    layout->setMenuBar(m_menuBar);
}

void TForm1::setServicePages(bool on)
{
    if (mnuServicePages->isChecked() != on) {
        mnuServicePages->setChecked(on); // comes back here through toggled
        return;
    }
    m_servicePages = on;
    const bool leaving = !on && m_servicePagesList.contains(pcContainer->currentWidget());
    for (QWidget *page : std::as_const(m_servicePagesList))
        pcContainer->setTabVisible(pcContainer->indexOf(page), on);
    ServiceOnly::apply(this, on);
    if (leaving)
        pcContainer->setCurrentWidget(m_general);
}

QWidget *TForm1::panePage(const char *pageName, const char *paneName, const char *clearName,
                          const QString &paneTitle)
{
    auto *page = new QWidget;
    page->setObjectName(QLatin1String(pageName));
    auto *layout = new QVBoxLayout(page);
    if (!paneTitle.isEmpty())
        layout->addWidget(new QLabel(paneTitle, page));
    auto *pane = new QPlainTextEdit(page);
    pane->setObjectName(QLatin1String(paneName));
    pane->setReadOnly(true);
    layout->addWidget(pane, 1);
    auto *clear = new QPushButton(QStringLiteral("&Clear"), page);
    clear->setObjectName(QLatin1String(clearName));
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(clear);
    layout->addLayout(row);
    connect(clear, &QPushButton::clicked, pane, &QPlainTextEdit::clear);
    return page;
}

static QWidget *emptyPage(const char *name)
{
    auto *page = new QWidget;
    page->setObjectName(QLatin1String(name));
    return page;
}

void TForm1::createPages()
{
    m_general = new GeneralPage(*this, *this);
    addPage(m_general, QStringLiteral("General"), true);
    m_portTags = new PortTagPage;
    addPage(m_portTags, QStringLiteral("Input/Output Setting"), false);
    addPage(emptyPage("tsSetting"), QStringLiteral("Matrix control"), false);
    addPage(emptyPage("tsMV"), QStringLiteral("Multi-Vew control"), false);
    addPage(emptyPage("tsVW"), QStringLiteral("Video-Wall control"), false);
    addPage(emptyPage("tsInOutSetting"), QStringLiteral("Input/Output Settings"), false);
    addPage(emptyPage("tsIRRS232Setting"), QStringLiteral("IR/RS232 Settings"), false);
    m_edidPage = new EdidPage(*this);
    addPage(m_edidPage, QStringLiteral("EDID Management"), true);
    QWidget *advanced = emptyPage("tsIR");
    {
        auto *layout = new QVBoxLayout(advanced);
        layout->setContentsMargins(12, 10, 12, 10);
        m_tcpModule = new TcpModuleGroups(*this, advanced);
        m_tcpModule->setMaximumWidth(480);
        layout->addWidget(m_tcpModule);
        layout->addStretch();
        m_general->comFollowers << m_tcpModule->comFollowers();
    }
    addPage(advanced, QStringLiteral("Advanced"), true);

    QWidget *legacy = panePage("tsFWUpgrade", "mmoMessage", "Button1", QString());
    mmoMessage = legacy->findChild<QPlainTextEdit *>(QStringLiteral("mmoMessage"));
    addPage(legacy, QStringLiteral(" Firmware Upgrade"), false);
    addPage(emptyPage("tsMergeFW"), QStringLiteral("Merge Firmware"), false);
    m_mergePage = new MergeFirmwarePage(*this);
    addPage(m_mergePage, QStringLiteral("Merge Firmware"), true);

    QWidget *upgrade = panePage("tsUGFW", "mmoMessageUpgrade", "btnClearMsgUG", QStringLiteral("Messages"));
    tsgFWUpgrade = new TKvGauge(upgrade);
    tsgFWUpgrade->setObjectName(QStringLiteral("tsgFWUpgrade"));
    tsgFWUpgrade->setPrompts(m_prompts);
    tsgFWUpgrade->setCaption(QStringLiteral("Upgrade progress"));
    tsgFWUpgrade->setFixedSize(409, 24);
    static_cast<QVBoxLayout *>(upgrade->layout())->insertWidget(0, tsgFWUpgrade);
    mmoMessageUpgrade = upgrade->findChild<QPlainTextEdit *>(QStringLiteral("mmoMessageUpgrade"));
    auto *clearUpgrade = upgrade->findChild<QPushButton *>(QStringLiteral("btnClearMsgUG"));
    connect(clearUpgrade, &QPushButton::clicked, this, [this] { writeUpgradeAdvice(); });
    addPage(upgrade, QStringLiteral("Upgrade Firmware"), true);

    addPage(panePage("TabSheet1", "mmoPI", "btnClearPI", QString()), QStringLiteral("Product Information"), true);
    m_infoPage = new FirmwareInfoPage(*this);
    addPage(m_infoPage, QStringLiteral("Firmware Package Information"), true);
    pcContainer->setCurrentWidget(m_general);
    connect(pcContainer, &QTabWidget::currentChanged, this, [this] {
        if (pcContainer->currentWidget() == m_edidPage)
            m_edidPage->tsEDIDCtrlShow();
    });
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        if (QScreen *screen = this->screen())
            move(screen->availableGeometry().center() - rect().center());
        FormShow();
    }
}

void TForm1::FormShow()
{
    m_mergePage->prepareOnShow();
    m_infoPage->prepareOnShow();
    m_general->RescanComPorts();
    LoadSettings();
    ShowStatus(Panel::Connection, m_link->Connected() ? QStringLiteral("Connected") : QStringLiteral("Disconnect"));
    tmr->start();
    ShowStatus(Panel::Clock, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    m_edidPage->prepareOnShow();
    m_general->ResetDeviceInfoLabels();
    SaveSettings();
    m_general->cbLANDevice->setToolTip(m_general->cbLANDevice->currentText());
    writeUpgradeAdvice();
}

bool TForm1::pcContainerChanging() const
{
    if (!m_state.PowerOn)
        return true;
    return m_flags.CommandReady && !m_link->isConnecting() && !m_link->isSearching() && !m_link->isConfiguring();
}

bool TForm1::FormCloseQuery()
{
    if (m_flags.CommandReady && !m_link->isConnecting() && !m_link->isSearching() && !m_link->isConfiguring()) {
        m_flags.AbortRequested = true;
        return true;
    }
    if (m_link->isConnecting()) {
        m_prompts->information(QStringLiteral("Connection in process, please wait..."));
        return false;
    }
    if (m_prompts->confirm(QStringLiteral("Processing not complete, continue to close controller?"))) {
        m_flags.AbortRequested = true;
        return true;
    }
    return false;
}

void TForm1::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    tmr->stop();
    SaveSettings();
    event->accept();
}

void TForm1::tmrTimer()
{
    m_general->RescanComPorts();
    // A connection the peer dropped while idle: show it as it is now.
    if (m_flags.CommandReady && m_general->shownConnected() && !m_link->Connected()) {
        m_link->CloseLink();
        m_general->showConnectionState();
    }
    ShowStatus(Panel::Clock, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

void TForm1::btnStopClick()
{
    m_flags.AbortRequested = !m_flags.AbortRequested;
}

bool TForm1::generalPageActive() const
{
    return pcContainer->currentWidget() == m_general;
}

QString TForm1::portLabel(bool input, int n) const
{
    return m_portTags->label(input, n);
}

void TForm1::ClearPortLabels()
{
    m_portTags->clear();
}
