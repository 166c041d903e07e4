#pragma once

#include <QStringList>

class CliSession;

// get NAME [N] and set NAME [N] VALUE: the matrix's switches and per-port
// settings, by names a technician can guess. "get --list" prints them all with
// their allowed values.
int runGet(CliSession &session, const QStringList &args);
int runSet(CliSession &session, const QStringList &args);
