#pragma once

#include "upgradehost.h"

#include <QList>
#include <QString>
#include <functional>

// The upgrade of the hidden legacy page: the slots the user ticked, taken from
// a ".fw" in a fixed order and sent one after the other. A part that fails
// ends the upgrade at once; a declined part is tried again up to five times.
class LegacyUpgrade {
public:
    struct Slot {
        int slot = 0; // LegacyFw::Slot
        int card = 0; // 1-8 for input and output cards, else 0
        bool operator==(const Slot &) const = default;
    };
    // Main, input cards 1-8, output cards 1-8, front panel, IR matrix, slave, IDIR.
    static QList<Slot> order();

    struct Result {
        bool ran = false;      // false: refused before anything was sent
        bool succeeded = false;
        bool aborted = false;
        QString status;        // the verdict as the status panel shows it
        QString where;         // where a closing window stopped it
    };

    LegacyUpgrade(UpgradeHost &host, UpgradeView &view);

    // "&Upgrade": checks the file and the ticked slots, asks over TCP/IP, then
    // sends. slotDone reports each slot's outcome (false: failed or declined)
    // as it happens.
    Result run(const QString &path, const QList<Slot> &ticked,
               const std::function<void(const Slot &, bool ok)> &slotDone);

    static const QString InvalidFile;

private:
    UpgradeHost &m_host;
    UpgradeView &m_view;
};
