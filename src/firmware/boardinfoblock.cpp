/*
 * Reads, edits and builds board-information blocks: a version byte, a checksum byte, then entries
 * that each start with a length byte, counting the entry's own header, and a type byte.
 * walkEntries does the bounds checking for the readers; ParseBoardInfoBlock and ReplaceBlockEntry
 * pass it callbacks, and the builders produce entries it accepts. Both buildBoardInfoBlock and
 * ReplaceBlockEntry end by recomputing byte 1 so the block's bytes sum to zero modulo 256.
 */
#include "boardinfoblock.h"

#include "bytes.h"
#include "specialcode.h"

using namespace BoardInfoBlock;

namespace {

// Walks the entries from offset 2. The callback gets (offset, length, type) and
// returns false to stop. Returns false with a fault text on a damaged entry.
template<typename Fn>
bool walkEntries(QByteArrayView block, Fn fn, QString *fault)
{
    qsizetype at = HeaderSize;
    while (at < block.size()) {
        if (block.size() - at < EntryHeaderSize) {
            *fault = QStringLiteral("entry at offset %1 has no room for its header").arg(at);
            return false;
        }
        const int length = Bytes::u8(block, at);
        const quint8 type = Bytes::u8(block, at + 1);
        // A length below the header size would never advance.
        if (length < EntryHeaderSize) {
            *fault = QStringLiteral("entry at offset %1 has length %2").arg(at).arg(length);
            return false;
        }
        if (length > block.size() - at) {
            *fault = QStringLiteral("entry at offset %1 runs past the end of the block").arg(at);
            return false;
        }
        // A callback returning false ends the walk as a success, so a callback that finds a fault
        // must report it through its own variable.
        if (!fn(at, length, type))
            return true;
        // length is at least the header size here, so at always advances and stays within the
        // block.
        at += length;
    }
    return true;
}

} // namespace

BoardInfoParse ParseBoardInfoBlock(QByteArrayView block, int wanted)
{
    BoardInfoParse r;
    // An empty block returns the defaults untouched, boardCount included.
    if (block.isEmpty())
        return r;
    r.boardCount = 0;
    // The version is kept even when the block then proves too short for its checksum byte.
    r.version = Bytes::u8(block, 0);
    if (block.size() < HeaderSize) {
        r.intact = false;
        r.fault = QStringLiteral("block is shorter than its header");
        return r;
    }
    // The checksum is only read here; blockChecksumOk is what compares it.
    r.checksum = Bytes::u8(block, 1);
    QString fault;
    r.intact = walkEntries(
        block,
        [&](qsizetype at, int length, quint8 type) {
            if (type == BoardEntryType) {
                ++r.boardCount;
                // wanted is 1-based among board entries only; board entries after it are still
                // counted, so boardCount ends as their total unless a fault stops the walk.
                if (r.boardCount == wanted) {
                    // Entry layout as boardEntryBytes writes it: length, type, PCBType, Quantity,
                    // name length, then the name.
                    if (length < BoardEntryFixedSize) {
                        fault = QStringLiteral("board entry %1 is too short").arg(r.boardCount);
                        return false;
                    }
                    const int nameLength = Bytes::u8(block, at + 4);
                    if (nameLength > length - BoardEntryFixedSize) {
                        fault = QStringLiteral("name of board entry %1 runs past its entry")
                                    .arg(r.boardCount);
                        return false;
                    }
                    r.hasWantedEntry = true;
                    r.entry.PCBType = Bytes::u8(block, at + 2);
                    r.entry.Quantity = Bytes::u8(block, at + 3);
                    // The name length counts the terminating zero that boardEntryBytes appends.
                    r.entry.name = Bytes::cString(block.sliced(at + BoardEntryFixedSize, nameLength));
                }
            } else if (type == SpecialCodeEntryType) {
                // A later special-code entry replaces an earlier one.
                r.hasSpecialCode = true;
                r.specialCode = block.sliced(at + EntryHeaderSize, length - EntryHeaderSize).toByteArray();
            }
            // Entries of other types are skipped.
            return true;
        },
        &fault);
    // A fault from the callback stops walkEntries with true, so it is caught here.
    if (!fault.isEmpty()) {
        r.intact = false;
        r.fault = fault;
    }
    if (r.hasSpecialCode)
        r.specialCodeText = SpecialCodeToText(r.specialCode);
    return r;
}

quint8 blockChecksum(QByteArrayView block)
{
    // Byte 1 is left out so the stored checksum does not feed into its own value.
    unsigned sum = 0;
    for (qsizetype i = 0; i < block.size(); ++i)
        if (i != 1)
            sum += quint8(block[i]);
    // Bytes 01, xx, 07 sum to 8, giving 0xF8, and 0x01 + 0x07 + 0xF8 is 0x100; a sum whose low
    // byte is 0 gives 0x100, which the cast turns into 0.
    return quint8(0x100 - (sum & 0xFF));
}

void writeBlockChecksum(QByteArray &block)
{
    if (block.size() >= HeaderSize)
        block[1] = char(blockChecksum(block));
}

bool blockChecksumOk(QByteArrayView block)
{
    return block.size() >= HeaderSize && blockChecksum(block) == Bytes::u8(block, 1);
}

QByteArray ReplaceBlockEntry(QByteArrayView block, quint8 type, QByteArrayView newEntry)
{
    if (block.size() < HeaderSize)
        return {};
    // Entries from prefixEnd up to suffixStart are dropped.
    qsizetype prefixEnd = -1; // start of the first entry of that type
    qsizetype suffixStart = -1;
    QString fault;
    const bool ok = walkEntries(
        block,
        [&](qsizetype at, int, quint8 entryType) {
            // Example with entries A B B C B and type B: prefixEnd is the first B, the second B is
            // skipped, suffixStart is C, giving A, new, C, B; the last B stays.
            if (prefixEnd < 0) {
                if (entryType == type)
                    prefixEnd = at;
                return true;
            }
            if (entryType == type)
                return true; // directly following entries of that type go too
            suffixStart = at;
            return false;
        },
        &fault);
    // A damaged block, or one shorter than its header, yields an empty array rather than a partial
    // edit.
    if (!ok)
        return {};
    QByteArray out;
    if (prefixEnd < 0) {
        out = block.toByteArray();
        // No entry of that type: the new one is appended at the end.
        out.append(newEntry.data(), newEntry.size());
    } else {
        out = block.first(prefixEnd).toByteArray();
        out.append(newEntry.data(), newEntry.size());
        // suffixStart stays -1 when the run of that type reaches the end of the block.
        if (suffixStart >= 0)
            out.append(block.sliced(suffixStart).data(), block.size() - suffixStart);
    }
    // newEntry goes in as given; only the checksum is recomputed.
    writeBlockChecksum(out);
    return out;
}

bool canEncodeBoardEntry(QByteArrayView name)
{
    // The 1 is the name's terminating zero; the total must fit the one-byte entry length.
    return name.size() + 1 + BoardEntryFixedSize <= MaxEntryLength;
}

bool canEncodeSpecialCode(QByteArrayView code)
{
    return code.size() + EntryHeaderSize <= MaxEntryLength;
}

QByteArray boardEntryBytes(quint8 pcbType, quint8 quantity, QByteArrayView name)
{
    // Clipped rather than wrapped: a wrapped length byte would misplace every
    // later entry.
    const qsizetype n = qMin<qsizetype>(name.size(), MaxEntryLength - BoardEntryFixedSize - 1);
    QByteArray e;
    e.reserve(n + 1 + BoardEntryFixedSize);
    e.append(char(n + 1 + BoardEntryFixedSize));
    e.append(char(BoardEntryType));
    e.append(char(pcbType));
    e.append(char(quantity));
    // The name length byte counts the zero appended after the name.
    e.append(char(n + 1));
    e.append(name.data(), n);
    e.append('\0');
    return e;
}

QByteArray specialCodeEntryBytes(QByteArrayView code)
{
    // Clipped the same way; a special code carries no terminator.
    const qsizetype n = qMin<qsizetype>(code.size(), MaxEntryLength - EntryHeaderSize);
    QByteArray e;
    e.reserve(n + EntryHeaderSize);
    e.append(char(n + EntryHeaderSize));
    e.append(char(SpecialCodeEntryType));
    e.append(code.data(), n);
    return e;
}

QByteArray buildBoardInfoBlock(const QList<BoardEntry> &boards, QByteArrayView specialCode,
                               quint8 version)
{
    QByteArray block;
    block.append(char(version));
    // Placeholder; blockChecksum skips byte 1, so its value does not matter.
    block.append('\0');
    for (const BoardEntry &b : boards)
        block += boardEntryBytes(b.PCBType, b.Quantity, b.name);
    // A special-code entry is always written; an empty code gives an entry of header bytes only.
    block += specialCodeEntryBytes(specialCode);
    writeBlockChecksum(block);
    return block;
}
