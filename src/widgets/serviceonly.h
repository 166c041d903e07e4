#pragma once

class QWidget;

// Controls that this edition hides from users but that service staff can show
// with "View > Service Pages". A control marked here is hidden at once; the
// window's switch shows or hides every marked control below it.
namespace ServiceOnly {

void mark(QWidget *widget);
bool isMarked(const QWidget *widget);
// A control of this tool's own that makes room for the service controls: hidden
// while they show, where the page has no space for both.
void givesWay(QWidget *widget);
// Shows (on) or hides every marked control under root, root included; the
// controls that give way do the opposite.
void apply(QWidget *root, bool on);

} // namespace ServiceOnly
