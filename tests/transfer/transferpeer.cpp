/*
 * Serves one TCP client at a time for transfer tests. Incoming bytes collect in m_pending,
 * lengthOf cuts them into frames, and each frame is stored in received and handed to script. The
 * script's Answer is written back at once and may end the connection. The static helpers build
 * replies whose check bytes come from the sum-complement below.
 */
#include "transferpeer.h"

namespace {
// Returns the byte that brings the byte sum to a multiple of 256: bytes summing to 0x103 give
// 0x100 - 0x03 = 0xFD, and a sum already at 0 mod 256 gives 0x100, which the cast truncates to 0.
quint8 sumComplement(const char *data, qsizetype n)
{
    unsigned sum = 0;
    for (qsizetype i = 0; i < n; ++i)
        sum += quint8(data[i]);
    return quint8(0x100 - (sum & 0xFF));
}
} // namespace

TransferPeer::TransferPeer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &TransferPeer::onConnection);
}

bool TransferPeer::listen(const QHostAddress &address, quint16 port)
{
    return m_server.listen(address, port);
}

void TransferPeer::onConnection()
{
    // A newer connection replaces the current client, and leftover bytes are dropped so frame
    // boundaries start afresh on the new socket.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        if (m_client)
            m_client->deleteLater();
        m_client = socket;
        m_pending.clear();
        connect(socket, &QTcpSocket::readyRead, this, &TransferPeer::onData);
    }
}

void TransferPeer::onData()
{
    if (!m_client)
        return;
    m_pending += m_client->readAll();
    // lengthOf sees only the first 13 bytes, and a frame is cut only once all its bytes are in; a
    // partial frame waits for the next readyRead.
    while (m_pending.size() >= 13) {
        const int index = int(received.size());
        const int length = lengthOf ? lengthOf(m_pending.left(13), index) : 13;
        if (m_pending.size() < length)
            return;
        const QByteArray frame = m_pending.left(length);
        m_pending.remove(0, length);
        received << frame;
        if (!script)
            continue;
        const Answer a = script(frame, index);
        if (!a.bytes.isEmpty()) {
            m_client->write(a.bytes);
            m_client->flush();
        }
        if (a.close) {
            m_client->disconnectFromHost();
            return;
        }
    }
}

TransferPeer::LengthOf TransferPeer::paddedAfterOpening()
{
    return [](const QByteArray &, int index) { return index == 0 ? 13 : 270; };
}

TransferPeer::LengthOf TransferPeer::directAfter(int commandFrames)
{
    return [commandFrames](const QByteArray &head, int index) {
        return index < commandFrames ? 13 : 14 + word(head, 2);
    };
}

quint16 TransferPeer::word(const QByteArray &frame, int n)
{
    // Word n sits at bytes 2n+2 and 2n+3, low byte first, so word 1 is bytes 4 and 5.
    return quint16(quint8(frame[2 * n + 2]) | quint8(frame[2 * n + 3]) << 8);
}

QByteArray TransferPeer::reply(const QByteArray &frame, quint8 status, const QByteArray &answer)
{
    QByteArray r(13, '\0');
    r[0] = char(0xA5);
    r[1] = char(0x5B);
    r[2] = frame[2];
    r[3] = frame[3];
    r[4] = char(status);
    for (int i = 0; i < answer.size() && 5 + i < 12; ++i)
        r[5 + i] = answer[i];
    r[12] = char(sumComplement(r.constData(), 12));
    return r;
}

QByteArray TransferPeer::dataReply(const QByteArray &frame, quint8 status, quint16 p2, const QByteArray &data,
                                   bool corrupt, quint16 p3, quint16 p4)
{
    QByteArray answer(7, '\0');
    answer[1] = char(p2 & 0xFF);
    answer[2] = char(p2 >> 8);
    answer[3] = char(p3 & 0xFF);
    answer[4] = char(p3 >> 8);
    answer[5] = char(p4 & 0xFF);
    answer[6] = char(p4 >> 8);
    QByteArray r = reply(frame, status, answer);
    quint8 check = sumComplement(data.constData(), data.size());
    if (corrupt)
        check ^= 0x5A;
    r += char(check);
    r += data;
    r.append(270 - r.size(), '\0');
    return r;
}
