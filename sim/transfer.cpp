/*
 * Matches incoming frames to the running block transfer: both methods first require the frame's
 * command code to equal the opening frame's, then decide by kind from the counters the handlers
 * keep in the Transfer.
 */
#include "transfer.h"

#include <algorithm>

using namespace SimFrame;

// Request words of the block reads.
static constexpr quint16 ReadRestart = 0x00AA;
static constexpr quint16 ReadNext = 0x0000;
static constexpr quint16 ReadAgain = 0x00FF;
static constexpr quint8 BoardReadMark = 0xAA;

bool Transfer::isReadRequest(const Header &h) const
{
    if (h.code() != code())
        return false;
    switch (kind) {
    case Kind::EdidRead:
        return h.p1 == ReadRestart || h.p1 == ReadNext || h.p1 == ReadAgain;
    case Kind::BoardInfoRead:
        return (h.p4 >> 8) == BoardReadMark;
    default:
        return false;
    }
}

int Transfer::chunkOf(const Request &request) const
{
    const Header &h = request.header;
    if (h.code() != code())
        return -1;
    switch (kind) {
    case Kind::EdidRead:
        if (!isReadRequest(h))
            return -1;
        if (h.p1 == ReadRestart)
            return 0;
        // Before anything was sent, sentIndex is -1, so a repeat request still asks for chunk 0;
        // with sentIndex 2, restart gives 0, repeat 2 and next 3.
        if (h.p1 == ReadAgain)
            return std::max(sentIndex, 0);
        return sentIndex + 1;
    case Kind::BoardInfoRead: {
        if (!isReadRequest(h))
            return -1;
        // The length takes its low byte from the high byte of p3 and its high byte from the low
        // byte of p4: p3 0x1000 with p4 0xAA01 gives 0x0110, not zero, so the next chunk.
        const int lastLength = (h.p3 >> 8) | (h.p4 & 0xFF) << 8;
        return lastLength == 0 ? 0 : sentIndex + 1;
    }
    case Kind::PartDirect:
    case Kind::PartErase:
        return request.isData ? h.p4 : -1;
    case Kind::EdidWrite:
    case Kind::BoardInfoWrite:
        if (!request.isData)
            return -1;
        return repeatsLastChunk(request) ? acceptedChunks - 1 : acceptedChunks;
    case Kind::None:
        break;
    }
    return -1;
}
