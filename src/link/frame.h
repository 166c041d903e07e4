#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// Frame layout of the matrix protocol: 13-byte command and reply frames, data
// frames of 14 + n bytes (or padded to 270), 270-byte data replies.
namespace Frame {

constexpr int CommandLength = 13;
constexpr int MaxChunk = 256;
constexpr int DataFrameLength = CommandLength + 1 + MaxChunk; // 270
constexpr int ModuleFrameLength = 32;
constexpr quint8 Lead0 = 0xA5;
constexpr quint8 Lead1 = 0x5B;

// Reply status byte values (byte 4 of a reply).
constexpr quint8 StatusAccepted = 0x00;
constexpr quint8 StatusReady = 0xAA;
constexpr quint8 StatusLast = 0x56;
constexpr quint8 StatusDeclined = 0x44;
constexpr quint8 StatusRefused = 0xFF;

// Chunk markers in the parameter words of data frames.
constexpr quint16 MoreToFollow = 0x00AA;
constexpr quint16 LastChunk = 0x0056;

using Bytes13 = std::array<quint8, CommandLength>;

// Two's complement of the byte sum: the frame then sums to 0 modulo 256.
quint8 checksum(const quint8 *data, int length);
inline quint8 checksum(const QByteArray &data)
{
    return checksum(reinterpret_cast<const quint8 *>(data.constData()), int(data.size()));
}

} // namespace Frame

// A command as a feature fills it in; the link adds lead bytes and checksum.
struct CommandRecord {
    quint8 group = 0;
    quint8 command = 0;
    quint16 p1 = 0;
    quint16 p2 = 0;
    quint16 p3 = 0;
    quint16 p4 = 0;
    QString progressText;

    Frame::Bytes13 frame() const;
};

// What the caller gets back: the 13 reply bytes as received (zeros or whatever
// arrived last when the exchange failed) and whether they passed validation.
struct ReplyRecord {
    Frame::Bytes13 bytes{};
    bool done = false;

    quint8 at(int i) const { return bytes[size_t(i)]; }
    quint8 status() const { return bytes[4]; }
    // Parameter word n (1-4) of the reply, little-endian.
    quint16 word(int n) const { return quint16(bytes[size_t(2 * n + 2)] | (bytes[size_t(2 * n + 3)] << 8)); }
};

namespace Frame {

// Builds a 13-byte command frame.
Bytes13 build(quint8 group, quint8 command, quint16 p1, quint16 p2, quint16 p3, quint16 p4);
// Re-computes byte 12 after the parameter words were changed in place.
void reseal(Bytes13 &frame);
void setWord(Bytes13 &frame, int n, quint16 value);
quint16 word(const Bytes13 &frame, int n);

// Reply acceptance: status not 0xFF, checksum right, lead bytes and the sent
// group and command echoed. The request's parameter bytes are not compared.
bool replyAccepted(const quint8 *reply, const Bytes13 &sent);
// The same checks without the status rule (used where a caller looks at the
// status itself).
bool replyWellFormed(const quint8 *reply, const Bytes13 &sent);

QByteArray toByteArray(const Bytes13 &frame);

} // namespace Frame
