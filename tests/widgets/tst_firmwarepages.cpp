// The Merge Firmware and Firmware Package Information pages as a user drives
// them: a tree built in the editor, saved, opened, merged, and the package read.
#include "bifformat.h"
#include "boardtree.h"
#include "treeclicks.h"
#include "ctvdata.h"
#include "fakeshell.h"
#include "firmwareinfopage.h"
#include "fwfixtures.h"
#include "mergefirmwarepage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// Each slot gets a fresh temporary folder, fake shell and shown merge page from init and cleanup.
// The tests drive the controls by object name, and they answer file dialogs and questions by
// queueing into the shell's scripted prompts.
class TestFirmwarePages : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newUserBuildsSavesOpensMergesAndReads();
    void enableRulesFollowTheLevel();
    void keyFilters();
    void treeButtons();
    void spaceKeyIsSwallowed();
    void damagedBifKeepsTheTree();
    void saveBifNames_data();
    void saveBifNames();
    void viewerRefusals();
    void viewerSave();

private:
    // Looks a child up by type and object name anywhere under root. A missing control stops the
    // whole run through qFatal rather than failing one check, so a renamed control shows up at
    // once.
    template<typename T = QWidget>
    T *find(QWidget *root, const char *name)
    {
        T *w = root->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // QAbstractButton::click does nothing on a disabled button, so a click on a control the level
    // rules switched off is silently ignored.
    void click(QWidget *root, const char *name) { find<QAbstractButton>(root, name)->click(); }
    void clickCheckBox(BoardNode *node);
    // The name is always written. Each combo index of -1 leaves that combo as it was, so callers
    // set only the fields that belong to the node's level.
    void fill(const QString &name, int pcbType = -1, int quantity = -1, int mcuType = -1);
    // This is the same folder the shell was given in init, so the names the pages build and the
    // paths the tests check agree.
    QString path(const QString &name) const { return m_dir->path() + "/" + name; }

    // Members are destroyed in reverse order, page first, then shell, then folder. cleanup keeps
    // that order, and the next init replaces the folder.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeShell> m_shell;
    std::unique_ptr<MergeFirmwarePage> m_page;
};

void TestFirmwarePages::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_shell = std::make_unique<FakeShell>();
    // The trailing slash matters: the shell's folder is used as a prefix for file names.
    m_shell->folder = m_dir->path() + "/";
    m_page = std::make_unique<MergeFirmwarePage>(*m_shell);
    // The page is shown and exposed before any test runs, so mouse clicks on tree check boxes land
    // on painted items.
    m_page->resize(1010, 520);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

void TestFirmwarePages::cleanup()
{
    // The page was built on a reference to the shell, so it must go first.
    m_page.reset();
    m_shell.reset();
}

void TestFirmwarePages::clickCheckBox(BoardNode *node)
{
    ::clickCheckBox(m_page->treeView(), m_page->treeView().tree().indexOf(node));
}

void TestFirmwarePages::fill(const QString &name, int pcbType, int quantity, int mcuType)
{
    find<QLineEdit>(m_page.get(), "edtBI_Name")->setText(name);
    if (pcbType >= 0)
        find<QComboBox>(m_page.get(), "cbBI_PCBType")->setCurrentIndex(pcbType);
    if (quantity >= 0)
        find<QComboBox>(m_page.get(), "cbBI_Quantity")->setCurrentIndex(quantity);
    if (mcuType >= 0)
        find<QComboBox>(m_page.get(), "cbBI_MCUType")->setCurrentIndex(mcuType);
}

// This is one long user session: build a three-board tree, tick it, save, cancel a New, reopen,
// merge the ticked items into a package, then read that package in the viewer.
void TestFirmwarePages::newUserBuildsSavesOpensMergesAndReads()
{
    QWidget *page = m_page.get();
    ScriptedPrompts &prompts = m_shell->promptsScript;
    BoardTree &tree = m_page->tree();
    // prepareOnShow fills the date-stamp field; the compare expects today's date as yyyyMMdd.
    m_page->prepareOnShow();
    QCOMPARE(find<QLineEdit>(page, "edtEndWithDateStamp")->text(),
             QDate::currentDate().toString("yyyyMMdd"));

    // Adds a child under the selected processor and fills the item-level fields. It writes a
    // sample image and queues its path for the open dialog that bbOpenFM shows, applies the fields
    // with btnSetBI, and returns the new selected node.
    const auto addItem = [&](const QString &name, int ver1, int ver2, const QString &file) {
        click(page, "bbAddChild");
        fill(name);
        QTest::keyClicks(find<QLineEdit>(page, "edtBI_Solution"), "1a");
        find<QComboBox>(page, "cbBI_PCBVersion")->setCurrentIndex(2);
        find<QComboBox>(page, "cbBI_PCBVerFrom")->setCurrentIndex(1);
        find<QComboBox>(page, "cbBI_PCBVerTo")->setCurrentIndex(3);
        // The Special Code field starts with a default text, so it is cleared before typing.
        find<QLineEdit>(page, "edtBI_SC")->clear();
        QTest::keyClicks(find<QLineEdit>(page, "edtBI_SC"), "00a1;1f00");
        find<QLineEdit>(page, "leBI_FWVer1")->setText(QString::number(ver1));
        find<QLineEdit>(page, "leBI_FWVer2")->setText(QString::number(ver2));
        writeFile(path(file), sampleImage(500, ver1));
        prompts.openNames.enqueue(path(file));
        click(page, "bbOpenFM");
        click(page, "btnSetBI");
        return tree.selected();
    };

    // Each board is level 0, its processor level 1 and its firmware item level 2. Main's item is
    // also marked as the default firmware.
    click(page, "bbNew");
    fill("Main", 1, 1);
    click(page, "btnSetBI");
    BoardNode *mainBoard = tree.selected();
    click(page, "bbAddChild");
    fill("ARM", -1, -1, 3);
    click(page, "btnSetBI");
    BoardNode *mainItem = addItem("Main", 1, 5, "main.bin");
    find<QCheckBox>(page, "cbDefaultFW")->setChecked(true);
    click(page, "btnSetBI");

    // bbAdd adds a sibling of the selected node, so the board is reselected first to get a second
    // level-0 board rather than another item.
    tree.select(mainBoard);
    click(page, "bbAdd");
    fill("Slave", 2, 1);
    click(page, "btnSetBI");
    BoardNode *slaveBoard = tree.selected();
    click(page, "bbAddChild");
    fill("STM", -1, -1, 4);
    click(page, "btnSetBI");
    addItem("Slave", 3, 0, "slave.bin");

    tree.select(slaveBoard);
    click(page, "bbAdd");
    fill("Input", 6, 2);
    click(page, "btnSetBI");
    BoardNode *inputBoard = tree.selected();
    click(page, "bbAddChild");
    fill("MCU51", -1, -1, 2);
    click(page, "btnSetBI");
    BoardNode *inputItem = addItem("Input", 2, 12, "input.bin");
    // Building the tree must not have raised any message box.
    QCOMPARE(prompts.texts(), QStringList());
    // "1a" typed into Solution is stored as the byte 0x1A. The Special Code text "00a1;1f00"
    // becomes the four bytes 00 A1 1F 00.
    QCOMPARE(inputItem->data.Solution, quint8(0x1A));
    QCOMPARE(inputItem->data.SpecialCode, QByteArray::fromHex("00A11F00"));
    QCOMPARE(inputItem->caption, QStringLiteral("Input"));

    // Ticking the boxes by mouse: an item ticks its processor.
    for (BoardNode *n : {mainBoard, mainItem, slaveBoard, inputBoard, inputItem})
        clickCheckBox(n);
    QVERIFY(mainItem->parent->checked);
    QVERIFY(inputItem->parent->checked);
    QCOMPARE(tree.selected(), inputItem);
    QStringList checks;
    for (BoardNode *n : tree.nodes())
        checks << n->caption + (n->checked ? "+" : "-");
    QCOMPARE(checks, QStringList({"Main+", "ARM+", "Main+", "Slave+", "STM-", "Slave-", "Input+",
                                  "MCU51+", "Input+"}));

    // The typed name has no extension; the save adds ".bif".
    prompts.saveNames.enqueue(path("boards"));
    click(page, "BitBtn3");
    QCOMPARE(m_shell->panels[Panel::Message], QStringLiteral("Saved Okay"));
    QVERIFY(QFile::exists(path("boards.bif")));

    // No answer is queued, so the clear-the-list question gets No and all nine nodes stay.
    click(page, "bbNew"); // No: nothing changes
    QCOMPARE(m_shell->panels[Panel::Message], QStringLiteral("Cancelled"));
    QCOMPARE(tree.count(), 9);

    // A Yes is queued for the question the open asks. The reopened tree must match the saved
    // captions and ticks one for one.
    prompts.openNames.enqueue(path("boards.bif"));
    prompts.answers.enqueue(true);
    click(page, "BitBtn2");
    QCOMPARE(m_shell->panels[Panel::Message], QStringLiteral("Open Okay"));
    QStringList reopened;
    for (BoardNode *n : tree.nodes())
        reopened << n->caption + (n->checked ? "+" : "-");
    QCOMPARE(reopened, checks);
    // After opening, the first node is selected and its fields are loaded into the editor.
    QCOMPARE(tree.selected(), tree.nodeAt(0));
    QCOMPARE(find<QLineEdit>(page, "edtBI_Name")->text(), QStringLiteral("Main"));

    prompts.clear();
    // Only the two ticked items are merged; Slave's item is unticked and left out. The package
    // name is each merged part's name followed by a space, then the system short date with '/'
    // turned into '-', since '/' cannot appear in a file name.
    click(page, "btnMerge");
    QCOMPARE(prompts.texts(), QStringList());
    const QString package = path("Main_AC_1.05 Input_AC_2.12 ")
        + QDate::currentDate().toString(QLocale::system().dateFormat(QLocale::ShortFormat)).replace('/', '-')
        + ".fw2";
    QCOMPARE(find<QPlainTextEdit>(page, "mmoMergeInfo")->toPlainText().split('\n'),
             QStringList({"Firmware part: [Main_AC_1.05] merged", "Firmware part: [Input_AC_2.12] merged",
                          "Firmware saved to:", package}));
    QVERIFY(QFile::exists(package));
    click(page, "btnClearMsg");
    QVERIFY(find<QPlainTextEdit>(page, "mmoMergeInfo")->toPlainText().isEmpty());

    // The viewer uses the same shell, so its open dialog takes names from the same queue.
    FirmwareInfoPage viewer(*m_shell);
    QCOMPARE(viewer.objectName(), QStringLiteral("tsFWInfo"));
    prompts.openNames.enqueue(package);
    click(&viewer, "bbOpenFPF");
    QCOMPARE(find<QLineEdit>(&viewer, "edtFPF")->text(), package);
    const QStringList report = find<QPlainTextEdit>(&viewer, "mmoInfoFPF")->toPlainText().split('\n');
    // A part's Name line joins the board, processor and item captions with "->". Special Code is
    // printed as upper-case hex groups separated by ';'.
    QCOMPARE(report.mid(0, 6), QStringList({"Firmware Package File: " + QFileInfo(package).fileName(),
                                            "Part Count: 2", "", "Part: 1", "Name: Main->ARM->Main",
                                            "PCB Type: 0"}));
    QVERIFY(report.contains("Name: Input->MCU51->Input"));
    QVERIFY(report.contains("Special Code: 00A1;1F00"));
    QVERIFY(report.contains("Version: 2.12"));
    QCOMPARE(report.last(), QStringLiteral("******End******"));

    // Screenshots are taken only when MATRIX_SHOTS names a folder. A fixed font is set first so
    // the pictures do not depend on the system font.
    if (qEnvironmentVariableIsSet("MATRIX_SHOTS")) {
        const QString dir = qEnvironmentVariable("MATRIX_SHOTS");
        QFont font("Times New Roman");
        font.setPixelSize(16);
        page->setFont(font);
        viewer.setFont(font);
        tree.select(inputItem);
        page->grab().save(dir + "/tsMGFW.png");
        viewer.resize(1010, 520);
        viewer.grab().save(dir + "/tsFWInfo.png");
    }
}

// Which fields are enabled depends on the selected node's level. Board, processor and item each
// unlock their own group, and with no node at all the editor is off.
void TestFirmwarePages::enableRulesFollowTheLevel()
{
    QWidget *page = m_page.get();
    BoardTree &tree = m_page->tree();
    const auto enabled = [&](const char *name) { return find(page, name)->isEnabled(); };
    QVERIFY(!enabled("edtBI_Name")); // no node yet
    click(page, "bbNew");
    QVERIFY(enabled("edtBI_Name") && enabled("cbBI_PCBType") && enabled("cbBI_Quantity"));
    QVERIFY(!enabled("cbBI_MCUType") && !enabled("edtBI_Solution") && !enabled("leBI_FWVer1"));
    click(page, "bbAddChild");
    QVERIFY(enabled("cbBI_MCUType") && !enabled("cbBI_PCBType") && !enabled("bbOpenFM"));
    click(page, "bbAddChild");
    QCOMPARE(tree.selected()->level(), 2);
    QVERIFY(enabled("edtBI_Solution") && enabled("edtBI_SC") && enabled("cbDefaultFW")
            && enabled("cbBI_PCBVerTo") && enabled("cbBI_IncludeBI"));
    // A new item starts with Special Code "0000".
    QCOMPARE(find<QLineEdit>(page, "edtBI_SC")->text(), QStringLiteral("0000"));
    // Overwrite Special Code only while board information is not included.
    auto *include = find<QCheckBox>(page, "cbBI_IncludeBI");
    QVERIFY(!include->isChecked());
    QVERIFY(enabled("cbBI_OverwriteSC"));
    include->click();
    QVERIFY(!enabled("cbBI_OverwriteSC"));
    // The label goes with its control.
    QLabel *solutionLabel = nullptr;
    // The label is found by its text. Its enabled state follows its control: it is on for an item
    // and off once the level-0 board is selected.
    for (QLabel *l : page->findChildren<QLabel *>())
        if (l->text() == "Solution")
            solutionLabel = l;
    QVERIFY(solutionLabel && solutionLabel->isEnabled());
    tree.select(tree.nodeAt(0));
    QVERIFY(!solutionLabel->isEnabled());
}

// Each field filters keystrokes. In Solution, "g1ab" keeps hex digits only, upper-cased, and at
// most two of them, giving "1A". In Special Code, 'x' and 'g' are dropped but ';' is kept. In
// Version, "1x2.34" keeps digits only and at most three, giving "123". The name is capped at 31
// characters.
void TestFirmwarePages::keyFilters()
{
    QWidget *page = m_page.get();
    click(page, "bbNew");
    click(page, "bbAddChild");
    click(page, "bbAddChild");
    QTest::keyClicks(find<QLineEdit>(page, "edtBI_Solution"), "g1ab");
    QCOMPARE(find<QLineEdit>(page, "edtBI_Solution")->text(), QStringLiteral("1A"));
    find<QLineEdit>(page, "edtBI_SC")->clear();
    QTest::keyClicks(find<QLineEdit>(page, "edtBI_SC"), "00a1;x1f0g0");
    QCOMPARE(find<QLineEdit>(page, "edtBI_SC")->text(), QStringLiteral("00A1;1F00"));
    QTest::keyClicks(find<QLineEdit>(page, "leBI_FWVer1"), "1x2.34");
    QCOMPARE(find<QLineEdit>(page, "leBI_FWVer1")->text(), QStringLiteral("123"));
    QTest::keyClicks(find<QLineEdit>(page, "edtBI_Name"), QString(40, 'n'));
    QCOMPARE(find<QLineEdit>(page, "edtBI_Name")->text().size(), 31);
}

// After bbNew and two bbAddChild the tree holds board, processor and item. A fourth bbAddChild on
// an item adds nothing, because items are the deepest level.
void TestFirmwarePages::treeButtons()
{
    QWidget *page = m_page.get();
    BoardTree &tree = m_page->tree();
    ScriptedPrompts &prompts = m_shell->promptsScript;
    click(page, "bbNew");
    click(page, "bbAddChild");
    click(page, "bbAddChild");
    click(page, "bbAddChild"); // on an item: nothing
    QCOMPARE(tree.count(), 3);
    tree.select(tree.nodeAt(0));
    // A node with children cannot be deleted; a message says so and the tree is unchanged.
    click(page, "bbDelete");
    QCOMPARE(prompts.lastText(), QStringLiteral("Please select an item without any sub item before deleting it."));
    tree.select(tree.nodeAt(2));
    // After the item goes, the selection, the view's current index and the enabled editor all
    // follow the processor at index 1.
    click(page, "bbDelete"); // a leaf goes; the selection moves to a node that is still there
    QCOMPARE(tree.count(), 2);
    QCOMPARE(tree.selected(), tree.nodeAt(1));
    QCOMPARE(m_page->treeView().currentIndex(), tree.indexOf(tree.nodeAt(1)));
    QCOMPARE(find<QLineEdit>(page, "edtBI_Name")->isEnabled(), true);
    prompts.answers.enqueue(true);
    click(page, "bbNew"); // Yes: a fresh tree of one node
    QCOMPARE(prompts.lastText(), QStringLiteral("Board Information in the list will be cleared, sure to continue?"));
    QCOMPARE(tree.count(), 1);
    QCOMPARE(tree.selected(), tree.nodeAt(0));
}

// The tree view swallows Space, so the keyboard cannot toggle a tick; only a mouse click on the
// box does.
void TestFirmwarePages::spaceKeyIsSwallowed()
{
    click(m_page.get(), "bbNew");
    BoardNode *node = m_page->tree().selected();
    m_page->treeView().setFocus();
    QTest::keyClick(&m_page->treeView(), Qt::Key_Space);
    QVERIFY(!node->checked);
    clickCheckBox(node);
    QVERIFY(node->checked);
}

// The file holds the first 500 bytes of a valid board file. The failed open reports the file's
// path and leaves the one-node tree as it was.
void TestFirmwarePages::damagedBifKeepsTheTree()
{
    QWidget *page = m_page.get();
    ScriptedPrompts &prompts = m_shell->promptsScript;
    click(page, "bbNew");
    fill("Keep", 1, 1);
    click(page, "btnSetBI");
    BoardTree good;
    buildSampleTree(good, m_dir->path());
    QVERIFY(writeFile(path("cut.bif"), writeBif(good).bytes.left(500)));
    prompts.openNames.enqueue(path("cut.bif"));
    prompts.answers.enqueue(true);
    click(page, "BitBtn2");
    QCOMPARE(m_shell->panels[Panel::Message], QStringLiteral("Open failed"));
    QVERIFY(prompts.lastText().startsWith("Board Information File: [" + path("cut.bif") + "] could not be opened: "));
    QCOMPARE(m_page->tree().count(), 1);
    QCOMPARE(m_page->tree().nodeAt(0)->caption, QStringLiteral("Keep"));

    // A name that does not exist reports "File does not exist". With nothing queued, the next open
    // behaves as a cancelled dialog.
    prompts.openNames.enqueue(path("none.bif"));
    click(page, "BitBtn2");
    QCOMPARE(m_shell->panels[Panel::Message], QStringLiteral("File does not exist"));
    click(page, "BitBtn2"); // cancelled dialog
    QCOMPARE(m_shell->panels[Panel::Message], QStringLiteral("Open cancelled"));
}

// If the typed name already ends in .bif, in any letter case, it is kept. Otherwise ".bif" is
// appended, even after another extension.
void TestFirmwarePages::saveBifNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("no extension") << "tree" << "tree.bif";
    QTest::newRow("upper case") << "TREE.BIF" << "TREE.BIF";
    QTest::newRow("mixed case") << "tree.Bif" << "tree.Bif";
    QTest::newRow("other extension") << "tree.txt" << "tree.txt.bif";
}

void TestFirmwarePages::saveBifNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    ScriptedPrompts &prompts = m_shell->promptsScript;
    // With an empty tree the save returns before any file dialog is shown.
    click(m_page.get(), "BitBtn3"); // empty tree: nothing at all
    QVERIFY(prompts.fileTitles.isEmpty());
    click(m_page.get(), "bbNew");
    prompts.saveNames.enqueue(path(typed));
    click(m_page.get(), "BitBtn3");
    QCOMPARE(prompts.fileTitles.last(), QStringLiteral("Save Board Information File"));
    QVERIFY(QFile::exists(path(written)));
    // Again: the overwrite question, No keeps the file.
    prompts.saveNames.enqueue(path(typed));
    prompts.answers.enqueue(false);
    click(m_page.get(), "BitBtn3");
    QCOMPARE(prompts.lastText(), "Board Information File: [" + path(written) + "] exists, overwrite it?");
    QCOMPARE(m_shell->panels[Panel::Message], QStringLiteral("Save cancelled"));
}

// The viewer refuses a file by its extension before reading it, and refuses a truncated package. A
// refused open keeps the previous report in the pane.
void TestFirmwarePages::viewerRefusals()
{
    FirmwareInfoPage viewer(*m_shell);
    ScriptedPrompts &prompts = m_shell->promptsScript;
    auto *pane = find<QPlainTextEdit>(&viewer, "mmoInfoFPF");
    const QByteArray pkg = fixtureBytes("two_parts.fw2.hex");
    QVERIFY(writeFile(path("good.fw2"), pkg));
    prompts.openNames.enqueue(path("good.fw2"));
    click(&viewer, "bbOpenFPF");
    const QString good = pane->toPlainText();
    QVERIFY(good.contains("Part Count: 2"));

    // The same bytes saved with a .fw extension are refused, though the path still appears in the
    // edit field.
    QVERIFY(writeFile(path("old.fw"), pkg));
    prompts.openNames.enqueue(path("old.fw"));
    click(&viewer, "bbOpenFPF");
    QCOMPARE(prompts.lastText(), QStringLiteral("Please open [.fw2] firmware package file."));
    QCOMPARE(find<QLineEdit>(&viewer, "edtFPF")->text(), path("old.fw"));

    // Cutting 5 bytes off the end damages the second part, and the error names that part.
    QVERIFY(writeFile(path("cut.fw2"), pkg.left(pkg.size() - 5)));
    prompts.openNames.enqueue(path("cut.fw2"));
    click(&viewer, "bbOpenFPF");
    QVERIFY(prompts.lastText().startsWith("Firmware package [cut.fw2] is unreadable: part 2 "));
    QCOMPARE(pane->toPlainText(), good);

    click(&viewer, "btnClearInfoFPF");
    QVERIFY(pane->toPlainText().isEmpty());
}

void TestFirmwarePages::viewerSave()
{
    FirmwareInfoPage viewer(*m_shell);
    ScriptedPrompts &prompts = m_shell->promptsScript;
    // With an empty report pane, Save shows no file dialog at all.
    click(&viewer, "btnSaveInfoFPF"); // empty pane: nothing
    QVERIFY(prompts.fileTitles.isEmpty());
    QVERIFY(writeFile(path("p.fw2"), fixtureBytes("two_parts.fw2.hex")));
    prompts.openNames.enqueue(path("p.fw2"));
    click(&viewer, "bbOpenFPF");

    // No save name is queued, so the dialog counts as cancelled.
    click(&viewer, "btnSaveInfoFPF"); // cancelled
    QCOMPARE(m_shell->panels[Panel::Message], QStringLiteral("Save cancelled"));
    // "Report" gets ".txt" appended. The saved text uses CRLF line endings.
    prompts.saveNames.enqueue(path("Report"));
    click(&viewer, "btnSaveInfoFPF");
    QCOMPARE(m_shell->panels[Panel::Message], QStringLiteral("Saved Okay"));
    QFile f(path("Report.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY(text.startsWith("Firmware Package File: p.fw2\r\nPart Count: 2\r\n\r\nPart: 1\r\n"));
    QVERIFY(text.endsWith("******End******\r\n"));

    // ".TXT" in upper case is kept as the extension, and no second ".txt" is added.
    prompts.saveNames.enqueue(path("Upper.TXT"));
    click(&viewer, "btnSaveInfoFPF");
    QVERIFY(QFile::exists(path("Upper.TXT")));
    prompts.saveNames.enqueue(path("Report.txt"));
    prompts.answers.enqueue(false);
    click(&viewer, "btnSaveInfoFPF");
    QCOMPARE(prompts.lastText(), "File: [" + path("Report.txt") + "] exists, overwrite it?");
    QCOMPARE(m_shell->panels[Panel::Message], QStringLiteral("Save cancelled"));
}

QTEST_MAIN(TestFirmwarePages)
#include "tst_firmwarepages.moc"
