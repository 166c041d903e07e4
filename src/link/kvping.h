#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QTimer;

// ICMP echo to one address: whether a found network module answers tells the
// search whether it sits in the computer's own subnet. One echo of 32 bytes of
// 0x23 with a time-to-live of 255 per attempt, up to three attempts; the window
// keeps running while it waits.
//
// It uses an unprivileged ICMP datagram socket where the system allows one
// (net.ipv4.ping_group_range), else a raw socket.
class TKvPing : public QObject {
    Q_OBJECT
public:
    enum class Outcome { None, Unreachable, HostInvalid, TimeOut, Reply };
    enum class SocketKind { Automatic, Datagram, Raw };
    static constexpr int DataSize = 32;
    static constexpr quint8 DataByte = 0x23;

    explicit TKvPing(QObject *parent = nullptr);
    ~TKvPing() override;

    void setTarget(const QString &target) { m_target = target; }
    QString target() const { return m_target; }
    // Which socket to use; automatic tries the datagram socket first.
    void setSocketKind(SocketKind kind);
    SocketKind socketKindInUse() const { return m_kindInUse; }

    // Up to three echoes; true when the target answered one of them. False with
    // errorString() set when no ICMP socket could be opened ("Error
    // initializing ICMP Handle") or the name did not resolve ("Host lookup
    // failed").
    bool run();
    // Ends the running attempt and the remaining ones (Stop, closing).
    void cancel();
    Outcome outcome() const { return m_outcome; }
    QString errorString() const { return m_error; }

signals:
    // One line per outcome: target + " -> " + what happened.
    void diagnostic(const QString &line);

private:
    bool openSocket();
    void closeSocket();
    void sendEcho();
    void onReadable();
    bool readErrorQueue();
    void finishAttempt(Outcome outcome);
    void report(const QString &text);

    QString m_target = QStringLiteral("0.0.0.0");
    quint32 m_address = 0; // host order
    SocketKind m_kind = SocketKind::Automatic;
    SocketKind m_kindInUse = SocketKind::Automatic;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_guard;
    QTimer *m_replyTimeout;
    QElapsedTimer m_sentAt;
    quint16 m_id = 0;
    quint16 m_sequence = 0;
    Outcome m_outcome = Outcome::None;
    QString m_error;
    bool m_cancelled = false;
    class QEventLoop *m_loop = nullptr;
};
