#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;
class Session;
class VirtualMatrix;

// The matrix's serial port: a pseudo-terminal whose slave side the tool opens
// like any serial port, published under a stable name in the virtual port
// folder. Bytes move at the line rate in both directions, ten bits a byte
// (8N1): a byte the tool sends reaches the decoder no earlier than the wire
// would have delivered it, and replies leave no faster than the wire carries.
class SerialLine : public QObject {
    Q_OBJECT
public:
    static constexpr int AutoBaud = 0; // follow the rate the tool set on its side
    static constexpr int DefaultLineBaud = 57600;
    static constexpr int BitsPerByte = 10;

    explicit SerialLine(VirtualMatrix *device);
    ~SerialLine() override;

    // Opens the pseudo-terminal and publishes it; name empty = first free ttyVM<n>.
    bool open(const QString &name, QString *error);
    void close();
    bool isOpen() const { return m_master >= 0; }
    QString linkPath() const { return m_linkPath; }
    QString devicePath() const { return m_devicePath; }
    QString name() const;

    void setBaud(int baud) { m_baud = baud; }
    int baud() const { return m_baud; }
    // The rate the tool's side of the line is set to.
    int lineRate() const;

    // As if the cable was pulled: the tool's open port sees a hang-up, and a
    // fresh line is published under the same name for it to open again.
    void hangUp();

private:
    bool openPty(QString *error);
    void closePty();
    void startSession();
    void onReadable();
    void pump();
    void schedule();
    void write(const QByteArray &bytes);
    int pacingRate() const;
    qint64 byteNs(int rate) const;

    VirtualMatrix *m_device;
    int m_master = -1;
    int m_slave = -1; // held open so that the tool closing its side is no hang-up
    QSocketNotifier *m_notifier = nullptr;
    Session *m_session = nullptr;
    QString m_linkPath;
    QString m_devicePath;
    int m_baud = AutoBaud;

    QElapsedTimer m_clock;
    QTimer *m_timer;
    QByteArray m_rxBytes;
    QList<qint64> m_rxDue; // when each byte has fully arrived on the wire
    qint64 m_rxFree = 0;
    QByteArray m_txBytes;
    QList<qint64> m_txDue; // when each byte may leave
    qint64 m_txFree = 0;
};
