// The virtual matrix's network module from outside: raw datagrams to its
// search and configuration ports, raw module frames over TCP, its addressing
// as the next search reports it, and its faults on demand. Addresses
// 127.0.12.20-39.
#include "hex.h"
#include "rawclient.h"
#include "simconsole.h"
#include "simoptions.h"
#include "virtualmatrix.h"

#include <QElapsedTimer>
#include <QTest>
#include <QUdpSocket>

namespace {

const QHostAddress Client(QStringLiteral("127.0.12.20"));
const QHostAddress Base(QStringLiteral("127.0.12.21"));
const QHostAddress Moved(QStringLiteral("127.0.12.29"));
// Ends in the same three bytes as Base in hex (0.12.21 gives 00 0C 15). The neighbour records and
// the "another module" row step that last byte to 0x16 and 0x17.
const QByteArray OurMac = fromHex(QStringLiteral("18 98 66 00 0C 15"));

// Plain byte sum of the first n bytes, wrapped to 8 bits at each step: 0xFF then 0x02 gives 0x01.
// Requests, answers and module frames all end in this sum of the bytes before it.
quint8 plain(const QByteArray &b, int n)
{
    quint8 s = 0;
    for (int i = 0; i < n; ++i)
        s = quint8(s + quint8(b[i]));
    return s;
}

// A configuration request, laid out here.
QByteArray request(const QByteArray &mac, quint8 operation, const QByteArray &ip, const QByteArray &tag)
{
    // 76 zero bytes. The MAC goes at 0-5. For operation 0x15 an address goes at 6-9, with two more
    // 4-byte fields at 10-17. Then a flag at 18, the operation at 25, the tag from 42, 0xFF at 74
    // and the sum at 75.
    QByteArray r(76, '\0');
    r.replace(0, 6, mac);
    if (operation == 0x15) {
        r.replace(6, 4, ip);
        r.replace(10, 4, fromHex(QStringLiteral("7F 00 00 01")));
        r.replace(14, 4, fromHex(QStringLiteral("FF 00 00 00")));
    }
    // Only 0x14 sets byte 18 to 1. The DHCP row then expects the next search to report 1 in its
    // last byte.
    r[18] = char(operation == 0x14 ? 1 : 0);
    r[25] = char(operation);
    // A tag of up to 32 bytes fits in 42-73, before the marker and sum are written. The zero fill
    // after a shorter tag ends it as a C string.
    r.replace(42, tag.size(), tag);
    // 0xFF marks a request. configure_data clears it and redoes the sum, and the module then stays
    // silent.
    r[74] = char(0xFF);
    // Written last, so the sum covers every byte before it, the marker included.
    r[75] = char(plain(r, 75));
    return r;
}

// Builds a 32-byte module frame: the fixed 16-byte prefix, the operation at 16, the DHCP flag at
// 19, the address at 20-23, 0xFF at 30 and the sum at 31. ip must be 4 bytes, or the sum lands off
// byte 31.
QByteArray moduleFrame(quint8 operation, quint8 dhcp = 0, const QByteArray &ip = QByteArray(4, '\0'))
{
    QByteArray f = fromHex(QStringLiteral("FC FF BC BF A2 F9 C2 BF D5 F2 C9 D2 C4 F8 D2 B9"));
    f += char(operation);
    f += QByteArray(2, '\0');
    f += char(dhcp);
    f += ip;
    f += QByteArray(6, '\0');
    f += char(0xFF);
    // At this point f holds exactly 31 bytes, so the sum covers bytes 0-30.
    f += char(plain(f, 31));
    return f;
}

// The tool's side of the datagrams.
struct Datagrams {
    QUdpSocket socket;
    QList<QPair<QByteArray, QString>> received; // bytes, "address:port"

    // Binds to Client with port 0, so the system picks the port, and every datagram this object
    // sends leaves from it and gets its replies there.
    Datagrams() { socket.bind(Client, 0); }
    void send(const QByteArray &bytes, const QHostAddress &to, quint16 port) { socket.writeDatagram(bytes, to, port); }
    // Everything that arrives within ms.
    void collect(int ms)
    {
        // Polls every 2 ms for the whole of ms, not just until the first datagram, so duplicate
        // and late replies are counted too. qWait keeps the event loop running so the socket can
        // take datagrams in.
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QTest::qWait(2);
            while (socket.hasPendingDatagrams()) {
                // Sized from pendingDatagramSize so each datagram is read whole.
                QByteArray b(int(socket.pendingDatagramSize()), '\0');
                QHostAddress from;
                quint16 port = 0;
                socket.readDatagram(b.data(), b.size(), &from, &port);
                received << qMakePair(b, QStringLiteral("%1:%2").arg(from.toString()).arg(port));
            }
        }
    }
    // Sends the one-byte search "#" to port 30600 and returns the first reply, or an empty array
    // if none came within ms. received is cleared first, so afterwards it holds only this search's
    // replies.
    QByteArray search(const QHostAddress &to, int ms = 150)
    {
        received.clear();
        send("#", to, 30600);
        collect(ms);
        return received.isEmpty() ? QByteArray() : received.first().first;
    }
};

} // namespace

// init builds a fresh matrix at Base with TCP and the module open, and cleanup deletes it. An
// address a test changes therefore never carries over to the next test.
class TstSimModule : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void searchAnswer();
    void notARequest();
    void configure_data();
    void configure();
    void staticAddressMovesTheMatrix();
    void faults_data();
    void faults();
    void moduleFramesOverTcp();
    void faultSyntax_data();
    void faultSyntax();
    void console();
    void options_data();
    void options();

private:
    VirtualMatrix *m_sim = nullptr;
};

void TstSimModule::init()
{
    m_sim = new VirtualMatrix;
    // Both must succeed before a test body runs. QVERIFY2 in init fails the current test with the
    // matrix's error text.
    QVERIFY2(m_sim->listenTcp(Base), qPrintable(m_sim->errorString()));
    QVERIFY2(m_sim->openModule(Base), qPrintable(m_sim->errorString()));
}

void TstSimModule::cleanup()
{
    delete m_sim;
    m_sim = nullptr;
}

void TstSimModule::searchAnswer()
{
    Datagrams d;
    const QByteArray reply = d.search(Base);
    // A plain search gets exactly one reply. The faults test shows twice@search giving two.
    QCOMPARE(d.received.size(), 1);
    QCOMPARE(d.received.first().second, QStringLiteral("127.0.12.21:30600"));
    // The 55 bytes are: the MAC at 0-5, the address at 6-9 (7F 00 0C 15 is Base), the tag from
    // byte 22 zero-padded to 53, and byte 54, the DHCP flag, at 0.
    QCOMPARE(toHex(reply),
             QStringLiteral("18 98 66 00 0C 15 7F 00 0C 15 7F 00 00 01 FF 00 00 00 1F 40 13 88 "
                            "54 43 50 20 4D 6F 64 75 6C 65 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                            "00 00 00 00 00 00 00"));
    // 127.0.0.1 is where the tool's datagrams come from: no module there.
    VirtualMatrix other;
    QVERIFY(!other.openModule(QHostAddress(QHostAddress::LocalHost)));
    QVERIFY(!other.openModule(QHostAddress(QStringLiteral("10.0.0.5"))));
}

void TstSimModule::notARequest()
{
    Datagrams d;
    // None of these is the single byte "#", so none is answered.
    for (const QByteArray &bytes : {QByteArray("##"), QByteArray("$"), QByteArray(55, '#')})
        d.send(bytes, Base, 30600);
    // Cut to 75 bytes, the configuration lacks its sum byte and is ignored like the rest.
    d.send(request(OurMac, 0x15, fromHex(QStringLiteral("7F 00 0C 1A")), "x").left(75), Base, 30601);
    d.collect(100);
    QVERIFY(d.received.isEmpty());
    // All four datagrams are logged even though none is answered.
    QCOMPARE(m_sim->frameLog().size(), 4);
    // The module keeps Base, so the short configuration was not applied.
    QCOMPARE(m_sim->module().ip, (NetModule::Address{127, 0, 12, 21}));
}

void TstSimModule::configure_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("result"); // -1: no answer
    QTest::addColumn<QString>("reportedIp");
    QTest::addColumn<int>("dhcp");
    QTest::addColumn<QString>("tag");

    const QByteArray ip = fromHex(QStringLiteral("0A 00 00 05"));
    QTest::newRow("static") << request(OurMac, 0x15, ip, "Hall A") << 0 << "10.0.0.5" << 0 << "Hall A";
    // 0x14 carries no address. The answer and the next search report the address the module
    // already has, with DHCP set to 1.
    QTest::newRow("dhcp: the lease") << request(OurMac, 0x14, {}, "Hall B") << 0 << "127.0.12.21" << 1 << "Hall B";
    // Rows with result -1 get no answer and change nothing. The next search still shows Base, DHCP
    // 0 and the tag "TCP Module".
    QTest::newRow("another module's MAC") << request(fromHex(QStringLiteral("18 98 66 00 0C 16")), 0x15, ip, "x")
                                          << -1 << "127.0.12.21" << 0 << "TCP Module";
    QByteArray badSum = request(OurMac, 0x15, ip, "x");
    // Only the sum is off, by one. Every other byte is a valid static request.
    badSum[75] = char(badSum[75] + 1);
    QTest::newRow("checksum wrong") << badSum << -1 << "127.0.12.21" << 0 << "TCP Module";
    QByteArray answer = request(OurMac, 0x15, ip, "x");
    answer[74] = 0;
    answer[75] = char(plain(answer, 75));
    QTest::newRow("an answer, not a request") << answer << -1 << "127.0.12.21" << 0 << "TCP Module";
    // Answered with 0x10 in byte 74, with nothing changed, as is the all-zero static address
    // below.
    QTest::newRow("unknown operation") << request(OurMac, 0x16, ip, "x") << 0x10 << "127.0.12.21" << 0 << "TCP Module";
    QTest::newRow("static 0.0.0.0") << request(OurMac, 0x15, QByteArray(4, '\0'), "x") << 0x10 << "127.0.12.21" << 0
                                    << "TCP Module";
}

void TstSimModule::configure()
{
    QFETCH(QByteArray, record);
    QFETCH(int, result);
    QFETCH(QString, reportedIp);
    QFETCH(int, dhcp);
    QFETCH(QString, tag);
    Datagrams d;
    d.send(record, Base, 30601);
    d.collect(100);
    if (result < 0) {
        QVERIFY(d.received.isEmpty());
    } else {
        QCOMPARE(d.received.size(), 1);
        const QByteArray a = d.received.first().first;
        QCOMPARE(d.received.first().second, QStringLiteral("127.0.12.21:30601"));
        QCOMPARE(a.size(), 76);
        // Byte 74 of an answer carries the result: 0 for the applied rows, 0x10 for the two
        // refused ones.
        QCOMPARE(int(quint8(a[74])), result);
        QCOMPARE(quint8(a[75]), plain(a, 75));
        QCOMPARE(a.left(6), OurMac);
        // Bytes 6-9 of the answer already show the address the request produced.
        QCOMPARE(QStringLiteral("%1.%2.%3.%4").arg(quint8(a[6])).arg(quint8(a[7])).arg(quint8(a[8])).arg(quint8(a[9])),
                 reportedIp);
    }
    // Answered or not, the next search shows what the module now holds: the address at 6-9, the
    // tag at 22-53 and the DHCP flag at 54.
    const QByteArray next = d.search(Base);
    QCOMPARE(next.size(), 55);
    QCOMPARE(QStringLiteral("%1.%2.%3.%4").arg(quint8(next[6])).arg(quint8(next[7])).arg(quint8(next[8])).arg(quint8(next[9])),
             reportedIp);
    QCOMPARE(int(next[54]), dhcp);
    // fromLatin1 on constData stops at the first zero byte, so the padding after the tag is
    // dropped.
    QCOMPARE(QString::fromLatin1(next.mid(22, 32).constData()), tag);
}

void TstSimModule::staticAddressMovesTheMatrix()
{
    Datagrams d;
    d.send(request(OurMac, 0x15, fromHex(QStringLiteral("7F 00 0C 1D")), "Hall A"), Base, 30601);
    d.collect(100);
    QCOMPARE(d.received.size(), 1);
    // The answer left from the old address; the module now lives at the new one.
    QCOMPARE(d.received.first().second, QStringLiteral("127.0.12.21:30601"));
    // Nothing answers at Base any more, so search returns an empty array.
    QCOMPARE(d.search(Base).size(), 0);
    QCOMPARE(d.search(Moved).size(), 55);
    // search cleared received, so this is the reply from Moved itself, sent from port 30600.
    QCOMPARE(d.received.first().second, QStringLiteral("127.0.12.29:30600"));
    RawClient tcp;
    QVERIFY(tcp.connectTo(Moved));
    // The TCP listener moved with the module and kept port 8000.
    QCOMPARE(m_sim->tcpEndpoint(), QStringLiteral("127.0.12.29:8000"));

    // DHCP gives the lease back: the matrix returns to where it started.
    d.received.clear();
    // Sent to Moved, where the module now lives. The DHCP request brings it back to Base.
    d.send(request(OurMac, 0x14, {}, "Hall A"), Moved, 30601);
    d.collect(100);
    QCOMPARE(d.search(Base).size(), 55);
    QCOMPARE(m_sim->tcpEndpoint(), QStringLiteral("127.0.12.21:8000"));

    // An address another matrix holds: the module takes it, the endpoints stay.
    VirtualMatrix rival;
    // rival holds Moved's TCP endpoint before the same static request goes to Base.
    QVERIFY(rival.listenTcp(Moved));
    d.send(request(OurMac, 0x15, fromHex(QStringLiteral("7F 00 0C 1D")), "Hall A"), Base, 30601);
    d.collect(100);
    QCOMPARE(m_sim->tcpEndpoint(), QStringLiteral("127.0.12.21:8000"));
    // The module's endpoint reads as its address followed by the search and configuration ports.
    QCOMPARE(m_sim->moduleEndpoint(), QStringLiteral("127.0.12.21 udp 30600/30601"));
}

void TstSimModule::faults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("search"); // else a configuration
    QTest::addColumn<int>("datagrams");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("result");      // result byte of the last record (configuration)
    QTest::addColumn<QString>("tagAfter"); // the tag the next search reports
    // silence drops the reply and twice sends it two times. records=N packs N records into one
    // datagram: 3 search records of 55 give 165, and 2 configuration records of 76 give 152.
    QTest::newRow("silence@search") << "silence@search" << true << 0 << 0 << 0 << "TCP Module";
    QTest::newRow("twice@search") << "twice@search" << true << 2 << 55 << 0 << "TCP Module";
    QTest::newRow("records=3@search") << "records=3@search" << true << 1 << 165 << 0 << "TCP Module";
    QTest::newRow("silence@config") << "silence@config" << false << 0 << 0 << 0 << "TCP Module";
    // conflict and fail answer 0x20 and 0x10 and leave the tag as it was, as silence@config does.
    // The request was not applied.
    QTest::newRow("conflict") << "conflict" << false << 1 << 76 << 0x20 << "TCP Module";
    QTest::newRow("fail") << "fail" << false << 1 << 76 << 0x10 << "TCP Module";
    QTest::newRow("twice@config") << "twice@config" << false << 2 << 76 << 0 << "Hall A";
    QTest::newRow("records=2@config") << "records=2@config" << false << 1 << 152 << 0 << "Hall A";
    // A fault aimed at the search leaves the configuration alone: one normal answer, and the tag
    // is set.
    QTest::newRow("fault for the search spares the configuration")
        << "silence@search" << false << 1 << 76 << 0 << "Hall A";
}

void TstSimModule::faults()
{
    QFETCH(QString, fault);
    QFETCH(bool, search);
    QFETCH(int, datagrams);
    QFETCH(int, size);
    QFETCH(int, result);
    QFETCH(QString, tagAfter);
    // Every row's text parses. The fault is queued before any datagram goes out.
    m_sim->moduleFaults().add(*ModuleFault::parse(fault));
    Datagrams d;
    if (search)
        d.send("#", Base, 30600);
    else
        d.send(request(OurMac, 0x15, fromHex(QStringLiteral("7F 00 0C 15")), "Hall A"), Base, 30601);
    d.collect(100);
    QCOMPARE(d.received.size(), datagrams);
    // Every datagram in a row has the same size.
    for (const auto &r : std::as_const(d.received))
        QCOMPARE(r.first.size(), size);
    if (size == 165) {
        // Three modules: ours and two neighbours with the next MACs.
        const QByteArray r = d.received.first().first;
        QCOMPARE(r.mid(0, 6), OurMac);
        // Records start at 0, 55 and 110. Byte 5 of each is the MAC's last byte, stepped up from
        // 0x15.
        QCOMPARE(quint8(r[55 + 5]), quint8(0x16));
        QCOMPARE(quint8(r[110 + 5]), quint8(0x17));
    }
    if (!search && datagrams > 0) {
        const QByteArray r = d.received.first().first;
        // The result sits just before the sum at the end of the last record: byte 74 of 76, byte
        // 150 of 152.
        QCOMPARE(int(quint8(r[size - 2])), result);
        // In the two-record answer, the first record's byte 74 holds 0xFF.
        if (size == 152)
            QCOMPARE(quint8(r[74]), quint8(0xFF));
    }
    // Cleared before the check search, so a fault such as silence@search cannot swallow it.
    m_sim->moduleFaults().clear();
    const QByteArray next = d.search(Base);
    // The tag shows whether the configuration was applied.
    QCOMPARE(QString::fromLatin1(next.mid(22, 32).constData()), tagAfter);
}

void TstSimModule::moduleFramesOverTcp()
{
    RawClient c;
    QVERIFY(c.connectTo(Base));
    // The reply to operation 0x01 echoes the prefix and the operation. Then come 01 02 at 17-18,
    // the DHCP flag 0 at 19, Base at 20-23 and the result 0 at 30. In the expected sum, 0x3B is
    // the prefix's byte sum modulo 256. Subtracting 0xFF adds 1 modulo 256, and the quint8 cast
    // wraps the total, which is printed as two upper-case hex digits.
    QCOMPARE(toHex(c.exchange(moduleFrame(0x01), 32)),
             QStringLiteral("FC FF BC BF A2 F9 C2 BF D5 F2 C9 D2 C4 F8 D2 B9 01 01 02 00 7F 00 0C 15 00 00 00 00 00 00 00 %1")
                 .arg(int(quint8(0x3B + 1 + 2 + 0x7F + 0x0C + 0x15 - 0xFF)), 2, 16, QLatin1Char('0'))
                 .toUpper());

    // A damaged frame is not answered.
    QByteArray bad = moduleFrame(0x01);
    // Only the sum is off, so the frame is otherwise well formed.
    bad[31] = char(bad[31] + 1);
    c.send(bad);
    QVERIFY(c.silentFor(100));

    // The reset: DHCP and the factory address, as the frame says.
    const QByteArray reset = c.exchange(moduleFrame(0xFF, 1, fromHex(QStringLiteral("C0 A8 00 64"))), 32);
    QCOMPARE(quint8(reset[30]), quint8(0));
    QCOMPARE(reset.mid(19, 5), fromHex(QStringLiteral("01 C0 A8 00 64")));
    QCOMPARE(m_sim->module().gateway, (NetModule::Address{192, 168, 0, 1}));
    QCOMPARE(m_sim->module().tag, QByteArray("TCP Module"));
    // The connection stays: the factory address is outside the loopback network.
    const QByteArray query = c.exchange(moduleFrame(0x01), 32);
    QCOMPARE(query.mid(19, 5), fromHex(QStringLiteral("01 C0 A8 00 64")));

    m_sim->moduleFaults().add(*ModuleFault::parse(QStringLiteral("refuse@frame")));
    // refuse@frame puts 0xFF in byte 30 of the next answer.
    QCOMPARE(quint8(c.exchange(moduleFrame(0x01), 32)[30]), quint8(0xFF));
    m_sim->moduleFaults().add(*ModuleFault::parse(QStringLiteral("twice@frame")));
    c.send(moduleFrame(0x01));
    // twice@frame answers one frame with two 32-byte answers, read together as 64 bytes.
    QCOMPARE(c.receive(64).size(), 64);
}

void TstSimModule::faultSyntax_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("parsed"); // empty: refused
    // Accepted texts come back in one canonical form. A missing count is added as :1, and :always
    // stays as written.
    QTest::newRow("late") << "late=500@search" << "late=500:1@search";
    QTest::newRow("always") << "conflict:always" << "conflict:always";
    QTest::newRow("count") << "twice:3@frame" << "twice:3@frame";
    // These texts are refused: late without its ms, a value for twice, records=38, an unknown kind
    // or target, and a count of 0.
    QTest::newRow("late without ms") << "late" << "";
    QTest::newRow("value where none goes") << "twice=2" << "";
    QTest::newRow("38 records do not fit") << "records=38" << "";
    QTest::newRow("unknown kind") << "garble" << "";
    QTest::newRow("unknown target") << "silence@tcp" << "";
    QTest::newRow("count 0") << "silence:0" << "";
}

void TstSimModule::faultSyntax()
{
    QFETCH(QString, text);
    QFETCH(QString, parsed);
    QString error;
    const std::optional<ModuleFault> f = ModuleFault::parse(text, &error);
    // A refused text yields no fault, which compares as an empty string.
    QCOMPARE(f ? f->toString() : QString(), parsed);
    // error is filled exactly when parsing fails.
    QCOMPARE(error.isEmpty(), bool(f));
}

void TstSimModule::console()
{
    bool quit = false;
    // The summary shows the MAC with dashes, the tag in quotes, static or DHCP with the address,
    // then gateway, mask, version and the module endpoint.
    QCOMPARE(SimConsole::execute(*m_sim, QStringLiteral("module"), &quit),
             QStringLiteral("module 18-98-66-00-0C-15 \"TCP Module\", static 127.0.12.21, gateway 127.0.0.1, mask 255.0.0.0, "
                            "version 1.02, udp 127.0.12.21 udp 30600/30601"));
    QCOMPARE(SimConsole::execute(*m_sim, QStringLiteral("module fault twice@search"), &quit),
             QStringLiteral("module fault added: twice:1@search"));
    QCOMPARE(SimConsole::execute(*m_sim, QStringLiteral("module faults"), &quit), QStringLiteral("twice:1@search"));
    // A refused fault answers with parse's error text.
    QVERIFY(SimConsole::execute(*m_sim, QStringLiteral("module fault late"), &quit).contains(QLatin1String("needs a value")));
    QCOMPARE(SimConsole::execute(*m_sim, QStringLiteral("module faults clear"), &quit),
             QStringLiteral("module faults cleared"));
    QVERIFY(m_sim->moduleFaults().pending().isEmpty());
    QVERIFY(SimConsole::execute(*m_sim, QStringLiteral("status"), &quit).contains(QLatin1String("module 18-98-66")));
    // None of these commands sets quit.
    QVERIFY(!quit);
}

void TstSimModule::options_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error"); // empty: taken
    // Every module option at once. The one-digit MAC parts come out padded to two upper-case
    // digits.
    QTest::newRow("all of them") << QStringList{"--mac", "2-98-66-0-c-5", "--module-tag", "Hall A", "--module-version",
                                                "2.13", "--module-fault", "late=50@config"}
                                 << "";
    QTest::newRow("MAC of five bytes") << QStringList{"--mac", "18-98-66-00-0C"} << "--mac needs six hex bytes";
    QTest::newRow("tag of 33") << QStringList{"--module-tag", QString(33, QLatin1Char('x'))} << "at most 32";
    QTest::newRow("minor 300") << QStringList{"--module-version", "1.300"} << "--module-version needs";
    QTest::newRow("fault without its value") << QStringList{"--module-fault", "late"} << "needs a value";
    // --no-module is a switch, so it refuses a value.
    QTest::newRow("--no-module=1") << QStringList{"--no-module=1"} << "takes no value";
}

void TstSimModule::options()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    QString why;
    const std::optional<SimOptions> o = SimOptions::parse(args, &why);
    QCOMPARE(bool(o), error.isEmpty());
    // An empty expected error matches any text, so for the taken rows only the comparison above
    // decides.
    QVERIFY2(why.contains(error), qPrintable(why));
    if (o) {
        VirtualMatrix sim;
        o->applyTo(sim);
        QVERIFY(sim.openModule(QHostAddress(QStringLiteral("127.0.12.30"))));
        QCOMPARE(sim.module().macText(), QStringLiteral("02-98-66-00-0C-05")); // kept, not taken from the address
        QCOMPARE(sim.module().tag, QByteArray("Hall A"));
        QCOMPARE(sim.module().versionMinor, quint8(13));
        // The fault from --module-fault is pending, in canonical form.
        QCOMPARE(sim.moduleFaults().pending().first().toString(), QStringLiteral("late=50:1@config"));
    }
}

QTEST_GUILESS_MAIN(TstSimModule)
#include "tst_simmodule.moc"
