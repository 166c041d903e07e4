#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QHostAddress>
#include <QTcpSocket>

class QEventLoop;

// The serial line to the matrix. Received data is handed on as blocks.
class SerialTransport : public QObject {
    Q_OBJECT
public:
    explicit SerialTransport(QObject *parent = nullptr);

    void setPortName(const QString &name) { m_name = name; }
    QString portName() const { return m_name; }
    void setBaudRate(qint32 baud) { m_port.setBaudRate(baud); }
    qint32 baudRate() const { return m_port.baudRate(); }

    bool open(QString *failure);
    bool close(QString *failure);
    void forceClosed();
    bool isOpen() const { return m_port.isOpen(); }
    // Discards what the driver holds in both directions, then writes.
    bool purgeAndWrite(const QByteArray &bytes, QString *failure);

    // Where a port name points: "ttyUSB0" is /dev/ttyUSB0, a virtual matrix's
    // "ttyVM0" lives in the virtual port folder, a path is taken as it is.
    static QString systemLocation(const QString &name);

signals:
    void received(const QByteArray &bytes);
    void lost();

private:
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    QString m_name;
};

// The TCP connection to the matrix's network module.
class TcpTransport : public QObject {
    Q_OBJECT
public:
    explicit TcpTransport(QObject *parent = nullptr);

    // Connects, keeping the window alive, within the time-out; on failure the
    // text says why ("Connection Timed out", "Connection Failed", ...). An
    // unspecified address is never dialled: it times out.
    bool connectTo(const QString &host, quint16 port, int timeoutMs, QString *failure);
    bool disconnectFrom(QString *failure);
    void cancel();
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    // Discards the bytes waiting on the connection, then sends.
    bool purgeAndWrite(const QByteArray &bytes, QString *failure);

    // 0.0.0.0, ::, and the IPv4-mapped form of 0.0.0.0.
    static bool isUnspecified(const QHostAddress &address);

signals:
    void received(const QByteArray &bytes);
    void lost();

private:
    void onReadyRead();

    QTcpSocket m_socket;
    bool m_discarding = false;
    bool m_cancelled = false;
    bool m_connecting = false;
    QEventLoop *m_connectLoop = nullptr;
};
