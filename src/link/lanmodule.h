#pragma once

#include "moduleprotocol.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TKvCOMControl;
class TKvPing;

// What the search dialog, the configuration flow, the Advanced page's module
// groups and the command line do with the network module, without widgets:
// device entries from the module list, the configuration's outcome, the
// query and the reset with their texts.
namespace LanModule {

inline const QString StaticIp = QStringLiteral("Static IP");
inline const QString AutoIp = QStringLiteral("Auto IP");
inline const QString SameSubnet = QStringLiteral("Same Subnet");
inline const QString CrossSubnet = QStringLiteral("Cross Subnet");

// One device-list entry: seven fields, each in brackets, joined by " - ".
struct DeviceEntry {
    QString tag;
    QString addressing; // StaticIp or AutoIp
    QString ip;
    QString gateway;
    QString mask;
    QString mac;
    QString reach;      // SameSubnet or CrossSubnet

    QStringList fields() const { return {tag, addressing, ip, gateway, mask, mac, reach}; }
    QString text() const;
    static DeviceEntry fromText(const QString &entry);
};

// A module's name as an entry can hold it: brackets would end the field early
// and line breaks would break the settings file, so they are replaced.
QString entryTag(const QString &tag);

// Module i (from 1) of the link's module list, reach not yet known.
DeviceEntry moduleEntry(const TKvCOMControl &link, int module);

// Builds an entry for every module of the link's list, pinging each for its
// reach, and appends those whose text results lacks. Modules are pinged one
// after another; stopped() ends the work between and during pings. A ping that
// cannot run (no ICMP socket) leaves "Cross Subnet" and its reason in
// *pingError.
void collectModules(TKvCOMControl &link, TKvPing &ping, QStringList &results,
                    const std::function<bool()> &stopped, QString *pingError = nullptr);

// The order of the search dialog's sorted lists: by text, case ignored.
QStringList sortedEntries(QStringList entries);

// ConfigureModule's answers.
enum ConfigureResult { Accepted = 0, Failed = 1, Conflict = 2 };

// The status text of a configuration's outcome; ip is the requested address
// as the dialog shows it.
QString configureStatusText(int result, const QString &ip);

// The entry of a module after an accepted configuration: static addressing as
// it was sent, automatic addressing as the module reported it back.
DeviceEntry configuredEntry(const ModuleProtocol::Addressing &sent, const ModuleProtocol::ConfigRecord &answer,
                            const QString &reach);

// The query's answer.
struct ModuleInfo {
    quint8 major = 0;
    quint8 minor = 0;
    bool dhcp = false;
    std::array<quint8, 4> ip{};
};

// Sends the query frame over the link (connected by the caller).
std::optional<ModuleInfo> query(TKvCOMControl &link);
// Sends the reset frame; true when the module took it.
bool reset(TKvCOMControl &link);

// The three labels of the "TCP Module infomation" group.
inline const QString VersionLabel = QStringLiteral("Version: ");
inline const QString DhcpLabel = QStringLiteral("DHCP: ");
inline const QString IpLabel = QStringLiteral("IP Address: ");
QString versionLabel(const ModuleInfo &info); // "Version: Ver1.05"
QString dhcpLabel(const ModuleInfo &info);    // "DHCP: Auto IP"
QString ipLabel(const ModuleInfo &info);      // "IP Address: 192.168.0.100"

} // namespace LanModule
