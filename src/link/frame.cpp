/*
 * Builds and checks 13-byte command frames: two lead bytes, group and command at bytes 2-3, four
 * little-endian parameter words at bytes 4-11 and a checksum at byte 12. build fills the bytes and
 * reseal seals them, and replies are validated against the frame that was sent.
 */
#include "frame.h"

namespace Frame {

quint8 checksum(const quint8 *data, int length)
{
    unsigned sum = 0;
    for (int i = 0; i < length; ++i)
        sum += data[i];
    // Example: twelve bytes summing to 0x1F3 keep 0xF3, so the checksum is 0x0D and the whole
    // frame sums to 0x200, which is 0 modulo 256. A low byte of 0 gives 0x100, which truncates to
    // 0.
    return quint8(0x100 - (sum & 0xFF));
}

void setWord(Bytes13 &frame, int n, quint16 value)
{
    // Word n occupies bytes 2n+2 and 2n+3, so words 1-4 land on bytes 4-11, low byte first.
    frame[size_t(2 * n + 2)] = quint8(value & 0xFF);
    frame[size_t(2 * n + 3)] = quint8(value >> 8);
}

quint16 word(const Bytes13 &frame, int n)
{
    return quint16(frame[size_t(2 * n + 2)] | (frame[size_t(2 * n + 3)] << 8));
}

void reseal(Bytes13 &frame)
{
    frame[12] = checksum(frame.data(), 12);
}

Bytes13 build(quint8 group, quint8 command, quint16 p1, quint16 p2, quint16 p3, quint16 p4)
{
    Bytes13 f{};
    f[0] = Lead0;
    f[1] = Lead1;
    f[2] = group;
    f[3] = command;
    setWord(f, 1, p1);
    setWord(f, 2, p2);
    setWord(f, 3, p3);
    setWord(f, 4, p4);
    reseal(f);
    return f;
}

bool replyWellFormed(const quint8 *reply, const Bytes13 &sent)
{
    return checksum(reply, 12) == reply[12] && reply[0] == Lead0 && reply[1] == Lead1
        && reply[2] == sent[2] && reply[3] == sent[3];
}

bool replyAccepted(const quint8 *reply, const Bytes13 &sent)
{
    // The status byte is also the low byte of parameter word 1, and a refusal there fails the
    // reply even when everything else checks out.
    if (reply[4] == StatusRefused)
        return false;
    return replyWellFormed(reply, sent);
}

QByteArray toByteArray(const Bytes13 &frame)
{
    return QByteArray(reinterpret_cast<const char *>(frame.data()), CommandLength);
}

} // namespace Frame

Frame::Bytes13 CommandRecord::frame() const
{
    return Frame::build(group, command, p1, p2, p3, p4);
}
