/*
 * Splits the bytes received from the tool into items, one per call to next(). Callers append()
 * what arrives and then call next() until it returns nothing. next() looks at the first buffered
 * byte and does one of three things: it takes a whole command, data or module frame, it waits
 * while that frame is incomplete, or it takes noise up to the next byte that could start a frame.
 * Whether a valid header opens a longer data frame depends on the expectation set by expectData(),
 * which stays in force until clearExpectation().
 */
#include "streamdecoder.h"

#include <algorithm>

using namespace SimFrame;

// The chunk mark is read from p1, or from the high byte of p4 in the BoardInfoLength layout.
static bool isChunkMark(quint16 mark)
{
    return mark == MarkMore || mark == MarkLast;
}

// Worked example for BoardInfoLength: a p3 high byte of 0x10 and a p4 low byte of 0x01 give 0x10 |
// 0x01 << 8 = 0x0110 = 272. The frame is then HeaderLength + 1 + 272 bytes, provided 272 is within
// MaxData. Padded270 always returns DataReplyLength, whatever p2 holds.
int StreamDecoder::dataFrameLength(const Header &header, const DataExpectation &expectation)
{
    if (header.group != expectation.group || header.command != expectation.command)
        return 0;
    int dataLength = 0;
    switch (expectation.layout) {
    case ChunkLayout::Padded270:
        if (!isChunkMark(header.p1) || header.p2 > MaxData)
            return 0;
        return DataReplyLength;
    case ChunkLayout::DirectLength:
        if (!isChunkMark(header.p1))
            return 0;
        dataLength = header.p2;
        break;
    case ChunkLayout::BoardInfoLength:
        if (!isChunkMark(quint16(header.p4 >> 8)))
            return 0;
        dataLength = (header.p3 >> 8) | (header.p4 & 0xFF) << 8;
        break;
    }
    if (dataLength > MaxData)
        return 0;
    return HeaderLength + 1 + dataLength;
}

StreamDecoder::Item StreamDecoder::take(Kind kind, qsizetype length)
{
    Item item{kind, m_buffer.left(length)};
    m_buffer.remove(0, length);
    return item;
}

// At least atLeast bytes are taken (fewer if the buffer is shorter), and the run then extends up
// to the next possible lead byte, so consecutive junk comes out as one Noise item.
StreamDecoder::Item StreamDecoder::takeNoise(qsizetype atLeast)
{
    // Everything up to the next byte that could start a frame.
    qsizetype n = std::min(atLeast, m_buffer.size());
    while (n < m_buffer.size()) {
        const quint8 b = quint8(m_buffer[n]);
        if (b == Lead0 || b == ModuleHeader[0])
            break;
        ++n;
    }
    return take(Kind::Noise, n);
}

std::optional<StreamDecoder::Item> StreamDecoder::next()
{
    if (m_buffer.isEmpty())
        return std::nullopt;

    const quint8 first = quint8(m_buffer[0]);
    if (first == Lead0) {
        if (m_buffer.size() < 2)
            return std::nullopt;
        if (quint8(m_buffer[1]) != Lead1)
            return takeNoise(1);
        if (m_buffer.size() < HeaderLength)
            return std::nullopt;
        if (!headerValid(m_buffer.constData()))
            return takeNoise(1);
        // A valid header that does not match the running transfer is treated as a plain 13-byte
        // command.
        if (m_expect) {
            const int length = dataFrameLength(parseHeader(m_buffer.constData()), *m_expect);
            if (length > 0) {
                if (m_buffer.size() < length)
                    return std::nullopt;
                return take(Kind::Data, length);
            }
        }
        return take(Kind::Command, HeaderLength);
    }

    if (first == ModuleHeader[0]) {
        const qsizetype known = std::min<qsizetype>(m_buffer.size(), ModuleHeaderLength);
        // Only the module header bytes received so far are compared, so a mismatch becomes noise
        // before the whole 32-byte frame has arrived.
        for (qsizetype i = 1; i < known; ++i)
            if (quint8(m_buffer[i]) != ModuleHeader[i])
                return takeNoise(1);
        if (m_buffer.size() < ModuleFrameLength)
            return std::nullopt;
        return take(Kind::Module, ModuleFrameLength);
    }

    return takeNoise(1);
}

QByteArray StreamDecoder::takePending()
{
    QByteArray pending = m_buffer;
    m_buffer.clear();
    return pending;
}
