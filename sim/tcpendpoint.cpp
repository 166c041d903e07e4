/*
 * Serves the virtual matrix over TCP on a loopback address, with at most one client at a time:
 * each accepted socket replaces the current one and gets a Session whose send callback writes to
 * that socket and whose hang-up callback drops it. Received bytes go from readyRead straight to
 * the session, and connects, replacements and departures are reported through the device's
 * notify(). A client ends in dropClient or in onClientGone. dropClient first cuts the socket's
 * signals to this endpoint, so onClientGone only sees sockets that closed on their own.
 */
#include "tcpendpoint.h"

#include "session.h"
#include "virtualmatrix.h"

#include <QTcpServer>
#include <QTcpSocket>

TcpEndpoint::TcpEndpoint(VirtualMatrix *device) : QObject(device), m_device(device), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &TcpEndpoint::onNewConnection);
}

TcpEndpoint::~TcpEndpoint()
{
    close();
}

bool TcpEndpoint::listen(const QHostAddress &address, quint16 port, QString *error)
{
    // Closing first drops any client and stops the old listener, so a failed listen leaves the
    // endpoint closed rather than still at its previous address.
    close();
    if (!address.isLoopback()) {
        *error = QStringLiteral("%1 is not a loopback address (127.x.x.x)").arg(address.toString());
        return false;
    }
    if (!m_server->listen(address, port)) {
        *error = QStringLiteral("cannot listen on %1:%2: %3").arg(address.toString()).arg(port).arg(m_server->errorString());
        return false;
    }
    return true;
}

void TcpEndpoint::close()
{
    if (m_client)
        dropClient(QString());
    m_server->close();
}

bool TcpEndpoint::isListening() const
{
    return m_server->isListening();
}

QString TcpEndpoint::name() const
{
    if (!m_server->isListening())
        return {};
    return QStringLiteral("%1:%2").arg(m_server->serverAddress().toString()).arg(m_server->serverPort());
}

QHostAddress TcpEndpoint::address() const
{
    return m_server->serverAddress();
}

quint16 TcpEndpoint::port() const
{
    return m_server->serverPort();
}

void TcpEndpoint::hangUp()
{
    if (m_client)
        dropClient(QStringLiteral("connection closed by the matrix"));
}

void TcpEndpoint::onNewConnection()
{
    // Drains every pending connection; when several arrive at once, each replaces the one before
    // and only the last stays as the client.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (m_client)
            dropClient(QStringLiteral("replaced by a new client"));
        m_client = socket;
        const QString peer = QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
        // The guard turns null once the socket is deleted, so neither callback touches a socket
        // that dropClient or onClientGone has let go; the hang-up also acts only while this socket
        // is still the client.
        const QPointer<QTcpSocket> guard(socket);
        auto *session = new Session(
            m_device, QStringLiteral("tcp ") + name(),
            [guard](const QByteArray &bytes) {
                if (guard && guard->state() == QAbstractSocket::ConnectedState)
                    guard->write(bytes);
            },
            [this, guard] {
                if (guard && guard == m_client)
                    hangUp();
            },
            socket);
        connect(socket, &QTcpSocket::readyRead, session, [socket, session] { session->receive(socket->readAll()); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onClientGone(socket); });
        m_device->notify(QStringLiteral("tcp %1: client %2 connected").arg(name(), peer));
    }
}

void TcpEndpoint::onClientGone(QTcpSocket *socket)
{
    if (socket == m_client) {
        m_device->notify(QStringLiteral("tcp %1: client left").arg(name()));
        m_client = nullptr;
    }
    socket->deleteLater();
}

void TcpEndpoint::dropClient(const QString &why)
{
    QTcpSocket *socket = m_client;
    m_client = nullptr;
    socket->disconnect(this);
    if (!why.isEmpty())
        m_device->notify(QStringLiteral("tcp %1: %2").arg(name(), why));
    socket->abort();
    socket->deleteLater();
}
