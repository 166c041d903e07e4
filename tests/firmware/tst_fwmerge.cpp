// Validation, merge and the main board's rebuilt list, on trees built as a user
// builds them and on packages walked back.
#include "bifformat.h"
#include "boardtree.h"
#include "fwfixtures.h"
#include "hex.h"
#include "merge.h"
#include "messagepane.h"
#include "package.h"
#include "scriptedprompts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestFwMerge : public QObject {
    Q_OBJECT
private slots:
    void init();
    void validation_data();
    void validation();
    void fileName();
    void labelWithPathSeparator();
    void mergeRoundTrip();
    void processorUncheckedStillMerged();
    void everyMainPartGetsTheSameList();
    void packageWithoutMainPart();
    void nothingMerged();
    void overwrite_data();
    void overwrite();
    void unwritableOutput();
    void unreadableImage();

private:
    MergeOutcome merge(BoardTree &tree, ScriptedPrompts &prompts, StringListPane &pane);
    QByteArray readAll(const QString &path);

    // Recreated by init before each test function, so files written by one test never reach
    // another.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFwMerge::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

MergeOutcome TestFwMerge::merge(BoardTree &tree, ScriptedPrompts &prompts, StringListPane &pane)
{
    MergeOptions o;
    o.programFolder = m_dir->path() + "/";
    // A fixed date and a short format with "/" make the output file name predictable, for example
    // "6-5-2024".
    o.date = QDate(2024, 6, 5);
    o.shortDateFormat = "M/d/yyyy";
    return MergePackage(tree, prompts, pane, o);
}

QByteArray TestFwMerge::readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void TestFwMerge::validation_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    // The selected caption path is built by walking from the selected node up through its parents,
    // for example "Input/MCU51/Input".
    QTest::addColumn<QString>("selected"); // caption path of the node selected, "" for none
    QTest::newRow("empty tree, no message") << "empty" << "" << "";
    QTest::newRow("two main boards") << "twoMain"
        << "Only one main board is allowed in the list, please check." << "";
    QTest::newRow("nothing checked") << "noneChecked" << "No item selected." << "";
    QTest::newRow("board without quantity") << "boardQuantity"
        << "Setting of item [Input] not complete, please check." << "Input";
    QTest::newRow("processor without MCU type") << "mcuType"
        << "Setting of item [Main -> ARM] not complete, please check." << "Main/ARM";
    QTest::newRow("item without range end") << "verTo"
        << "Setting of item [Input -> MCU51 -> Input] not complete, please check." << "Input/MCU51/Input";
    QTest::newRow("item with a file but no Ver2") << "ver2"
        << "Setting of item [Main -> ARM -> Main] not complete, please check." << "Main/ARM/Main";
    QTest::newRow("unchecked incomplete node still counts") << "uncheckedIncomplete"
        << "Setting of item [Input -> MCU51 -> Input] not complete, please check." << "Input/MCU51/Input";
    QTest::newRow("two defaults on one board, different processors") << "twoDefaults"
        << "Item [Main] more than 1 default firmware has been set" << "Main";
    QTest::newRow("unchecked item without a file") << "uncheckedNoFile"
        << "Item [Input -> MCU51 -> Spare] FW file does not exist, please check." << "Input/MCU51/Spare";
    QTest::newRow("file is a folder") << "fileIsFolder"
        << "Item [Main -> ARM -> Main] FW file does not exist, please check." << "Main/ARM/Main";
}

void TestFwMerge::validation()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    QFETCH(QString, selected);
    BoardTree tree;
    ScriptedPrompts prompts;
    const SampleTree s = buildSampleTree(tree, m_dir->path());
    if (change == "empty") {
        tree.clear();
    } else if (change == "twoMain") {
        // With the input board also typed 0 there are two main boards.
        s.inputBoard->data.PCBType = 0;
    } else if (change == "noneChecked") {
        for (BoardNode *n : tree.nodes())
            n->checked = false;
    } else if (change == "boardQuantity") {
        s.inputBoard->data.Quantity = 0;
    } else if (change == "mcuType") {
        s.arm->data.MCUType = 0;
    } else if (change == "verTo") {
        s.inputItem->data.PCB_Ver_To = 0;
    } else if (change == "ver2") {
        // Ver2 255 counts as unset, which makes the item incomplete even though it has a file.
        s.mainItem->data.Ver2 = 255;
    } else if (change == "uncheckedIncomplete") {
        s.inputItem->checked = false;
        // Solution 255 is unset. Validation still covers unchecked nodes, so this is rejected.
        s.inputItem->data.Solution = 255;
    } else if (change == "twoDefaults") {
        BoardNode *dsp = addNode(tree, s.mainBoard, "DSP");
        dsp->data.MCUType = 4;
        BoardNode *item = addNode(tree, dsp, "Dsp");
        // The copy keeps DefaultFW, so the main board ends up with two defaults under different
        // processors.
        item->data = s.mainItem->data;
        item->data.name = "Dsp";
    } else if (change == "uncheckedNoFile") {
        BoardNode *spare = addNode(tree, s.mcu51, "Spare", false);
        spare->data = s.inputItem->data;
        spare->data.name = "Spare";
        // The spare item is unchecked, yet its missing file is still reported.
        spare->data.FWFile.clear();
    } else if (change == "fileIsFolder") {
        // A folder path exists, but it does not count as a firmware file.
        s.mainItem->data.FWFile = m_dir->path();
    }
    const MergeValidation v = ValidateMergeTree(tree, prompts);
    QVERIFY(!v.ok);
    // Each failing case shows exactly one prompt, and the empty tree shows none.
    QCOMPARE(prompts.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QString path;
    for (const BoardNode *n = tree.selected(); n && !selected.isEmpty(); n = n->parent)
        path.prepend((n->parent ? "/" : "") + n->caption);
    QCOMPARE(path, selected);
    QCOMPARE(v.node, selected.isEmpty() ? nullptr : tree.selected());
    // Only the file errors ask for the firmware-file field to get focus.
    QCOMPARE(v.focusFwFile, change == "uncheckedNoFile" || change == "fileIsFolder");

    // A refused merge writes nothing.
    StringListPane pane;
    // The same tree goes through MergePackage, which must refuse it before writing any line to the
    // pane.
    QCOMPARE(merge(tree, prompts, pane).status, MergeOutcome::Refused);
    QVERIFY(pane.lines.isEmpty());
}

void TestFwMerge::fileName()
{
    BoardNodeData main, input;
    main.name = "Main";
    main.PCB_Ver_From = 'A';
    main.PCB_Ver_To = 'C';
    main.Ver1 = 1;
    main.Ver2 = 5;
    input.name = "Input";
    input.PCB_Ver_From = input.PCB_Ver_To = 'A';
    input.Ver1 = 2;
    input.Ver2 = 12;
    // The label is name, range letters and Ver1.Ver2 with Ver2 padded to two digits: 1 and 5 give
    // "1.05".
    QCOMPARE(partLabel(main), QStringLiteral("Main_AC_1.05"));
    // Labels are joined by spaces, followed by the date with "/" turned into "-" and the ".fw2"
    // extension.
    QCOMPARE(mergeFileName("/opt/tool/", {partLabel(main), partLabel(input)}, QDate(2024, 6, 5), "M/d/yyyy"),
             QStringLiteral("/opt/tool/Main_AC_1.05 Input_AA_2.12 6-5-2024.fw2"));
    // The system's format: whatever it is, no "/" reaches the name.
    QVERIFY(!mergeFileName("", {"X"}, QDate(2024, 6, 5)).contains('/'));
}

void TestFwMerge::labelWithPathSeparator()
{
    // Each "/" inside a label becomes "_", so the label cannot lead out of the program folder.
    QCOMPARE(mergeFileName("/opt/tool/", {"../../etc/x_AA_1.00"}, QDate(2024, 6, 5), "M/d/yyyy"),
             QStringLiteral("/opt/tool/.._.._etc_x_AA_1.00 6-5-2024.fw2"));
}

void TestFwMerge::mergeRoundTrip()
{
    BoardTree tree;
    ScriptedPrompts prompts;
    StringListPane pane;
    const SampleTree s = buildSampleTree(tree, m_dir->path());
    // An unchecked board must appear neither as a part nor in the main board's list.
    BoardNode *output = addNode(tree, nullptr, "Output", false); // unchecked board: listed nowhere
    output->data.PCBType = 6;
    output->data.Quantity = 4;

    const MergeOutcome out = merge(tree, prompts, pane);
    QCOMPARE(out.status, MergeOutcome::Saved);
    QVERIFY(prompts.shown.isEmpty());
    const QString expected = m_dir->path() + "/Main_AC_1.05 Input_AA_2.12 6-5-2024.fw2";
    QCOMPARE(out.path, expected);
    QCOMPARE(pane.lines, QStringList({"Firmware part: [Main_AC_1.05] merged",
                                      "Firmware part: [Input_AA_2.12] merged", "Firmware saved to:",
                                      expected}));
    // The items keep the board's and processor's types.
    QCOMPARE(s.inputItem->data.PCBType, quint8(5));
    QCOMPARE(s.inputItem->data.Quantity, quint8(2));
    QCOMPARE(s.inputItem->data.MCUType, quint8(2));

    const QByteArray pkg = readAll(expected);
    QCOMPARE(ReadPackagePart(pkg, -1).count, 2);
    const PackageRead main = ReadPackagePart(pkg, 1);
    QCOMPARE(main.part.header.command, quint8(1));
    QCOMPARE(main.part.header.p1, quint16(1));
    QCOMPARE(main.part.header.p3, quint16(1));
    // For the main part, p3 and p4 carry the version 1 and 5 given to the main item.
    QCOMPARE(main.part.header.p4, quint16(5));
    QVERIFY(headerChecksumOk(pkg));
    QCOMPARE(main.part.record.level, quint32(2));
    QCOMPARE(main.part.record.absoluteIndex, quint32(2));
    QCOMPARE(main.part.record.parentIndex, quint32(1));
    QCOMPARE(main.part.record.boardName, QByteArray("Main"));
    QCOMPARE(main.part.record.mcuName, QByteArray("ARM"));
    QCOMPARE(main.part.record.fwFile, QFile::encodeName(s.mainItem->data.FWFile));
    QCOMPARE(main.part.image, readAll(s.mainItem->data.FWFile));
    const PartSummary &ms = main.part.summary;
    QCOMPARE(ms.PCBType, quint8(0));
    QCOMPARE(ms.MCUType, quint8(3));
    QCOMPARE(ms.Solution, quint8(0x1A));
    QCOMPARE(ms.PCBVersion, quint8('B'));
    QCOMPARE(ms.PCB_Ver_From, quint8('A'));
    QCOMPARE(ms.PCB_Ver_To, quint8('C'));
    QCOMPARE(ms.IncludeBI, quint8(1));
    QCOMPARE(ms.OverwriteSC, quint8(0));
    QCOMPARE(ms.DefaultFW, quint8(1));
    QCOMPARE(ms.specialCodeText, QStringLiteral("00A1;1F00"));
    // The main board's block lists every checked board.
    QCOMPARE(toHex(main.part.block),
             toHex(buildBoardInfoBlock({{0, 1, "Main"}, {5, 2, "Input"}}, fromHex("00A11F00"))));

    const PackageRead input = ReadPackagePart(pkg, 2);
    QCOMPARE(input.part.header.command, quint8(2));
    QCOMPARE(input.part.header.p1, quint16(5));
    QCOMPARE(input.part.header.p2, quint16(0));
    QCOMPARE(input.part.image, readAll(s.inputItem->data.FWFile));
    // The header checksum also holds for the second part when it is checked from that part's own
    // offset.
    QVERIFY(headerChecksumOk(QByteArrayView(pkg).sliced(input.part.offset)));
    QCOMPARE(input.part.summary.OverwriteSC, quint8(1));
    QCOMPARE(toHex(input.part.block), toHex(buildBoardInfoBlock({{5, 2, "Input"}}, {})));

    // The copies made by the merge travel on in a saved tree.
    BoardTree back;
    // A save and reload through the BIF format must keep the values the merge copied into the
    // items.
    QVERIFY(readBif(writeBif(tree).bytes, back).ok);
    QCOMPARE(back.nodeAt(5)->data.PCBType, quint8(5));
}

void TestFwMerge::processorUncheckedStillMerged()
{
    BoardTree tree;
    ScriptedPrompts prompts;
    StringListPane pane;
    const SampleTree s = buildSampleTree(tree, m_dir->path());
    s.mcu51->checked = false;
    // An unchecked board drops its checked item. An unchecked processor does not, so only the
    // Input part is written.
    s.mainBoard->checked = false; // its item is checked but the board is not
    const MergeOutcome out = merge(tree, prompts, pane);
    QCOMPARE(out.status, MergeOutcome::Saved);
    QCOMPARE(out.parts, 1);
    QVERIFY(out.path.endsWith("/Input_AA_2.12 6-5-2024.fw2"));
}

void TestFwMerge::everyMainPartGetsTheSameList()
{
    BoardTree tree;
    ScriptedPrompts prompts;
    StringListPane pane;
    const SampleTree s = buildSampleTree(tree, m_dir->path());
    BoardNode *second = addNode(tree, s.arm, "Main2");
    second->data = s.mainItem->data;
    second->data.name = "Main2";
    // The second main item has its own code and no default flag. The merge still gives both main
    // parts the block built from the default item's special code.
    second->data.DefaultFW = 0;
    second->data.SpecialCode = fromHex("BEEF");
    QCOMPARE(merge(tree, prompts, pane).status, MergeOutcome::Saved);
    // Parts follow tree order, so Main2 sits between Main and Input in the file name.
    const QByteArray pkg = readAll(m_dir->path() + "/Main_AC_1.05 Main2_AC_1.05 Input_AA_2.12 6-5-2024.fw2");
    const PackageRead first = ReadPackagePart(pkg, 1), other = ReadPackagePart(pkg, 2);
    QCOMPARE(first.part.block, other.part.block);
    QCOMPARE(other.part.summary.specialCodeText, QStringLiteral("00A1;1F00"));
    QCOMPARE(ReadPackagePart(pkg, 3).part.block, buildBoardInfoBlock({{5, 2, "Input"}}, {}));
}

void TestFwMerge::packageWithoutMainPart()
{
    BoardTree tree;
    const SampleTree s = buildSampleTree(tree, m_dir->path());
    s.mainBoard->checked = false;
    // With the main board unchecked there is no main part, so rebuilding must return the bytes
    // unchanged.
    const AssembledPackage a = assemblePackage(tree);
    QVERIFY(a.ok);
    const RebuiltPackage r = RebuildMainBoardList(a.bytes, tree);
    QVERIFY(r.ok);
    QCOMPARE(r.bytes, a.bytes);

    // A damaged package is reported, not rewritten.
    const RebuiltPackage broken = RebuildMainBoardList(a.bytes.left(a.bytes.size() - 3), tree);
    QVERIFY(!broken.ok);
    QVERIFY(broken.error.contains("part 1"));
}

void TestFwMerge::nothingMerged()
{
    BoardTree tree;
    ScriptedPrompts prompts;
    StringListPane pane;
    const SampleTree s = buildSampleTree(tree, m_dir->path());
    // Every board stays checked but no item is checked, so there is nothing to write.
    s.mainItem->checked = false;
    s.inputItem->checked = false;
    QCOMPARE(merge(tree, prompts, pane).status, MergeOutcome::NothingMerged);
    QCOMPARE(prompts.texts(), QStringList{"No firmware merged, please check."});
    QVERIFY(pane.lines.isEmpty());
}

void TestFwMerge::overwrite_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("No keeps the old file") << false;
    QTest::newRow("Yes replaces it") << true;
}

void TestFwMerge::overwrite()
{
    QFETCH(bool, answer);
    BoardTree tree;
    ScriptedPrompts prompts;
    StringListPane pane;
    buildSampleTree(tree, m_dir->path());
    const QString path = m_dir->path() + "/Main_AC_1.05 Input_AA_2.12 6-5-2024.fw2";
    QVERIFY(writeFile(path, "old"));
    // The queued answer is returned by the single prompt that asks about overwriting the existing
    // file.
    prompts.answers.enqueue(answer);
    const MergeOutcome out = merge(tree, prompts, pane);
    QCOMPARE(prompts.texts(), QStringList{"File\r\n" + path + "\r\nexists, overwrite it?"});
    if (answer) {
        QCOMPARE(out.status, MergeOutcome::Saved);
        QCOMPARE(ReadPackagePart(readAll(path), -1).count, 2);
    } else {
        QCOMPARE(out.status, MergeOutcome::Cancelled);
        QCOMPARE(pane.lines.last(), QStringLiteral("Firmware saving cancelled"));
        QCOMPARE(readAll(path), QByteArray("old"));
    }
}

void TestFwMerge::unwritableOutput()
{
    BoardTree tree;
    ScriptedPrompts prompts;
    StringListPane pane;
    buildSampleTree(tree, m_dir->path());
    MergeOptions o;
    // The folder does not exist, so writing fails after the name is already built. The failure
    // prompt starts with that path.
    o.programFolder = m_dir->path() + "/no such folder/";
    o.date = QDate(2024, 6, 5);
    o.shortDateFormat = "M/d/yyyy";
    const MergeOutcome out = MergePackage(tree, prompts, pane, o);
    QCOMPARE(out.status, MergeOutcome::Failed);
    QCOMPARE(prompts.shown.size(), 1);
    QVERIFY(prompts.lastText().startsWith("Firmware could not be saved to:\r\n" + out.path));
    QVERIFY(pane.lines.last().startsWith("Firmware saving failed: "));
}

void TestFwMerge::unreadableImage()
{
    // Permission bits do not stop root, so the read failure cannot be produced then.
    if (geteuid() == 0)
        QSKIP("root reads every file");
    BoardTree tree;
    ScriptedPrompts prompts;
    StringListPane pane;
    const SampleTree s = buildSampleTree(tree, m_dir->path());
    // Leaving only the owner's write bit makes the image unreadable to the test process.
    QFile::setPermissions(s.inputItem->data.FWFile, QFileDevice::WriteOwner);
    QCOMPARE(merge(tree, prompts, pane).status, MergeOutcome::Failed);
    QVERIFY(prompts.lastText().startsWith("Item [Input -> MCU51 -> Input] FW file cannot be read"));
    // On the read failure the failing item is selected in the tree.
    QCOMPARE(tree.selected(), s.inputItem);
}

QTEST_GUILESS_MAIN(TestFwMerge)
#include "tst_fwmerge.moc"
