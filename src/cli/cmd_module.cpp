/*
 * Implements the search and module commands. Search and configure go over the link's UDP mode and
 * refuse a --serial or --tcp connection. Query and reset need one. Options are taken out of a copy
 * of the argument list, so anything left over can be reported as unexpected. Configure checks its
 * options and builds an Addressing record. When no tag is given, it looks the module up by MAC to
 * reuse the module's name. It then sends configRecord and prints the status text and the new
 * entry.
 */
#include "cmd_module.h"

#include "clisession.h"
#include "kvping.h"
#include "lanmodule.h"

using namespace ModuleProtocol;

namespace {

const char *const ConfigureUsage =
    "usage: module configure --mac MAC (--dhcp | --ip A --mask M --gateway G) [--tag TEXT] [--to HOST]";

// Takes "--name VALUE" out of args; false with a message when the value is missing.
bool takeValue(QStringList &args, const QString &name, QString *value, bool *given, QString *error)
{
    // Only the first occurrence is taken; a repeated option stays in args and is later reported as
    // unexpected. A missing option leaves value and given untouched.
    const qsizetype at = args.indexOf(name);
    if (at < 0)
        return true;
    // The name given as the last argument has no value, as in "... --mac".
    if (at + 1 >= args.size()) {
        *error = name + QStringLiteral(" needs a value");
        return false;
    }
    *value = args[at + 1];
    *given = true;
    // Removes both the name and its value.
    args.remove(at, 2);
    return true;
}

bool takeFlag(QStringList &args, const QString &name)
{
    // Removes every copy, so a flag given twice is still accepted.
    return args.removeAll(name) > 0;
}

int usageError(CliSession &s, const QString &message, const char *usage)
{
    // Prints the reason, then the usage text, and returns 2, the usage exit status.
    s.err << "matrixcli: " << message << Qt::endl << usage << Qt::endl;
    return 2;
}

// The module list after a search: directed at host, or broadcast when host is empty.
bool search(CliSession &s, const QString &host)
{
    TKvCOMControl &link = s.link();
    // An empty host means broadcast; otherwise normal mode aimed at that address. The module list
    // is cleared first, so it holds only this search's answers, and the result is SearchModules'
    // own.
    link.setUDPMode(host.isEmpty() ? TKvCOMControl::umBROADCAST : TKvCOMControl::umNORMAL);
    if (!host.isEmpty())
        link.setDeviceIP(host);
    link.clearModules();
    return link.SearchModules();
}

void printInfo(CliSession &s, const LanModule::ModuleInfo &info)
{
    s.out << LanModule::versionLabel(info) << Qt::endl;
    s.out << LanModule::dhcpLabel(info) << Qt::endl;
    s.out << LanModule::ipLabel(info) << Qt::endl;
}

int runQuery(CliSession &s)
{
    // If the connection cannot be opened, the session's own failure status is returned.
    if (!s.open())
        return s.fail();
    const std::optional<LanModule::ModuleInfo> info = LanModule::query(s.link());
    if (!info) {
        const QString reason = s.failureText();
        // The session's failure reason is added in parentheses only when it is not empty.
        s.err << "Query TCP Module failed" << (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + ')')
              << Qt::endl;
        return 1;
    }
    printInfo(s, *info);
    return 0;
}

int runReset(CliSession &s)
{
    if (!s.open())
        return s.fail();
    if (!LanModule::reset(s.link())) {
        const QString reason = s.failureText();
        s.err << "Reset Default failed" << (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + ')')
              << Qt::endl;
        return 1;
    }
    s.out << "Reset Default ok" << Qt::endl;
    // As the window does: the module's new state is read back at once.
    return runQuery(s);
}

int runConfigure(CliSession &s, QStringList args)
{
    QString mac, ip, mask, gateway, tag, to, error;
    bool hasMac = false, hasIp = false, hasMask = false, hasGateway = false, hasTag = false, hasTo = false;
    // The flag is taken before the values. The first missing value stops parsing with its own
    // message.
    const bool dhcp = takeFlag(args, QStringLiteral("--dhcp"));
    if (!takeValue(args, QStringLiteral("--mac"), &mac, &hasMac, &error)
        || !takeValue(args, QStringLiteral("--ip"), &ip, &hasIp, &error)
        || !takeValue(args, QStringLiteral("--mask"), &mask, &hasMask, &error)
        || !takeValue(args, QStringLiteral("--gateway"), &gateway, &hasGateway, &error)
        || !takeValue(args, QStringLiteral("--tag"), &tag, &hasTag, &error)
        || !takeValue(args, QStringLiteral("--to"), &to, &hasTo, &error))
        return usageError(s, error, ConfigureUsage);
    // Anything left after the known options, such as a stray word or a repeated option, is a usage
    // error.
    if (!args.isEmpty())
        return usageError(s, QStringLiteral("unexpected ") + args.join(QLatin1Char(' ')), ConfigureUsage);
    if (!hasMac)
        return usageError(s, QStringLiteral("--mac is needed"), ConfigureUsage);
    const bool staticAddress = hasIp || hasMask || hasGateway;
    // Exactly one addressing mode is required, and a static address needs all three parts. For
    // example, "--dhcp --ip X" makes both sides true, and "--ip X" alone is incomplete; both give
    // usage.
    if (dhcp == staticAddress || (staticAddress && !(hasIp && hasMask && hasGateway)))
        return usageError(s, QStringLiteral("give --dhcp, or --ip, --mask and --gateway"), ConfigureUsage);

    Addressing a;
    if (!parseMac(mac, &a.mac))
        return usageError(s, QStringLiteral("MAC address not correct."), ConfigureUsage);
    a.dhcp = dhcp;
    if (staticAddress) {
        // Pairs each text with the array it fills, so one loop parses all three. The first bad one
        // is named in the message.
        const std::pair<const QString &, std::array<quint8, 4> *> fields[] = {
            {ip, &a.ip}, {mask, &a.mask}, {gateway, &a.gateway}};
        for (const auto &[text, bytes] : fields)
            if (!parseDotted(text, bytes))
                return usageError(s, QStringLiteral("\"%1\" is not a dotted IPv4 address").arg(text), ConfigureUsage);
    }
    // The length is counted in QString characters against TagLength.
    if (hasTag && tag.size() > TagLength)
        return usageError(s, QStringLiteral("--tag: at most %1 characters").arg(TagLength), ConfigureUsage);
    if (hasTo && to.trimmed().isEmpty())
        return usageError(s, QStringLiteral("--to needs an address"), ConfigureUsage);

    // The canonical MAC text, compared with column 0 of each search answer.
    const QString macText = ModuleProtocol::macText(a.mac.data());
    if (hasTag) {
        a.tag = tag;
    } else {
        // The record always carries the name: keep the one the module has.
        search(s, to);
        int found = 0;
        // Module indices start at 1, and found stays 0 when nothing matches. The loop stops at the
        // first module whose column 0 equals the MAC, and its column 6 becomes the tag.
        for (int i = 1; i <= s.link().ModuleCount() && !found; ++i)
            if (s.link().ModuleField(i, 0) == macText)
                found = i;
        if (!found) {
            s.err << "matrixcli: module " << macText << " did not answer the search; give --tag to configure it unseen"
                  << Qt::endl;
            return 1;
        }
        a.tag = s.link().ModuleField(found, 6);
    }

    // The record is sent to --to when given, otherwise to 0.0.0.0.
    s.link().setDeviceIP(hasTo ? to : QStringLiteral("0.0.0.0"));
    const int result = s.link().ConfigureModule(configRecord(a));
    // Shown from a.ip even when --dhcp was given.
    const QString shownIp = dottedAddress(a.ip.data());
    const QString text = LanModule::configureStatusText(result, shownIp);
    if (result != LanModule::Accepted) {
        s.err << text << Qt::endl;
        // An address conflict gets its own exit status 3; any other refusal gives 1.
        return result == LanModule::Conflict ? 3 : 1;
    }
    s.out << text << Qt::endl;
    // Only the first six fields of the configured entry are printed, tab-separated.
    const LanModule::DeviceEntry entry = LanModule::configuredEntry(a, s.link().moduleRecord(), QString());
    s.out << entry.fields().mid(0, 6).join(QLatin1Char('\t')) << Qt::endl;
    return 0;
}

} // namespace

int runSearch(CliSession &s, const QStringList &arguments)
{
    QStringList args = arguments;
    QString to, error;
    bool hasTo = false;
    const char *usage = "usage: search [--to HOST]";
    if (!takeValue(args, QStringLiteral("--to"), &to, &hasTo, &error))
        return usageError(s, error, usage);
    if (!args.isEmpty())
        return usageError(s, QStringLiteral("unexpected ") + args.join(QLatin1Char(' ')), usage);
    // Any --serial or --tcp connection is refused here, because search uses the UDP link only.
    if (s.hasConnection())
        return usageError(s, QStringLiteral("search goes over UDP; --serial and --tcp are not used"), usage);
    if (hasTo && to.trimmed().isEmpty())
        return usageError(s, QStringLiteral("--to needs an address"), usage);

    // On failure, the UDP error is printed first when there is one, then the "No Matrix found."
    // line.
    if (!search(s, to)) {
        const QString udp = s.link().udpError();
        if (!udp.isEmpty())
            s.err << udp << Qt::endl;
        s.err << "No Matrix found." << Qt::endl;
        return 1;
    }
    TKvPing ping;
    QStringList entries;
    QString pingError;
    // The callback passed always returns false. A ping error is only reported; the modules are
    // still listed.
    LanModule::collectModules(s.link(), ping, entries, [] { return false; }, &pingError);
    if (!pingError.isEmpty())
        s.err << "ping: " << pingError << "; modules are shown as Cross Subnet" << Qt::endl;
    // Each sorted entry text is parsed back into a DeviceEntry, and all its fields are printed on
    // one line.
    for (const QString &entry : LanModule::sortedEntries(entries))
        s.out << LanModule::DeviceEntry::fromText(entry).fields().join(QLatin1Char('\t')) << Qt::endl;
    return 0;
}

int runModule(CliSession &s, const QStringList &arguments)
{
    QStringList args = arguments;
    const char *usage = "usage: module configure ... | (--serial PORT | --tcp HOST) module query | "
                        "(--serial PORT | --tcp HOST) module reset --yes";
    if (args.isEmpty())
        return usageError(s, QStringLiteral("module needs configure, query or reset"), usage);
    const QString what = args.takeFirst();
    // Configure is dispatched before --yes and the connection checks, and it rejects a connection
    // because it goes over UDP.
    if (what == QLatin1String("configure")) {
        if (s.hasConnection())
            return usageError(s, QStringLiteral("configure goes over UDP; --serial and --tcp are not used"),
                              ConfigureUsage);
        return runConfigure(s, args);
    }
    if (what != QLatin1String("query") && what != QLatin1String("reset"))
        return usageError(s, QStringLiteral("unknown module command ") + what, usage);
    // --yes is taken from anywhere in the remaining arguments, for both query and reset, so it can
    // be refused below for query.
    const bool yes = takeFlag(args, QStringLiteral("--yes"));
    if (!args.isEmpty())
        return usageError(s, QStringLiteral("unexpected ") + args.join(QLatin1Char(' ')), usage);
    if (!s.hasConnection())
        return usageError(s, QStringLiteral("module ") + what + QStringLiteral(" needs --serial PORT or --tcp HOST"),
                          usage);
    if (what == QLatin1String("query")) {
        if (yes)
            return usageError(s, QStringLiteral("--yes belongs to module reset"), usage);
        return runQuery(s);
    }
    // Reset is refused without --yes, because it changes the module's addressing.
    if (!yes)
        return usageError(s, QStringLiteral("module reset sets the module to its factory addressing "
                                            "(192.168.0.100); confirm with --yes"),
                          usage);
    return runReset(s);
}
