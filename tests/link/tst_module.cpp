// The network module's protocol on the tool's side: the frame and record
// bytes against bytes written out here, the datagram handler's rules, where
// the search and the configuration send, the configuration's answers, and
// module frames over TCP. UDP peers here are plain sockets on 127.0.12.x; the
// link's broadcasts go to a loopback address instead of 255.255.255.255.
#include "eventrecorder.h"
#include "hex.h"
#include "kvcomcontrol.h"
#include "scriptedpeer.h"
#include "timing.h"
#include "trace.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

using namespace ModuleProtocol;

namespace {

// The link binds its UDP socket to this address in init, so a search reply that comes from it
// counts as the tool's own and is dropped. A configuration that would give a module this address
// is answered with 2 and sends nothing.
const QHostAddress ToolAddress(QStringLiteral("127.0.12.1"));
const QHostAddress ModuleAddress(QStringLiteral("127.0.12.2"));
// init points the link's broadcasts at this address. A UdpPeer bound here therefore sees exactly
// what the link broadcasts, and a peer bound to ModuleAddress shows whether a send was directed.
const QHostAddress BroadcastStandIn(QStringLiteral("127.0.12.3"));
const QHostAddress TcpPeerAddress(QStringLiteral("127.0.12.4"));
// The MAC that record(5, ...) lays out, in the dashed form that parseMac reads and that
// ModuleField(module, 0) returns.
const QString Mac1 = QStringLiteral("18-98-66-00-0C-05");

// A search reply record, laid out by hand.
QByteArray record(quint8 macLast, const QByteArray &ip, const QByteArray &tag, quint8 dhcp = 0)
{
    // A reply record is 55 bytes: MAC at 0 to 5, IP at 6 to 9, two more addresses at 10 and 14,
    // two big-endian 16-bit numbers at 18 and 20, a zero-padded tag at 22 to 53 and the DHCP flag
    // at 54. searchReplies reads these back as fields 0 to 7.
    QByteArray r(55, '\0');
    // Only the last MAC byte varies here, so callers can make distinct modules. floodIsCapped also
    // overwrites byte 4 to get more than 256 of them.
    const char mac[6] = {0x18, char(0x98), 0x66, 0x00, 0x0C, char(macLast)};
    r.replace(0, 6, QByteArray(mac, 6));
    r.replace(6, 4, ip);
    r.replace(10, 4, QByteArray("\x7F\x00\x00\x01", 4));
    r.replace(14, 4, QByteArray("\xFF\x00\x00\x00", 4));
    r[18] = char(0x1F);
    r[19] = char(0x40); // 8000
    r[20] = char(0x13);
    r[21] = char(0x88); // 5000
    // The tag is cut at 32 bytes. A 40-byte tag therefore fills the whole field with no
    // terminating zero, which is what the unterminated-tag row of searchReplies relies on.
    r.replace(22, qMin<int>(tag.size(), 32), tag.left(32));
    r[54] = char(dhcp);
    return r;
}

const QByteArray Ip5("\x7F\x00\x0C\x05", 4);

// A plain UDP socket standing in for a module or for the broadcast address.
class UdpPeer : public QObject {
public:
    UdpPeer(const QHostAddress &address, quint16 port)
    {
        // The readyRead handler drains every pending datagram and records each in arrival order.
        // When answer is set, it writes each returned datagram back to the sender's address and
        // port, so the link sees the reply come from this peer's port.
        socket.bind(address, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
        connect(&socket, &QUdpSocket::readyRead, this, [this] {
            while (socket.hasPendingDatagrams()) {
                // The buffer is sized from pendingDatagramSize so that each read takes one whole
                // datagram.
                QByteArray bytes(int(socket.pendingDatagramSize()), '\0');
                QHostAddress from;
                quint16 port = 0;
                socket.readDatagram(bytes.data(), bytes.size(), &from, &port);
                received << bytes;
                if (answer)
                    for (const QByteArray &a : answer(bytes))
                        socket.writeDatagram(a, from, port);
            }
        });
    }
    QUdpSocket socket;
    QList<QByteArray> received;
    // Optional. When empty the peer only records; when set, it returns the datagrams to send back,
    // and an empty list sends nothing.
    std::function<QList<QByteArray>(const QByteArray &)> answer;
};

// The module's answer to a configuration request: the request with another
// result byte and the checksum made again.
QByteArray answered(QByteArray request, quint8 result)
{
    // The result byte sits at 74, just after the 32-byte tag that starts at 42. The checksum at 75
    // is the wrapping 8-bit sum of bytes 0 to 74, the same layout that configRecordBytes expects
    // from configRecord.
    request[74] = char(result);
    quint8 sum = 0;
    for (int i = 0; i < 75; ++i)
        sum = quint8(sum + quint8(request[i]));
    request[75] = char(sum);
    return request;
}

} // namespace

// Each test gets a fresh link from init, with shrunk timings and a cleared event recorder. Tests
// call handleDatagram directly, or talk to real sockets bound on 127.0.12.x.
class TestModule : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void frameBytes_data();
    void frameBytes();
    void configRecordBytes_data();
    void configRecordBytes();
    void searchReplies_data();
    void searchReplies();
    void floodIsCapped();
    void moduleFieldDefaults();
    void searchTargets();
    void searchStopsPromptly();
    void configureAnswers_data();
    void configureAnswers();
    void conflictWithOwnAddressSendsNothing();
    void moduleTransactOverTcp_data();
    void moduleTransactOverTcp();
    void moduleFrameTrace();

private:
    // The link is given a pointer to these flags and to m_events, so both must outlive m_link;
    // cleanup deletes the link while they still exist.
    LinkFlags m_flags;
    EventRecorder m_events;
    TKvCOMControl *m_link = nullptr;
};

void TestModule::init()
{
    // The profile is reset before every test, so values changed inside one test
    // (searchStopsPromptly) do not carry into the next.
    TimingProfile::current() = TimingProfile::shrunk();
    m_flags = LinkFlags{};
    m_events.clear();
    m_link = new TKvCOMControl(&m_flags, &m_events);
    // This bind address is what LocalAddress reports. The own-address checks in searchReplies and
    // conflictWithOwnAddressSendsNothing depend on it.
    m_link->setUdpBindAddress(ToolAddress);
    m_link->setBroadcastAddress(BroadcastStandIn.toString());
}

void TestModule::cleanup()
{
    delete m_link;
    m_link = nullptr;
}

void TestModule::frameBytes_data()
{
    QTest::addColumn<QByteArray>("built");
    QTest::addColumn<QString>("expected");
    // Exactly 32 bytes are copied, the size of a module frame.
    auto bytes = [](const ModuleFrame &f) { return QByteArray(reinterpret_cast<const char *>(f.data()), 32); };
    // The plain sum of the header table and the fields: 0x3B and 0x06.
    QTest::newRow("query") << bytes(queryFrame())
                           << "FC FF BC BF A2 F9 C2 BF D5 F2 C9 D2 C4 F8 D2 B9 01 00 00 00 00 00 00 00 00 00 00 00 00 00 FF 3B";
    QTest::newRow("reset") << bytes(resetFrame())
                           << "FC FF BC BF A2 F9 C2 BF D5 F2 C9 D2 C4 F8 D2 B9 FF 00 00 01 C0 A8 00 64 00 00 00 00 00 00 FF 06";
}

void TestModule::frameBytes()
{
    QFETCH(QByteArray, built);
    QFETCH(QString, expected);
    // toHex gives space-separated uppercase pairs, so a mismatch points at the offending byte.
    QCOMPARE(toHex(built), expected);
}

void TestModule::configRecordBytes_data()
{
    QTest::addColumn<bool>("dhcp");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("expected");
    QTest::newRow("static 10.0.0.5")
        << false << "Hall A"
        << "18 98 66 00 0C 05 0A 00 00 05 0A 00 00 01 FF 00 00 00 00 00 00 00 00 00 00 15 00 00 00 00 00 00 00 00 00 00 "
           "00 00 00 00 00 00 48 61 6C 6C 20 41 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
           "00 00 FF 36";
    QTest::newRow("dhcp: no addresses")
        << true << "TCP Module"
        << "18 98 66 00 0C 05 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 14 00 00 00 00 00 00 00 00 00 00 "
           "00 00 00 00 00 00 54 43 50 20 4D 6F 64 75 6C 65 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
           "00 00 FF A8";
}

void TestModule::configRecordBytes()
{
    QFETCH(bool, dhcp);
    QFETCH(QString, tag);
    QFETCH(QString, expected);
    Addressing a;
    QVERIFY(parseMac(Mac1, &a.mac));
    // The expected text shows the layout: MAC at 0, IP at 6, gateway at 10, mask at 14, tag at 42,
    // 0xFF at 74 and the checksum at 75. The DHCP row has 01 at byte 18.
    a.dhcp = dhcp;
    // A DHCP record carries no addresses, whatever the dialog still shows.
    a.ip = {10, 0, 0, 5};
    a.gateway = {10, 0, 0, 1};
    a.mask = {255, 0, 0, 0};
    a.tag = tag;
    const ConfigRecord r = configRecord(a);
    QCOMPARE(toHex(QByteArray(reinterpret_cast<const char *>(r.data()), ConfigRecordLength)), expected);

    // The tag field holds at most 32 bytes; a longer tag is cut there.
    a.tag = QString(40, QLatin1Char('x'));
    const ConfigRecord longTag = configRecord(a);
    // The tag starts at byte 42, so the first 32 of the 40 'x' are kept. Byte 74 stays 0xFF, which
    // shows the cut does not spill into the result byte.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(longTag.data()) + 42, 32), QByteArray(32, 'x'));
    QCOMPARE(longTag[74], quint8(0xFF));
}

void TestModule::searchReplies_data()
{
    QTest::addColumn<QList<QByteArray>>("datagrams");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("modules");
    QTest::addColumn<QString>("firstTag");

    const QString peer = ModuleAddress.toString();
    const QByteArray one = record(5, Ip5, "Hall A");
    // Two records of 55 bytes, 110 in all. Both share Ip5 but have different MACs, so both are
    // listed.
    const QByteArray two = record(5, Ip5, "Hall A") + record(6, Ip5, "Hall B");
    QTest::newRow("one record") << QList<QByteArray>{one} << peer << 30600 << 1 << "Hall A";
    QTest::newRow("110 bytes: two modules") << QList<QByteArray>{two} << peer << 30600 << 2 << "Hall A";
    // Only whole multiples of 55 bytes are taken. With 54 or 56 bytes the datagram lists nothing,
    // and field 6 of module 1 falls back to "TCP Module".
    QTest::newRow("54 bytes: none") << QList<QByteArray>{one.left(54)} << peer << 30600 << 0 << "TCP Module";
    QTest::newRow("56 bytes: none") << QList<QByteArray>{one + '\0'} << peer << 30600 << 0 << "TCP Module";
    QTest::newRow("empty datagram") << QList<QByteArray>{QByteArray()} << peer << 30600 << 0 << "TCP Module";
    // Modules are keyed by MAC. The same record, whether repeated across datagrams or inside one
    // datagram, is listed once.
    QTest::newRow("answering twice: listed once") << QList<QByteArray>{one, one} << peer << 30600 << 1 << "Hall A";
    QTest::newRow("one MAC twice in a datagram") << QList<QByteArray>{one + one} << peer << 30600 << 1 << "Hall A";
    QTest::newRow("our own address") << QList<QByteArray>{one} << ToolAddress.toString() << 30600 << 0
                                     << "TCP Module";
    // Replies are taken only from port 30600. The same record from 30601 or 40000 is ignored.
    QTest::newRow("from the configuration port") << QList<QByteArray>{one} << peer << 30601 << 0 << "TCP Module";
    QTest::newRow("from another port") << QList<QByteArray>{one} << peer << 40000 << 0 << "TCP Module";
    QTest::newRow("unterminated tag: 32 characters")
        << QList<QByteArray>{record(5, Ip5, QByteArray(40, 'T'))} << peer << 30600 << 1 << QString(32, QLatin1Char('T'));
    // 38 records make 2090 bytes and list nothing, while floodIsCapped's 30-record datagrams of
    // 1650 bytes are taken.
    QTest::newRow("longer than a datagram is read")
        << QList<QByteArray>{one.repeated(38)} << peer << 30600 << 0 << "TCP Module";
}

void TestModule::searchReplies()
{
    QFETCH(QList<QByteArray>, datagrams);
    QFETCH(QString, sender);
    QFETCH(int, port);
    QFETCH(int, modules);
    QFETCH(QString, firstTag);
    // No sockets are used here. setListening(true) puts the handler in the state it has during a
    // running search.
    m_link->setListening(true);
    for (const QByteArray &d : datagrams)
        m_link->handleDatagram(d, sender, quint16(port));
    QCOMPARE(m_link->ModuleCount(), modules);
    // Modules are numbered from 1. When nothing was taken, index 1 is out of range and returns the
    // default tag.
    QCOMPARE(m_link->ModuleField(1, 6), firstTag);
    if (modules > 0) {
        const QStringList expected = {Mac1, QStringLiteral("127.0.12.5"), QStringLiteral("127.0.0.1"),
                                      QStringLiteral("255.0.0.0"), QStringLiteral("8000"), QStringLiteral("5000")};
        for (int f = 0; f < expected.size(); ++f)
            QCOMPARE(m_link->ModuleField(1, f), expected[f]);
        // Field 7 is the DHCP flag as "0" or "1"; record() writes 0 unless told otherwise.
        QCOMPARE(m_link->ModuleField(1, 7), QStringLiteral("0"));
    }

    // Not listening (no search running): nothing is taken.
    m_link->clearModules();
    m_link->setListening(false);
    for (const QByteArray &d : datagrams)
        m_link->handleDatagram(d, sender, quint16(port));
    QCOMPARE(m_link->ModuleCount(), 0);
}

void TestModule::floodIsCapped()
{
    m_link->setListening(true);
    // 300 different modules in datagrams of 30 records.
    for (int d = 0; d < 10; ++d) {
        QByteArray datagram;
        for (int i = 0; i < 30; ++i) {
            QByteArray r = record(quint8(i), Ip5, "x", 1);
            r[4] = char(d);
            datagram += r;
        }
        m_link->handleDatagram(datagram, ModuleAddress.toString(), 30600);
    }
    // The count stops at MaxModules; records past it are not listed.
    QCOMPARE(m_link->ModuleCount(), TKvCOMControl::MaxModules);
    // Every record was built with DHCP 1, so the first module's field 7 reads "1".
    QCOMPARE(m_link->ModuleField(1, 7), QStringLiteral("1"));
}

void TestModule::moduleFieldDefaults()
{
    const QStringList defaults = {QStringLiteral("00-00-00-00-00-00"), QStringLiteral("0.0.0.0"),
                                  QStringLiteral("0.0.0.0"), QStringLiteral("0.0.0.0"), QString(), QString(),
                                  QStringLiteral("TCP Module"), QStringLiteral("0")};
    m_link->setListening(true);
    m_link->handleDatagram(record(5, Ip5, "Hall A"), ModuleAddress.toString(), 30600);
    // Only module 1 exists. Index 0, index 2 and index -1 are all out of range and give the
    // defaults rather than failing.
    for (int module : {0, 2, -1})
        for (int f = 0; f < 8; ++f)
            QCOMPARE(m_link->ModuleField(module, f), defaults[f]);
}

void TestModule::searchTargets()
{
    UdpPeer module(ModuleAddress, SearchPort);
    UdpPeer broadcast(BroadcastStandIn, SearchPort);
    // The module answers every request with one record, so a directed search finds one module on
    // its first pass.
    module.answer = [](const QByteArray &) { return QList<QByteArray>{record(5, Ip5, "Hall A")}; };

    // Directed: only DeviceIP hears the request (leading zeros read as decimal).
    m_link->setUDPMode(TKvCOMControl::umNORMAL);
    m_link->setDeviceIP(QStringLiteral("127.0.012.002"));
    // SearchModules blocks until the search ends and returns true when a module answered. The
    // request is the single byte "#".
    QVERIFY(m_link->SearchModules());
    QCOMPARE(module.received, QList<QByteArray>{QByteArray("#")});
    QVERIFY(broadcast.received.isEmpty());
    QCOMPARE(m_link->ModuleCount(), 1);
    QVERIFY(!m_link->isSearching());
    QVERIFY(!m_link->isListening());

    // Broadcast: the request goes to the broadcast address only, once per pass
    // until a module answers.
    m_link->clearModules();
    module.received.clear();
    m_link->setUDPMode(TKvCOMControl::umBROADCAST);
    // Nothing answers at BroadcastStandIn, so the search runs every pass and returns false,
    // sending one request per pass.
    QVERIFY(!m_link->SearchModules());
    QCOMPARE(broadcast.received.size(), TimingProfile::current().searchPasses);
    QVERIFY(module.received.isEmpty());

    // A spinner turns on every step, on across passes and searches.
    const QString spinner = QStringLiteral("/-\\|");
    QStringList texts;
    // Events are not cleared between the two searches, so the spinner is checked across both of
    // them.
    for (const LinkEvent &e : m_events.events)
        if (e.id == LinkEventId::LanStatusText && e.lParam == 0)
            texts << e.text;
    QVERIFY(texts.size() >= 8);
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(texts[i].chopped(1), QStringLiteral("Searching TCP control device ..."));
        if (i > 0)
            QCOMPARE(spinner.indexOf(texts[i].back()), (spinner.indexOf(texts[i - 1].back()) + 1) % 4);
    }
}

void TestModule::searchStopsPromptly()
{
    // With a 100 ms tick and 30 steps, one pass would take 3000 ms. Stopping at 150 ms must end
    // the search within 300 ms.
    TimingProfile::current().moduleTickMs = 100;
    TimingProfile::current().moduleStepsPerPass = 30;
    m_link->setUDPMode(TKvCOMControl::umNORMAL);
    m_link->setDeviceIP(ModuleAddress.toString());
    // The timer can only fire while SearchModules spins an event loop as it waits, which is also
    // what lets stopSearch reach it.
    QTimer::singleShot(150, m_link, [this] { m_link->stopSearch(); });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!m_link->SearchModules());
    QVERIFY2(clock.elapsed() < 150 + 150, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!m_link->isSearching());
    // A search cannot start while one runs.
    QTimer::singleShot(10, m_link, [this] {
        QVERIFY(m_link->isSearching());
        QVERIFY(!m_link->SearchModules());
        m_link->stopSearch();
    });
    m_link->SearchModules();
}

void TestModule::configureAnswers_data()
{
    QTest::addColumn<QList<int>>("results"); // records of the answer, in order; empty: no answer
    QTest::addColumn<bool>("otherMac");
    QTest::addColumn<int>("expected");
    // 0x00 gives 0. Bit 0x20 gives 2 even when 0x10 is also set (0x30). 0x10 or any other nonzero
    // value gives 1, and so does no answer.
    QTest::newRow("accepted") << QList<int>{0x00} << false << 0;
    QTest::newRow("conflict") << QList<int>{0x20} << false << 2;
    QTest::newRow("failed") << QList<int>{0x10} << false << 1;
    QTest::newRow("conflict and failed") << QList<int>{0x30} << false << 2;
    QTest::newRow("another value") << QList<int>{0x01} << false << 1;
    QTest::newRow("no answer") << QList<int>{} << false << 1;
    QTest::newRow("only 0xFF: ignored") << QList<int>{0xFF} << false << 1;
    // The first record whose result is not 0xFF decides. Here 0x00 gives 0, and the later 0x10 is
    // not looked at.
    QTest::newRow("first record not 0xFF") << QList<int>{0xFF, 0x00, 0x10} << false << 0;
    // An answer that carries another MAC is not taken as this module's, so the outcome is the same
    // as no answer.
    QTest::newRow("another module's MAC") << QList<int>{0x00} << true << 1;
}

void TestModule::configureAnswers()
{
    QFETCH(QList<int>, results);
    QFETCH(bool, otherMac);
    QFETCH(int, expected);
    UdpPeer module(ModuleAddress, ConfigPort);
    UdpPeer broadcast(BroadcastStandIn, ConfigPort);
    // answered runs twice so that the second checksum covers the changed MAC byte. All records go
    // out in one datagram, and an empty result list sends no reply at all.
    module.answer = [&](const QByteArray &request) {
        QByteArray datagram;
        for (int r : results) {
            QByteArray a = answered(request, quint8(r));
            if (otherMac)
                a[5] = char(0x77);
            datagram += answered(a, quint8(r));
        }
        return datagram.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{datagram};
    };
    Addressing a;
    QVERIFY(parseMac(Mac1, &a.mac));
    a.ip = {127, 0, 12, 9};
    a.tag = QStringLiteral("Hall A");
    m_link->setDeviceIP(ModuleAddress.toString());
    const ConfigRecord request = configRecord(a);
    // ConfigureModule blocks until it has an answer or gives up, and returns the result code that
    // configureAnswers_data lists.
    QCOMPARE(m_link->ConfigureModule(request), expected);
    QVERIFY(!m_link->isConfiguring());

    // Sent once to every module, then once to the device; not again.
    const QByteArray sent(reinterpret_cast<const char *>(request.data()), ConfigRecordLength);
    // Each peer got exactly one copy, so there is no resend even when no answer came.
    QCOMPARE(broadcast.received, QList<QByteArray>{sent});
    QCOMPARE(module.received, QList<QByteArray>{sent});
    if (expected == 0)
        QCOMPARE(m_link->moduleRecord()[74], quint8(0));
    QVERIFY(m_events.count(LinkEventId::LanStatusText) > 0);
    // Configuration status uses lParam 1, while search status (searchTargets) uses lParam 0.
    for (const LinkEvent &e : m_events.events)
        if (e.id == LinkEventId::LanStatusText)
            QVERIFY(e.lParam == 1 && e.text.startsWith(QLatin1String("Setting TCP control configuration ...")));
}

void TestModule::conflictWithOwnAddressSendsNothing()
{
    UdpPeer broadcast(BroadcastStandIn, ConfigPort);
    Addressing a;
    QVERIFY(parseMac(Mac1, &a.mac));
    // This request would give the module the link's own bind address. The answer is 2, as for a
    // reported conflict.
    a.ip = {127, 0, 12, 1}; // the tool's own address
    QCOMPARE(m_link->LocalAddress(), ToolAddress.toString());
    QCOMPARE(m_link->ConfigureModule(configRecord(a)), 2);
    // The short wait gives any datagram that had been sent time to arrive before the peer is
    // checked.
    QTest::qWait(20);
    QVERIFY(broadcast.received.isEmpty());
    QVERIFY(!m_link->isConfiguring());
}

void TestModule::moduleTransactOverTcp_data()
{
    QTest::addColumn<QString>("fault"); // what the peer does to every answer
    QTest::addColumn<bool>("done");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QList<LinkEventId>>("outcomes");
    // Five frames are five attempts. Only silence reports LinkTimeout and only a bad checksum
    // reports LinkSendFailed; a refusal or a bad header ends with no event.
    QTest::newRow("answered") << "" << true << 1 << QList<LinkEventId>{};
    QTest::newRow("silent") << "silence" << false << 5 << QList<LinkEventId>{LinkEventId::LinkTimeout};
    QTest::newRow("refused (0xFF)") << "refuse" << false << 5 << QList<LinkEventId>{};
    QTest::newRow("wrong checksum") << "checksum" << false << 5 << QList<LinkEventId>{LinkEventId::LinkSendFailed};
    QTest::newRow("wrong header") << "header" << false << 5 << QList<LinkEventId>{};
}

void TestModule::moduleTransactOverTcp()
{
    QFETCH(QString, fault);
    QFETCH(bool, done);
    QFETCH(int, frames);
    QFETCH(QList<LinkEventId>, outcomes);
    ScriptedPeer peer;
    // The peer splits the TCP stream into 32-byte frames, the module frame size.
    peer.setFrameLength(32);
    QVERIFY(peer.listen(TcpPeerAddress));
    peer.setScript([&](const QByteArray &frame, int) {
        if (fault == QLatin1String("silence"))
            return ScriptedPeer::silence();
        QByteArray a = frame;
        // The answer changes bytes 17 to 23, puts its status at 30 and recomputes the checksum at
        // 31 over bytes 0 to 30. The header fault changes byte 3 before summing, so only the
        // header is wrong. The checksum fault adds 1 after summing.
        a[17] = 2;
        a[18] = 3;
        a[19] = 1;
        a.replace(20, 4, QByteArray("\xC0\xA8\x00\x64", 4));
        a[30] = fault == QLatin1String("refuse") ? char(0xFF) : char(0x00);
        if (fault == QLatin1String("header"))
            a[3] = 0;
        quint8 sum = 0;
        for (int i = 0; i < 31; ++i)
            sum = quint8(sum + quint8(a[i]));
        a[31] = char(fault == QLatin1String("checksum") ? sum + 1 : sum);
        return ScriptedPeer::send(a);
    });
    m_link->setDeviceIP(TcpPeerAddress.toString());
    QString failure;
    QVERIFY2(m_link->OpenLink(&failure), qPrintable(failure));

    ModuleAnswer answer;
    // Only the command byte 16 is set. The first frame the peer received equals queryFrame(), so
    // ModuleTransact supplies the header, byte 30 and the checksum itself.
    ModuleFrame query{};
    query[16] = 0x01;
    m_link->ModuleTransact(query, answer);
    QCOMPARE(answer.done, done);
    QCOMPARE(peer.received.size(), frames);
    QCOMPARE(toHex(peer.received.first()), toHex(QByteArray(reinterpret_cast<const char *>(queryFrame().data()), 32)));
    QCOMPARE(m_events.outcomes(), outcomes);
    if (done) {
        // On success the answer holds the peer's bytes, not the query's.
        QCOMPARE(answer.bytes[17], quint8(2));
        QCOMPARE(answer.bytes[18], quint8(3));
    }
}

void TestModule::moduleFrameTrace()
{
    // The dump names the frame's fields by offset: 16 header bytes, command at 16, the params at
    // 17 and 18, DHCP at 19, the address at 20 to 23, and bytes 30 and 31. Bytes 24 to 29 are not
    // shown.
    const ModuleFrame f = resetFrame();
    QCOMPARE(Trace::moduleFrameDump(QStringLiteral("send LDCD:   "), f.data()),
             QStringLiteral("send LDCD:   \r\n"
                            "header: FC FF BC BF A2 F9 C2 BF D5 F2 C9 D2 C4 F8 D2 B9\r\n"
                            "command: FF\r\n"
                            "param1: 00; param2: 00\r\n"
                            "DHCP: 01\r\n"
                            "IPAddr: C0 A8 00 64\r\n"
                            "ReveiveOK: FF\r\n"
                            "CheckSum: 06\r\n"
                            "///////////////////////////////////////"));
}

QTEST_GUILESS_MAIN(TestModule)
#include "tst_module.moc"
