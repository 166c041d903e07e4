#pragma once

#include <QByteArray>
#include <QString>

class BoardTree;
struct BoardNode;

// Bytes of a hex fixture under fixtures/; lines starting with "#" are comments.
QByteArray fixtureBytes(const QString &name);

// A merge tree built the way a user builds it in the editor:
//   Main  (PCBType 0, Quantity 1)  -> ARM (MCU 3)   -> Main  A..C 1.05, default firmware
//   Input (PCBType 5, Quantity 2)  -> MCU51 (MCU 2) -> Input A..A 2.12
// every node checked; the images are written into folder.
struct SampleTree {
    BoardNode *mainBoard = nullptr;
    BoardNode *arm = nullptr;
    BoardNode *mainItem = nullptr;
    BoardNode *inputBoard = nullptr;
    BoardNode *mcu51 = nullptr;
    BoardNode *inputItem = nullptr;
};
SampleTree buildSampleTree(BoardTree &tree, const QString &folder);

BoardNode *addNode(BoardTree &tree, BoardNode *parent, const QString &name, bool checked = true);
QByteArray sampleImage(int size, int seed);
bool writeFile(const QString &path, const QByteArray &bytes);
