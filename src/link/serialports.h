#pragma once

#include <QStringList>

// Names of the serial ports present on this machine, in the order the system
// reports them, followed by the lines of running virtual matrices; duplicates
// dropped. Every name is accepted by the serial transport as it stands.
QStringList presentSerialPorts();
