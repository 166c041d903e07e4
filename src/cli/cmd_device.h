#pragma once

#include <QStringList>

class CliSession;

// matrixcli ... status: the Display Status exchanges.
int runStatus(CliSession &session, const QStringList &args);
// matrixcli ... power on|off: the power button's exchanges.
int runPower(CliSession &session, const QStringList &args);
