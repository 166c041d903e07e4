// Firmware part reception, in the direct form (command 2: chunks of 14 + n
// bytes) and the erase-first form (command 1: two preparation steps, then
// chunks padded to 270 bytes, then a reboot).
#include "handlers.h"
#include "simcatalogue.h"

using namespace SimCatalogue;
using namespace SimFrame;

namespace {

// Erase-first preparation frames carry p1 = 0x0080 for the first step or 0x0010 for the second,
// with p2 to p4 all zero.
constexpr quint16 PrepareStep1 = 0x0080;
constexpr quint16 PrepareStep2 = 0x0010;
constexpr quint8 FirmwareGroup = 0x20;
constexpr quint8 EraseFirstCommand = 0x01;

bool isPreparation(const Header &h)
{
    // Any nonzero p2, p3 or p4 makes the frame an opening instead, even with p1 = 0x0080.
    return (h.p1 == PrepareStep1 || h.p1 == PrepareStep2) && h.p2 == 0 && h.p3 == 0 && h.p4 == 0;
}

QString boardText(quint8 type, quint8 sub)
{
    return QStringLiteral("%1.%2").arg(type).arg(sub);
}

Outcome prepare(HandlerContext &c, const Request &r)
{
    Transfer &t = c.transfer;
    // Preparation is accepted only once an erase-first part has been opened.
    if (t.kind != Transfer::Kind::PartErase)
        return Outcome::refused(r, QStringLiteral("preparation step without an opened part"));
    if (r.header.p1 == PrepareStep1) {
        // A repeated first step is accepted and never lowers the stage, so step 1 after step 2
        // stays at 2.
        t.prepared = std::max(t.prepared, 1);
        return Outcome::accepted(r, QStringLiteral("erasing"));
    }
    // The second step is refused until the first has come; it may be repeated.
    if (t.prepared < 1)
        return Outcome::refused(r, QStringLiteral("second preparation step before the first"));
    t.prepared = 2;
    return Outcome::accepted(r, QStringLiteral("ready for data"));
}

Outcome partChunk(HandlerContext &c, const Request &r)
{
    Transfer &t = c.transfer;
    const Header &h = r.header;
    const int length = h.p2;
    const int index = h.p4;
    // p4 is the chunk index; a frame identical to the last accepted one, at that index, is
    // acknowledged again without being appended.
    if (index == t.acceptedChunks - 1 && r.bytes == t.lastChunk)
        return Outcome::accepted(r, QStringLiteral("chunk again, acknowledged again"));
    if (t.complete)
        return Outcome::refused(r, QStringLiteral("chunk after the last one"));
    // Erase-first chunks need both preparation steps; direct parts need none.
    if (t.kind == Transfer::Kind::PartErase && t.prepared < 2)
        return Outcome::refused(r, QStringLiteral("chunk before the part was prepared"));
    // A chunk's p3 names its part and must equal the part number in the opening.
    if (h.p3 != t.opening.p1)
        return Outcome::refused(r, QStringLiteral("chunk of part %1, part %2 is open").arg(h.p3).arg(t.opening.p1));
    // Chunks must arrive in order from 0; a skipped or repeated index is refused without changing
    // state.
    if (index != t.acceptedChunks)
        return Outcome::refused(r, QStringLiteral("chunk %1, expected %2").arg(index).arg(t.acceptedChunks));
    if (!r.dataChecksumOk(length))
        return Outcome::refused(r, QStringLiteral("data checksum wrong"));

    t.received += r.data(length);
    ++t.acceptedChunks;
    t.lastChunk = r.bytes;
    if (h.p1 != MarkLast)
        return Outcome::accepted(r);

    // The finished part is stored under its opening fields and replaces an earlier part with the
    // same key.
    t.complete = true;
    const Header &o = t.opening;
    ReceivedPart part{o.group, o.command, o.p1, o.p2, o.p3, o.p4, t.received, t.acceptedChunks};
    c.model.storePart(part);
    // The versions are the low bytes of p3 and p4; the MCU type in p3's high byte is not kept.
    const quint8 ver1 = quint8(o.p3 & 0xFF);
    const quint8 ver2 = quint8(o.p4 & 0xFF);
    // Without a matching board the part is still stored, but no board is updated and nothing is
    // logged.
    if (SimBoard *board = c.model.board(t.boardType, t.boardSub)) {
        board->firmwareMajor = ver1;
        board->firmwareMinor = ver2;
        board->image = t.received;
        board->hasApplication = true;
        if (t.kind == Transfer::Kind::PartErase)
            board->bcRunning = 0; // the main board leaves its boot code with a new image
        c.model.recordReceived(ReceivedItem::Kind::Image, *board, o, t.received);
    }
    // Board type 0 also sets the device version that the third device-information query reports.
    if (t.boardType == 0) {
        c.model.versionMajor = ver1;
        c.model.versionMinor = ver2;
    }
    Outcome done = Outcome::accepted(r, QStringLiteral("part %1 received, %2 bytes in %3 chunks")
                                            .arg(o.p1)
                                            .arg(t.received.size())
                                            .arg(t.acceptedChunks));
    // Only erase-first parts of group 0x20 give the reboot outage.
    if (t.kind == Transfer::Kind::PartErase && o.group == FirmwareGroup)
        done.rebootMs = c.model.rebootOutageMs;
    return done;
}

Outcome firmwarePart(HandlerContext &c, const Request &r)
{
    if (r.isData)
        return partChunk(c, r);
    const Header &h = r.header;
    // Command 1 is the erase-first form; its preparation frames are routed away before any opening
    // logic.
    const bool eraseFirst = h.command == EraseFirstCommand;
    if (eraseFirst && isPreparation(h))
        return prepare(c, r);

    // The opening: the part header's command record.
    const quint8 type = eraseFirst ? 0 : quint8(h.p1 & 0xFF);
    const quint8 sub = (eraseFirst || h.p2 == 0) ? 0 : quint8(h.p2 - 1);
    // Any open transfer ends before the board checks, so a refused opening leaves no transfer
    // open.
    c.end();
    const SimBoard *board = c.model.board(type, sub);
    if (!board)
        return Outcome::status(r, StatusDeclined, QStringLiteral("no board %1").arg(boardText(type, sub)));
    // A board that does not answer produces no reply at all, instead of a declined status.
    if (!board->answers)
        return Outcome::silent(QStringLiteral("board %1 does not answer").arg(boardText(type, sub)));
    if (board->declinesParts)
        return Outcome::status(r, StatusDeclined, QStringLiteral("board %1 declines every part").arg(boardText(type, sub)));
    const quint8 mcu = quint8(h.p3 >> 8);
    // An MCU type of 0 in the opening fits any board.
    if (mcu != 0 && mcu != board->mcuType)
        return Outcome::status(r, StatusDeclined, QStringLiteral("part for MCU type %1, board %2 has %3")
                                                      .arg(mcu)
                                                      .arg(boardText(type, sub))
                                                      .arg(board->mcuType));
    // Erase-first chunks use the layout padded to 270 bytes; direct chunks carry their own length.
    c.beginWrite(eraseFirst ? Transfer::Kind::PartErase : Transfer::Kind::PartDirect, r,
                 eraseFirst ? StreamDecoder::ChunkLayout::Padded270 : StreamDecoder::ChunkLayout::DirectLength);
    c.transfer.boardType = type;
    c.transfer.boardSub = sub;
    return Outcome::status(r, StatusReady, QStringLiteral("part %1 for board %2").arg(h.p1).arg(boardText(type, sub)));
}

} // namespace

void addFirmwareHandlers(HandlerTable &table)
{
    table.add(CmdFirmwarePartErase, firmwarePart);
    table.add(CmdFirmwarePartWrite, firmwarePart);
}
