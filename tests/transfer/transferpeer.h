#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

// A TCP peer for block-transfer tests. Data frames have lengths the peer only
// learns from their header, so the test says how long each frame is (from its
// first 13 bytes) and what to answer to it.
class TransferPeer : public QObject {
    Q_OBJECT
public:
    struct Answer {
        QByteArray bytes;  // nothing: stay silent
        bool close = false; // hang up after answering
    };
    using LengthOf = std::function<int(const QByteArray &head, int index)>;
    using Script = std::function<Answer(const QByteArray &frame, int index)>;

    explicit TransferPeer(QObject *parent = nullptr);
    bool listen(const QHostAddress &address, quint16 port = 8000);

    LengthOf lengthOf; // default: every frame is 13 bytes
    Script script;
    QList<QByteArray> received; // every frame, in order

    // Frame lengths of the transfers: the opening is 13 bytes, the frames after
    // it are padded to 270 or carry 14 + p2 bytes.
    static LengthOf paddedAfterOpening();
    static LengthOf directAfter(int commandFrames);

    // A reply echoing the frame's group and command with this status and answer
    // bytes 5-11.
    static QByteArray reply(const QByteArray &frame, quint8 status, const QByteArray &answer = {});
    // A 270-byte data reply: reply header with status and words, data checksum,
    // data, zero padding. A wrong data checksum when corrupt is set.
    static QByteArray dataReply(const QByteArray &frame, quint8 status, quint16 p2, const QByteArray &data,
                                bool corrupt = false, quint16 p3 = 0, quint16 p4 = 0);
    static quint16 word(const QByteArray &frame, int n);

private:
    void onConnection();
    void onData();

    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_pending;
};
