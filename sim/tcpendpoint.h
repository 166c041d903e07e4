#pragma once

#include <QHostAddress>
#include <QObject>
#include <QPointer>

class QTcpServer;
class QTcpSocket;
class Session;
class VirtualMatrix;

// The matrix's network side: one TCP client at a time; a new client replaces
// the one before, as a module that lost its peer would.
class TcpEndpoint : public QObject {
    Q_OBJECT
public:
    explicit TcpEndpoint(VirtualMatrix *device);
    ~TcpEndpoint() override;

    // Loopback addresses only: the virtual matrix is not for the network.
    bool listen(const QHostAddress &address, quint16 port, QString *error);
    void close();
    bool isListening() const;
    QString name() const; // "127.0.0.5:8000"
    QHostAddress address() const;
    quint16 port() const;
    bool hasClient() const { return !m_client.isNull(); }
    // Drops the client's connection.
    void hangUp();

private:
    void onNewConnection();
    void onClientGone(QTcpSocket *socket);
    void dropClient(const QString &why);

    VirtualMatrix *m_device;
    QTcpServer *m_server;
    QPointer<QTcpSocket> m_client;
};
