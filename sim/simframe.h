#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <initializer_list>

// The device's side of the wire format. Written apart from the tool's frame code
// on purpose: if one side misreads the layout, the other side will disagree.
namespace SimFrame {

constexpr int HeaderLength = 13;        // command frames, replies, chunk headers
constexpr int MaxData = 256;            // data bytes one chunk can carry
constexpr int DataReplyLength = 270;    // 13 + checksum byte + 256
constexpr int ModuleFrameLength = 32;
constexpr int ModuleHeaderLength = 16;
constexpr quint8 Lead0 = 0xA5;
constexpr quint8 Lead1 = 0x5B;

constexpr quint8 StatusAccepted = 0x00;
constexpr quint8 StatusReady = 0xAA;
constexpr quint8 StatusLast = 0x56;
constexpr quint8 StatusDeclined = 0x44;
constexpr quint8 StatusRefused = 0xFF;

constexpr quint16 MarkMore = 0x00AA;
constexpr quint16 MarkLast = 0x0056;

// First sixteen bytes of every network-module frame.
extern const quint8 ModuleHeader[ModuleHeaderLength];

// Two's complement of the byte sum, so that the bytes plus it sum to 0 mod 256.
quint8 sumComplement(const char *data, qsizetype length);
inline quint8 sumComplement(const QByteArray &bytes) { return sumComplement(bytes.constData(), bytes.size()); }

// A decoded 13-byte frame (a request; replies use the same layout).
struct Header {
    quint8 group = 0;
    quint8 command = 0;
    quint16 p1 = 0;
    quint16 p2 = 0;
    quint16 p3 = 0;
    quint16 p4 = 0;
    bool checksumOk = false;

    quint16 code() const { return quint16(group << 8 | command); }
    quint8 p1Low() const { return quint8(p1 & 0xFF); }
};

// Reads the first 13 bytes; the caller guarantees there are 13.
Header parseHeader(const char *bytes);
inline Header parseHeader(const QByteArray &bytes) { return parseHeader(bytes.constData()); }
// True when bytes 0-12 start with the lead bytes and sum to 0 mod 256.
bool headerValid(const char *bytes);

// A 13-byte frame with lead bytes, group, command, bytes 4-11 and checksum.
QByteArray encode(quint8 group, quint8 command, quint16 p1, quint16 p2 = 0, quint16 p3 = 0, quint16 p4 = 0);
// A reply that echoes the request's group and command and carries answer
// bytes 4-11 (missing bytes are 0).
QByteArray reply(const Header &request, std::initializer_list<quint8> bytes4to11);
QByteArray statusReply(const Header &request, quint8 status);
// A 270-byte data reply: the header, the data checksum, up to 256 data bytes
// padded with zeros. The data checksum covers the data bytes only.
QByteArray dataReply(const QByteArray &header13, const QByteArray &data);
// Recomputes byte 12 after bytes 0-11 were changed.
void reseal(QByteArray &frame);

} // namespace SimFrame
