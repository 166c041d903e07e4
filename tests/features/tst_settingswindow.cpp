// The settings pages in the window against the virtual matrix: the Advanced
// page reads the switches back on show while its groups are hidden, "View >
// Service Pages" shows them and the settings pages, and each page reads back
// when shown.
#include "advancedpage.h"
#include "inputtypegroup.h"
#include "mainwindow.h"
#include "pagecontrol.h"
#include "scriptedprompts.h"
#include "simbench.h"
#include "timing.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Loopback address the virtual matrix listens on for this file.
const QString SimIp = QStringLiteral("127.0.16.6");
}

// Each test function gets a new temporary settings folder, simulator and main window, already
// connected with the matrix powered on by the end of init.
class TestSettingsWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void advancedReadsBackWhileHidden();
    void pageShowReadsBack_data();
    void pageShowReadsBack();

private:
    QStringList codes();

    QTemporaryDir *m_dir = nullptr;
    ScriptedPrompts m_prompts;
    VirtualMatrix *m_sim = nullptr;
    TForm1 *m_window = nullptr;
};

void TestSettingsWindow::init()
{
    // The timing profile is replaced before the window exists, so the window runs under the shrunk
    // profile.
    TimingProfile::current() = TimingProfile::shrunk();
    m_dir = new QTemporaryDir;
    m_sim = new VirtualMatrix;
    QVERIFY2(m_sim->listenTcp(QHostAddress(SimIp)), qPrintable(m_sim->errorString()));
    m_window = new TForm1(m_dir->path(), &m_prompts);
    m_window->general()->portLister = [] { return QStringList(); };
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    GeneralPage *g = m_window->general();
    // A device entry naming the simulator's address is added and selected; cbLANDeviceChange
    // applies that selection before the status button connects.
    g->cbLANDevice->setCurrentIndex(g->addDeviceEntry(
        QStringLiteral("[VM] - [Static IP] - [%1] - [0.0.0.0] - [255.0.0.0] - [00-1C-91-03-A2-16] - [Same Subnet]")
            .arg(SimIp)));
    g->cbLANDeviceChange();
    g->btnGetDevStatus->click(); // connects and finds the matrix on
    QVERIFY(m_window->state().PowerOn);
    // Clearing the log leaves codes() with only the frames each test causes.
    m_sim->frameLog().clear();
}

void TestSettingsWindow::cleanup()
{
    m_window->flags().CommandReady = true;
    m_window->close();
    delete m_window;
    delete m_sim;
    delete m_dir;
}

// Each logged frame is reduced to its "gg/cc" code, with arguments dropped, in the order the
// simulator logged them.
QStringList TestSettingsWindow::codes()
{
    QStringList out;
    for (const LoggedFrame &f : m_sim->frameLog().frames())
        out << frameText(f.header.group, f.header.command).left(5);
    return out;
}

void TestSettingsWindow::advancedReadsBackWhileHidden()
{
    m_sim->model().settings.ir = false;
    m_sim->model().settings.apm = true;
    PageControl *pages = m_window->pages();
    AdvancedPage *advanced = m_window->advancedPage();
    // Switching to the Advanced page reads four settings back even though GroupBox20 is hidden.
    // The radio buttons then reflect the simulator's ir off and apm on.
    QVERIFY(pages->requestPage(pages->indexOf(advanced)));
    QVERIFY(!advanced->GroupBox20->isVisible());
    QCOMPARE(codes(), (QStringList{"04/04", "01/0E", "01/0A", "01/0C"}));
    QVERIFY(advanced->rbIRDisable->isChecked());
    QVERIFY(advanced->rbAPMON->isChecked());

    m_window->setServicePages(true);
    for (QGroupBox *box : {advanced->GroupBox20, advanced->GroupBox9, advanced->GroupBox22, advanced->GroupBox1,
                           advanced->GroupBox32, advanced->GroupBox33})
        QVERIFY2(box->isVisible(), qPrintable(box->objectName()));
    // With the service groups shown, the enable button writes through to the simulator's ir
    // setting.
    advanced->rbIREnable->click();
    QVERIFY(m_sim->model().settings.ir);
    m_window->setServicePages(false);
    QVERIFY(!advanced->GroupBox20->isVisible());
}

void TestSettingsWindow::pageShowReadsBack_data()
{
    QTest::addColumn<QString>("page");
    // Rows give the page's object name, the first two codes its show sends, and the total count.
    // Video-wall's 9 is 60/04 plus one 60/0A per output.
    QTest::addColumn<QStringList>("first"); // the first frames the page's show sends
    QTest::addColumn<int>("count");

    QTest::newRow("input type") << "tsPortTag" << QStringList{"07/02", "07/02"} << 8;
    QTest::newRow("input/output") << "tsInOutSetting" << QStringList{"07/02", "07/02"} << 32;
    QTest::newRow("IR/RS-232") << "tsIRRS232Setting" << QStringList{"04/06", "04/06"} << 19;
    QTest::newRow("multi-view") << "tsMV" << QStringList{"60/08", "60/06"} << 2;
    QTest::newRow("video-wall") << "tsVW" << QStringList{"60/04", "60/0A"} << 9;
}

void TestSettingsWindow::pageShowReadsBack()
{
    QFETCH(QString, page);
    QFETCH(QStringList, first);
    QFETCH(int, count);

    PageControl *pages = m_window->pages();
    const int index = pages->indexOfPage(page);
    // Each page's tab is hidden until service pages are switched on.
    QVERIFY(index >= 0 && !pages->isTabVisible(index));
    m_window->setServicePages(true);
    QVERIFY(pages->requestPage(index));
    QCOMPARE(codes().mid(0, 2), first);
    QCOMPARE(codes().size(), count);
    // ControlsLive must be set once the read-back has finished.
    QVERIFY(m_window->state().ControlsLive);
    if (page == QLatin1String("tsPortTag")) {
        // The type labels show on the General page's service group.
        QLabel *label = m_window->general()->findChild<QLabel *>(QStringLiteral("lblTypeInput1"));
        QVERIFY(label);
        QVERIFY(m_window->general()->gbInOutConnection->isAncestorOf(label));
    }
}

QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
