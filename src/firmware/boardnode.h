#pragma once

#include "bytes.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// The node data record of the board trees: one per node, with the values a new
// node starts from. The editor's "not set" values are 255 for PCBType,
// Solution, Ver1 and Ver2 and 0 for the rest.
namespace NotSet {
constexpr quint8 PCBType = 255;
constexpr quint8 MCUType = 0;
constexpr quint8 Solution = 255;
constexpr quint8 Quantity = 0;
constexpr quint8 Version = 0; // PCBVersion, PCB_Ver_From, PCB_Ver_To
constexpr quint8 Ver = 255;   // Ver1, Ver2
} // namespace NotSet

struct BoardNodeData {
    quint8 IncludeBI = 0;
    QByteArray name; // 8-bit, without its terminating zero
    quint8 PCBType = NotSet::PCBType;
    quint8 MCUType = NotSet::MCUType;
    quint8 Solution = NotSet::Solution;
    quint8 Quantity = NotSet::Quantity;
    quint8 PCBVersion = NotSet::Version;
    quint8 OverwriteSC = 0;
    QByteArray SpecialCode = QByteArray(2, '\0'); // a new node shows 0000 until Apply
    quint8 PCB_Ver_From = NotSet::Version;
    quint8 PCB_Ver_To = NotSet::Version;
    quint8 DefaultFW = 0;
    quint8 Ver1 = NotSet::Ver;
    quint8 Ver2 = NotSet::Ver;
    QString FWFile;

    // Board state as read from a matrix (product information and upgrade trees).
    quint8 SubIndex = 0;
    quint8 BCRunning = 0;
    quint8 BoardInfoValid = 0;

    QString nameText() const { return Bytes::text8(name); }
    // Name length counting its terminating zero, as the record keeps it.
    int nameLength() const { return name.isEmpty() ? 0 : int(name.size()) + 1; }
};

struct BoardNode {
    BoardNodeData data;
    QString caption;
    bool checked = false;
    BoardNode *parent = nullptr;
    std::vector<std::unique_ptr<BoardNode>> children;

    int level() const
    {
        int l = 0;
        for (const BoardNode *p = parent; p; p = p->parent)
            ++l;
        return l;
    }
    bool hasChildren() const { return !children.empty(); }
    int childCount() const { return int(children.size()); }
    BoardNode *child(int i) const { return children[size_t(i)].get(); }
    // The board (level-0 ancestor) of this node.
    const BoardNode *board() const
    {
        const BoardNode *n = this;
        while (n->parent)
            n = n->parent;
        return n;
    }
};
