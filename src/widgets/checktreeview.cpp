/*
 * Shows a BoardTree model in a tree view and keeps the view's current row and the tree's selected
 * node in step in both directions. It also expands and scrolls to each added node, and reports
 * every finished left click with whether that click changed the node's check box. A press records
 * the node under the mouse and clears m_toggled. The tree's checkToggled signal then records any
 * toggled node, and the release compares the two before emitting nodeClicked.
 */
#include "checktreeview.h"

#include "boardtree.h"

#include <QKeyEvent>
#include <QMouseEvent>

TCheckTreeview::TCheckTreeview(QWidget *parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    QPalette pal = palette();
    // The view's area takes the palette's Button colour instead of its Base colour.
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
}

void TCheckTreeview::setBoardTree(BoardTree *tree)
{
    // Drops every connection from the previous tree to this view, so a replaced tree no longer
    // drives selection or click tracking.
    if (m_tree)
        disconnect(m_tree, nullptr, this, nullptr);
    m_tree = tree;
    // setModel gives the view a new selection model, so the currentChanged connection below must
    // come after it.
    setModel(tree);
    if (!tree)
        return;
    connect(tree, &BoardTree::selectionChanged, this, &TCheckTreeview::onTreeSelectionChanged);
    connect(tree, &BoardTree::nodeAdded, this, &TCheckTreeview::onNodeAdded);
    connect(tree, &BoardTree::checkToggled, this, [this](BoardNode *node) { m_toggled = node; });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { onCurrentChanged(current); });
    // A model reset clears the view's current index, so the tree's selected node is applied again.
    connect(tree, &QAbstractItemModel::modelReset, this, [this] { onTreeSelectionChanged(m_tree->selected()); });
}

bool TCheckTreeview::IsChecked(const BoardNode *node) const
{
    return m_tree && m_tree->IsChecked(node);
}

void TCheckTreeview::SetChecked(BoardNode *node, bool on)
{
    if (m_tree)
        m_tree->SetChecked(node, on);
}

void TCheckTreeview::onTreeSelectionChanged(BoardNode *node)
{
    if (!m_tree)
        return;
    const QModelIndex index = m_tree->indexOf(node);
    // Returning here breaks the loop: setCurrentIndex fires currentChanged, which calls select on
    // the tree, which may emit selectionChanged again.
    if (index == currentIndex())
        return;
    // When indexOf gives no valid index, the view's selection is cleared instead.
    if (index.isValid())
        setCurrentIndex(index);
    else
        selectionModel()->clear();
}

void TCheckTreeview::onCurrentChanged(const QModelIndex &current)
{
    // This is the other half of the two-way sync with onTreeSelectionChanged.
    if (m_tree)
        m_tree->select(m_tree->nodeFromIndex(current));
}

void TCheckTreeview::onNodeAdded(BoardNode *node)
{
    // Top-level nodes have no parent to open.
    if (node->parent)
        expand(m_tree->indexOf(node->parent));
    scrollTo(m_tree->indexOf(node));
}

void TCheckTreeview::keyPressEvent(QKeyEvent *event)
{
    // Accepting space without passing it on keeps it from the base class, so check boxes change by
    // mouse only.
    if (event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TCheckTreeview::mousePressEvent(QMouseEvent *event)
{
    // The node is taken before the base class handles the press, which may move the current row.
    m_mouseDownNode = m_tree ? m_tree->nodeFromIndex(indexAt(event->position().toPoint())) : nullptr;
    m_toggled = nullptr;
    m_pressed = true;
    QTreeView::mousePressEvent(event);
}

void TCheckTreeview::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class runs first, so any toggle it reports during the release is already in
    // m_toggled.
    QTreeView::mouseReleaseEvent(event);
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    BoardNode *node = m_mouseDownNode;
    // A press on node X whose box toggles gives (X, true); a press on X's caption gives (X,
    // false); a press on empty space gives (null, false).
    const bool changed = node && m_toggled == node;
    m_toggled = nullptr;
    emit nodeClicked(node, changed);
}
