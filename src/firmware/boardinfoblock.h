#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// The board-information block: what a board stores about itself and what every
// package part carries. Byte 0 format version, byte 1 block checksum, then
// entries (length incl. 2 header bytes, type, value) to the end of the block.
namespace BoardInfoBlock {
constexpr quint8 FormatVersion = 1;
constexpr quint8 BoardEntryType = 1;
constexpr quint8 SpecialCodeEntryType = 2;
constexpr int HeaderSize = 2;
constexpr int EntryHeaderSize = 2;
constexpr int BoardEntryFixedSize = 5; // length, type, PCBType, Quantity, name length
constexpr int MaxBlockLength = 0xFFFF; // carried in 16 bits
constexpr int MaxEntryLength = 0xFF;   // carried in one byte
} // namespace BoardInfoBlock

struct BoardEntry {
    quint8 PCBType = 0;
    quint8 Quantity = 0;
    QByteArray name; // without its terminating zero
};

struct BoardInfoParse {
    // Number of board entries, or -1 for an empty block.
    int boardCount = -1;
    quint8 version = 0;
    quint8 checksum = 0;
    bool hasWantedEntry = false;
    BoardEntry entry;           // the wanted board entry
    bool hasSpecialCode = false;
    QByteArray specialCode;     // bytes of the last special-code entry
    QString specialCodeText;
    // False when an entry runs past the end of the block or is shorter than its
    // header; what was read before the fault is still reported.
    bool intact = true;
    QString fault;
};

// Parses the block; wanted is the 1-based board entry to return.
BoardInfoParse ParseBoardInfoBlock(QByteArrayView block, int wanted = 1);

// The value byte 1 must hold so that the whole block sums to 0 modulo 256.
quint8 blockChecksum(QByteArrayView block);
void writeBlockChecksum(QByteArray &block);
bool blockChecksumOk(QByteArrayView block);

// Replaces the entries of the given type with newEntry and writes a fresh
// checksum. A block without such an entry gets newEntry appended. Returns an
// empty array for a damaged block (shorter than its header, or an entry that
// runs past its end).
QByteArray ReplaceBlockEntry(QByteArrayView block, quint8 type, QByteArrayView newEntry);

// Entry builders. The caller keeps names and codes within the one-byte entry
// length (see canEncode*).
QByteArray boardEntryBytes(quint8 pcbType, quint8 quantity, QByteArrayView name);
QByteArray specialCodeEntryBytes(QByteArrayView code);
bool canEncodeBoardEntry(QByteArrayView name);
bool canEncodeSpecialCode(QByteArrayView code);

// version, 0, the board entries, one special-code entry, then the checksum.
QByteArray buildBoardInfoBlock(const QList<BoardEntry> &boards, QByteArrayView specialCode,
                               quint8 version = BoardInfoBlock::FormatVersion);
