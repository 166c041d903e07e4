#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>

// Frames built here, apart from the virtual matrix's own code, so that a test
// does not check the device's encoding against itself.
QByteArray frame(quint8 group, quint8 command, quint16 p1 = 0, quint16 p2 = 0, quint16 p3 = 0, quint16 p4 = 0);
// A data frame: the 13-byte header, the data checksum, the data, zero bytes up
// to padTo (0: no padding).
QByteArray dataFrame(const QByteArray &header, const QByteArray &data, int padTo = 0);
quint8 byteSum(const QByteArray &bytes);

// A bare TCP peer of the virtual matrix in the same thread: every wait pumps
// the event loop so that the device can answer.
class RawClient {
public:
    bool connectTo(const QHostAddress &address, quint16 port = 8000, int timeoutMs = 2000);
    void send(const QByteArray &bytes);
    // Waits until n bytes are there or the time is up; takes up to n of them.
    QByteArray receive(int n, int timeoutMs = 2000);
    QByteArray exchange(const QByteArray &bytes, int n, int timeoutMs = 2000);
    // True when no byte arrives within ms.
    bool silentFor(int ms);
    bool waitDisconnected(int timeoutMs = 2000);
    QTcpSocket &socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
};
