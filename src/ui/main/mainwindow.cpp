/*
 * Builds and runs the tool's main window, TForm1. It owns the link and the flags it shares with
 * the link, and builds the menu, the tab container, the status bar, a hidden side pane and every
 * page. It passes itself to the pages, and to the General page as its shell services and
 * port-label host. The first show centres the window and runs FormShow, which loads the settings
 * and starts the clock timer. Each tick rescans the serial ports and catches a link that dropped
 * while idle. Closing asks FormCloseQuery, then stops the timer and saves the settings.
 */
#include "mainwindow.h"

#include "aboutbox.h"
#include "advancedpage.h"
#include "constants.h"
#include "edidpage.h"
#include "firmwareinfopage.h"
#include "folder.h"
#include "inoutsettingspage.h"
#include "inputtypegroup.h"
#include "irrs232page.h"
#include "kvgauge.h"
#include "linktrace.h"
#include "legacymergepage.h"
#include "legacyupgradepage.h"
#include "matrixcontrolpage.h"
#include "mergefirmwarepage.h"
#include "multiviewpage.h"
#include "pagecontrol.h"
#include "porttagpage.h"
#include "presettingedit.h"
#include "productinfopage.h"
#include "serviceonly.h"
#include "showinoutinfo.h"
#include "statusbar.h"
#include "tcpmodulegroups.h"
#include "timing.h"
#include "videowallpage.h"
#include "upgradefirmwarepage.h"
#include "widgetprompts.h"

#include <QApplication>
#include <QCheckBox>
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

// A trailing slash is added when missing, so file names can be appended directly: "/opt/tool"
// becomes "/opt/tool/".
TForm1::TForm1(const QString &programFolder, Prompts *prompts, QWidget *parent)
    : QWidget(parent)
    , m_programFolder(programFolder.endsWith(QLatin1Char('/')) ? programFolder : programFolder + QLatin1Char('/'))
    , m_prompts(prompts)
{
    // A Prompts passed in is only borrowed; without one, the window creates and owns a
    // WidgetPrompts.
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
    // Deleting a QObject child removes it from its parent, so the parent's own cleanup later does
    // not delete the link again.
    m_link = nullptr;
}

QStringList TForm1::upgradeAdvice()
{
    return UpgradeFirmwarePage::advice();
}

QFont TForm1::formFont()
{
    // Metric-compatible Liberation Serif where Times New Roman is not installed.
    QFont f(QStringLiteral("Times New Roman"));
    // A pixel size gives the same height in pixels at any screen scale, unlike a point size.
    f.setPixelSize(16);
    return f;
}

void TForm1::writeUpgradeAdvice()
{
    m_upgradePage->writeAdvice();
}

void TForm1::FormCreate()
{
    setObjectName(QStringLiteral("Form1"));
    // The form's face and size are the whole tool's: dialogs and message boxes
    // are windows of their own and take the application font, not the form's.
    QApplication::setFont(formFont());

    if (!FolderIsWritable(m_programFolder)) {
        // The flag is set and construction still goes on.
        m_neverShow = true;
        m_prompts->information(QStringLiteral("Please copy GUI application to writable disk then run it. Thank you."));
    }

    // The link receives the address of m_flags, which this window also reads and writes
    // (CommandReady, AbortRequested and others); the flags are set right after.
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
    // Also creates the link trace window, which needs m_prompts as set above; the menu bar must
    // exist before the fixed size is computed below.
    createMenuBar(outer);
    pcContainer = new PageControl(this);
    // The container asks this before each tab change.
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

    // Must run before the lines below that use m_general.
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
    // The interval comes from the timing profile; the timer is started only in FormShow.
    tmr->setInterval(TimingProfile::current().clockIntervalMs);
    connect(tmr, &QTimer::timeout, this, [this] { tmrTimer(); });
}

// Hidden tabs are recorded in m_servicePagesList, and setServicePages shows or hides them
// together.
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

    QMenu *help = m_menuBar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    mnuLinkTrace = help->addAction(QStringLiteral("Link &Trace"));
    mnuLinkTrace->setObjectName(QStringLiteral("mnuLinkTrace"));
    mnuLinkTrace->setCheckable(true);
    help->addSeparator();
    mnuAbout = help->addAction(QStringLiteral("&About ..."));
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
    m_trace = new LinkTraceWindow(*m_prompts, this);
    // These two connections keep the menu check and the capture in step both ways, including when
    // the trace window is closed from its title bar. setChecked with an unchanged value emits
    // nothing and setCapturing ignores repeats, so they do not loop.
    connect(mnuLinkTrace, &QAction::toggled, m_trace, &LinkTraceWindow::setCapturing);
    connect(m_trace, &LinkTraceWindow::capturingChanged, mnuLinkTrace, &QAction::setChecked);
    connect(mnuAbout, &QAction::triggered, this, [this] { showAbout(); });
    layout->setMenuBar(m_menuBar);
}

AboutBox *TForm1::showAbout()
{
    // The About box is created on first use and reused. Its check box is set from the capture
    // state at each opening, and open() shows it window-modal and returns at once.
    if (!m_about) {
        m_about = new AboutBox(this);
        connect(m_about->cbLinkTrace, &QCheckBox::toggled, m_trace, &LinkTraceWindow::setCapturing);
        connect(m_trace, &LinkTraceWindow::capturingChanged, m_about->cbLinkTrace, &QCheckBox::setChecked);
    }
    m_about->cbLinkTrace->setChecked(m_trace->capturing());
    m_about->open();
    return m_about;
}

void TForm1::setServicePages(bool on)
{
    // When the value differs from the menu check, only the check is set, and its toggled signal
    // calls back with matching values. Example: setServicePages(true) while unchecked sets the
    // check and re-enters, and the second call shows the pages.
    if (mnuServicePages->isChecked() != on) {
        mnuServicePages->setChecked(on); // comes back here through toggled
        return;
    }
    m_servicePages = on;
    // Computed before hiding: if the current tab is a service page about to be hidden, the General
    // page is selected afterwards.
    const bool leaving = !on && m_servicePagesList.contains(pcContainer->currentWidget());
    for (QWidget *page : std::as_const(m_servicePagesList))
        pcContainer->setTabVisible(pcContainer->indexOf(page), on);
    ServiceOnly::apply(this, on);
    if (leaving)
        pcContainer->setCurrentWidget(m_general);
}

// Builds a page with a read-only text pane and a Clear button below it, plus a title label above
// it when paneTitle is not empty.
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

void TForm1::createPages()
{
    // The General page comes first, because createRoutingPages adds to its gbInOutConnection group
    // and the lambdas below use it.
    m_general = new GeneralPage(*this, *this);
    addPage(m_general, QStringLiteral("General"), true);
    createRoutingPages();
    m_multiViewPage = new MultiViewPage(*this);
    addPage(m_multiViewPage, QStringLiteral("Multi-Vew control"), false);
    m_videoWallPage = new VideoWallPage(*this);
    addPage(m_videoWallPage, QStringLiteral("Video-Wall control"), false);
    m_inOutPage = new InOutSettingsPage(*this);
    addPage(m_inOutPage, QStringLiteral("Input/Output Settings"), false);
    m_irPage = new IrRs232Page(*this);
    addPage(m_irPage, QStringLiteral("IR/RS232 Settings"), false);
    m_edidPage = new EdidPage(*this);
    addPage(m_edidPage, QStringLiteral("EDID Management"), true);
    m_advancedPage = new AdvancedPage(*this);
    m_tcpModule = new TcpModuleGroups(*this);
    m_advancedPage->hostModuleGroups(m_tcpModule);
    // The TCP module's groups join comFollowers, so UpdateInterfaceControls enables them with the
    // COM group.
    m_general->comFollowers << m_tcpModule->comFollowers();
    addPage(m_advancedPage, QStringLiteral("Advanced"), true);

    // m_lastUpgrade is handed to both upgrade pages and, by address, to the product information
    // page.
    m_legacyUpgrade = new LegacyUpgradePage(*this, m_lastUpgrade);
    mmoMessage = m_legacyUpgrade->mmoMessage;
    addPage(m_legacyUpgrade, QStringLiteral(" Firmware Upgrade"), false);
    m_legacyMerge = new LegacyMergePage(*this);
    // This hidden tab has the same caption as the visible one added next.
    addPage(m_legacyMerge, QStringLiteral("Merge Firmware"), false);
    m_mergePage = new MergeFirmwarePage(*this);
    addPage(m_mergePage, QStringLiteral("Merge Firmware"), true);

    m_upgradePage = new UpgradeFirmwarePage(*this, m_lastUpgrade);
    tsgFWUpgrade = m_upgradePage->tsgFWUpgrade;
    mmoMessageUpgrade = m_upgradePage->mmoMessageUpgrade;
    addPage(m_upgradePage, QStringLiteral("Upgrade Firmware"), true);

    m_productInfoPage =
        new ProductInfoPage(*this, [this](bool &flag) { return m_general->QueryPower(flag); }, &m_lastUpgrade);
    addPage(m_productInfoPage, QStringLiteral("Product Information"), true);
    m_infoPage = new FirmwareInfoPage(*this);
    addPage(m_infoPage, QStringLiteral("Firmware Package Information"), true);
    pcContainer->setCurrentWidget(m_general);
    // Connected after the General page is made current, so only later tab changes run a page's
    // show hook.
    connect(pcContainer, &QTabWidget::currentChanged, this, [this] {
        QWidget *page = pcContainer->currentWidget();
        if (page == m_edidPage)
            m_edidPage->tsEDIDCtrlShow();
        else if (page == m_advancedPage)
            m_advancedPage->tsIRShow();
        else if (page == m_portTags)
            m_inputTypes->tsPortTagShow();
        else if (page == m_matrixControl)
            m_matrixControl->tsSettingShow();
        else if (page == m_inOutPage)
            m_inOutPage->tsInOutSettingShow();
        else if (page == m_irPage)
            m_irPage->tsIRRS232SettingShow();
        else if (page == m_multiViewPage)
            m_multiViewPage->tsMVShow();
        else if (page == m_videoWallPage)
            m_videoWallPage->tsVWShow();
    });
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show centres the window on its screen's available area and runs FormShow;
    // later shows, such as after minimising, do neither.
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
    // The serial port list is filled before LoadSettings runs.
    m_general->RescanComPorts();
    LoadSettings();
    ShowStatus(Panel::Connection, m_link->Connected() ? QStringLiteral("Connected") : QStringLiteral("Disconnect"));
    tmr->start();
    ShowStatus(Panel::Clock, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    m_edidPage->prepareOnShow();
    // From here on the device labels read "Not known", replacing the "Unknown" they were built
    // with.
    m_general->ResetDeviceInfoLabels();
    SaveSettings();
    m_general->cbLANDevice->setToolTip(m_general->cbLANDevice->currentText());
    writeUpgradeAdvice();
}

// With the power off, any tab change is allowed. With it on, a change is allowed only while no
// command is pending and the link is not connecting, searching or configuring.
bool TForm1::pcContainerChanging() const
{
    if (!m_state.PowerOn)
        return true;
    return m_flags.CommandReady && !m_link->isConnecting() && !m_link->isSearching() && !m_link->isConfiguring();
}

// Three outcomes: an idle window closes at once with the abort flag set; a connect in progress
// refuses with a message; any other busy state asks, and a yes sets the abort flag and closes.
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
    // The timer is stopped and the settings saved only for a close that goes ahead.
    tmr->stop();
    SaveSettings();
    event->accept();
}

void TForm1::tmrTimer()
{
    // Rescanning on every tick means ports that appear or vanish show up within one interval.
    m_general->RescanComPorts();
    // A connection the peer dropped while idle: show it as it is now.
    if (m_flags.CommandReady && m_general->shownConnected() && !m_link->Connected()) {
        // Only while no command is pending and the display still shows connected; the link is
        // closed before the display is refreshed.
        m_link->CloseLink();
        m_general->showConnectionState();
    }
    ShowStatus(Panel::Clock, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

void TForm1::btnStopClick()
{
    // Each press flips the abort request, so a second press withdraws it.
    m_flags.AbortRequested = !m_flags.AbortRequested;
}

bool TForm1::generalPageActive() const
{
    // btnConnectClick uses this to decide whether the Connect button takes focus.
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

void TForm1::createRoutingPages()
{
    // The label and preset editor and the routing hint, once for the whole run.
    frmPreSettingEdit = new TfrmPreSettingEdit(*m_prompts, this);
    frmShowInOutInfo = new TfrmShowInOutInfo(this);

    m_portTags = new PortTagPage(*frmPreSettingEdit);
    m_portTags->labelsEdited = [this] { portLabelsEdited(); };
    // The input type: buttons on the label page, labels on the General page.
    m_inputTypes = new InputTypeGroup(*this);
    m_portTags->addGroup(m_inputTypes);
    m_general->gbInOutConnection->layout()->addWidget(m_inputTypes->takeTypeLabels());
    addPage(m_portTags, QStringLiteral("Input/Output Setting"), false);
    m_matrixControl = new MatrixControlPage(*this, *frmPreSettingEdit, *frmShowInOutInfo);
    // Read at each call, so the page sees the check box's current state.
    m_matrixControl->displayTags = [this] { return m_general->cbDisplayTag->isChecked(); };
    addPage(m_matrixControl, QStringLiteral("Matrix control"), false);
}

void TForm1::portLabelsEdited()
{
    // Labels are saved under the current control mode and device MAC, the same pair that
    // LoadPortLabels is given.
    SavePortLabels(m_link->ControlMode(), m_state.CurrentDeviceMac);
    // The EDID lists show the new labels at once, keeping their selections.
    m_edidPage->RefreshPortLists();
}
