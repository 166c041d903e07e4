#include "simboards.h"

namespace SimBoardInfo {

QByteArray makeBlock(const QList<BoardEntry> &boards, const QByteArray &specialCode)
{
    QByteArray block;
    block.append(char(1));
    block.append(char(0));
    for (const BoardEntry &b : boards) {
        const QByteArray name = b.name.left(31);
        block.append(char(name.size() + 1 + 5));
        block.append(char(BoardEntryType));
        block.append(char(b.pcbType));
        block.append(char(b.quantity));
        block.append(char(name.size() + 1));
        block.append(name);
        block.append('\0');
    }
    block.append(char(specialCode.size() + 2));
    block.append(char(SpecialCodeEntryType));
    block.append(specialCode);
    quint8 sum = 0;
    for (char c : block)
        sum = quint8(sum + quint8(c));
    block[1] = char(quint8(-sum));
    return block;
}

bool checksumOk(const QByteArray &block)
{
    quint8 sum = 0;
    for (char c : block)
        sum = quint8(sum + quint8(c));
    return block.size() >= 2 && sum == 0;
}

namespace {

struct Kind {
    quint8 pcbType;
    quint8 mcuType;
    const char *name;
};

constexpr Kind Main{0, 1, "Main Board"};
constexpr Kind Fixed[] = {
    {1, 2, "Slave Board"},
    {2, 3, "IR Matrix Board"},
    {3, 4, "Front Panel"},
    {4, 5, "IDIR Board"},
};
constexpr Kind InputCard{5, 6, "Input Card"};
constexpr Kind OutputCard{6, 7, "Output Card"};

SimBoard board(const Kind &kind, quint8 sub, const QByteArray &block)
{
    SimBoard b;
    b.pcbType = kind.pcbType;
    b.subIndex = sub;
    b.answeredType = kind.pcbType;
    b.mcuType = kind.mcuType;
    b.infoBlock = block;
    return b;
}

} // namespace

QList<SimBoard> defaultBoards(int inputs, int outputs)
{
    QList<BoardEntry> unit{{Main.pcbType, 1, Main.name}};
    for (const Kind &k : Fixed)
        unit.append({k.pcbType, 1, k.name});
    if (inputs > 0)
        unit.append({InputCard.pcbType, quint8(inputs), InputCard.name});
    if (outputs > 0)
        unit.append({OutputCard.pcbType, quint8(outputs), OutputCard.name});

    QList<SimBoard> boards;
    boards.append(board(Main, 0, makeBlock(unit)));
    for (const Kind &k : Fixed)
        boards.append(board(k, 0, makeBlock({{k.pcbType, 1, k.name}})));
    for (int i = 0; i < inputs; ++i)
        boards.append(board(InputCard, quint8(i), makeBlock({{InputCard.pcbType, quint8(inputs), InputCard.name}})));
    for (int i = 0; i < outputs; ++i)
        boards.append(
            board(OutputCard, quint8(i), makeBlock({{OutputCard.pcbType, quint8(outputs), OutputCard.name}})));
    return boards;
}

} // namespace SimBoardInfo
