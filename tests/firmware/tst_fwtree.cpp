// The board tree's data: editing operations and their messages, the form's show
// and apply rules, and board-information files.
#include "bifformat.h"
#include "boardinfoedit.h"
#include "boardtree.h"
#include "fwfixtures.h"
#include "hex.h"
#include "scriptedprompts.h"

#include <QSignalSpy>
#include <QTest>

// Qt Test case for BoardTree editing, for the form helpers showNode, applyForm and formEnableFor,
// and for reading and writing board-information files.
class TestFwTree : public QObject {
    Q_OBJECT
private slots:
    void addAndDeleteMessages();
    void checkRule_data();
    void checkRule();
    void newNodeShowsZeroSpecialCode();
    void showFillsFromAncestors();
    void enableRules();
    void apply_data();
    void apply();
    void applyStoresDisabledFieldsAsShown();
    void twoMainBoards();
    void bifFixtureLoads();
    void bifRoundTripIsByteExact();
    void bifSaveOfBuiltTree();
    void damagedBif_data();
    void damagedBif();
};

void TestFwTree::addAndDeleteMessages()
{
    BoardTree tree;
    // ScriptedPrompts records every message it is shown, so a test can check both the wording and
    // that some refusals stay silent.
    ScriptedPrompts prompts;
    // With no nodes there is nothing to add under, and no message is recorded.
    QVERIFY(!tree.AddSubItem(prompts)); // empty tree: nothing, silently
    // On an empty tree AddItem makes a top-level node and selects it; the node's PCBType starts at
    // 255 and its caption is empty.
    BoardNode *board = tree.AddItem(prompts);
    QVERIFY(board);
    QCOMPARE(tree.selected(), board);
    QCOMPARE(board->data.PCBType, quint8(255));
    QCOMPARE(board->caption, QString());

    BoardNode *sub = tree.AddSubItem(prompts);
    QCOMPARE(sub->parent, board);
    QCOMPARE(tree.selected(), sub);
    // With a sub item selected, AddItem adds a sibling under the same parent rather than a new
    // top-level node.
    BoardNode *sibling = tree.AddItem(prompts);
    QCOMPARE(sibling->parent, board);
    QCOMPARE(tree.count(), 3);

    tree.select(board);
    // A node with children cannot be deleted; this refusal gives the first recorded message.
    QVERIFY(!tree.DeleteItem(prompts));
    tree.select(nullptr);
    QVERIFY(!tree.AddItem(prompts));
    QVERIFY(!tree.AddSubItem(prompts));
    QVERIFY(!tree.DeleteItem(prompts)); // no selection: nothing, silently
    // Only three messages appear, because the two silent refusals add nothing.
    QCOMPARE(prompts.texts(),
             QStringList({"Please select an item without any sub item before deleting it.",
                          "Please select an item before adding a new one.",
                          "Please select an item before adding a new sub item."}));
    QCOMPARE(tree.count(), 3);

    // Deleting the selected leaf moves the selection to a node that still exists.
    tree.select(sibling);
    // Deleting the last child moves the selection to the previous sibling, and deleting the only
    // remaining child moves it to the parent.
    QVERIFY(tree.DeleteItem(prompts));
    QCOMPARE(tree.selected(), sub);
    QVERIFY(tree.DeleteItem(prompts));
    QCOMPARE(tree.selected(), board);
    QVERIFY(tree.DeleteItem(prompts));
    // Deleting the last node leaves an empty tree with no selection.
    QVERIFY(tree.isEmpty());
    QCOMPARE(tree.selected(), nullptr);
}

// The state strings are matched to tree.nodes() by position, so they rely on nodes() listing the
// tree depth first: B, P1, a, b, P2, c.
void TestFwTree::checkRule_data()
{
    // Tree: board B; processors P1 (items a, b) and P2 (item c). States as
    // "B P1 a b P2 c" before the click; the clicked node already toggled.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("after");
    QTest::newRow("processor checked gives its items") << "0 1 0 0 0 0" << "P1" << "0 1 1 1 0 0";
    QTest::newRow("processor unchecked clears its items") << "1 0 1 1 1 1" << "P1" << "1 0 0 0 1 1";
    // Checking an item checks its processor. Unchecking an item clears the processor only when no
    // checked item is left under it, as the next two rows show.
    QTest::newRow("item checked checks its processor") << "0 0 1 0 0 0" << "a" << "0 1 1 0 0 0";
    QTest::newRow("item unchecked, sibling still checked") << "1 1 0 1 0 0" << "a" << "1 1 0 1 0 0";
    QTest::newRow("last item unchecked clears processor") << "1 1 0 0 0 0" << "a" << "1 0 0 0 0 0";
    QTest::newRow("board changes nothing else") << "1 0 0 0 1 1" << "B" << "1 0 0 0 1 1";
}

void TestFwTree::checkRule()
{
    QFETCH(QString, before);
    QFETCH(QString, clicked);
    QFETCH(QString, after);
    BoardTree tree;
    BoardNode *b = addNode(tree, nullptr, "B");
    BoardNode *p1 = addNode(tree, b, "P1");
    addNode(tree, p1, "a");
    addNode(tree, p1, "b");
    BoardNode *p2 = addNode(tree, b, "P2");
    addNode(tree, p2, "c");
    const QStringList states = before.split(' ');
    const QList<BoardNode *> all = tree.nodes();
    // States are set directly, without running the rule, so only the single applyCheckRule call on
    // the clicked node decides the result.
    for (int i = 0; i < all.size(); ++i)
        all[i]->checked = states[i] == "1";
    for (BoardNode *n : all)
        if (n->caption == clicked)
            tree.applyCheckRule(n);
    QStringList out;
    for (BoardNode *n : all)
        out << (n->checked ? "1" : "0");
    QCOMPARE(out.join(' '), after);
}

void TestFwTree::newNodeShowsZeroSpecialCode()
{
    // A fresh item at level 2 shows its special code as "0000" and empty text for solution and
    // version. The type and version lists show index 0 for values that are not set.
    BoardTree tree;
    ScriptedPrompts prompts;
    tree.AddItem(prompts);
    tree.AddSubItem(prompts);
    BoardNode *item = tree.AddSubItem(prompts);
    const BoardForm f = showNode(tree, item);
    QCOMPARE(f.specialCode, QStringLiteral("0000"));
    QCOMPARE(f.solution, QString());
    QCOMPARE(f.ver1, QString());
    QCOMPARE(f.ver2, QString());
    QCOMPARE(f.pcbType, 0);
    QCOMPARE(f.pcbVersion, 0);
    // Apply with the field emptied drops the code.
    BoardForm edited = f;
    edited.name = "Item";
    edited.specialCode.clear();
    applyForm(tree, item, edited, prompts);
    // The emptied field is stored as an empty code, and from then on the form shows an empty field
    // instead of "0000".
    QVERIFY(item->data.SpecialCode.isEmpty());
    QCOMPARE(showNode(tree, item).specialCode, QString());
}

void TestFwTree::showFillsFromAncestors()
{
    BoardTree tree;
    const SampleTree s = buildSampleTree(tree, QDir::tempPath());
    // showNode rewrites the caption from the stored name, so a stale caption does not survive.
    s.mainItem->caption = "stale";
    const BoardForm f = showNode(tree, s.mainItem);
    QCOMPARE(s.mainItem->caption, QStringLiteral("Main")); // caption follows the name
    QCOMPARE(f.pcbType, 1);  // PCBType 0 is the list's "0"
    QCOMPARE(f.quantity, 1);
    QCOMPARE(f.mcuType, 3);
    QCOMPARE(f.solution, QStringLiteral("1A"));
    QCOMPARE(f.pcbVersion, 2);
    QCOMPARE(f.verFrom, 1);
    QCOMPARE(f.verTo, 3);
    QCOMPARE(f.ver1, QStringLiteral("1"));
    QCOMPARE(f.ver2, QStringLiteral("05"));
    QCOMPARE(f.specialCode, QStringLiteral("00A1;1F00"));
    QVERIFY(f.includeBI);
    QVERIFY(f.defaultFW);
    // A processor shows its board's PCB type and quantity and an empty solution. List index 6 is
    // stored back as PCBType 5, one below the index, just as index 1 stands for PCBType 0.
    const BoardForm p = showNode(tree, s.mcu51);
    QCOMPARE(p.mcuType, 2);
    QCOMPARE(p.pcbType, 6);
    QCOMPARE(p.quantity, 2);
    QCOMPARE(p.solution, QString());
}

void TestFwTree::enableRules()
{
    // formEnableFor takes the node level: 0 for a board, 1 for a processor, 2 for an item. Each
    // level enables only its own fields.
    const BoardFormEnable b = formEnableFor(0), p = formEnableFor(1), i = formEnableFor(2);
    QVERIFY(b.name && b.pcbType && b.quantity);
    QVERIFY(!b.mcuType && !b.solution && !b.firmware && !b.includeBI && !b.specialCode);
    QVERIFY(p.name && p.mcuType);
    QVERIFY(!p.pcbType && !p.quantity && !p.verRange && !p.firmware);
    QVERIFY(i.name && i.includeBI && i.solution && i.pcbVersion && i.specialCode && i.verRange
            && i.firmware);
    QVERIFY(!i.pcbType && !i.mcuType && !i.quantity);
    // The overwrite-special-code box is enabled only on an item, and only when the second argument
    // is false.
    QVERIFY(overwriteScEnabled(2, false));
    QVERIFY(!overwriteScEnabled(2, true));
    QVERIFY(!overwriteScEnabled(0, false));
}

// Each row edits one field of an otherwise valid form. Level 0 edits the main board and any other
// level the input item. focusName is applyForm's return value, which is true only when the name is
// refused.
void TestFwTree::apply_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("focusName");
    // Names are compared without regard to case, so INPUT clashes with the existing input board.
    QTest::newRow("board name taken, other case") << 0 << "name" << "INPUT"
        << QStringList{"Board name [INPUT] exists, please change."} << true;
    QTest::newRow("empty name") << 2 << "name" << ""
        << QStringList{"Please input Name."} << true;
    QTest::newRow("solution not hex") << 2 << "solution" << "Z1"
        << QStringList{"Board information [Solution] value error."} << false;
    QTest::newRow("special code piece too short") << 2 << "specialCode" << "00A1;1F0"
        << QStringList{"Board information [Special Code] value error."} << false;
    // Each four-digit piece is 2 bytes, so 127 pieces make 254 bytes, which the entry cannot hold.
    QTest::newRow("special code of 127 codes does not fit its entry") << 2 << "specialCode"
        << QStringList(127, "ABCD").join(';')
        << QStringList{"Board information [Special Code] value error."} << false;
    QTest::newRow("Ver1 not a number") << 2 << "ver1" << "1a"
        << QStringList{"FW version [Ver1] value error."} << false;
    QTest::newRow("Ver2 above 255 would not fit its byte") << 2 << "ver2" << "300"
        << QStringList{"FW version [Ver2] value error."} << false;
    // 255 is the not-set value itself, so it is accepted without a message and stored as 255, the
    // same result as a refused value.
    QTest::newRow("Ver1 255 counts as not set") << 2 << "ver1" << "255" << QStringList{} << false;
}

void TestFwTree::apply()
{
    QFETCH(int, level);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QStringList, messages);
    QFETCH(bool, focusName);
    BoardTree tree;
    ScriptedPrompts prompts;
    const SampleTree s = buildSampleTree(tree, QDir::tempPath());
    BoardNode *node = level == 0 ? s.mainBoard : s.inputItem;
    BoardForm f = showNode(tree, node);
    const QByteArray oldName = node->data.name;
    // Every other field gets a valid value, so the checks below can tell a refused field from a
    // stored one. For example, "2B" is stored as 0x2B.
    f.solution = "2B";
    f.ver1 = "9";
    f.ver2 = "8";
    f.specialCode = "BEEF";
    if (field == "name")
        f.name = value;
    else if (field == "solution")
        f.solution = value;
    else if (field == "specialCode")
        f.specialCode = value;
    else if (field == "ver1")
        f.ver1 = value;
    else if (field == "ver2")
        f.ver2 = value;
    QCOMPARE(applyForm(tree, node, f, prompts), focusName);
    QCOMPARE(prompts.texts(), messages);
    const BoardNodeData &d = node->data;
    // A refused field takes its not-set value; the others are stored all the same.
    QCOMPARE(d.Solution, quint8(field == "solution" ? 255 : 0x2B));
    QCOMPARE(d.SpecialCode, field == "specialCode" ? QByteArray() : fromHex("BEEF"));
    QCOMPARE(d.Ver1, quint8(field == "ver1" ? 255 : 9));
    QCOMPARE(d.Ver2, quint8(field == "ver2" ? 255 : 8));
    // An emptied name is stored empty, while a clashing name leaves the old name in place.
    if (field == "name")
        QCOMPARE(d.name, value.isEmpty() ? QByteArray() : oldName);
}

// Fields that the form disables at a level are still written back as shown. The processor takes
// its board's PCB type and quantity, plus a solution of 255 from its empty field, and the item
// takes the type values shown from its ancestors.
void TestFwTree::applyStoresDisabledFieldsAsShown()
{
    BoardTree tree;
    ScriptedPrompts prompts;
    const SampleTree s = buildSampleTree(tree, QDir::tempPath());
    applyForm(tree, s.mcu51, showNode(tree, s.mcu51), prompts);
    QCOMPARE(s.mcu51->data.PCBType, quint8(5));
    QCOMPARE(s.mcu51->data.Quantity, quint8(2));
    QCOMPARE(s.mcu51->data.Solution, quint8(255));
    applyForm(tree, s.inputItem, showNode(tree, s.inputItem), prompts);
    QCOMPARE(s.inputItem->data.PCBType, quint8(5));
    QCOMPARE(s.inputItem->data.MCUType, quint8(2));
    // None of these applies raises a message.
    QVERIFY(prompts.shown.isEmpty());
}

// A second board with PCB type 0 is reported on each apply of either board, yet the value is still
// stored.
void TestFwTree::twoMainBoards()
{
    BoardTree tree;
    ScriptedPrompts prompts;
    const SampleTree s = buildSampleTree(tree, QDir::tempPath());
    BoardForm f = showNode(tree, s.inputBoard);
    f.pcbType = 1; // "0": a second main board
    applyForm(tree, s.inputBoard, f, prompts);
    applyForm(tree, s.mainBoard, showNode(tree, s.mainBoard), prompts);
    QCOMPARE(prompts.texts(),
             QStringList(2, "Only one main board is allowed in the list, please check."));
    QCOMPARE(s.inputBoard->data.PCBType, quint8(0)); // stored all the same
}

void TestFwTree::bifFixtureLoads()
{
    BoardTree tree;
    // tree.bif.hex holds 8 records, one per node in depth-first order. Each node is summarised as
    // its level, its caption and + or - for its checked state.
    const BifRead r = readBif(fixtureBytes("tree.bif.hex"), tree);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.records, 8);
    QStringList shape;
    for (BoardNode *n : tree.nodes())
        shape << QStringLiteral("%1%2%3").arg(n->level()).arg(n->caption).arg(n->checked ? "+" : "-");
    QCOMPARE(shape, QStringList({"0Main+", "1ARM+", "2Main+", "0Input+", "1MCU51-", "2In_v2-",
                                 "2In_v3+", "0Output-"}));
    // After a load the first node is selected.
    QCOMPARE(tree.selected(), tree.nodeAt(0));
    // nodeAt follows the same depth-first order: 2 is the Main item, 5 is In_v2 and 7 is Output.
    const BoardNodeData &main = tree.nodeAt(2)->data;
    QCOMPARE(main.PCBType, quint8(0)); // copied in by an earlier merge
    QCOMPARE(main.Quantity, quint8(1));
    QCOMPARE(main.MCUType, quint8(3));
    QCOMPARE(main.Solution, quint8(0x1A));
    QCOMPARE(main.PCBVersion, quint8('B'));
    QCOMPARE(main.PCB_Ver_From, quint8('A'));
    QCOMPARE(main.PCB_Ver_To, quint8('C'));
    QCOMPARE(main.IncludeBI, quint8(1));
    QCOMPARE(main.DefaultFW, quint8(1));
    QCOMPARE(main.Ver1, quint8(1));
    QCOMPARE(main.Ver2, quint8(7));
    // The file keeps the special code as raw bytes, which the report shows as four-digit groups
    // joined by ';', as in 00A1;1F00.
    QCOMPARE(main.SpecialCode, fromHex("00A11F00"));
    QCOMPARE(main.FWFile, QStringLiteral("main.bin"));
    const BoardNodeData &v2 = tree.nodeAt(5)->data;
    // Holds 255, the value a new node starts with.
    QCOMPARE(v2.PCBType, quint8(255));
    QCOMPARE(v2.OverwriteSC, quint8(1));
    QVERIFY(v2.SpecialCode.isEmpty());
    QCOMPARE(tree.nodeAt(7)->data.Quantity, quint8(4));
}

void TestFwTree::bifRoundTripIsByteExact()
{
    // Reading and rewriting the fixture must give the same bytes. Comparing hex strings makes a
    // failure show where the bytes differ.
    const QByteArray file = fixtureBytes("tree.bif.hex");
    BoardTree tree;
    QVERIFY(readBif(file, tree).ok);
    const BifWrite w = writeBif(tree);
    QVERIFY(w.ok);
    QCOMPARE(toHex(w.bytes), toHex(file));
}

void TestFwTree::bifSaveOfBuiltTree()
{
    // Round trip of a built tree with an unchecked processor and a non-ASCII firmware path,
    // comparing every stored field node by node.
    BoardTree tree;
    const SampleTree s = buildSampleTree(tree, QDir::tempPath());
    s.mcu51->checked = false;
    s.inputItem->data.FWFile = QString::fromUtf8("/tmp/ünïcode/input.bin");
    const BifWrite w = writeBif(tree);
    QVERIFY(w.ok);
    BoardTree back;
    QVERIFY(readBif(w.bytes, back).ok);
    const QList<BoardNode *> a = tree.nodes(), b = back.nodes();
    QCOMPARE(b.size(), a.size());
    for (int i = 0; i < a.size(); ++i) {
        QCOMPARE(b[i]->level(), a[i]->level());
        QCOMPARE(b[i]->caption, a[i]->caption);
        QCOMPARE(b[i]->checked, a[i]->checked);
        const BoardNodeData &x = a[i]->data, &y = b[i]->data;
        QCOMPARE(y.name, x.name);
        QCOMPARE(y.PCBType, x.PCBType);
        QCOMPARE(y.Quantity, x.Quantity);
        QCOMPARE(y.MCUType, x.MCUType);
        QCOMPARE(y.Solution, x.Solution);
        QCOMPARE(y.PCBVersion, x.PCBVersion);
        QCOMPARE(y.PCB_Ver_From, x.PCB_Ver_From);
        QCOMPARE(y.PCB_Ver_To, x.PCB_Ver_To);
        QCOMPARE(y.IncludeBI, x.IncludeBI);
        QCOMPARE(y.OverwriteSC, x.OverwriteSC);
        QCOMPARE(y.DefaultFW, x.DefaultFW);
        QCOMPARE(y.SpecialCode, x.SpecialCode);
        QCOMPARE(y.Ver1, x.Ver1);
        QCOMPARE(y.Ver2, x.Ver2);
        QCOMPARE(y.FWFile, x.FWFile);
    }

    // A path the record cannot hold in full is refused rather than cut.
    s.inputItem->data.FWFile = "/" + QString(300, 'p');
    const BifWrite longPath = writeBif(tree);
    QVERIFY(!longPath.ok);
    // The error names the refused node by its caption in brackets.
    QVERIFY(longPath.error.contains("[Input]"));
}

void TestFwTree::damagedBif_data()
{
    // Each row damages the fixture in one place, and the error must start with the number of the
    // record where reading stops.
    const QByteArray file = fixtureBytes("tree.bif.hex");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fault");
    QTest::newRow("cut inside the first record") << file.left(200) << "record 1 ";
    // A record group: record, separator, BaseData, separator, block, separator.
    const auto groupSize = [&](int at) { return 342 + 4 + 16 + 4 + quint8(file[at + 354]) + 4; };
    // second and third are the offsets where the second and third groups start.
    const int second = groupSize(0);
    const int third = second + groupSize(second);
    QTest::newRow("cut inside the third record") << file.left(third + 10) << "record 3 ";
    // Cutting 6 bytes before the third group removes the second group's 4-byte closing separator
    // and the last 2 bytes of its block.
    QTest::newRow("cut inside the second block") << file.left(third - 6) << "record 2 ";
    // Dropping the last 2 bytes leaves the eighth group's final separator incomplete.
    QTest::newRow("last separator missing") << file.left(file.size() - 2) << "record 8 ";
    QByteArray firstLevel = file;
    // The first byte of a record is its level, and the first node has to be at level 0.
    firstLevel[0] = 1;
    QTest::newRow("first node below the top") << firstLevel << "record 1 ";
    QByteArray deep = file;
    deep[second] = 3;
    // Levels above 2 are refused.
    QTest::newRow("level 3") << deep << "record 2 ";
    QByteArray jump = file;
    // The level may grow by at most one from the node before it, so an item cannot sit directly
    // under a board.
    jump[second] = 2;
    QTest::newRow("item right under a board") << jump << "record 2 ";
    QByteArray longBlock = file;
    // Sets the first group's block length to 0xFF, which the reader must refuse at record 1.
    longBlock[342 + 4 + 8] = char(0xFF);
    QTest::newRow("block length past the end") << longBlock << "record 1 ";
    QTest::newRow("random bytes") << QByteArray(2000, '\x5A') << "record 1 ";
}

void TestFwTree::damagedBif()
{
    // A failed read must leave the tree that is already loaded, and its selection, as they were.
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fault);
    BoardTree tree;
    ScriptedPrompts prompts;
    const SampleTree s = buildSampleTree(tree, QDir::tempPath());
    tree.select(s.mcu51);
    const int before = tree.count();
    const BifRead r = readBif(bytes, tree);
    QVERIFY(!r.ok);
    QVERIFY2(r.error.startsWith(fault), qPrintable(r.error));
    QCOMPARE(tree.count(), before);
    QCOMPARE(tree.selected(), s.mcu51);
}

QTEST_GUILESS_MAIN(TestFwTree)
#include "tst_fwtree.moc"
