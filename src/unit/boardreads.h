#pragma once

#include "boardinfoblock.h"
#include "boardrecords.h"

#include <QByteArray>
#include <QString>
#include <optional>

class CommandChannel;
class UnitHost;

// The two questions every board answers: its boot-code information and its
// board information. Shared by product information and the service report.
namespace BoardReads {

constexpr int MaxBoardType = 32;
constexpr int MaxQuantity = 32;

// CmdReadBootCodeInfo for (type, instance); nothing without a valid reply.
std::optional<BootCodeInfo> ReadBootCodeInfo(CommandChannel &channel, quint8 pcbType, quint8 subIndex);

struct BoardInfoRead {
    bool ok = false;          // the transfer ended with the whole block
    BoardInfoHeader answered; // the header as the board answered it
    QByteArray block;         // the block as received
};
// The board-information read as a window operation ("Get Board Info Ext Data
// ...", "Get Board Info Failed").
BoardInfoRead GetBoardInfo(UnitHost &host, const BoardInfoHeader &request);
// The request header of a read: type, instance, type once more, the rest 0.
BoardInfoHeader readRequest(quint8 pcbType, quint8 subIndex);

// Why a received block cannot be trusted, or empty when it can: a length other
// than announced, shorter than its header, a wrong checksum, an entry that
// runs past the end, no board entry, or a board entry outside the format's
// ranges (type 0-32, quantity 1-32).
QString blockFault(const QByteArray &block, int announced);

// Every board entry of a block, in order.
QList<BoardEntry> boardEntries(const QByteArray &block);

} // namespace BoardReads
