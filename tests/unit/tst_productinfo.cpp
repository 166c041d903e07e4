// The Product Information page against the virtual matrix: the scope rules,
// the tree and its node texts, bad board information, details, Display All,
// saving, and the Service Report button.
#include "boardtree.h"
#include "ctvdata.h"
#include "jsonschemasubset.h"
#include "kvgauge.h"
#include "productinfopage.h"
#include "productinfotext.h"
#include "timing.h"
#include "unitfixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Passed with the unit description to m_unit.start in every test.
const QHostAddress Address(QStringLiteral("127.0.9.20"));

// These three dialog texts are compared exactly with the third prompt in reads, so any change of
// wording on the page must be made here too.
const QString PowerUpFirst =
    QStringLiteral("Please power up the unit to read all information, now to read Main Board Information only.");
const QString UpgradeMainFirst = QStringLiteral(
    "Please upgrade Main Board firmware to read unit's all information, now to read Main Board Information only.");
const QString RunningNormally =
    QStringLiteral("Please make sure the unit is running normally. Otherwise, unit firmware needs to be upgraded.");

// A default 8x8 unit with one change to its main board.
QString defaultUnitWithMain(const QString &mainFields)
{
    // %1 follows "type": 0 inside the main board, so a non-empty argument must start with a comma,
    // as in ", \"boardInfo\": \"none\"". An empty argument leaves the default unit with eight
    // instances of types 5 and 6.
    return QStringLiteral(R"({"boards": [{"type": 0 %1}, {"type": 1}, {"type": 2}, {"type": 3}, {"type": 4},
        {"type": 5, "instances": 8}, {"type": 6, "instances": 8}]})")
        .arg(mainFields);
}

// What the main board's failure leaves: the usual boards, named from their own blocks.
QStringList usualBoards(const QString &main)
{
    // Gives 23 captions: six boards (the last is the INPUT header), eight input lines, the OUTPUT
    // header and eight output lines. Only the main board's caption comes from the argument, e.g.
    // "MAIN => VC not support".
    QStringList c{main, "Slave Board", "IR Matrix Board", "Front Panel", "IDIR Board", "INPUT"};
    for (int i = 1; i <= 8; ++i)
        c << QStringLiteral("  INPUT%1 => Input Card").arg(i);
    c << "OUTPUT";
    for (int i = 1; i <= 8; ++i)
        c << QStringLiteral("  OUTPUT%1 => Output Card").arg(i);
    return c;
}

// The second In instance answers as type 6, and the IR board gives no board information.
// detailsOnClickAndKeyboard relies on the first five nodes being M, the IR board, the In group,
// In1 and In2.
const char *const SmallUnit = R"({"boards": [
    {"type": 0, "name": "M", "specialCode": "00A1"},
    {"type": 2, "name": "IR", "boardInfo": "none"},
    {"type": 5, "name": "In", "instances": 2, "overrides": [{"subIndex": 1, "answeredType": 6}]},
    {"type": 6, "name": "Out"}]})";

} // namespace

// init and cleanup run around every test function and every data row, so no page, unit or
// directory carries over between rows.
class TstProductInfo : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void reads_data();
    void reads();
    void badBoards_data();
    void badBoards();
    void answerNoReadsNothing();
    void detailsOnClickAndKeyboard();
    void displayAll();
    void saving_data();
    void saving();
    void serviceReportButton();

private:
    // Returns false with a warning instead of failing the test itself, so callers wrap it in
    // QVERIFY. The page's power query is bound to the unit's shell.
    bool start(const QString &unit = QString());
    // An empty pane yields a list holding one empty string, not an empty list.
    QStringList paneLines() const { return m_page->mmoPI->toPlainText().split(QLatin1Char('\n')); }

    UnitFixture m_unit;
    ProductInfoPage *m_page = nullptr;
    // A fresh directory is made in init for each row, so saved files from one row never meet
    // another.
    QTemporaryDir *m_dir = nullptr;
};

void TstProductInfo::init()
{
    TimingProfile::current() = TimingProfile::shrunk();
    m_dir = new QTemporaryDir;
}

void TstProductInfo::cleanup()
{
    // The page is deleted before the unit is replaced because it holds the shell by reference, as
    // does the power-query lambda built in start.
    delete m_page;
    m_page = nullptr;
    m_unit = UnitFixture();
    delete m_dir;
}

bool TstProductInfo::start(const QString &unit)
{
    if (!m_unit.start(Address, unit)) {
        qWarning("%s", qPrintable(m_unit.error));
        return false;
    }
    FakeShell &shell = *m_unit.shell;
    // Save dialogs and file writes in these tests then land inside the temporary directory.
    shell.folder = m_dir->path() + QLatin1Char('/');
    m_page = new ProductInfoPage(shell, [&shell](bool &flag) { return queryPowerInto(shell, flag); });
    return true;
}

void TstProductInfo::reads_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<int>("bootCodeReads");
    // The text of the third prompt shown, or empty when fewer than three appear.
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("status");

    QStringList listed{"M", "Panel", "In"};
    for (int i = 1; i <= 3; ++i)
        listed << QStringLiteral("  In%1 => In").arg(i);
    // The main board lists three boards, so the tree holds only those three and the three In
    // instances.
    QTest::newRow("the boards the main board lists, a group of three")
        << R"({"boards": [{"type": 0, "name": "M"}, {"type": 3, "name": "Panel"}, {"type": 5, "name": "In", "instances": 3}]})"
        << "" << listed << 1 + 5 << "" << "Done";
    QTest::newRow("main board without board information, powered: the usual twenty")
        << defaultUnitWithMain(R"(, "boardInfo": "none")") << "" << usualBoards("MAIN => VC not support") << 1 + 20
        << "" << "Done";
    // An empty unit string starts the default unit. With the power off, only the main board is
    // read and the power-up dialog follows.
    QTest::newRow("unit off: main board only") << "" << "off" << QStringList{"Main Board"} << 1 << PowerUpFirst
                                               << "Done";
    QTest::newRow("unit off, main board without board information")
        << defaultUnitWithMain(R"(, "boardInfo": "none")") << "off" << QStringList{"MAIN => VC not support"} << 1
        << PowerUpFirst << "Done";
    QTest::newRow("main board in boot code: main board only, power not asked")
        << defaultUnitWithMain(R"(, "bcRunning": 1)") << "" << QStringList{"Main Board"} << 1 << UpgradeMainFirst
        << "Done";
    // Per the row name, the power query gets no answer. The tree stays empty and the failure
    // status comes last.
    QTest::newRow("power not answered: nothing read") << "" << "silence:always@10.01" << QStringList{} << 1
                                                      << RunningNormally << "Read Product Information Failed";
}

void TstProductInfo::reads()
{
    QFETCH(QString, unit);
    QFETCH(QString, setup);
    QFETCH(QStringList, tree);
    QFETCH(QString, dialog);
    QFETCH(QString, status);
    QVERIFY(start(unit));
    // "off" turns the simulated unit's power off; any other non-empty setup is parsed as a fault.
    if (setup == "off")
        m_unit.sim->model().power = false;
    else if (!setup.isEmpty())
        m_unit.sim->faults().add(*Fault::parse(setup));
    ScriptedPrompts &prompts = m_unit.shell->promptsScript;

    // No: nothing is sent.
    m_page->btnGetPIClick();
    // No answer is queued, so the confirmation is declined. Only that prompt appears, and no frame
    // reaches the simulator.
    QCOMPARE(prompts.shown.size(), 1);
    QCOMPARE(prompts.shown[0].text, ProductInfoReader::ConfirmText);
    QCOMPARE(m_unit.sim->frameLog().size(), 0);

    prompts.answers.enqueue(true);
    m_page->btnGetPIClick();
    QCOMPARE(captions(m_page->tvPI->tree()), tree);
    QTEST(m_unit.sim->frameLog().count(0x20, 0x06), "bootCodeReads");
    // Index 2 is the first prompt after the second confirmation: index 0 was the declined one and
    // index 1 the accepted one.
    QCOMPARE(prompts.shown.size() > 2 ? prompts.shown[2].text : QString(), dialog);
    QCOMPARE(m_unit.shell->statusHistory.last(), status);
    // With nothing read, the gauge stays at 0 with "Reading ..."; otherwise it ends at 100 with
    // "Done".
    QCOMPARE(m_page->tsgPI->Progress(), tree.isEmpty() ? 0 : 100);
    QCOMPARE(m_page->tsgPI->Caption(), tree.isEmpty() ? QStringLiteral("Reading ...") : QStringLiteral("Done"));
    // The pane always holds the three fixed progress lines, then either "Done" or the retry
    // advice.
    QStringList pane{"Preparing before reading ...", "Start to read", "Reading, please wait ..."};
    pane << (status == "Done" ? QStringList{"Done"} : QStringList{"Please try to read Product Information again"});
    QCOMPARE(paneLines(), pane);
    if (setup.startsWith("silence"))
        QVERIFY(m_unit.shell->statusHistory.contains("Get Power Status Failed"));
    // The boot-code row expects no frame of this pair at all, matching "power not asked" in its
    // name.
    if (dialog == UpgradeMainFirst)
        QCOMPARE(m_unit.sim->frameLog().count(0x10, 0x01), 0);
    // Whatever the outcome, the button and tree are enabled again and the page is no longer
    // reading.
    QVERIFY(m_page->btnGetPI->isEnabled() && m_page->tvPI->isEnabled() && !m_page->reading());
}

void TstProductInfo::badBoards_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QStringList>("pane");   // lines between "Reading, please wait ..." and the end
    QTest::addColumn<QStringList>("statuses"); // the run's status texts

    // %1 goes into the slave board and %2 into the override for subIndex 1. The captions show that
    // override as the second instance, In2, which is why its error reads "[5.1]": type 5,
    // sub-index 1.
    const QString unit = QStringLiteral(R"({"boards": [{"type": 0, "name": "M"}, {"type": 1, "name": "S" %1},
        {"type": 5, "name": "In", "instances": 2, "overrides": [{"subIndex": 1 %2}]}]})");
    const QStringList failed{"Read Product Information Failed"};
    const QString again = QStringLiteral("Please try to read Product Information again");

    // The instance answers type 6, so its caption names the output card with [Failed], and the run
    // reports "Data Not Matched".
    QTest::newRow("instance answering another type")
        << unit.arg("", R"(, "answeredType": 6)") << "" << QStringList{"M", "S", "In", "  In1 => In", "  In2 => Output Card [Failed]"}
        << QStringList{again} << QStringList{"Data Not Matched", "Read Product Information Failed"};
    QTest::newRow("damaged block: checksum")
        << unit.arg("", R"(, "boardInfo": {"hex": "01 00 08 01 05 02 03 49 6E 00 02 02"})") << ""
        << QStringList{"M", "S", "In", "  In1 => In", "  INPUT2 => VC not support"}
        << QStringList{"Read PI:PCBType.SubIndex[5.1] Failed", "  board information damaged: checksum wrong", again}
        << failed;
    // A one-byte block cannot hold a header, so the slave board is shown as not supported and the
    // pane gives the byte count.
    QTest::newRow("too short a block")
        << unit.arg(R"(, "boardInfo": {"hex": "01"})", "") << ""
        << QStringList{"M", "S => VC not support", "In", "  In1 => In", "  In2 => In"}
        << QStringList{"Read PI:PCBType.SubIndex[1.0] Failed",
                       "  board information damaged: 1 bytes, shorter than a block header", again}
        << failed;
    // The error names the offset of the entry that overruns, here 2.
    QTest::newRow("an entry running past the end")
        << unit.arg(R"(, "boardInfo": {"hex": "01 9A 09 01 01 01 03 53 00"})", "") << ""
        << QStringList{"M", "S => VC not support", "In", "  In1 => In", "  In2 => In"}
        << QStringList{"Read PI:PCBType.SubIndex[1.0] Failed",
                       "  board information damaged: entry at offset 2 runs past the end of the block", again}
        << failed;
    // Nine entries with long names make the slave's block long. The fault, per the row name,
    // leaves it unfinished, so "Get Board Info Failed" comes from the link and is found in the
    // status history.
    QTest::newRow("a board stopping in the middle of its block")
        << unit.arg(R"(, "boardInfo": {"entries": [
            {"type": 1, "quantity": 1, "name": "S"}, {"type": 1, "quantity": 1, "name": "a name of thirty-one chars...."},
            {"type": 1, "quantity": 1, "name": "a name of thirty-one chars...."}, {"type": 1, "quantity": 1, "name": "a name of thirty-one chars...."},
            {"type": 1, "quantity": 1, "name": "a name of thirty-one chars...."}, {"type": 1, "quantity": 1, "name": "a name of thirty-one chars...."},
            {"type": 1, "quantity": 1, "name": "a name of thirty-one chars...."}, {"type": 1, "quantity": 1, "name": "a name of thirty-one chars...."},
            {"type": 1, "quantity": 1, "name": "a name of thirty-one chars...."}]})", "")
        << "silence:always@20.08#1" << QStringList{"M", "S => VC not support", "In", "  In1 => In", "  In2 => In"}
        << QStringList{"Read PI:PCBType.SubIndex[1.0] Failed", again}
        << QStringList{"Get Board Info Failed", "Read Product Information Failed"};
    // The main board names two "Ghost" boards that the unit lacks. Each gets a not-supported node,
    // yet the run still ends with "Done".
    QTest::newRow("the main board naming more boards than exist")
        << R"({"boards": [{"type": 0, "name": "M", "boardInfo": {"entries": [{"type": 0, "quantity": 1, "name": "M"},
             {"type": 9, "quantity": 2, "name": "Ghost"}]}}]})"
        << "" << QStringList{"M", "Ghost", "  Ghost1 => VC not support", "  Ghost2 => VC not support"}
        << QStringList{"Done"} << QStringList{"Done"};
}

void TstProductInfo::badBoards()
{
    QFETCH(QString, unit);
    QFETCH(QString, fault);
    QFETCH(QStringList, pane);
    QFETCH(QStringList, statuses);
    QVERIFY(start(unit));
    if (!fault.isEmpty())
        m_unit.sim->faults().add(*Fault::parse(fault));
    m_unit.shell->promptsScript.answers.enqueue(true);
    m_page->btnGetPIClick();
    QTEST(captions(m_page->tvPI->tree()), "tree");
    // mid(3) drops the three fixed progress lines, leaving what comes after "Reading, please wait
    // ...".
    QCOMPARE(paneLines().mid(3), pane);
    // The reader may repeat a status text, so duplicates are dropped before each expected text is
    // looked up.
    QStringList seen;
    for (const QString &s : m_page->reader().statusTexts())
        if (!seen.contains(s))
            seen << s;
    // The link's own texts ("Get Board Info Failed") reach the status panel too.
    for (const QString &s : statuses)
        QVERIFY2(seen.contains(s) || m_unit.shell->statusHistory.contains(s), qPrintable(s));
    // Whatever texts appeared along the way, the row's last status must be the one shown last.
    QCOMPARE(m_unit.shell->statusHistory.last(), statuses.last());
    // Nothing is shown that was not read: a refused block leaves its node without data.
    for (const BoardNode *n : m_page->tvPI->tree().nodes())
        if (n->caption.contains("VC not support"))
            QCOMPARE(ProductInfoText::nodeDetails(*n), QStringList{"VC not support"});
}

void TstProductInfo::answerNoReadsNothing()
{
    // Names are the unit's, the tree keeps the last read until the next one.
    QVERIFY(start());
    m_unit.shell->promptsScript.answers.enqueue(true);
    m_page->btnGetPIClick();
    const int nodes = m_page->tvPI->tree().count();
    // The default unit has seven boards (types 0 to 6) plus sixteen instances of its two
    // eight-instance boards.
    QCOMPARE(nodes, 7 + 16);
    // No answer is queued, so the confirmation is declined and the previous tree stays.
    m_page->btnGetPIClick(); // answered No
    QCOMPARE(m_page->tvPI->tree().count(), nodes);
}

void TstProductInfo::detailsOnClickAndKeyboard()
{
    QVERIFY(start(SmallUnit));
    m_unit.shell->promptsScript.answers.enqueue(true);
    m_page->btnGetPIClick();
    // The page must be shown and exposed so that visualRect gives real geometry to click on.
    m_page->resize(1000, 500);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page));

    TCTVDataPI *tree = m_page->tvPI;
    BoardTree &data = tree->tree();
    auto click = [tree](const BoardNode *node) {
        // With no node, or a node without a visible rectangle, the click lands near the bottom of
        // the viewport. Within 500 pixels, that point is below SmallUnit's few rows.
        const QRect r = node ? tree->visualRect(tree->tree().indexOf(node)) : QRect();
        const QPoint below(5, tree->viewport()->height() - 3); // beside every node
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.isValid() ? r.center() : below);
    };
    const QList<BoardNode *> nodes = data.nodes();
    QCOMPARE(nodes[0]->caption, QStringLiteral("M"));
    click(nodes[0]);
    // The special code "00A1" from SmallUnit is shown with a "$" prefix, as is the solution.
    QCOMPARE(paneLines(), (QStringList{"Name=M", "PCBType=0", "SubIndex=0", "MCUType=1", "Solution=$01", "Quantity=1",
                                       "PCBVersion=A", "SpecialCode=$00A1", "BCRunning=0", "BIValid=1"}));
    QCOMPARE(data.selected(), nodes[0]);

    // The arrow key moves the selection and shows the next node alone.
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(data.selected(), nodes[1]);
    // A node whose board information was withheld shows only the not-supported line.
    QCOMPARE(paneLines(), QStringList{"VC not support"});
    QTest::keyClick(tree, Qt::Key_Down);
    // A group node shows only its name, type and quantity.
    QCOMPARE(paneLines(), (QStringList{"Name=In", "PCBType=5", "Quantity=2"}));

    // A click beside every node shows the selected node again.
    click(nullptr);
    // The empty-area click keeps the selection and shows its details again.
    QCOMPARE(paneLines(), (QStringList{"Name=In", "PCBType=5", "Quantity=2"}));
    click(nodes[4]);
    QCOMPARE(data.selected()->caption, nodes[4]->caption);
    // The second instance answered type 6, so it is named after the Out board and marked [Failed].
    QCOMPARE(nodes[4]->caption, QStringLiteral("In2 => Out [Failed]"));
    QCOMPARE(paneLines().first(), QStringLiteral("Name=Out [Failed]"));
    QCOMPARE(paneLines()[1], QStringLiteral("PCBType=6"));

    // The space key changes nothing.
    QTest::keyClick(tree, Qt::Key_Space);
    QCOMPARE(data.selected(), nodes[4]);
}

void TstProductInfo::displayAll()
{
    QVERIFY(start(SmallUnit));
    // An empty tree: nothing at all, not even the version query.
    m_page->btnDisplayAllPIClick();
    // With an empty tree, Display All sends nothing and leaves the pane empty.
    QCOMPARE(m_unit.sim->frameLog().count(0x01, 0x03), 0);
    QVERIFY(m_page->mmoPI->toPlainText().isEmpty());

    m_unit.sim->model().versionMinor = 7;
    m_unit.shell->promptsScript.answers.enqueue(true);
    m_page->btnGetPIClick();
    m_page->btnDisplayAllPIClick();
    QCOMPARE(m_unit.sim->frameLog().count(0x01, 0x03), 1);
    QCOMPARE(m_unit.shell->statusHistory.last(), QStringLiteral("Done"));
    QStringList lines = paneLines();
    QVERIFY(lines.size() > 2);
    // The second line holds the current date and time, so it is replaced before the fixture
    // comparison.
    lines[1] = QStringLiteral("<date and time>");

    QFile fixture(QStringLiteral(UNIT_FIXTURES "/display_all_small.txt"));
    QVERIFY(fixture.open(QIODevice::ReadOnly | QIODevice::Text));
    // Empty lines are dropped on both sides. Blank lines are checked separately below.
    const QStringList expected = QString::fromUtf8(fixture.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList nonEmpty = lines;
    nonEmpty.removeAll(QString());
    QCOMPARE(nonEmpty, expected);
    // Each separator of 45 "=" signs is matched by exactly one blank line in the pane.
    QCOMPARE(lines.count(QString()), lines.count(QString(45, QLatin1Char('=')))); // a blank after every separator

    // Without an answer the version is unknown.
    m_unit.sim->faults().add(*Fault::parse("silence:always@01.03"));
    m_page->btnDisplayAllPIClick();
    // Both version parts read "Unknown" when the query is left unanswered, and the status still
    // ends with "Done".
    QCOMPARE(paneLines().first(), QStringLiteral("Firmware Version: Unknown.Unknown"));
    QCOMPARE(m_unit.shell->statusHistory.last(), QStringLiteral("Done"));
}

void TstProductInfo::saving_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QString>("written"); // file name, or empty
    QTest::addColumn<QString>("message");
    // A ".txt" extension in any case is kept; a missing one is added, and any other extension gets
    // ".txt" appended, as in "report.log.txt".
    QTest::newRow(".Txt kept") << "report.Txt" << false << false << "report.Txt" << "Saved Okay";
    QTest::newRow("no extension") << "report" << false << false << "report.txt" << "Saved Okay";
    QTest::newRow("another extension") << "report.log" << false << false << "report.log.txt" << "Saved Okay";
    QTest::newRow("existing, replaced") << "old.txt" << true << true << "old.txt" << "Saved Okay";
    // Declining the overwrite leaves the old file unchanged and reports the save as cancelled.
    QTest::newRow("existing, kept") << "old.txt" << true << false << "" << "Save cancelled";
    // An empty name queues no save name, which the page treats as a cancelled dialog.
    QTest::newRow("dialog cancelled") << "" << false << false << "" << "Save cancelled";
}

void TstProductInfo::saving()
{
    QFETCH(QString, chosen);
    QFETCH(bool, exists);
    QFETCH(bool, overwrite);
    QFETCH(QString, written);
    QFETCH(QString, message);
    QVERIFY(start(SmallUnit));
    ScriptedPrompts &prompts = m_unit.shell->promptsScript;
    // With nothing in the pane, no file dialog is shown at all.
    m_page->btnSaveAllPIClick(); // an empty pane: nothing asked
    QVERIFY(prompts.fileTitles.isEmpty());

    m_page->mmoPI->setPlainText("first line\nsecond line");
    const QString path = m_dir->filePath(chosen);
    if (exists) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("before");
    }
    if (!chosen.isEmpty())
        prompts.saveNames.enqueue(path);
    if (exists)
        prompts.answers.enqueue(overwrite);
    m_page->btnSaveAllPIClick();
    // Panel 3 of the shell carries the save result.
    QCOMPARE(m_unit.shell->panels[3], message);
    if (exists)
        QCOMPARE(prompts.lastText(), QStringLiteral("File: [") + path + QStringLiteral("] exists, overwrite it?"));
    if (!written.isEmpty()) {
        QFile f(m_dir->filePath(written));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Each line, the last included, is written with a CR LF ending.
        QCOMPARE(f.readAll(), QByteArray("first line\r\nsecond line\r\n"));
    } else if (exists) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("before"));
    }
    // The slashes in the date format become dashes in the proposed name.
    QCOMPARE(ProductInfoText::proposedFileName(QDate(2026, 3, 9), "dd/MM/yyyy"), QStringLiteral("PI 09-03-2026.txt"));
}

void TstProductInfo::serviceReportButton()
{
    QVERIFY(start(SmallUnit));
    ScriptedPrompts &prompts = m_unit.shell->promptsScript;
    const QString json = m_dir->filePath("unit.json");
    // A name ending in ".json" produces the JSON form of the service report.
    prompts.saveNames.enqueue(json);
    m_page->btnServiceReportClick();
    QCOMPARE(m_unit.shell->panels[3], QStringLiteral("Saved Okay"));
    QVERIFY(m_page->btnServiceReport->isEnabled());
    QFile f(json);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
    QFile schemaFile(QStringLiteral(SCHEMA_FILE));
    QVERIFY(schemaFile.open(QIODevice::ReadOnly));
    // Keywords the schema uses beyond what JsonSchemaSubset supports are reported as errors too,
    // so the schema cannot pass by relying on unchecked rules.
    const QStringList errors = JsonSchemaSubset(QJsonDocument::fromJson(schemaFile.readAll()).object()).validate(doc.object());
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    QCOMPARE(doc["tool"].toString(), QStringLiteral("matrixtool ver4.50"));
    QCOMPARE(doc["lastUpgrade"]["text"].toString(), QStringLiteral("no upgrade in this session"));
    // The page's tree is not touched; the pane shows the text form.
    QVERIFY(m_page->tvPI->tree().isEmpty());
    QCOMPARE(paneLines().first(), QStringLiteral("Service report"));

    // Any other name is a text report.
    prompts.saveNames.enqueue(m_dir->filePath("unit"));
    m_page->btnServiceReportClick();
    QFile text(m_dir->filePath("unit.txt"));
    QVERIFY(text.open(QIODevice::ReadOnly));
    QVERIFY(text.readAll().startsWith("Service report\r\n"));
}

// Creates the application object that the widget tests need before running every test slot.
QTEST_MAIN(TstProductInfo)
#include "tst_productinfo.moc"
