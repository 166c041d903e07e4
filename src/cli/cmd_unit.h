#pragma once

#include <QStringList>

class CliSession;

// matrixcli product-info [--out FILE] [--overwrite]
//   Reads the unit as "&Read Information" does (without its confirmation) and
//   prints the "&Display All" report; with --out also writes it to FILE
//   (".txt" appended unless the name ends in .txt; an existing file only with
//   --overwrite). The page's messages go to stderr as they appear.
//   Exit 0 when the page would end with "Done", else 1 with the status texts.
// matrixcli report [--out FILE] [--format text|json] [--overwrite]
//   Takes the service report of the whole unit and prints it (text by
//   default); with --out writes it to FILE instead. Exit 0 when it lists no
//   problems, 1 when it does (the report is still written) or cannot be written.
int runProductInfo(CliSession &session, const QStringList &args);
int runReport(CliSession &session, const QStringList &args);
