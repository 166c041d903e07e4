/*
 * Provides a TCP test peer that keeps one client at a time and cuts its input into fixed-length
 * frames. It records each frame in received and hands it, with its index, to a script callback.
 * The callback's Action is played as pieces sent after a delay and then at fixed gaps, with an
 * optional close after the last piece. reply() builds a 13-byte answer frame with a closing
 * checksum.
 */
#include "scriptedpeer.h"

#include <QTimer>

ScriptedPeer::ScriptedPeer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedPeer::onConnection);
}

bool ScriptedPeer::listen(const QHostAddress &address, quint16 port)
{
    return m_server.listen(address, port);
}

void ScriptedPeer::onConnection()
{
    // A newer connection replaces the current one, which is deleted later, and any half frame from
    // the old client is thrown away.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        if (m_client)
            m_client->deleteLater();
        m_client = socket;
        m_pending.clear();
        connect(socket, &QTcpSocket::readyRead, this, &ScriptedPeer::onData);
    }
}

void ScriptedPeer::onData()
{
    if (!m_client)
        return;
    m_pending += m_client->readAll();
    // Bytes short of a full frame stay in m_pending until the next readyRead completes them.
    while (m_pending.size() >= m_frameLength) {
        const QByteArray frame = m_pending.left(m_frameLength);
        m_pending.remove(0, m_frameLength);
        received << frame;
        if (m_script)
            play(m_script(frame, int(received.size()) - 1));
    }
}

void ScriptedPeer::play(const Action &action)
{
    // The timers hold a QPointer, so pieces that fall due after the client was replaced or deleted
    // are skipped.
    QPointer<QTcpSocket> client = m_client;
    // Each piece is sent at delayMs plus its index times gapMs; with delay 0 and gap 10, three
    // pieces go at 0, 10 and 20 ms and a close at 30 ms, and anything due at 0 is sent at once.
    int at = action.delayMs;
    for (int i = 0; i < action.pieces.size(); ++i) {
        const QByteArray piece = action.pieces[i];
        auto sendPiece = [client, piece] {
            if (client) {
                client->write(piece);
                client->flush();
            }
        };
        if (at == 0)
            sendPiece();
        else
            QTimer::singleShot(at, this, sendPiece);
        at += action.gapMs;
    }
    if (action.close) {
        auto closeIt = [client] {
            if (client)
                client->disconnectFromHost();
        };
        if (at == 0)
            closeIt();
        else
            QTimer::singleShot(at, this, closeIt);
    }
}

void ScriptedPeer::sendNow(const QByteArray &bytes)
{
    if (m_client) {
        m_client->write(bytes);
        m_client->flush();
    }
}

QByteArray ScriptedPeer::reply(const QByteArray &frame, quint8 status, const QByteArray &answer)
{
    QByteArray r(13, '\0');
    r[0] = char(0xA5);
    r[1] = char(0x5B);
    r[2] = frame.size() > 2 ? frame[2] : char(0);
    r[3] = frame.size() > 3 ? frame[3] : char(0);
    r[4] = char(status);
    // At most seven answer bytes fit, at offsets 5 to 11; longer answers are cut.
    for (int i = 0; i < answer.size() && 5 + i < 12; ++i)
        r[5 + i] = answer[i];
    unsigned sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += quint8(r[i]);
    // The last byte makes all 13 bytes sum to zero modulo 256; a sum of 0x1A3 gives 0x100 - 0xA3 =
    // 0x5D.
    r[12] = char((0x100 - (sum & 0xFF)) & 0xFF);
    return r;
}
