/*
 * Wraps the two per-board queries and checks what they return. ReadBootCodeInfo goes through the
 * command channel, and GetBoardInfo runs inside a host transfer with a header built by
 * readRequest. blockFault then judges the received block, and boardEntries splits it into entries;
 * both use ParseBoardInfoBlock.
 */
#include "boardreads.h"

#include "commandchannel.h"
#include "kvcomcontrol.h"
#include "unithost.h"

namespace BoardReads {

std::optional<BootCodeInfo> ReadBootCodeInfo(CommandChannel &channel, quint8 pcbType, quint8 subIndex)
{
    // The parameter packs the type into the low byte and the instance into the high byte: type 3,
    // instance 2 gives 0x0203.
    const ReplyRecord r = channel.SendCommand(QStringLiteral("Read Boot Code Info ..."), CmdReadBootCodeInfo,
                                              quint16(pcbType | subIndex << 8));
    // A reply that did not complete yields nothing, so callers can tell silence apart from a
    // decoded record.
    if (!r.done)
        return std::nullopt;
    return BootCodeInfo::decode(QByteArrayView(reinterpret_cast<const char *>(r.bytes.data()) + 4, BootCodeInfo::Size));
}

BoardInfoHeader readRequest(quint8 pcbType, quint8 subIndex)
{
    BoardInfoHeader h;
    h.PCBType = pcbType;
    h.SubIndex = subIndex;
    h.PCBTypeForCheck = pcbType;
    return h;
}

BoardInfoRead GetBoardInfo(UnitHost &host, const BoardInfoHeader &request)
{
    BoardInfoRead read;
    std::array<quint8, 8> bytes{};
    const QByteArray encoded = request.encode();
    // The encoded header must fit the 8-byte array handed to GetBoardInfoExt; unused trailing
    // bytes stay zero.
    std::copy(encoded.begin(), encoded.end(), bytes.begin());
    read.ok = host.transfer(QStringLiteral("Get Board Info Ext Data ..."), QStringLiteral("Get Board Info Failed"),
                            [&](TKvCOMControl &link) {
                                BoardInfoResult result;
                                link.GetBoardInfoExt(bytes, result);
                                // answered and block are filled only on a completed reply; read.ok
                                // comes from the transfer's own result.
                                if (result.reply.done) {
                                    read.answered = *BoardInfoHeader::decode(QByteArrayView(
                                        reinterpret_cast<const char *>(result.answer.data()), BoardInfoHeader::Size));
                                    read.block = link.ReceivedData;
                                }
                                return result.reply.done;
                            });
    return read;
}

QList<BoardEntry> boardEntries(const QByteArray &block)
{
    QList<BoardEntry> entries;
    // The board count comes from parsing entry 1. Each entry n is then parsed on its own, and only
    // those with hasWantedEntry are kept.
    const int count = ParseBoardInfoBlock(block, 1).boardCount;
    for (int n = 1; n <= count; ++n) {
        const BoardInfoParse p = ParseBoardInfoBlock(block, n);
        if (p.hasWantedEntry)
            entries.append(p.entry);
    }
    return entries;
}

QString blockFault(const QByteArray &block, int announced)
{
    // The first failing check is returned, so a block of the wrong length is reported by its size
    // before its contents are parsed. Example: 100 bytes against 120 announced gives "100 bytes
    // received, 120 announced".
    if (block.size() != announced)
        return QStringLiteral("%1 bytes received, %2 announced").arg(block.size()).arg(announced);
    if (block.size() < BoardInfoBlock::HeaderSize)
        return QStringLiteral("%1 bytes, shorter than a block header").arg(block.size());
    const BoardInfoParse parse = ParseBoardInfoBlock(block, 1);
    if (!parse.intact)
        return parse.fault.isEmpty() ? QStringLiteral("an entry runs past the end") : parse.fault;
    if (!blockChecksumOk(block))
        return QStringLiteral("checksum wrong");
    if (parse.boardCount < 1)
        return QStringLiteral("no board entry");
    const QList<BoardEntry> entries = boardEntries(block);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const BoardEntry &e = entries[i];
        if (e.PCBType > MaxBoardType || e.Quantity < 1 || e.Quantity > MaxQuantity)
            return QStringLiteral("board entry %1 names type %2, quantity %3").arg(i + 1).arg(e.PCBType).arg(e.Quantity);
    }
    return {};
}

} // namespace BoardReads
