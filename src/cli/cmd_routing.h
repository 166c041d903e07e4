#pragma once

#include <QStringList>

class CliSession;

// matrixcli ... route [OUTPUT|all INPUT]: the matrix control page's routing.
int runRoute(CliSession &session, const QStringList &args);
// matrixcli ... preset list|apply N [--settings FILE]: the routing presets of
// Settings.ini, listed, or applied as the page's "Set" button does.
int runPreset(CliSession &session, const QStringList &args);
