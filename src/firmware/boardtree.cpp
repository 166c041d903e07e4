/*
 * Holds the board nodes as a Qt item model: m_roots owns the top-level nodes, each node owns its
 * children, and parent pointers lead back up. A model index carries the raw node pointer, and a
 * node's row is found by searching its sibling list, so index, parent and indexOf stay consistent
 * after inserts and removals. Structural edits go through appendNode and removeNode, which bracket
 * each change with the insert and remove notifications the views need. The selection is a plain
 * pointer into the tree and is moved off any node before that node is freed. Check states are
 * reported only while the tree is checkable.
 */
#include "boardtree.h"

#include "prompts.h"

#include <functional>

BoardTree::BoardTree(QObject *parent) : QAbstractItemModel(parent) {}

BoardTree::~BoardTree() = default;

// Switching check boxes on or off changes the flags and check data of every node, so the whole
// model is reset.
void BoardTree::setCheckable(bool on)
{
    if (m_checkable == on)
        return;
    beginResetModel();
    m_checkable = on;
    endResetModel();
}

int BoardTree::count() const
{
    return int(nodes().size());
}

QList<BoardNode *> BoardTree::nodes() const
{
    QList<BoardNode *> out;
    // Depth-first walk, parents before children; count, nodeAt and absoluteIndex each rebuild this
    // list, so each call costs the size of the tree.
    std::function<void(BoardNode *)> visit = [&](BoardNode *n) {
        out << n;
        for (const auto &c : n->children)
            visit(c.get());
    };
    for (const auto &r : m_roots)
        visit(r.get());
    return out;
}

BoardNode *BoardTree::nodeAt(int absoluteIndex) const
{
    const QList<BoardNode *> all = nodes();
    return absoluteIndex >= 0 && absoluteIndex < all.size() ? all[absoluteIndex] : nullptr;
}

int BoardTree::absoluteIndex(const BoardNode *node) const
{
    // Gives -1 when the node is not in the tree.
    return int(nodes().indexOf(const_cast<BoardNode *>(node)));
}

void BoardTree::select(BoardNode *node)
{
    // Re-selecting the current node emits nothing.
    if (m_selected == node)
        return;
    m_selected = node;
    emit selectionChanged(node);
}

std::vector<std::unique_ptr<BoardNode>> &BoardTree::siblingsOf(BoardNode *parent)
{
    return parent ? parent->children : m_roots;
}

int BoardTree::rowOf(const BoardNode *node) const
{
    // Linear search of the siblings; -1 for a node that is not in its parent's list.
    const auto &list = node->parent ? node->parent->children : m_roots;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == node)
            return int(i);
    return -1;
}

BoardNode *BoardTree::appendNode(BoardNode *parent)
{
    auto &list = siblingsOf(parent);
    const int row = int(list.size());
    // Row is the current size, so the node goes at the end; the insert notification must precede
    // the push_back.
    beginInsertRows(indexOf(parent), row, row);
    auto node = std::make_unique<BoardNode>();
    node->parent = parent;
    BoardNode *raw = node.get();
    list.push_back(std::move(node));
    endInsertRows();
    return raw;
}

void BoardTree::removeNode(BoardNode *node)
{
    if (!node)
        return;
    // The selection must never point at a freed node: it moves to the next
    // sibling, the previous one, or the parent.
    bool selectionGone = false;
    // Walking up from the selection also catches a selected descendant, which would be freed with
    // the node's subtree.
    for (const BoardNode *s = m_selected; s; s = s->parent)
        if (s == node)
            selectionGone = true;
    BoardNode *successor = nullptr;
    auto &list = siblingsOf(node->parent);
    const int row = rowOf(node);
    if (selectionGone) {
        // Removing the middle of three siblings selects the third; removing an only child selects
        // its parent, and removing the only board selects nothing.
        if (row + 1 < int(list.size()))
            successor = list[size_t(row + 1)].get();
        else if (row > 0)
            successor = list[size_t(row - 1)].get();
        else
            successor = node->parent;
    }
    beginRemoveRows(indexOf(node->parent), row, row);
    // Cleared inside the removal bracket so views never see a dangling pointer; select then emits
    // selectionChanged unless the successor is null.
    if (selectionGone)
        m_selected = nullptr;
    // Erasing the unique_ptr destroys the node with its whole subtree.
    list.erase(list.begin() + row);
    endRemoveRows();
    if (selectionGone)
        select(successor);
}

BoardNode *BoardTree::AddItem(Prompts &prompts)
{
    BoardNode *node = nullptr;
    // The first node of an empty tree needs no selection; later nodes become siblings of the
    // selection, appended at the end of its sibling list.
    if (isEmpty()) {
        node = appendNode(nullptr);
    } else if (!m_selected) {
        prompts.information(QStringLiteral("Please select an item before adding a new one."));
        return nullptr;
    } else {
        node = appendNode(m_selected->parent);
    }
    emit nodeAdded(node);
    select(node);
    return node;
}

BoardNode *BoardTree::AddSubItem(Prompts &prompts)
{
    if (isEmpty())
        return nullptr;
    if (!m_selected) {
        prompts.information(QStringLiteral("Please select an item before adding a new sub item."));
        return nullptr;
    }
    BoardNode *node = appendNode(m_selected);
    emit nodeAdded(node);
    select(node);
    return node;
}

bool BoardTree::DeleteItem(Prompts &prompts)
{
    if (isEmpty() || !m_selected)
        return false;
    // Only leaves can be deleted, so a delete removes exactly one node.
    if (m_selected->hasChildren()) {
        prompts.information(
            QStringLiteral("Please select an item without any sub item before deleting it."));
        return false;
    }
    removeNode(m_selected);
    return true;
}

void BoardTree::clear()
{
    if (m_roots.empty())
        return;
    beginResetModel();
    m_selected = nullptr;
    m_roots.clear();
    endResetModel();
    // Emitted even when nothing was selected.
    emit selectionChanged(nullptr);
}

void BoardTree::SetChecked(BoardNode *node, bool on)
{
    // Null or unchanged state emits nothing, so applyCheckRule causes no repeated notifications.
    if (!node || node->checked == on)
        return;
    node->checked = on;
    const QModelIndex i = indexOf(node);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

void BoardTree::applyCheckRule(BoardNode *node)
{
    if (!node)
        return;
    const int level = node->level();
    // Level 1 pushes its state down to its children, and level 2 pulls its parent along; other
    // levels change nothing. SetChecked does not call back into this rule.
    if (level == 1) {
        for (const auto &c : node->children)
            SetChecked(c.get(), node->checked);
    } else if (level == 2) {
        BoardNode *parent = node->parent;
        if (node->checked) {
            SetChecked(parent, true);
        } else {
            bool anyChecked = false;
            // node itself is already unchecked here, so only its siblings can keep the parent
            // checked.
            for (const auto &c : parent->children)
                anyChecked = anyChecked || c->checked;
            if (!anyChecked)
                SetChecked(parent, false);
        }
    }
}

void BoardTree::setCaption(BoardNode *node, const QString &caption)
{
    if (!node || node->caption == caption)
        return;
    node->caption = caption;
    touch(node);
}

void BoardTree::touch(BoardNode *node)
{
    // A node not in the tree gives an invalid index and no signal.
    const QModelIndex i = indexOf(node);
    if (i.isValid())
        emit dataChanged(i, i);
}

QModelIndex BoardTree::indexOf(const BoardNode *node) const
{
    if (!node)
        return {};
    const int row = rowOf(node);
    return row < 0 ? QModelIndex() : createIndex(row, 0, const_cast<BoardNode *>(node));
}

BoardNode *BoardTree::nodeFromIndex(const QModelIndex &index) const
{
    // Indexes of another model are refused, so their internal pointers are never cast.
    return index.isValid() && index.model() == this ? static_cast<BoardNode *>(index.internalPointer())
                                                    : nullptr;
}

QModelIndex BoardTree::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    BoardNode *p = nodeFromIndex(parent);
    const auto &list = p ? p->children : m_roots;
    if (row >= int(list.size()))
        return {};
    return createIndex(row, 0, list[size_t(row)].get());
}

QModelIndex BoardTree::parent(const QModelIndex &child) const
{
    const BoardNode *n = nodeFromIndex(child);
    return n ? indexOf(n->parent) : QModelIndex();
}

int BoardTree::rowCount(const QModelIndex &parent) const
{
    // Only column 0 has children.
    if (parent.column() > 0)
        return 0;
    const BoardNode *p = nodeFromIndex(parent);
    return p ? p->childCount() : int(m_roots.size());
}

int BoardTree::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant BoardTree::data(const QModelIndex &index, int role) const
{
    const BoardNode *n = nodeFromIndex(index);
    if (!n)
        return {};
    if (role == Qt::DisplayRole)
        return n->caption;
    if (role == Qt::CheckStateRole && m_checkable)
        return n->checked ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool BoardTree::setData(const QModelIndex &index, const QVariant &value, int role)
{
    BoardNode *n = nodeFromIndex(index);
    if (!n || role != Qt::CheckStateRole || !m_checkable)
        return false;
    // The value holds a Qt::CheckState as an int; anything but Checked, including
    // PartiallyChecked, counts as unchecked.
    const bool on = value.toInt() == Qt::Checked;
    if (on == n->checked)
        return true;
    SetChecked(n, on);
    // SetChecked alone, as applyCheckRule uses it, emits only dataChanged; checkToggled is added
    // only for changes that come through the model.
    emit checkToggled(n);
    return true;
}

Qt::ItemFlags BoardTree::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Nodes are never editable; the check box is offered only while the tree is checkable.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_checkable)
        f |= Qt::ItemIsUserCheckable;
    return f;
}
