/*
 * Opens and holds the TCP connection to the matrix's network module. connectTo waits in a local
 * event loop until the socket connects, errors, times out, the name lookup fails or cancel exits
 * the loop; m_connectLoop lets cancel reach that loop, and m_connecting keeps a disconnect during
 * the attempt from being reported as lost. Writes first drain the socket with m_discarding set so
 * onReadyRead drops stale bytes; other blocks are emitted through received.
 */
#include "transports.h"

#include <algorithm>

#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QTimer>

TcpTransport::TcpTransport(QObject *parent)
    : QObject(parent)
{
    connect(&m_socket, &QTcpSocket::readyRead, this, &TcpTransport::onReadyRead);
    connect(&m_socket, &QTcpSocket::disconnected, this, [this] {
        if (!m_connecting)
            emit lost();
    });
}

static QString connectFailureText(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("Host Lookup Failed");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("Connection Timed out");
    default:
        return QStringLiteral("Connection Failed");
    }
}

bool TcpTransport::isUnspecified(const QHostAddress &address)
{
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4);
    if (v4)
        return ip4 == 0;
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    const Q_IPV6ADDR ip6 = address.toIPv6Address();
    for (quint8 b : ip6.c)
        if (b != 0)
            return false;
    return true;
}

bool TcpTransport::connectTo(const QString &host, quint16 port, int timeoutMs, QString *failure)
{
    auto fail = [failure](const QString &text) {
        if (failure)
            *failure = text;
        return false;
    };
    if (isConnected())
        return fail(QStringLiteral("Already connected"));
    if (host.trimmed().isEmpty())
        return fail(QStringLiteral("Null Remote Address"));

    m_socket.abort();
    m_cancelled = false;
    m_connecting = true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer); // the connect time-out, never early
    // 0 is what the loop returns when the application quits under it.
    enum { Cancelled = 0, Connected = 1, Failed = 2, TimedOut = 3, LookupFailed = 4 };
    auto onConnected = connect(&m_socket, &QTcpSocket::connected, &loop, [&] { loop.exit(Connected); });
    // Any socket error ends the wait as Failed; the reason is read from the socket afterwards.
    auto onError = connect(&m_socket, &QTcpSocket::errorOccurred, &loop, [&] { loop.exit(Failed); });
    connect(&timer, &QTimer::timeout, &loop, [&] { loop.exit(TimedOut); });
    m_connectLoop = &loop;
    timer.start(timeoutMs);

    // The unspecified address (0.0.0.0, ::) reaches this very machine when
    // dialled; it names no matrix, so it is never dialled and the connect runs
    // out as towards any address that does not answer.
    const auto dial = [&](const QHostAddress &address) {
        if (!isUnspecified(address))
            m_socket.connectToHost(address, port);
    };
    int lookupId = -1;
    const QHostAddress literal(host.trimmed());
    if (!literal.isNull()) {
        dial(literal);
    } else {
        // The loop is the callback's context, so the callback runs only while the loop exists;
        // lookupId is reset inside it so a finished lookup is not aborted later.
        lookupId = QHostInfo::lookupHost(host.trimmed(), &loop, [&](const QHostInfo &info) {
            lookupId = -1;
            if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
                loop.exit(LookupFailed);
                return;
            }
            // The matrix's module speaks IPv4: its addresses go first.
            QList<QHostAddress> addresses = info.addresses();
            std::stable_partition(addresses.begin(), addresses.end(), [](const QHostAddress &a) {
                return a.protocol() == QAbstractSocket::IPv4Protocol;
            });
            // Only the first dialable address is tried; if every address is unspecified nothing is
            // dialled and the timer decides the outcome.
            for (const QHostAddress &address : std::as_const(addresses))
                if (!isUnspecified(address)) {
                    dial(address);
                    return;
                }
        });
    }
    int outcome = Connected;
    // exec is skipped only when the socket is already connected, leaving the outcome Connected.
    if (m_socket.state() != QAbstractSocket::ConnectedState)
        outcome = loop.exec();
    if (lookupId >= 0)
        QHostInfo::abortHostLookup(lookupId);
    // The socket outlives this call while the loop does not, so these connections must go.
    disconnect(onConnected);
    disconnect(onError);
    m_connectLoop = nullptr;
    m_connecting = false;

    // A cancel overrides any other outcome, Connected included, so the caller never keeps a
    // connection it abandoned.
    if (m_cancelled)
        outcome = Cancelled;
    switch (outcome) {
    case Connected:
        // Frames are small and answered one at a time: send each at once.
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return true;
    case TimedOut:
        m_socket.abort();
        return fail(QStringLiteral("Connection Timed out"));
    case Cancelled:
        m_socket.abort();
        return fail(QStringLiteral("Connection Canceled"));
    case LookupFailed:
        return fail(QStringLiteral("Host Lookup Failed"));
    default: {
        // The reason is taken from the socket before it is aborted.
        const QString text = connectFailureText(m_socket.error());
        m_socket.abort();
        return fail(text);
    }
    }
}

bool TcpTransport::disconnectFrom(QString *failure)
{
    Q_UNUSED(failure);
    // abort closes at once without sending what is still buffered, so this reports success
    // unconditionally.
    m_socket.abort();
    return true;
}

void TcpTransport::cancel()
{
    m_cancelled = true;
    if (m_connectLoop)
        m_connectLoop->exit(0);
    // Also stops an attempt still in progress, and closes a live connection when no attempt is
    // running.
    m_socket.abort();
}

bool TcpTransport::purgeAndWrite(const QByteArray &bytes, QString *failure)
{
    if (!isConnected()) {
        if (failure)
            *failure = QStringLiteral("Not connected");
        return false;
    }
    // Late bytes of an earlier exchange must not be read as this one's reply:
    // drain what the socket holds, including what the system has not passed on.
    m_discarding = true;
    m_socket.readAll();
    // waitForReadyRead(0) polls without blocking and repeats while bytes keep arriving;
    // onReadyRead fired during the drain sees m_discarding and drops them.
    while (m_socket.waitForReadyRead(0))
        m_socket.readAll();
    m_discarding = false;
    // The drain can reveal that the peer closed, which is reported here rather than as a failed
    // write.
    if (!isConnected()) {
        if (failure)
            *failure = QStringLiteral("Connection closed by the peer");
        return false;
    }
    if (m_socket.write(bytes) != bytes.size()) {
        if (failure)
            *failure = m_socket.errorString();
        return false;
    }
    m_socket.flush();
    return true;
}

void TcpTransport::onReadyRead()
{
    const QByteArray bytes = m_socket.readAll();
    if (m_discarding || bytes.isEmpty())
        return;
    emit received(bytes);
}
