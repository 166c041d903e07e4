#pragma once

#include <QStringList>

class CliSession;

// matrixcli search [--to HOST]: the search dialog's search and ping; one line
// per module with the seven device-entry fields, tab-separated, sorted.
// Exit 0 when a module answered, 1 when none did.
int runSearch(CliSession &session, const QStringList &args);

// matrixcli module configure --mac MAC (--dhcp | --ip A --mask M --gateway G)
//                            [--tag TEXT] [--to HOST]
//   exit 0 accepted, 1 failed, 3 address conflict.
// matrixcli (--serial PORT | --tcp HOST) module query
// matrixcli (--serial PORT | --tcp HOST) module reset --yes
int runModule(CliSession &session, const QStringList &args);
