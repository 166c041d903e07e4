// The window shell, the connection manager and device status, end to end
// against the virtual matrix: start-up, connect texts over both transports,
// the interlock and the two guards, the power button and Display Status as
// the matrix logged them, the label formats, the settings file.
#include "aboutbox.h"
#include "boardinfoform.h"
#include "linktrace.h"
#include "widgetprompts.h"
#include "mainwindow.h"
#include "pagecontrol.h"
#include "porttagpage.h"
#include "scriptedprompts.h"
#include "serialports.h"
#include "statusbar.h"
#include "timing.h"
#include "trace.h"
#include "virtualmatrix.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QMenuBar>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
const QString SimIp = QStringLiteral("127.0.3.1");

QString entryFor(const QString &ip, const QString &tag = QStringLiteral("Matrix"),
                 const QString &mac = QStringLiteral("00-1C-91-03-A2-11"))
{
    return QStringLiteral("[%1] - [Static IP] - [%2] - [0.0.0.0] - [255.0.0.0] - [%3] - [Same Subnet]")
        .arg(tag, ip, mac);
}
} // namespace

// Each private slot is one Qt Test case, run between init and cleanup. Every case therefore starts
// with a fresh temporary folder, a fresh virtual matrix listening on SimIp and reset scripted
// prompts. The window is created per case by makeWindow, so a case can seed Settings.ini before
// the constructor reads it.
class TestWindow : public QObject {
    Q_OBJECT
private slots:
    // Prepares shrunk timing, cleared prompts and ports, a new settings folder and a listening
    // simulator.
    void init();
    // Closes and deletes the window before the simulator and the folder it uses.
    void cleanup();

    void startUp();
    void servicePagesShowWhatTheEditionHides();
    void unwritableFolder();
    void connectAndDisconnectOverTcp();
    void failedConnect();
    void serialLineFromThePortList();
    void vanishedPortDisconnects();
    void commandConnectsOnDemand();
    void interlockRefusesSecondCommand();
    void poweredCommandRefusedWhileOff();
    void pageGuard();
    void closeGuard();
    void powerButtonSequences();
    void displayStatusLabels_data();
    void displayStatusLabels();
    void blinkEndsRedAndPlainRestores();
    void statusPanelsKeepTheirTextWhole();
    void dialogsTakeTheFormFont();
    void boardInfoFormShowsEveryFieldWhole();
    void aboutBoxAndLinkTrace();
    void fileDialogsStartWhereTheyWereLastUsed();
    void settingsRoundTrip();
    void damagedSettingsGiveDefaults();
    void deletingDevices();
    void rebootWaitLinesInPlace_data();
    void rebootWaitLinesInPlace();

private:
    // Creates and shows the window, first writing the given bytes as Settings.ini when they are
    // not null.
    void makeWindow(const QByteArray &settings = QByteArray());
    // Adds an entry for SimIp to the LAN device list and selects it, so the link targets the
    // simulator.
    void selectSimDevice();
    // Lists the simulator's logged frames as "group.command p1" in upper-case hex.
    QStringList loggedCodes() const;
    // Text of status-bar panel n. In these tests panel 1 holds the connection state, panel 2 the
    // status (blinking on failure), panel 3 messages and panel 4 the clock.
    QString panel(int n) const { return m_window->statusBar()->text(n); }

    // Owned here and deleted in cleanup; the window's settings file lives in it.
    QTemporaryDir *m_dir = nullptr;
    // Answers questions from a queue (answers) and records every text shown (shown, lastText,
    // texts).
    ScriptedPrompts m_prompts;
    // The simulated matrix: TCP listener, optional serial line, device model, frame log and
    // faults.
    VirtualMatrix *m_sim = nullptr;
    // Created by makeWindow; it stays null in tests that build a window of their own.
    TForm1 *m_window = nullptr;
    // The port names portLister returns. A test changes it before RescanComPorts or tmrTimer to
    // simulate ports appearing and vanishing.
    QStringList m_ports;
};

void TestWindow::init()
{
    // Shrunk timing keeps timeouts, delays and reboot waits short, so failure paths such as "Time
    // out!" end quickly.
    TimingProfile::current() = TimingProfile::shrunk();
    // The prompts object is a member reused across cases, so queued answers and recorded texts
    // must not leak from one case into the next.
    m_prompts = ScriptedPrompts();
    m_ports.clear();
    m_dir = new QTemporaryDir;
    m_sim = new VirtualMatrix;
    // Every case needs the TCP listener, so a bind failure stops the case here and reports the
    // simulator's own error text.
    QVERIFY2(m_sim->listenTcp(QHostAddress(SimIp)), qPrintable(m_sim->errorString()));
}

void TestWindow::cleanup()
{
    if (m_window) {
        // With CommandReady false, close asks "Processing not complete, continue to close
        // controller?" (see closeGuard). Setting it true first lets cleanup close without
        // consuming a scripted answer.
        m_window->flags().CommandReady = true;
        m_window->close();
    }
    // Order matters: the window may still hold a link to the simulator, and the simulator and
    // window both use the temporary folder.
    delete m_window;
    m_window = nullptr;
    delete m_sim;
    m_sim = nullptr;
    delete m_dir;
    m_dir = nullptr;
}

void TestWindow::makeWindow(const QByteArray &settings)
{
    // A null array writes no file, so the window sees a first run. An empty but non-null array
    // would write an empty Settings.ini instead.
    if (!settings.isNull()) {
        QFile f(m_dir->filePath(QStringLiteral("Settings.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(settings);
    }
    m_window = new TForm1(m_dir->path(), &m_prompts);
    // Replaces the machine's port scan with m_ports, so COM tests control exactly which ports
    // exist.
    m_window->general()->portLister = [this] { return m_ports; };
    m_window->show();
    // Geometry, visibility and grab checks need the window really exposed, not just shown.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestWindow::selectSimDevice()
{
    GeneralPage *g = m_window->general();
    // addDeviceEntry returns the index where the entry landed, which matters because the list is
    // kept sorted by text.
    g->cbLANDevice->setCurrentIndex(g->addDeviceEntry(entryFor(SimIp)));
    // Called directly after setCurrentIndex; after this call the link's DeviceIP and the current
    // MAC come from the chosen entry, which is what connectAndDisconnectOverTcp checks.
    g->cbLANDeviceChange();
}

QStringList TestWindow::loggedCodes() const
{
    QStringList out;
    // Only log entries for which isFrame holds are listed, in log order.
    for (const LoggedFrame &f : m_sim->frameLog().frames())
        if (f.isFrame())
            out << QStringLiteral("%1.%2 %3")
                       .arg(f.header.group, 2, 16, QLatin1Char('0'))
                       .arg(f.header.command, 2, 16, QLatin1Char('0'))
                       .arg(f.header.p1, 4, 16, QLatin1Char('0'))
                       .toUpper();
    // For example, group 0x10, command 0x02 and p1 0xF0 give "10.02 00F0"; each field is
    // zero-padded to 2, 2 and 4 hex digits.
    return out;
}

void TestWindow::startUp()
{
    // No settings argument, so this is a first run with default values.
    makeWindow();
    QCOMPARE(m_window->windowTitle(),
             QStringLiteral("Firmware upgrading w/ VC & EDID control tool - ver4.50 [MERGE] [FACTORY]"));
    PageControl *pages = m_window->pages();
    QStringList visible;
    // Collects tab texts in index order, skipping hidden tabs, so the comparison below also fixes
    // the order of the pages.
    for (int i = 0; i < pages->count(); ++i)
        if (pages->isTabVisible(i))
            visible << pages->tabText(i);
    QCOMPARE(visible, (QStringList{"General", "EDID Management", "Advanced", "Merge Firmware", "Upgrade Firmware",
                                   "Product Information", "Firmware Package Information"}));
    // These pages exist in the control but stay hidden in this edition; indexOfPage must still
    // find each one.
    for (const char *hidden : {"tsPortTag", "tsSetting", "tsMV", "tsVW", "tsInOutSetting", "tsIRRS232Setting",
                               "tsFWUpgrade", "tsMergeFW"}) {
        const int index = pages->indexOfPage(QLatin1String(hidden));
        QVERIFY2(index >= 0 && !pages->isTabVisible(index), hidden);
    }
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("tsGeneral"));
    QCOMPARE(panel(1), QStringLiteral("Disconnect"));
    // The clock panel reads "yyyy-MM-dd hh:mm", for example "2026-12-06 09:05".
    QVERIFY(panel(4).contains(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$"))));
    GeneralPage *g = m_window->general();
    QCOMPARE(g->lblDevice->text(), QStringLiteral(" Device: Not known"));
    QCOMPARE(g->lblVersion->text(), QStringLiteral("Version: Not known"));
    QCOMPARE(g->lblNote[0]->text(), QStringLiteral("Note - To establish connection with Matrix:"));
    QVERIFY(g->rbLANMode->isChecked());
    QVERIFY(!g->cbCOMList->isEnabled() && g->cbLANDevice->isEnabled());
    QCOMPARE(g->btnConnect->text(), QStringLiteral("&Connect"));
    // The upgrade pane starts with the advice lines, one list element per line.
    QCOMPARE(m_window->mmoMessageUpgrade->toPlainText().split(QLatin1Char('\n')), TForm1::upgradeAdvice());
    // The clear button refills the pane rather than emptying it: "other" is replaced by 13 lines
    // again.
    m_window->mmoMessageUpgrade->setPlainText(QStringLiteral("other"));
    m_window->findChild<QPushButton *>(QStringLiteral("btnClearMsgUG"))->click();
    QCOMPARE(m_window->mmoMessageUpgrade->toPlainText().split(QLatin1Char('\n')).size(), 13);
    // These widgets exist but are both hidden and disabled; findChild must find each one.
    for (const char *hidden : {"mmoMsg", "btnStop", "btnClear"}) {
        QWidget *w = m_window->findChild<QWidget *>(QLatin1String(hidden));
        QVERIFY(w && !w->isVisible() && !w->isEnabled());
    }

    // The first run writes the file at once, in its normal form.
    IniFile ini(m_dir->filePath(QStringLiteral("Settings.ini")));
    // The file was written during construction, before anything was saved explicitly.
    ini.load();
    QCOMPARE(ini.sections().value(0), QStringLiteral("WARNING"));
    QCOMPARE(ini.readString(QStringLiteral("WARNING"), QStringLiteral("NOTE")),
             QStringLiteral("DON'T MODIFY THIS FILE MANUALLY!"));
    // Mode "1" goes with the LAN mode checked above; settingsRoundTrip shows Mode=0 selecting COM.
    QCOMPARE(ini.readString(QStringLiteral("Control mode"), QStringLiteral("Mode")), QStringLiteral("1"));
    QCOMPARE(ini.readString(QStringLiteral("COM port"), QStringLiteral("Baudrate")), QStringLiteral("57600"));
    // No COM port name is stored, because m_ports is empty and no port could be selected.
    QVERIFY(!ini.valueExists(QStringLiteral("COM port"), QStringLiteral("Name")));
    // Three default MAC ID bytes; settingsRoundTrip overrides only the first one.
    QCOMPARE(ini.sectionValues(QStringLiteral("MAC ID Bytes")), (QStringList{"18", "98", "66"}));
}

void TestWindow::servicePagesShowWhatTheEditionHides()
{
    makeWindow();
    PageControl *pages = m_window->pages();
    // Records the page area plus the status bar before the menu action, so the size can be
    // compared after the service pages are turned on and off.
    const QSize client = pages->size() + QSize(0, m_window->statusBar()->height());
    auto *action = m_window->findChild<QAction *>(QStringLiteral("mnuServicePages"));
    QVERIFY(action && action->isCheckable() && !action->isChecked());
    QWidget *tags = m_window->findChild<QWidget *>(QStringLiteral("gbDisplayTag"));
    QVERIFY(tags && !tags->isVisible());

    // Turning the checkable action on shows every page and the display-tag group.
    action->trigger();
    QVERIFY(m_window->servicePages());
    for (int i = 0; i < pages->count(); ++i)
        QVERIFY2(pages->isTabVisible(i), qPrintable(pages->widget(i)->objectName()));
    QVERIFY(tags->isVisible());
    // Nothing is squeezed to make room: every group shown gets the height it needs.
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QCoreApplication::processEvents();
        for (const QGroupBox *g : pages->widget(i)->findChildren<QGroupBox *>())
            if (g->isVisible())
                QVERIFY2(g->height() >= g->minimumSizeHint().height(),
                         qPrintable(QStringLiteral("%1 on %2: %3 of %4 px").arg(g->title(), pages->widget(i)->objectName())
                                        .arg(g->height()).arg(g->minimumSizeHint().height())));
    }
    // The firmware upgrade page is reachable only while the service pages are on.
    QVERIFY(pages->requestPage(pages->indexOfPage(QStringLiteral("tsFWUpgrade"))));

    // Off again: back to the edition's page set, away from a page that is gone.
    action->trigger();
    QVERIFY(!tags->isVisible());
    QVERIFY(!pages->isTabVisible(pages->indexOfPage(QStringLiteral("tsMergeFW"))));
    // The current page was hidden, so the window falls back to General.
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("tsGeneral"));
    // The bar adds to the window; the page area and status bar keep their size.
    QCOMPARE(pages->size() + QSize(0, m_window->statusBar()->height()), client);
    // The client area is 578 pixels high and the menu bar adds to it.
    QCOMPARE(m_window->height(), 578 + m_window->menuBar()->height());
    m_window->SaveSettings();
    QFile ini(m_dir->filePath(QStringLiteral("Settings.ini")));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The service-page switch is not persisted; no "Service" text appears anywhere in the saved
    // file.
    QVERIFY(!ini.readAll().contains("Service"));
}

void TestWindow::unwritableFolder()
{
    // A folder that does not exist cannot take Settings.ini, so the constructor decides the window
    // is never shown and prompts the user. The window lives on the stack, outside m_window, so
    // cleanup ignores it.
    TForm1 window(m_dir->filePath(QStringLiteral("no/such/folder")), &m_prompts);
    QVERIFY(window.neverShow());
    QCOMPARE(m_prompts.lastText(), QStringLiteral("Please copy GUI application to writable disk then run it. Thank you."));
}

void TestWindow::connectAndDisconnectOverTcp()
{
    makeWindow();
    selectSimDevice();
    GeneralPage *g = m_window->general();
    QCOMPARE(m_window->link().DeviceIP(), SimIp);
    QCOMPARE(m_window->state().CurrentDeviceMac, QStringLiteral("00-1C-91-03-A2-11"));
    // A plain TCP connect to the listener: the button caption, panel 1 and the open/closed images
    // all follow the link state.
    g->btnConnect->click();
    QVERIFY(m_window->link().Connected());
    QCOMPARE(g->btnConnect->text(), QStringLiteral("&Disconnect"));
    QCOMPARE(panel(1), QStringLiteral("Connected: ") + SimIp);
    QCOMPARE(panel(2), QString());
    QVERIFY(g->imgOpen->isVisible() && !g->imgClose->isVisible());
    // An empty frame log proves that connecting alone exchanges no command.
    QVERIFY(m_sim->frameLog().frames().isEmpty()); // connecting sends nothing

    g->btnConnect->click();
    QVERIFY(!m_window->link().Connected());
    QCOMPARE(g->btnConnect->text(), QStringLiteral("&Connect"));
    QCOMPARE(panel(1), QStringLiteral("Disconnect"));
    QVERIFY(!g->imgOpen->isVisible() && g->imgClose->isVisible());

    // Choosing another device while connected disconnects first.
    g->btnConnect->click();
    QVERIFY(m_window->link().Connected());
    g->cbLANDevice->setCurrentIndex(g->addDeviceEntry(entryFor(QStringLiteral("127.0.3.77"), QStringLiteral("B"))));
    g->cbLANDeviceChange();
    QVERIFY(!m_window->link().Connected());
    QCOMPARE(m_window->link().DeviceIP(), QStringLiteral("127.0.3.77"));
}

void TestWindow::failedConnect()
{
    makeWindow();
    GeneralPage *g = m_window->general();
    g->cbLANDevice->setCurrentIndex(g->addDeviceEntry(entryFor(QStringLiteral("127.0.3.9"))));
    g->cbLANDeviceChange();
    g->btnConnect->click();
    QCOMPARE(panel(2), QStringLiteral("Connect 127.0.3.9 failed"));
    // The failure text blinks and the blink stops in its red phase.
    QVERIFY(!m_window->blinkPhase()); // ends red
    QCOMPARE(panel(3), QString());
    QCOMPARE(g->btnConnect->text(), QStringLiteral("&Connect"));
    // A failed connect leaves LinkHealthy false.
    QVERIFY(!m_window->flags().LinkHealthy);

    // COM mode with a port that is not there.
    g->rbCOMMode->click();
    m_ports = {QStringLiteral("ttyNOPE0")};
    g->RescanComPorts();
    g->btnConnect->click();
    QCOMPARE(panel(2), QStringLiteral("Open COM [ttyNOPE0] failed"));
    QCOMPARE(panel(1), QStringLiteral("Disconnect"));
}

void TestWindow::serialLineFromThePortList()
{
    // openSerialLine returns an empty string when no pseudo-terminal can be made; the case is then
    // skipped rather than failed.
    const QString link = m_sim->openSerialLine(QStringLiteral("ttyVMui1"));
    if (link.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no pseudo-terminal: ") + m_sim->errorString()));
    makeWindow();
    GeneralPage *g = m_window->general();
    // The real port list is used here, so the simulator's line must show up in it under its given
    // name.
    g->portLister = presentSerialPorts; // the machine's own list, virtual lines included
    g->RescanComPorts();
    QVERIFY(g->cbCOMList->findText(QStringLiteral("ttyVMui1")) >= 0);
    g->rbCOMMode->click();
    QVERIFY(g->cbCOMList->isEnabled() && !g->cbLANDevice->isEnabled());
    g->cbCOMList->setCurrentIndex(g->cbCOMList->findText(QStringLiteral("ttyVMui1")));
    // Index 1 of the baud list is 115200, as the link reports below.
    g->cbBRList->setCurrentIndex(1);
    g->btnConnect->click();
    QCOMPARE(panel(1), QStringLiteral("Connected: ttyVMui1"));
    QCOMPARE(m_window->link().baudRate(), 115200);
    // Port and baud lists are locked while connected.
    QVERIFY(!g->cbCOMList->isEnabled() && !g->cbBRList->isEnabled());
    // Display Status over the serial line fills both labels from the simulator's default model.
    g->btnGetDevStatus->click();
    QCOMPARE(g->lblDevice->text(), QStringLiteral("Device: Matrix, 8x8"));
    QCOMPARE(g->lblVersion->text(), QStringLiteral("Version: 1.05"));
    QCOMPARE(panel(2), QStringLiteral("Done"));
    g->btnConnect->click();
    QCOMPARE(panel(1), QStringLiteral("Disconnect"));
}

void TestWindow::vanishedPortDisconnects()
{
    const QString link = m_sim->openSerialLine(QStringLiteral("ttyVMui2"));
    if (link.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no pseudo-terminal: ") + m_sim->errorString()));
    m_ports = {QStringLiteral("ttyS0"), QStringLiteral("ttyVMui2")};
    makeWindow();
    GeneralPage *g = m_window->general();
    g->rbCOMMode->click();
    // Index 1 is ttyVMui2, because the list follows m_ports here.
    g->cbCOMList->setCurrentIndex(1);
    g->btnConnect->click();
    QCOMPARE(panel(1), QStringLiteral("Connected: ttyVMui2"));

    // The same ports in another order change nothing.
    m_ports = {QStringLiteral("ttyVMui2"), QStringLiteral("ttyS0"), QStringLiteral("ttyVMui2")};
    m_window->tmrTimer();
    QCOMPARE(g->cbCOMList->count(), 2);
    QCOMPARE(g->cbCOMList->currentText(), QStringLiteral("ttyVMui2"));
    QVERIFY(m_window->link().Connected());

    // The matrix hangs up: the line is closed and the next tick shows it.
    m_sim->hangUp();
    QTRY_VERIFY(!m_window->link().Connected());
    m_window->tmrTimer();
    QCOMPARE(panel(1), QStringLiteral("Disconnect"));
    g->btnConnect->click();
    QCOMPARE(panel(1), QStringLiteral("Connected: ttyVMui2"));

    // Now the port itself disappears. The tick drops the link and selects the one port left.
    m_sim->closeSerialLine();
    m_ports = {QStringLiteral("ttyS0")};
    m_window->tmrTimer();
    QVERIFY(!m_window->link().Connected());
    QCOMPARE(panel(1), QStringLiteral("Disconnect"));
    QCOMPARE(g->cbCOMList->currentText(), QStringLiteral("ttyS0"));
}

void TestWindow::commandConnectsOnDemand()
{
    makeWindow();
    selectSimDevice();
    // SendCommand connects on its own when the link is down, then sends exactly one frame.
    const ReplyRecord r = m_window->SendCommand(QStringLiteral("Get Work Mode..."), CmdGetWorkMode);
    QVERIFY(r.done);
    QCOMPARE(panel(1), QStringLiteral("Connected: ") + SimIp);
    QCOMPARE(loggedCodes(), QStringList{"60.02 0000"});

    // A connect that fails sends nothing and leaves the message panel empty.
    GeneralPage *g = m_window->general();
    // Switching the device drops the live link; nothing listens at the new address.
    g->cbLANDevice->setCurrentIndex(g->addDeviceEntry(entryFor(QStringLiteral("127.0.3.9"), QStringLiteral("B"))));
    g->cbLANDeviceChange();
    QVERIFY(!m_window->SendCommand(QStringLiteral("Get Work Mode..."), CmdGetWorkMode).done);
    QCOMPARE(panel(2), QStringLiteral("Connect 127.0.3.9 failed"));
    QCOMPARE(panel(3), QString());
    // Still one frame, the one from the first command.
    QCOMPARE(m_sim->frameLog().size(), 1);
}

void TestWindow::interlockRefusesSecondCommand()
{
    makeWindow();
    selectSimDevice();
    m_window->general()->btnConnect->click();
    // Delays the reply to group 0x10 command 0x01, which keeps QueryPower waiting long enough for
    // the timer below to fire inside it.
    m_sim->faults().add(Fault(FaultKind::Delay, 40).on(0x10, 0x01));
    ReplyRecord second;
    bool secondRan = false;
    // Runs while QueryPower is still waiting. A second command is refused at once with a note in
    // panel 3 and sends no frame; secondRan proves the lambda ran inside the wait.
    QTimer::singleShot(10, [&] {
        second = m_window->SendCommand(QStringLiteral("Get Work Mode..."), CmdGetWorkMode);
        secondRan = true;
        QCOMPARE(panel(3), QStringLiteral("In processing, command ignored"));
    });
    bool on = false;
    QVERIFY(m_window->general()->QueryPower(on));
    QVERIFY(secondRan);
    QVERIFY(!second.done);
    // Only the power query reached the simulator.
    QCOMPARE(loggedCodes(), QStringList{"10.01 00FE"});
    QVERIFY(m_window->flags().CommandReady);
    QCOMPARE(panel(3), QString()); // cleared when the running command ended
}

void TestWindow::poweredCommandRefusedWhileOff()
{
    makeWindow();
    selectSimDevice();
    // Nothing has set PowerOn yet, so the powered command is refused with a prompt before any
    // frame goes out.
    QVERIFY(!m_window->SendPoweredCommand(QStringLiteral("x"), CmdGetDeviceInfo1, 0x00FE).done);
    QCOMPARE(m_prompts.lastText(),
             QStringLiteral("System is Power Off, please turn it on first.\r\nOr click [Display Status] button on "
                            "[General] page to refresh Power Status if unit is Power On."));
    QVERIFY(m_sim->frameLog().frames().isEmpty());
}

void TestWindow::pageGuard()
{
    makeWindow();
    PageControl *pages = m_window->pages();
    const int edid = pages->indexOfPage(QStringLiteral("tsEDIDCtrl"));
    const int general = pages->indexOfPage(QStringLiteral("tsGeneral"));
    // Power off: always allowed, even while busy.
    m_window->flags().CommandReady = false;
    QVERIFY(pages->requestPage(edid));
    QVERIFY(pages->requestPage(general));
    // Power on and busy: refused silently.
    m_window->state().PowerOn = true;
    QVERIFY(!pages->requestPage(edid));
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(edid).center());
    QCOMPARE(pages->currentIndex(), general);
    m_window->flags().CommandReady = true;
    // Once ready, the same click switches pages. No prompt appears in any of these refusals.
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(edid).center());
    QCOMPARE(pages->currentIndex(), edid);
    QVERIFY(m_prompts.shown.isEmpty());
}

void TestWindow::closeGuard()
{
    makeWindow();
    // While connecting: refused with a note and no question. A listener whose
    // queue is full keeps the connect waiting.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(8000);
    addr.sin_addr.s_addr = inet_addr("127.0.3.5");
    QVERIFY(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 && ::listen(fd, 0) == 0);
    int fillers[4];
    for (int &f : fillers) {
        f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(f, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    }
    GeneralPage *g = m_window->general();
    g->cbLANDevice->setCurrentIndex(g->addDeviceEntry(entryFor(QStringLiteral("127.0.3.5"))));
    g->cbLANDeviceChange();
    bool closed = true;
    // Fires while the click below is still waiting on the pending connect. The close is refused
    // with only the note, and no question is asked.
    QTimer::singleShot(30, [&] { closed = m_window->close(); });
    g->btnConnect->click();
    QVERIFY(!closed);
    QCOMPARE(m_prompts.texts(), QStringList{"Connection in process, please wait..."});
    // Releasing the fillers and the listener lets the pending connect end before the close tests
    // go on.
    for (int f : fillers)
        ::close(f);
    ::close(fd);
    m_prompts.clear();

    // Busy, without a connect in progress: close asks a question. A "no" answer keeps the window
    // open and leaves AbortRequested unset; a "yes" closes it and sets AbortRequested.
    m_window->flags().CommandReady = false;
    m_prompts.answers.enqueue(false);
    QVERIFY(!m_window->close());
    QCOMPARE(m_prompts.lastText(), QStringLiteral("Processing not complete, continue to close controller?"));
    QVERIFY(!m_window->flags().AbortRequested);
    m_prompts.answers.enqueue(true);
    QVERIFY(m_window->close());
    QVERIFY(m_window->flags().AbortRequested);
    // Once closing was confirmed nothing more is sent.
    selectSimDevice();
    m_window->flags().CommandReady = true;
    QVERIFY(!m_window->SendCommand(QStringLiteral("Get Work Mode..."), CmdGetWorkMode).done);
    QVERIFY(m_sim->frameLog().frames().isEmpty());
}

void TestWindow::powerButtonSequences()
{
    makeWindow();
    selectSimDevice();
    GeneralPage *g = m_window->general();
    // No power query has run yet, so the glyph starts undetermined.
    QCOMPARE(g->powerGlyph(), Glyphs::Power::Undetermined);

    // The simulator starts powered on. One click logs a query, an off command with p1 0x00F0, and
    // a second query, then shows "Matrix Power Off".
    g->bbPower->click(); // on -> off
    QCOMPARE(loggedCodes(), (QStringList{"10.01 00FE", "10.02 00F0", "10.01 00FE"}));
    QCOMPARE(panel(3), QStringLiteral("Matrix Power Off"));
    QVERIFY(!m_window->state().PowerOn);
    QCOMPARE(g->powerGlyph(), Glyphs::Power::Off);
    QVERIFY(!m_sim->model().power);

    m_sim->frameLog().clear();
    // Off to on logs query, on command (p1 0x000F) and query, then the Display Status run: a query
    // followed by group 0x01 commands 1, 2 and 3.
    g->bbPower->click(); // off -> on, then Display Status
    QCOMPARE(loggedCodes(), (QStringList{"10.01 00FE", "10.02 000F", "10.01 00FE", "10.01 00FE", "01.01 00FE",
                                         "01.02 00FE", "01.03 00FE"}));
    QCOMPARE(panel(3), QStringLiteral("Matrix Power On"));
    QCOMPARE(g->powerGlyph(), Glyphs::Power::On);
    QCOMPARE(g->lblDevice->text(), QStringLiteral("Device: Matrix, 8x8"));

    // Display Status with the matrix off sends only the power query.
    m_sim->model().power = false;
    m_sim->frameLog().clear();
    g->btnGetDevStatus->click();
    QCOMPARE(loggedCodes(), QStringList{"10.01 00FE"});
    QCOMPARE(m_prompts.lastText(), QStringLiteral("System is Power Off, please turn it on first to refresh more status."));
    QCOMPARE(g->lblDevice->text(), QStringLiteral("Device: Matrix, 8x8")); // labels keep their text

    // No valid reply: the undetermined glyph and nothing further.
    m_sim->faults().add(Fault(FaultKind::Silence).on(0x10, 0x01).always());
    m_sim->frameLog().clear();
    g->bbPower->click();
    QCOMPARE(g->powerGlyph(), Glyphs::Power::Undetermined);
    QCOMPARE(panel(2), QStringLiteral("Time out!"));
    QCOMPARE(m_sim->frameLog().count(0x10, 0x02), 0);
    QVERIFY(m_window->flags().TimedOut);
}

void TestWindow::displayStatusLabels_data()
{
    // Each row sets the simulator's device type, size and version, followed by the two labels
    // Display Status should produce.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("inputs");
    QTest::addColumn<int>("outputs");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("version");
    // The minor version is printed with at least two digits: 5 gives "05", 123 stays "123", 0
    // gives "00". Types 8 and 3 both give "Matrix, IxO", with the size taken from setSize.
    QTest::newRow("8x8, 1.05") << 8 << 8 << 8 << 1 << 5 << "Device: Matrix, 8x8" << "Version: 1.05";
    QTest::newRow("4x2, minor 123") << 3 << 4 << 2 << 2 << 123 << "Device: Matrix, 4x2" << "Version: 2.123";
    // Device type 0xAE gives a fixed name with no size, even for 4x4.
    QTest::newRow("type AE with any size") << 0xAE << 4 << 4 << 10 << 0 << "Device: Vantro-Matrix"
                                           << "Version: 10.00";
}

void TestWindow::displayStatusLabels()
{
    QFETCH(int, type);
    QFETCH(int, inputs);
    QFETCH(int, outputs);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, device);
    QFETCH(QString, version);
    // The model is set before the window exists, so the first Display Status reads these values.
    DeviceModel &m = m_sim->model();
    m.deviceType = quint8(type);
    m.setSize(inputs, outputs);
    m.versionMajor = quint8(major);
    m.versionMinor = quint8(minor);
    makeWindow();
    selectSimDevice();
    GeneralPage *g = m_window->general();
    g->btnGetDevStatus->click();
    QCOMPARE(g->lblDevice->text(), device);
    QCOMPARE(g->lblVersion->text(), version);

    // A block that does not arrive leaves both labels as they were.
    m.deviceType = 1;
    m_sim->faults().add(Fault(FaultKind::Silence).on(0x01, 0x03).always());
    g->btnGetDevStatus->click();
    QCOMPARE(g->lblDevice->text(), device);
    QCOMPARE(g->lblVersion->text(), version);
}

void TestWindow::blinkEndsRedAndPlainRestores()
{
    makeWindow();
    StatusBar *sb = m_window->statusBar();
    // A blinking status stops in its red phase, with white text on red.
    m_window->ShowStatus(2, QStringLiteral("Time out!"), true);
    QVERIFY(!sb->statusPhase());
    auto *status = sb->findChild<StatusPanel *>();
    QCOMPARE(status->backgroundColour(), QColor(Qt::red));
    QCOMPARE(status->textColour(), QColor(Qt::white));
    // A plain write ends the blink: statusPhase turns true and the text turns black.
    m_window->ShowStatus(2, QStringLiteral("Done"));
    QVERIFY(sb->statusPhase());
    QCOMPARE(status->textColour(), QColor(Qt::black));
    // The status panel repaints on every write, the others only on a change.
    const int statusPaints = sb->repaintCount(2);
    m_window->ShowStatus(2, QStringLiteral("Done"));
    QCOMPARE(sb->repaintCount(2), statusPaints + 1);
    m_window->ShowStatus(3, QStringLiteral("note"));
    const int messagePaints = sb->repaintCount(3);
    m_window->ShowStatus(3, QStringLiteral("note"));
    QCOMPARE(sb->repaintCount(3), messagePaints);
    // Quiet: always plain colours.
    m_window->state().QuietStatus = true;
    m_window->ShowStatus(2, QStringLiteral("Time out!"), true);
    QCOMPARE(status->backgroundColour(), status->palette().color(QPalette::Button));
    // Closing confirmed: blinking messages are no longer shown.
    m_window->state().QuietStatus = false;
    // After closing is confirmed, blinking writes are dropped and panel 2 keeps its earlier text.
    m_window->flags().AbortRequested = true;
    m_window->ShowStatus(2, QStringLiteral("Send data failed!"), true);
    QCOMPARE(panel(2), QStringLiteral("Time out!"));
}

void TestWindow::statusPanelsKeepTheirTextWhole()
{
    makeWindow();
    StatusBar *sb = m_window->statusBar();
    // The bar's width is fixed, so the panel widths below are exact pixel values.
    QCOMPARE(sb->width(), 1018);
    // These are among the longest texts each panel gets: the widest IPv4 address, the widest
    // failure text, the busy note and a full clock text.
    m_window->ShowStatus(1, QStringLiteral("Connected: 192.168.0.100"));
    m_window->ShowStatus(2, QStringLiteral("Connect 255.255.255.255 failed"), true);
    m_window->ShowStatus(3, QStringLiteral("In processing, command ignored"));
    m_window->ShowStatus(4, QStringLiteral("2026-12-06 09:05"));

    // The panels lie side by side inside the bar, in order, and each one's
    // text fits in it.
    const QFontMetrics metrics(sb->font());
    int right = -1;
    // Each panel must start right of the previous panel's right edge, stay inside the bar, and
    // leave 4 pixels beyond its text width.
    for (int n = 1; n <= 4; ++n) {
        const QRect r = sb->panelRect(n);
        QVERIFY2(r.isValid() && r.left() > right && r.right() < sb->width(), qPrintable(QString::number(n)));
        right = r.right();
        QVERIFY2(metrics.horizontalAdvance(panel(n)) + 4 <= r.width(), qPrintable(panel(n)));
    }
    QCOMPARE(sb->panelRect(1).width(), 185);
    QCOMPARE(sb->panelRect(2).width(), 420);
    QCOMPARE(sb->panelRect(3).width(), 280);

    // Grabbed as drawn: the red of the blinking status ends at its own edge,
    // and the message panel shows its text in its first pixels.
    const QImage image = sb->grab().toImage();
    const QRect status = sb->panelRect(2);
    const QRect message = sb->panelRect(3);
    QCOMPARE(image.pixelColor(status.center()), QColor(Qt::red));
    int dark = 0;
    for (int x = message.left(); x < message.right(); ++x)
        for (int y = message.top(); y <= message.bottom(); ++y) {
            const QColor c = image.pixelColor(x, y);
            QVERIFY2(!(c.red() > 200 && c.green() < 60 && c.blue() < 60), "status red inside the message panel");
            if (x < message.left() + 40 && c.lightness() < 100)
                ++dark;
        }
    QVERIFY(dark > 20);
}

void TestWindow::dialogsTakeTheFormFont()
{
    makeWindow();
    // The form font has a pixel size of 16, and the window uses it.
    const QFont form = TForm1::formFont();
    QCOMPARE(m_window->font().family(), form.family());
    QCOMPARE(m_window->font().pixelSize(), 16);
    // Dialogs are windows of their own: they do not inherit the form's font
    // through the parent, only through the application font.
    QDialog dialog(m_window);
    // Built with the window as parent; the font must still come through the application font, down
    // to the box's label.
    QMessageBox box(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("text"), QMessageBox::Ok,
                    m_window);
    for (QWidget *w : {static_cast<QWidget *>(&dialog), static_cast<QWidget *>(&box)}) {
        QCOMPARE(w->font().family(), form.family());
        QCOMPARE(w->font().pixelSize(), 16);
    }
    QCOMPARE(box.findChild<QLabel *>()->font().pixelSize(), 16);
}

void TestWindow::boardInfoFormShowsEveryFieldWhole()
{
    makeWindow();
    PageControl *pages = m_window->pages();
    // Shows the board-information page, then processes events so the form's layout has settled
    // before sizes are read.
    QVERIFY(pages->requestPage(pages->indexOfPage(QStringLiteral("tsMGFW"))));
    auto *form = m_window->findChild<BoardInfoForm *>();
    QVERIFY(form && form->isVisible());
    QApplication::processEvents();
    // Every field at least as tall as its text needs, and every list as wide as
    // its longest item; all of it inside the page.
    const QRect page = pages->currentWidget()->rect();
    const auto fields = form->findChildren<QWidget *>();
    int checked = 0;
    // Only visible combos, line edits, checkboxes and labels are checked. Each one must be at
    // least its hinted height and lie inside the page. Line edits are exempt from the width rule.
    for (QWidget *w : fields) {
        if (!w->isVisible() || !(qobject_cast<QComboBox *>(w) || qobject_cast<QLineEdit *>(w)
                                 || qobject_cast<QCheckBox *>(w) || qobject_cast<QLabel *>(w)))
            continue;
        const QString what = w->objectName() + QLatin1Char(' ') + w->metaObject()->className();
        QVERIFY2(w->height() >= w->sizeHint().height(), qPrintable(what));
        if (qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w) || qobject_cast<QLabel *>(w))
            QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(what));
        const QRect onPage(w->mapTo(pages->currentWidget(), QPoint(0, 0)), w->size());
        QVERIFY2(page.contains(onPage), qPrintable(what));
        ++checked;
    }
    // More than 25 fields checked, so the loop cannot pass on an empty or unlaid-out form.
    QVERIFY(checked > 25);
}

void TestWindow::aboutBoxAndLinkTrace()
{
    makeWindow();
    QMenuBar *bar = m_window->menuBar();
    QStringList menus;
    for (QAction *a : bar->actions())
        menus << a->text();
    QCOMPARE(menus, (QStringList{"&View", "&Help"}));
    // Adding the menus keeps the 578-pixel client height.
    QCOMPARE(m_window->height(), 578 + bar->height());
    auto *traceAction = m_window->findChild<QAction *>(QStringLiteral("mnuLinkTrace"));
    QVERIFY(traceAction && traceAction->isCheckable() && !traceAction->isChecked());

    // The About action opens the box as a child of the window, so findChild finds it.
    m_window->findChild<QAction *>(QStringLiteral("mnuAbout"))->trigger();
    AboutBox *about = m_window->findChild<AboutBox *>();
    QVERIFY(about && about->isVisible());
    QCOMPARE(about->lblVersion->text(), QStringLiteral("Version 4.50"));
    QVERIFY(about->lblQtVersion->text().startsWith(QStringLiteral("Qt ") + QLatin1String(qVersion())));

    // The switch in the box shows the trace of what the link sends and gets.
    LinkTraceWindow *trace = m_window->linkTrace();
    // The box's checkbox and the menu action stay in step: ticking one shows the trace window,
    // starts capture and checks the other.
    about->cbLinkTrace->click();
    QVERIFY(trace->isVisible() && trace->capturing() && traceAction->isChecked());
    selectSimDevice();
    m_window->general()->btnGetDevStatus->click();
    // QTRY_VERIFY waits until the traced bytes of Display Status appear in the trace text.
    QTRY_VERIFY(trace->text().contains(QLatin1String("A5 5B 10 01")));
    about->accept();

    // Off from the menu: the window goes and the trace stops growing.
    traceAction->trigger();
    QVERIFY(!trace->isVisible() && !trace->capturing());
    const QString kept = trace->text();
    m_window->general()->btnGetDevStatus->click();
    QApplication::processEvents();
    QCOMPARE(trace->text(), kept);
    QVERIFY(!lcLinkTrace().isDebugEnabled());
}

void TestWindow::fileDialogsStartWhereTheyWereLastUsed()
{
    QTemporaryDir other;
    const QString picked = other.filePath(QStringLiteral("edid.bin"));
    QFile f(picked);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // Real file dialogs with no parent; the zero-delay timer in answer runs once the modal
    // dialog's event loop is up.
    WidgetPrompts prompts(nullptr);
    QStringList startedIn;
    // Answers the next file dialog: notes where it started, then picks a file
    // or cancels.
    auto answer = [&](const QString &file) {
        QTimer::singleShot(0, [&, file] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                startedIn << QStringLiteral("no dialog");
                return;
            }
            startedIn << dialog->directory().absolutePath();
            if (file.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(file);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    };
    // The filter is given as "text|pattern".
    const QString filter = QStringLiteral("Binary file(*.bin)|*.bin");
    answer(picked);
    // First dialog: it starts in the given folder, and the file picked in the other folder is
    // returned.
    QCOMPARE(prompts.openFileName(QStringLiteral("Open"), filter, m_dir->path()), picked);
    answer(QString());
    // Same title and filter again: it starts where the last accepted file was, and cancelling
    // returns an empty string.
    QVERIFY(prompts.openFileName(QStringLiteral("Open"), filter, m_dir->path()).isEmpty());
    // Another dialog keeps its own folder.
    answer(QString());
    // A dialog with another title and filter starts in the given folder, unaffected by the first
    // dialog's choice.
    prompts.openFileName(QStringLiteral("Open Board Information File"), QStringLiteral("B(*.bif)|*.bif"),
                         m_dir->path());
    QCOMPARE(startedIn, (QStringList{QDir(m_dir->path()).absolutePath(), QDir(other.path()).absolutePath(),
                                     QDir(m_dir->path()).absolutePath()}));
}

void TestWindow::settingsRoundTrip()
{
    m_ports = {QStringLiteral("ttyS0"), QStringLiteral("ttyUSB3")};
    // Lines end in CRLF. Mode=0 selects COM mode. The saved port is in m_ports and 115200 is in
    // the baud list, so both are selected. Two device entries are identical, and one of them comes
    // first in the file.
    makeWindow(QByteArray("[Control mode]\r\nMode=0\r\n[COM port]\r\nName=ttyUSB3\r\nBaudrate=115200\r\n"
                          "[TCP control device]\r\nName=") + entryFor(SimIp, QStringLiteral("B")).toUtf8()
               + "\r\n[TCP control device list]\r\nDevice No.1=" + entryFor(SimIp, QStringLiteral("B")).toUtf8()
               + "\r\nDevice No.2=" + entryFor(QStringLiteral("127.0.3.2"), QStringLiteral("A")).toUtf8()
               + "\r\nDevice No.3=" + entryFor(QStringLiteral("127.0.3.2"), QStringLiteral("A")).toUtf8()
               + "\r\n[Tag of Input - COM]\r\nIn 1=DVD\r\n[MAC ID Bytes]\r\nMAC ID B1=AB\r\n");
    GeneralPage *g = m_window->general();
    QVERIFY(g->rbCOMMode->isChecked());
    QCOMPARE(m_window->link().ControlMode(), TKvCOMControl::cmCOM);
    QCOMPARE(g->cbCOMList->currentText(), QStringLiteral("ttyUSB3"));
    QCOMPARE(g->cbBRList->currentText(), QStringLiteral("115200"));
    // Sorted by text; duplicates remain; the saved device is selected.
    QCOMPARE(g->deviceEntries().size(), 3);
    QVERIFY(g->deviceEntries()[0].startsWith(QLatin1String("[A]")));
    QVERIFY(g->cbLANDevice->currentText().startsWith(QLatin1String("[B]")));
    QCOMPARE(m_window->link().DeviceIP(), SimIp);
    // The COM input tag sets input label 1; MAC ID B1 overrides the first default byte, and the
    // second keeps its default "98".
    QCOMPARE(m_window->portLabel(true, 1), QStringLiteral("DVD"));
    QCOMPARE(m_window->macPrefix(0), QStringLiteral("AB"));
    QCOMPARE(m_window->macPrefix(1), QStringLiteral("98"));

    // Closing saves the settings. Existing sections keep their order, while the device list is
    // erased and written anew in sorted order, so Device No.1 now holds [A].
    m_window->close();
    IniFile ini(m_dir->filePath(QStringLiteral("Settings.ini")));
    ini.load();
    // Sections keep their place; the device list is erased and written anew,
    // so it moves to the end, as does a section the file did not have yet.
    QCOMPARE(ini.sections().mid(0, 4),
             (QStringList{"Control mode", "COM port", "TCP control device", "Tag of Input - COM"}));
    QCOMPARE(ini.readString(QStringLiteral("Control mode"), QStringLiteral("Mode")), QStringLiteral("0"));
    QCOMPARE(ini.sectionKeys(QStringLiteral("TCP control device list")),
             (QStringList{"Device No.1", "Device No.2", "Device No.3"}));
    QVERIFY(ini.readString(QStringLiteral("TCP control device list"), QStringLiteral("Device No.1"))
                .startsWith(QLatin1String("[A]")));
    QCOMPARE(ini.readString(QStringLiteral("Tag of Input - COM"), QStringLiteral("In 1")), QStringLiteral("DVD"));
    // All-empty label sections are pruned.
    QVERIFY(!ini.sectionExists(QStringLiteral("Tag of Output - COM")));
}

void TestWindow::damagedSettingsGiveDefaults()
{
    // Bad bytes at the start, a line outside any section, a non-integer Mode, an unlisted baud
    // rate and an entry with unclosed brackets.
    makeWindow(QByteArray("\xff\xfe garbage\n[Control mode]\nMode=TCP\n[COM port]\nBaudrate=9600\n"
                          "[TCP control device list]\nDevice No.1=[unclosed - [Static IP] - [127.0.3.1\n"));
    GeneralPage *g = m_window->general();
    QVERIFY(g->rbLANMode->isChecked()); // a Mode that is not an integer gives TCP/IP
    // 9600 is not in the baud list, so nothing is selected.
    QCOMPARE(g->cbBRList->currentIndex(), -1);
    // The damaged entry is still added as one entry, and its IP is still extracted. It has no MAC
    // field, so the current MAC is empty.
    QCOMPARE(g->cbLANDevice->count(), 1);
    QCOMPARE(m_window->link().DeviceIP(), QStringLiteral("127.0.3.1"));
    QCOMPARE(m_window->state().CurrentDeviceMac, QString());
}

void TestWindow::deletingDevices()
{
    // Entries made of tags only; the saved Name selects the middle one.
    makeWindow(QByteArray("[TCP control device]\r\nName=[B]\r\n[TCP control device list]\r\nDevice No.1=[A]\r\n"
                          "Device No.2=[B]\r\nDevice No.3=[C]\r\n"));
    GeneralPage *g = m_window->general();
    QCOMPARE(g->cbLANDevice->currentText(), QStringLiteral("[B]"));
    // Each click asks a question first. A "no" leaves all three entries in place.
    m_prompts.answers.enqueue(false);
    g->btnDeleteDevice->click();
    QCOMPARE(m_prompts.lastText(), QStringLiteral("Sure to delete device: [B] ?"));
    QCOMPARE(g->cbLANDevice->count(), 3);
    m_prompts.answers.enqueue(true);
    g->btnDeleteDevice->click(); // a middle entry: its successor is selected
    QCOMPARE(g->cbLANDevice->currentText(), QStringLiteral("[C]"));
    m_prompts.answers.enqueue(true);
    g->btnDeleteDevice->click(); // the last entry: the new last one
    QCOMPARE(g->cbLANDevice->currentText(), QStringLiteral("[A]"));
    m_prompts.answers.enqueue(true);
    g->btnDeleteDevice->click();
    // With the list empty, the link and MAC fall back to their all-zero forms.
    QCOMPARE(g->cbLANDevice->count(), 0);
    QCOMPARE(m_window->link().DeviceIP(), QStringLiteral("0.0.0.0"));
    QCOMPARE(m_window->state().CurrentDeviceMac, QStringLiteral("00-00-00-00-00-00"));
    m_window->close();
    IniFile ini(m_dir->filePath(QStringLiteral("Settings.ini")));
    ini.load();
    // Saving an empty device list removes its section, but the saved Name keeps the deleted [B].
    QVERIFY(!ini.sectionExists(QStringLiteral("TCP control device list")));
    QCOMPARE(ini.readString(QStringLiteral("TCP control device"), QStringLiteral("Name")), QStringLiteral("[B]"));
}

void TestWindow::rebootWaitLinesInPlace_data()
{
    QTest::addColumn<int>("outageMs");
    QTest::addColumn<QString>("outcome");
    // A 40 outage ends within the shrunk wait and gives "ok"; 60000 outlasts it and gives
    // "failed".
    QTest::newRow("back after a short outage") << 40 << "System reboot ok";
    QTest::newRow("never back") << 60000 << "System reboot failed";
}

void TestWindow::rebootWaitLinesInPlace()
{
    // The link's reboot wait, its status lines handled by the window: the
    // upgrade pane keeps what it held, shows one rebooting line that turns in
    // place, and the outcome on a line below it.
    QFETCH(int, outageMs);
    QFETCH(QString, outcome);
    makeWindow();
    selectSimDevice();
    // The wait runs on an open link, so the reboot starts from a connected state.
    QVERIFY(m_window->ensureConnected());
    const QStringList before = m_window->mmoMessageUpgrade->toPlainText().split(QLatin1Char('\n'));
    QVERIFY(!before.isEmpty());
    // The simulator drops out for outageMs and then comes back.
    m_sim->reboot(outageMs);
    ReplyRecord reply;
    // WaitReboot blocks until the device is back or the wait ends; reply.done reports which
    // happened.
    m_window->link().WaitReboot(reply);
    QCOMPARE(reply.done, outcome == QLatin1String("System reboot ok"));
    const QStringList lines = m_window->mmoMessageUpgrade->toPlainText().split(QLatin1Char('\n'));
    // Exactly two lines are added below the untouched earlier text.
    QCOMPARE(lines.size(), before.size() + 2);
    QCOMPARE(lines.mid(0, before.size()), before);
    QVERIFY2(lines[before.size()].startsWith(QLatin1String("System rebooting, please wait ...")),
             qPrintable(lines[before.size()]));
    // The rebooting line is rewritten in place: it ends up as its prefix plus one final character,
    // not one line per step.
    QCOMPARE(lines[before.size()].size(), QStringLiteral("System rebooting, please wait ...").size() + 1);
    QCOMPARE(lines.last(), outcome);
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
