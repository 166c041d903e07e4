/*
 * Builds and reads the device side of the 13-byte frame: parameter words are little-endian at
 * bytes 4-11, and byte 12 makes bytes 0-12 sum to 0 mod 256, so every builder ends with reseal.
 * parseHeader decodes a frame without rejecting it and records the checksum result for the caller
 * to act on. dataReply adds a second checksum over its data bytes only.
 */
#include "simframe.h"

namespace SimFrame {

const quint8 ModuleHeader[ModuleHeaderLength] = {0xFC, 0xFF, 0xBC, 0xBF, 0xA2, 0xF9, 0xC2, 0xBF,
                                                 0xD5, 0xF2, 0xC9, 0xD2, 0xC4, 0xF8, 0xD2, 0xB9};

// For example, bytes 01 02 03 sum to 6 and give 0xFA; an empty range gives 0.
quint8 sumComplement(const char *data, qsizetype length)
{
    quint8 sum = 0;
    for (qsizetype i = 0; i < length; ++i)
        sum = quint8(sum + quint8(data[i]));
    return quint8(-sum);
}

static quint16 wordAt(const char *bytes, int offset)
{
    // Bytes 0x34, 0x12 read as 0x1234.
    return quint16(quint8(bytes[offset]) | quint8(bytes[offset + 1]) << 8);
}

static void putWord(QByteArray &frame, int offset, quint16 value)
{
    frame[offset] = char(value & 0xFF);
    frame[offset + 1] = char(value >> 8);
}

bool headerValid(const char *bytes)
{
    return quint8(bytes[0]) == Lead0 && quint8(bytes[1]) == Lead1
        && sumComplement(bytes, HeaderLength - 1) == quint8(bytes[HeaderLength - 1]);
}

Header parseHeader(const char *bytes)
{
    Header h;
    h.group = quint8(bytes[2]);
    h.command = quint8(bytes[3]);
    h.p1 = wordAt(bytes, 4);
    h.p2 = wordAt(bytes, 6);
    h.p3 = wordAt(bytes, 8);
    h.p4 = wordAt(bytes, 10);
    h.checksumOk = headerValid(bytes);
    return h;
}

void reseal(QByteArray &frame)
{
    frame[HeaderLength - 1] = char(sumComplement(frame.constData(), HeaderLength - 1));
}

QByteArray encode(quint8 group, quint8 command, quint16 p1, quint16 p2, quint16 p3, quint16 p4)
{
    QByteArray f(HeaderLength, '\0');
    f[0] = char(Lead0);
    f[1] = char(Lead1);
    f[2] = char(group);
    f[3] = char(command);
    putWord(f, 4, p1);
    putWord(f, 6, p2);
    putWord(f, 8, p3);
    putWord(f, 10, p4);
    reseal(f);
    return f;
}

QByteArray reply(const Header &request, std::initializer_list<quint8> bytes4to11)
{
    QByteArray f(HeaderLength, '\0');
    f[0] = char(Lead0);
    f[1] = char(Lead1);
    f[2] = char(request.group);
    f[3] = char(request.command);
    int i = 4;
    for (quint8 b : bytes4to11) {
        // Answer bytes past the eighth are dropped; fewer bytes leave the rest at zero.
        if (i > 11)
            break;
        f[i++] = char(b);
    }
    reseal(f);
    return f;
}

QByteArray statusReply(const Header &request, quint8 status)
{
    return reply(request, {status});
}

QByteArray dataReply(const QByteArray &header13, const QByteArray &data)
{
    // Data past 256 bytes is cut before the checksum is taken, so the sum matches what is sent;
    // header13 is copied as is and not resealed.
    const QByteArray chunk = data.left(MaxData);
    QByteArray f = header13.left(HeaderLength);
    f.append(char(sumComplement(chunk)));
    f.append(chunk);
    f.append(DataReplyLength - f.size(), '\0');
    return f;
}

} // namespace SimFrame
