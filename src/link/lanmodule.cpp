/*
 * Turns the link's module list and the module's frame answers into the texts the dialogs show.
 * moduleEntry reads one module's fields from TKvCOMControl. collectModules pings each module's IP
 * through TKvPing to fill in its reach, then appends entry texts that are new. text and fromText
 * convert between an entry and its bracketed line. configuredEntry builds the entry after a
 * configuration. query and reset each send one frame through ModuleTransact and read the answer.
 */
#include "lanmodule.h"

#include "kvcomcontrol.h"
#include "kvping.h"
#include "textutil.h"

#include <algorithm>

using namespace ModuleProtocol;

namespace LanModule {

// Wraps each of the seven fields in brackets in fields() order, so a tag "Hall" with static
// addressing starts "[Hall] - [Static IP] - ...".
QString DeviceEntry::text() const
{
    QStringList bracketed;
    for (const QString &f : fields())
        bracketed << QLatin1Char('[') + f + QLatin1Char(']');
    return bracketed.join(QStringLiteral(" - "));
}

DeviceEntry DeviceEntry::fromText(const QString &entry)
{
    // Field indexes 0 to 6 must stay in the same order as fields(), or entries saved as text would
    // come back with their fields swapped.
    return {DeviceEntryField(entry, 0), DeviceEntryField(entry, 1), DeviceEntryField(entry, 2),
            DeviceEntryField(entry, 3), DeviceEntryField(entry, 4), DeviceEntryField(entry, 5),
            DeviceEntryField(entry, 6)};
}

QString entryTag(const QString &tag)
{
    QString out = tag;
    // Replaces characters in place, so the length is kept: brackets become parentheses, and
    // control characters (below 0x20, and DEL) become spaces.
    for (QChar &c : out) {
        if (c == QLatin1Char('['))
            c = QLatin1Char('(');
        else if (c == QLatin1Char(']'))
            c = QLatin1Char(')');
        else if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    }
    return out;
}

DeviceEntry moduleEntry(const TKvCOMControl &link, int module)
{
    DeviceEntry e;
    // Indexes into the link's list follow searchRecordTexts: 0 MAC, 1 IP, 2 gateway, 3 mask, 6
    // tag, 7 DHCP flag. Only the text "0" counts as static.
    e.tag = entryTag(link.ModuleField(module, 6));
    e.addressing = link.ModuleField(module, 7) == QLatin1String("0") ? StaticIp : AutoIp;
    e.ip = link.ModuleField(module, 1);
    e.gateway = link.ModuleField(module, 2);
    e.mask = link.ModuleField(module, 3);
    e.mac = link.ModuleField(module, 0);
    return e;
}

void collectModules(TKvCOMControl &link, TKvPing &ping, QStringList &results,
                    const std::function<bool()> &stopped, QString *pingError)
{
    // Module indexes start at 1, as ModuleField expects.
    for (int i = 1; i <= link.ModuleCount(); ++i) {
        if (stopped())
            return;
        DeviceEntry e = moduleEntry(link, i);
        ping.setTarget(e.ip);
        const bool reached = ping.run();
        // Only the first ping error is kept; errors from later modules don't overwrite it.
        if (!ping.errorString().isEmpty() && pingError && pingError->isEmpty())
            *pingError = ping.errorString();
        // Checked again after the ping because run() keeps events flowing while it waits, so a
        // stop can arrive during it; the half-built entry is then dropped.
        if (stopped())
            return;
        // A module that didn't answer, or whose ping couldn't run, counts as Cross Subnet.
        e.reach = reached ? SameSubnet : CrossSubnet;
        const QString text = e.text();
        // Skips texts already present, so a repeated search into the same list adds no duplicates.
        if (!results.contains(text))
            results << text;
    }
}

QStringList sortedEntries(QStringList entries)
{
    // A stable sort keeps entries that differ only in letter case in their earlier relative order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return entries;
}

QString configureStatusText(int result, const QString &ip)
{
    switch (result) {
    case Accepted:
        return QStringLiteral("Modify TCP configuration ok");
    case Conflict:
        return QStringLiteral("Setting IP conflict:") + ip;
    // Failed and any unknown result value both read as failure.
    default:
        return QStringLiteral("Modify TCP configuration failed");
    }
}

DeviceEntry configuredEntry(const Addressing &sent, const ConfigRecord &answer, const QString &reach)
{
    DeviceEntry e;
    e.tag = entryTag(sent.tag);
    e.addressing = sent.dhcp ? AutoIp : StaticIp;
    if (sent.dhcp) {
        // The addresses the module took from its DHCP server; the MAC is the
        // one the answer names (the record's first six bytes).
        e.ip = dottedAddress(answer.data() + RecIp);
        e.gateway = dottedAddress(answer.data() + RecGateway);
        e.mask = dottedAddress(answer.data() + RecMask);
        e.mac = macText(answer.data());
    } else {
        // Static addressing shows what was sent, not what the answer holds.
        e.ip = dottedAddress(sent.ip.data());
        e.gateway = dottedAddress(sent.gateway.data());
        e.mask = dottedAddress(sent.mask.data());
        e.mac = macText(sent.mac.data());
    }
    e.reach = reach;
    return e;
}

std::optional<ModuleInfo> query(TKvCOMControl &link)
{
    ModuleAnswer answer;
    link.ModuleTransact(queryFrame(), answer);
    // No accepted answer from ModuleTransact gives no info.
    if (!answer.done)
        return std::nullopt;
    ModuleInfo info;
    // Version bytes come from the two parameter fields and the address from the four bytes at
    // FrIp.
    info.major = answer.bytes[FrParam1];
    info.minor = answer.bytes[FrParam2];
    info.dhcp = answer.bytes[FrDhcp] != 0;
    std::copy_n(answer.bytes.begin() + FrIp, 4, info.ip.begin());
    return info;
}

bool reset(TKvCOMControl &link)
{
    ModuleAnswer answer;
    link.ModuleTransact(resetFrame(), answer);
    return answer.done;
}

QString versionLabel(const ModuleInfo &info)
{
    return VersionLabel + QStringLiteral("Ver") + TextUtil::versionText(info.major, info.minor);
}

QString dhcpLabel(const ModuleInfo &info)
{
    return DhcpLabel + (info.dhcp ? AutoIp : StaticIp);
}

QString ipLabel(const ModuleInfo &info)
{
    return IpLabel + dottedAddress(info.ip.data());
}

} // namespace LanModule
