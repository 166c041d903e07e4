/*
 * Converts a BoardTree to and from the .bif byte stream. The three ...For helpers build the
 * record, BaseData and board-information block of one node. writeBif joins them with separators
 * node by node. readBif parses and checks every group before touching the tree, then rebuilds it,
 * using the tree's selection as a cursor so that each level number places a node under or beside
 * the one before. Writing rejects paths or entries that would be cut; reading rejects damaged
 * blocks and levels that cannot be placed.
 */
#include "bifformat.h"

#include "boardinfoblock.h"
#include "boardtree.h"
#include "partformat.h"

#include <QFile>
#include <QList>

using namespace BifLayout;

PartRecord partRecordFor(const BoardTree &tree, const BoardNode *node)
{
    PartRecord r;
    const int level = node->level();
    r.level = quint32(level);
    r.absoluteIndex = quint32(tree.absoluteIndex(node));
    // Top-level nodes get PartLayout::NoParent; others refer to their parent by its absolute index
    // in the same tree.
    r.parentIndex = node->parent ? quint32(tree.absoluteIndex(node->parent)) : PartLayout::NoParent;
    r.checked = node->checked ? 1 : 0;
    // Only level-2 nodes carry names: the caption of the node's board and the caption of its
    // immediate parent.
    if (level == 2) {
        r.boardName = Bytes::bytes8(node->board()->caption);
        r.mcuName = Bytes::bytes8(node->parent->caption);
    }
    const BoardNodeData &d = node->data;
    r.IncludeBI = d.IncludeBI;
    r.OverwriteSC = d.OverwriteSC;
    r.DefaultFW = d.DefaultFW;
    r.Ver1 = d.Ver1;
    r.Ver2 = d.Ver2;
    // Encoded with the local file-name encoding; readBif decodes it the same way.
    r.fwFile = QFile::encodeName(d.FWFile);
    return r;
}

BaseData baseDataFor(const BoardNode *node)
{
    const BoardNodeData &d = node->data;
    // blockLength is left for the caller, which builds the block.
    BaseData b;
    b.PCBType = d.PCBType;
    b.MCUType = d.MCUType;
    b.Solution = d.Solution;
    b.PCBVersion = d.PCBVersion;
    b.PCB_Ver_From = d.PCB_Ver_From;
    b.PCB_Ver_To = d.PCB_Ver_To;
    return b;
}

QByteArray boardInfoBlockFor(const BoardNode *node)
{
    const BoardNodeData &d = node->data;
    // Holds a single board entry, and always a special-code entry even when SpecialCode is empty.
    return buildBoardInfoBlock({BoardEntry{d.PCBType, d.Quantity, d.name}}, d.SpecialCode);
}

BifWrite writeBif(const BoardTree &tree)
{
    BifWrite w;
    // readBif rebuilds the hierarchy from levels alone, so it needs each node to follow its
    // parent, which this order gives.
    const QList<BoardNode *> all = tree.nodes();
    for (int i = 0; i < all.size(); ++i) {
        const BoardNode *node = all[i];
        const PartRecord record = partRecordFor(tree, node);
        // The record's path field holds 259 bytes; a longer path would come back cut.
        if (record.fwFile.size() >= PartLayout::RecordPathSize) {
            // On failure w.bytes keeps the groups already written.
            w.ok = false;
            w.error = QStringLiteral("the FW File Name of item [%1] is longer than %2 bytes")
                          .arg(node->caption)
                          .arg(PartLayout::RecordPathSize - 1);
            return w;
        }
        // Checked before building because the entry builders would clip silently, and a clipped
        // name would not read back the same.
        if (!canEncodeBoardEntry(node->data.name) || !canEncodeSpecialCode(node->data.SpecialCode)) {
            w.ok = false;
            w.error = QStringLiteral("the name or special code of item [%1] is too long")
                          .arg(node->caption);
            return w;
        }
        const QByteArray block = boardInfoBlockFor(node);
        BaseData base = baseDataFor(node);
        // The reader uses this 16-bit length to find where the block ends and the next group
        // starts.
        base.blockLength = quint16(block.size());
        w.bytes += record.encode();
        w.bytes += QByteArray(SeparatorSize, AfterRecord);
        w.bytes += base.encode();
        w.bytes += QByteArray(SeparatorSize, AfterBaseData);
        w.bytes += block;
        w.bytes += QByteArray(SeparatorSize, AfterBlock);
    }
    return w;
}

namespace {

// One parsed group, held until the whole file has passed the checks.
struct BifGroup {
    PartRecord record;
    BaseData base;
    BoardInfoParse block;
};

} // namespace

BifRead readBif(QByteArrayView bytes, BoardTree &tree)
{
    BifRead r;
    QList<BifGroup> groups;
    qsizetype at = 0;
    int previousLevel = -1;
    // Bytes before the block: record, separator, BaseData, separator; the separator contents are
    // skipped, not compared.
    constexpr qsizetype fixed =
        PartLayout::RecordSize + SeparatorSize + PartLayout::BaseDataSize + SeparatorSize;
    while (at < bytes.size()) {
        const int number = int(groups.size()) + 1;
        const qsizetype left = bytes.size() - at;
        // Reports the failing group by its 1-based number and start offset; records counts the
        // groups that passed.
        auto fail = [&](const QString &what) {
            r.ok = false;
            r.records = int(groups.size());
            r.error = QStringLiteral("record %1 at offset %2: %3").arg(number).arg(at).arg(what);
            return r;
        };
        if (left < fixed)
            return fail(QStringLiteral("the file ends inside the record"));
        BifGroup g;
        g.record = PartRecord::decode(bytes.sliced(at, PartLayout::RecordSize));
        g.base = BaseData::decode(bytes.sliced(at + PartLayout::RecordSize + SeparatorSize,
                                               PartLayout::BaseDataSize));
        const qsizetype blockLength = g.base.blockLength;
        // Block plus trailing separator must fit in what is left after the fixed part, e.g. with
        // 10 bytes left a blockLength of 8 fails because 8 + 4 > 10.
        if (blockLength + SeparatorSize > left - fixed)
            return fail(QStringLiteral("its board information runs past the end of the file"));
        // Asks for the first board entry, whose name, PCBType and Quantity are restored below.
        g.block = ParseBoardInfoBlock(bytes.sliced(at + fixed, blockLength), 1);
        if (!g.block.intact)
            return fail(QStringLiteral("its board information is damaged (%1)").arg(g.block.fault));
        // Levels must be placeable: a first node at the top, no level deeper
        // than items, and never more than one level down from the node before.
        const qint64 level = g.record.level;
        if (level > MaxLevel)
            return fail(QStringLiteral("level %1 is not a board, processor or item level").arg(level));
        if (previousLevel < 0 ? level != 0 : level > previousLevel + 1)
            return fail(QStringLiteral("level %1 cannot follow level %2").arg(level).arg(previousLevel));
        previousLevel = int(level);
        groups << g;
        at += fixed + blockLength + SeparatorSize;
    }

    // Reached only when every group passed, so a bad file never clears the tree.
    tree.clear();
    for (const BifGroup &g : groups) {
        // The node appended last stays selected and serves as the cursor that places the next one.
        BoardNode *selected = tree.selected();
        BoardNode *parent = nullptr;
        if (selected) {
            const int l = selected->level();
            const int want = int(g.record.level);
            // The level checks allow at most one level deeper, so a deeper level means a direct
            // child.
            if (l < want) {
                parent = selected; // a child of the node before
            } else {
                // Same level: a sibling; one or two up: a sibling of that ancestor.
                BoardNode *sibling = selected;
                // Example: a board at level 0 after an item at level 2 climbs two parents to the
                // top board, whose parent is null, so the new node becomes a top-level sibling.
                for (int up = l - want; up > 0; --up)
                    sibling = sibling->parent;
                parent = sibling->parent;
            }
        }
        BoardNode *node = tree.appendNode(parent);
        tree.select(node);
        tree.SetChecked(node, g.record.checked != 0);
        BoardNodeData &d = node->data;
        d.IncludeBI = g.record.IncludeBI;
        d.OverwriteSC = g.record.OverwriteSC;
        d.DefaultFW = g.record.DefaultFW;
        d.Ver1 = g.record.Ver1;
        d.Ver2 = g.record.Ver2;
        d.FWFile = QFile::decodeName(g.record.fwFile);
        // Without a board entry, name, PCBType and Quantity keep what appendNode gave them; the
        // PCBType in BaseData is not used.
        if (g.block.hasWantedEntry) {
            d.name = g.block.entry.name;
            d.PCBType = g.block.entry.PCBType;
            d.Quantity = g.block.entry.Quantity;
        }
        d.MCUType = g.base.MCUType;
        d.Solution = g.base.Solution;
        d.PCBVersion = g.base.PCBVersion;
        d.PCB_Ver_From = g.base.PCB_Ver_From;
        d.PCB_Ver_To = g.base.PCB_Ver_To;
        d.SpecialCode = g.block.hasSpecialCode ? g.block.specialCode : QByteArray();
        tree.setCaption(node, d.nameText());
    }
    r.records = int(groups.size());
    // Ends with the first node selected instead of the last one appended.
    if (!tree.isEmpty())
        tree.select(tree.nodeAt(0));
    return r;
}
