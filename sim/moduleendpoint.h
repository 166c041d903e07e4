#pragma once

#include <QHostAddress>
#include <QObject>

class QUdpSocket;
class VirtualMatrix;
enum class ModuleTarget;

// The network module's UDP side: the search on port 30600 and the
// configuration on port 30601, at the virtual matrix's own loopback address
// (for directed datagrams) and at 255.255.255.255 (for broadcasts, which reach
// it only inside a private network namespace). It answers senders in the
// loopback network only.
class ModuleEndpoint : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 SearchPort = 30600;
    static constexpr quint16 ConfigPort = 30601;

    explicit ModuleEndpoint(VirtualMatrix *device);
    ~ModuleEndpoint() override;

    // 127.0.0.1 is refused: the tool's datagrams leave from that address, and
    // a module there would take the answers meant for the tool.
    bool open(const QHostAddress &address, QString *error);
    void close();
    bool isOpen() const;
    QHostAddress address() const { return m_address; }
    QString name() const; // "127.0.12.5 udp 30600/30601"

private:
    void onDatagram(QUdpSocket *socket, quint16 port);
    void answerSearch(const QHostAddress &to, quint16 port, const QString &endpoint);
    void answerConfig(const QByteArray &record, const QHostAddress &to, quint16 port, const QString &endpoint);
    void sendLater(quint16 fromPort, const QByteArray &bytes, const QHostAddress &to, quint16 port, int delayMs,
                   bool twice);
    QUdpSocket *bindSocket(const QHostAddress &address, quint16 port, QString *error);

    VirtualMatrix *m_device;
    QHostAddress m_address;
    QUdpSocket *m_search = nullptr;
    QUdpSocket *m_config = nullptr;
    QUdpSocket *m_searchBroadcast = nullptr;
    QUdpSocket *m_configBroadcast = nullptr;
};
