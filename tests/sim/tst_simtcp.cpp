// The virtual matrix over TCP, seen by a raw client: answers from its state,
// each fault on demand, client replacement and the frame log.
#include "hex.h"
#include "rawclient.h"
#include "session.h"
#include "virtualmatrix.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTest>

namespace {
// Every fixture matrix listens here on Port. listensOnLoopbackOnly counts on this pair being
// taken.
const QHostAddress Address(QStringLiteral("127.0.0.201"));
constexpr quint16 Port = 8000;

QByteArray powerQuery()
{
    // p3 0xD22D and p4 0x2ED3 must be present; without them the power query is refused, as
    // answersFromState shows.
    return frame(0x10, 0x01, 0x00FE, 0, 0xD22D, 0x2ED3);
}
QByteArray powerSwitch(bool on)
{
    // 0x000F switches on and 0x00F0 off. Any other word is refused, as powerSwitchChangesState
    // shows.
    return frame(0x10, 0x02, on ? 0x000F : 0x00F0, 0, 0xD22D, 0x2ED3);
}
QByteArray versionQuery()
{
    return frame(0x01, 0x03, 0x00FE);
}
} // namespace

class TstSimTcp : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void answersFromState_data();
    void answersFromState();
    void powerSwitchChangesState();
    void repliesAlteredByFaults_data();
    void repliesAlteredByFaults();
    void refusedAndDeclinedFramesAreNotActedOn();
    void silenceCountsMatchingFramesOnly();
    void delayedReply();
    void disconnectFault();
    void rebootFault();
    void newClientReplacesOld();
    void frameLogRecordsWhatArrived();
    void incompleteFrameIsDroppedAfterSilence();
    void moduleFrameIsLoggedAndAnswered();
    void listensOnLoopbackOnly();
    void runsInAThreadOfItsOwn();

private:
    VirtualMatrix *m_sim = nullptr;
    RawClient *m_client = nullptr;
};

void TstSimTcp::init()
{
    // Each test gets a fresh matrix listening on Address:Port and a client already connected to
    // it.
    m_sim = new VirtualMatrix;
    QVERIFY2(m_sim->listenTcp(Address, Port), qPrintable(m_sim->errorString()));
    m_client = new RawClient;
    QVERIFY(m_client->connectTo(Address, Port));
}

void TstSimTcp::cleanup()
{
    delete m_client;
    delete m_sim;
    // Resetting both pointers lets cleanup run twice, as after runsInAThreadOfItsOwn, without
    // deleting anything twice.
    m_client = nullptr;
    m_sim = nullptr;
}

void TstSimTcp::answersFromState_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("reply");

    // Replies are 13 bytes: A5 5B, the group and command echoed, data from byte 4, and a last byte
    // that brings the sum of all 13 to 0 modulo 256. For power off, 0xA5+0x5B+0x10+0x01+0xEF =
    // 0x200.
    QTest::newRow("power on") << "" << powerQuery() << "A5 5B 10 01 00 00 FF 00 00 00 00 00 F0";
    QTest::newRow("power off") << "off" << powerQuery() << "A5 5B 10 01 00 00 00 00 00 00 00 00 EF";
    QTest::newRow("device type") << "" << frame(0x01, 0x01, 0x00FE) << "A5 5B 01 01 08 00 00 00 00 00 00 00 F6";
    QTest::newRow("named device type") << "AE" << frame(0x01, 0x01, 0x00FE) << "A5 5B 01 01 AE 00 00 00 00 00 00 00 50";
    // A device-type query with p1 0 gets the same answer as one with 0x00FE.
    QTest::newRow("reboot probe, p1 = 0") << "" << frame(0x01, 0x01) << "A5 5B 01 01 08 00 00 00 00 00 00 00 F6";
    QTest::newRow("size 8x8") << "" << frame(0x01, 0x02, 0x00FE) << "A5 5B 01 02 08 00 08 00 00 00 00 00 ED";
    QTest::newRow("size 4x6") << "4x6" << frame(0x01, 0x02, 0x00FE) << "A5 5B 01 02 04 00 06 00 00 00 00 00 F3";
    QTest::newRow("version 1.05") << "" << versionQuery() << "A5 5B 01 03 01 00 05 00 00 00 00 00 F6";
    QTest::newRow("version 2.123") << "2.123" << versionQuery() << "A5 5B 01 03 02 00 7B 00 00 00 00 00 7F";
    QTest::newRow("work mode 0") << "" << frame(0x60, 0x02) << "A5 5B 60 02 00 00 00 00 00 00 00 00 9E";
    QTest::newRow("work mode 2") << "mode2" << frame(0x60, 0x02) << "A5 5B 60 02 02 00 00 00 00 00 00 00 9C";
    QTest::newRow("route of output 3") << "" << frame(0x02, 0x01, 3) << "A5 5B 02 01 00 00 03 00 00 00 00 00 FA";
    // A refusal has 0xFF in byte 4 and zeros up to the sum.
    QTest::newRow("outside the catalogue: refused") << "" << frame(0x77, 0x01) << "A5 5B 77 01 FF 00 00 00 00 00 00 00 89";
    QTest::newRow("power query without its keys: refused")
        << "" << frame(0x10, 0x01, 0x00FE) << "A5 5B 10 01 FF 00 00 00 00 00 00 00 F0";
}

void TstSimTcp::answersFromState()
{
    QFETCH(QString, setup);
    QFETCH(QByteArray, request);
    DeviceModel &m = m_sim->model();
    // Each setup word changes one model field before the exchange. An empty setup keeps the
    // defaults.
    if (setup == "off")
        m.power = false;
    else if (setup == "AE")
        m.deviceType = 0xAE;
    else if (setup == "4x6")
        m.setSize(4, 6);
    else if (setup == "2.123")
        m.versionMajor = 2, m.versionMinor = 123;
    else if (setup == "mode2")
        m.workMode = 2;
    QTEST(toHex(m_client->exchange(request, 13)), "reply");
}

void TstSimTcp::powerSwitchChangesState()
{
    QCOMPARE(toHex(m_client->exchange(powerSwitch(false), 13)), QStringLiteral("A5 5B 10 02 00 00 00 00 00 00 00 00 EE"));
    QVERIFY(!m_sim->model().power);
    // Byte 6 of the power answer reads 00 once power is off.
    QCOMPARE(quint8(m_client->exchange(powerQuery(), 13).at(6)), 0x00);
    m_client->exchange(powerSwitch(true), 13);
    QVERIFY(m_sim->model().power);
    // A switch word that is neither on nor off changes nothing.
    QCOMPARE(quint8(m_client->exchange(frame(0x10, 0x02, 0x0001, 0, 0xD22D, 0x2ED3), 13).at(4)), 0xFF);
    QVERIFY(m_sim->model().power);
}

// Faults that reshape the reply of a version query (A5 5B 01 03 01 00 05 00 ... F6).
void TstSimTcp::repliesAlteredByFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reply");
    // Each fault is given without a count and changes only the next version reply. checksum adds
    // one to the last byte, echo answers command 04 with its sum redone, and decline puts 0x44 in
    // byte 4.
    QTest::newRow("wrong checksum") << "checksum@01.03" << "A5 5B 01 03 01 00 05 00 00 00 00 00 F7";
    QTest::newRow("refusal") << "refuse@01.03" << "A5 5B 01 03 FF 00 00 00 00 00 00 00 FD";
    QTest::newRow("wrong command echo, checksum right") << "echo@01.03" << "A5 5B 01 04 01 00 05 00 00 00 00 00 F5";
    QTest::newRow("decline") << "decline@01.03" << "A5 5B 01 03 44 00 00 00 00 00 00 00 B8";
    // truncate without a value keeps half of the reply: 13 / 2 = 6 bytes.
    QTest::newRow("truncated to 5 bytes") << "truncate=5@01.03" << "A5 5B 01 03 01";
    QTest::newRow("truncated to half") << "truncate@01.03" << "A5 5B 01 03 01 00";
    QTest::newRow("corrupt data does not touch a plain reply") << "corrupt@01.03" << "A5 5B 01 03 01 00 05 00 00 00 00 00 F6";
}

void TstSimTcp::repliesAlteredByFaults()
{
    QFETCH(QString, fault);
    m_sim->faults().add(*Fault::parse(fault));
    // The 300 ms limit bounds the wait, since a truncated reply never reaches 13 bytes.
    QTEST(toHex(m_client->exchange(versionQuery(), 13, 300)), "reply");
    // Spent after one frame: the next reply is whole again.
    QCOMPARE(toHex(m_client->exchange(versionQuery(), 13)), QStringLiteral("A5 5B 01 03 01 00 05 00 00 00 00 00 F6"));
}

void TstSimTcp::refusedAndDeclinedFramesAreNotActedOn()
{
    // Two faults on the same command, each spent by one frame in the order added. The third switch
    // goes through.
    m_sim->faults().add(Fault(FaultKind::Refuse).on(0x10, 0x02));
    m_sim->faults().add(Fault(FaultKind::Decline).on(0x10, 0x02));
    QCOMPARE(quint8(m_client->exchange(powerSwitch(false), 13).at(4)), 0xFF);
    QVERIFY(m_sim->model().power);
    QCOMPARE(quint8(m_client->exchange(powerSwitch(false), 13).at(4)), 0x44);
    QVERIFY(m_sim->model().power);
    QCOMPARE(quint8(m_client->exchange(powerSwitch(false), 13).at(4)), 0x00);
    QVERIFY(!m_sim->model().power);
}

void TstSimTcp::silenceCountsMatchingFramesOnly()
{
    // silence:2 applies to the power query only. The version query is neither silenced nor counted
    // against it.
    m_sim->faults().add(*Fault::parse("silence:2@10.01"));
    QCOMPARE(m_client->exchange(versionQuery(), 13).size(), 13); // another command: answered
    m_client->send(powerQuery());
    QVERIFY(m_client->silentFor(100));
    m_client->send(powerQuery());
    QVERIFY(m_client->silentFor(100));
    QCOMPARE(m_client->exchange(powerQuery(), 13).size(), 13);
    // Once both silences are spent, the fault is gone from the list.
    QVERIFY(m_sim->faults().isEmpty());
    // Silenced frames are still logged: three power queries, the first noted with the fault.
    QCOMPARE(m_sim->frameLog().count(0x10, 0x01), 3);
    QVERIFY(m_sim->frameLog().matching(0x10, 0x01).first().note.contains("fault silence"));

    // With no command set, the version query is silenced every time. always keeps the fault from
    // being spent.
    m_sim->faults().add(Fault(FaultKind::Silence).always());
    for (int i = 0; i < 3; ++i) {
        m_client->send(versionQuery());
        QVERIFY(m_client->silentFor(30));
    }
}

void TstSimTcp::delayedReply()
{
    m_sim->faults().add(*Fault::parse("delay=300@01.03"));
    QElapsedTimer t;
    t.start();
    m_client->send(versionQuery());
    // Nothing arrives in the first 150 ms. The reply comes later, at least 300 ms after the send.
    QVERIFY(m_client->silentFor(150));
    QCOMPARE(m_client->receive(13, 2000).size(), 13);
    QVERIFY2(t.elapsed() >= 300, qPrintable(QString::number(t.elapsed())));
}

void TstSimTcp::disconnectFault()
{
    m_sim->faults().add(*Fault::parse("disconnect@10.01"));
    m_client->send(powerQuery());
    QVERIFY(m_client->waitDisconnected());
    // The frame is logged even though the matrix drops the connection on it.
    QCOMPARE(m_sim->frameLog().count(0x10, 0x01), 1);
    // The matrix keeps listening: the tool can connect again.
    RawClient again;
    QVERIFY(again.connectTo(Address, Port));
    QCOMPARE(again.exchange(powerQuery(), 13).size(), 13);
}

void TstSimTcp::rebootFault()
{
    m_sim->faults().add(*Fault::parse("reboot=300@01.03"));
    // The reply comes first, then the matrix reports rebooting until it recovers, within 2000 ms
    // here.
    QCOMPARE(m_client->exchange(versionQuery(), 13).size(), 13); // answered, then down
    QVERIFY(m_sim->isRebooting());
    m_client->send(powerQuery());
    QVERIFY(m_client->silentFor(50));
    // A frame sent during the reboot is logged with the note "rebooting" and not answered.
    QVERIFY(m_sim->frameLog().lastFrame()->note.contains("rebooting"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_sim->isRebooting(), 2000);
    QCOMPARE(m_client->exchange(powerQuery(), 13).size(), 13);
    QCOMPARE(m_client->socket().state(), QAbstractSocket::ConnectedState); // the connection survived
}

void TstSimTcp::newClientReplacesOld()
{
    RawClient second;
    QVERIFY(second.connectTo(Address, Port));
    // A second connection pushes out the first, so the matrix serves one client at a time.
    QVERIFY(m_client->waitDisconnected());
    QCOMPARE(second.exchange(powerQuery(), 13).size(), 13);
}

void TstSimTcp::frameLogRecordsWhatArrived()
{
    const QByteArray power = powerQuery();
    // Two stray bytes and the first five of a frame; the rest follows 20 ms later. That pause must
    // stay under Session::PartialFrameTimeoutMs for the two parts to join.
    m_client->send(fromHex("00 11") + power.left(5));
    QTest::qWait(20);
    m_client->send(power.mid(5));
    QCOMPARE(m_client->receive(13).size(), 13);

    const QList<LoggedFrame> &log = m_sim->frameLog().frames();
    QCOMPARE(log.size(), 2);
    // The stray bytes make their own Noise entry ahead of the command.
    QCOMPARE(log[0].kind, StreamDecoder::Kind::Noise);
    QCOMPARE(toHex(log[0].bytes), QStringLiteral("00 11"));
    const LoggedFrame &f = log[1];
    QCOMPARE(f.kind, StreamDecoder::Kind::Command);
    QCOMPARE(f.bytes, power);
    QCOMPARE(f.header.group, 0x10);
    QCOMPARE(f.header.command, 0x01);
    // p1, p3 and p4 are read little-endian: FE 00 gives 0x00FE and 2D D2 gives 0xD22D.
    QCOMPARE(f.header.p1, 0x00FE);
    QCOMPARE(f.header.p3, 0xD22D);
    QCOMPARE(f.header.p4, 0x2ED3);
    QCOMPARE(f.endpoint, QStringLiteral("tcp 127.0.0.201:8000"));
    QVERIFY(f.time.isValid());
    // section(' ', 1) drops the line's first field and keeps the rest.
    QCOMPARE(f.toLine().section(' ', 1),
             QStringLiteral("tcp 127.0.0.201:8000 cmd   10.01 p1=00FE p2=0000 p3=D22D p4=2ED3 CmdGetPower "
                            "[13] A5 5B 10 01 FE 00 00 00 2D D2 D3 2E F1"));
    QCOMPARE(m_sim->frameLog().count(0x10, 0x01), 1);
    m_sim->frameLog().clear();
    QCOMPARE(m_sim->frameLog().size(), 0);
}

void TstSimTcp::incompleteFrameIsDroppedAfterSilence()
{
    // A frame that lost its tail must not swallow the start of the next one.
    m_client->send(powerQuery().left(7));
    // Waiting past the timeout makes the matrix drop the seven bytes as incomplete noise. The next
    // whole query is then read from its first byte.
    QTest::qWait(Session::PartialFrameTimeoutMs + 100);
    QCOMPARE(m_client->exchange(powerQuery(), 13).size(), 13);
    QCOMPARE(m_sim->frameLog().frames().first().kind, StreamDecoder::Kind::Noise);
    QVERIFY(m_sim->frameLog().frames().first().note.contains("incomplete"));
}

void TstSimTcp::moduleFrameIsLoggedAndAnswered()
{
    // The network module's query frame; its last byte is the plain byte sum.
    QByteArray query = fromHex("FC FF BC BF A2 F9 C2 BF D5 F2 C9 D2 C4 F8 D2 B9 01 00 00 00 00 00 00 00 00 00 00 00 "
                               "00 00 FF");
    // byteSum covers the 31 bytes, and the appended sum makes the frame 32 bytes.
    query.append(char(byteSum(query)));
    // Answered by the module, and the command frames go on as before.
    const QByteArray answer = m_client->exchange(query, 32);
    // The answer repeats the 16-byte prefix and the operation, and byte 30 is 0.
    QCOMPARE(answer.left(17), query.left(17));
    QCOMPARE(quint8(answer[30]), quint8(0x00));
    QCOMPARE(m_client->exchange(powerQuery(), 13).size(), 13);
    // The module frame is the first log entry, of kind Module.
    const LoggedFrame &f = m_sim->frameLog().frames().first();
    QCOMPARE(f.kind, StreamDecoder::Kind::Module);
    QCOMPARE(f.bytes, query);
    QVERIFY(f.toLine().contains("module"));
}

void TstSimTcp::listensOnLoopbackOnly()
{
    VirtualMatrix other;
    // An address outside the loopback network is refused, with an error naming loopback.
    QVERIFY(!other.listenTcp(QHostAddress(QStringLiteral("192.0.2.1"))));
    QVERIFY(other.errorString().contains("loopback"));
    QVERIFY(!other.listenTcp(Address, Port)); // taken by the fixture's matrix
    QVERIFY(!other.errorString().isEmpty());
}


void TstSimTcp::runsInAThreadOfItsOwn()
{
    // Frees the fixture's matrix and client. The framework's own cleanup then finds null pointers.
    cleanup(); // this test brings its own matrix
    const QHostAddress address(QStringLiteral("127.0.0.205"));
    QThread thread;
    auto *sim = new VirtualMatrix;
    sim->model().versionMinor = 42;
    // Once moved, the matrix lives in the thread. deleteLater on finished deletes it there when
    // the thread stops.
    sim->moveToThread(&thread);
    connect(&thread, &QThread::finished, sim, &QObject::deleteLater);
    thread.start();
    bool listening = false;
    // listenTcp runs on the matrix's thread. BlockingQueuedConnection waits for it, so listening
    // is set when invokeMethod returns.
    QMetaObject::invokeMethod(sim, [&] { listening = sim->listenTcp(address); }, Qt::BlockingQueuedConnection);
    QVERIFY(listening);

    RawClient client;
    QVERIFY(client.connectTo(address));
    // Byte 6 is the version minor, set to 42 before the move.
    QCOMPARE(quint8(client.exchange(versionQuery(), 13).at(6)), 42);
    int logged = 0;
    // The frame log is read on the matrix's own thread too.
    QMetaObject::invokeMethod(sim, [&] { logged = sim->frameLog().count(0x01, 0x03); }, Qt::BlockingQueuedConnection);
    QCOMPARE(logged, 1);

    // quit stops the thread's loop, and finished then runs deleteLater there. wait allows 2000 ms
    // for it.
    thread.quit();
    QVERIFY(thread.wait(2000));
}

QTEST_GUILESS_MAIN(TstSimTcp)
#include "tst_simtcp.moc"
