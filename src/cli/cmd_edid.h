#pragma once

#include <QStringList>

class CliSession;

// matrixcli ... edid read (--output N | --user N) FILE [--overwrite]
// matrixcli ... edid write (--input N | --all | --user N) FILE
// The EDID page's read and download, with the page's checks on the data.
// Exit status 0 done, 1 failed, 2 usage.
int runEdid(CliSession &session, const QStringList &args);
