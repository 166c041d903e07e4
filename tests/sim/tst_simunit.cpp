// The unit file, the dump of what the unit received, and faults by chance.
#include "hex.h"
#include "rawclient.h"
#include "simunit.h"
#include "virtualmatrix.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every test here runs on this loopback address: init makes the simulator listen on it and points
// the raw client at it.
const QHostAddress Address(QStringLiteral("127.0.9.1"));
// This is the byte count an ordinary reply frame has, and the default that exchange waits for.
constexpr int Reply = 13;
constexpr int DataReply = 270;

// Main board in boot code; a front panel without board information; an IDIR
// board with a damaged block; three input cards, the second holding an output
// card (wrong socket), the third declining its parts; two output cards with a
// block of their own, the second silent.
const char *const Unit = R"({
  "description": "every kind of board the tests need",
  "boards": [
    {"type": 0, "name": "M", "bcRunning": 1, "firmware": "2.01", "specialCode": "00A1"},
    {"type": 3, "boardInfo": "none"},
    {"type": 4, "boardInfo": {"hex": "01 00 07 01"}, "solution": 171, "pcbVersion": "C"},
    {"type": 5, "name": "In", "instances": 3, "mcuType": 9,
     "overrides": [{"subIndex": 1, "answeredType": 6}, {"subIndex": 2, "declinesParts": true}]},
    {"type": 6, "name": "Out", "instances": 2, "boardInfo": {"entries": [{"type": 9, "quantity": 4, "name": "X"}]},
     "specialCode": "1234;ABCD", "overrides": [{"subIndex": 1, "answers": false, "bcRunning": 1}]}
  ]
})";

// Builds one firmware chunk with the data length as p2, part as p3 and the chunk index as p4. p1
// is 0x0056 on the final chunk and 0x00AA otherwise. For example, the last of three chunks of a
// 700-byte image has length 188 and index 2.
QByteArray partChunk(quint16 part, int index, const QByteArray &data, bool last)
{
    return dataFrame(frame(0x20, 0x02, last ? 0x0056 : 0x00AA, quint16(data.size()), part, quint16(index)), data);
}

// p1 and p2 pass through unchanged. p3 packs the version byte low and the low length byte high,
// and p4 packs the high length byte low and 0x56 high. For the 11-byte block with version 'B' this
// gives p3 = 0x0B42 and p4 = 0x5600.
QByteArray infoChunk(quint16 p1, quint16 p2, quint8 version, const QByteArray &data)
{
    const int n = int(data.size());
    return dataFrame(frame(0x20, 0x07, p1, p2, quint16(version | (n & 0xFF) << 8), quint16(n >> 8 | 0x56 << 8)), data);
}

} // namespace

// Each slot runs against a fresh simulator and client from init, so changes one test makes to the
// model never reach the next.
class TstSimUnit : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void damagedUnitFiles_data();
    void damagedUnitFiles();
    void exampleUnits();
    void unitAnswersAsDescribed();
    void boardsWithoutApplicationStayInBootCode();
    void dumpHoldsEverythingReceived();
    void randomFaultsRepeatWithTheirSeed();
    void randomFaultsAreDetectable_data();
    void randomFaultsAreDetectable();

private:
    // Sends the bytes and waits up to 300 ms for n reply bytes.
    QByteArray exchange(const QByteArray &bytes, int n = Reply) { return m_client->exchange(bytes, n, 300); }
    void loadUnit(const char *json);

    VirtualMatrix *m_sim = nullptr;
    RawClient *m_client = nullptr;
};

// The listener must be up before the client connects; either failure ends the test function here.
void TstSimUnit::init()
{
    m_sim = new VirtualMatrix;
    QVERIFY2(m_sim->listenTcp(Address), qPrintable(m_sim->errorString()));
    m_client = new RawClient;
    QVERIFY(m_client->connectTo(Address));
}

void TstSimUnit::cleanup()
{
    // The client goes first, before the simulator that serves its connection.
    delete m_client;
    delete m_sim;
    m_client = nullptr;
    m_sim = nullptr;
}

// Parses the JSON text and applies the unit to the live model; a parse error fails the check with
// the parser's own message.
void TstSimUnit::loadUnit(const char *json)
{
    QString error;
    const std::optional<SimUnit::Unit> unit = SimUnit::parse(json, &error);
    QVERIFY2(unit, qPrintable(error));
    SimUnit::apply(*unit, m_sim->model());
}

void TstSimUnit::damagedUnitFiles_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("message");
    const QString main = R"({"type": 0})";
    // Puts the board under test after a plain main board, so each row probes boards[1] without
    // tripping the main-board checks.
    auto unit = [&main](const QString &board) { return QStringLiteral(R"({"boards": [%1, %2]})").arg(main, board); };

    // Errors are matched as substrings, so this input and the next one check two parts of the same
    // message.
    QTest::newRow("not JSON") << "{\"boards\": [\n{\"type\": 0,}]}" << "not JSON: ";
    QTest::newRow("not JSON, position") << "{\"boards\": [\n{\"type\": 0,}]}" << "line 2, column";
    // An empty text fails as not JSON rather than as a file without boards.
    QTest::newRow("empty file") << "" << "not JSON";
    QTest::newRow("an array") << "[]" << "(top): is not an object";
    QTest::newRow("no boards") << "{}" << "boards: missing";
    QTest::newRow("unknown top field") << R"({"boards": [], "board": 1})" << "(top).board: unknown field";
    QTest::newRow("no main board") << R"({"boards": [{"type": 5}]})" << "boards: no main board (type 0)";
    // A main board with two instances counts as two main boards.
    QTest::newRow("two main boards") << R"({"boards": [{"type": 0, "instances": 2}]})"
                                     << "boards[0].instances: a unit has one main board";
    QTest::newRow("type twice") << unit(R"({"type": 0})") << "boards[1].type: type 0 is already described in boards[0]";
    QTest::newRow("type missing") << unit(R"({"instances": 2})") << "boards[1].type: missing";
    QTest::newRow("type too big") << unit(R"({"type": 33})") << "boards[1].type: 33 is out of range 0-32";
    QTest::newRow("type a text") << unit(R"({"type": "5"})") << "boards[1].type: \"5\" is not a number";
    QTest::newRow("type not whole") << unit(R"({"type": 5.5})") << "boards[1].type: 5.5 is not a whole number";
    QTest::newRow("typo in a field") << unit(R"({"type": 5, "mcutype": 3})") << "boards[1].mcutype: unknown field";
    QTest::newRow("no instances") << unit(R"({"type": 5, "instances": 0})") << "boards[1].instances: 0 is out of range 1-32";
    QTest::newRow("MCU type 0") << unit(R"({"type": 5, "mcuType": 0})") << "boards[1].mcuType: 0 is out of range 1-32";
    QTest::newRow("boot code 2") << unit(R"({"type": 5, "bcRunning": 2})") << "boards[1].bcRunning: 2 is out of range 0-1";
    QTest::newRow("solution 256") << unit(R"({"type": 5, "solution": 256})") << "boards[1].solution: 256 is out of range";
    QTest::newRow("PCB version") << unit(R"({"type": 5, "pcbVersion": "AB"})") << "boards[1].pcbVersion: \"AB\" is not one letter";
    QTest::newRow("name too long") << unit(R"({"type": 5, "name": "abcdefghijklmnopqrstuvwxyz012345"})")
                                   << "boards[1].name: \"abcdefghijklmnopqrstuvwxyz012345\" is longer than 31";
    QTest::newRow("special code") << unit(R"({"type": 5, "specialCode": "00A1;1F0"})")
                                  << "boards[1].specialCode: \"1F0\" is not four hexadecimal digits";
    QTest::newRow("firmware") << unit(R"({"type": 5, "firmware": "1.x"})") << "boards[1].firmware: \"1.x\" is not MAJOR.MINOR";
    QTest::newRow("answers a text") << unit(R"({"type": 5, "answers": "no"})") << "boards[1].answers: \"no\" is not true or false";
    QTest::newRow("block kind") << unit(R"({"type": 5, "boardInfo": "empty"})") << "boards[1].boardInfo: \"empty\" is neither";
    QTest::newRow("block both") << unit(R"({"type": 5, "boardInfo": {"hex": "", "entries": []}})")
                                << "boards[1].boardInfo: needs exactly one of";
    QTest::newRow("block odd hex") << unit(R"({"type": 5, "boardInfo": {"hex": "01 A"}})")
                                   << "boards[1].boardInfo.hex: an odd number of hexadecimal digits";
    QTest::newRow("block not hex") << unit(R"({"type": 5, "boardInfo": {"hex": "01 AG"}})")
                                   << "boards[1].boardInfo.hex: 'G' is not a hexadecimal digit";
    QTest::newRow("block entry quantity") << unit(R"({"type": 5, "boardInfo": {"entries": [{"type": 5, "quantity": 40, "name": "I"}]}})")
                                          << "boards[1].boardInfo.entries[0].quantity: 40 is out of range 1-32";
    QTest::newRow("block entry name missing") << unit(R"({"type": 5, "boardInfo": {"entries": [{"type": 5, "quantity": 4}]}})")
                                              << "boards[1].boardInfo.entries[0].name: missing";
    QTest::newRow("special code with hex") << unit(R"({"type": 5, "boardInfo": {"hex": "01"}, "specialCode": "0001"})")
                                           << "boards[1].specialCode: has no place";
    // With two instances the valid sub indexes are 0 and 1, so 2 is out of range.
    QTest::newRow("override beyond instances") << unit(R"({"type": 5, "instances": 2, "overrides": [{"subIndex": 2}]})")
                                               << "boards[1].overrides[0].subIndex: 2 is out of range 0-1";
    QTest::newRow("override twice") << unit(R"({"type": 5, "instances": 2, "overrides": [{"subIndex": 1}, {"subIndex": 1}]})")
                                    << "boards[1].overrides[1].subIndex: instance 1 is overridden twice";
    QTest::newRow("override field") << unit(R"({"type": 5, "instances": 2, "overrides": [{"subIndex": 1, "answeredType": 40}]})")
                                    << "boards[1].overrides[0].answeredType: 40 is out of range 0-32";
    // Overrides may change what one instance answers, but not the instance count.
    QTest::newRow("override changes the count") << unit(R"({"type": 5, "overrides": [{"subIndex": 0, "instances": 3}]})")
                                                << "boards[1].overrides[0].instances: unknown field";
}

// Every row must fail to parse, and its error text must contain the row's message.
void TstSimUnit::damagedUnitFiles()
{
    QFETCH(QString, json);
    QFETCH(QString, message);
    QString error;
    QVERIFY(!SimUnit::parse(json.toUtf8(), &error));
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TstSimUnit::exampleUnits()
{
    // The examples beside the virtual matrix load; the default one is the unit
    // matrixsim is without a file, board for board and byte for byte.
    QString error;
    const std::optional<SimUnit::Unit> plain = SimUnit::load(QStringLiteral(SIM_UNITS "/default-8x8.json"), &error);
    QVERIFY2(plain, qPrintable(error));
    // The default example must match DeviceModel's boards one for one, in order, address, MCU type
    // and information block.
    const QList<SimBoard> expected = DeviceModel().boards, described = plain->boards();
    QCOMPARE(described.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(described[i].address(), expected[i].address());
        QCOMPARE(described[i].mcuType, expected[i].mcuType);
        QCOMPARE(described[i].infoBlock, expected[i].infoBlock);
    }

    // The wrong-socket example is also applied to the live model, and two of its described changes
    // are read back.
    const std::optional<SimUnit::Unit> trial = SimUnit::load(QStringLiteral(SIM_UNITS "/wrong-socket.json"), &error);
    QVERIFY2(trial, qPrintable(error));
    SimUnit::apply(*trial, m_sim->model());
    QCOMPARE(m_sim->model().board(6, 2)->answeredType, 5);
    QCOMPARE(m_sim->model().board(2, 0)->boardInfoValid, 0);
}

// Loads Unit, then checks over the wire and in the model the boot-code answers, the information
// blocks and headers, and the declining and silent boards.
void TstSimUnit::unitAnswersAsDescribed()
{
    loadUnit(Unit);
    // Types 0, 3 and 4 have one board each, type 5 has three and type 6 has two, so there are 8
    // boards.
    QCOMPARE(m_sim->model().boards.size(), 1 + 1 + 1 + 3 + 2);
    // Firmware "2.01" is read as major 2, minor 1.
    QCOMPARE(m_sim->model().versionMajor, 2);
    QCOMPARE(m_sim->model().versionMinor, 1);

    // Boot-code information: type, instance, MCU, boot-code version, running, valid.
    const QList<QPair<quint16, QString>> bootCode{
        {0x0000, "00 00 01 10 01 01"}, // main board in boot code
        {0x0003, "03 00 04 10 00 00"}, // no board information
        {0x0004, "04 00 05 10 00 01"}, // a damaged block is still "valid"
        {0x0105, "05 01 09 10 00 01"},
        {0x0206, "refused"},           // no third output card
        {0x0007, "refused"},           // no type 7
    };
    // An address holds the instance in its high byte and the type in its low byte, so 0x0105 is
    // type 5 instance 1 and 0x0206 a third type-6 card the unit lacks.
    for (const auto &[address, answer] : bootCode) {
        // Every reply, refusals included, must sum to zero.
        const QByteArray r = exchange(frame(0x20, 0x06, address));
        QCOMPARE(byteSum(r), 0);
        // A refusal shows as 0xFF in byte 4; otherwise bytes 4 to 9 are compared.
        if (answer == "refused")
            QCOMPARE(quint8(r[4]), 0xFF);
        else
            QCOMPARE(toHex(r.mid(4, 6)), answer);
    }

    // Board-information blocks: the main board's lists the unit in file order
    // with its own special code; a board's own names the type it answers.
    auto block = [this](quint8 type, quint8 sub) { return m_sim->model().board(type, sub)->infoBlock; };
    // The first two bytes stay out of the text comparison, but the whole block, with them, must
    // still sum to zero.
    QCOMPARE(toHex(block(0, 0).mid(2)),
             toHex(fromHex("07 01 00 01 02 4D 00") + QByteArray("\x11\x01\x03\x01\x0C", 5) + "Front Panel" + '\0'
                   + QByteArray("\x10\x01\x04\x01\x0B", 5) + "IDIR Board" + '\0' + fromHex("08 01 05 03 03 49 6E 00")
                   + fromHex("09 01 06 02 04 4F 75 74 00") + fromHex("04 02 00 A1")));
    QCOMPARE(byteSum(block(0, 0)), 0);
    // These are the same bytes as the type-5 entry in the main board's list, followed by two
    // further bytes.
    QCOMPARE(toHex(block(5, 0).mid(2)), QStringLiteral("08 01 05 03 03 49 6E 00 02 02"));
    QCOMPARE(byteSum(block(5, 0)), 0);
    // Instance 1 answers as type 6, so its block carries the type-6 entry from the main board's
    // list instead of its own.
    QCOMPARE(toHex(block(5, 1).mid(2)), QStringLiteral("09 01 06 02 04 4F 75 74 00 02 02")); // wrong socket
    // The output card's own block ends with both of its special codes, 1234 and ABCD.
    QCOMPARE(toHex(block(6, 0).mid(2)), QStringLiteral("07 01 09 04 02 58 00 06 02 12 34 AB CD"));
    // "none" leaves the board with no block at all.
    QVERIFY(block(3, 0).isEmpty());
    // A hex block is stored exactly as written.
    QCOMPARE(toHex(block(4, 0)), QStringLiteral("01 00 07 01"));

    // The board-information header: PCBTypeForCheck, solution, version, length.
    QCOMPARE(toHex(exchange(frame(0x20, 0x08, 0x0105, 0x0005)).mid(4, 8)), QStringLiteral("05 01 06 01 41 0D 00 00"));
    // For the IDIR board, solution 171 shows as AB and PCB version C as 43, and its four-byte
    // damaged block gives the length 04 00 in bytes 9 and 10.
    QCOMPARE(toHex(exchange(frame(0x20, 0x08, 0x0004, 0x0004)).mid(4, 8)), QStringLiteral("04 00 04 AB 43 04 00 00"));
    // A board described without a block reports zero in the length bytes.
    QCOMPARE(toHex(exchange(frame(0x20, 0x08, 0x0003, 0x0003)).mid(9, 2)), QStringLiteral("00 00"));

    // A board declining its part, and a silent one.
    QCOMPARE(quint8(exchange(frame(0x20, 0x02, 5, 3, 0x0901, 1)).at(4)), 0x44);
    QCOMPARE(quint8(exchange(frame(0x20, 0x02, 5, 2, 0x0901, 1)).at(4)), 0xAA);
    // A boot-code query, a header query and a part-write opening to output instance 1 each stay
    // unanswered for 50 ms, and the frame log says why.
    for (const QByteArray &f : {frame(0x20, 0x06, 0x0106), frame(0x20, 0x08, 0x0106, 0x0006), frame(0x20, 0x02, 6, 2)}) {
        m_client->send(f);
        QVERIFY(m_client->silentFor(50));
        QVERIFY(m_sim->frameLog().lastFrame()->note.contains("board 6.1 does not answer"));
    }
}

// A board held in boot code stays there through a slaves restart, and leaves it after an image is
// written and the unit reboots.
void TstSimUnit::boardsWithoutApplicationStayInBootCode()
{
    loadUnit(R"({"boards": [{"type": 0}, {"type": 5, "instances": 2, "overrides": [{"subIndex": 1, "bcRunning": 1}]}]})");
    // A 50 ms outage keeps the waits for the end of the restart short.
    m_sim->model().rebootOutageMs = 50;
    // Byte 8 of the boot-code reply is the running flag, per the field order listed above.
    auto running = [this](quint16 address) { return quint8(exchange(frame(0x20, 0x06, address)).at(8)); };
    QCOMPARE(running(0x0005), 0);
    QCOMPARE(running(0x0105), 1);
    // The reply is not checked; the wait below lets the restart outage pass.
    exchange(frame(0x20, 0x09, 0)); // slaves restart
    QTRY_VERIFY_WITH_TIMEOUT(!m_sim->isRebooting(), 2000);
    QCOMPARE(running(0x0105), 1);

    // Opens a part write to instance 1 (p2 = 2), and then a single final chunk carries the whole
    // image.
    QCOMPARE(quint8(exchange(frame(0x20, 0x02, 5, 2, 0x0601, 0)).at(4)), 0xAA);
    QCOMPARE(quint8(exchange(partChunk(5, 0, "image", true)).at(4)), 0x00);
    // The image is held, but boot code keeps running until the next reboot.
    QCOMPARE(running(0x0105), 1); // until it restarts
    m_sim->reboot(50);
    QTRY_VERIFY_WITH_TIMEOUT(!m_sim->isRebooting(), 2000);
    QCOMPARE(running(0x0105), 0);
}

// Runs on the default model with no unit loaded. It writes an image and a block, then reads back
// the dump's board list and its record of what arrived.
void TstSimUnit::dumpHoldsEverythingReceived()
{
    // Byte i holds the low eight bits of i × 13, so every chunk has different content.
    QByteArray image(700, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 13);
    // Input card 2 gets an image in three chunks, output card 1 a block.
    QCOMPARE(quint8(exchange(frame(0x20, 0x02, 5, 2, 0x0601, 0x0009)).at(4)), 0xAA);
    // The chunks hold 256, 256 and 188 bytes at indexes 0 to 2, and only the last has the final
    // marker.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(quint8(exchange(partChunk(5, i, image.mid(i * 256, 256), i == 2)).at(4)), 0x00);
    const QByteArray block = fromHex("01 4E 07 01 06 08 02 5A 00 02 02");
    // Opens the block write, using the same p3 packing as infoChunk: 'B' | 11 << 8 = 0x0B42.
    exchange(frame(0x20, 0x07, 0x0006, 0x0306, quint16('B' | block.size() << 8), 0));
    // The only requirement is that the block chunk is not refused.
    QVERIFY(quint8(exchange(infoChunk(0x0006, 0x0306, 'B', block)).at(4)) != 0xFF);

    // QTemporaryDir removes the folder and the dump when it goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath("dump.json");
    QString error;
    QVERIFY2(SimUnit::writeDump(m_sim->model(), path, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject dump = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(dump.value("format").toInt(), 1);

    // For example, type 5 instance 1 gives the key 501 and the main board gives 0.
    QHash<int, QJsonObject> boards; // type * 100 + instance
    for (const QJsonValue &v : dump.value("boards").toArray())
        boards.insert(v["type"].toInt() * 100 + v["subIndex"].toInt(), v.toObject());
    // 21 is the board count of the default model this test runs on.
    QCOMPARE(boards.size(), 21);
    const QJsonObject input2 = boards[501], output1 = boards[600], main = boards[0];
    // Images and blocks are stored in the dump as hex text.
    QCOMPARE(QByteArray::fromHex(input2.value("image").toString().toLatin1()), image);
    QCOMPARE(input2.value("firmware").toString(), QStringLiteral("1.09"));
    QCOMPARE(QByteArray::fromHex(output1.value("boardInfo").toString().toLatin1()), block);
    QCOMPARE(output1.value("solution").toInt(), 3);
    QCOMPARE(output1.value("pcbVersion").toString(), QStringLiteral("B"));
    // Output instance 0 received only a block, so its image field is null.
    QVERIFY(output1.value("image").isNull());
    QCOMPARE(QByteArray::fromHex(main.value("boardInfo").toString().toLatin1()), m_sim->model().board(0, 0)->infoBlock);

    // Transfers are listed in arrival order: the image first with seq 1, then the block.
    const QJsonArray received = dump.value("received").toArray();
    QCOMPARE(received.size(), 2);
    const QJsonObject first = received[0].toObject();
    QCOMPARE(first.value("seq").toInt(), 1);
    QCOMPARE(first.value("kind").toString(), QStringLiteral("image"));
    QCOMPARE(first.value("subIndex").toInt(), 1);
    // opening.p3 repeats the p3 of the frame that opened the transfer.
    QCOMPARE(first.value("opening").toObject().value("p3").toInt(), 0x0601);
    QCOMPARE(first.value("size").toInt(), 700);
    QCOMPARE(first.value("sha256").toString().toLatin1(),
             QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex());
    QCOMPARE(QByteArray::fromHex(first.value("data").toString().toLatin1()), image);
    QCOMPARE(received[1].toObject().value("kind").toString(), QStringLiteral("boardInfo"));
    QCOMPARE(QByteArray::fromHex(received[1].toObject().value("data").toString().toLatin1()), block);
}

// The same seed must give the same decisions, and the counted faults must lie near the configured
// rates.
void TstSimUnit::randomFaultsRepeatWithTheirSeed()
{
    using Action = RandomFaults::Action;
    auto run = [](quint32 seed) {
        RandomFaults chance;
        // The rates are 20 % lost, 10 % garbled and 5 % declined.
        chance.set({20, 10, 5}, seed);
        QList<Action> actions;
        // decide(true) on even frames marks them as firmware chunks.
        for (int i = 0; i < 2000; ++i)
            actions << chance.decide(i % 2 == 0); // every other frame a firmware chunk
        return std::pair{actions, chance.counts()};
    };
    const auto [first, counts] = run(7);
    // Seed 7 repeats the same sequence, and seed 8 gives a different one.
    QCOMPARE(run(7).first, first);
    QVERIFY(run(8).first != first);

    QCOMPARE(counts.frames, 2000);
    const int lost = counts.droppedRequests + counts.droppedReplies;
    const int garbled = counts.corruptedRequests + counts.corruptedReplies;
    // 20 % of 2000 frames is 400, and the bounds of 300 to 500 allow for chance.
    QVERIFY2(lost > 300 && lost < 500, qPrintable(QString::number(lost)));
    QVERIFY2(garbled > 120 && garbled < 240, qPrintable(QString::number(garbled))); // 10 % of the 80 % not lost
    QVERIFY2(counts.declined > 20 && counts.declined < 60, qPrintable(QString::number(counts.declined)));
    // Losses fall on both requests and replies, with more than 100 of each.
    QVERIFY(counts.droppedRequests > 100 && counts.droppedReplies > 100);
    for (int i = 1; i < first.size(); i += 2)
        QVERIFY(first[i] != Action::Decline); // only firmware chunks are declined
}

void TstSimUnit::randomFaultsAreDetectable_data()
{
    QTest::addColumn<double>("drop");
    QTest::addColumn<double>("corrupt");
    QTest::addColumn<double>("decline");
    QTest::newRow("lost") << 100.0 << 0.0 << 0.0;
    QTest::newRow("garbled") << 0.0 << 100.0 << 0.0;
    QTest::newRow("declined") << 0.0 << 0.0 << 100.0;
}

// Each row puts one fault at 100 %. It checks what the client sees and what the board stores.
void TstSimUnit::randomFaultsAreDetectable()
{
    // A garbled reply fails the receiver's checks, a garbled chunk the device's
    // data check; nothing garbled is stored, and a lost reply was acted on.
    QFETCH(double, drop);
    QFETCH(double, corrupt);
    QFETCH(double, decline);
    const RandomRates rates{drop, corrupt, decline};
    // Seed 3; these rates are set again after the fault-free opening below.
    m_sim->randomFaults().set(rates, 3);

    int replies = 0;
    for (int i = 0; i < 20; ++i) {
        // Group 0x10 command 0x01 is not a chunk, so the decline row answers it normally; each try
        // waits 100 ms.
        const QByteArray r = m_client->exchange(frame(0x10, 0x01, 0x00FE), Reply, 100);
        // A lost request or reply leaves nothing within the wait.
        if (r.isEmpty())
            continue;
        ++replies;
        // An intact reply sums to zero and starts with the reply header followed by the echoed
        // group 0x10 and command 0x01.
        const bool intact = byteSum(r) == 0 && r.startsWith(QByteArray("\xA5\x5B\x10\x01", 4));
        QCOMPARE(intact, corrupt == 0); // only chunks are declined
    }
    // With 100 % drop no reply arrives; in the other rows at least one does.
    QCOMPARE(replies > 0, drop == 0);

    // Zero rates, so that the opening itself is not faulted.
    m_sim->randomFaults().set({}, 3);
    // Opens a write to output instance 0 (p2 = 1).
    QCOMPARE(quint8(exchange(frame(0x20, 0x02, 6, 1, 0x0701, 0)).at(4)), 0xAA);
    m_sim->randomFaults().set(rates, 3);
    const QByteArray data(100, 'x');
    // A single final chunk of 100 bytes, sent 20 times.
    const QByteArray chunk = partChunk(6, 0, data, true);
    for (int i = 0; i < 20; ++i) {
        const QByteArray r = m_client->exchange(chunk, Reply, 100);
        // In the decline row every reply has status 0x44; in the garbled row a well-formed reply
        // refuses the damaged data with 0xFF.
        if (decline > 0)
            QCOMPARE(toHex(r.mid(4, 1)), QStringLiteral("44"));
        else if (r.size() == Reply && byteSum(r) == 0)
            QCOMPARE(quint8(r[4]), 0xFF); // the garbled data refused
    }
    const RandomFaults::Counts counts = m_sim->randomFaults().counts();
    const std::optional<QByteArray> &image = m_sim->model().board(6, 0)->image;
    if (drop > 0)
        QVERIFY(counts.droppedRequests > 0 && counts.droppedReplies > 0);
    // A lost or garbled reply means the request itself reached the board, so the data must be
    // stored; otherwise nothing may be.
    if (counts.droppedReplies > 0 || counts.corruptedReplies > 0)
        QCOMPARE(image, std::optional<QByteArray>(data)); // acted on, only the reply suffered
    else
        QVERIFY(!image);
}

// Runs the slots with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TstSimUnit)
#include "tst_simunit.moc"
