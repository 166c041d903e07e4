/*
 * Builds protocol frames apart from the device code and drives a plain TCP socket in a blocking
 * style, each wait spinning the event loop through QTest::qWait. Bytes read beyond what a receive
 * asked for stay in m_buffer for the next receive or silentFor, and connectTo empties it.
 */
#include "rawclient.h"

#include <QElapsedTimer>
#include <QTest>

QByteArray frame(quint8 group, quint8 command, quint16 p1, quint16 p2, quint16 p3, quint16 p4)
{
    QByteArray f;
    f.append(char(0xA5)).append(char(0x5B)).append(char(group)).append(char(command));
    for (quint16 w : {p1, p2, p3, p4})
        f.append(char(w & 0xFF)).append(char(w >> 8));
    // 0x100 minus the byte sum makes all 13 bytes sum to 0 modulo 256: the power query's first 12
    // bytes sum to 0x40F, so F1 follows; a sum of 0 gives char(0x100), which is 0.
    f.append(char(0x100 - byteSum(f)));
    return f;
}

quint8 byteSum(const QByteArray &bytes)
{
    unsigned sum = 0;
    for (char c : bytes)
        sum += quint8(c);
    return quint8(sum);
}

QByteArray dataFrame(const QByteArray &header, const QByteArray &data, int padTo)
{
    QByteArray f = header;
    // The data checksum covers only the data: "abc" sums to 0x126, so 0xDA goes before it.
    f.append(char(0x100 - byteSum(data)));
    f.append(data);
    if (f.size() < padTo)
        f.append(padTo - f.size(), '\0');
    return f;
}

bool RawClient::connectTo(const QHostAddress &address, quint16 port, int timeoutMs)
{
    m_buffer.clear();
    m_socket.connectToHost(address, port);
    QElapsedTimer t;
    t.start();
    while (m_socket.state() != QAbstractSocket::ConnectedState && t.elapsed() < timeoutMs) {
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            return false;
        QTest::qWait(1);
    }
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

void RawClient::send(const QByteArray &bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

QByteArray RawClient::receive(int n, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        m_buffer += m_socket.readAll();
        if (m_buffer.size() >= n || t.elapsed() >= timeoutMs)
            break;
        QTest::qWait(1);
    }
    const QByteArray out = m_buffer.left(n);
    // On a timeout fewer than n bytes come back, and only those leave the buffer.
    m_buffer.remove(0, out.size());
    return out;
}

QByteArray RawClient::exchange(const QByteArray &bytes, int n, int timeoutMs)
{
    send(bytes);
    return receive(n, timeoutMs);
}

bool RawClient::silentFor(int ms)
{
    QTest::qWait(ms);
    // Bytes that arrive here stay buffered for the next receive.
    m_buffer += m_socket.readAll();
    return m_buffer.isEmpty();
}

bool RawClient::waitDisconnected(int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (m_socket.state() != QAbstractSocket::UnconnectedState && t.elapsed() < timeoutMs)
        QTest::qWait(1);
    return m_socket.state() == QAbstractSocket::UnconnectedState;
}
