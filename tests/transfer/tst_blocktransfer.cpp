// Block transfers against a scripted TCP peer: chunk fields and edges, the EDID
// read request sequence, retries and their events, firmware part forms, the
// reboot wait's status lines, and the board-information transfers.
#include "eventrecorder.h"
#include "hex.h"
#include "kvcomcontrol.h"
#include "partidentity.h"
#include "timing.h"
#include "transferpeer.h"

#include <QTest>

namespace {

// The peer listens here on TransferPeer's default port 8000, and init() points the link at the
// same address, so each test talks to its own fresh peer.
const QHostAddress PeerAddress(QStringLiteral("127.0.7.3"));

// Byte i is (7i + seed) mod 256, so with seed 0 the bytes run 0, 7, 14 and on. Because 7 is odd,
// any 256 consecutive bytes are all different, so a chunk taken from the wrong offset cannot match
// the image.
QByteArray pattern(int n, int seed = 0)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 7 + seed) & 0xFF);
    return b;
}

QByteArray ok(const QByteArray &frame)
{
    return TransferPeer::reply(frame, 0x00);
}

quint16 word(const QByteArray &f, int n)
{
    return TransferPeer::word(f, n);
}

// The frames after the opening (and any preparation steps).
QList<QByteArray> dataFrames(const QList<QByteArray> &frames, int skip)
{
    // QList::mid returns an empty list when skip reaches past the end, so a test whose peer got no
    // data frames compares against an empty list.
    return frames.mid(skip);
}

} // namespace

// Each test drives one TKvCOMControl transfer against the scripted peer, then checks the frames
// the peer received and the events recorded.
class TestBlockTransfer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void partChunking_data();
    void partChunking();
    void chunkIndexCountsAcceptedChunksOnly();
    void partChunkFailures_data();
    void partChunkFailures();
    void partOpeningStatuses_data();
    void partOpeningStatuses();
    void erasedFormPreparesFirst();
    void dataFrameTraces();
    void partIdentityTexts_data();
    void partIdentityTexts();

    void edidWriteChunks_data();
    void edidWriteChunks();
    void edidWriteFailures_data();
    void edidWriteFailures();
    void edidReadRequestSequence();
    void edidReadFailures_data();
    void edidReadFailures();

    void rebootWaitLinesInPlace_data();
    void rebootWaitLinesInPlace();

    void boardInfoWriteRestartsFromOpening();
    void boardInfoWriteGivesUpAfterSixFailures();
    void boardInfoReadRestartsFromFirstRequest();
    void boardInfoReadBadAnnouncement_data();
    void boardInfoReadBadAnnouncement();

private:
    void connectLink();

    LinkFlags m_flags;
    EventRecorder m_events;
    TransferPeer *m_peer = nullptr;
    TKvCOMControl *m_link = nullptr;
};

// Each test starts from the shrunk timing profile, fresh flags and an empty event record, so retry
// counts and events do not carry over between tests.
void TestBlockTransfer::init()
{
    TimingProfile::current() = TimingProfile::shrunk();
    m_flags = LinkFlags{};
    m_events.clear();
    // Trace events stay off except in dataFrameTraces, which turns them on to check the trace
    // texts.
    m_events.trace = false;
    m_peer = new TransferPeer;
    QVERIFY(m_peer->listen(PeerAddress));
    m_link = new TKvCOMControl(&m_flags, &m_events);
    m_link->setDeviceIP(PeerAddress.toString());
}

void TestBlockTransfer::cleanup()
{
    // The link is deleted first, while the peer it is connected to still exists.
    delete m_link;
    delete m_peer;
    m_link = nullptr;
    m_peer = nullptr;
}

// Opens the link to the peer and, if that fails, reports the failure text the link wrote.
void TestBlockTransfer::connectLink()
{
    QString failure;
    QVERIFY2(m_link->OpenLink(&failure), qPrintable(failure));
}

// --- firmware parts ---------------------------------------------------------

void TestBlockTransfer::partChunking_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("lengths");
    QTest::addColumn<QList<int>>("progress");

    // Progress is sent*100/size, truncated. For 1000 bytes, 256, 512, 768 and 1000 give 25, 51, 76
    // and 100. For 257 bytes the first chunk gives 99. An empty part still sends one zero-length
    // chunk and reports 100.
    QTest::newRow("empty") << 0 << QList<int>{0} << QList<int>{100};
    QTest::newRow("256") << 256 << QList<int>{256} << QList<int>{100};
    QTest::newRow("257") << 257 << QList<int>{256, 1} << QList<int>{99, 100};
    QTest::newRow("1000") << 1000 << QList<int>{256, 256, 256, 232} << QList<int>{25, 51, 76, 100};
}

void TestBlockTransfer::partChunking()
{
    QFETCH(int, size);
    QFETCH(QList<int>, lengths);
    QFETCH(QList<int>, progress);

    // The opening is a 13-byte frame and every later frame is 14 plus its p2 length. The opening
    // is answered 0xAA and each chunk with status 0x00.
    m_peer->lengthOf = TransferPeer::directAfter(1);
    m_peer->script = [](const QByteArray &f, int index) {
        return TransferPeer::Answer{index == 0 ? TransferPeer::reply(f, 0xAA) : ok(f)};
    };
    connectLink();
    const QByteArray image = pattern(size);
    m_link->DataToSend = image;
    const auto header = Frame::build(0x20, 0x02, 0x0005, 0x0003, 0x0107, 0x0009);
    ReplyRecord reply;
    m_link->WritePartDirect(header, reply);
    QVERIFY(reply.done);

    // After skipping the opening, what remains must be exactly one frame per expected chunk.
    const QList<QByteArray> chunks = dataFrames(m_peer->received, 1);
    QCOMPARE(chunks.size(), lengths.size());
    QByteArray joined;
    for (int i = 0; i < chunks.size(); ++i) {
        const QByteArray &f = chunks[i];
        const bool last = i == chunks.size() - 1;
        // A chunk frame is the 13-byte header, one check byte for the data, then the data itself,
        // so 256 data bytes make a 270-byte frame.
        QCOMPARE(f.size(), 14 + lengths[i]);
        QCOMPARE(quint8(f[2]), quint8(0x20));
        QCOMPARE(quint8(f[3]), quint8(0x02));
        // Every chunk but the last carries 0x00AA in word 1 and the last carries 0x0056, so a
        // one-chunk part is marked last at once.
        QCOMPARE(word(f, 1), quint16(last ? 0x0056 : 0x00AA));
        QCOMPARE(word(f, 2), quint16(lengths[i]));
        QCOMPARE(word(f, 3), quint16(0x0005)); // the part number
        QCOMPARE(word(f, 4), quint16(i));      // the chunk index
        // The header's own check byte makes its 13-byte checksum come out 0, while byte 13 holds
        // the checksum of the data after it.
        QCOMPARE(Frame::checksum(f.left(13)), quint8(0));
        QCOMPARE(Frame::checksum(f.mid(14)), quint8(f[13]));
        joined += f.mid(14);
    }
    QCOMPARE(joined, image);

    QList<int> seen;
    for (const LinkEvent &e : m_events.events)
        if (e.id == LinkEventId::PartProgress) {
            // Only the lParam percentages vary between progress events; wParam stays the same for
            // the whole part.
            QCOMPARE(e.wParam, qint64(0x03000205)); // instance 3, command 2, part 5
            seen << int(e.lParam);
        }
    QCOMPARE(seen, progress);
    QCOMPARE(m_events.outcomes().last(), LinkEventId::LinkTransferDone);
    QCOMPARE(m_events.events.last().wParam, qint64(0));
}

void TestBlockTransfer::chunkIndexCountsAcceptedChunksOnly()
{
    // Chunk 1 is first garbled, then declined once, then taken.
    m_peer->lengthOf = TransferPeer::directAfter(1);
    // Counts tries of chunk 1 only. Try 1 gets an OK reply with its check byte bumped, and try 2
    // gets status 0x44. From try 3 on, the post-increment test fails and the chunk is answered OK.
    int chunk1Tries = 0;
    m_peer->script = [&](const QByteArray &f, int index) {
        if (index == 0)
            return TransferPeer::Answer{TransferPeer::reply(f, 0xAA)};
        if (word(f, 4) == 1 && chunk1Tries++ < 2) {
            QByteArray r = chunk1Tries == 1 ? ok(f) : TransferPeer::reply(f, 0x44);
            if (chunk1Tries == 1)
                r[12] = char(r[12] + 1);
            return TransferPeer::Answer{r};
        }
        return TransferPeer::Answer{ok(f)};
    };
    connectLink();
    m_link->DataToSend = pattern(600);
    ReplyRecord reply;
    m_link->WritePartDirect(Frame::build(0x20, 0x02, 0x0001, 0, 0x0102, 0x0003), reply);
    QVERIFY(reply.done);
    QList<int> indexes;
    for (const QByteArray &f : dataFrames(m_peer->received, 1))
        indexes << word(f, 4);
    // 600 bytes make chunks 0, 1 and 2 of 256, 256 and 88 bytes. Chunk 1 is sent three times, and
    // the index does not advance until that chunk is taken.
    QCOMPARE(indexes, (QList<int>{0, 1, 1, 1, 2}));
    // Only the 0x44 answer raises a PartWriteFailed event; the garbled reply is retried without
    // one.
    QCOMPARE(m_events.count(LinkEventId::PartWriteFailed), 1);
    QVERIFY(!m_flags.PartDeclined); // the accepted chunk cleared it again
    QCOMPARE(m_events.outcomes().last(), LinkEventId::LinkTransferDone);
}

void TestBlockTransfer::partChunkFailures_data()
{
    // What the peer does from chunk 2 of a 1000-byte part on.
    QTest::addColumn<int>("fault"); // 0 silence, 1 garbled reply, 2 declined, 3 window closing
    QTest::addColumn<bool>("done");
    QTest::addColumn<QList<LinkEventId>>("outcomes");
    // Chunks 0 and 1 are taken in every row, so each outcome list starts with their two progress
    // events.
    const QList<LinkEventId> progress{LinkEventId::PartProgress, LinkEventId::PartProgress};
    QTest::newRow("peer goes silent") << 0 << false << progress + QList<LinkEventId>{LinkEventId::LinkTimeout};
    QTest::newRow("garbled five times") << 1 << false << progress + QList<LinkEventId>{LinkEventId::LinkSendFailed};
    QTest::newRow("declined five times") << 2 << true
                                         << progress + QList<LinkEventId>(5, LinkEventId::PartWriteFailed);
    // Closing the window sets AbortRequested from inside the peer's answer, and the expected list
    // then holds nothing beyond the progress events.
    QTest::newRow("window closing") << 3 << false << progress;
}

void TestBlockTransfer::partChunkFailures()
{
    QFETCH(int, fault);
    QFETCH(bool, done);
    QFETCH(QList<LinkEventId>, outcomes);
    m_peer->lengthOf = TransferPeer::directAfter(1);
    m_peer->script = [&](const QByteArray &f, int index) {
        if (index == 0)
            return TransferPeer::Answer{TransferPeer::reply(f, 0xAA)};
        if (word(f, 4) < 2)
            return TransferPeer::Answer{ok(f)};
        switch (fault) {
        case 0:
            return TransferPeer::Answer{};
        case 1: {
            QByteArray r = ok(f);
            // Changing byte 3 after reply() computed the check byte leaves both a wrong command
            // echo and a stale check byte.
            r[3] = char(0x01); // another command's echo
            return TransferPeer::Answer{r};
        }
        case 2:
            return TransferPeer::Answer{TransferPeer::reply(f, 0x44)};
        default:
            m_flags.AbortRequested = true;
            return TransferPeer::Answer{};
        }
    };
    connectLink();
    m_link->DataToSend = pattern(1000);
    ReplyRecord reply;
    m_link->WritePartDirect(Frame::build(0x20, 0x02, 0x0004, 0, 0x0001, 0x0002), reply);
    QCOMPARE(reply.done, done);
    QCOMPARE(m_events.outcomes(), outcomes);
    QList<int> indexes;
    for (const QByteArray &f : dataFrames(m_peer->received, 1))
        indexes << word(f, 4);
    // Every fault but the window closing leaves chunk 2 sent five times in all before the link
    // stops. The abort stops it after the first send.
    const QList<int> sent = fault == 3 ? QList<int>{0, 1, 2} : QList<int>{0, 1, 2, 2, 2, 2, 2};
    QCOMPARE(indexes, sent);
}

void TestBlockTransfer::partOpeningStatuses_data()
{
    QTest::addColumn<bool>("erased");
    QTest::addColumn<quint8>("openStatus");
    QTest::addColumn<int>("declineStep"); // 0 none, 1 or 2: the preparation step answering 0x44
    QTest::addColumn<bool>("done");
    QTest::addColumn<LinkEventId>("event");
    QTest::addColumn<int>("frames");

    // Frame counts: a direct part stops after its opening. An erase-first part sends the opening
    // plus preparation steps up to the one that fails, so a decline at step 2 means 3 frames and
    // an odd answer at step 1 means 2.
    QTest::newRow("direct declined") << false << quint8(0x44) << 0 << true << LinkEventId::PartWriteFailed << 1;
    QTest::newRow("direct not ready") << false << quint8(0x00) << 0 << false << LinkEventId::LinkDataInvalid << 1;
    QTest::newRow("erased declined at step 2") << true << quint8(0xAA) << 2 << true << LinkEventId::PartWriteFailed
                                               << 3;
    QTest::newRow("erased step answers oddly") << true << quint8(0xAA) << -1 << false
                                               << LinkEventId::LinkDataInvalid << 2;
}

void TestBlockTransfer::partOpeningStatuses()
{
    QFETCH(bool, erased);
    QFETCH(quint8, openStatus);
    QFETCH(int, declineStep);
    QFETCH(bool, done);
    QFETCH(LinkEventId, event);
    QFETCH(int, frames);

    m_peer->script = [&](const QByteArray &f, int index) {
        if (index == 0)
            return TransferPeer::Answer{TransferPeer::reply(f, openStatus)};
        // Row -1 answers every step after the opening with 0x33, a status matching neither the
        // decline nor the OK answer of the other rows.
        if (declineStep == -1)
            return TransferPeer::Answer{TransferPeer::reply(f, 0x33)};
        return TransferPeer::Answer{TransferPeer::reply(f, index == declineStep ? 0x44 : 0x00)};
    };
    connectLink();
    m_link->DataToSend = pattern(300);
    m_flags.PartDeclined = true; // left over from an earlier part
    ReplyRecord reply;
    const auto header = Frame::build(0x30, erased ? 0x01 : 0x02, 7, 2, 1, 4);
    // The erased flag picks both the header's command byte and which of the two write methods
    // runs.
    erased ? m_link->WritePartErased(header, reply) : m_link->WritePartDirect(header, reply);
    QCOMPARE(reply.done, done);
    QCOMPARE(m_events.outcomes(), QList<LinkEventId>{event});
    QCOMPARE(m_peer->received.size(), frames);
    if (event == LinkEventId::PartWriteFailed) {
        const LinkEvent &e = m_events.events.last();
        // The expected wParam is 0x02000207 for the direct form (p2 2, command 2, p1 7) and
        // 0x00000107 for the erase-first form (command 1, p1 7, no p2 byte). lParam 0x0104 is p3 1
        // and p4 4 side by side.
        QCOMPARE(e.wParam, qint64(erased ? 0x00000107 : 0x02000207));
        QCOMPARE(e.lParam, qint64(0x0104));
    }
    QVERIFY(!m_flags.PartDeclined); // cleared at the start; the window sets it on the event
}

void TestBlockTransfer::erasedFormPreparesFirst()
{
    // The opening and the two preparation steps are 13 bytes, and the data frames after them are
    // padded to 270.
    m_peer->lengthOf = [](const QByteArray &, int index) { return index < 3 ? 13 : 270; };
    m_peer->script = [](const QByteArray &f, int index) {
        return TransferPeer::Answer{TransferPeer::reply(f, index == 0 ? 0xAA : 0x00)};
    };
    connectLink();
    m_link->DataToSend = pattern(300);
    ReplyRecord reply;
    // Not a group-0x20 part: no reboot wait follows.
    m_link->WritePartErased(Frame::build(0x30, 0x01, 0x0009, 0x0002, 0x0201, 0x0005), reply);
    QVERIFY(reply.done);
    const QList<QByteArray> &f = m_peer->received;
    // 300 bytes give the opening, two preparation frames (p1 0x0080, then 0x0010) and two data
    // frames of 256 and 44 bytes.
    QCOMPARE(f.size(), 5);
    QCOMPARE(toHex(f[1]), toHex(Frame::toByteArray(Frame::build(0x30, 0x01, 0x0080, 0, 0, 0))));
    QCOMPARE(toHex(f[2]), toHex(Frame::toByteArray(Frame::build(0x30, 0x01, 0x0010, 0, 0, 0))));
    QCOMPARE(f[3].size(), 270);
    QCOMPARE(word(f[3], 1), quint16(0x00AA));
    QCOMPARE(word(f[4], 1), quint16(0x0056));
    QCOMPARE(word(f[4], 2), quint16(44));
    QCOMPARE(word(f[4], 4), quint16(1));
    // Past its 44 data bytes, the last padded frame holds only zeros.
    QCOMPARE(f[4].mid(14 + 44), QByteArray(270 - 14 - 44, '\0'));
    const LinkEvent &done = m_events.events.last();
    QCOMPARE(done.id, LinkEventId::LinkTransferDone);
    QCOMPARE(done.wParam, qint64(0x0109)); // no instance byte in the erase-first form
    // 0x0105 pairs p3's low byte 0x01 with p4's 0x05.
    QCOMPARE(done.lParam, qint64(0x0105));
    QCOMPARE(m_events.count(LinkEventId::LinkStatusLine), 0); // no reboot wait outside group 0x20
}

void TestBlockTransfer::dataFrameTraces()
{
    m_events.trace = true;
    m_peer->lengthOf = [](const QByteArray &, int index) { return index < 3 ? 13 : 270; };
    m_peer->script = [](const QByteArray &f, int index) {
        return TransferPeer::Answer{TransferPeer::reply(f, index == 0 ? 0xAA : 0x00)};
    };
    connectLink();
    // Ten bytes fit one padded data frame, so exactly one "send data" trace is expected.
    m_link->DataToSend = pattern(10);
    ReplyRecord reply;
    m_link->WritePartErased(Frame::build(0x30, 0x01, 0x0002, 0, 0, 0), reply);
    QVERIFY(reply.done);
    QStringList data, received;
    for (const LinkEvent &e : m_events.events) {
        if (e.id == LinkEventId::LinkTraceText && e.text.contains(QLatin1String("send data:")))
            data << e.text;
        if (e.id == LinkEventId::LinkTraceFrame && e.text.startsWith(QLatin1String("rcv cmd:   ")))
            received << e.text;
    }
    QCOMPARE(data.size(), 1);
    // The trace lists the frame's bytes in hex with bars between words. Word 1 0x0056 marks the
    // only chunk as last, word 2 is the length 10, and word 3 is the part number 2 taken from p1.
    QVERIFY2(data[0].startsWith(QLatin1String("[1]send data:\r\n0xA5, 0x5B, 0x30, 0x01, |0x56, 0x00, |0x0A, 0x00, "
                                              "|0x02, 0x00, |0x00, 0x00, |")),
             qPrintable(data[0].left(80)));
    // There is one "0x" per byte, so the whole 270-byte padded frame is traced, padding included.
    QCOMPARE(data[0].count(QLatin1String("0x")), 270);
    QCOMPARE(received.size(), 1);
    QVERIFY(received[0].endsWith(QLatin1String(", RC=8888")));
}

void TestBlockTransfer::partIdentityTexts_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<bool>("direct");
    QTest::addColumn<QString>("failed");
    QTest::addColumn<QString>("caption");

    // The direct form names the part command.p1.p2 and drops p2 when it is 0. The erase-first form
    // ignores p2 even when it is set, and shows 0x0C and 0x0A as 12 and 10. The version is p3's
    // low byte and p4.
    QTest::newRow("direct with instance") << "A5 5B 20 02 05 00 03 00 07 01 09 00 00" << true
                                          << "Write to Part_2.5.3 ver7.9 failed" << "Upgrading Part_2.5.3";
    QTest::newRow("direct, instance 0") << "A5 5B 20 02 05 00 00 00 07 01 09 00 00" << true
                                        << "Write to Part_2.5 ver7.9 failed" << "Upgrading Part_2.5";
    QTest::newRow("erase-first") << "A5 5B 20 01 0C 00 03 00 01 00 0A 00 00" << false
                                 << "Write to Part_1.12 ver1.10 failed" << "Upgrading Part_1.12";
}

void TestBlockTransfer::partIdentityTexts()
{
    QFETCH(QString, header);
    QFETCH(bool, direct);
    QFETCH(QString, failed);
    QFETCH(QString, caption);
    Frame::Bytes13 h{};
    const QByteArray b = fromHex(header);
    // fromHex yields the 13 header bytes, which are copied raw into the fixed-size header that
    // PartIdentity reads.
    std::copy_n(reinterpret_cast<const quint8 *>(b.constData()), 13, h.begin());
    const quint32 id = PartIdentity::identity(h, direct);
    const quint32 version = PartIdentity::version(h);
    QCOMPARE(PartIdentity::writeFailedLine(id, version), failed);
    QCOMPARE(PartIdentity::progressCaption(id), caption);
}

// --- EDID write -------------------------------------------------------------

void TestBlockTransfer::edidWriteChunks_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("lengths");
    // A 256-byte block fills one chunk exactly. One byte more starts a second chunk, and an empty
    // block still sends one zero-length chunk.
    QTest::newRow("256") << 256 << QList<int>{256};
    QTest::newRow("257") << 257 << QList<int>{256, 1};
    QTest::newRow("empty") << 0 << QList<int>{0};
}

void TestBlockTransfer::edidWriteChunks()
{
    QFETCH(int, size);
    QFETCH(QList<int>, lengths);
    // EDID chunks are padded to 270 bytes whatever their data length, unlike the direct part form.
    m_peer->lengthOf = TransferPeer::paddedAfterOpening();
    m_peer->script = [](const QByteArray &f, int index) {
        return TransferPeer::Answer{TransferPeer::reply(f, index == 0 ? 0xAA : 0x00)};
    };
    connectLink();
    m_link->DataToSend = pattern(size);
    ReplyRecord reply;
    m_link->WriteBlockData(Frame::build(0x03, 0x07, 0xF003, 0, 0x1234, 0x5678), reply);
    QVERIFY(reply.done);
    const QList<QByteArray> chunks = dataFrames(m_peer->received, 1);
    QCOMPARE(chunks.size(), lengths.size());
    for (int i = 0; i < chunks.size(); ++i) {
        QCOMPARE(chunks[i].size(), 270);
        QCOMPARE(word(chunks[i], 1), quint16(i == chunks.size() - 1 ? 0x0056 : 0x00AA));
        QCOMPARE(word(chunks[i], 2), quint16(lengths[i]));
        // The header's p3 and p4, 0x1234 and 0x5678, are repeated unchanged in every chunk.
        QCOMPARE(word(chunks[i], 3), quint16(0x1234));
        QCOMPARE(word(chunks[i], 4), quint16(0x5678));
        QCOMPARE(chunks[i].mid(14, lengths[i]), m_link->DataToSend.mid(256 * i, lengths[i]));
    }
    QCOMPARE(m_events.outcomes(), QList<LinkEventId>{LinkEventId::LinkTransferDone});
}

void TestBlockTransfer::edidWriteFailures_data()
{
    QTest::addColumn<quint8>("openStatus");
    QTest::addColumn<int>("chunkFault"); // 0 refuse, 1 silence, 2 hang up
    QTest::addColumn<LinkEventId>("event");
    QTest::addColumn<int>("frames");

    // Frame counts: 1 means only the opening went out. 6 is the opening plus five tries of the one
    // chunk. 2 means the link stopped after its single chunk met the hang-up.
    QTest::newRow("not ready") << quint8(0x00) << 0 << LinkEventId::LinkDataInvalid << 1;
    QTest::newRow("chunk refused five times") << quint8(0xAA) << 0 << LinkEventId::LinkSendFailed << 6;
    QTest::newRow("peer goes silent") << quint8(0xAA) << 1 << LinkEventId::LinkTimeout << 6;
    QTest::newRow("peer hangs up") << quint8(0xAA) << 2 << LinkEventId::LinkAccessFailed << 2;
}

void TestBlockTransfer::edidWriteFailures()
{
    QFETCH(quint8, openStatus);
    QFETCH(int, chunkFault);
    QFETCH(LinkEventId, event);
    QFETCH(int, frames);
    m_peer->lengthOf = TransferPeer::paddedAfterOpening();
    m_peer->script = [&](const QByteArray &f, int index) {
        if (index == 0)
            return TransferPeer::Answer{TransferPeer::reply(f, openStatus)};
        if (chunkFault == 1)
            return TransferPeer::Answer{};
        if (chunkFault == 2)
            return TransferPeer::Answer{{}, true};
        return TransferPeer::Answer{TransferPeer::reply(f, 0xFF)};
    };
    connectLink();
    m_link->DataToSend = pattern(256);
    ReplyRecord reply;
    m_link->WriteBlockData(Frame::build(0x03, 0x06, 0xF0FE, 0, 0, 0), reply);
    QVERIFY(!reply.done);
    QCOMPARE(m_events.outcomes(), QList<LinkEventId>{event});
    // QTRY_COMPARE spins the event loop, so frames that reached the peer but were not yet read
    // when WriteBlockData returned still get counted.
    QTRY_COMPARE(m_peer->received.size(), frames);
}

// --- EDID read --------------------------------------------------------------

void TestBlockTransfer::edidReadRequestSequence()
{
    // The first chunk arrives corrupted, then whole; the second is cut short
    // (its attempt runs out), then comes whole.
    const QByteArray edid = pattern(256, 3);
    // Index 1 answers the first 128 bytes with a wrong data checksum, and index 2 sends them again
    // intact. Index 3 sends only 200 of the 270 bytes of the last chunk, and index 4 sends it
    // whole; status 0x56 marks that last chunk.
    m_peer->script = [&](const QByteArray &f, int index) {
        switch (index) {
        case 0:
            return TransferPeer::Answer{TransferPeer::reply(f, 0xAA)};
        case 1:
            return TransferPeer::Answer{TransferPeer::dataReply(f, 0xAA, 128, edid.left(128), true)};
        case 2:
            return TransferPeer::Answer{TransferPeer::dataReply(f, 0xAA, 128, edid.left(128))};
        case 3:
            return TransferPeer::Answer{TransferPeer::dataReply(f, 0x56, 128, edid.mid(128)).left(200)};
        default:
            return TransferPeer::Answer{TransferPeer::dataReply(f, 0x56, 128, edid.mid(128))};
        }
    };
    connectLink();
    ReplyRecord reply;
    m_link->ReadBlockData(Frame::build(0x03, 0x05, 0xF200, 0, 0, 0), reply);
    QVERIFY(reply.done);
    // ReceivedData must hold the two 128-byte halves joined, with the retried ones counted once.
    QCOMPARE(m_link->ReceivedData, edid);
    QList<quint16> p1s;
    for (const QByteArray &f : m_peer->received) {
        QCOMPARE(f.size(), 13);
        QCOMPARE(quint8(f[3]), quint8(0x05));
        p1s << word(f, 1);
    }
    // Request p1 values in order: 0xF200 is the opening's own p1, and 0x00AA follows it and
    // repeats after the corrupt chunk. 0x0000 follows the accepted first chunk, and 0x00FF repeats
    // the request after the cut-short one.
    QCOMPARE(p1s, (QList<quint16>{0xF200, 0x00AA, 0x00AA, 0x0000, 0x00FF}));
    QCOMPARE(m_events.outcomes(), QList<LinkEventId>{LinkEventId::LinkTransferDone});
}

void TestBlockTransfer::edidReadFailures_data()
{
    QTest::addColumn<int>("fault"); // 0 oversized p2, 1 refusal (13 bytes), 2 corrupt, 3 hang up, 4 no end
    QTest::addColumn<LinkEventId>("event");
    QTest::newRow("announces 300 bytes") << 0 << LinkEventId::LinkSendFailed;
    QTest::newRow("13-byte refusal never completes") << 1 << LinkEventId::LinkTimeout;
    QTest::newRow("always corrupt") << 2 << LinkEventId::LinkSendFailed;
    QTest::newRow("peer hangs up mid-read") << 3 << LinkEventId::LinkAccessFailed;
    QTest::newRow("empty chunks, never the last") << 4 << LinkEventId::LinkSendFailed;
}

void TestBlockTransfer::edidReadFailures()
{
    QFETCH(int, fault);
    QFETCH(LinkEventId, event);
    m_peer->script = [&](const QByteArray &f, int index) {
        if (index == 0)
            return TransferPeer::Answer{TransferPeer::reply(f, 0xAA)};
        // The hang-up row lets the first 128-byte chunk through at index 1, then disconnects on
        // the next request, so the read fails midway.
        if (fault == 3 && index == 2)
            return TransferPeer::Answer{{}, true};
        switch (fault) {
        case 0:
            // A p2 of 300 exceeds the 256 data bytes a reply holds, and each of the five attempts
            // logs the warning expected below.
            return TransferPeer::Answer{TransferPeer::dataReply(f, 0x56, 300, pattern(256))};
        case 1:
            return TransferPeer::Answer{TransferPeer::reply(f, 0xFF)};
        case 4:
            // The peer sends empty chunks that are never last, and the link keeps requesting until
            // 4096 such chunks have come, as the expected warning states.
            return TransferPeer::Answer{TransferPeer::dataReply(f, 0xAA, 0, {})};
        default:
            return TransferPeer::Answer{TransferPeer::dataReply(f, 0xAA, 128, pattern(128), fault == 2)};
        }
    };
    // ignoreMessage must be registered before the warnings are logged, once for each time the
    // warning is expected.
    if (fault == 0)
        for (int i = 0; i < 5; ++i)
            QTest::ignoreMessage(QtWarningMsg, "EDID read: data reply announces 300 data bytes, more than the 256 "
                                               "a reply carries; attempt failed");
    if (fault == 4)
        QTest::ignoreMessage(QtWarningMsg, "EDID read: 0 bytes in 4096 chunks and no last chunk; read given up");
    connectLink();
    // ReceivedData starts non-empty, so the check below sees that the failed read stored no full
    // 256-byte block.
    m_link->ReceivedData = "old";
    ReplyRecord reply;
    m_link->ReadBlockData(Frame::build(0x03, 0x05, 0xF001, 0, 0, 0), reply);
    QVERIFY(!reply.done);
    QCOMPARE(m_events.outcomes(), QList<LinkEventId>{event});
    QVERIFY(m_link->ReceivedData.size() < 256);
}

// --- reboot wait ------------------------------------------------------------

void TestBlockTransfer::rebootWaitLinesInPlace_data()
{
    QTest::addColumn<int>("silentProbes");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("back after two probes") << 2 << true << "System reboot ok";
    QTest::newRow("never back") << 1000 << false << "System reboot failed";
}

void TestBlockTransfer::rebootWaitLinesInPlace()
{
    QFETCH(int, silentProbes);
    QFETCH(bool, done);
    QFETCH(QString, outcome);
    TimingProfile &t = TimingProfile::current();
    // The last part of an erase-first group-0x20 upgrade is followed by the wait.
    m_peer->lengthOf = [](const QByteArray &, int index) { return index == 3 ? 270 : 13; };
    m_peer->script = [&](const QByteArray &f, int index) {
        if (index < 4)
            return TransferPeer::Answer{TransferPeer::reply(f, index == 0 ? 0xAA : 0x00)};
        // The first silentProbes probes get no answer; the probes after them get a 0x08 reply.
        if (index - 4 < silentProbes)
            return TransferPeer::Answer{};
        return TransferPeer::Answer{TransferPeer::reply(f, 0x08)};
    };
    connectLink();
    m_link->DataToSend = pattern(10);
    ReplyRecord reply;
    m_link->WritePartErased(Frame::build(0x20, 0x01, 1, 0, 1, 0), reply);
    QCOMPARE(reply.done, done);

    const QList<QByteArray> probes = m_peer->received.mid(4);
    // A successful wait stops at the first answered probe, while a failed one sends exactly the
    // profile's rebootProbes.
    QCOMPARE(probes.size(), done ? silentProbes + 1 : t.rebootProbes);
    for (const QByteArray &p : probes)
        QCOMPARE(toHex(p), QStringLiteral("A5 5B 01 01 00 00 00 00 00 00 00 00 FE"));

    QStringList spins;
    for (const LinkEvent &e : m_events.events)
        if (e.id == LinkEventId::LinkStatusLine && e.lParam == 1)
            spins << e.text.right(1);
    // The last character of each rebooting line steps through four spinner characters and starts
    // again after the fourth.
    QCOMPARE(spins.mid(0, 6), (QStringList{"/", "-", "\\", "|", "/", "-"}));
    if (!done)
        QCOMPARE(spins.size(), 1 + t.rebootProbes * t.rebootTicksPerProbe);
    // Every line but the last replaces the rebooting line; the outcome is a line
    // of its own (the window's pane is tested in tst_window).
    QList<const LinkEvent *> lines;
    for (const LinkEvent &e : m_events.events)
        if (e.id == LinkEventId::LinkStatusLine)
            lines << &e;
    // There must be at least one rebooting line plus the outcome line.
    QVERIFY(lines.size() >= 2);
    for (int i = 0; i + 1 < lines.size(); ++i) {
        QCOMPARE(lines[i]->lParam, qint64(1));
        QVERIFY(lines[i]->text.startsWith(QLatin1String("System rebooting, please wait ...")));
    }
    QCOMPARE(lines.last()->lParam, qint64(0));
    QCOMPARE(lines.last()->text, outcome);
}

// --- board information ------------------------------------------------------

namespace {
// The write opening carries bytes 0 to 6 as little-endian words, while the read opening carries
// only bytes 0 to 4. Byte 7 appears in neither expected opening.
const std::array<quint8, 8> BoardRequest{0x11, 0x02, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};

// Board-information data reply: length of the following chunk in bytes 9-10.
QByteArray infoReply(const QByteArray &f, int following, const QByteArray &data, bool corrupt = false)
{
    // following goes low byte into p3's high byte and high byte into p4's low byte, which are
    // header bytes 9 and 10. For example, 44 gives p3 0x2C00 and p4 0.
    return TransferPeer::dataReply(f, 0x00, 0, data, corrupt, quint16((following & 0xFF) << 8),
                                   quint16(following >> 8));
}
} // namespace

void TestBlockTransfer::boardInfoWriteRestartsFromOpening()
{
    // The second chunk is refused once: the write starts again with its opening.
    m_peer->lengthOf = [](const QByteArray &head, int) {
        // An opening and a data frame share their command; the chunk length is
        // in p3's high byte and p4's low byte, 0xAA or 0x56 in p4's high byte.
        const quint8 mark = quint8(head[11]);
        if (mark != 0xAA && mark != 0x56)
            return 13;
        // The length's low byte is at 9 and its high byte at 10. The first data frame's 0x00 and
        // 0x01 give 256, so that frame is 270 bytes in all.
        return 14 + (quint8(head[9]) | quint8(head[10]) << 8);
    };
    int refused = 0;
    m_peer->script = [&](const QByteArray &f, int) {
        // Only the first frame marked 0x56, the 44-byte last chunk, is refused; the last chunk
        // sent after the restart gets the OK answer.
        if (f.size() > 13 && quint8(f[11]) == 0x56 && refused++ == 0)
            return TransferPeer::Answer{TransferPeer::reply(f, 0xFF)};
        // Every accepted frame answers with the seven bytes 01 to 07, and the result's answer must
        // show them afterwards.
        return TransferPeer::Answer{TransferPeer::reply(f, 0x00, fromHex("01 02 03 04 05 06 07"))};
    };
    connectLink();
    const QByteArray block = pattern(300);
    m_link->DataToSend = block;
    BoardInfoResult result;
    m_link->SendBoardInfoExt(BoardRequest, result);
    QVERIFY(result.reply.done);

    const QList<QByteArray> &f = m_peer->received;
    QCOMPARE(f.size(), 6); // opening, 256, 44 refused; opening, 256, 44
    const QByteArray opening = Frame::toByteArray(Frame::build(0x20, 0x07, 0x0211, 0x4433, 0x6655, 0x0077));
    QCOMPARE(toHex(f[0]), toHex(opening));
    QCOMPARE(toHex(f[3]), toHex(opening));
    QCOMPARE(word(f[1], 1), quint16(0x0211));
    QCOMPARE(word(f[1], 2), quint16(0x4433));
    QCOMPARE(word(f[1], 3), quint16(0x0055));  // byte 4, length 256 low byte 0x00
    QCOMPARE(word(f[1], 4), quint16(0xAA01));  // length high byte 1, more follows
    QCOMPARE(word(f[2], 3), quint16(0x2C55));  // 44 = 0x2C
    QCOMPARE(word(f[2], 4), quint16(0x5600));
    // After the restart, the two chunks of 256 and 44 bytes rebuild the block exactly.
    QCOMPARE(f[4].mid(14) + f[5].mid(14), block);
    QCOMPARE(result.answer[1], quint8(0x01));
    QCOMPARE(result.answer[7], quint8(0x07));
    QCOMPARE(m_events.outcomes(), QList<LinkEventId>{LinkEventId::LinkTransferDone});
}

void TestBlockTransfer::boardInfoWriteGivesUpAfterSixFailures()
{
    m_peer->lengthOf = [](const QByteArray &head, int) {
        const quint8 mark = quint8(head[11]);
        // 20 bytes fit one chunk marked 0x56, so its length is byte 9 alone. Openings carry no
        // mark and stay 13 bytes.
        return mark == 0x56 ? 14 + quint8(head[9]) : 13;
    };
    m_peer->script = [](const QByteArray &f, int) {
        // Openings are accepted and every chunk is refused, so each of the six rounds sends
        // exactly two frames.
        return TransferPeer::Answer{TransferPeer::reply(f, f.size() > 13 ? 0xFF : 0x00)};
    };
    connectLink();
    m_link->DataToSend = pattern(20);
    BoardInfoResult result;
    m_link->SendBoardInfoExt(BoardRequest, result);
    QVERIFY(!result.reply.done);
    QCOMPARE(m_peer->received.size(), 12); // six openings, six refused chunks
    QCOMPARE(m_events.outcomes(), QList<LinkEventId>{LinkEventId::LinkSendFailed});
}

void TestBlockTransfer::boardInfoReadRestartsFromFirstRequest()
{
    // 300 bytes: the opening announces them all; the first data reply carries
    // 256 and announces 44. The second chunk is corrupt once.
    const QByteArray block = pattern(300, 9);
    int corrupted = 0;
    m_peer->script = [&](const QByteArray &f, int index) {
        if (index == 0)
            return TransferPeer::Answer{TransferPeer::reply(f, 0x00, fromHex("02 03 04 05 2C 01 00"))};
        // The request's bytes 9 and 10 read 0 on the first data request and 0x0100 = 256 on the
        // second, which is how the script tells them apart.
        const int last = quint8(f[9]) | quint8(f[10]) << 8;
        if (last == 0)
            return TransferPeer::Answer{infoReply(f, 44, block.left(256))};
        // The second chunk's first reply carries a bad data checksum. The link then starts over
        // from the first request, giving first, second, first, second.
        return TransferPeer::Answer{infoReply(f, 0, block.mid(256), corrupted++ == 0)};
    };
    connectLink();
    BoardInfoResult result;
    m_link->GetBoardInfoExt(BoardRequest, result);
    QVERIFY(result.reply.done);
    QCOMPARE(m_link->ReceivedData, block);
    QCOMPARE(result.answer[5], quint8(0x2C)); // answer bytes are the opening reply's
    QCOMPARE(result.answer[6], quint8(0x01));

    const QList<QByteArray> &f = m_peer->received;
    QCOMPARE(toHex(f[0]), toHex(Frame::toByteArray(Frame::build(0x20, 0x08, 0x0211, 0x4433, 0x0055, 0))));
    QList<QPair<quint16, quint16>> requests;
    for (const QByteArray &r : f.mid(1))
        requests << qMakePair(word(r, 3), word(r, 4));
    const QPair<quint16, quint16> first(0x0055, 0xAA00), second(0x0055, 0xAA01);
    QCOMPARE(requests, (QList<QPair<quint16, quint16>>{first, second, first, second}));
    QCOMPARE(m_events.outcomes(), QList<LinkEventId>{LinkEventId::LinkTransferDone});
}

void TestBlockTransfer::boardInfoReadBadAnnouncement_data()
{
    QTest::addColumn<int>("following");
    QTest::addColumn<QString>("warning");
    // 0x150 = 336 is more than one reply carries. A following of 0 announces nothing more, though
    // only 256 of the 512 bytes have come.
    QTest::newRow("more than a reply holds")
        << 0x150 << "board information read: data reply announces 336 data bytes, more than the 256 a reply "
                    "carries; attempt failed";
    QTest::newRow("nothing more before the end")
        << 0 << "board information read: no further data announced at 256 of 512 bytes; attempt failed";
}

void TestBlockTransfer::boardInfoReadBadAnnouncement()
{
    // The opening announces 512 bytes; the first data reply announces what follows.
    QFETCH(int, following);
    QFETCH(QString, warning);
    m_peer->script = [&](const QByteArray &f, int index) {
        if (index == 0)
            return TransferPeer::Answer{TransferPeer::reply(f, 0x00, fromHex("02 03 04 05 00 02 00"))};
        return TransferPeer::Answer{infoReply(f, following, pattern(256))};
    };
    // The read makes six attempts, each failing on the same announcement and logging the row's
    // warning once.
    for (int i = 0; i < 6; ++i)
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    connectLink();
    BoardInfoResult result;
    m_link->GetBoardInfoExt(BoardRequest, result);
    QVERIFY(!result.reply.done);
    QVERIFY(m_link->ReceivedData.isEmpty());
    QCOMPARE(m_events.outcomes(), QList<LinkEventId>{LinkEventId::LinkSendFailed});
}

// No widgets are involved, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestBlockTransfer)
#include "tst_blocktransfer.moc"
