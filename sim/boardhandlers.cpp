// Boot-code information, board-information read and write, and the slave reset.
#include "handlers.h"
#include "simcatalogue.h"

#include <algorithm>

using namespace SimCatalogue;
using namespace SimFrame;

namespace {

// A write chunk whose p4 high byte equals this is the final one.
constexpr quint8 MarkLastByte = 0x56;
// Bit 0 of p1 in a slave reset.
constexpr quint16 SlavesInBootCode = 0x0001;

// The low byte comes first: 0x0203 reads "3.2".
QString address(quint16 word)
{
    return QStringLiteral("%1.%2").arg(word & 0xFF).arg(word >> 8);
}

SimBoard *boardAt(HandlerContext &c, quint16 word)
{
    return c.model.board(quint8(word & 0xFF), quint8(word >> 8));
}

Outcome deadBoard(quint16 word)
{
    return Outcome::silent(QStringLiteral("board %1 does not answer").arg(address(word)));
}

// Reply bytes 4-11: the board-information header as the board answers it.
QByteArray headerReply(const Request &r, const SimBoard &b, int length)
{
    return reply(r.header, {b.pcbType, b.subIndex, b.answeredType, b.solution, b.pcbVersion, quint8(length & 0xFF),
                            quint8(length >> 8), 0x00});
}

// An unknown board is refused, while a known board that does not answer stays silent.
Outcome readBootCodeInfo(HandlerContext &c, const Request &r)
{
    const SimBoard *b = boardAt(c, r.header.p1);
    if (!b)
        return Outcome::refused(r, QStringLiteral("no board %1").arg(address(r.header.p1)));
    if (!b->answers)
        return deadBoard(r.header.p1);
    return Outcome::answer(r, {b->pcbType, b->subIndex, b->mcuType, b->bcVersion, b->bcRunning, b->boardInfoValid});
}

// Only boards with a nonzero pcbType are touched; only a plain restart carries the reboot outage.
Outcome resetAllSlaves(HandlerContext &c, const Request &r)
{
    const bool holdInBootCode = r.header.p1 & SlavesInBootCode;
    for (SimBoard &b : c.model.boards)
        if (b.pcbType != 0)
            b.bcRunning = holdInBootCode ? 1 : b.runningAfterRestart();
    if (holdInBootCode)
        return Outcome::accepted(r, QStringLiteral("slaves held in boot code"));
    Outcome o = Outcome::accepted(r, QStringLiteral("slaves restarting"));
    o.rebootMs = c.model.rebootOutageMs;
    return o;
}

// --- read -------------------------------------------------------------------

Outcome sendInfoChunk(HandlerContext &c, const Request &r)
{
    Transfer &t = c.transfer;
    const Header &h = r.header;
    SimBoard *b = c.model.board(t.boardType, t.boardSub);
    const QByteArray refusal = statusReply(h, StatusRefused);
    // The read continues only for the board and parameters of its opening request.
    if (!b || h.p1 != t.opening.p1 || h.p2 != t.opening.p2)
        return Outcome::data(refusal, {}, QStringLiteral("request for another board than the opening's"));

    // The length is taken from p3's high byte and p4's low byte: p3 0x2000 and p4 0x0001 make 0x20
    // + 0x100 = 288; zero asks for the first chunk.
    const int lastLength = (h.p3 >> 8) | (h.p4 & 0xFF) << 8;
    int offset = 0;
    if (lastLength != 0) {
        // A nonzero length must equal the chunk actually sent; a sentIndex below 0 means none was
        // sent yet.
        if (t.sentIndex < 0 || lastLength != t.sentLength)
            return Outcome::data(refusal, {}, QStringLiteral("last chunk length %1, %2 was sent")
                                                  .arg(lastLength)
                                                  .arg(t.sentIndex < 0 ? 0 : t.sentLength));
        offset = t.offset + t.sentLength;
    }
    const int size = int(t.source.size());
    // An empty block may still be answered once with an empty chunk at offset 0.
    if (offset > size || (offset == size && size > 0))
        return Outcome::data(refusal, {}, QStringLiteral("nothing left to read"));

    // For a block of MaxData + 10 bytes, the first chunk carries MaxData and announces 10, and the
    // second carries 10 and announces 0.
    const int length = std::min(int(MaxData), size - offset);
    const int following = std::min(int(MaxData), size - offset - length);
    t.sentIndex = t.chunkOf(r);
    t.offset = offset;
    t.sentLength = length;
    // Bytes 9-10 announce the length of the chunk that follows this one.
    return Outcome::data(headerReply(r, *b, following), t.source.mid(offset, length));
}

Outcome getBoardInfo(HandlerContext &c, const Request &r)
{
    // A read request within an open read goes to the chunk sender; any other request ends the open
    // transfer and starts a new read.
    if (c.transfer.kind == Transfer::Kind::BoardInfoRead && c.transfer.isReadRequest(r.header))
        return sendInfoChunk(c, r);
    c.end();
    const SimBoard *b = boardAt(c, r.header.p1);
    if (!b)
        return Outcome::refused(r, QStringLiteral("no board %1").arg(address(r.header.p1)));
    if (!b->answers)
        return deadBoard(r.header.p1);
    // A board without valid information announces and sends an empty block.
    const QByteArray block = b->boardInfoValid ? b->infoBlock : QByteArray();
    c.begin(Transfer::Kind::BoardInfoRead, r);
    c.transfer.source = block;
    c.transfer.boardType = b->pcbType;
    c.transfer.boardSub = b->subIndex;
    return {headerReply(r, *b, int(block.size())), false, -1,
            QStringLiteral("board information of %1, %2 bytes").arg(address(r.header.p1)).arg(block.size())};
}

// --- write ------------------------------------------------------------------

QByteArray echoReply(const Request &r, const SimBoard &b)
{
    const Header &o = r.header;
    // p4's high byte, the last-chunk mark, is not echoed, and the board's answered type takes the
    // third byte.
    return reply(o, {quint8(o.p1 & 0xFF), quint8(o.p1 >> 8), b.answeredType, quint8(o.p2 >> 8), quint8(o.p3 & 0xFF),
                     quint8(o.p3 >> 8), quint8(o.p4 & 0xFF), 0x00});
}

Outcome infoChunk(HandlerContext &c, const Request &r)
{
    Transfer &t = c.transfer;
    const Header &h = r.header;
    SimBoard *b = c.model.board(t.boardType, t.boardSub);
    if (!b)
        return Outcome::refused(r, QStringLiteral("board gone"));
    // A repeat of the last chunk is checked before completion, so a resent final chunk is still
    // acknowledged.
    if (t.repeatsLastChunk(r))
        return {echoReply(r, *b), false, -1, QStringLiteral("last chunk again, acknowledged again")};
    if (t.complete)
        return Outcome::refused(r, QStringLiteral("chunk after the last one"));
    if (h.p1 != t.opening.p1 || (h.p2 != t.opening.p2))
        return Outcome::refused(r, QStringLiteral("chunk for another board than the opening's"));
    const int length = (h.p3 >> 8) | (h.p4 & 0xFF) << 8;
    if (!r.dataChecksumOk(length))
        return Outcome::refused(r, QStringLiteral("data checksum wrong"));
    const bool last = (h.p4 >> 8) == MarkLastByte;
    const qsizetype total = t.received.size() + length;
    // With 300 bytes announced, 200 bytes and then a last chunk of 100 pass, while a last chunk of
    // 90 is refused.
    if (total > t.announced || (last && total != t.announced))
        return Outcome::refused(r, QStringLiteral("%1 bytes announced, this chunk makes %2").arg(t.announced).arg(total));

    // The transfer changes only after every check, so a refused chunk leaves it as it was.
    t.received += r.data(length);
    ++t.acceptedChunks;
    t.lastChunk = r.bytes;
    if (!last)
        return {echoReply(r, *b), false, -1, {}};

    t.complete = true;
    // The block is stored even when its checksum is wrong; that is only noted.
    b->infoBlock = t.received;
    c.model.recordReceived(ReceivedItem::Kind::BoardInfo, *b, t.opening, t.received);
    // Solution and version come from the opening frame, not from the chunks.
    b->solution = quint8(t.opening.p2 >> 8);
    b->pcbVersion = quint8(t.opening.p3 & 0xFF);
    b->boardInfoValid = 1;
    QString note = QStringLiteral("board information of %1 stored, %2 bytes")
                       .arg(address(t.opening.p1))
                       .arg(t.received.size());
    if (!SimBoardInfo::checksumOk(t.received))
        note += QStringLiteral(" (its block checksum is wrong)");
    return {echoReply(r, *b), false, -1, note};
}

Outcome sendBoardInfo(HandlerContext &c, const Request &r)
{
    if (r.isData)
        return infoChunk(c, r);
    c.end();
    SimBoard *b = boardAt(c, r.header.p1);
    if (!b)
        return Outcome::refused(r, QStringLiteral("no board %1").arg(address(r.header.p1)));
    if (!b->answers)
        return deadBoard(r.header.p1);
    c.beginWrite(Transfer::Kind::BoardInfoWrite, r, StreamDecoder::ChunkLayout::BoardInfoLength);
    c.transfer.boardType = b->pcbType;
    c.transfer.boardSub = b->subIndex;
    // The announced length is encoded the same way as a chunk's length.
    c.transfer.announced = (r.header.p3 >> 8) | (r.header.p4 & 0xFF) << 8;
    return {echoReply(r, *b), false, -1,
            QStringLiteral("board information for %1, %2 bytes announced").arg(address(r.header.p1)).arg(c.transfer.announced)};
}

} // namespace

void addBoardHandlers(HandlerTable &table)
{
    // The four commands this part of the device answers.
    table.add(CmdReadBootCodeInfo, readBootCodeInfo);
    table.add(CmdGetBoardInfoExt, getBoardInfo);
    table.add(CmdSendBoardInfoExt, sendBoardInfo);
    table.add(CmdResetAllSlaveMcu, resetAllSlaves);
}
