#pragma once

#include "linkevents.h"

#include <QString>

class TKvCOMControl;

// The status text the window shows for a link outcome ("Time out!", "Open COM
// [ttyUSB0] failed", ...); empty for events that show nothing.
QString linkEventStatusText(const LinkEvent &event, const TKvCOMControl &link);
