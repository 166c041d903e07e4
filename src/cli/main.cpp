// matrixcli: the tool's core without a window, for scripts and the factory.
#include "clisession.h"
#include "cmd_device.h"
#include "cmd_firmware.h"
#include "cmd_routing.h"
#include "cmd_module.h"
#include "cmd_settings.h"
#include "cmd_unit.h"
#include "cmd_upgrade.h"
#if __has_include("cmd_edid.h")
#include "cmd_edid.h"
// Defined only when cmd_edid.h is present. It gates the edid lines of Usage and both edid
// dispatches, so a build without it treats edid as a link command that ends in "not available".
#define MATRIXCLI_HAS_EDID 1
#endif

#include <QCoreApplication>

namespace {

// The full help, printed to stdout for --help or -h and to stderr after a usage mistake; the edid
// lines appear only in builds with EDID support.
const char *const Usage =
    "usage: matrixcli [--serial PORT [--baud 57600|115200] | --tcp HOST[:PORT]] [--trace] COMMAND [ARGS]\n"
    "\n"
    "Commands that talk to a matrix (give --serial or --tcp):\n"
    "  status                          power state; when on, device and version as the General page shows them\n"
    "  power on|off                    switch the matrix, then read its status as the power button does\n"
#ifdef MATRIXCLI_HAS_EDID
    "  edid read (--output N | --user N) FILE\n"
    "                                  read an output's EDID or a user EDID memory into FILE\n"
    "  edid write (--input N | --all | --user N) FILE\n"
    "                                  download the EDID in FILE to an input, all inputs or a user memory\n"
    "  edid compare A B                A and B each FILE, --output N or --user N: the bytes and fields that\n"
    "                                  differ; exit 0 when equal, 1 when they differ\n"
#endif
    "  route                           the input routed to each output, as \"Output n: Input m\"\n"
    "  route OUTPUT INPUT              route INPUT (1-8) to OUTPUT (1-8, or all for every output)\n"
    "  preset apply N [--settings FILE]\n"
    "                                  route every output as routing preset N (1-8) says\n"
    "  get NAME [N]                    read a switch or setting of the matrix (without N: all eight ports)\n"
    "  get --list                      every NAME with its allowed values\n"
    "  set NAME [N] VALUE              change it as its page does, then read it back\n"
    "  product-info [--out FILE] [--overwrite]\n"
    "                                  read every board as \"Read Information\" does and print the \"Display All\"\n"
    "                                  report (also to FILE, \".txt\" appended; an existing FILE needs --overwrite)\n"
    "  report [--out FILE] [--format text|json] [--overwrite]\n"
    "                                  service report of the whole unit: link, power, device, every board,\n"
    "                                  EDIDs, network module, last upgrade (JSON schema:\n"
    "                                  docs/service-report.schema.json); exit 1 when it lists problems\n"
    "  upgrade FILE [--boards LIST] [--no-force] [--board-info-only] [--plan] [--yes]\n"
    "                                  upgrade from a .fw2 package or a .fw file as the Upgrade Firmware page does\n"
    "                                  (Force on, every board checked): --boards MAIN,INPUT3 checks only those tree\n"
    "                                  captions (a board's name checks all its instances), --no-force clears Force,\n"
    "                                  --board-info-only sends no firmware, --plan shows what each board is and\n"
    "                                  which part it would get without sending anything, --yes answers the\n"
    "                                  question asked before an upgrade over TCP/IP (without it: exit 2).\n"
    "                                  Exit 0 exactly on \"Firmware upgrade successfully\". Ctrl-C stops at the\n"
    "                                  next check (again: at once)\n"
    "  module query                    the network module's version, addressing and IP address\n"
    "  module reset --yes              reset the network module to its factory addressing (192.168.0.100)\n"
    "\n"
    "Network-module commands over UDP (search without --to and module configure broadcast to the LAN):\n"
    "  search [--to HOST]              find network modules (all by broadcast, or the one at HOST); one line\n"
    "                                  per module: tag, addressing, IP, gateway, mask, MAC, reach (tab-separated)\n"
    "  module configure --mac MAC (--dhcp | --ip A --mask M --gateway G) [--tag TEXT] [--to HOST]\n"
    "                                  change a module's addressing; exit 3 when the address is in use\n"
    "\n"
    "Commands on files:\n"
    "  preset list [--settings FILE]   the eight routing presets (Settings.ini beside matrixcli unless given)\n"
    "  package-info FILE               the report of the Firmware Package Information page\n"
#ifdef MATRIXCLI_HAS_EDID
    "  edid decode FILE                an EDID of 128-byte blocks decoded, with each block's checksum\n"
#endif
    "  merge FILE.bif [--out DIR] [--overwrite]\n"
    "                                  build a firmware package as the Merge button does\n"
    "\n"
    "PORT is a serial port name as the tool lists it (ttyUSB0, or ttyVM0 for a running virtual matrix) or a\n"
    "path. HOST is the matrix's network module; the port is 8000 unless given.\n"
    "Exit status: 0 done, 1 failed (the reason on stderr), 2 usage (and an upgrade over TCP/IP without --yes).\n";

} // namespace

int main(int argc, char *argv[])
{
    // The application object lives for the whole run; the upgrade's QSocketNotifier needs it.
    QCoreApplication app(argc, argv);
    // Drops the program name, so args holds only options and the command.
    QStringList args = app.arguments().mid(1);
    CliSession session;
    // Help wins wherever it stands: --help or -h anywhere prints Usage and exits 0. No arguments
    // at all also print it to stdout, but exit 2.
    if (args.isEmpty() || args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        session.out << Usage;
        session.out.flush();
        return args.isEmpty() ? 2 : 0;
    }
    QString error;
    // The command is read only after the connection options are taken, so --serial or --tcp may
    // stand before it. A malformed option ends with exit 2.
    if (!session.takeConnectionOptions(args, &error)) {
        session.err << "matrixcli: " << error << Qt::endl;
        return 2;
    }
    // Only connection options were given, and no command.
    if (args.isEmpty()) {
        session.err << Usage;
        return 2;
    }
    // The first remaining argument is the command; the rest are handed to it.
    const QString command = args.takeFirst();
    // File commands and UDP commands are dispatched before any connection check, so they run
    // without --serial or --tcp; package-info and merge do not even get the session.
    if (command == QLatin1String("package-info"))
        return runPackageInfo(args);
    if (command == QLatin1String("merge"))
        return runMerge(args);
    if (command == QLatin1String("preset"))
        return runPreset(session, args);
    if (command == QLatin1String("search"))
        return runSearch(session, args);
    if (command == QLatin1String("module"))
        return runModule(session, args);
#ifdef MATRIXCLI_HAS_EDID
    // edidNeedsLink decides from the arguments whether edid works on files alone, run here, or
    // needs the matrix, run below after the connection check.
    if (command == QLatin1String("edid") && !edidNeedsLink(args))
        return runEdid(session, args);
#endif
    // The list of settings needs no matrix.
    if (command == QLatin1String("get") && args == QStringList{QStringLiteral("--list")})
        return runGet(session, args);

    // Lists every command that talks to the matrix, including edid in a build without EDID
    // support; anything else is an unknown command with exit 2.
    const bool needsLink = command == QLatin1String("status") || command == QLatin1String("power")
        || command == QLatin1String("edid") || command == QLatin1String("get") || command == QLatin1String("set")
        || command == QLatin1String("product-info") || command == QLatin1String("report")
        || command == QLatin1String("route") || command == QLatin1String("upgrade");
    if (!needsLink) {
        session.err << "matrixcli: unknown command " << command << "\n" << Usage;
        return 2;
    }
    // Checked only once the command is known, so an unknown command is reported as such even with
    // no connection given.
    if (!session.hasConnection()) {
        session.err << "matrixcli: " << command << " needs --serial PORT or --tcp HOST" << Qt::endl;
        return 2;
    }
    if (command == QLatin1String("status"))
        return runStatus(session, args);
    if (command == QLatin1String("power"))
        return runPower(session, args);
    if (command == QLatin1String("route"))
        return runRoute(session, args);
    if (command == QLatin1String("get"))
        return runGet(session, args);
    if (command == QLatin1String("set"))
        return runSet(session, args);
    if (command == QLatin1String("product-info"))
        return runProductInfo(session, args);
    if (command == QLatin1String("report"))
        return runReport(session, args);
    if (command == QLatin1String("upgrade"))
        return runUpgrade(session, args);
#ifdef MATRIXCLI_HAS_EDID
    if (command == QLatin1String("edid"))
        return runEdid(session, args);
#endif
    // Reached only by edid in a build without EDID support, and only after a connection was given.
    session.err << "matrixcli: " << command << " is not available in this build" << Qt::endl;
    return 2;
}
