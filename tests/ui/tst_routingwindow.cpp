// Routing, presets and labels in the whole window with the service pages on:
// labels edited per interface and per network device, shown in the EDID lists
// and the hint, and Settings.ini written by one run and read by the next; the
// read-back when the matrix control page is shown.
#include "edidpage.h"
#include "mainwindow.h"
#include "matrixcontrolpage.h"
#include "pagecontrol.h"
#include "statusbar.h"
#include "porttagpage.h"
#include "presettingedit.h"
#include "scriptedprompts.h"
#include "showinoutinfo.h"
#include "timing.h"
#include "virtualmatrix.h"
#include "whenshown.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace {

const QString SimIp = QStringLiteral("127.0.10.2");
const QString MacA = QStringLiteral("00-1C-91-03-A2-11");
const QString MacB = QStringLiteral("00-1C-91-03-A2-22");

// Builds a TCP device entry for the settings file's device list. Both devices point at the
// simulator and differ only in tag and MAC. selectDevice finds an entry by the bracketed tag at
// its start.
QString entry(const QString &tag, const QString &mac)
{
    return QStringLiteral("[%1] - [Static IP] - [%2] - [0.0.0.0] - [255.0.0.0] - [%3] - [Same Subnet]")
        .arg(tag, SimIp, mac);
}

// Lists a combo box's item texts in order, so whole lists compare at once.
QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

class TestRoutingWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void labelsAndPresetsOutliveTheRun();
    void pageShowReadsTheRoutes();

private:
    void start();
    void selectDevice(const QString &tag);
    void editLabels(bool inputs, const QMap<int, QString> &texts);

    // The folder outlives the two runs within one test function, so the second run reads what the
    // first wrote. It goes in cleanup.
    QTemporaryDir *m_dir = nullptr;
    ScriptedPrompts m_prompts;
    VirtualMatrix *m_sim = nullptr;
    TForm1 *m_window = nullptr;
};

void TestRoutingWindow::init()
{
    TimingProfile::current() = TimingProfile::shrunk();
    // Prompts are reset each time, as the member itself outlives test functions.
    m_prompts = ScriptedPrompts();
    m_dir = new QTemporaryDir;
    m_sim = new VirtualMatrix;
    QVERIFY2(m_sim->listenTcp(QHostAddress(SimIp)), qPrintable(m_sim->errorString()));
}

void TestRoutingWindow::cleanup()
{
    if (m_window) {
        m_window->flags().CommandReady = true;
        m_window->close();
    }
    // The window is deleted before the simulator it talks to.
    delete m_window;
    m_window = nullptr;
    delete m_sim;
    delete m_dir;
}

void TestRoutingWindow::start()
{
    // The old window is closed before the new one is made, so the new one reads the settings the
    // old one wrote.
    if (m_window) {
        m_window->close();
        delete m_window;
    }
    m_window = new TForm1(m_dir->path(), &m_prompts);
    // The port lister is replaced so only one serial port is offered, whatever the machine has.
    m_window->general()->portLister = [] { return QStringList{QStringLiteral("ttyS0")}; };
    m_window->setServicePages(true);
    m_window->show();
    // Waits until the window is on screen before any page is used.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestRoutingWindow::selectDevice(const QString &tag)
{
    GeneralPage *g = m_window->general();
    // The last entry whose text starts with "[tag]" wins. With none, the index stays as it was,
    // yet the change handler still runs.
    for (int i = 0; i < g->cbLANDevice->count(); ++i)
        if (g->cbLANDevice->itemText(i).startsWith(QLatin1Char('[') + tag + QLatin1Char(']')))
            g->cbLANDevice->setCurrentIndex(i);
    g->cbLANDeviceChange();
}

void TestRoutingWindow::editLabels(bool inputs, const QMap<int, QString> &texts)
{
    // Keys are 1-based port numbers. The editor opens on the tag page's button, which returns
    // after OK.
    TfrmPreSettingEdit *e = m_window->preSettingEdit();
    whenShown(e, [e, inputs, texts] {
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            e->setLabelText(inputs, it.key(), it.value());
        e->btnOK->click();
    });
    PortTagPage *tags = m_window->portTags();
    (inputs ? tags->btnEditInputPortTag : tags->btnEditOutputPortTag)->click();
}

void TestRoutingWindow::labelsAndPresetsOutliveTheRun()
{
    {
        QFile f(m_dir->filePath(QStringLiteral("Settings.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Mode 0 is expected to start in COM mode. value5 holds only two numbers and value6 holds
        // no numbers at all.
        f.write(("[Control mode]\r\nMode=0\r\n[TCP control device list]\r\nDevice No.1=" + entry("A", MacA)
                 + "\r\nDevice No.2=" + entry("B", MacB) + "\r\n[Pre-Setting value]\r\nvalue5=3,4\r\nvalue6=junk\r\n")
                    .toUtf8());
    }
    start();
    GeneralPage *g = m_window->general();
    EdidPage *edid = m_window->edidPage();
    MatrixControlPage *control = m_window->matrixControl();
    QVERIFY(g->rbCOMMode->isChecked());
    // "3,4" is filled up to eight with 1,2,3,4,5,6, giving "3,4,1,2,3,4,5,6".
    QCOMPARE(control->presets()[4].valueText(), QStringLiteral("3,4,1,2,3,4,5,6"));
    // Unreadable values give the preset 1..8.
    QCOMPARE(control->presets()[5].valueText(), QStringLiteral("1,2,3,4,5,6,7,8"));

    // Serial interface: an input label, shown at once in the EDID lists.
    editLabels(true, {{1, QStringLiteral("DVD [main]")}, {3, QStringLiteral("PC=2")}});
    QCOMPARE(edid->downloadTargetList()->itemText(1), QStringLiteral("In 1 - [DVD [main]]"));
    QCOMPARE(edid->copyInputList()->itemText(3), QStringLiteral("In 3 - [PC=2]"));
    QCOMPARE(edid->readSourceList()->itemText(1), QStringLiteral("Out 1"));

    // Device A over TCP: its own labels.
    g->rbLANMode->click();
    selectDevice(QStringLiteral("A"));
    // Choosing a device makes its MAC current, and its labels start empty, so the COM label is
    // gone from the lists.
    QCOMPARE(m_window->state().CurrentDeviceMac, MacA);
    QCOMPARE(m_window->portLabel(true, 1), QString());
    QCOMPARE(edid->downloadTargetList()->itemText(1), QStringLiteral("In 1"));
    editLabels(false, {{2, QStringLiteral("Projector\nleft")}});
    // A line break in a label becomes a space.
    QCOMPARE(m_window->portLabel(false, 2), QStringLiteral("Projector left"));
    QCOMPARE(edid->readSourceList()->itemText(2), QStringLiteral("Out 2 - [Projector left]"));

    // Device B: nothing labelled; a preset renamed and re-routed.
    selectDevice(QStringLiteral("B"));
    QCOMPARE(m_window->portLabel(false, 2), QString());
    control->lvPreSetting->setCurrentItem(control->lvPreSetting->topLevelItem(1));
    TfrmPreSettingEdit *e = m_window->preSettingEdit();
    whenShown(e, [e] {
        e->leSettingName->setText(QStringLiteral("Lobby = [day]"));
        // Item 4 is input 4, put on all eight outputs.
        e->cbFromDeviceOfAllOutput->setCurrentIndex(4);
        e->cbFromDeviceOfAllOutputChange();
        e->btnOK->click();
    });
    control->btnPreEdit->click();
    QCOMPARE(control->presets()[1].valueText(), QStringLiteral("4,4,4,4,4,4,4,4"));
    // Closing the window is what writes the state the next start reads.
    m_window->close();

    // The next run finds everything again, per interface and per device.
    start();
    g = m_window->general();
    edid = m_window->edidPage();
    control = m_window->matrixControl();
    // The next run comes back in TCP mode on device B, the last one chosen.
    QVERIFY(g->rbLANMode->isChecked());
    QCOMPARE(m_window->state().CurrentDeviceMac, MacB);
    QCOMPARE(m_window->portLabel(false, 2), QString());
    QCOMPARE(control->presets()[1].name, QStringLiteral("Lobby = [day]"));
    QCOMPARE(control->presets()[1].valueText(), QStringLiteral("4,4,4,4,4,4,4,4"));
    QCOMPARE(control->presets()[4].valueText(), QStringLiteral("3,4,1,2,3,4,5,6"));
    selectDevice(QStringLiteral("A"));
    QCOMPARE(m_window->portLabel(false, 2), QStringLiteral("Projector left"));
    QCOMPARE(m_window->portLabel(true, 1), QString());
    QCOMPARE(edid->readSourceList()->itemText(2), QStringLiteral("Out 2 - [Projector left]"));
    g->rbCOMMode->click();
    // Going back to COM brings back the COM labels, while output 2 stays unlabelled there.
    QCOMPARE(m_window->portLabel(true, 1), QStringLiteral("DVD [main]"));
    QCOMPARE(m_window->portLabel(true, 3), QStringLiteral("PC=2"));
    QCOMPARE(m_window->portLabel(false, 2), QString());
    QCOMPARE(edid->downloadTargetList()->itemText(1), QStringLiteral("In 1 - [DVD [main]]"));
    // The editor offers every name once given.
    e = m_window->preSettingEdit();
    // The name lists are shared: names given over COM and on device A are both offered.
    QCOMPARE(items(e->cbDevNameOfInput[7]), (QStringList{"DVD [main]", "PC=2"}));
    QCOMPARE(items(e->cbDispNameOfOutput[0]), QStringList{"Projector left"});

    // The hint lists the labels of the current interface.
    control->show();
    control->sbSetInputMouseMove(control->sbInput[0][0], QPoint(40, 40));
    QVERIFY(m_window->showInOutInfo()->isVisible());
    // Input 1's line ends in CRLF, as it is followed by the other input lines.
    QVERIFY(m_window->showInOutInfo()->text().contains(QStringLiteral("Input 1 - [DVD [main]]\r\n")));
    control->gbOutput1MouseMove();

    // Unticking "Display tags" keeps the hint away, and is kept in the file.
    g->cbDisplayTag->setChecked(false);
    control->sbSetInputMouseMove(control->sbInput[0][0], QPoint(40, 40));
    QVERIFY(!m_window->showInOutInfo()->isVisible());
    m_window->close();
    IniFile ini(m_dir->filePath(QStringLiteral("Settings.ini")));
    ini.load();
    QCOMPARE(ini.readString(QStringLiteral("Display tag"), QStringLiteral("Value")), QStringLiteral("0"));
    QCOMPARE(ini.readString(QStringLiteral("Tag of Input - COM"), QStringLiteral("In 1")), QStringLiteral("DVD [main]"));
    QCOMPARE(ini.readString("Tag of Output - TCP:" + MacA, QStringLiteral("Out 2")), QStringLiteral("Projector left"));
    // No section exists for a device that had no input labels.
    QVERIFY(!ini.sectionExists("Tag of Input - TCP:" + MacA));
    QVERIFY(!ini.sectionExists("Tag of Input - TCP:" + MacB));
    // Two spaces in the section name, as written.
    QCOMPARE(ini.sectionValues(QStringLiteral("In  device name")), (QStringList{"DVD [main]", "PC=2"}));
    // The unreadable value6 is written back as 1..8.
    QCOMPARE(ini.readString(QStringLiteral("Pre-Setting value"), QStringLiteral("value6")),
             QStringLiteral("1,2,3,4,5,6,7,8"));
}

void TestRoutingWindow::pageShowReadsTheRoutes()
{
    start();
    GeneralPage *g = m_window->general();
    g->addDeviceEntry(entry(QStringLiteral("A"), MacA));
    selectDevice(QStringLiteral("A"));
    // Output o+1 is routed from input 8-o, so output 1 holds 8 and output 8 holds 1.
    for (int o = 0; o < 8; ++o)
        m_sim->model().routes[size_t(o)] = quint8(8 - o);
    MatrixControlPage *control = m_window->matrixControl();

    // While the power state is not known nothing is asked.
    m_window->pages()->requestPage(m_window->pages()->indexOfPage(QStringLiteral("tsSetting")));
    QCOMPARE(m_sim->frameLog().count(0x02, 0x01), 0);
    m_window->pages()->requestPage(0);

    // Reading the device status is what sets PowerOn.
    g->btnGetDevStatusClick();
    QVERIFY(m_window->state().PowerOn);
    m_window->pages()->requestPage(m_window->pages()->indexOfPage(QStringLiteral("tsSetting")));
    // Once power is known, each of the 8 outputs is asked once.
    QCOMPARE(m_sim->frameLog().count(0x02, 0x01), 8);
    for (int o = 0; o < 8; ++o)
        QVERIFY(control->sbInput[o][7 - o]->isChecked());

    // A click routes, and the matrix holds it.
    control->sbInput[1][4]->click();
    QCOMPARE(m_sim->model().routes[1], quint8(5));
    // Pane 2 of the status bar reports the route as done.
    QCOMPARE(m_window->statusBar()->text(2), QStringLiteral("Done"));
}

QTEST_MAIN(TestRoutingWindow)
#include "tst_routingwindow.moc"
