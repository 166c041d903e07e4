#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One board of the matrix as it reports itself: the boot code's answer, the
// board-information header and the board-information block it stores.
struct SimBoard {
    quint8 pcbType = 0;
    quint8 subIndex = 0;
    quint8 answeredType = 0; // PCBTypeForCheck: the type the board really is
    quint8 mcuType = 1;
    quint8 bcVersion = 0x10;
    quint8 bcRunning = 0;      // 1 while the board runs its boot code
    quint8 boardInfoValid = 1; // 1 when the block below is valid
    quint8 solution = 0x01;
    quint8 pcbVersion = 'A';
    QByteArray infoBlock;
    quint8 firmwareMajor = 1; // version of the image the board last received
    quint8 firmwareMinor = 0;

    quint16 address() const { return quint16(pcbType | subIndex << 8); }
};

// The board-information block: version 1, a checksum byte that makes the whole
// block sum to 0 mod 256, then entries of (length, type, value).
namespace SimBoardInfo {

constexpr quint8 BoardEntryType = 1;
constexpr quint8 SpecialCodeEntryType = 2;

struct BoardEntry {
    quint8 pcbType = 0;
    quint8 quantity = 1;
    QByteArray name; // without its terminating zero
};

QByteArray makeBlock(const QList<BoardEntry> &boards, const QByteArray &specialCode = {});
bool checksumOk(const QByteArray &block);

// The unit the virtual matrix is by default: a main board, slave, IR matrix,
// front panel and IDIR boards, and one input and one output card per port.
// The names differ from any fixed names a reader might fall back on, so a test
// sees whether the name was read from the board.
QList<SimBoard> defaultBoards(int inputs, int outputs);

} // namespace SimBoardInfo
