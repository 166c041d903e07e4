// The legacy ".fw" file without a matrix: its walk over intact and damaged
// files, the upgrade tree it gives, the tree's failure marks, and the legacy
// merge's version fields and file name.
#include "boardtree.h"
#include "legacyfw.h"
#include "legacymerge.h"
#include "messagepane.h"
#include "partformat.h"
#include "scriptedprompts.h"
#include "unitpackage.h"
#include "upgradetree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray sampleFile()
{
    // Ten blocks: main with a 300-byte image, slave with 40, then input cards 1-8 with 100 bytes
    // each. Each block is a 143-byte header followed by its image, so the slave block starts at
    // 443.
    QByteArray f = LegacyFw::makeBlock(LegacyFw::Main, 0, 1, 5, testImage(300, 1));
    f += LegacyFw::makeBlock(LegacyFw::Slave, 0, 1, 2, testImage(40, 2));
    for (int card = 1; card <= 8; ++card)
        f += LegacyFw::makeBlock(LegacyFw::InputCard, card, 2, 0, testImage(100, 2 + card));
    return f;
}

// Indents each caption by its node's level in blanks and appends " [ ]" to unchecked nodes.
QStringList captions(const BoardTree &tree)
{
    QStringList out;
    for (const BoardNode *n : tree.nodes())
        out << QString(n->level(), QLatin1Char(' ')) + n->caption + (n->checked ? QString() : QStringLiteral(" [ ]"));
    return out;
}

} // namespace

class TestLegacyFw : public QObject {
    Q_OBJECT
private slots:
    void walk_data();
    void walk();
    void blocksRoundTrip();
    void treeFromFile();
    void marksFindTheirBoard();
    void versionFields_data();
    void versionFields();
    void mergedFileName();
};

void TestLegacyFw::walk_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<qsizetype>("damagedAt"); // -1: intact
    const QByteArray good = sampleFile();
    // Offset of the slave's block: the main block's 143-byte header plus its 300-byte image.
    const qsizetype second = 143 + 300;
    QByteArray badChecksum = good;
    // Byte 130 lies inside the slave's 143-byte header. The walk keeps the main block and reports
    // damage at 443.
    badChecksum[second + 130] = char(badChecksum[second + 130] + 1);
    QByteArray longImage = good.left(second + 143 + 40);
    longImage[second + 141] = char(0x80); // 40 bytes become 2 GiB and 40
    // The header checksum is recomputed over the changed header, so only the image length running
    // past the file's end can reveal the damage.
    longImage[second + 142] = char(headerChecksum(longImage.mid(second, 143)));
    QTest::newRow("intact") << good << 10 << qsizetype(-1);
    QTest::newRow("empty") << QByteArray() << 0 << qsizetype(-1);
    QTest::newRow("header checksum wrong in the middle") << badChecksum << 1 << second;
    // The file ends 100 bytes into the slave's header.
    QTest::newRow("ends inside a header") << good.left(second + 100) << 1 << second;
    // The file ends one byte short of the slave's 40-byte image.
    QTest::newRow("image runs past the end") << good.left(second + 143 + 39) << 1 << second;
    QTest::newRow("length field past the end, checksum right") << longImage << 1 << second;
}

void TestLegacyFw::walk()
{
    QFETCH(QByteArray, file);
    QFETCH(int, blocks);
    QFETCH(qsizetype, damagedAt);
    const LegacyFw::Walk w = LegacyFw::walk(file);
    QCOMPARE(w.blocks.size(), blocks);
    QCOMPARE(w.damaged, damagedAt >= 0);
    QCOMPARE(w.damagedAt, damagedAt);
    // A fault text must be present exactly when the walk is damaged.
    QCOMPARE(w.fault.isEmpty(), damagedAt < 0);
}

void TestLegacyFw::blocksRoundTrip()
{
    const QByteArray file = sampleFile();
    const LegacyFw::Walk w = LegacyFw::walk(file);
    const LegacyFw::Block &main = w.blocks[0];
    QCOMPARE(main.slot(), int(LegacyFw::Main));
    QCOMPARE(int(main.header.command), 1);
    QCOMPARE(int(main.header.p1), 1);
    QCOMPARE(int(main.header.group), 0x20);
    QCOMPARE(main.plainImage(file), testImage(300, 1));
    QVERIFY(file.mid(main.imageOffset, 300) != testImage(300, 1)); // stored scrambled
    const LegacyFw::Block &input3 = w.blocks[4];
    QCOMPARE(input3.slot(), int(LegacyFw::InputCard));
    QCOMPARE(input3.card(), 3);
    QCOMPARE(int(input3.header.p3), 2);
    // bytes() covers the header and the image together: 143 + 100 for an input card.
    QCOMPARE(input3.bytes(file), file.mid(input3.offset, 143 + 100));
}

void TestLegacyFw::treeFromFile()
{
    BoardTree tree;
    const QStringList saved = UpgradeTree::buildFromLegacy(tree, sampleFile());
    QStringList expected{"MAIN", "SLAVE", "INPUT"};
    for (int card = 1; card <= 8; ++card)
        expected << QStringLiteral(" INPUT%1").arg(card);
    QCOMPARE(captions(tree), expected);
    // The saved list has one entry per tree node: MAIN, SLAVE, the INPUT parent and its eight
    // cards make 11.
    QCOMPARE(saved.size(), 11);
    // Index 5 in display order follows MAIN, SLAVE, INPUT, INPUT1 and INPUT2.
    QCOMPARE(tree.nodeAt(5)->data.PCBType, quint8(2)); // INPUT3: the instance number
    // The INPUT parent carries PCB type 5, the value passed when the main block was made.
    QCOMPARE(tree.topLevel(2)->data.PCBType, quint8(5));

    // Cut at a damaged header: what came before it is listed.
    QByteArray cut = sampleFile();
    // Overwrites byte 5 of the slave's header. The walk stops there, and only the main block
    // reaches the tree.
    cut[143 + 300 + 5] = 'x';
    LegacyFw::Walk walk;
    UpgradeTree::buildFromLegacy(tree, cut, &walk);
    QCOMPARE(captions(tree), QStringList{"MAIN"});
    QVERIFY(walk.damaged);

    // An empty file changes nothing.
    UpgradeTree::buildFromLegacy(tree, QByteArray());
    QCOMPARE(captions(tree), QStringList{"MAIN"});
}

void TestLegacyFw::marksFindTheirBoard()
{
    BoardTree tree;
    const QStringList saved = UpgradeTree::buildFromLegacy(tree, sampleFile());
    QVERIFY(UpgradeTree::markFailed(tree, "FMFail", UpgradeTree::markParam(2, 5)));
    // A second mark with the same parameter is appended after the first, in the order the marks
    // were given.
    QVERIFY(UpgradeTree::markFailed(tree, "BIFail", UpgradeTree::markParam(2, 5)));
    QVERIFY(UpgradeTree::markFailed(tree, "FMFail", UpgradeTree::markParam(0xFFFF, 1))); // no instance
    QVERIFY(UpgradeTree::markFailed(tree, "FMFail", 0));
    // Parameters that find no board return false and mark nothing.
    QVERIFY(!UpgradeTree::markFailed(tree, "FMFail", UpgradeTree::markParam(0, 6)));
    QVERIFY(!UpgradeTree::markFailed(tree, "FMFail", UpgradeTree::markParam(8, 5)));
    QCOMPARE(UpgradeTree::markedCaptions(tree),
             (QStringList{"MAIN ->FMFail", "SLAVE ->FMFail", "INPUT3 ->FMFail ->BIFail"}));

    // Unchecks every card without a mark. MAIN, SLAVE and the INPUT parent stay checked, as the
    // expected list shows.
    UpgradeTree::checkFailedOnly(tree);
    QStringList expected{"MAIN ->FMFail", "SLAVE ->FMFail", "INPUT"};
    for (int card = 1; card <= 8; ++card)
        expected << (card == 3 ? QStringLiteral(" INPUT3 ->FMFail ->BIFail") : QStringLiteral(" INPUT%1 [ ]").arg(card));
    QCOMPARE(captions(tree), expected);

    // Putting the saved captions back removes every mark.
    UpgradeTree::restoreCaptions(tree, saved);
    QVERIFY(UpgradeTree::markedCaptions(tree).isEmpty());
    // Only "slot9" is returned as unmatched, so " input " is matched despite its case and blanks.
    QCOMPARE(UpgradeTree::checkByCaptions(tree, {" input ", "slot9"}), QStringList{"slot9"});
    QCOMPARE(captions(tree).filter("[ ]").size(), 2);
}

void TestLegacyFw::versionFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("byte");
    // Rows: an empty field gives 0; leading zeros are ignored; values above 255 become 255; only
    // the first three characters are read ("12345" gives 123); a non-digit gives 0.
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("plain") << "7" << 7;
    QTest::newRow("leading zeros") << "007" << 7;
    QTest::newRow("too big") << "300" << 255;
    QTest::newRow("first three characters only") << "12345" << 123;
    QTest::newRow("not a number") << "1a" << 0;
}

void TestLegacyFw::versionFields()
{
    QFETCH(QString, field);
    QFETCH(int, byte);
    QCOMPARE(int(LegacyMerge::versionByte(field)), byte);
}

void TestLegacyFw::mergedFileName()
{
    QTemporaryDir dir;
    const QString image = dir.filePath("main.bin");
    {
        QFile f(image);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(testImage(64, 9));
    }
    LegacyMerge::Fields fields;
    fields.bySlot[LegacyFw::Main].path = image;
    // Only the main slot has an image. ver1 "1" and ver2 "5" appear as "1.05" in both the file
    // name and the pane.
    fields.bySlot[LegacyFw::Main].ver1 = "1";
    fields.bySlot[LegacyFw::Main].ver2 = "5";
    fields.programFolder = dir.path() + "/";
    ScriptedPrompts prompts;
    StringListPane pane;
    const LegacyMerge::Outcome out = LegacyMerge::merge(fields, prompts, pane);
    QCOMPARE(out.status, LegacyMerge::Outcome::Saved);
    QCOMPARE(out.path, dir.path() + "/MERGEDFW MAIN1.05.FW");
    QCOMPARE(pane.lines, (QStringList{"Main MCU firmware: " + image + " loaded", "Main MCU firmware merged, ver1.05", "",
                                      "Firmware merged complete, save to file: ", out.path}));

    // Nothing to merge: nothing said, nothing written.
    LegacyMerge::Fields none;
    none.programFolder = dir.path() + "/";
    StringListPane quiet;
    QCOMPARE(LegacyMerge::merge(none, prompts, quiet).status, LegacyMerge::Outcome::NothingMerged);
    QVERIFY(quiet.lines.isEmpty());
}

QTEST_GUILESS_MAIN(TestLegacyFw)
#include "tst_legacyfw.moc"
