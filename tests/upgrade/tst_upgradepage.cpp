// The upgrade pages in the real window against the virtual matrix: opening a
// package, the tree's mouse rules, the TCP/IP question, the controls locked
// while the upgrade runs, the failure marks, the plan, the record the window
// keeps; and the two hidden legacy pages.
#include "boardtree.h"
#include "ctvdata.h"
#include "generalpage.h"
#include "kvgauge.h"
#include "legacyfw.h"
#include "legacymergepage.h"
#include "legacyupgradepage.h"
#include "mainwindow.h"
#include "pagecontrol.h"
#include "scriptedprompts.h"
#include "statusbar.h"
#include "timing.h"
#include "treeclicks.h"
#include "unitpackage.h"
#include "upgradefirmwarepage.h"
#include "virtualmatrix.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Loopback address that the simulator listens on in init and that connectSim puts in the LAN
// device entry; the two must match for the connect to reach the simulator.
const QString SimIp = QStringLiteral("127.0.11.21");

// An empty pane gives a list holding one empty string, not an empty list.
QStringList lines(const QPlainTextEdit *pane)
{
    return pane->toPlainText().split(QLatin1Char('\n'));
}

// True only when the file opens and every byte is written, so a short write fails the QVERIFY
// around the call.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// init gives each test slot a fresh temporary folder, simulator and window, and cleanup tears them
// down. Prompts are scripted: openNames and answers must be queued before the click that raises
// the dialog.
class TestUpgradePage : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openingBuildsTheTree();
    void treeMouseRules();
    void upgradeOverTcpAsksLocksAndRecords();
    void failureMarksAndTheSecondRun();
    void planFillsThePane();
    void closingTheWindowStopsTheUpgrade();
    void legacyUpgradePage();
    void legacyUpgradePageRefusesDamagedFile();
    void legacyMergePage();

private:
    void makeWindow();
    void connectSim();
    void openPackage(const QList<UnitItem> &items);
    void clickBox(BoardNode *node);
    void doubleClickTree();
    // The board tree model behind the page's tree view.
    BoardTree &tree() { return m_page->treeView().tree(); }
    BoardNode *node(const QString &caption);
    // Status bar panel 2 holds the upgrade verdict the tests compare.
    QString status() const { return m_window->statusBar()->text(2); }

    QTemporaryDir *m_dir = nullptr;
    // Reset in init so answers left over from one test never feed the next.
    ScriptedPrompts m_prompts;
    VirtualMatrix *m_sim = nullptr;
    TForm1 *m_window = nullptr;
    UpgradeFirmwarePage *m_page = nullptr;
    // The last package openPackage built, kept for its path and its bytes.
    BuiltPackage m_package;
};

void TestUpgradePage::init()
{
    // Set first, so every wait in the run uses the shrunk profile.
    TimingProfile::current() = TimingProfile::shrunk();
    m_prompts = ScriptedPrompts();
    m_dir = new QTemporaryDir;
    m_sim = new VirtualMatrix;
    // A 10 ms outage keeps each simulated reboot short.
    m_sim->model().rebootOutageMs = 10;
    // Fails init with the simulator's error text if the address cannot be bound.
    QVERIFY2(m_sim->listenTcp(QHostAddress(SimIp)), qPrintable(m_sim->errorString()));
    makeWindow();
}

void TestUpgradePage::cleanup()
{
    if (m_window) {
        // Forces CommandReady, so close sees an idle window whatever state the test left behind.
        m_window->flags().CommandReady = true;
        m_window->close();
    }
    delete m_window;
    delete m_sim;
    delete m_dir;
    // Nulling matters: if the next init fails before makeWindow, cleanup's guard must not touch a
    // deleted window.
    m_window = nullptr;
    m_sim = nullptr;
    m_dir = nullptr;
}

void TestUpgradePage::makeWindow()
{
    // The window works in the temporary folder and asks every question through the scripted
    // prompts.
    m_window = new TForm1(m_dir->path(), &m_prompts);
    // An empty port list keeps the host's real serial ports out of the general page.
    m_window->general()->portLister = [] { return QStringList(); };
    m_window->show();
    // Waits until the window is exposed so later mouse clicks land on shown widgets.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_page = m_window->upgradePage();
    m_window->pages()->setCurrentWidget(m_page);
}

void TestUpgradePage::connectSim()
{
    GeneralPage *g = m_window->general();
    // Adds an entry in the bracketed format the general page reads, with SimIp in the third field,
    // then calls the change and connect handlers directly.
    g->cbLANDevice->setCurrentIndex(g->addDeviceEntry(
        QStringLiteral("[Matrix] - [Static IP] - [%1] - [0.0.0.0] - [255.0.0.0] - [00-1C-91-03-A2-11] - [Same Subnet]")
            .arg(SimIp)));
    g->cbLANDeviceChange();
    g->btnConnectClick();
    QVERIFY(m_window->link().Connected());
}

void TestUpgradePage::openPackage(const QList<UnitItem> &items)
{
    // The QVERIFY2 returns early on a failed merge, so no click happens without a package.
    m_package = mergeUnitPackage(items, m_dir->path());
    QVERIFY2(m_package.ok, qPrintable(m_package.error));
    // The queued name answers the open dialog that the button raises.
    m_prompts.openNames.enqueue(m_package.path);
    QTest::mouseClick(m_page->bbFWOpen, Qt::LeftButton);
}

BoardNode *TestUpgradePage::node(const QString &caption)
{
    // Returns the first node with this caption, or null. Failure marks change captions, so a
    // marked node must be looked up under its marked caption.
    for (BoardNode *n : tree().nodes())
        if (n->caption == caption)
            return n;
    return nullptr;
}

void TestUpgradePage::clickBox(BoardNode *n)
{
    clickCheckBox(m_page->treeView(), tree().indexOf(n));
}

void TestUpgradePage::doubleClickTree()
{
    // Below the last node: the double-click counts anywhere on the tree.
    QWidget *viewport = m_page->treeView().viewport();
    // A point 4 px above the viewport's bottom, centred, lies below the last node.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(viewport->width() / 2, viewport->height() - 4));
}

void TestUpgradePage::openingBuildsTheTree()
{
    // Before any package the pane holds only the advice, and Upgrade is disabled.
    QCOMPARE(lines(m_page->mmoMessageUpgrade), UpgradeFirmwarePage::advice());
    QVERIFY(!m_page->btnFWUpgrade->isEnabled());
    QVERIFY(m_page->cbForce->isChecked() && m_page->cbForce->isEnabled() && m_page->cbForce->isVisible());
    QVERIFY(!m_page->cbBIOnly->isChecked() && m_page->cbBIOnly->isEnabled());
    QCOMPARE(m_page->tsgFWUpgrade->Caption(), QStringLiteral("Upgrade progress"));
    QCOMPARE(m_page->tsgFWUpgrade->width(), 409);

    openPackage(smallUnit());
    QCOMPARE(m_prompts.fileTitles, QStringList{"Open Firmware File"});
    QCOMPARE(m_page->edtFWOpen->text(), m_package.path);
    // The cursor sits at the end of the path.
    QCOMPARE(m_page->edtFWOpen->cursorPosition(), int(m_package.path.size()));
    QVERIFY(m_page->btnFWUpgrade->isEnabled());
    QVERIFY(m_page->btnFWPlan->isEnabled());
    // Seven boards. The seventh, Output Card at index 6, has eight instances, and every node
    // starts checked with the first board selected.
    QCOMPARE(tree().topLevelCount(), 7);
    QCOMPARE(tree().topLevel(6)->caption, QStringLiteral("Output Card"));
    QCOMPARE(tree().topLevel(6)->childCount(), 8);
    for (const BoardNode *n : tree().nodes())
        QVERIFY(n->checked);
    QCOMPARE(tree().selected(), tree().topLevel(0));

    // A package that ends inside a part is refused as a whole.
    const QString cut = m_dir->filePath("cut.fw2");
    // Dropping the final 20 bytes cuts into the last part. The error names part 7, and the tree
    // from the earlier package is cleared too.
    QVERIFY(writeBytes(cut, m_package.bytes.left(m_package.bytes.size() - 20)));
    m_prompts.openNames.enqueue(cut);
    QTest::mouseClick(m_page->bbFWOpen, Qt::LeftButton);
    QCOMPARE(m_prompts.shown.last().kind, QStringLiteral("error"));
    QVERIFY(m_prompts.lastText().startsWith("Firmware package is unreadable: part 7"));
    QVERIFY(tree().isEmpty());
    QVERIFY(!m_page->btnFWUpgrade->isEnabled());

    // "&Clear" writes the advice again.
    m_page->mmoMessageUpgrade->setPlainText("other");
    QTest::mouseClick(m_page->btnClearMsgUG, Qt::LeftButton);
    QCOMPARE(lines(m_page->mmoMessageUpgrade), UpgradeFirmwarePage::advice());
}

void TestUpgradePage::treeMouseRules()
{
    openPackage(smallUnit());
    // Input Card is the board; Input Card 2 and 3 are its instances.
    BoardNode *inputs = node("Input Card");
    BoardNode *input2 = node("Input Card 2");
    BoardNode *input3 = node("Input Card 3");

    // A board gives its instances its state.
    clickBox(inputs);
    // Unchecking the board unchecks every instance.
    QVERIFY(!inputs->checked);
    for (const auto &c : inputs->children)
        QVERIFY(!c->checked);
    // A checked instance checks its board; the last unchecked one unchecks it.
    clickBox(input3);
    QVERIFY(input3->checked && inputs->checked);
    clickBox(input2);
    QVERIFY(input2->checked);
    // Input Card 2 is still checked here, so unchecking 3 leaves the board checked; unchecking 2
    // next clears the last one and the board.
    clickBox(input3);
    QVERIFY(inputs->checked);
    clickBox(input2);
    QVERIFY(!inputs->checked);

    // The space key changes nothing.
    m_page->treeView().setFocus();
    // Input Card 2 is unchecked and selected, so a toggle by Space would show.
    tree().select(input2);
    QTest::keyClick(&m_page->treeView(), Qt::Key_Space);
    QVERIFY(!input2->checked);

    // Double-clicks alternate: what failed (nothing yet), then everything.
    doubleClickTree();
    for (const BoardNode *n : tree().nodes())
        QVERIFY(!n->checked);
    doubleClickTree();
    for (const BoardNode *n : tree().nodes())
        QVERIFY(n->checked);
}

void TestUpgradePage::upgradeOverTcpAsksLocksAndRecords()
{
    connectSim();
    openPackage(smallUnit());
    // Baseline for proving that declining sends no frame.
    const int before = m_sim->frameLog().size();

    // No: nothing happens.
    QTest::mouseClick(m_page->btnFWUpgrade, Qt::LeftButton);
    QCOMPARE(m_prompts.shown.last().kind, QStringLiteral("confirm"));
    QCOMPARE(m_prompts.lastText(), FirmwareUpgrade::TcpQuestion);
    // An unchanged frame log shows the declined question sent nothing, and no run is recorded.
    QCOMPARE(m_sim->frameLog().size(), before);
    QVERIFY(m_page->btnFWUpgrade->isEnabled());
    QVERIFY(!m_window->lastUpgrade().ran);

    // While the parts go out the controls are locked (Force stays usable), the
    // interlock is held, and the gauge follows the part.
    QStringList locked;
    int seen = 0;
    // Only the first logged frame matching (0x20, 0x02) with chunk 1 gets through, since seen++
    // blocks the rest. Controls are sampled mid-transfer: each disabled widget adds its object
    // name, then "Force usable" if Force is enabled, then "busy" if CommandReady is down.
    connect(m_sim, &VirtualMatrix::frameLogged, this, [&](const LoggedFrame &f) {
        if (!f.is(0x20, 0x02) || f.chunk != 1 || seen++)
            return;
        // The casts give the braced list one element type.
        for (QWidget *w : {static_cast<QWidget *>(m_page->bbFWOpen), static_cast<QWidget *>(m_page->btnFWUpgrade),
                           static_cast<QWidget *>(m_page->btnFWPlan), static_cast<QWidget *>(m_page->cbBIOnly),
                           static_cast<QWidget *>(&m_page->treeView())})
            if (!w->isEnabled())
                locked << w->objectName();
        if (m_page->cbForce->isEnabled())
            locked << "Force usable";
        if (!m_window->flags().CommandReady)
            locked << "busy";
    });
    // Yes to the TCP question, queued before the click that asks it.
    m_prompts.answers.enqueue(true);
    QTest::mouseClick(m_page->btnFWUpgrade, Qt::LeftButton);

    // The expected order follows the loop; the tree view's object name is tvFWUpgrade.
    QCOMPARE(locked, (QStringList{"bbFWOpen", "btnFWUpgrade", "btnFWPlan", "cbBIOnly", "tvFWUpgrade", "Force usable", "busy"}));
    const QStringList pane = lines(m_page->mmoMessageUpgrade);
    QCOMPARE(pane.first(), QStringLiteral("Preparing firmware, please wait ..."));
    QCOMPARE(pane.last(), QStringLiteral("Firmware upgrade successfully!"));
    QVERIFY(pane.contains("System reboot ok"));
    // One spinner line each: after the main board's part, after the reboot, after the slave reset.
    QCOMPARE(pane.filter("System rebooting").size(), 3);
    QCOMPARE(status(), QStringLiteral("Firmware upgrade successfully"));
    QCOMPARE(m_page->tsgFWUpgrade->Caption(), QStringLiteral("Upgrade Board Info"));
    // After success the gauge shows the board information step, full.
    QCOMPARE(m_page->tsgFWUpgrade->Progress(), 100);
    QVERIFY(m_page->btnFWUpgrade->isEnabled() && m_page->bbFWOpen->isEnabled() && m_page->treeView().isEnabled());
    QVERIFY(m_window->flags().CommandReady);
    QVERIFY(!m_window->state().QuietStatus);
    // 21 parts: five single boards plus eight input and eight output cards, 5 + 8 + 8 = 21.
    QCOMPARE(m_sim->model().parts().size(), 21);

    const UpgradeRecord &r = m_window->lastUpgrade();
    QVERIFY(r.ran && r.succeeded);
    QCOMPARE(r.verdict, QStringLiteral("Firmware upgrade successfully"));
    QCOMPARE(r.packageFile, m_package.path);
    // The record keeps the pane lines exactly as shown.
    QCOMPARE(r.paneLines, pane);
    QVERIFY(r.marks.isEmpty());
    QVERIFY(r.finished.isValid());
}

void TestUpgradePage::failureMarksAndTheSecondRun()
{
    QList<UnitItem> items = smallUnit();
    connectSim();
    openPackage(items);
    // The third input card goes missing once the parts go out: its part is
    // declined at every try, and its board information cannot be written.
    connect(m_sim, &VirtualMatrix::frameLogged, this, [this](const LoggedFrame &f) {
        if (f.is(0x20, 0x01))
            m_sim->model().boards.removeIf([](const SimBoard &b) { return b.pcbType == 5 && b.subIndex == 2; });
    });
    m_prompts.answers.enqueue(true);
    QTest::mouseClick(m_page->btnFWUpgrade, Qt::LeftButton);
    QCOMPARE(status(), QStringLiteral("Firmware/Board Info upgrade failed"));
    // Rows 0 to 4 are the single boards, 5 is the Input Card board, and 6 to 8 are instances 1 to
    // 3, so row 5 + 3 holds the marked Input Card 3.
    QCOMPARE(node("Input Card 3 ->FMFail ->BIFail"), tree().nodeAt(5 + 3));
    // The declined part's line appears in the legacy page's pane.
    QVERIFY(lines(m_window->legacyUpgradePage()->mmoMessage).contains("Write to Part_2.5.3 ver1.12 failed"));
    // A failed run logs no (0x80, 0x02) frame.
    QCOMPARE(m_sim->frameLog().count(0x80, 0x02), 0);
    QCOMPARE(m_window->lastUpgrade().marks, QStringList{"Input Card 3 ->FMFail ->BIFail"});
    QVERIFY(!m_window->lastUpgrade().succeeded);

    // The double-click keeps what failed (and its board) checked.
    doubleClickTree();
    QStringList checked;
    for (const BoardNode *n : tree().nodes())
        if (n->checked)
            checked << n->caption;
    // Only the failed instance and its board stay checked.
    QCOMPARE(checked, (QStringList{"Input Card", "Input Card 3 ->FMFail ->BIFail"}));

    // The board is back: the next upgrade starts from clean captions.
    m_sim->model().setSize(8, 8);
    // Drops the handler so the card is not removed again.
    disconnect(m_sim, &VirtualMatrix::frameLogged, this, nullptr);
    m_prompts.answers.enqueue(true);
    QTest::mouseClick(m_page->btnFWUpgrade, Qt::LeftButton);
    QCOMPARE(status(), QStringLiteral("Firmware upgrade successfully"));
    // The failure marks are gone from the caption after the clean run.
    QVERIFY(node("Input Card 3"));
    QVERIFY(m_sim->model().part(0x20, 0x02, 5, 3));
}

void TestUpgradePage::planFillsThePane()
{
    connectSim();
    openPackage(smallUnit());
    // Board (6, 7), shown as Output Card 8, answers with the input card's type 5.
    m_sim->model().board(6, 7)->answeredType = 5;
    QTest::mouseClick(m_page->btnFWPlan, Qt::LeftButton);
    const QStringList pane = lines(m_page->mmoMessageUpgrade);
    QVERIFY(pane.first().startsWith("Upgrade plan for "));
    QVERIFY(pane.contains("    -> Part_2.5.3 ver1.12 (part 6, default firmware), then its board information"));
    QCOMPARE(pane.filter("Output Card 8: ").size(), 1);
    QVERIFY(pane.filter("Output Card 8: ").first().endsWith("answers as PCB type 5: not installed in the right socket"));
    // The plan still counts all 21 boards, yet sends no part and records no run.
    QCOMPARE(pane.last(), QStringLiteral("21 of 21 boards would get a part."));
    QCOMPARE(m_sim->model().parts().size(), 0);
    QVERIFY(m_page->btnFWUpgrade->isEnabled());
    QVERIFY(!m_window->lastUpgrade().ran);
}

void TestUpgradePage::closingTheWindowStopsTheUpgrade()
{
    // Keeps the application running after the window closes, so the test and cleanup go on.
    QApplication::setQuitOnLastWindowClosed(false);
    connectSim();
    openPackage(smallUnit());
    bool closed = false;
    connect(m_sim, &VirtualMatrix::frameLogged, this, [&](const LoggedFrame &f) {
        // Closes the window from inside the upgrade, at the first (0x20, 0x02) command with p1 5.
        // The close question's answer is queued there because the TCP answer has already been
        // used.
        if (!closed && f.is(0x20, 0x02) && f.kind == StreamDecoder::Kind::Command && f.header.p1 == 5) {
            closed = true;
            m_prompts.answers.enqueue(true); // "Processing not complete, continue to close controller?"
            m_window->close();
        }
    });
    // Yes to the TCP question, used before the handler queues its own answer.
    m_prompts.answers.enqueue(true);
    QTest::mouseClick(m_page->btnFWUpgrade, Qt::LeftButton);
    QVERIFY(closed);
    QCOMPARE(m_prompts.shown.last().text, QStringLiteral("Processing not complete, continue to close controller?"));
    // The close sets AbortRequested, and CommandReady is back up once the run stops.
    QVERIFY(m_window->flags().AbortRequested);
    QVERIFY(m_window->flags().CommandReady);
    const UpgradeRecord &r = m_window->lastUpgrade();
    QVERIFY(r.ran && !r.succeeded);
    QCOMPARE(r.stoppedAt, QStringLiteral("upgrading Part_2.5.1 ver1.12"));
    QCOMPARE(lines(m_page->mmoMessageUpgrade).last(), "Firmware upgrade stopped while " + r.stoppedAt);
    QCOMPARE(m_sim->frameLog().count(0x80, 0x02), 0);
    // The part being sent when the close came, Part_2.5.1, is never stored.
    QVERIFY(!m_sim->model().part(0x20, 0x02, 5, 1));
}

void TestUpgradePage::legacyUpgradePage()
{
    connectSim();
    LegacyUpgradePage *page = m_window->legacyUpgradePage();
    // Shows the hidden service pages so the legacy page can be made current.
    m_window->setServicePages(true);
    m_window->pages()->setCurrentWidget(page);
    // Without a file, Upgrade and the type boxes are disabled.
    QVERIFY(!page->btnUpgradeFW->isEnabled());
    QVERIFY(!page->box(LegacyFw::Main)->isEnabled());

    // The two numbers after the card make the version, so (1, 5) shows as ver1.05 and (2, 2) as
    // ver2.02.
    QByteArray file = LegacyFw::makeBlock(LegacyFw::Main, 0, 1, 5, testImage(600, 1));
    // Eight input card blocks, each with its own image seed.
    for (int card = 1; card <= 8; ++card)
        file += LegacyFw::makeBlock(LegacyFw::InputCard, card, 2, 1, testImage(300, card));
    file += LegacyFw::makeBlock(LegacyFw::OutputCard, 2, 2, 2, testImage(300, 20));
    const QString path = m_dir->filePath("legacy.fw");
    QVERIFY(writeBytes(path, file));
    m_prompts.openNames.enqueue(path);
    QTest::mouseClick(page->bbOpenFW, Qt::LeftButton);
    QCOMPARE(page->edtFWFile->text(), path);
    QVERIFY(page->btnUpgradeFW->isEnabled());
    // Types in the file get enabled, checked boxes; the Slave box and output card 1, absent from
    // the file, stay disabled.
    QVERIFY(page->box(LegacyFw::Main)->isChecked() && page->label(LegacyFw::Main)->isEnabled());
    QVERIFY(!page->box(LegacyFw::Slave)->isEnabled());
    QVERIFY(page->box(LegacyFw::InputCard, 0)->isChecked());
    QVERIFY(page->box(LegacyFw::OutputCard, 2)->isChecked() && !page->box(LegacyFw::OutputCard, 1)->isEnabled());

    // "All" and the card boxes.
    QTest::mouseClick(page->box(LegacyFw::InputCard, 0), Qt::LeftButton);
    for (int card = 1; card <= 8; ++card)
        QVERIFY(!page->box(LegacyFw::InputCard, card)->isChecked());
    for (int card = 1; card <= 8; ++card)
        QTest::mouseClick(page->box(LegacyFw::InputCard, card), Qt::LeftButton);
    QVERIFY(page->box(LegacyFw::InputCard, 0)->isChecked());
    QTest::mouseClick(page->box(LegacyFw::InputCard, 4), Qt::LeftButton);
    QVERIFY(!page->box(LegacyFw::InputCard, 0)->isChecked());

    // Main, inputs but 4, output 2; the output card declines: passed over,
    // shown in red, no reboot and no success.
    m_sim->model().boards.removeIf([](const SimBoard &b) { return b.pcbType == 6 && b.subIndex == 1; });
    m_prompts.answers.enqueue(true);
    QTest::mouseClick(page->btnUpgradeFW, Qt::LeftButton);
    QCOMPARE(m_prompts.lastText(), FirmwareUpgrade::TcpQuestion);
    const QStringList pane = lines(page->mmoMessage);
    QVERIFY(pane.contains("Part_1.1 ver1.05 upgrading complete"));
    QVERIFY(pane.contains("Upgrading Part_2.6.2 ver2.02 ... Retry time: 5"));
    QVERIFY(page->shownFailed(LegacyFw::OutputCard, 2));
    QVERIFY(!page->shownFailed(LegacyFw::InputCard, 3));
    // Eight parts stored: main plus inputs 1 to 8 without 4 is 1 + 7 = 8; the declined output card
    // adds none.
    QCOMPARE(m_sim->model().parts().size(), 8);
    QVERIFY(!m_sim->model().part(0x20, 0x02, 5, 4));
    QCOMPARE(m_sim->frameLog().count(0x80, 0x02), 0);
    QCOMPARE(status(), QStringLiteral("Firmware upgrade failed"));
    QCOMPARE(m_window->lastUpgrade().marks, QStringList{"OUTPUT2"});
    QVERIFY(page->btnUpgradeFW->isEnabled() && page->bbOpenFW->isEnabled());

    // Without the output card: everything goes, then the reboot.
    QTest::mouseClick(page->box(LegacyFw::OutputCard, 2), Qt::LeftButton);
    m_prompts.answers.enqueue(true);
    QTest::mouseClick(page->btnUpgradeFW, Qt::LeftButton);
    QCOMPARE(lines(page->mmoMessage).last(), QStringLiteral("Firmware upgrade successfully!"));
    QCOMPARE(status(), QStringLiteral("Firmware upgrade successfully"));
    QVERIFY(!page->shownFailed(LegacyFw::Main));
    // Only the run without failures logs one (0x80, 0x02) frame.
    QCOMPARE(m_sim->frameLog().count(0x80, 0x02), 1);
    QVERIFY(m_window->lastUpgrade().succeeded);
}

void TestUpgradePage::legacyUpgradePageRefusesDamagedFile()
{
    LegacyUpgradePage *page = m_window->legacyUpgradePage();
    // The checks before anything is read or sent.
    QTest::mouseClick(page->btnUpgradeFW, Qt::LeftButton); // disabled: nothing
    QVERIFY(m_prompts.shown.isEmpty());
    QByteArray file = LegacyFw::makeBlock(LegacyFw::Slave, 0, 1, 1, testImage(100, 1));
    // The file is refused as a whole for the second block, yet the first block's Slave box is
    // already checked.
    QByteArray second = LegacyFw::makeBlock(LegacyFw::Idir, 0, 1, 1, testImage(100, 2));
    second[140] = char(second[140] + 1); // the header's length, not its checksum
    const QString path = m_dir->filePath("damaged.fw");
    QVERIFY(writeBytes(path, file + second));
    m_prompts.openNames.enqueue(path);
    QTest::mouseClick(page->bbOpenFW, Qt::LeftButton);
    QCOMPARE(m_prompts.lastText(), QStringLiteral("Get firmware part(s) error, invalid firmware file!"));
    QVERIFY(page->box(LegacyFw::Slave)->isChecked());
    QVERIFY(!page->btnUpgradeFW->isEnabled());

    const QString gone = m_dir->filePath("gone.fw");
    m_prompts.openNames.enqueue(gone);
    QTest::mouseClick(page->bbOpenFW, Qt::LeftButton);
    // A missing file is only reported in the pane at open time.
    QCOMPARE(lines(page->mmoMessage).last(), "Firmware file: " + gone + " does not exist");
    // Enabling the button by hand reaches the upgrade's own existence check, whose prompt splits
    // the text with CRLF.
    page->btnUpgradeFW->setEnabled(true);
    QTest::mouseClick(page->btnUpgradeFW, Qt::LeftButton);
    QCOMPARE(m_prompts.lastText(), "Firmware file:\r\n" + gone + "\r\ndoes not exist.");
}

void TestUpgradePage::legacyMergePage()
{
    LegacyMergePage *page = m_window->legacyMergePage();
    // The merge page's tab is hidden.
    QVERIFY(!m_window->pages()->isTabVisible(m_window->pages()->indexOf(page)));
    const QString image = m_dir->filePath("main.bin");
    QVERIFY(writeBytes(image, testImage(500, 3)));
    const QString input = m_dir->filePath("input.bin");
    QVERIFY(writeBytes(input, testImage(200, 4)));
    m_prompts.openNames.enqueue(image);
    QTest::mouseClick(page->open[LegacyFw::Main], Qt::LeftButton);
    QCOMPARE(page->file[LegacyFw::Main]->text(), image);
    page->ver1[LegacyFw::Main]->setText("1");
    page->ver2[LegacyFw::Main]->setText("5");
    // Spaces around the path are trimmed; the field is rewritten without them.
    page->file[LegacyFw::InputCard]->setText("  " + input + " ");
    // 300 is over a byte, so the merge uses 255 and writes 255 back into the field.
    page->ver1[LegacyFw::InputCard]->setText("300");
    page->mcuPcb[LegacyFw::InputCard]->setText("M5,B");
    // A missing Slave file is reported but does not stop the merge.
    page->file[LegacyFw::Slave]->setText(m_dir->filePath("missing.bin"));
    QTest::keyClicks(page->ver2[LegacyFw::InputCard], "7x8"); // digits only
    QCOMPARE(page->ver2[LegacyFw::InputCard]->text(), QStringLiteral("78"));

    QTest::mouseClick(page->btnMergeFW, Qt::LeftButton);
    // The name carries main ver1 1 and ver2 5 as 1.05, then the input's mcuPcb text and its
    // clamped version 255.78.
    const QString expected = m_dir->path() + "/MERGEDFW MAIN1.05 INPUTCARD(M5,B)255.78.FW";
    const QStringList pane = lines(page->mmoMergeFW);
    QCOMPARE(pane.first(), "Main MCU firmware: " + image + " loaded");
    QVERIFY(pane.contains("Slave MCU firmware file: " + m_dir->filePath("missing.bin") + " does not exist"));
    QVERIFY(pane.contains("Input Card MCU8 firmware: " + input + " loaded"));
    QVERIFY(pane.contains("Input Card MCU8 firmware merged, ver255.78"));
    QCOMPARE(pane.last(), expected);
    QCOMPARE(page->ver1[LegacyFw::InputCard]->text(), QStringLiteral("255"));
    QCOMPARE(page->file[LegacyFw::InputCard]->text(), input);
    QFile f(expected);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const LegacyFw::Walk walk = LegacyFw::walk(f.readAll());
    QVERIFY(!walk.damaged);
    // Nine blocks, the last one for card 8: main plus one block for each of input cards 1 to 8.
    QCOMPARE(walk.blocks.size(), 9);
    QCOMPARE(walk.blocks[8].card(), 8);

    // Again: the file exists, and No keeps it.
    QTest::mouseClick(page->btnMergeFW, Qt::LeftButton);
    // Nothing is queued for this question, and the pane's last line shows the overwrite was
    // declined.
    QCOMPARE(m_prompts.lastText(), "Firmware file: " + expected + " exists, overwrite it?");
    QCOMPARE(lines(page->mmoMergeFW).last(), QStringLiteral("Save canceled"));
}

QTEST_MAIN(TestUpgradePage)
#include "tst_upgradepage.moc"
