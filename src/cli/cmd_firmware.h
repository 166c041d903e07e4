#pragma once

#include <QStringList>
#include <QTextStream>

// matrixcli package-info FILE
//   Prints the package report of the Firmware Package Information page.
// matrixcli merge FILE.bif [--out DIR] [--overwrite]
//   Loads a board-information file (check states as stored), validates and
//   merges it as the Merge button does, writing the package into DIR (default:
//   the program's folder), and prints the message pane's lines. An existing
//   package is replaced only with --overwrite.
// Exit status: 0 done, 1 refused or failed, 2 usage.
int runPackageInfo(const QStringList &args);
int runMerge(const QStringList &args);

// The same, printing to the given streams.
int runPackageInfo(const QStringList &args, QTextStream &out, QTextStream &err);
int runMerge(const QStringList &args, QTextStream &out, QTextStream &err);
