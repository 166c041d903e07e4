#pragma once

class QWidget;

// Controls that this edition hides from users but that service staff can show
// with "View > Service Pages". A control marked here is hidden at once; the
// window's switch shows or hides every marked control below it.
namespace ServiceOnly {

void mark(QWidget *widget);
bool isMarked(const QWidget *widget);
// Shows (on) or hides every marked control under root, root included.
void apply(QWidget *root, bool on);

} // namespace ServiceOnly
