// Frame layout, checksums, reply acceptance and the receive state machine.
#include "frame.h"
#include "hex.h"
#include "receivestate.h"
#include "trace.h"

#include <QTest>

// Qt Test case for the 13-byte command frame, the reply checks, ReceiveState buffering and the
// Trace text formats.
class TestFrame : public QObject {
    Q_OBJECT
private slots:
    void workedExamples_data();
    void workedExamples();
    void parametersAreLittleEndian();
    void replyAcceptance_data();
    void replyAcceptance();
    void receiveBlocks_data();
    void receiveBlocks();
    void completeFrameIsNotOverwritten();
    void traceFormats();
};

void TestFrame::workedExamples_data()
{
    // A frame is A5 5B, then group, command, four 16-bit parameters low byte first, and a checksum
    // that makes all 13 bytes sum to a multiple of 256.
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("p1");
    QTest::addColumn<int>("p3");
    QTest::addColumn<int>("p4");
    QTest::addColumn<QString>("expected");
    // A5 + 5B + 01 + 01 + FE = 0x200, which is already a multiple of 256, so the checksum byte is
    // 00.
    QTest::newRow("device information, sum 0x200") << 0x01 << 0x01 << 0x00FE << 0 << 0
                                                   << "A5 5B 01 01 FE 00 00 00 00 00 00 00 00";
    QTest::newRow("power status") << 0x10 << 0x01 << 0x00FE << 0xD22D << 0x2ED3
                                  << "A5 5B 10 01 FE 00 00 00 2D D2 D3 2E F1";
    // A5 + 5B + 60 + 02 = 0x162, and 0x162 + 0x9E = 0x200.
    QTest::newRow("work mode") << 0x60 << 0x02 << 0 << 0 << 0 << "A5 5B 60 02 00 00 00 00 00 00 00 00 9E";
}

void TestFrame::workedExamples()
{
    QFETCH(int, group);
    QFETCH(int, command);
    QFETCH(int, p1);
    QFETCH(int, p3);
    QFETCH(int, p4);
    QFETCH(QString, expected);
    // The second parameter is 0 in every row.
    const auto f = Frame::build(quint8(group), quint8(command), quint16(p1), 0, quint16(p3), quint16(p4));
    QCOMPARE(toHex(Frame::toByteArray(f)), expected);
    unsigned sum = 0;
    for (quint8 b : f)
        sum += b;
    QCOMPARE(sum % 256, 0u);
}

void TestFrame::parametersAreLittleEndian()
{
    auto f = Frame::build(0x20, 0x02, 0x1234, 0xABCD, 0xD22D, 0x0001);
    // 35 characters cover the first 12 bytes written as "XX " groups, without the checksum: 12 × 3
    // − 1.
    QCOMPARE(toHex(Frame::toByteArray(f)).left(35), QStringLiteral("A5 5B 20 02 34 12 CD AB 2D D2 01 00"));
    // setWord edits a parameter after build and leaves the checksum stale until reseal recomputes
    // it over the first 12 bytes.
    Frame::setWord(f, 1, 0x00AA);
    Frame::reseal(f);
    QCOMPARE(Frame::word(f, 1), quint16(0x00AA));
    QCOMPARE(Frame::checksum(f.data(), 12), f[12]);
}

void TestFrame::replyAcceptance_data()
{
    // Acceptance needs the lead bytes and the sent frame's group and command echoed back. Status
    // FF in byte 4 is refused before the checksum is looked at. Any other status is handed on, and
    // the parameters need not match the request.
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("accepted");
    // Sent: power status (10 01).
    QTest::newRow("good, status 0") << "A5 5B 10 01 00 00 FF 00 00 00 00 00 F0" << true;
    QTest::newRow("other status handed on") << "A5 5B 10 01 AA 00 FF 00 00 00 00 00 46" << true;
    QTest::newRow("refused even with a right checksum") << "A5 5B 10 01 FF 00 FF 00 00 00 00 00 F1" << false;
    QTest::newRow("refused, checksum not looked at") << "A5 5B 10 01 FF 00 00 00 00 00 00 00 00" << false;
    QTest::newRow("wrong checksum") << "A5 5B 10 01 00 00 FF 00 00 00 00 00 F1" << false;
    QTest::newRow("other command echoed, checksum right") << "A5 5B 10 02 00 00 FF 00 00 00 00 00 EF" << false;
    QTest::newRow("wrong lead byte") << "A4 5B 10 01 00 00 FF 00 00 00 00 00 F1" << false;
    QTest::newRow("parameters differ from request") << "A5 5B 10 01 01 02 03 04 05 06 07 08 CB" << true;
}

void TestFrame::replyAcceptance()
{
    QFETCH(QString, reply);
    QFETCH(bool, accepted);
    const auto sent = Frame::build(0x10, 0x01, 0x00FE, 0, 0xD22D, 0x2ED3);
    const QByteArray r = fromHex(reply);
    QCOMPARE(r.size(), 13);
    QCOMPARE(Frame::replyAccepted(reinterpret_cast<const quint8 *>(r.constData()), sent), accepted);
}

void TestFrame::receiveBlocks_data()
{
    // The kind fixes the expected length: 13 for a reply, 32 for a module frame and 270 for a data
    // block. feed returns the bytes it took, and bytes beyond the expected length are not taken.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("blocks");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("taken");
    QTest::newRow("13 as 6 + 7") << int(ReceiveState::Kind::Reply) << QList<int>{6, 7} << true << 13;
    QTest::newRow("20 while 13 expected") << int(ReceiveState::Kind::Reply) << QList<int>{20} << true << 13;
    QTest::newRow("12 is not a reply") << int(ReceiveState::Kind::Reply) << QList<int>{12} << false << 12;
    QTest::newRow("module frame of 32 as 13 + 19") << int(ReceiveState::Kind::ModuleFrame) << QList<int>{13, 19}
                                                   << true << 32;
    QTest::newRow("a refusal does not complete a data block") << int(ReceiveState::Kind::DataBlock)
                                                              << QList<int>{13} << false << 13;
    QTest::newRow("data block 270 in pieces") << int(ReceiveState::Kind::DataBlock)
                                              << QList<int>{100, 100, 100} << true << 270;
}

void TestFrame::receiveBlocks()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, blocks);
    QFETCH(bool, complete);
    QFETCH(int, taken);
    ReceiveState rx;
    rx.reset(ReceiveState::Kind(kind));
    QByteArray stream;
    // Counting bytes make any shift or reordering in the buffer show up in the comparison.
    for (int i = 0; i < 400; ++i)
        stream += char(i & 0xFF);
    int offset = 0;
    int total = 0;
    for (int n : blocks) {
        // Each block is fed from where the previous one stopped, the way successive serial reads
        // arrive.
        total += int(rx.feed(stream.constData() + offset, n).size());
        offset += n;
    }
    QCOMPARE(rx.complete(), complete);
    QCOMPARE(total, taken);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(rx.buffer()), taken), stream.left(taken));
}

void TestFrame::completeFrameIsNotOverwritten()
{
    // Once a frame is complete, later bytes are ignored, so a late reply cannot replace it. reset
    // clears the complete flag and starts the buffer from zero again.
    ReceiveState rx;
    rx.reset(ReceiveState::Kind::Reply);
    const QByteArray first(13, 'a');
    const QByteArray late(13, 'b');
    rx.feed(first.constData(), 13);
    rx.feed(late.constData(), 13);
    QVERIFY(rx.complete());
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(rx.buffer()), 13), first);
    rx.reset(ReceiveState::Kind::Reply);
    QVERIFY(!rx.complete());
    QCOMPARE(rx.buffer()[0], quint8(0));
}

void TestFrame::traceFormats()
{
    // frameDump writes the prefix, then CRLF, then the frame bytes with each parameter in
    // brackets, then ", RC=" with the last argument.
    const auto f = Frame::build(0x10, 0x01, 0x00FE, 0, 0xD22D, 0x2ED3);
    QCOMPARE(Trace::frameDump(QStringLiteral("[1] snd cmd PPP:   "), f.data(), 0),
             QStringLiteral("[1] snd cmd PPP:   \r\nA5 5B 10 01 [FE UU 00] [00 00] [2D D2] [D3 2E] F1, RC=0"));
    const QByteArray seventeen = fromHex("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 41");
    // serialDump puts the bytes between lines of 13 braces, writes each byte as "0x.., " and
    // breaks the line after every 16 bytes.
    QCOMPARE(Trace::serialDump(seventeen.left(2)), QStringLiteral("{{{{{{{{{{{{{\r\n0x00, 0x01, \r\n}}}}}}}}}}}}}\r\n"));
    QVERIFY(Trace::serialDump(seventeen).contains(QStringLiteral("0x0F, \r\n0x41, ")));
    // lanDump puts its line between two rows of 48 asterisks.
    QCOMPARE(Trace::lanDump(fromHex("41")), QString(48, QLatin1Char('*')) + QStringLiteral("\r\ncmLAN:::0x41A, \r\n")
                                                + QString(48, QLatin1Char('*')) + QStringLiteral("\r\n"));
    // dataFrameDump writes the prefix and the title, then the bytes, with a bar before byte 4 and
    // before every second byte after it.
    QCOMPARE(Trace::dataFrameDump(QStringLiteral("T"), QStringLiteral("send data:\r\n"), seventeen.left(13)),
             QStringLiteral("Tsend data:\r\n0x00, 0x01, 0x02, 0x03, |0x04, 0x05, |0x06, 0x07, |0x08, 0x09, "
                            "|0x0A, 0x0B, |0x0C, "));
}

QTEST_GUILESS_MAIN(TestFrame)
#include "tst_frame.moc"
