#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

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

    // A board without an application image falls back to its boot code after
    // every restart; receiving an image gives it one.
    bool hasApplication = true;
    bool declinesParts = false; // answers every firmware part for it with 0x44
    bool answers = true;        // false: frames addressed to it go unanswered
    std::optional<QByteArray> image; // the image it last received

    quint16 address() const { return quint16(pcbType | subIndex << 8); }
    // What bcRunning becomes when the board restarts.
    quint8 runningAfterRestart() const { return hasApplication ? 0 : 1; }
};

// The board-information block: version 1, a checksum byte that makes the whole
// block sum to 0 mod 256, then entries of (length, type, value).
namespace SimBoardInfo {

constexpr quint8 BoardEntryType = 1;
constexpr quint8 SpecialCodeEntryType = 2;
constexpr int MaxNameLength = 31;
constexpr int MaxBoardType = 32;
constexpr int MaxInstances = 32;

struct BoardEntry {
    quint8 pcbType = 0;
    quint8 quantity = 1;
    QByteArray name; // without its terminating zero
};

QByteArray makeBlock(const QList<BoardEntry> &boards, const QByteArray &specialCode = {});
bool checksumOk(const QByteArray &block);

// The name a board type carries when its description gives none.
QByteArray defaultName(quint8 pcbType);
quint8 defaultMcuType(quint8 pcbType);

// How the board-information block of one described board comes about.
struct BlockSpec {
    enum class Kind {
        FromUnit, // main board: every board of the unit; others: their own type
        None,     // board firmware without board information
        Raw,      // exactly these bytes, damaged or not
        Entries,  // these board entries and the board's special code
    };
    Kind kind = Kind::FromUnit;
    QByteArray raw;
    QList<BoardEntry> entries;
};

// One fitted board as a unit describes it.
struct UnitBoard {
    SimBoard board; // every field but the block
    BlockSpec block;
    QByteArray specialCode; // for the FromUnit and Entries blocks
};

// One board type of a unit, with its instances (SubIndex 0, 1, ...).
struct UnitEntry {
    quint8 pcbType = 0;
    QByteArray name;
    QList<UnitBoard> instances;
};

// A board of the given type with the defaults of that type.
UnitBoard describedBoard(quint8 pcbType, quint8 subIndex);
// The boards of a described unit, blocks built.
QList<SimBoard> buildUnit(const QList<UnitEntry> &unit);

// The unit the virtual matrix is by default: a main board, slave, IR matrix,
// front panel and IDIR boards, and one input and one output card per port.
// The names differ from any fixed names a reader might fall back on, so a test
// sees whether the name was read from the board.
QList<UnitEntry> defaultUnit(int inputs, int outputs);
QList<SimBoard> defaultBoards(int inputs, int outputs);

} // namespace SimBoardInfo
