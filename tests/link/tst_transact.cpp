// Plain command transactions over TCP and over a serial line: attempts,
// time-out against rejection, split and oversized blocks, late replies,
// aborting, a peer that goes away, and the connect failures.
#include "eventrecorder.h"
#include "hex.h"
#include "kvcomcontrol.h"
#include "scriptedpeer.h"
#include "timing.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {
// The ScriptedPeer listens on this address, and init points the link at it.
const QHostAddress PeerAddress(QStringLiteral("127.0.1.1"));
// The scripts tell these two commands apart by frame byte 2, which is 0x10 only for PowerQuery.
const auto PowerQuery = Frame::build(0x10, 0x01, 0x00FE, 0, 0xD22D, 0x2ED3);
const auto VersionQuery = Frame::build(0x01, 0x03, 0x00FE, 0, 0, 0);
} // namespace

class TestTransact : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void connectFailures();
    void unspecifiedAddressIsNeverDialled_data();
    void unspecifiedAddressIsNeverDialled();
    void acceptedReplyInPieces();
    void oversizedBlockKeepsFirstFrame();
    void silentAttemptsEndInTimeout();
    void rejectedLastAttemptIsSendFailure();
    void lateReplyOfEarlierTransactionIsDiscarded();
    void timedOutIsClearedAtEveryWait();
    void abortEndsWaitWithinOneTick();
    void peerClosingMidFrame();
    void serialLine();

private:
    void connectLink();

    LinkFlags m_flags;
    EventRecorder m_events;
    ScriptedPeer *m_peer = nullptr;
    TKvCOMControl *m_link = nullptr;
};

void TestTransact::init()
{
    TimingProfile::current() = TimingProfile::shrunk();
    m_flags = LinkFlags{};
    m_events.clear();
    // Events arrive here synchronously. Setting TimedOut on a time-out lets
    // timedOutIsClearedAtEveryWait check that the next wait clears it.
    m_events.onEvent = [this](const LinkEvent &e) {
        if (e.id == LinkEventId::LinkTimeout)
            m_flags.TimedOut = true; // as the window does
    };
    m_peer = new ScriptedPeer;
    // The peer listens before the link is created, so every OpenLink in these tests finds it
    // ready.
    QVERIFY(m_peer->listen(PeerAddress));
    m_link = new TKvCOMControl(&m_flags, &m_events);
    m_link->setDeviceIP(PeerAddress.toString());
}

void TestTransact::cleanup()
{
    // The link goes first, so its connection closes before the peer that serves it is destroyed.
    delete m_link;
    delete m_peer;
    m_link = nullptr;
    m_peer = nullptr;
}

void TestTransact::connectLink()
{
    QString failure;
    QVERIFY2(m_link->OpenLink(&failure), qPrintable(failure));
    QVERIFY(m_link->Connected());
}

void TestTransact::connectFailures()
{
    // Nothing listens there: refused at once.
    m_link->setDeviceIP(QStringLiteral("127.0.1.2"));
    QString failure;
    QVERIFY(!m_link->OpenLink(&failure));
    QCOMPARE(failure, QStringLiteral("Connection Failed"));
    QVERIFY(!m_link->Connected());

    // A listener whose queue is full drops the handshake: the connect runs out.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(8000);
    addr.sin_addr.s_addr = inet_addr("127.0.1.3");
    QVERIFY(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0);
    QVERIFY(::listen(fd, 0) == 0);
    int fillers[4];
    for (int &f : fillers) {
        // Non-blocking, so each connect returns at once and its handshake stays queued on the
        // listener.
        f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(f, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    }
    // Gives the fillers' handshakes time to take up the queue before the link dials.
    QThread::msleep(50);
    m_link->setDeviceIP(QStringLiteral("127.0.1.3"));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!m_link->OpenLink(&failure));
    QCOMPARE(failure, QStringLiteral("Connection Timed out"));
    // The 20 ms slack allows for timer granularity. Failing well before the connect timeout would
    // mean the link gave up early.
    QVERIFY(clock.elapsed() >= TimingProfile::current().connectTimeoutMs - 20);
    for (int f : fillers)
        ::close(f);
    ::close(fd);
}

void TestTransact::unspecifiedAddressIsNeverDialled_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("reaches");
    QTest::newRow("0.0.0.0") << QStringLiteral("0.0.0.0") << false;
    QTest::newRow("IPv6 any") << QStringLiteral("::") << false;
    QTest::newRow("IPv4-mapped any") << QStringLiteral("::ffff:0.0.0.0") << false;
    // The same listener is reached through its own address and by name.
    QTest::newRow("loopback") << QStringLiteral("127.0.0.1") << true;
    QTest::newRow("localhost by name") << QStringLiteral("localhost") << true;
}

void TestTransact::unspecifiedAddressIsNeverDialled()
{
    QFETCH(QString, host);
    QFETCH(bool, reaches);
    // Dialling 0.0.0.0 on Linux lands on the loopback listener of that port.
    QTcpServer local;
    QVERIFY(local.listen(QHostAddress(QStringLiteral("127.0.0.1"))));
    // Every host in the rows is dialled on the listener's port, so any connection that lands
    // anywhere local shows up on this server.
    m_link->setTcpPort(local.serverPort());
    m_link->setDeviceIP(host);
    QElapsedTimer clock;
    clock.start();
    QString failure;
    QCOMPARE(m_link->OpenLink(&failure), reaches);
    QTest::qWait(20);
    // A pending connection is the only sign that a dial happened. For the unspecified addresses
    // there must be none, and the link must still wait out the connect timeout.
    QCOMPARE(local.hasPendingConnections(), reaches);
    if (reaches)
        return;
    QCOMPARE(failure, QStringLiteral("Connection Timed out"));
    QVERIFY(clock.elapsed() >= TimingProfile::current().connectTimeoutMs - 20);
    QVERIFY(!m_link->Connected());
}

void TestTransact::acceptedReplyInPieces()
{
    m_peer->setScript([](const QByteArray &frame, int) {
        const QByteArray r = ScriptedPeer::reply(frame, 0x00, fromHex("00 FF"));
        // The 13-byte reply arrives as 6 bytes, then the rest 5 ms later, and the link must join
        // the two pieces into one frame.
        ScriptedPeer::Action a{{r.left(6), r.mid(6)}};
        a.gapMs = 5;
        return a;
    });
    connectLink();
    ReplyRecord reply;
    m_link->Transact(PowerQuery, reply);
    QVERIFY(reply.done);
    QCOMPARE(reply.at(6), quint8(0xFF));
    // One frame means the split reply was accepted without a resend.
    QCOMPARE(m_peer->received.size(), 1);
    QVERIFY(m_events.outcomes().isEmpty());
}

void TestTransact::oversizedBlockKeepsFirstFrame()
{
    m_peer->setScript([](const QByteArray &frame, int) {
        // Seven extra bytes follow the reply in the same block. The link keeps the first 13-byte
        // frame and must not let the extra bytes spoil it.
        return ScriptedPeer::send(ScriptedPeer::reply(frame, 0x00, fromHex("01 05")) + QByteArray(7, '\x77'));
    });
    connectLink();
    ReplyRecord reply;
    m_link->Transact(VersionQuery, reply);
    QVERIFY(reply.done);
    QCOMPARE(reply.at(5), quint8(0x01));
    QCOMPARE(reply.at(6), quint8(0x05));
}

void TestTransact::silentAttemptsEndInTimeout()
{
    m_peer->setScript([](const QByteArray &, int) { return ScriptedPeer::silence(); });
    connectLink();
    ReplyRecord reply;
    m_link->Transact(PowerQuery, reply);
    QVERIFY(!reply.done);
    QCOMPARE(m_events.outcomes(), QList<LinkEventId>{LinkEventId::LinkTimeout});
    // QTRY_COMPARE spins the event loop so the peer can take in frames still queued when Transact
    // returns. All five must be the unchanged query.
    QTRY_COMPARE(m_peer->received.size(), 5);
    for (const QByteArray &f : m_peer->received)
        QCOMPARE(f, Frame::toByteArray(PowerQuery));
    // A time-out does not close the connection.
    QVERIFY(m_link->Connected());
}

void TestTransact::rejectedLastAttemptIsSendFailure()
{
    m_peer->setScript([](const QByteArray &frame, int index) {
        // index counts attempts from 0. Attempts 0 to 3 get no answer, and the fifth is refused
        // with status 0xFF.
        if (index < 4)
            return ScriptedPeer::silence();
        return ScriptedPeer::send(ScriptedPeer::reply(frame, 0xFF));
    });
    connectLink();
    ReplyRecord reply;
    m_link->Transact(PowerQuery, reply);
    QVERIFY(!reply.done);
    // The refusal of the last attempt replaces the time-out; only one outcome is reported.
    QCOMPARE(m_events.outcomes(), QList<LinkEventId>{LinkEventId::LinkSendFailed});
    // The caller still sees what came last.
    QCOMPARE(reply.status(), quint8(0xFF));
}

void TestTransact::lateReplyOfEarlierTransactionIsDiscarded()
{
    m_peer->setScript([](const QByteArray &frame, int) {
        if (quint8(frame[2]) == 0x10)
            return ScriptedPeer::silence();
        return ScriptedPeer::send(ScriptedPeer::reply(frame, 0x00, fromHex("01 05")));
    });
    connectLink();
    ReplyRecord reply;
    m_link->Transact(PowerQuery, reply);
    QVERIFY(!reply.done);
    // The power query's answers turn up after it gave up: some while the
    // window runs, some still in the connection when the next command goes.
    const QByteArray late = ScriptedPeer::reply(Frame::toByteArray(PowerQuery), 0x00, fromHex("00 FF"));
    // Each sendNow carries two late replies, four in all.
    m_peer->sendNow(late + late);
    // qWait spins the event loop, so the link may read this first pair while it is idle.
    QTest::qWait(20);
    m_peer->sendNow(late + late);
    // msleep blocks without an event loop, so the second pair is still unread in the socket when
    // the version query starts.
    QThread::msleep(20);
    m_events.clear();
    m_link->Transact(VersionQuery, reply);
    QVERIFY(reply.done);
    // Byte 3 as 0x03 and byte 6 as 0x05 come from the version reply. A late power reply would
    // carry 0xFF at byte 6.
    QCOMPARE(reply.at(3), quint8(0x03));
    QCOMPARE(reply.at(6), quint8(0x05));
    QVERIFY(m_events.outcomes().isEmpty());
    QCOMPARE(m_peer->received.size(), 6); // five power queries, one version query
}

void TestTransact::timedOutIsClearedAtEveryWait()
{
    m_peer->setScript([](const QByteArray &frame, int) {
        if (quint8(frame[2]) == 0x10)
            return ScriptedPeer::silence();
        return ScriptedPeer::send(ScriptedPeer::reply(frame));
    });
    connectLink();
    ReplyRecord reply;
    m_link->Transact(PowerQuery, reply);
    QVERIFY(m_flags.TimedOut);
    m_link->Transact(VersionQuery, reply);
    QVERIFY(reply.done);
    // The link clears the flag when a new wait starts, and no time-out came this time.
    QVERIFY(!m_flags.TimedOut);
}

void TestTransact::abortEndsWaitWithinOneTick()
{
    TimingProfile::current() = TimingProfile{}; // the real 10 ms tick and 20 s wait
    m_peer->setScript([](const QByteArray &, int) { return ScriptedPeer::silence(); });
    connectLink();
    // The timer fires only if Transact's wait spins the event loop, and the wait must notice the
    // flag within a tick.
    QTimer::singleShot(50, [this] { m_flags.AbortRequested = true; });
    QElapsedTimer clock;
    clock.start();
    ReplyRecord reply;
    m_link->Transact(PowerQuery, reply);
    QVERIFY(!reply.done);
    // Within a tick or so of the request, far from the 20 s the wait would
    // run; the margin is for a loaded machine.
    QVERIFY2(clock.elapsed() < 50 + 250, qPrintable(QString::number(clock.elapsed())));
    // Aborting reports no outcome event.
    QVERIFY(m_events.outcomes().isEmpty());
    QCOMPARE(m_peer->received.size(), 1);
    // Nothing more is sent once closing was confirmed.
    m_link->Transact(PowerQuery, reply);
    QTest::qWait(20);
    QCOMPARE(m_peer->received.size(), 1);
}

void TestTransact::peerClosingMidFrame()
{
    m_peer->setScript([](const QByteArray &frame, int) {
        // The peer sends the first 6 bytes of a reply and then closes, so the frame is never
        // completed.
        ScriptedPeer::Action a{{ScriptedPeer::reply(frame).left(6)}};
        a.close = true;
        return a;
    });
    connectLink();
    ReplyRecord reply;
    m_link->Transact(PowerQuery, reply);
    QVERIFY(!reply.done);
    QCOMPARE(m_events.outcomes(), QList<LinkEventId>{LinkEventId::LinkAccessFailed});
    // The broken connection is marked as disconnected.
    QVERIFY(!m_link->Connected());
    // The next command fails at once, without waiting out its attempts.
    m_events.clear();
    m_link->Transact(PowerQuery, reply);
    QCOMPARE(m_events.outcomes(), QList<LinkEventId>{LinkEventId::LinkAccessFailed});
}

void TestTransact::serialLine()
{
    // The master end plays the device; the link opens the slave end as its COM port.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
        QSKIP("no pseudo-terminals on this machine");
    const QString slave = QString::fromLatin1(::ptsname(master));
    m_link->setControlMode(TKvCOMControl::cmCOM);
    m_link->setComPort(slave);
    // With tracing on, the recorder also keeps LinkTraceText events, which the check below looks
    // for.
    m_events.trace = true;
    connectLink();

    // Answer from the far end of the line in two blocks, then one of 20 bytes.
    auto answer = [master](const QList<QByteArray> &blocks) {
        QByteArray frame;
        // Polls up to 200 times with 1 ms sleeps until the 13-byte request is read, then discards
        // it. The request is drained only so that the reply follows it.
        for (int i = 0; i < 200 && frame.size() < 13; ++i) {
            char buf[64];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0)
                frame.append(buf, int(n));
            else
                QThread::msleep(1);
        }
        Q_UNUSED(frame);
        for (const QByteArray &b : blocks) {
            ::write(master, b.constData(), size_t(b.size()));
            QThread::msleep(3);
        }
    };
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    const QByteArray r = ScriptedPeer::reply(Frame::toByteArray(PowerQuery), 0, fromHex("00 FF"));
    // The answer runs 5 ms into Transact's wait, after the request has been written to the line.
    QTimer::singleShot(5, [&] { answer({r.left(6), r.mid(6)}); });
    ReplyRecord reply;
    m_link->Transact(PowerQuery, reply);
    QVERIFY(reply.done);
    QCOMPARE(reply.at(6), quint8(0xFF));
    bool sawSerialDump = false;
    for (const LinkEvent &e : m_events.events)
        sawSerialDump |= e.id == LinkEventId::LinkTraceText && e.text.startsWith(QLatin1String("{{{{"));
    QVERIFY(sawSerialDump);

    // One 20-byte block is the 13-byte reply plus 7 extra bytes, and it must still complete the
    // transaction.
    QTimer::singleShot(5, [&] { answer({r + QByteArray(7, '\x11')}); });
    m_link->Transact(PowerQuery, reply);
    QVERIFY(reply.done);
    QVERIFY(m_link->CloseLink());
    QVERIFY(!m_link->Connected());
    ::close(master);
}

QTEST_GUILESS_MAIN(TestTransact)
#include "tst_transact.moc"
