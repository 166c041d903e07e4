#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// What the last firmware upgrade of this run of the tool ended with: the
// upgrade fills it, the service report reads it.
struct UpgradeRecord {
    bool ran = false;
    QDateTime finished;     // local time the verdict was given
    QString packageFile;    // path of the ".fw2" or ".fw" that was sent
    QString verdict;        // the status panel's last text, e.g. "Firmware upgrade successfully"
    bool succeeded = false; // exactly when the verdict is "Firmware upgrade successfully"
    QStringList marks;      // node captions that ended with " ->FMFail" or " ->BIFail"
    QStringList paneLines;  // the pane's lines of that upgrade
    QString stoppedAt;      // where a closing window stopped it; empty when it ran to its verdict
};
