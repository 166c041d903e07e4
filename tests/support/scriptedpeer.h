#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

// A TCP peer whose answers a test scripts frame by frame: for each 13-byte
// frame received, the script returns what to send back (possibly in pieces,
// possibly late, possibly nothing, possibly closing the connection).
class ScriptedPeer : public QObject {
    Q_OBJECT
public:
    struct Action {
        QList<QByteArray> pieces; // sent one after another
        int delayMs = 0;          // before the first piece
        int gapMs = 0;            // between pieces
        bool close = false;       // close after sending
    };
    using Script = std::function<Action(const QByteArray &frame, int index)>;

    explicit ScriptedPeer(QObject *parent = nullptr);
    bool listen(const QHostAddress &address, quint16 port = 8000);
    void setScript(Script script) { m_script = std::move(script); }
    void setFrameLength(int n) { m_frameLength = n; }

    QList<QByteArray> received; // every frame, in order

    // A well-formed reply echoing the frame's group and command.
    // Writes to the connected client at once, outside any script.
    void sendNow(const QByteArray &bytes);

    static QByteArray reply(const QByteArray &frame, quint8 status = 0x00, const QByteArray &answer = {});
    static Action send(const QByteArray &bytes) { return Action{{bytes}}; }
    static Action silence() { return Action{}; }

private:
    void onConnection();
    void onData();
    void play(const Action &action);

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_pending;
    Script m_script;
    int m_frameLength = 13;
};
