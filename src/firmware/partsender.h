#pragma once

#include "partformat.h"
#include "upgradehost.h"

#include <QByteArray>
#include <QString>

// Sends firmware parts for the upgrades: one part attempt at a time, with the
// pane lines and status texts of the upgrade, and the matrix's reboot after
// the parts. The package upgrade and the legacy page share it; each decides
// what a declined or failed part means for the rest.
class PartSender {
public:
    enum class Result { Done, Declined, Failed, Aborted };

    PartSender(UpgradeHost &host, UpgradeView &view);

    // The checks before the first part: not closing, connected, not busy.
    bool begin();
    // One attempt at the part (retry 0 is the first): the "Upgrading ..."
    // line, the transfer in the form its command selects, and the outcome.
    Result send(const PartHeader &header, const QByteArray &image, int retry);
    // "Write ... failed" or "Send data ... failed", as the outcome was.
    void showFailure(Result result, const QString &label);
    // The reboot command and the wait for the matrix to answer again.
    bool reboot();

    // "Part_2.5.3 ver1.07": the part's label by its command record; the
    // instance is shown for input and output cards.
    static QString label(const PartHeader &header);
    static QString label(quint8 command, quint16 p1, quint16 p2, quint16 p3, quint16 p4);

    // Holds the busy interlock for a scope; every exit path lets it go.
    class Busy {
    public:
        explicit Busy(LinkFlags &flags) : m_flags(flags) { m_flags.CommandReady = false; }
        ~Busy() { m_flags.CommandReady = true; }
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;

    private:
        LinkFlags &m_flags;
    };

private:
    bool connectedForAttempt();

    UpgradeHost &m_host;
    UpgradeView &m_view;
    bool m_reconnectFailed = false;
};
