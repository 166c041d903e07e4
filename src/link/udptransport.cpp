/*
 * Owns one UDP socket for the network-module protocol, created by setLocalPort and replaced at
 * every rebind. Datagrams go to a dotted address or to the first IPv4 address of a looked-up name,
 * and each received datagram with an IPv4 sender is emitted with that sender as dotted text. The
 * computer's own address is worked out lazily and cached until the next bind or bind-address
 * change.
 */
#include "udptransport.h"

#include "moduleprotocol.h"

#include <QEventLoop>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QUdpSocket>

#include <sys/socket.h>

UdpTransport::UdpTransport(QObject *parent)
    : QObject(parent)
{
}

UdpTransport::~UdpTransport()
{
    close();
}

void UdpTransport::close()
{
    if (!m_socket)
        return;
    // Disconnecting first means the socket being dropped can no longer call onReadyRead;
    // deleteLater lets close run from inside a handler of that socket.
    m_socket->disconnect(this);
    m_socket->close();
    m_socket->deleteLater();
    m_socket = nullptr;
    m_port = 0;
}

bool UdpTransport::isBound() const
{
    return m_socket && m_socket->state() == QAbstractSocket::BoundState;
}

bool UdpTransport::setLocalPort(quint16 port, QString *failure)
{
    close();
    m_localAddress.clear();
    m_socket = new QUdpSocket(this);
    if (!m_socket->bind(m_bindAddress, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        if (failure)
            *failure = QStringLiteral("cannot bind UDP %1:%2: %3")
                           .arg(m_bindAddress.toString())
                           .arg(port)
                           .arg(m_socket->errorString());
        // A failed bind leaves no socket and port 0, so isBound is false.
        close();
        return false;
    }
    m_port = port;
    // A new socket does not broadcast until asked to.
    enableBroadcast(false);
    connect(m_socket, &QUdpSocket::readyRead, this, &UdpTransport::onReadyRead);
    return true;
}

QString UdpTransport::localAddress() const
{
    if (m_localAddress.isEmpty())
        m_localAddress = m_bindAddress.isEqual(QHostAddress::AnyIPv4) || m_bindAddress.isNull()
            ? findLocalAddress()
            : m_bindAddress.toString();
    return m_localAddress;
}

void UdpTransport::enableBroadcast(bool on)
{
    if (!m_socket)
        return;
    const int value = on ? 1 : 0;
    ::setsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_BROADCAST, &value, sizeof value);
}

bool UdpTransport::send(const QByteArray &bytes, const QString &host, quint16 port, QString *failure)
{
    auto fail = [failure](const QString &text) {
        if (failure)
            *failure = text;
        return false;
    };
    if (!m_socket)
        return fail(QStringLiteral("socket not open"));
    QHostAddress address;
    std::array<quint8, 4> dotted{};
    if (ModuleProtocol::parseDotted(host, &dotted)) {
        address = QHostAddress(quint32(dotted[0] << 24 | dotted[1] << 16 | dotted[2] << 8 | dotted[3]));
    } else if (host.trimmed().isEmpty()) {
        return fail(QStringLiteral("Null Remote Address"));
    } else {
        // A name: looked up while the window keeps running.
        QEventLoop loop;
        QHostInfo info;
        // The callback copies the result and quits the nested loop; a failed lookup yields no
        // addresses and ends as Null Remote Address.
        QHostInfo::lookupHost(host, this, [&](const QHostInfo &result) {
            info = result;
            loop.quit();
        });
        loop.exec();
        // Only the first IPv4 address is used, so a name with only IPv6 addresses fails.
        for (const QHostAddress &a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                address = a;
                break;
            }
        if (address.isNull())
            return fail(QStringLiteral("Null Remote Address"));
    }
    if (m_socket->writeDatagram(bytes, address, port) != bytes.size())
        return fail(m_socket->errorString());
    return true;
}

void UdpTransport::onReadyRead()
{
    // The socket may be replaced while a handler runs; keep to this one.
    QUdpSocket *socket = m_socket;
    // The loop stops once a datagram handler rebinds or closes, so nothing is read from a socket
    // that is being dropped.
    while (socket && socket == m_socket && socket->hasPendingDatagrams()) {
        const qint64 pending = socket->pendingDatagramSize();
        // A longer datagram is read into a MaxDatagram buffer and its rest is lost; a negative
        // size becomes 0.
        QByteArray bytes(int(qBound(qint64(0), pending, qint64(MaxDatagram))), Qt::Uninitialized);
        QHostAddress sender;
        quint16 senderPort = 0;
        const qint64 n = socket->readDatagram(bytes.data(), bytes.size(), &sender, &senderPort);
        if (n < 0)
            break;
        bytes.truncate(int(n));
        bool ok = false;
        const quint32 v4 = sender.toIPv4Address(&ok);
        // A sender without an IPv4 form skips only that datagram; reading goes on.
        if (!ok)
            continue;
        const QString text =
            QStringLiteral("%1.%2.%3.%4").arg(v4 >> 24).arg((v4 >> 16) & 0xFF).arg((v4 >> 8) & 0xFF).arg(v4 & 0xFF);
        emit datagram(bytes, text, senderPort);
    }
}

QString UdpTransport::findLocalAddress()
{
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        // Interfaces that are down, not running or loopback are skipped; the first non-loopback
        // IPv4 entry in system order wins.
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            const QHostAddress a = entry.ip();
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
                return a.toString();
        }
    }
    return QStringLiteral("127.0.0.1");
}
