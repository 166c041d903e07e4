/*
 * Builds and edits the checkable board tree used to choose what an upgrade writes. The two
 * builders clear the tree, add a top-level node per board and a child per fitted instance, and
 * return the captions in creation order; restoreCaptions later puts those back by position in
 * tree.nodes(), removing failure marks. The click rule keeps board and instance check states
 * consistent, and the bulk check helpers reuse it. markFailed appends marks to captions, locating
 * nodes by a packed parameter with the instance in the low word and the board type in the high
 * word, and markedCaptions and checkFailedOnly find those marks again.
 */
#include "upgradetree.h"

#include "boardtree.h"

namespace UpgradeTree {

namespace {

// Every new node starts checked. Its caption is appended to saved, so saved follows creation
// order.
BoardNode *addChecked(BoardTree &tree, BoardNode *parent, const QString &caption, QStringList &saved)
{
    BoardNode *n = tree.appendNode(parent);
    n->caption = caption;
    n->data.name = caption.toLatin1();
    n->checked = true;
    saved << caption;
    return n;
}

// Quantity is passed in separately because it comes from the board-information block, not from the
// summary.
void copyPartFields(BoardNodeData &d, const PartSummary &s, quint8 quantity)
{
    d.IncludeBI = s.IncludeBI;
    d.PCBType = s.PCBType;
    d.MCUType = s.MCUType;
    d.Solution = s.Solution;
    d.Quantity = quantity;
    d.PCBVersion = s.PCBVersion;
    d.OverwriteSC = s.OverwriteSC;
    d.PCB_Ver_From = s.PCB_Ver_From;
    d.PCB_Ver_To = s.PCB_Ver_To;
    d.Ver1 = s.Ver1;
    d.Ver2 = s.Ver2;
}

// Only top-level nodes are searched, since in children the PCBType field holds an instance number.
// The first match wins, and nullptr means there is none.
BoardNode *topLevelOfType(const BoardTree &tree, int type)
{
    for (int i = 0; i < tree.topLevelCount(); ++i)
        if (tree.topLevel(i)->data.PCBType == type)
            return tree.topLevel(i);
    return nullptr;
}

} // namespace

// All parts are collected before anything is built. If the walk fails, the cleared tree stays
// empty and an empty list is returned.
QStringList buildFromPackage(BoardTree &tree, QByteArrayView package, PackageRead *readOut)
{
    tree.clear();
    QStringList saved;
    QList<PackagePart> parts;
    const PackageRead read = walkPackage(package, [&](int, const PackagePart &p) {
        parts << p;
        return true;
    });
    if (readOut)
        *readOut = read;
    if (!read.ok)
        return saved;

    for (const PackagePart &p : std::as_const(parts)) {
        const BoardInfoParse block = ParseBoardInfoBlock(p.block, 1);
        // Quantity is 0 when the block has no wanted entry. It is then treated like a single
        // board.
        const quint8 quantity = block.hasWantedEntry ? block.entry.Quantity : 0;
        // A part with no image, no board-information block and no special-code overwrite adds no
        // node.
        if (p.header.imageLength == 0 && !p.record.IncludeBI && p.record.OverwriteSC != 1)
            continue;
        const QString name = QString::fromLatin1(p.record.boardName);
        // A quantity of 0 or 1 gives a childless top-level node. It is skipped when any node at
        // any level already has that caption.
        if (quantity < 2) {
            bool exists = false;
            for (const BoardNode *n : tree.nodes())
                exists = exists || n->caption == name;
            if (exists)
                continue;
            BoardNode *n = addChecked(tree, nullptr, name, saved);
            copyPartFields(n->data, p.summary, quantity);
            continue;
        }
        // A multi-instance board is skipped if a top-level node of the same type already has at
        // least that many children. For example, quantity 3 adds "Name 1", "Name 2" and "Name 3".
        const BoardNode *existing = topLevelOfType(tree, p.summary.PCBType);
        if (existing && existing->childCount() >= quantity)
            continue;
        BoardNode *board = addChecked(tree, nullptr, name, saved);
        board->data.PCBType = p.summary.PCBType;
        board->data.MCUType = p.summary.MCUType;
        for (int n = 1; n <= quantity; ++n) {
            BoardNode *child = addChecked(tree, board, name + QStringLiteral(" %1").arg(n), saved);
            copyPartFields(child->data, p.summary, quantity);
            // The summary's PCBType is overwritten with the 0-based instance, giving 0, 1 and 2
            // for the three children above.
            child->data.PCBType = quint8(n - 1);
        }
    }
    if (!tree.isEmpty())
        tree.select(tree.topLevel(0));
    return saved;
}

// An empty file returns before clear(), so the tree is left as it was.
QStringList buildFromLegacy(BoardTree &tree, QByteArrayView file, LegacyFw::Walk *walkOut)
{
    QStringList saved;
    if (file.isEmpty())
        return saved;
    tree.clear();
    const LegacyFw::Walk w = LegacyFw::walk(file);
    if (walkOut)
        *walkOut = w;
    for (const LegacyFw::Block &b : w.blocks) {
        const int slot = b.slot();
        if (slot < 0)
            continue; // not a firmware part
        if (slot == LegacyFw::Main) {
            // Every main-slot block adds its own top-level node with type 0.
            BoardNode *n = addChecked(tree, nullptr, LegacyFw::slotCaption(slot), saved);
            n->data.PCBType = 0;
            continue;
        }
        BoardNode *board = topLevelOfType(tree, slot);
        if (!board) {
            board = addChecked(tree, nullptr, LegacyFw::slotCaption(slot), saved);
            board->data.PCBType = quint8(slot);
        }
        // A block with card 0 only makes sure its board exists. A block with card k adds a child
        // captioned with the slot caption and k, with instance field k−1, and selects the board.
        if (const int card = b.card()) {
            BoardNode *child = addChecked(tree, board, LegacyFw::slotCaption(slot) + QString::number(card), saved);
            child->data.PCBType = quint8(card - 1);
            tree.select(board);
        }
    }
    // The first board is selected only when no board with a card was selected above.
    if (!tree.isEmpty() && !tree.selected())
        tree.select(tree.topLevel(0));
    return saved;
}

// Called after node->checked already holds its new state. A board passes its state down to its
// instances. A checked instance checks its board. An unchecked instance unchecks the board only
// when every sibling, itself included, is unchecked.
void applyClick(BoardTree &tree, BoardNode *node)
{
    if (!node)
        return;
    if (!node->parent) {
        for (const auto &c : node->children)
            tree.SetChecked(c.get(), node->checked);
        return;
    }
    BoardNode *parent = node->parent;
    if (node->checked) {
        tree.SetChecked(parent, true);
        return;
    }
    bool anyChecked = false;
    for (const auto &c : parent->children)
        anyChecked = anyChecked || c->checked;
    if (!anyChecked)
        tree.SetChecked(parent, false);
}

// The test is case-insensitive on "FAIL" anywhere in the caption. It matches both marks, and also
// any caption that happens to contain the word. Each match goes through the click rule, so a
// marked instance checks its board too.
void checkFailedOnly(BoardTree &tree)
{
    const QList<BoardNode *> all = tree.nodes();
    for (BoardNode *n : all)
        tree.SetChecked(n, false);
    for (BoardNode *n : all) {
        if (n->caption.toUpper().contains(QLatin1String("FAIL"))) {
            tree.SetChecked(n, true);
            applyClick(tree, n);
        }
    }
}

void checkAll(BoardTree &tree)
{
    for (BoardNode *n : tree.nodes())
        tree.SetChecked(n, true);
}

bool anyChecked(const BoardTree &tree)
{
    for (const BoardNode *n : tree.nodes())
        if (n->checked)
            return true;
    return false;
}

// Captions are paired by index. Extra nodes or extra saved captions are ignored.
void restoreCaptions(BoardTree &tree, const QStringList &saved)
{
    const QList<BoardNode *> all = tree.nodes();
    for (int i = 0; i < all.size() && i < saved.size(); ++i)
        tree.setCaption(all[i], saved[i]);
}

// For example, instance 1 and type 3 give 0x00030001.
quint32 markParam(quint16 instance, quint8 pcbType)
{
    return quint32(instance) | quint32(pcbType) << 16;
}

// A board without instances is the target whatever the low word holds. Otherwise the child whose
// instance field equals the low word is used, and nullptr if there is none.
BoardNode *markedNode(const BoardTree &tree, quint32 lParam)
{
    const int instance = int(lParam & 0xFFFF);
    const int type = int(lParam >> 16);
    BoardNode *board = topLevelOfType(tree, type);
    if (!board || !board->hasChildren())
        return board;
    for (const auto &c : board->children)
        if (c->data.PCBType == instance)
            return c.get();
    return nullptr;
}

bool markFailed(BoardTree &tree, const QString &mark, quint32 lParam)
{
    BoardNode *node = markedNode(tree, lParam);
    if (!node)
        return false;
    // Marking the same node twice appends both marks.
    tree.setCaption(node, node->caption + QStringLiteral(" ->") + mark);
    return true;
}

// Only the exact " ->FMFail" and " ->BIFail" suffix texts count here, which is narrower than
// checkFailedOnly's test.
QStringList markedCaptions(const BoardTree &tree)
{
    const QString fm = QStringLiteral(" ->") + QLatin1String(FirmwareFailMark);
    const QString bi = QStringLiteral(" ->") + QLatin1String(BoardInfoFailMark);
    QStringList out;
    for (const BoardNode *n : tree.nodes())
        if (n->caption.contains(fm) || n->caption.contains(bi))
            out << n->caption;
    return out;
}

// All nodes are unchecked first. Each trimmed name is compared with every node, so duplicate
// captions all get checked. Unknown names are returned in their untrimmed form. An empty list
// leaves everything unchecked.
QStringList checkByCaptions(BoardTree &tree, const QStringList &names)
{
    const QList<BoardNode *> all = tree.nodes();
    for (BoardNode *n : all)
        tree.SetChecked(n, false);
    QStringList unknown;
    for (const QString &raw : names) {
        const QString name = raw.trimmed();
        bool found = false;
        for (BoardNode *n : all) {
            if (n->caption.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            found = true;
            tree.SetChecked(n, true);
            applyClick(tree, n);
        }
        if (!found)
            unknown << raw;
    }
    return unknown;
}

} // namespace UpgradeTree
