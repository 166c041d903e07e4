#pragma once

class QModelIndex;
class QTreeView;

// Clicks the check box of a node with the mouse, as a user does.
void clickCheckBox(QTreeView &view, const QModelIndex &index);
