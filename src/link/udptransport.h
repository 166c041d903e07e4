#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

class QUdpSocket;

// The datagram socket of the network-module protocol. It shares its port with
// other listeners on the same machine (a virtual matrix's module binds the same
// port at its own loopback address), so that both can run side by side.
class UdpTransport : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxDatagram = 2048; // longer datagrams are cut here

    explicit UdpTransport(QObject *parent = nullptr);
    ~UdpTransport() override;

    // The address the socket binds to: any address normally; tests and tools
    // that share the machine give a loopback address of their own.
    void setBindAddress(const QHostAddress &address)
    {
        m_bindAddress = address;
        m_localAddress.clear();
    }
    QHostAddress bindAddress() const { return m_bindAddress; }

    // Closes the socket and opens a new one bound to the port, broadcast off.
    bool setLocalPort(quint16 port, QString *failure);
    quint16 localPort() const { return m_port; }
    bool isBound() const;
    void enableBroadcast(bool on);
    // One datagram to host:port. A dotted address is used as it is (each part
    // read as a decimal number); any other text is looked up by name.
    bool send(const QByteArray &bytes, const QString &host, quint16 port, QString *failure);
    void close();

    // The computer's own IPv4 address: the bound address when one was given,
    // else the first address of a network interface that is up and not
    // loopback, else 127.0.0.1. Read again at every bind.
    QString localAddress() const;

signals:
    // Every datagram received: its bytes (at most MaxDatagram), the sender as
    // "%d.%d.%d.%d" and the sender's port.
    void datagram(const QByteArray &bytes, const QString &sender, quint16 port);

private:
    void onReadyRead();
    static QString findLocalAddress();

    QUdpSocket *m_socket = nullptr;
    QHostAddress m_bindAddress{QHostAddress::AnyIPv4};
    quint16 m_port = 0;
    mutable QString m_localAddress;
};
