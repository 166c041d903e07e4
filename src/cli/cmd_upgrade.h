#pragma once

#include <QStringList>

class CliSession;

// matrixcli upgrade FILE [--boards LIST] [--no-force] [--board-info-only] [--plan] [--yes]
//   Upgrades the matrix from a ".fw2" package or a ".fw" file with the
//   procedure of the Upgrade Firmware page, with the page's defaults ("Force"
//   checked, every node checked). --boards checks only the named tree captions
//   (a board's name checks its instances). --plan asks the boards what they
//   are and prints which part each would get, sending nothing. Over TCP/IP the
//   page's question must be answered with --yes.
// The pane's lines go to stdout as they appear; a progress bar goes to stderr
// when it is a terminal. SIGINT and SIGTERM stop the upgrade at its next check
// as closing the window does; a second one ends the program at once.
// Exit status: 0 exactly when the verdict is "Firmware upgrade successfully"
// (with --plan: every checked board would get a part), 1 otherwise with the
// status text on stderr, 2 usage or the TCP/IP question unanswered.
int runUpgrade(CliSession &session, const QStringList &args);

// Stops a running upgrade as a closing window does (what SIGINT does).
void requestUpgradeStop(CliSession &session);
