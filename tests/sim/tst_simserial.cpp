// The virtual matrix's serial line: a pseudo-terminal published in the virtual
// port folder, opened the way the tool opens it, paced at the line rate.
#include "hex.h"
#include "portfolder.h"
#include "rawclient.h"
#include "virtualmatrix.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

QByteArray powerQuery()
{
    return frame(0x10, 0x01, 0x00FE, 0, 0xD22D, 0x2ED3);
}

QString uniqueName(const char *what)
{
    // The process id in the name keeps links from test runs at the same time apart in the shared
    // port folder.
    return QStringLiteral("vmtest-%1-%2").arg(QLatin1String(what)).arg(QCoreApplication::applicationPid());
}

// The tool's side of the line.
struct Port {
    QSerialPort port;
    QByteArray buffer;

    // 8 data bits, no parity, one stop bit and no flow control make ten bits per byte on the wire,
    // which pacedAtTheLineRate counts on.
    bool open(const QString &path, int baud)
    {
        port.setPortName(path);
        port.setBaudRate(baud);
        port.setDataBits(QSerialPort::Data8);
        port.setParity(QSerialPort::NoParity);
        port.setStopBits(QSerialPort::OneStop);
        port.setFlowControl(QSerialPort::NoFlowControl);
        return port.open(QIODevice::ReadWrite);
    }
    // Gathers into buffer until it holds n bytes or the timeout runs out. Returns at most n and
    // keeps any surplus for the next call, so a short result means time ran out.
    QByteArray receive(int n, int timeoutMs = 2000)
    {
        QElapsedTimer t;
        t.start();
        while (buffer.size() < n && t.elapsed() < timeoutMs) {
            QTest::qWait(1);
            buffer += port.readAll();
        }
        const QByteArray out = buffer.left(n);
        buffer.remove(0, out.size());
        return out;
    }
    QByteArray exchange(const QByteArray &bytes, int n, int timeoutMs = 2000)
    {
        port.write(bytes);
        // flush pushes the request out before the wait starts.
        port.flush();
        return receive(n, timeoutMs);
    }
};

} // namespace

class TstSimSerial : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void publishesTheLineInThePortFolder();
    void chosenNames();
    void roundTripAsTheToolOpensIt();
    void pacedAtTheLineRate_data();
    void pacedAtTheLineRate();
    void fixedRateTakesOtherRatesForNoise();
    void hangUpFault();
};

void TstSimSerial::initTestCase()
{
    // Opening and closing a pseudo-terminal master probes for support. Without one, every test in
    // the class is skipped.
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0)
        QSKIP("no pseudo-terminals here (/dev/ptmx unavailable): the serial line cannot be tested");
    ::close(fd);
}

void TstSimSerial::publishesTheLineInThePortFolder()
{
    const QString folder = PortFolder::folder();
    QDir().mkpath(folder);
    // A link to a terminal that does not exist, left in the folder before the matrix opens its
    // line.
    const QString stale = folder + '/' + uniqueName("stale");
    QFile::remove(stale);
    QVERIFY(QFile::link(QStringLiteral("/dev/pts/no-such-terminal"), stale));

    VirtualMatrix sim;
    // Returns the link's path, or empty with errorString set on failure.
    const QString link = sim.openSerialLine();
    QVERIFY2(!link.isEmpty(), qPrintable(sim.errorString()));
    const QFileInfo info(link);
    QCOMPARE(info.path(), folder);
    QVERIFY2(QRegularExpression(QStringLiteral("^ttyVM\\d+$")).match(info.fileName()).hasMatch(),
             qPrintable(info.fileName()));
    QVERIFY(info.isSymLink());
    QCOMPARE(info.symLinkTarget(), sim.serialDevicePath());
    QVERIFY(QFileInfo::exists(sim.serialDevicePath()));
    QVERIFY2(!QFileInfo(stale).isSymLink(), "a link to a terminal that is gone must be cleared");

    // A second matrix open at the same time gets its own link name.
    VirtualMatrix second;
    const QString other = second.openSerialLine();
    QVERIFY(!other.isEmpty());
    QVERIFY(other != link);

    // Closing removes only this matrix's link.
    sim.closeSerialLine();
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo(other).isSymLink());
}

void TstSimSerial::chosenNames()
{
    const QString name = uniqueName("named");
    QString link;
    {
        VirtualMatrix sim;
        link = sim.openSerialLine(name);
        QCOMPARE(QFileInfo(link).fileName(), name);

        VirtualMatrix rival;
        // A name already in the folder is refused with "in use".
        QVERIFY(rival.openSerialLine(name).isEmpty());
        QVERIFY2(rival.errorString().contains("in use"), qPrintable(rival.errorString()));
        // A name that climbs out of the folder or holds a separator is refused.
        QVERIFY(rival.openSerialLine(QStringLiteral("../escape")).isEmpty());
        QVERIFY(rival.openSerialLine(QStringLiteral("a/b")).isEmpty());
        QVERIFY(rival.errorString().contains("not a usable line name"));
    }
    QVERIFY2(!QFileInfo(link).isSymLink(), "the link goes with the matrix");
}

void TstSimSerial::roundTripAsTheToolOpensIt()
{
    VirtualMatrix sim;
    const QString link = sim.openSerialLine(uniqueName("roundtrip"));
    Port tool;
    QVERIFY2(tool.open(link, 57600), qPrintable(tool.port.errorString()));
    QCOMPARE(toHex(tool.exchange(powerQuery(), 13)), QStringLiteral("A5 5B 10 01 00 00 FF 00 00 00 00 00 F0"));
    // The frame log names the line by its link name.
    QCOMPARE(sim.frameLog().lastFrame()->endpoint, QStringLiteral("serial ") + QFileInfo(link).fileName());

    // The tool closing its port is no hang-up: the line works when it opens again.
    tool.port.close();
    QTest::qWait(20);
    Port again;
    QVERIFY(again.open(link, 57600));
    QCOMPARE(again.exchange(powerQuery(), 13).size(), 13);
}

void TstSimSerial::pacedAtTheLineRate_data()
{
    QTest::addColumn<int>("baud");
    QTest::newRow("57600") << 57600;
    QTest::newRow("115200") << 115200;
}

void TstSimSerial::pacedAtTheLineRate()
{
    QFETCH(int, baud);
    VirtualMatrix sim;
    const QString link = sim.openSerialLine(uniqueName("paced"));
    Port tool;
    QVERIFY(tool.open(link, baud));
    // This exchange happens before the timer starts, so the timed one measures only the request
    // and its reply.
    QCOMPARE(tool.exchange(frame(0x03, 0x05, 0xF001), 13).size(), 13);

    // A 13-byte request and its 270-byte data reply: 283 bytes of 10 bits.
    const double wireMs = 283 * 10 * 1000.0 / baud;
    QElapsedTimer t;
    t.start();
    const QByteArray reply = tool.exchange(frame(0x03, 0x05, 0x00AA), 270, 3000);
    const qint64 elapsed = t.elapsed();
    QCOMPARE(reply.size(), 270);
    // Bytes 14 onward, 256 of them, are the model's first output EDID.
    QCOMPARE(reply.mid(14), sim.model().outputEdid[0]);
    // At 57600 baud the wire time is 283 × 10 × 1000 / 57600 ≈ 49.1 ms, and at 115200 about 24.6
    // ms. The reply may not come faster.
    QVERIFY2(elapsed >= qint64(wireMs), qPrintable(QStringLiteral("%1 ms < wire time %2 ms").arg(elapsed).arg(wireMs)));
    qInfo("%d baud: %lld ms for 283 bytes, wire time %.1f ms", baud, elapsed, wireMs);
}

void TstSimSerial::fixedRateTakesOtherRatesForNoise()
{
    VirtualMatrix sim;
    // The matrix keeps 115200 whatever rate the tool sets.
    sim.setBaud(115200);
    const QString link = sim.openSerialLine(uniqueName("fixed"));
    Port tool;
    QVERIFY(tool.open(link, 57600));
    tool.port.write(powerQuery());
    // At the wrong rate nothing comes back within 200 ms and no power query is logged. The bytes
    // land in a single log entry noted as line noise.
    QCOMPARE(tool.receive(13, 200).size(), 0);
    QCOMPARE(sim.frameLog().count(0x10, 0x01), 0);
    QCOMPARE(sim.frameLog().size(), 1);
    QVERIFY(sim.frameLog().frames().first().note.contains("line noise"));

    // Moving the tool to the matrix's rate is enough; the matrix needs no reset.
    tool.port.setBaudRate(115200);
    QCOMPARE(tool.exchange(powerQuery(), 13).size(), 13);
}

void TstSimSerial::hangUpFault()
{
    VirtualMatrix sim;
    const QString link = sim.openSerialLine(uniqueName("hangup"));
    const QString before = sim.serialDevicePath();
    // The first power query makes the matrix hang up its terminal.
    sim.faults().add(*Fault::parse("disconnect@10.01"));
    Port tool;
    QVERIFY(tool.open(link, 57600));
    // A hung-up terminal reads as an error (ReadError or ResourceError, by Qt
    // version); the port is closed at the first one, as the tool would.
    QSerialPort::SerialPortError seen = QSerialPort::NoError;
    connect(&tool.port, &QSerialPort::errorOccurred, this, [&](QSerialPort::SerialPortError e) {
        // Only the first error is kept, and the port is closed at once so no more reads go to the
        // hung-up terminal.
        if (e != QSerialPort::NoError && seen == QSerialPort::NoError) {
            seen = e;
            tool.port.close();
        }
    });
    tool.port.write(powerQuery());
    QTRY_VERIFY_WITH_TIMEOUT(seen == QSerialPort::ReadError || seen == QSerialPort::ResourceError, 2000);

    // The same name leads to the fresh line.
    QVERIFY(sim.serialDevicePath() != before);
    QCOMPARE(QFileInfo(link).symLinkTarget(), sim.serialDevicePath());
    Port again;
    QVERIFY(again.open(link, 57600));
    QCOMPARE(again.exchange(powerQuery(), 13).size(), 13);
}

QTEST_GUILESS_MAIN(TstSimSerial)
#include "tst_simserial.moc"
