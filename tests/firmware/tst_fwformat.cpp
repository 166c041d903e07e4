// Byte layouts of the package and board-information formats, checked against
// fixtures written by an encoder of their own (fixtures/make_fixtures.py).
#include "boardinfoblock.h"
#include "boardrecords.h"
#include "fwfixtures.h"
#include "hex.h"
#include "package.h"
#include "partformat.h"
#include "specialcode.h"

#include <QRandomGenerator>
#include <QTest>

class TestFwFormat : public QObject {
    Q_OBJECT
private slots:
    void blockChecksumWorkedExample();
    void specialCodeText_data();
    void specialCodeText();
    void specialCodeToTextOfBytes_data();
    void specialCodeToTextOfBytes();
    void damagedBlocks_data();
    void damagedBlocks();
    void replaceBlockEntry_data();
    void replaceBlockEntry();
    void headerTarget_data();
    void headerTarget();
    void scramblingByPosition();
    void writerMatchesFixture();
    void walkFixture();
    void partWithoutImage();
    void brokenPackages_data();
    void brokenPackages();
    void randomBytesNeverReadOutOfBounds();
    void boardRecords();
    void boardInfoLines_data();
    void boardInfoLines();
};

// Block used as the worked example: the assertions below read it as version 1 and checksum 0xA9,
// with one board (PCBType 5, Quantity 2, name "A") and a special-code entry with no bytes.
static const char *A9Block = "01 A9 07 01 05 02 02 41 00 02 02";

void TestFwFormat::blockChecksumWorkedExample()
{
    QByteArray block = fromHex(A9Block);
    QVERIFY(blockChecksumOk(block));
    // Byte 1 is the checksum slot. Zeroing it and calling writeBlockChecksum must give 0xA9 again,
    // so writer and checker agree on the same sum.
    block[1] = 0;
    writeBlockChecksum(block);
    QCOMPARE(quint8(block[1]), quint8(0xA9));

    const BoardInfoParse p = ParseBoardInfoBlock(block, 1);
    QVERIFY(p.intact);
    QCOMPARE(p.boardCount, 1);
    QCOMPARE(p.version, quint8(1));
    QCOMPARE(p.checksum, quint8(0xA9));
    QCOMPARE(p.entry.PCBType, quint8(5));
    QCOMPARE(p.entry.Quantity, quint8(2));
    QCOMPARE(p.entry.name, QByteArray("A"));
    QVERIFY(p.hasSpecialCode);
    QCOMPARE(p.specialCodeText, QString());
    // The builder given the same board and an empty code must reproduce the fixture byte for byte,
    // the empty special-code entry included.
    QCOMPARE(buildBoardInfoBlock({BoardEntry{5, 2, "A"}}, {}), fromHex(A9Block));
    // An empty input gives boardCount -1, unlike a damaged block, which reports how many boards it
    // got through.
    QCOMPARE(ParseBoardInfoBlock({}, 1).boardCount, -1);
}

void TestFwFormat::specialCodeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("bytes");
    // Text is pieces of exactly four hex digits joined by ";". The count is the number of bytes,
    // two per piece, and -1 on any malformed piece.
    QTest::newRow("two codes") << "00A1;1F00" << 4 << "00 A1 1F 00";
    QTest::newRow("empty") << "" << 0 << "";
    QTest::newRow("lower case") << "00a1" << 2 << "00 A1";
    QTest::newRow("short piece") << "00A1;1F0" << -1 << "";
    QTest::newRow("trailing separator") << "00A1;" << -1 << "";
    QTest::newRow("not hex") << "00G1" << -1 << "";
    QTest::newRow("long piece") << "00A10" << -1 << "";
    // A leading sign makes the piece fail even though it is four characters long; only hex digits
    // are accepted.
    QTest::newRow("sign") << "+0A1" << -1 << "";
}

void TestFwFormat::specialCodeText()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, bytes);
    // Preloaded with junk so the test proves the output is overwritten: emptied on failure, not
    // left stale.
    QByteArray out("stale");
    QCOMPARE(SpecialCodeFromText(text, &out), count);
    QCOMPARE(out, fromHex(bytes));
    // Only accepted text round-trips, and it comes back upper case ("00a1" gives "00A1").
    if (count >= 0)
        QCOMPARE(SpecialCodeToText(out), text.toUpper());
}

void TestFwFormat::specialCodeToTextOfBytes_data()
{
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QString>("text");
    // Each pair of bytes becomes one four-digit piece, and pieces are joined by ";".
    QTest::newRow("0x12 0x34") << "12 34" << "1234";
    QTest::newRow("none") << "" << "";
    QTest::newRow("worked example") << "00 A1 1F 00" << "00A1;1F00";
    // An odd count comes from a damaged board: its last byte is still shown.
    QTest::newRow("odd count") << "12 34 56" << "1234;56";
}

void TestFwFormat::specialCodeToTextOfBytes()
{
    QFETCH(QString, bytes);
    QFETCH(QString, text);
    QCOMPARE(SpecialCodeToText(fromHex(bytes)), text);
}

void TestFwFormat::damagedBlocks_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<int>("count");
    // The framing column is true when ReplaceBlockEntry can still step from entry to entry, even
    // though ParseBoardInfoBlock rejects the block.
    QTest::addColumn<bool>("framing"); // entries themselves still walkable
    QTest::newRow("only the version byte") << "01" << 0 << false;
    // Without this check a zero-length entry would make the walk loop forever on the same offset.
    QTest::newRow("entry length 0 would never advance") << "01 00 00 01" << 0 << false;
    QTest::newRow("entry length 1") << "01 00 01 01 02 02" << 0 << false;
    QTest::newRow("entry past the end") << "01 00 09 01 05 02 02 41 00" << 0 << false;
    QTest::newRow("name past its entry") << "01 00 06 01 05 02 09 41" << 1 << true;
    // The first entry is complete, so one board is counted, but the trailing lone byte breaks
    // framing.
    QTest::newRow("half an entry header at the end") << "01 A9 07 01 05 02 02 41 00 02" << 1 << false;
}

void TestFwFormat::damagedBlocks()
{
    QFETCH(QString, block);
    QFETCH(int, count);
    const BoardInfoParse p = ParseBoardInfoBlock(fromHex(block), 1);
    // Every damaged block must be flagged as not intact and must carry a fault text.
    QVERIFY(!p.intact);
    QVERIFY(!p.fault.isEmpty());
    QCOMPARE(p.boardCount, count);
    QFETCH(bool, framing);
    // ReplaceBlockEntry returns an empty array when it cannot frame the entries, and real output
    // otherwise.
    QCOMPARE(ReplaceBlockEntry(fromHex(block), 2, fromHex("04 02 AB CD")).isEmpty(), !framing);
}

void TestFwFormat::replaceBlockEntry_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("entry");
    // The expected bytes write "xx" for the checksum, which the test checks separately through
    // blockChecksumOk.
    QTest::addColumn<QString>("expected"); // without checksum byte
    QTest::newRow("special code at the end")
        << A9Block << 2 << "04 02 AB CD" << "01 xx 07 01 05 02 02 41 00 04 02 AB CD";
    // The type-2 entries form one run at the front. The whole run is replaced by the single new
    // entry in its place, and the board entry after it stays.
    QTest::newRow("special code in the middle, runs of it dropped")
        << "01 00 02 02 04 02 11 22 07 01 05 02 02 41 00" << 2 << "04 02 AB CD"
        << "01 xx 04 02 AB CD 07 01 05 02 02 41 00";
    // Only the first run of type-1 entries is replaced. The type-1 entry that follows a different
    // entry survives unchanged.
    QTest::newRow("board entries replaced, later ones kept")
        << "01 00 07 01 05 02 02 41 00 07 01 06 01 02 42 00 02 02 07 01 07 01 02 43 00" << 1
        << "07 01 01 01 02 5A 00" << "01 xx 07 01 01 01 02 5A 00 02 02 07 01 07 01 02 43 00";
    // With no entry of the type, the new entry goes after the existing ones.
    QTest::newRow("no entry of the type: appended")
        << "01 00 07 01 05 02 02 41 00" << 2 << "04 02 AB CD" << "01 xx 07 01 05 02 02 41 00 04 02 AB CD";
}

void TestFwFormat::replaceBlockEntry()
{
    QFETCH(QString, block);
    QFETCH(int, type);
    QFETCH(QString, entry);
    QFETCH(QString, expected);
    const QByteArray out = ReplaceBlockEntry(fromHex(block), quint8(type), fromHex(entry));
    QVERIFY(blockChecksumOk(out));
    QByteArray withoutSum = out;
    // The checksum byte is zeroed so the rest of the block can be compared with the table, where
    // "xx" becomes "00".
    withoutSum[1] = 0;
    QCOMPARE(toHex(withoutSum), toHex(fromHex(QString(expected).replace("xx", "00"))));
}

void TestFwFormat::headerTarget_data()
{
    QTest::addColumn<int>("pcbType");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("p1");
    // The main board (PCBType 0) gets command 1 and p1 = 1. Any other type gets command 2 and p1
    // equal to its PCBType, as with 5 and 32.
    QTest::newRow("main board") << 0 << 1 << 1;
    QTest::newRow("input board") << 5 << 2 << 5;
    QTest::newRow("type 32") << 32 << 2 << 32;
}

void TestFwFormat::headerTarget()
{
    QFETCH(int, pcbType);
    QFETCH(int, command);
    QFETCH(int, p1);
    PartSource src;
    src.base.PCBType = quint8(pcbType);
    src.record.Ver1 = 3;
    src.record.Ver2 = 9;
    // A seven-byte image lets the test find the image length 7 in the header.
    src.image = QByteArray(7, 'x');
    src.block = buildBoardInfoBlock({BoardEntry{quint8(pcbType), 1, "B"}}, {});
    const QByteArray part = writePartBlock(src);
    // Offset 128 holds the fixed byte 0x20, and offset 129 holds the command.
    QCOMPARE(quint8(part[128]), quint8(0x20));
    QCOMPARE(int(quint8(part[129])), command);
    // p1 is little-endian: the low byte sits at offset 130.
    QCOMPARE(int(quint8(part[130]) | quint8(part[131]) << 8), p1);
    // Offsets 132..141 hold p2 = 0, Ver1 = 3 and Ver2 = 9 as 16-bit little-endian values, then the
    // 32-bit image length 7.
    QCOMPARE(toHex(part.mid(132, 10)), QStringLiteral("00 00 03 00 09 00 07 00 00 00"));
    QVERIFY(headerChecksumOk(part));
    int sum = 0;
    // The header checksum makes every byte of the header add up to 0 modulo 256, checked here
    // independently of headerChecksumOk.
    for (int i = 0; i < PartLayout::HeaderSize; ++i)
        sum += quint8(part[i]);
    QCOMPARE(sum % 256, 0);
}

void TestFwFormat::scramblingByPosition()
{
    const QByteArray plain = fixtureBytes("image_plain.hex");
    const QByteArray scrambled = fixtureBytes("image_scrambled.hex");
    QCOMPARE(ScrambleImage(plain), scrambled);
    QCOMPARE(UnscrambleImage(scrambled), plain);

    // 33 equal bytes: the scrambled values repeat after 32 positions but differ between
    // neighbouring positions. The scrambling therefore depends on the position modulo 32, not only
    // on the byte.
    const QByteArray same(33, '\x5A');
    const QByteArray s = ScrambleImage(same);
    QCOMPARE(s[0], s[32]);
    QVERIFY(s[0] != s[1]);
    // Every byte value survives the round trip at every key position.
    QByteArray all(256 * 32, '\0');
    for (int i = 0; i < all.size(); ++i)
        all[i] = char(i / 32);
    QCOMPARE(UnscrambleImage(ScrambleImage(all)), all);
}

// The main part has no image. Its block lists three boards and the special code 00A1;1F00,
// matching what the fixture encoder wrote.
static PartSource fixtureMainPart()
{
    PartSource p;
    p.record.level = 2;
    p.record.absoluteIndex = 2;
    p.record.parentIndex = 1;
    p.record.checked = 1;
    p.record.boardName = "Main";
    p.record.mcuName = "ARM";
    p.record.IncludeBI = 1;
    p.record.DefaultFW = 1;
    p.record.Ver1 = 1;
    p.record.Ver2 = 7;
    p.record.fwFile = "C:\\fw\\main.bin";
    p.base.PCBType = 0;
    p.base.MCUType = 3;
    p.base.Solution = 0x1A;
    p.base.PCBVersion = 'B';
    p.base.PCB_Ver_From = 'A';
    p.base.PCB_Ver_To = 'C';
    p.block = buildBoardInfoBlock({{0, 1, "Main"}, {5, 2, "Input"}, {6, 4, "Output"}},
                                  fromHex("00 A1 1F 00"));
    return p;
}

// The input part carries the plain fixture image and OverwriteSC, and its block names the board
// differently from the record.
static PartSource fixtureInputPart()
{
    PartSource p;
    p.record.level = 2;
    p.record.absoluteIndex = 5;
    p.record.parentIndex = 4;
    p.record.checked = 1;
    p.record.boardName = "Input";
    p.record.mcuName = "MCU51";
    p.record.OverwriteSC = 1;
    p.record.Ver1 = 2;
    p.record.Ver2 = 12;
    p.record.fwFile = "/home/u/in.bin";
    p.base.PCBType = 5;
    p.base.MCUType = 2;
    p.base.Solution = 0x03;
    p.base.PCBVersion = 'A';
    p.base.PCB_Ver_From = 'A';
    p.base.PCB_Ver_To = 'A';
    p.block = buildBoardInfoBlock({{5, 2, "In_v2"}}, {});
    p.image = fixtureBytes("image_plain.hex");
    return p;
}

void TestFwFormat::writerMatchesFixture()
{
    // Parts are written back to back with nothing between them, so two writer calls concatenated
    // must equal the two-part fixture.
    const QByteArray written = writePartBlock(fixtureMainPart()) + writePartBlock(fixtureInputPart());
    QCOMPARE(toHex(written), toHex(fixtureBytes("two_parts.fw2.hex")));
}

void TestFwFormat::walkFixture()
{
    const QByteArray pkg = fixtureBytes("two_parts.fw2.hex");
    // Part number -1 walks the whole package. The count is then the number of parts read.
    const PackageRead all = ReadPackagePart(pkg, -1);
    QVERIFY(all.ok);
    QCOMPARE(all.count, 2);

    QList<PartSource> expected{fixtureMainPart(), fixtureInputPart()};
    for (int n = 1; n <= 2; ++n) {
        // Asking for part n walks up to it, so count equals n on success.
        const PackageRead r = ReadPackagePart(pkg, n);
        QVERIFY(r.ok);
        QCOMPARE(r.count, n);
        const PartSource &e = expected[n - 1];
        const PackagePart &p = r.part;
        QCOMPARE(p.header.text1, PartLayout::HeaderText1);
        QCOMPARE(p.header.text2, PartLayout::HeaderText2);
        QCOMPARE(p.header.imageLength, quint32(e.image.size()));
        QCOMPARE(p.header.ver1(), e.record.Ver1);
        QCOMPARE(p.header.ver2(), e.record.Ver2);
        QCOMPARE(p.header.p2, quint16(0));
        QCOMPARE(p.record.level, e.record.level);
        QCOMPARE(p.record.absoluteIndex, e.record.absoluteIndex);
        QCOMPARE(p.record.parentIndex, e.record.parentIndex);
        QCOMPARE(p.record.checked, e.record.checked);
        QCOMPARE(p.record.boardName, e.record.boardName);
        QCOMPARE(p.record.mcuName, e.record.mcuName);
        QCOMPARE(p.record.fwFile, e.record.fwFile);
        QCOMPARE(p.block, e.block);
        QCOMPARE(p.image, e.image);
        const PartSummary &s = p.summary;
        QCOMPARE(s.PCBType, e.base.PCBType);
        QCOMPARE(s.MCUType, e.base.MCUType);
        QCOMPARE(s.Solution, e.base.Solution);
        QCOMPARE(s.PCBVersion, e.base.PCBVersion);
        QCOMPARE(s.PCB_Ver_From, e.base.PCB_Ver_From);
        QCOMPARE(s.PCB_Ver_To, e.base.PCB_Ver_To);
        QCOMPARE(s.IncludeBI, e.record.IncludeBI);
        QCOMPARE(s.OverwriteSC, e.record.OverwriteSC);
        QCOMPARE(s.DefaultFW, e.record.DefaultFW);
        QCOMPARE(s.Ver1, e.record.Ver1);
        QCOMPARE(s.Ver2, e.record.Ver2);
        QCOMPARE(s.specialCodeText, n == 1 ? QStringLiteral("00A1;1F00") : QString());
    }
    // Only the part asked for is unscrambled.
    QVERIFY(ReadPackagePart(pkg, 2, false).part.image.isEmpty());
    // An abort flag that is already set stops the walk before any part is counted.
    bool abort = true;
    QCOMPARE(ReadPackagePart(pkg, -1, false, &abort).count, 0);
}

void TestFwFormat::partWithoutImage()
{
    const QByteArray pkg = fixtureBytes("two_parts.fw2.hex");
    const PackageRead first = ReadPackagePart(pkg, 1);
    // The block length is read from the part, because the size of the block varies with its
    // entries.
    const qsizetype blockLength = first.part.base.blockLength;
    QCOMPARE(first.part.header.imageLength, quint32(0));
    // A part without an image is the 143-byte header, the 342-byte record, 16 bytes that carry the
    // block length, the block itself and a 16-byte trailer.
    QCOMPARE(first.part.size, 143 + 342 + 16 + blockLength + 16);
    // The second part starts right where the first one ends.
    QCOMPARE(ReadPackagePart(pkg, 2).part.offset, first.part.size);
}

void TestFwFormat::brokenPackages_data()
{
    const QByteArray pkg = fixtureBytes("two_parts.fw2.hex");
    // Offsets below are measured from the fixture's real first-part size, so the rows keep hitting
    // the intended region if the block changes.
    const qsizetype first = ReadPackagePart(pkg, 1).part.size;
    QTest::addColumn<QByteArray>("bytes");
    // Walked is the number of parts read completely; broken is the 1-based number of the part that
    // failed.
    QTest::addColumn<int>("walked");
    QTest::addColumn<int>("broken");
    QTest::newRow("inside the first header") << pkg.left(100) << 0 << 1;
    QTest::newRow("inside the first record") << pkg.left(400) << 0 << 1;
    QTest::newRow("inside the first block") << pkg.left(510) << 0 << 1;
    QTest::newRow("inside the first trailer") << pkg.left(first - 1) << 0 << 1;
    QTest::newRow("inside the second header") << pkg.left(first + 10) << 1 << 2;
    QTest::newRow("inside the second image") << pkg.left(pkg.size() - 30) << 1 << 2;
    QTest::newRow("one byte short") << pkg.left(pkg.size() - 1) << 1 << 2;
    // A single extra byte is taken as the start of a third part, which then fails.
    QTest::newRow("stray byte after the last part") << pkg + QByteArray(1, '\0') << 2 << 3;
    QByteArray hugeImage = pkg;
    // Offsets 138..141 of the second header hold its 32-bit image length. All bits set asks for
    // about 4 GB, far past the end of the data.
    for (int i = 0; i < 4; ++i)
        hugeImage[first + 138 + i] = char(0xFF);
    QTest::newRow("image length 4 GB") << hugeImage << 1 << 2;
    QByteArray hugeBlock = pkg;
    // Offsets 8 and 9 after the second part's header and record hold the block length. Setting
    // both to 0xFF claims a block of about 64 KB.
    hugeBlock[first + 143 + 342 + 8] = char(0xFF);
    hugeBlock[first + 143 + 342 + 9] = char(0xFF);
    QTest::newRow("block length 64 KB") << hugeBlock << 1 << 2;
    QByteArray badEntry = pkg;
    badEntry[143 + 342 + 16 + 2] = char(0x00); // first entry of the first block: length 0
    // A malformed block entry breaks the part itself, so even the first part is not counted.
    QTest::newRow("block entry of length 0") << badEntry << 0 << 1;
}

void TestFwFormat::brokenPackages()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, walked);
    QFETCH(int, broken);
    const PackageRead r = ReadPackagePart(bytes, -1);
    QVERIFY(!r.ok);
    QCOMPARE(r.count, walked);
    QCOMPARE(r.brokenPart, broken);
    // The user-facing text must name the failing part. The message of a failed check shows the
    // full text.
    QVERIFY2(unreadablePackageText(r).contains(QStringLiteral("part %1").arg(broken)),
             qPrintable(unreadablePackageText(r)));
}

void TestFwFormat::randomBytesNeverReadOutOfBounds()
{
    // A fixed seed makes every run see the same 200 inputs.
    QRandomGenerator rng(20240605);
    for (int round = 0; round < 200; ++round) {
        QByteArray junk(int(rng.bounded(4000)), '\0');
        for (char &c : junk)
            c = char(rng.bounded(256));
        // Keep lengths small enough that some parts are walked at all.
        if (junk.size() > 520 && round % 2) {
            // Bytes 138..141 are the first part's image length, as in the "image length 4 GB" row.
            // Zeroing them keeps random data from claiming huge images on every other round.
            junk[138] = junk[139] = junk[140] = junk[141] = 0;
            junk[495] = 0;
        }
        const PackageRead r = ReadPackagePart(junk, -1);
        // Any result is acceptable as long as it is consistent: the package is either fully read,
        // or the broken part is the one right after the last one walked.
        QVERIFY(r.ok || r.brokenPart == r.count + 1);
        // The results are thrown away; these calls only have to return without reading outside the
        // buffer.
        ParseBoardInfoBlock(junk.left(int(rng.bounded(300))), 2);
        ReplaceBlockEntry(junk.left(int(rng.bounded(300))), 2, "\x02\x02");
    }
}

void TestFwFormat::boardRecords()
{
    // A boot-code record is exactly six bytes. The fields decode in order and encode back to the
    // same bytes.
    const auto bci = BootCodeInfo::decode(fromHex("05 01 03 11 00 01"));
    QVERIFY(bci);
    QCOMPARE(bci->PCBType, quint8(5));
    QCOMPARE(bci->SubIndex, quint8(1));
    QCOMPARE(bci->MCUType, quint8(3));
    QCOMPARE(bci->BCVersion, quint8(0x11));
    QCOMPARE(bci->BCRunning, quint8(0));
    QCOMPARE(bci->BoardInfoValid, quint8(1));
    QCOMPARE(toHex(bci->encode()), QStringLiteral("05 01 03 11 00 01"));
    // One byte short, and decode yields nothing.
    QVERIFY(!BootCodeInfo::decode(fromHex("05 01 03 11 00")));

    const auto h = BoardInfoHeader::decode(fromHex("05 00 05 1A 42 0B 01 00"));
    QVERIFY(h);
    QCOMPARE(h->PCBTypeForCheck, quint8(5));
    QCOMPARE(h->PCBSolution, quint8(0x1A));
    QCOMPARE(h->PCBVersion, quint8('B'));
    // The extended length is little-endian, built from the bytes 0x0B and 0x01 into 0x010B.
    QCOMPARE(h->extLength(), quint16(0x010B));
    QCOMPARE(toHex(h->encode()), QStringLiteral("05 00 05 1A 42 0B 01 00"));
    QVERIFY(!BoardInfoHeader::decode(fromHex("05 00 05 1A 42 0B 01")));
}

void TestFwFormat::boardInfoLines_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("subNodes");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QStringList>("lines");
    // Solution and the special code are shown with a "$" prefix, and the code uses the ";"-joined
    // text form.
    const QStringList leaf{"Name=Input", "PCBType=5", "SubIndex=1", "MCUType=2", "Solution=$0A",
                           "Quantity=2", "PCBVersion=C", "SpecialCode=$00A1;1F00", "BCRunning=0",
                           "BIValid=1"};
    QTest::newRow("leaf") << "Input" << false << fromHex("00A11F00") << leaf;
    // Text after "=>" is trimmed and used as the name, so this caption gives the same lines as
    // plain "Input".
    QTest::newRow("instance caption with =>") << "INPUT2 =>  Input " << false << fromHex("00A11F00") << leaf;
    QStringList noCode = leaf;
    // Index 7 is the SpecialCode line, which is left out when the code is empty.
    noCode.removeAt(7);
    QTest::newRow("no special code") << "Input" << false << QByteArray() << noCode;
    // A node with sub-nodes shows only its name, type and quantity.
    QTest::newRow("group") << "Input" << true << QByteArray()
                           << QStringList{"Name=Input", "PCBType=5", "Quantity=2"};
    // A caption ending in "VC not support" replaces every field line with that single line.
    QTest::newRow("VC not support") << "OUTPUT3 => VC not support" << false << QByteArray()
                                    << QStringList{"VC not support"};
}

void TestFwFormat::boardInfoLines()
{
    QFETCH(QString, caption);
    QFETCH(bool, subNodes);
    QFETCH(QByteArray, code);
    QFETCH(QStringList, lines);
    BoardNodeData d;
    d.PCBType = 5;
    d.SubIndex = 1;
    d.MCUType = 2;
    d.Solution = 0x0A;
    d.Quantity = 2;
    d.PCBVersion = 'C';
    d.SpecialCode = code;
    d.BCRunning = 0;
    d.BoardInfoValid = 1;
    QCOMPARE(BoardInfoLines(caption, d, subNodes), lines);
}

QTEST_GUILESS_MAIN(TestFwFormat)
#include "tst_fwformat.moc"
