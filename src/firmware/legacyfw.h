#pragma once

#include "partformat.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// The legacy firmware file (".fw"): part blocks back to back, each a part
// header followed directly by its scrambled image. No part record, BaseData,
// board information or trailer. The header's command and p1/p2 name the
// processor slot the image is for.
namespace LegacyFw {

// Processor slots; the number is the header's p1 (main: command 1, p1 1).
enum Slot : int { Main = 0, Slave = 1, IrMatrix = 2, FrontPanel = 3, Idir = 4, InputCard = 5, OutputCard = 6 };
constexpr int SlotCount = 7;
constexpr int CardCount = 8;

// "MAIN", "SLAVE", "IRMX", "PANEL", "IDIR", "INPUT", "OUTPUT"; an unknown slot
// number shows as "SLOT" + n.
QString slotCaption(int slot);
bool isCardSlot(int slot);

struct Block {
    qsizetype offset = 0;      // where its header starts
    PartHeader header;
    qsizetype imageOffset = 0; // where its image starts
    quint32 imageLength = 0;

    // The slot and card this block is for: command 1 is the main slot, command 2
    // slot p1 with card p2 (0: no card). -1 for any other command.
    int slot() const;
    int card() const { return header.command == PartLayout::OtherPartCommand ? header.p2 : 0; }
    // The whole block as stored (header and scrambled image).
    QByteArray bytes(QByteArrayView file) const;
    // The image, unscrambled.
    QByteArray plainImage(QByteArrayView file) const;
};

struct Walk {
    QList<Block> blocks; // the intact blocks before the end or the first fault
    bool damaged = false;
    qsizetype damagedAt = -1; // offset of the header at fault
    QString fault;            // what is wrong there
};

// Walks the blocks from the start. The walk stops at the first header whose
// checksum is wrong, at a header cut short by the end of the file, or at an
// image that runs past it; everything before that point is returned.
Walk walk(QByteArrayView file);

// One block: the part header for the slot (and card), Ver1/Ver2 and the image
// length, then the image scrambled.
QByteArray makeBlock(int slot, int card, quint8 ver1, quint8 ver2, QByteArrayView plainImage);

} // namespace LegacyFw
