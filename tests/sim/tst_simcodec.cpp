// The virtual matrix's own frame code, stream decoder, fixtures and option
// syntax, without any socket.
#include "devicemodel.h"
#include "faults.h"
#include "hex.h"
#include "rawclient.h"
#include "simboards.h"
#include "simedid.h"
#include "simframe.h"
#include "simoptions.h"
#include "streamdecoder.h"

#include <QTest>

using Kind = StreamDecoder::Kind;
using Layout = StreamDecoder::ChunkLayout;
// Registered so that the decoder rows can hold these types as column data.
Q_DECLARE_METATYPE(StreamDecoder::DataExpectation)
Q_DECLARE_METATYPE(std::optional<StreamDecoder::DataExpectation>)

class TstSimCodec : public QObject {
    Q_OBJECT
private slots:
    void frameChecksum_data();
    void frameChecksum();
    void decoder_data();
    void decoder();
    void decoderHoldsAnIncompleteFrame();
    void defaultEdidsAreValidAndDistinct();
    void builtInEdidsFollowTheModeTable();
    void boardInfoBlockChecksum();
    void defaultBoardsDescribeTheUnit();
    void faultSyntax_data();
    void faultSyntax();
    void faultSyntaxErrors_data();
    void faultSyntaxErrors();
    void faultPlanCountsDown();
    void options_data();
    void options();
};

// The worked examples: bytes 0-11, their byte sum, the checksum byte.
void TstSimCodec::frameChecksum_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("sum");
    QTest::addColumn<int>("checksum");
    QTest::newRow("device information, block 1")
        << fromHex("A5 5B 01 01 FE 00 00 00 00 00 00 00") << 0x200 << 0x00;
    // The byte sum of this row is 0x40F (0x0F modulo 256); F1 completes it.
    QTest::newRow("power status") << fromHex("A5 5B 10 01 FE 00 00 00 2D D2 D3 2E") << 0x40F << 0xF1;
    // 0x162 leaves 0x62 modulo 256, and 0x100 - 0x62 is 0x9E.
    QTest::newRow("work mode") << fromHex("A5 5B 60 02 00 00 00 00 00 00 00 00") << 0x162 << 0x9E;
}

void TstSimCodec::frameChecksum()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, sum);
    QFETCH(int, checksum);
    // The sum is recomputed here byte by byte, apart from SimFrame, so the table's sums are
    // checked as well.
    int total = 0;
    for (char c : bytes)
        total += quint8(c);
    QCOMPARE(total, sum);
    QCOMPARE(int(SimFrame::sumComplement(bytes)), checksum);

    // With the checksum appended, the 13 bytes parse as a valid header, and encoding the parsed
    // fields must give the same bytes back.
    const SimFrame::Header h = SimFrame::parseHeader(bytes + char(checksum));
    QVERIFY(h.checksumOk);
    QCOMPARE(SimFrame::encode(h.group, h.command, h.p1, h.p2, h.p3, h.p4), bytes + char(checksum));
    // Any other 13th byte fails: F1 becomes F2, and 00 becomes 01.
    QVERIFY(!SimFrame::parseHeader(bytes + char(checksum + 1)).checksumOk);
}

void TstSimCodec::decoder_data()
{
    QTest::addColumn<QStringList>("feeds");
    QTest::addColumn<std::optional<StreamDecoder::DataExpectation>>("expect");
    // Each expected item is its kind and its bytes in hex, in the order next() yields them.
    QTest::addColumn<QStringList>("items"); // "kind:hex"

    const QString power = QStringLiteral("A5 5B 10 01 FE 00 00 00 2D D2 D3 2E F1");
    const QString info = QStringLiteral("A5 5B 01 01 FE 00 00 00 00 00 00 00 00");
    const std::optional<StreamDecoder::DataExpectation> none;

    // Hex text takes three characters per byte, so left(17) is the first 6 bytes and mid(18) is
    // the last 7, after the space.
    QTest::newRow("one frame in blocks of 6 and 7")
        << QStringList{power.left(17), power.mid(18)} << none << QStringList{"cmd:" + power};
    QTest::newRow("two frames in one block") << QStringList{power + " " + info} << none
                                             << QStringList{"cmd:" + power, "cmd:" + info};
    // Expected: 00 11 as one noise item, the A5 not followed by 5B as another, then the frame
    // starting at the next A5.
    QTest::newRow("garbage, a stray lead byte, then a frame")
        << QStringList{"00 11 A5 " + power} << none << QStringList{"noise:00 11", "noise:A5", "cmd:" + power};
    // left(35) is the first 12 bytes; F2 in place of F1 turns the whole 13 bytes into one noise
    // item, and the info frame after it is still found.
    QTest::newRow("a frame with a wrong checksum gives way to the next")
        << QStringList{power.left(35) + " F2 " + info} << none
        << QStringList{"noise:" + power.left(35) + " F2", "cmd:" + info};
    // left(8) is A5 5B 01, a frame cut short by the A5 5B of the next one.
    QTest::newRow("a frame that lost its tail, then a whole one")
        << QStringList{info.left(8) + " " + power} << none << QStringList{"noise:" + info.left(8), "cmd:" + power};
    // split(' ') feeds one byte at a time.
    QTest::newRow("byte by byte") << power.split(' ') << none << QStringList{"cmd:" + power};

    // EDID write chunk: 03 07, p1 = 0056, p2 = 0100; 270 bytes on the wire.
    const QString edidHeader = QStringLiteral("A5 5B 03 07 56 00 00 01 00 00 00 00 %1");
    // Built with 00 as the 13th byte; only its first 12 bytes are kept, and the real checksum is
    // added after them.
    const QByteArray h = fromHex(edidHeader.arg("00"));
    const QString edidChunk = toHex(
        [&] {
            QByteArray head = h.left(12);
            head.append(char(SimFrame::sumComplement(head)));
            // 256 bytes of 0x11 sum to 0x1100, so the data checksum is 0x00; with the 13-byte
            // header and that byte, the chunk is 270 bytes.
            QByteArray data(256, char(0x11));
            head.append(char(SimFrame::sumComplement(data)));
            return head + data;
        }());
    const StreamDecoder::DataExpectation edid{0x03, 0x07, Layout::Padded270};
    // Cut at characters 30 and 432, that is at bytes 10 and 144, giving blocks of 10, 134 and 126
    // bytes.
    QTest::newRow("EDID chunk in three blocks, then a command")
        << QStringList{edidChunk.left(30), edidChunk.mid(30, 402), edidChunk.mid(432) + " " + power}
        << std::optional(edid) << QStringList{"data:" + edidChunk, "cmd:" + power};
    // With the same expectation set, a 13-byte 03 07 frame with a right checksum must come out as
    // a command, not as the start of a 270-byte chunk.
    QTest::newRow("the opening again is a command, not a chunk")
        << QStringList{"A5 5B 03 07 03 F0 00 00 00 00 00 00 03"} << std::optional(edid)
        << QStringList{"cmd:A5 5B 03 07 03 F0 00 00 00 00 00 00 03"};

    // Direct-form firmware chunk of 3 bytes: 14 + 3 on the wire.
    const QByteArray direct = [] {
        // p1 0x56, p2 3 as the data length, p3 5; the data 01 02 03 sums to 6, so its checksum is
        // 0xFA.
        QByteArray f = fromHex("A5 5B 20 02 56 00 03 00 05 00 00 00");
        f.append(char(SimFrame::sumComplement(f)));
        const QByteArray data = fromHex("01 02 03");
        return f + char(SimFrame::sumComplement(data)) + data;
    }();
    QTest::newRow("direct-form chunk: 14 + p2 bytes")
        << QStringList{toHex(direct) + " " + power} << std::optional(StreamDecoder::DataExpectation{0x20, 0x02, Layout::DirectLength})
        << QStringList{"data:" + toHex(direct), "cmd:" + power};

    // Board-information chunk of 2 bytes: length in p3 high and p4 low, mark in p4 high.
    const QByteArray board = [] {
        // Here p3 high is 02 and p4 low is 00, giving the 2 data bytes, and p4 high holds 56.
        QByteArray f = fromHex("A5 5B 20 07 05 00 05 01 41 02 00 56");
        f.append(char(SimFrame::sumComplement(f)));
        const QByteArray data = fromHex("AA BB");
        return f + char(SimFrame::sumComplement(data)) + data;
    }();
    QTest::newRow("board-information chunk: 14 + length bytes")
        << QStringList{toHex(board)} << std::optional(StreamDecoder::DataExpectation{0x20, 0x07, Layout::BoardInfoLength})
        << QStringList{"data:" + toHex(board)};

    const QString module = QStringLiteral("FC FF BC BF A2 F9 C2 BF D5 F2 C9 D2 C4 F8 D2 B9 "
                                          "01 00 00 00 00 00 00 00 00 00 00 00 00 00 FF 44");
    // The 32-byte module frame is split after its seventh byte.
    QTest::newRow("network-module frame") << QStringList{module.left(20), module.mid(21) + " " + power} << none
                                          << QStringList{"module:" + module, "cmd:" + power};
    // FC FF followed by 00 does not open a module frame, so those three bytes are noise.
    QTest::newRow("FC without the module header is noise") << QStringList{"FC FF 00 " + power} << none
                                                           << QStringList{"noise:FC FF 00", "cmd:" + power};
}

void TstSimCodec::decoder()
{
    QFETCH(QStringList, feeds);
    QFETCH(std::optional<StreamDecoder::DataExpectation>, expect);
    QFETCH(QStringList, items);

    StreamDecoder d;
    // An expectation is set only for the chunk rows, before any byte is fed.
    if (expect)
        d.expectData(*expect);
    QStringList got;
    for (const QString &feed : feeds) {
        d.append(fromHex(feed));
        // Items are drained after each feed, so a frame split across feeds appears only once its
        // last bytes arrive.
        while (auto item = d.next()) {
            const char *kind = item->kind == Kind::Command ? "cmd"
                             : item->kind == Kind::Data    ? "data"
                             : item->kind == Kind::Module  ? "module"
                                                           : "noise";
            got << QString::fromLatin1(kind) + ':' + toHex(item->bytes);
        }
    }
    QCOMPARE(got, items);
    // No bytes may stay held once every feed has been decoded.
    QCOMPARE(d.pendingBytes(), 0);
}

void TstSimCodec::decoderHoldsAnIncompleteFrame()
{
    StreamDecoder d;
    d.append(fromHex("A5 5B 10 01 FE 00"));
    // Six bytes of a 13-byte frame yield no item; they stay pending until takePending hands them
    // back and empties the decoder.
    QVERIFY(!d.next());
    QCOMPARE(d.pendingBytes(), 6);
    QCOMPARE(toHex(d.takePending()), QStringLiteral("A5 5B 10 01 FE 00"));
    QCOMPARE(d.pendingBytes(), 0);
}

void TstSimCodec::defaultEdidsAreValidAndDistinct()
{
    DeviceModel m;
    QSet<QString> names;
    auto check = [&](const QByteArray &edid, const QString &name) {
        QVERIFY2(SimEdid::isValid(edid), qPrintable(name));
        QCOMPARE(SimEdid::monitorName(edid), name);
        QVERIFY(edid.startsWith(fromHex("00 FF FF FF FF FF FF 00")));
        // Each 128-byte block must sum to 0 modulo 256; an EDID of only 128 bytes leaves mid(128)
        // empty, and its sum is 0.
        QCOMPARE(byteSum(edid.left(128)), 0);
        QCOMPARE(byteSum(edid.mid(128)), 0);
        names.insert(name);
    };
    for (int i = 1; i <= 8; ++i) {
        check(m.outputEdid[i - 1], QStringLiteral("VM Output %1").arg(i));
        check(m.inputEdid[i - 1], QStringLiteral("VM Input %1").arg(i));
    }
    check(m.userEdid[0], QStringLiteral("VM User 1"));
    check(m.userEdid[1], QStringLiteral("VM User 2"));
    // 8 output, 8 input and 2 user EDIDs make 18 names, so every name must differ.
    QCOMPARE(names.size(), 18);
}

void TstSimCodec::builtInEdidsFollowTheModeTable()
{
    for (const SimEdid::EdidMode &mode : SimEdid::EdidModeTable) {
        const QByteArray edid = SimEdid::builtIn(mode.code);
        // Codes 00 and FF in the table have no built-in EDID; every other table code must give a
        // valid one.
        const bool builtIn = mode.code != 0x00 && mode.code != 0xFF;
        QCOMPARE(!edid.isEmpty(), builtIn);
        if (builtIn)
            QVERIFY2(SimEdid::isValid(edid), mode.name);
    }
    QVERIFY(SimEdid::builtIn(0x0D).isEmpty()); // not in the table
    // DefaultCode must give the same EDID as code 04.
    QCOMPARE(SimEdid::builtIn(SimEdid::DefaultCode), SimEdid::builtIn(0x04));
}

void TstSimCodec::boardInfoBlockChecksum()
{
    // A board entry for type 5, quantity 2, name "A", and an empty special code.
    const QByteArray block = SimBoardInfo::makeBlock({{5, 2, "A"}});
    // The eleven expected bytes sum to 0x100, which is 0 modulo 256.
    QCOMPARE(toHex(block), QStringLiteral("01 A9 07 01 05 02 02 41 00 02 02"));
    QVERIFY(SimBoardInfo::checksumOk(block));
    // right(17) is the hex of the last six bytes, where the four special-code bytes passed in end
    // the block.
    QCOMPARE(toHex(SimBoardInfo::makeBlock({{5, 2, "A"}}, fromHex("00 A1 1F 00"))).right(17),
             QStringLiteral("06 02 00 A1 1F 00"));
}

void TstSimCodec::defaultBoardsDescribeTheUnit()
{
    DeviceModel m;
    m.setSize(4, 2);
    // With 4 inputs and 2 outputs, the model must hold 11 boards.
    QCOMPARE(m.boards.size(), 1 + 4 + 4 + 2);
    const SimBoard *main = m.board(0, 0);
    QVERIFY(main);
    // Main block: the unit's boards, each (length, 1, type, quantity, name length, name).
    QVERIFY(SimBoardInfo::checksumOk(main->infoBlock));
    // The lengths 15 and 16 include the zero byte after each name, and the name-length bytes 0x0B
    // and 0x0C count it too: "Input Card" is 10 characters and "Output Card" is 11.
    QVERIFY(main->infoBlock.contains(QByteArray("\x01\x05\x04\x0BInput Card", 15)));
    QVERIFY(main->infoBlock.contains(QByteArray("\x01\x06\x02\x0COutput Card", 16)));
    // The last type-5 board is at sub-index 3, and there is none at 4.
    QVERIFY(m.board(5, 3));
    QVERIFY(!m.board(5, 4));
    QVERIFY(m.board(6, 1));
    // Without an override, board 6.1 answers its own type, 6.
    QCOMPARE(m.board(6, 1)->answeredType, 6);
}

void TstSimCodec::faultSyntax_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    // code holds the group in its high byte and the command in its low byte, so @10.01 gives
    // 0x1001.
    QTest::addColumn<int>("code"); // -1 = any
    QTest::addColumn<int>("chunk"); // -1 = any
    QTest::addColumn<int>("value");
    QTest::newRow("silence 3 power queries") << "silence:3@10.01" << int(FaultKind::Silence) << 3 << 0x1001 << -1 << 0;
    QTest::newRow("delayed version") << "delay=500@01.03" << int(FaultKind::Delay) << 1 << 0x0103 << -1 << 500;
    QTest::newRow("decline a chunk") << "decline@20.02#2" << int(FaultKind::Decline) << 1 << 0x2002 << 2 << 0;
    // Fault::Always as the count stands for :always.
    QTest::newRow("always corrupt") << "corrupt:always@03.05" << int(FaultKind::CorruptData) << Fault::Always
                                    << 0x0305 << -1 << 0;
    QTest::newRow("any command") << "checksum" << int(FaultKind::BadChecksum) << 1 << -1 << -1 << 0;
    // The value after = and the count after : can both appear without an @ target.
    QTest::newRow("truncate to 20") << "truncate=20:2" << int(FaultKind::Truncate) << 2 << -1 << -1 << 20;
    QTest::newRow("hex in capitals") << "refuse@2A.0F" << int(FaultKind::Refuse) << 1 << 0x2A0F << -1 << 0;
}

void TstSimCodec::faultSyntax()
{
    QFETCH(QString, text);
    QString error;
    const std::optional<Fault> f = Fault::parse(text, &error);
    QVERIFY2(f, qPrintable(error));
    QTEST(int(f->kind), "kind");
    QTEST(f->count, "count");
    QTEST(f->code ? int(*f->code) : -1, "code");
    QTEST(f->chunk ? *f->chunk : -1, "chunk");
    QTEST(f->value, "value");
    // toString must give text that parses back to the same text.
    QCOMPARE(Fault::parse(f->toString())->toString(), f->toString());
}

void TstSimCodec::faultSyntaxErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown kind") << "mumble" << "unknown kind";
    QTest::newRow("delay without value") << "delay@01.03" << "needs a value";
    QTest::newRow("count zero") << "silence:0" << "count";
    // @ needs both a group and a command, both in hex; these failures and empty text all report
    // the expected KIND form.
    QTest::newRow("group without command") << "silence@10" << "expected KIND";
    QTest::newRow("not hex") << "silence@1G.01" << "expected KIND";
    QTest::newRow("huge value") << "delay=99999999999" << "out of range";
    QTest::newRow("empty") << "" << "expected KIND";
}

void TstSimCodec::faultSyntaxErrors()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    QString error;
    QVERIFY(!Fault::parse(text, &error));
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TstSimCodec::faultPlanCountsDown()
{
    FaultPlan plan;
    plan.add(Fault(FaultKind::Silence).on(0x10, 0x01).times(2));
    plan.add(Fault(FaultKind::BadChecksum).always());
    plan.add(Fault(FaultKind::CorruptData).on(0x03, 0x05).atChunk(1));

    // Silence holds 2 uses, while checksum, set to always, matches every take.
    QCOMPARE(plan.take(0x1001, -1, false).size(), 2); // silence and checksum
    QCOMPARE(plan.take(0x0101, -1, false).size(), 1); // checksum only
    QCOMPARE(plan.take(0x1001, -1, false).size(), 2); // silence spent now
    QCOMPARE(plan.take(0x1001, -1, false).size(), 1);
    // The third argument tells whether the reply carries data; corrupt data matches only when it
    // is true and the chunk is 1.
    QCOMPARE(plan.take(0x0305, 1, false).size(), 1); // a plain reply cannot carry corrupt data
    QCOMPARE(plan.take(0x0305, 0, true).size(), 1);  // wrong chunk
    QCOMPARE(plan.take(0x0305, 1, true).size(), 2);
    QCOMPARE(plan.pending().size(), 1); // the one that is always there

    // Faults that decide a frame's fate queue up; other kinds combine with them.
    plan.clear();
    plan.add(Fault(FaultKind::Refuse).on(0x10, 0x02));
    plan.add(Fault(FaultKind::Decline).on(0x10, 0x02));
    plan.add(Fault(FaultKind::Delay, 10).on(0x10, 0x02).times(2));
    plan.add(Fault(FaultKind::Delay, 20).on(0x10, 0x02));
    auto kinds = [&plan] {
        QStringList k;
        for (const Fault &f : plan.take(0x1002, -1, false))
            k << f.toString();
        return k.join(' ');
    };
    // Refuse and decline both decide a frame's fate, so each take gives one of them, in the order
    // added, and a delay goes along; delay=10 shows its count 2 here and 1 on the next take.
    QCOMPARE(kinds(), QStringLiteral("refuse@10.02 delay=10:2@10.02"));
    QCOMPARE(kinds(), QStringLiteral("decline@10.02 delay=10@10.02"));
    // delay=20 applies only once delay=10 is spent, and after that nothing is left.
    QCOMPARE(kinds(), QStringLiteral("delay=20@10.02"));
    QCOMPARE(kinds(), QString());
}

void TstSimCodec::options_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("result"); // a summary, or "error: text"

    QTest::newRow("defaults") << QStringList{} << "tcp 127.0.0.1:8000 serial - type - 8x8 1.5 on baud 0 faults 0";
    // 0xAE is read as hex and printed as 174, the = forms of --port and --fault are accepted, and
    // the two --fault options give faults 2.
    QTest::newRow("everything")
        << QStringList{"--tcp", "127.0.0.5", "--port=9000", "--serial", "ttyVM7", "--device-type", "0xAE",
                       "--size", "4x6", "--version", "2.13", "--power", "off", "--baud", "115200",
                       "--fault", "silence:2@10.01", "--fault=delay=50"}
        << "tcp 127.0.0.5:9000 serial ttyVM7 type 174 4x6 2.13 off baud 115200 faults 2";
    // --serial followed by another option takes no name, shown as (next); --no-tcp alone is an
    // error, but here the serial line gives something to listen on.
    QTest::newRow("serial without a name") << QStringList{"--serial", "--no-tcp"}
                                           << "tcp - serial (next) type - 8x8 1.5 on baud 0 faults 0";
    QTest::newRow("not loopback") << QStringList{"--tcp", "192.168.0.100"} << "error: not a loopback address";
    QTest::newRow("nothing to listen on") << QStringList{"--no-tcp"} << "error: nothing to listen on";
    QTest::newRow("odd baud") << QStringList{"--baud", "9600"} << "error: not 57600, 115200 or auto";
    QTest::newRow("type FF") << QStringList{"--device-type", "255"} << "error: 0-254";
    QTest::newRow("size") << QStringList{"--size", "8"} << "error: INPUTSxOUTPUTS";
    QTest::newRow("size too big") << QStringList{"--size", "40x8"} << "error: 1 to 32";
    QTest::newRow("bad fault") << QStringList{"--fault", "loud"} << "error: unknown kind";
    QTest::newRow("missing value") << QStringList{"--port"} << "error: --port needs";
    QTest::newRow("unknown option") << QStringList{"--colour"} << "error: unknown option";
    QTest::newRow("drop above 100") << QStringList{"--drop", "101"} << "error: --drop needs a percentage 0-100";
    QTest::newRow("corrupt not a number") << QStringList{"--corrupt", "some"} << "error: --corrupt needs a percentage";
    QTest::newRow("seed 0") << QStringList{"--seed", "0"} << "error: --seed needs a whole number";
    QTest::newRow("no unit file") << QStringList{"--unit", "/nonexistent/unit.json"}
                                  << "error: cannot read the unit file /nonexistent/unit.json";
}

void TstSimCodec::options()
{
    QFETCH(QStringList, args);
    QFETCH(QString, result);
    QString error;
    const std::optional<SimOptions> o = SimOptions::parse(args, &error);
    if (result.startsWith("error: ")) {
        QVERIFY(!o);
        // mid(7) strips "error: ", and the parser's message need only contain the rest.
        QVERIFY2(error.contains(result.mid(7)), qPrintable(error));
        return;
    }
    QVERIFY2(o, qPrintable(error));
    const QString summary =
        QStringLiteral("tcp %1 serial %2 type %3 %4x%5 %6.%7 %8 baud %9 faults %10")
            .arg(o->tcp ? o->tcpAddress.toString() + ':' + QString::number(o->port) : QStringLiteral("-"))
            .arg(o->serial ? (o->serialName.isEmpty() ? QStringLiteral("(next)") : o->serialName) : QStringLiteral("-"))
            .arg(o->deviceType ? QString::number(*o->deviceType) : QStringLiteral("-"))
            .arg(o->inputs)
            .arg(o->outputs)
            .arg(o->versionMajor)
            .arg(o->versionMinor)
            .arg(o->power ? "on" : "off")
            .arg(o->baud)
            .arg(o->faults.size());
    QCOMPARE(summary, result);
}

QTEST_GUILESS_MAIN(TstSimCodec)
#include "tst_simcodec.moc"
