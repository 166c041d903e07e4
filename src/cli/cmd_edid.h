#pragma once

#include <QStringList>

class CliSession;

// matrixcli ... edid read (--output N | --user N) FILE [--overwrite]
// matrixcli ... edid write (--input N | --all | --user N) FILE
// The EDID page's read and download, with the page's checks on the data.
// Exit status 0 done, 1 failed, 2 usage.
// matrixcli edid decode FILE: the decoded view; 0 when header, blocks and
// checksums are sound, 1 otherwise.
// matrixcli [...] edid compare A B (each FILE, --output N or --user N): the
// differing bytes and fields; 0 equal, 1 different (or failed), 2 usage.
int runEdid(CliSession &session, const QStringList &args);

// False for the edid commands that work on files only.
bool edidNeedsLink(const QStringList &args);
