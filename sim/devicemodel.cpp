/*
 * Holds the virtual matrix's state: per-port EDIDs, boards, received firmware parts and a log of
 * received images. The constructor fills every one of the MaxPorts slots with a distinct default
 * EDID, whatever the current port count, so a later resize never exposes an empty slot. Firmware
 * parts live in a map under a packed key, so a repeat of the same group, command, part number and
 * p2 replaces the earlier part. The received log keeps every entry but caps the total bytes it
 * holds.
 */
#include "devicemodel.h"

#include "simedid.h"

#include <QCryptographicHash>

DeviceModel::DeviceModel()
{
    for (int i = 0; i < MaxPorts; ++i) {
        outputEdid[size_t(i)] = defaultOutputEdid(i + 1);
        inputEdid[size_t(i)] = defaultInputEdid(i + 1);
        outputEdidSource[size_t(i)] = 1;
        outputSinkConnected[size_t(i)] = true;
    }
    for (int m = 0; m < UserMemories; ++m)
        userEdid[size_t(m)] = defaultUserEdid(m + 1);
    // Boards are built from the initial inputs and outputs field values; setSize rebuilds them the
    // same way.
    boards = SimBoardInfo::defaultBoards(inputs, outputs);
}

void DeviceModel::setSize(int inputCount, int outputCount)
{
    inputs = inputCount;
    outputs = outputCount;
    // Rebuilding replaces every board, so firmware versions and images set on the old boards are
    // lost.
    boards = SimBoardInfo::defaultBoards(inputs, outputs);
}

SimBoard *DeviceModel::board(quint8 pcbType, quint8 subIndex)
{
    // Returns the first board matching both numbers, or null; the pointer points into the list, so
    // it must not be kept across a rebuild of boards.
    for (SimBoard &b : boards)
        if (b.pcbType == pcbType && b.subIndex == subIndex)
            return &b;
    return nullptr;
}

quint64 DeviceModel::partKey(quint8 group, quint8 command, quint16 p1, quint16 p2)
{
    // Group occupies bits 40 to 47, command 32 to 39, p1 16 to 31 and p2 0 to 15; for example
    // group 0x20, command 2, p1 3, p2 1 give 0x200200030001.
    return quint64(group) << 40 | quint64(command) << 32 | quint64(p1) << 16 | p2;
}

const ReceivedPart *DeviceModel::part(quint8 group, quint8 command, quint16 p1, quint16 p2) const
{
    const auto it = m_parts.constFind(partKey(group, command, p1, p2));
    return it == m_parts.constEnd() ? nullptr : &it.value();
}

void DeviceModel::storePart(const ReceivedPart &part)
{
    m_parts.insert(partKey(part.group, part.command, part.p1, part.p2), part);
}

void DeviceModel::recordReceived(ReceivedItem::Kind kind, const SimBoard &board, const SimFrame::Header &opening,
                                 const QByteArray &bytes)
{
    ReceivedItem item;
    // Numbers continue from the last entry even after its bytes were trimmed; after clearReceived
    // they restart at 1.
    item.seq = m_received.isEmpty() ? 1 : m_received.last().seq + 1;
    item.kind = kind;
    item.pcbType = board.pcbType;
    item.subIndex = board.subIndex;
    item.opening = opening;
    item.size = int(bytes.size());
    item.sha256 = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    item.bytes = bytes; // shared with the board's copy, not duplicated
    m_received.append(item);

    qint64 kept = 0;
    for (const ReceivedItem &r : m_received)
        kept += r.bytes.size();
    // The oldest entries give up their bytes first until the total is within ReceivedBytesKept;
    // size and hash stay. If the newest entry alone exceeds the limit, it loses its bytes too.
    for (ReceivedItem &r : m_received) {
        if (kept <= ReceivedBytesKept)
            break;
        kept -= r.bytes.size();
        r.bytes.clear();
    }
}

QByteArray DeviceModel::defaultOutputEdid(int output)
{
    // Output 1 gets 0x0201 and output 2 gets 0x0202; the input and user ranges start from 0x0300
    // and 0x0400 the same way, which keeps every default distinct.
    return SimEdid::make(QStringLiteral("VM Output %1").arg(output), quint16(0x0200 + output));
}

QByteArray DeviceModel::defaultInputEdid(int input)
{
    return SimEdid::make(QStringLiteral("VM Input %1").arg(input), quint16(0x0300 + input));
}

QByteArray DeviceModel::defaultUserEdid(int memory)
{
    return SimEdid::make(QStringLiteral("VM User %1").arg(memory), quint16(0x0400 + memory));
}
