/*
 * Builds a tagged combo box with its items and a starting index, and selects a list item only when
 * its index lies within the list.
 */
#include "settingspagekit.h"

namespace SettingsPageKit {

QComboBox *list(const QStringList &items, const QString &name, int tag, int current)
{
    auto *box = tagged(new QComboBox, name, tag);
    box->addItems(items);
    box->setCurrentIndex(current);
    return box;
}

bool selectIfValid(QComboBox *list, int i)
{
    if (i < 0 || i >= list->count())
        return false;
    list->setCurrentIndex(i);
    return true;
}

} // namespace SettingsPageKit
