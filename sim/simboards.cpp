/*
 * Builds the board-information blocks that simulated boards report, and assembles whole simulated
 * units. makeBlock writes the header, one entry per board type and a closing special-code entry,
 * then patches the checksum byte; checksumOk checks a block by the same sum. buildUnit walks a
 * described unit type by type and instance by instance and picks each board's block from its
 * BlockSpec. In FromUnit mode the board with type 0 lists every type of the unit, and every other
 * board lists only its own answered type. defaultUnit describes the standard unit, which
 * defaultBoards turns into boards.
 */
#include "simboards.h"

namespace SimBoardInfo {

QByteArray makeBlock(const QList<BoardEntry> &boards, const QByteArray &specialCode)
{
    QByteArray block;
    block.append(char(1));
    // The checksum byte is 0 while the sum is taken below, so it adds nothing to it.
    block.append(char(0));
    for (const BoardEntry &b : boards) {
        // Names are cut to MaxNameLength (31) bytes.
        const QByteArray name = b.name.left(MaxNameLength);
        // The entry length counts every byte of the entry, its own byte included: 5 header bytes,
        // the name and its terminating zero. For "Main Board" (10 bytes) that is 16.
        block.append(char(name.size() + 1 + 5));
        block.append(char(BoardEntryType));
        block.append(char(b.pcbType));
        block.append(char(b.quantity));
        block.append(char(name.size() + 1));
        block.append(name);
        block.append('\0');
    }
    // Covers its own length byte, its type byte and the code; an empty special code gives the two
    // bytes 02 02.
    block.append(char(specialCode.size() + 2));
    block.append(char(SpecialCodeEntryType));
    block.append(specialCode);
    quint8 sum = 0;
    for (char c : block)
        sum = quint8(sum + quint8(c));
    // Negating the sum makes the whole block sum to 0 mod 256; if the other bytes sum to 0x57,
    // byte 1 becomes 0xA9.
    block[1] = char(quint8(-sum));
    return block;
}

bool checksumOk(const QByteArray &block)
{
    quint8 sum = 0;
    for (char c : block)
        sum = quint8(sum + quint8(c));
    // A block of fewer than two bytes fails, even though its sum is 0.
    return block.size() >= 2 && sum == 0;
}

namespace {

struct Kind {
    quint8 pcbType;
    quint8 mcuType;
    const char *name;
};

constexpr Kind Kinds[] = {
    {0, 1, "Main Board"},  {1, 2, "Slave Board"}, {2, 3, "IR Matrix Board"}, {3, 4, "Front Panel"},
    {4, 5, "IDIR Board"},  {5, 6, "Input Card"},  {6, 7, "Output Card"},
};
constexpr quint8 InputCard = 5;
constexpr quint8 OutputCard = 6;

const UnitEntry *entryOfType(const QList<UnitEntry> &unit, quint8 pcbType)
{
    for (const UnitEntry &e : unit)
        if (e.pcbType == pcbType)
            return &e;
    return nullptr;
}

// A board's own block names the type it really is, with that type's count and name.
QByteArray ownBlock(const QList<UnitEntry> &unit, const UnitBoard &ub)
{
    // Uses answeredType, which can differ from pcbType. With no unit entry of that type, the entry
    // has quantity 1 and the default name.
    const quint8 type = ub.board.answeredType;
    const UnitEntry *e = entryOfType(unit, type);
    const BoardEntry own{type, quint8(e ? e->instances.size() : 1), e ? e->name : defaultName(type)};
    return makeBlock({own}, ub.specialCode);
}

QByteArray mainBlock(const QList<UnitEntry> &unit, const UnitBoard &ub)
{
    QList<BoardEntry> boards;
    for (const UnitEntry &e : unit)
        boards.append({e.pcbType, quint8(e.instances.size()), e.name});
    return makeBlock(boards, ub.specialCode);
}

} // namespace

QByteArray defaultName(quint8 pcbType)
{
    for (const Kind &k : Kinds)
        if (k.pcbType == pcbType)
            return k.name;
    return QByteArray("Board ") + QByteArray::number(pcbType);
}

quint8 defaultMcuType(quint8 pcbType)
{
    // MCU type is the PCB type plus one, capped at MaxBoardType: type 5 gives 6, type 40 gives 32.
    return quint8(std::min(pcbType + 1, MaxBoardType));
}

UnitBoard describedBoard(quint8 pcbType, quint8 subIndex)
{
    UnitBoard ub;
    ub.board.pcbType = pcbType;
    ub.board.subIndex = subIndex;
    ub.board.answeredType = pcbType;
    ub.board.mcuType = defaultMcuType(pcbType);
    return ub;
}

QList<SimBoard> buildUnit(const QList<UnitEntry> &unit)
{
    QList<SimBoard> boards;
    for (const UnitEntry &e : unit) {
        for (const UnitBoard &ub : e.instances) {
            // A copy, so the described unit is unchanged; each case below sets infoBlock, whatever
            // the description held.
            SimBoard b = ub.board;
            switch (ub.block.kind) {
            case BlockSpec::Kind::FromUnit:
                // The main board is chosen by pcbType 0, not by answeredType.
                b.infoBlock = b.pcbType == 0 ? mainBlock(unit, ub) : ownBlock(unit, ub);
                break;
            case BlockSpec::Kind::None:
                b.infoBlock.clear();
                break;
            case BlockSpec::Kind::Raw:
                b.infoBlock = ub.block.raw;
                break;
            case BlockSpec::Kind::Entries:
                b.infoBlock = makeBlock(ub.block.entries, ub.specialCode);
                break;
            }
            boards.append(b);
        }
    }
    return boards;
}

QList<UnitEntry> defaultUnit(int inputs, int outputs)
{
    QList<UnitEntry> unit;
    auto add = [&unit](quint8 type, int count) {
        UnitEntry e{type, defaultName(type), {}};
        for (int i = 0; i < count; ++i)
            e.instances.append(describedBoard(type, quint8(i)));
        unit.append(e);
    };
    // Types 0..4 get one board each. A zero input or output count leaves that type out entirely,
    // so the main board's block does not list it.
    for (quint8 type = 0; type < InputCard; ++type)
        add(type, 1);
    if (inputs > 0)
        add(InputCard, inputs);
    if (outputs > 0)
        add(OutputCard, outputs);
    return unit;
}

QList<SimBoard> defaultBoards(int inputs, int outputs)
{
    return buildUnit(defaultUnit(inputs, outputs));
}

} // namespace SimBoardInfo
