// Block transfers on the device side, driven by a raw client: EDID read and
// write, EDID modes and copies, firmware parts in both forms, boot-code and
// board information, reboots, and faults on single chunks.
#include "hex.h"
#include "rawclient.h"
#include "simedid.h"
#include "virtualmatrix.h"

#include <QTest>

namespace {

// The simulator listens on this loopback address in init, and the raw client connects to it there,
// so every test talks over a real TCP socket.
const QHostAddress Address(QStringLiteral("127.0.0.202"));
// A plain reply is 13 bytes, and their byte sum is zero: in "A5 5B 03 08 00 … F5", 0xA5 + 0x5B +
// 0x03 + 0x08 + 0xF5 = 0x200.
constexpr int Reply = 13;
// A data reply is the 13-byte frame, one data-checksum byte at offset 13, and 256 data bytes from
// offset 14: 13 + 1 + 256 = 270.
constexpr int DataReply = 270;

// Gives distinct, predictable bytes, so a chunk stored at the wrong offset shows up in a
// comparison. For example, n = 3 and seed = 3 give 03 0A 11 (0, 7 and 14 each added to 3).
QByteArray bytesCounting(int n, int seed)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 7 + seed) & 0xFF);
    return b;
}

// Builds the whole EDID as a single chunk with the 0x0056 mark. Passing DataReply makes the frame
// 270 bytes long, which edidWrite checks in the frame log.
QByteArray edidChunk(quint8 command, const QByteArray &edid)
{
    return dataFrame(frame(0x03, command, 0x0056, quint16(edid.size())), edid, DataReply);
}

// A firmware chunk: p1 = mark, p2 = length, p3 = part number, p4 = index.
QByteArray partChunk(quint8 command, quint16 part, int index, const QByteArray &data, bool last)
{
    // A last chunk carries 0x0056 and any other chunk 0x00AA. Only the erase-first form (command
    // 0x01) sends full DataReply frames. The direct form sends header plus data, so a final
    // 88-byte chunk is logged as 14 + 88 bytes.
    const QByteArray header = frame(0x20, command, last ? 0x0056 : 0x00AA, quint16(data.size()), part, quint16(index));
    return dataFrame(header, data, command == 0x01 ? DataReply : 0);
}

// A board-information chunk: the opening's p1 and p2, the length split over
// p3's high byte and p4's low byte, the mark in p4's high byte.
QByteArray infoChunk(quint16 p1, quint16 p2, quint8 version, const QByteArray &data, bool last)
{
    // The shifts bind tighter than the ors. A 44-byte last chunk of version 'B' gives p3 = 0x42 |
    // 0x2C << 8 = 0x2C42 and p4 = 0x5600. A 256-byte chunk puts 00 in p3's high byte and 01 in
    // p4's low byte.
    const int n = int(data.size());
    const QByteArray header = frame(0x20, 0x07, p1, p2, quint16(version | (n & 0xFF) << 8),
                                    quint16(n >> 8 | (last ? 0x56 : 0xAA) << 8));
    return dataFrame(header, data);
}

// A data reply of n valid bytes with both checksums right.
bool wellFormedDataReply(const QByteArray &r, int n)
{
    // The frame checksum makes the first 13 bytes sum to zero. Byte 13 is the two's complement of
    // the sum of only the first n data bytes, so zero padding after them does not count. If the
    // data sum is 0x30, byte 13 must be 0xD0. The quint8 cast turns 0x100 into 0 when the data sum
    // is zero.
    return r.size() == DataReply && byteSum(r.left(Reply)) == 0 && quint8(r[13]) == quint8(0x100 - byteSum(r.mid(14, n)));
}

// Reads a little-endian word. Word 1 is bytes 4-5 (p1) and word 2 is bytes 6-7 (p2, the length in
// EDID replies).
quint16 word(const QByteArray &reply, int n)
{
    return quint16(quint8(reply[2 * n + 2]) | quint8(reply[2 * n + 3]) << 8);
}

} // namespace

// Each test function gets a fresh simulator and client from init, so model changes and queued
// faults never carry over to the next test.
class TstSimTransfer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void edidRead_data();
    void edidRead();
    void edidReadInChunks();
    void edidReadRefusals();
    void edidWrite_data();
    void edidWrite();
    void edidWriteRefusals();
    void edidModesAndCopies_data();
    void edidModesAndCopies();
    void outputEdidSourceAndLink();

    void partDirectForm();
    void partEraseFirstFormThenReboot();
    void partDeclined();
    void readChunkFaults_data();
    void readChunkFaults();
    void writeChunkSilenced();

    void bootCodeInfo_data();
    void bootCodeInfo();
    void boardInfoRead();
    void boardInfoWriteThenReadBack();
    void boardInfoWriteRefusals();
    void slaveResetAndReboot();

private:
    // Waits for a plain 13-byte reply unless the caller asks for a data reply.
    QByteArray exchange(const QByteArray &bytes, int n = Reply) { return m_client->exchange(bytes, n); }
    // Inputs are numbered from 1, but the model's array starts at 0.
    QString edidName(int input) const { return SimEdid::monitorName(m_sim->model().inputEdid[input - 1]); }

    // Owned here, created in init and deleted in cleanup.
    VirtualMatrix *m_sim = nullptr;
    RawClient *m_client = nullptr;
};

void TstSimTransfer::init()
{
    m_sim = new VirtualMatrix;
    QVERIFY2(m_sim->listenTcp(Address), qPrintable(m_sim->errorString()));
    m_client = new RawClient;
    QVERIFY(m_client->connectTo(Address));
}

void TstSimTransfer::cleanup()
{
    // The client goes first, then the simulator. Both pointers are reset so that the next init
    // starts from null.
    delete m_client;
    delete m_sim;
    m_client = nullptr;
    m_sim = nullptr;
}

// --- EDID ---------------------------------------------------------------------

void TstSimTransfer::edidRead_data()
{
    // Sources 0xF001-0xF008 name an output and 0xF100/0xF200 a user memory. Each row expects the
    // monitor name the simulator gives that EDID.
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("name");
    QTest::newRow("output 3") << 0xF003 << "VM Output 3";
    QTest::newRow("output 8") << 0xF008 << "VM Output 8";
    QTest::newRow("user memory 1") << 0xF100 << "VM User 1";
    QTest::newRow("user memory 2") << 0xF200 << "VM User 2";
}

void TstSimTransfer::edidRead()
{
    QFETCH(int, source);
    // The opening names the source and is answered 0xAA. The request with 0x00AA that follows asks
    // for the first chunk.
    QCOMPARE(quint8(exchange(frame(0x03, 0x05, quint16(source))).at(4)), 0xAA);
    const QByteArray r = exchange(frame(0x03, 0x05, 0x00AA), DataReply);
    QVERIFY(wellFormedDataReply(r, 256));
    QCOMPARE(toHex(r.left(4)), QStringLiteral("A5 5B 03 05"));
    QCOMPARE(quint8(r[4]), 0x56); // the last (and only) chunk
    // Word 2 holds the length of the chunk, here the whole 256 bytes.
    QCOMPARE(word(r, 2), 256);
    // The data from offset 14 is exactly the 256-byte EDID.
    QVERIFY(SimEdid::isValid(r.mid(14)));
    QTEST(SimEdid::monitorName(r.mid(14)), "name");
}

void TstSimTransfer::edidReadInChunks()
{
    // With 100-byte chunks, 256 bytes split into 100, 100 and 56, so a read takes three chunks.
    m_sim->model().edidReadChunk = 100;
    const QByteArray edid = m_sim->model().outputEdid[0];
    exchange(frame(0x03, 0x05, 0xF001));

    struct Step {
        quint16 request;
        quint8 status;
        int offset, length;
    };
    // 0x00AA asks for the first chunk, 0x0000 for the next, and 0x00FF repeats the previous one.
    // Status 0xAA means more follows and 0x56 marks the last chunk. After the last chunk, 0x00AA
    // starts the read over from offset 0.
    const Step steps[] = {
        {0x00AA, 0xAA, 0, 100},   // first
        {0x0000, 0xAA, 100, 100}, // next
        {0x00FF, 0xAA, 100, 100}, // again, after a failed chunk
        {0x0000, 0x56, 200, 56},  // last
        {0x00AA, 0xAA, 0, 100},   // start over
    };
    for (const Step &s : steps) {
        // Every reply is a full DataReply even when the chunk is short. For the 56-byte chunk, the
        // 200 bytes after the data must be zero.
        const QByteArray r = exchange(frame(0x03, 0x05, s.request), DataReply);
        QVERIFY(wellFormedDataReply(r, s.length));
        QCOMPARE(quint8(r[4]), s.status);
        QCOMPARE(int(word(r, 2)), s.length);
        QCOMPARE(r.mid(14, s.length), edid.mid(s.offset, s.length));
        QCOMPARE(r.mid(14 + s.length), QByteArray(256 - s.length, '\0'));
    }
    // The log numbers frames by chunk: -1 for the opening, then 0, 1, 1 for the repeat, 2, and 0
    // again after the restart.
    QList<int> chunks;
    for (const LoggedFrame &f : m_sim->frameLog().matching(0x03, 0x05))
        chunks << f.chunk;
    QCOMPARE(chunks, (QList<int>{-1, 0, 1, 1, 2, 0}));
}

void TstSimTransfer::edidReadRefusals()
{
    // Only outputs 1-8 and user memories 1 and 2 can be read, so output 9, code F000, memory 3 and
    // a source without the 0xF0 prefix are all refused with 0xFF.
    for (quint16 source : {0xF009, 0xF000, 0xF300, 0x0001})
        QCOMPARE(quint8(exchange(frame(0x03, 0x05, source)).at(4)), 0xFF);
    // A request with no read open is a refusal, not a data reply.
    QCOMPARE(exchange(frame(0x03, 0x05, 0x00AA)).size(), Reply);

    // After a one-chunk read has delivered its last chunk, asking for the next one is refused. The
    // refusal still comes as a DataReply-sized frame, unlike the 13-byte refusal when no read is
    // open.
    exchange(frame(0x03, 0x05, 0xF002));
    exchange(frame(0x03, 0x05, 0x00AA), DataReply);
    const QByteArray past = exchange(frame(0x03, 0x05, 0x0000), DataReply);
    QCOMPARE(past.size(), DataReply);
    QCOMPARE(quint8(past[4]), 0xFF);
}

void TstSimTransfer::edidWrite_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("target");
    QTest::addColumn<QList<int>>("inputs"); // the inputs that get it
    QTest::addColumn<int>("memory");        // or the user memory
    QTest::newRow("input 5") << 0x07 << 0xF005 << QList<int>{5} << 0;
    QTest::newRow("user memory 1") << 0x07 << 0xF100 << QList<int>{} << 1;
    QTest::newRow("user memory 2") << 0x07 << 0xF200 << QList<int>{} << 2;
    // Command 0x06 with target 0xF0FE writes all eight inputs at once.
    QTest::newRow("all inputs") << 0x06 << 0xF0FE << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << 0;
}

void TstSimTransfer::edidWrite()
{
    QFETCH(int, command);
    QFETCH(int, target);
    QFETCH(QList<int>, inputs);
    QFETCH(int, memory);
    const QByteArray edid = SimEdid::make(QStringLiteral("Downloaded"), 0x5555);
    const DeviceModel &m = m_sim->model();

    // The exact 13-byte answer is expected. Its last byte, 0xF5, makes the sum zero.
    QCOMPARE(toHex(exchange(frame(0x03, 0x08, 0x00F0))), QStringLiteral("A5 5B 03 08 00 00 00 00 00 00 00 00 F5"));
    // The opening with the command and target is answered 0xAA, and then the single 256-byte chunk
    // is acknowledged with 0x00.
    QCOMPARE(quint8(exchange(frame(0x03, quint8(command), quint16(target))).at(4)), 0xAA);
    QCOMPARE(quint8(exchange(edidChunk(quint8(command), edid)).at(4)), 0x00);
    // Exactly the listed inputs and the listed memory must now hold the new EDID, and every other
    // one must differ from it.
    for (int i = 1; i <= 8; ++i)
        QCOMPARE(m.inputEdid[i - 1] == edid, inputs.contains(i));
    for (int u = 1; u <= 2; ++u)
        QCOMPARE(m.userEdid[u - 1] == edid, u == memory);
    // The simulator logs the chunk as a data frame of the full 270 bytes.
    QCOMPARE(m_sim->frameLog().lastFrame()->kind, StreamDecoder::Kind::Data);
    QCOMPARE(m_sim->frameLog().lastFrame()->bytes.size(), DataReply);

    // The tool sends the chunk again when it missed the acknowledgement.
    QCOMPARE(quint8(exchange(edidChunk(quint8(command), edid)).at(4)), 0x00);
    // The simulator recognises the repeat and notes it in the log.
    QVERIFY(m_sim->frameLog().lastFrame()->note.contains("again"));
}

void TstSimTransfer::edidWriteRefusals()
{
    // The current EDID of input 2 (index 1) is kept to prove that refused chunks change nothing.
    const QByteArray before = m_sim->model().inputEdid[1];
    const QByteArray edid = SimEdid::make(QStringLiteral("New"), 1);
    exchange(frame(0x03, 0x07, 0xF002));

    // The data starts at offset 14, so flipping one bit at byte 100 breaks only the data checksum.
    QByteArray damaged = edidChunk(0x07, edid);
    damaged[100] = char(damaged[100] ^ 0x01);
    QCOMPARE(quint8(exchange(damaged).at(4)), 0xFF);
    QCOMPARE(m_sim->model().inputEdid[1], before);

    QCOMPARE(quint8(exchange(edidChunk(0x07, edid.left(128))).at(4)), 0xFF); // an EDID is 256 bytes
    QCOMPARE(m_sim->model().inputEdid[1], before);
    // The refusals leave the write open, so the same opening still accepts a good chunk.
    QCOMPARE(quint8(exchange(edidChunk(0x07, edid)).at(4)), 0x00); // the good one still goes in
    QCOMPARE(m_sim->model().inputEdid[1], edid);

    QCOMPARE(quint8(exchange(frame(0x03, 0x07, 0xF009)).at(4)), 0xFF); // no input 9
    QCOMPARE(quint8(exchange(frame(0x03, 0x06, 0xF001)).at(4)), 0xFF); // all inputs need F0FE
}

void TstSimTransfer::edidModesAndCopies_data()
{
    // Each entry "n=name" checks input n. Most rows check the input that changes and a neighbour
    // that must keep its own EDID.
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("inputs"); // "n=monitor name"

    QTest::newRow("mode 4K30 on input 3") << frame(0x03, 0x02, 0xF00A, 3) << 0x00
                                          << QStringList{"3=VM Mode 0A", "4=VM Input 4"};
    QTest::newRow("user EDID 1 on all inputs") << frame(0x03, 0x01, 0xF100) << 0x00
                                               << QStringList{"1=VM User 1", "8=VM User 1"};
    // 0xF0FF gives input 2 the EDID of its own output, output 2.
    QTest::newRow("auto on input 2: its output's") << frame(0x03, 0x02, 0xF0FF, 2) << 0x00
                                                  << QStringList{"2=VM Output 2", "1=VM Input 1"};
    QTest::newRow("copy output 2 to input 5") << frame(0x03, 0x04, 2, 5) << 0x00
                                              << QStringList{"5=VM Output 2", "6=VM Input 6"};
    QTest::newRow("copy output 7 to all") << frame(0x03, 0x03, 7) << 0x00 << QStringList{"1=VM Output 7", "8=VM Output 7"};
    QTest::newRow("default EDID on input 6") << frame(0x03, 0x0A, 6) << 0x00
                                             << QStringList{"6=VM Mode 04", "5=VM Input 5"};
    QTest::newRow("default EDID on all") << frame(0x03, 0x09, 0x00FE) << 0x00 << QStringList{"1=VM Mode 04", "8=VM Mode 04"};
    QTest::newRow("unknown mode") << frame(0x03, 0x02, 0xF0EE, 1) << 0xFF << QStringList{"1=VM Input 1"};
    // Only 0xF100 and 0xF200 name user memories, so the code 00 row is refused and input 1 stays
    // as it was.
    QTest::newRow("the user rows' code 00") << frame(0x03, 0x01, 0xF000) << 0xFF << QStringList{"1=VM Input 1"};
    QTest::newRow("no input 9") << frame(0x03, 0x02, 0xF004, 9) << 0xFF << QStringList{"8=VM Input 8"};
    QTest::newRow("no output 9") << frame(0x03, 0x04, 9, 1) << 0xFF << QStringList{"1=VM Input 1"};
}

void TstSimTransfer::edidModesAndCopies()
{
    QFETCH(QByteArray, request);
    QFETCH(QStringList, inputs);
    // The reply byte is widened to int so that QTEST can compare it with the int column.
    QTEST(int(quint8(exchange(request).at(4))), "status");
    for (const QString &check : inputs)
        QCOMPARE(edidName(check.section('=', 0, 0).toInt()), check.section('=', 1));
}

void TstSimTransfer::outputEdidSourceAndLink()
{
    // Reading output 4 with 0x0D gives its EDID source in byte 6. Setting it with 0x0C accepts 2
    // but refuses 3.
    QCOMPARE(quint8(exchange(frame(0x03, 0x0D, 4)).at(6)), 1); // HDMI to start with
    QCOMPARE(quint8(exchange(frame(0x03, 0x0C, 4, 2)).at(4)), 0x00);
    QCOMPARE(quint8(exchange(frame(0x03, 0x0D, 4)).at(6)), 2);
    QCOMPARE(quint8(exchange(frame(0x03, 0x0C, 4, 3)).at(4)), 0xFF);

    // Byte 6 follows the model's sink flag. Index 3 is output 4.
    QCOMPARE(quint8(exchange(frame(0x01, 0x05, 4)).at(6)), 0x00); // a sink is connected
    m_sim->model().outputSinkConnected[3] = false;
    QCOMPARE(quint8(exchange(frame(0x01, 0x09, 4)).at(6)), 0x01);
}

// --- firmware parts -------------------------------------------------------------

void TstSimTransfer::partDirectForm()
{
    // Input card 3: board (5, 2); the upgrade puts SubIndex + 1 in p2 and the
    // board's MCU type (6) above Ver1 in p3.
    const QByteArray image = bytesCounting(600, 3);
    // Board (5, 2) is named with p2 = 3. p3 = 0x0601 holds MCU 6 in the high byte and Ver1 = 1 in
    // the low byte, and p4 = 7 becomes the minor version.
    QCOMPARE(quint8(exchange(frame(0x20, 0x02, 5, 3, 0x0601, 0x0007)).at(4)), 0xAA);

    // Chunk indices count from 0. A refused chunk does not disturb the transfer, so index 2 is
    // still accepted after an out-of-order index and a chunk for another part.
    QCOMPARE(quint8(exchange(partChunk(0x02, 5, 0, image.mid(0, 256), false)).at(4)), 0x00);
    QCOMPARE(quint8(exchange(partChunk(0x02, 5, 1, image.mid(256, 256), false)).at(4)), 0x00);
    // The same chunk again (its acknowledgement was lost): acknowledged, not added.
    QCOMPARE(quint8(exchange(partChunk(0x02, 5, 1, image.mid(256, 256), false)).at(4)), 0x00);
    QCOMPARE(quint8(exchange(partChunk(0x02, 5, 4, image.mid(512), true)).at(4)), 0xFF); // out of order
    QCOMPARE(quint8(exchange(partChunk(0x02, 6, 2, image.mid(512), true)).at(4)), 0xFF); // another part
    QCOMPARE(quint8(exchange(partChunk(0x02, 5, 2, image.mid(512), true)).at(4)), 0x00);

    // Received parts are keyed by the opening's p1 and p2, here 3, not by the board's index 2.
    const ReceivedPart *part = m_sim->model().part(0x20, 0x02, 5, 3);
    QVERIFY(part);
    QCOMPARE(part->image, image);
    // Three chunks, not four: the repeated chunk was not counted.
    QCOMPARE(part->chunks, 3);
    QCOMPARE(part->p3, 0x0601);
    QCOMPARE(m_sim->model().board(5, 2)->firmwareMajor, 1);
    QCOMPARE(m_sim->model().board(5, 2)->firmwareMinor, 7);
    // The part went to board (5, 2), so the model's own minor version keeps its value of 5.
    QCOMPARE(m_sim->model().versionMinor, 5); // not the main board
    QCOMPARE(m_sim->frameLog().matching(0x20, 0x02).last().bytes.size(), 14 + 88);

    // An empty part is one empty last chunk.
    QCOMPARE(quint8(exchange(frame(0x20, 0x02, 3, 0, 0x0001, 0x0001)).at(4)), 0xAA);
    // Braces pass an empty QByteArray, so the chunk has no data bytes.
    QCOMPARE(quint8(exchange(partChunk(0x02, 3, 0, {}, true)).at(4)), 0x00);
    QVERIFY(m_sim->model().part(0x20, 0x02, 3, 0)->image.isEmpty());
}

void TstSimTransfer::partEraseFirstFormThenReboot()
{
    DeviceModel &m = m_sim->model();
    // bcRunning is set first so the test can see the upgrade clear it. The 400 ms outage keeps the
    // reboot observable.
    m.rebootOutageMs = 400;
    m.board(0, 0)->bcRunning = 1;
    const QByteArray image = bytesCounting(300, 11);

    // In the erase-first form (command 0x01), chunks are refused until the preparation steps run,
    // 0x0080 and then 0x0010. Sending 0x0010 first is refused.
    QCOMPARE(quint8(exchange(frame(0x20, 0x01, 1, 1, 0x0102, 0x0007)).at(4)), 0xAA);
    QCOMPARE(quint8(exchange(partChunk(0x01, 1, 0, image.left(256), false)).at(4)), 0xFF); // not prepared yet
    QCOMPARE(quint8(exchange(frame(0x20, 0x01, 0x0010)).at(4)), 0xFF);                     // steps in order
    QCOMPARE(quint8(exchange(frame(0x20, 0x01, 0x0080)).at(4)), 0x00);
    QCOMPARE(quint8(exchange(frame(0x20, 0x01, 0x0010)).at(4)), 0x00);
    QCOMPARE(quint8(exchange(partChunk(0x01, 1, 0, image.left(256), false)).at(4)), 0x00);
    // This is the erase-first form, so even the 44-byte last chunk is logged as a full DataReply
    // frame.
    QCOMPARE(quint8(exchange(partChunk(0x01, 1, 1, image.mid(256), true)).at(4)), 0x00);
    QCOMPARE(m_sim->frameLog().lastFrame()->bytes.size(), DataReply);

    QCOMPARE(m.part(0x20, 0x01, 1, 1)->image, image);
    // p3 = 0x0102 gives major 2 from its low byte, as Ver1 does in the direct form, and p4 = 7
    // gives the minor.
    QCOMPARE(m.versionMajor, 2);
    QCOMPARE(m.versionMinor, 7);
    QCOMPARE(m.board(0, 0)->bcRunning, 0);

    // The main board restarts with its new image; the connection stays up.
    QVERIFY(m_sim->isRebooting());
    // The probe goes out during the outage and gets no answer for 50 ms. QTRY then polls for up to
    // 2000 ms until the reboot ends, and the same client keeps talking afterwards.
    const QByteArray probe = frame(0x01, 0x01);
    m_client->send(probe);
    QVERIFY(m_client->silentFor(50));
    QTRY_VERIFY_WITH_TIMEOUT(!m_sim->isRebooting(), 2000);
    // The final byte 0xF6 balances the sum: 0xA5 + 0x5B + 0x01 + 0x01 + 0x08 + 0xF6 = 0x200.
    QCOMPARE(toHex(exchange(probe)), QStringLiteral("A5 5B 01 01 08 00 00 00 00 00 00 00 F6"));
    // Bytes 4-6 carry the new version numbers 2 and 7 after the restart.
    QCOMPARE(toHex(exchange(frame(0x01, 0x03, 0x00FE)).mid(4, 3)), QStringLiteral("02 00 07"));
}

void TstSimTransfer::partDeclined()
{
    const QByteArray image = bytesCounting(400, 5);
    // Each fault fires once. The one without a chunk number catches the first opening, and the one
    // with #1 catches the chunk with index 1, so each repeat then succeeds.
    m_sim->faults().add(*Fault::parse("decline@20.02"));
    m_sim->faults().add(*Fault::parse("decline@20.02#1"));

    QCOMPARE(quint8(exchange(frame(0x20, 0x02, 6, 1, 0x0701, 2)).at(4)), 0x44); // the part
    QCOMPARE(quint8(exchange(frame(0x20, 0x02, 6, 1, 0x0701, 2)).at(4)), 0xAA);
    QCOMPARE(quint8(exchange(partChunk(0x02, 6, 0, image.left(256), false)).at(4)), 0x00);
    QCOMPARE(quint8(exchange(partChunk(0x02, 6, 1, image.mid(256), true)).at(4)), 0x44); // a chunk
    // A declined last chunk leaves no part stored.
    QVERIFY(!m_sim->model().part(0x20, 0x02, 6, 1));
    QCOMPARE(quint8(exchange(partChunk(0x02, 6, 1, image.mid(256), true)).at(4)), 0x00); // sent again
    QCOMPARE(m_sim->model().part(0x20, 0x02, 6, 1)->image, image);

    // The board itself declines what is not for it.
    QCOMPARE(quint8(exchange(frame(0x20, 0x02, 5, 10, 0x0601, 1)).at(4)), 0x44); // no input card 10
    // p2 = 10 is SubIndex + 1, so the note names board 5.9.
    QVERIFY(m_sim->frameLog().lastFrame()->note.contains("no board 5.9"));
    QCOMPARE(quint8(exchange(frame(0x20, 0x02, 5, 1, 0x0901, 1)).at(4)), 0x44); // MCU type 9, board has 6
    QCOMPARE(quint8(exchange(frame(0x20, 0x02, 5, 1, 0x0001, 1)).at(4)), 0xAA); // MCU 0: default firmware
}

void TstSimTransfer::readChunkFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("effect");
    // Each fault hits only chunk 0 of an EDID read. The effect column says what the client should
    // then receive.
    QTest::newRow("corrupt data checksum") << "corrupt@03.05#0" << "data checksum";
    QTest::newRow("wrong frame checksum") << "checksum@03.05#0" << "frame checksum";
    QTest::newRow("refusal") << "refuse@03.05#0" << "refused";
    QTest::newRow("truncated") << "truncate=100@03.05#0" << "100 bytes";
    QTest::newRow("silence") << "silence@03.05#0" << "nothing";
}

void TstSimTransfer::readChunkFaults()
{
    QFETCH(QString, fault);
    QFETCH(QString, effect);
    m_sim->faults().add(*Fault::parse(fault));
    QCOMPARE(quint8(exchange(frame(0x03, 0x05, 0xF001)).at(4)), 0xAA); // the opening is no chunk

    // The explicit 300 ms wait lets the truncated and silent cases return whatever arrived,
    // instead of waiting for all 270 bytes.
    const QByteArray r = m_client->exchange(frame(0x03, 0x05, 0x00AA), DataReply, 300);
    const QByteArray edid = m_sim->model().outputEdid[0];
    // Here the frame checksum and the data are intact, and only byte 13 is wrong.
    if (effect == "data checksum") {
        QCOMPARE(r.size(), DataReply);
        QCOMPARE(byteSum(r.left(Reply)), 0);
        QCOMPARE(r.mid(14), edid);
        QVERIFY(!wellFormedDataReply(r, 256));
    } else if (effect == "frame checksum") {
        QCOMPARE(r.size(), DataReply);
        QVERIFY(byteSum(r.left(Reply)) != 0);
        QCOMPARE(r.mid(14), edid);
    } else if (effect == "refused") {
        QCOMPARE(r.size(), DataReply);
        QCOMPARE(quint8(r[4]), 0xFF);
    } else if (effect == "100 bytes") {
        QCOMPARE(r.size(), 100);
    } else {
        QCOMPARE(r.size(), 0);
    }
    // The tool asks for the first chunk again and gets it whole.
    const QByteArray again = exchange(frame(0x03, 0x05, 0x00AA), DataReply);
    QVERIFY(wellFormedDataReply(again, 256));
    QCOMPARE(again.mid(14), edid);
}

void TstSimTransfer::writeChunkSilenced()
{
    const QByteArray edid = SimEdid::make(QStringLiteral("Late"), 2);
    // The fault hits chunk 0 only, so the opening is still answered.
    m_sim->faults().add(*Fault::parse("silence@03.07#0"));
    QCOMPARE(quint8(exchange(frame(0x03, 0x07, 0xF004)).at(4)), 0xAA);
    // The chunk is sent without waiting for a reply, and no answer comes within 100 ms.
    m_client->send(edidChunk(0x07, edid));
    QVERIFY(m_client->silentFor(100));
    // The silenced chunk was dropped, not just its answer, so only the repeat writes input 4
    // (index 3).
    QVERIFY(m_sim->model().inputEdid[3] != edid); // not acted on
    QCOMPARE(quint8(exchange(edidChunk(0x07, edid)).at(4)), 0x00);
    QCOMPARE(m_sim->model().inputEdid[3], edid);
}

// --- boards -------------------------------------------------------------------

void TstSimTransfer::bootCodeInfo_data()
{
    // The instance counts from 0: 0x0705 is type 5, instance 7, which is input card 8. The
    // answer's first two bytes echo 05 07.
    QTest::addColumn<int>("address"); // type + 256 * instance
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("answer"); // reply bytes 4-9, or "refused"
    QTest::newRow("main board") << 0x0000 << "" << "00 00 01 10 00 01";
    QTest::newRow("input card 8") << 0x0705 << "" << "05 07 06 10 00 01";
    QTest::newRow("front panel") << 0x0003 << "" << "03 00 04 10 00 01";
    // The boot setup sets bcRunning and clears boardInfoValid, which changes the last two bytes of
    // the answer.
    QTest::newRow("main board in boot code, no board information") << 0x0000 << "boot" << "00 00 01 10 01 00";
    QTest::newRow("no input card 9") << 0x0805 << "" << "refused";
    QTest::newRow("no board type 9") << 0x0009 << "" << "refused";
}

void TstSimTransfer::bootCodeInfo()
{
    QFETCH(int, address);
    QFETCH(QString, setup);
    QFETCH(QString, answer);
    if (setup == "boot") {
        m_sim->model().board(0, 0)->bcRunning = 1;
        m_sim->model().board(0, 0)->boardInfoValid = 0;
    }
    const QByteArray r = exchange(frame(0x20, 0x06, quint16(address)));
    // The whole reply, refusal or not, must sum to zero.
    QCOMPARE(byteSum(r), 0);
    if (answer == "refused")
        QCOMPARE(quint8(r[4]), 0xFF);
    else
        QCOMPARE(toHex(r.mid(4, 6)), answer);
}

void TstSimTransfer::boardInfoRead()
{
    DeviceModel &m = m_sim->model();
    // The block must fit in one chunk for this single-chunk read.
    const QByteArray block = m.board(0, 0)->infoBlock;
    const int n = int(block.size());
    QVERIFY(n > 0 && n <= 256);

    // The opening answers the board-information header; bytes 9-10 the length.
    const QByteArray opening = exchange(frame(0x20, 0x08, 0x0000, 0x0000, 0x0000));
    // %1 is n as two uppercase hex digits; for example, n = 128 gives 80.
    QCOMPARE(toHex(opening.mid(4, 8)),
             QStringLiteral("00 00 00 01 41 %1 00 00").arg(n, 2, 16, QLatin1Char('0')).toUpper());
    // 0xAA in p4's high byte asks for the first chunk.
    const QByteArray r = exchange(frame(0x20, 0x08, 0x0000, 0x0000, 0x0000, 0xAA00), DataReply);
    QVERIFY(wellFormedDataReply(r, n));
    QCOMPARE(r.mid(14, n), block);

    // A board in the wrong socket answers the type it really is.
    m.board(6, 2)->answeredType = 5;
    QCOMPARE(quint8(exchange(frame(0x20, 0x08, 0x0206, 0x0006)).at(6)), 5);
    // Without valid board information there is nothing to read.
    m.board(1, 0)->boardInfoValid = 0;
    QCOMPARE(toHex(exchange(frame(0x20, 0x08, 0x0001, 0x0001)).mid(9, 2)), QStringLiteral("00 00"));
    QCOMPARE(quint8(exchange(frame(0x20, 0x08, 0x0909)).at(4)), 0xFF); // no such board
}

void TstSimTransfer::boardInfoWriteThenReadBack()
{
    // Output card 2 = board (6, 1); solution 0x02, PCB version 'B'; 300 bytes.
    const QByteArray block = bytesCounting(300, 1);
    const quint16 p1 = 0x0106, p2 = 0x0206;
    // p3 = 'B' | 0x2C << 8 = 0x2C42 and p4 = 1, which together announce 300 = 0x012C bytes. The
    // reply echoes these values.
    const QByteArray opening = exchange(frame(0x20, 0x07, p1, p2, quint16('B' | (300 & 0xFF) << 8), 300 >> 8));
    QCOMPARE(toHex(opening.mid(4, 8)), QStringLiteral("06 01 06 02 42 2C 01 00"));
    // Any status except 0xFF counts as accepted.
    QVERIFY(quint8(exchange(infoChunk(p1, p2, 'B', block.left(256), false)).at(4)) != 0xFF);
    QVERIFY(quint8(exchange(infoChunk(p1, p2, 'B', block.mid(256), true)).at(4)) != 0xFF);
    // The direct chunk is logged at its own size: 14 header bytes plus the 44 remaining bytes.
    QCOMPARE(m_sim->frameLog().lastFrame()->bytes.size(), 14 + 44);

    const SimBoard *b = m_sim->model().board(6, 1);
    QCOMPARE(b->infoBlock, block);
    // The solution comes from the high byte of p2 = 0x0206, and the PCB version from p3's low
    // byte.
    QCOMPARE(b->solution, 0x02);
    QCOMPARE(b->pcbVersion, 'B');
    QCOMPARE(b->boardInfoValid, 1);

    // Read back in two chunks: each data reply announces the next chunk's length
    // in bytes 9-10; a request tells the length it last got.
    QCOMPARE(toHex(exchange(frame(0x20, 0x08, p1, p2, 'B')).mid(9, 2)), QStringLiteral("2C 01"));
    const QByteArray first = exchange(frame(0x20, 0x08, p1, p2, 'B', 0xAA00), DataReply);
    QVERIFY(wellFormedDataReply(first, 256));
    // After the first 256 bytes, the reply announces the 44 (0x2C) that remain.
    QCOMPARE(toHex(first.mid(9, 2)), QStringLiteral("2C 00"));
    // 0xAA01 reports the 256 bytes last received: 00 in p3's high byte and 01 in p4's low byte,
    // the same split infoChunk uses.
    const QByteArray second = exchange(frame(0x20, 0x08, p1, p2, 'B', 0xAA01), DataReply);
    QVERIFY(wellFormedDataReply(second, 44));
    QCOMPARE(first.mid(14) + second.mid(14, 44), block);
    // A request that names a length other than the one sent is refused.
    QCOMPARE(quint8(exchange(frame(0x20, 0x08, p1, p2, 'B' | 0x10 << 8, 0xAA00), DataReply).at(4)), 0xFF);
}

void TstSimTransfer::boardInfoWriteRefusals()
{
    const QByteArray before = m_sim->model().board(4, 0)->infoBlock;
    const quint16 p1 = 0x0004, p2 = 0x0104;
    // The opening's reply is not checked here. It only sets up the 10-byte announcement that the
    // chunks below are tested against.
    exchange(frame(0x20, 0x07, p1, p2, quint16('A' | 10 << 8), 0)); // 10 bytes announced
    // Twelve bytes against 10 announced are refused.
    QCOMPARE(quint8(exchange(infoChunk(p1, p2, 'A', bytesCounting(12, 0), true)).at(4)), 0xFF);
    QByteArray damaged = infoChunk(p1, p2, 'A', bytesCounting(10, 0), true);
    // Byte 20 lies in the data, so adding 1 there breaks the checksum.
    damaged[20] = char(damaged[20] + 1);
    QCOMPARE(quint8(exchange(damaged).at(4)), 0xFF);
    QCOMPARE(m_sim->model().board(4, 0)->infoBlock, before);
    QCOMPARE(quint8(exchange(frame(0x20, 0x07, 0x0909, 0x0909)).at(4)), 0xFF); // no such board
}

void TstSimTransfer::slaveResetAndReboot()
{
    DeviceModel &m = m_sim->model();
    m.rebootOutageMs = 300;
    // Command 0x09 with 1 puts the slaves into boot code without a reboot. Byte 8 shows bcRunning
    // for input card 4 (0x0305) but not for the main board.
    QCOMPARE(quint8(exchange(frame(0x20, 0x09, 1)).at(4)), 0x00);
    QCOMPARE(quint8(exchange(frame(0x20, 0x06, 0x0305)).at(8)), 1); // input card 4 in boot code
    QCOMPARE(quint8(exchange(frame(0x20, 0x06, 0x0000)).at(8)), 0); // the main board is not
    QVERIFY(!m_sim->isRebooting());

    // With 0, the slaves restart. Frames sent during the outage are logged as ignored and get no
    // answer.
    QCOMPARE(quint8(exchange(frame(0x20, 0x09, 0)).at(4)), 0x00); // slaves restart
    QVERIFY(m_sim->isRebooting());
    m_client->send(frame(0x01, 0x01));
    QVERIFY(m_client->silentFor(30));
    QCOMPARE(m_sim->frameLog().lastFrame()->note, QStringLiteral("ignored: rebooting"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_sim->isRebooting(), 2000);
    // After the restart, input card 4 has left boot code.
    QCOMPARE(quint8(exchange(frame(0x20, 0x06, 0x0305)).at(8)), 0);

    // p1 = 0 is refused, while 0x000F is accepted (0xA5 + 0x5B + 0x80 + 0x02 + 0x7E = 0x200) and
    // starts a reboot.
    QCOMPARE(quint8(exchange(frame(0x80, 0x02, 0x0000)).at(4)), 0xFF);
    QCOMPARE(toHex(exchange(frame(0x80, 0x02, 0x000F))), QStringLiteral("A5 5B 80 02 00 00 00 00 00 00 00 00 7E"));
    QVERIFY(m_sim->isRebooting());
    QTRY_VERIFY_WITH_TIMEOUT(!m_sim->isRebooting(), 2000);
    // Once the reboot ends, a normal 13-byte reply comes back.
    QCOMPARE(exchange(frame(0x01, 0x01)).size(), Reply);
}

QTEST_GUILESS_MAIN(TstSimTransfer)
#include "tst_simtransfer.moc"
