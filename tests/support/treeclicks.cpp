/*
 * Clicks a tree item's check box with the mouse, asking the view's style where the check indicator
 * sits inside the item's visible rect.
 */
#include "treeclicks.h"

#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeView>

void clickCheckBox(QTreeView &view, const QModelIndex &index)
{
    view.scrollTo(index);
    QStyleOptionViewItem opt;
    opt.initFrom(&view);
    opt.rect = view.visualRect(index);
    opt.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, &view);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, box.center());
}
