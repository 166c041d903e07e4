#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class BoardTree;
struct BoardNode;
struct PartRecord;
struct BaseData;

// Board-information file (".bif"): for every node in display order, its part
// record, 4 x 0x17, its BaseData, 4 x 0x18, its board-information block,
// 4 x 0x19. No header and no count.
namespace BifLayout {
constexpr int SeparatorSize = 4;
constexpr char AfterRecord = 0x17;
constexpr char AfterBaseData = 0x18;
constexpr char AfterBlock = 0x19;
constexpr int MaxLevel = 2;
} // namespace BifLayout

// Record, BaseData and block of one node as a file or a part carries them.
PartRecord partRecordFor(const BoardTree &tree, const BoardNode *node);
BaseData baseDataFor(const BoardNode *node);
QByteArray boardInfoBlockFor(const BoardNode *node);

struct BifWrite {
    bool ok = true;
    QString error;
    QByteArray bytes;
};
BifWrite writeBif(const BoardTree &tree);

struct BifRead {
    bool ok = true;
    int records = 0;
    QString error; // what is wrong, naming the record group
};
// Rebuilds the tree from a file's bytes. The file is read in full first: a
// damaged one leaves the tree as it was.
BifRead readBif(QByteArrayView bytes, BoardTree &tree);
