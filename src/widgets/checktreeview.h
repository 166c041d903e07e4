#pragma once

#include <QTreeView>

class BoardTree;
struct BoardNode;

// A tree view with a check box on every node, presenting a BoardTree. Captions
// cannot be edited in place, the selection stays visible without focus, and the
// space key is swallowed: boxes change by mouse only.
class TCheckTreeview : public QTreeView {
    Q_OBJECT
public:
    explicit TCheckTreeview(QWidget *parent = nullptr);

    void setBoardTree(BoardTree *tree);
    BoardTree *boardTree() const { return m_tree; }

    bool IsChecked(const BoardNode *node) const;
    void SetChecked(BoardNode *node, bool on);

    // The node under the mouse when the button went down (null over empty space).
    BoardNode *nodeAtMouseDown() const { return m_mouseDownNode; }

signals:
    // A click on the tree ended; node is the one under the mouse at mouse-down
    // (null over empty space), checkChanged tells whether its box changed.
    void nodeClicked(BoardNode *node, bool checkChanged);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void onTreeSelectionChanged(BoardNode *node);
    void onCurrentChanged(const QModelIndex &current);
    void onNodeAdded(BoardNode *node);

    BoardTree *m_tree = nullptr;
    BoardNode *m_mouseDownNode = nullptr;
    BoardNode *m_toggled = nullptr;
    bool m_pressed = false;
};
