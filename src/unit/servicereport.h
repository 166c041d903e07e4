#pragma once

#include "devicequeries.h"
#include "edidsummary.h"
#include "productinfo.h"
#include "upgraderecord.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TKvCOMControl;
class UnitHost;

// The network module's identity as its query reports it.
struct NetworkModuleReport {
    bool available = false; // the query exists in this build
    bool answered = false;
    QString version;
    QString address;        // dotted IPv4
    QString reason;         // why there is nothing
};

// What the report is taken with besides the unit itself.
struct ServiceReportContext {
    QString tool;                         // "matrixtool", "matrixcli"
    const UpgradeRecord *upgrade = nullptr; // the last upgrade of this run, if any
    // The network module query; empty for the module's own query over the link.
    std::function<NetworkModuleReport(UnitHost &)> moduleQuery;
    int edidOutputs = 8;                  // outputs read when the unit does not say
};

// One document for a repair ticket: the link, power and device, every board's
// identity, the EDIDs of the outputs and user memories, the network module and
// the last upgrade. Every section is taken whatever became of the others.
struct ServiceReport {
    static constexpr int SchemaVersion = 1;

    struct Link {
        QString kind; // "serial" or "tcp"
        QString port; // serial port name, or host
        int number = 0; // baud rate, or TCP port
    };
    struct Edid {
        QString source; // "output" or "user"
        int number = 0;
        bool read = false;
        QString reason; // why it was not read
        QByteArray bytes;
        EdidSummary summary;
        QString label() const;
    };

    QDateTime taken;
    QString tool;
    Link link;
    std::optional<bool> power;
    std::optional<DeviceQueries::DeviceInfo> device;
    QString deviceReason;

    // Product information, as "&Read Information" finds it.
    QString productStatus;
    QStringList productStatuses;
    ProductInfoReader::Scope scope = ProductInfoReader::Scope::Nothing;
    QStringList productNotes;    // what the page would have said in dialogs
    QStringList productMessages; // what it would have written into its pane
    QList<BoardReport> boards;
    QList<QStringList> boardDetails;     // details of each board's node, in order
    QStringList boardCaptions, boardGroups;

    QList<Edid> edids;
    NetworkModuleReport module;
    UpgradeRecord upgrade;
    QStringList problems;

    QJsonObject toJson() const;
    QStringList toText() const;
};

ServiceReport::Link describeLink(const TKvCOMControl &link);

// Takes the report. progress, when given, hears the percentage done.
ServiceReport TakeServiceReport(UnitHost &host, const ServiceReport::Link &link, const ServiceReportContext &context,
                                const std::function<void(int)> &progress = {});

// The network module's query over the unit's own link: its version and IP
// address, or why there is none.
NetworkModuleReport queryNetworkModule(UnitHost &host);
