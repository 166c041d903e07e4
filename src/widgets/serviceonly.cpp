#include "serviceonly.h"

#include <QWidget>

namespace {
constexpr const char *Property = "matrixServiceOnly";
}

namespace ServiceOnly {

void mark(QWidget *widget)
{
    widget->setProperty(Property, true);
    widget->setVisible(false);
}

bool isMarked(const QWidget *widget)
{
    return widget->property(Property).toBool();
}

void apply(QWidget *root, bool on)
{
    if (isMarked(root))
        root->setVisible(on);
    for (QWidget *w : root->findChildren<QWidget *>())
        if (isMarked(w))
            w->setVisible(on);
}

} // namespace ServiceOnly
