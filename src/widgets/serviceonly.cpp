/*
 * Tags widgets with dynamic properties, and later switches the visibility of every tagged widget
 * under a root. Marked widgets follow the switch, widgets that give way take its opposite, and all
 * others are untouched.
 */
#include "serviceonly.h"

#include <QWidget>

namespace {
constexpr const char *Property = "matrixServiceOnly";
constexpr const char *GivesWayProperty = "matrixGivesWayToService";

void show(QWidget *w, bool on)
{
    // A widget carrying both properties follows the first one only.
    if (w->property(Property).toBool())
        w->setVisible(on);
    else if (w->property(GivesWayProperty).toBool())
        w->setVisible(!on);
}
} // namespace

namespace ServiceOnly {

void mark(QWidget *widget)
{
    widget->setProperty(Property, true);
    widget->setVisible(false);
}

void givesWay(QWidget *widget)
{
    widget->setProperty(GivesWayProperty, true);
}

bool isMarked(const QWidget *widget)
{
    return widget->property(Property).toBool();
}

void apply(QWidget *root, bool on)
{
    show(root, on);
    for (QWidget *w : root->findChildren<QWidget *>())
        show(w, on);
}

} // namespace ServiceOnly
