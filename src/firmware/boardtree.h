#pragma once

#include "boardnode.h"

#include <QAbstractItemModel>
#include <QList>

class Prompts;

// The board tree's data: nodes with a caption, a check state and a node data
// record, in display order; the node that is selected; the editing operations
// with their messages. The tree views present it, the merge and the
// board-information file work on it without a window.
class BoardTree : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit BoardTree(QObject *parent = nullptr);
    ~BoardTree() override;

    // Trees without check boxes (product information) are not checkable.
    bool checkable() const { return m_checkable; }
    void setCheckable(bool on);

    bool isEmpty() const { return m_roots.empty(); }
    int count() const;
    int topLevelCount() const { return int(m_roots.size()); }
    BoardNode *topLevel(int i) const { return m_roots[size_t(i)].get(); }
    // Every node, parents before their children, siblings in order.
    QList<BoardNode *> nodes() const;
    BoardNode *nodeAt(int absoluteIndex) const;
    int absoluteIndex(const BoardNode *node) const;

    BoardNode *selected() const { return m_selected; }
    void select(BoardNode *node);

    // Editing as the tree buttons do it; messages go to prompts.
    BoardNode *AddItem(Prompts &prompts);
    BoardNode *AddSubItem(Prompts &prompts);
    bool DeleteItem(Prompts &prompts);
    void clear();

    // Plain building blocks without rules or messages. A null parent adds a top-level node.
    BoardNode *appendNode(BoardNode *parent);
    void removeNode(BoardNode *node);

    bool IsChecked(const BoardNode *node) const { return node && node->checked; }
    void SetChecked(BoardNode *node, bool on);
    // The merge tree's rule after a box changed: a processor gives its items its
    // state; a checked item checks its processor, an unchecked one unchecks it
    // when no sibling is checked.
    void applyCheckRule(BoardNode *node);

    void setCaption(BoardNode *node, const QString &caption);
    // Tells the views that a node's record or caption changed.
    void touch(BoardNode *node);

    QModelIndex indexOf(const BoardNode *node) const;
    BoardNode *nodeFromIndex(const QModelIndex &index) const;

    // Item model.
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void selectionChanged(BoardNode *node);
    // A node was added: views scroll it into view and expand its parent.
    void nodeAdded(BoardNode *node);
    // A check box was changed through the item model (by the user).
    void checkToggled(BoardNode *node);

private:
    std::vector<std::unique_ptr<BoardNode>> &siblingsOf(BoardNode *parent);
    int rowOf(const BoardNode *node) const;

    std::vector<std::unique_ptr<BoardNode>> m_roots;
    BoardNode *m_selected = nullptr;
    bool m_checkable = true;
};
