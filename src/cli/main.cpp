// matrixcli: the tool's core without a window, for scripts and the factory.
#include "clisession.h"
#include "cmd_device.h"
#include "cmd_firmware.h"
#include "cmd_module.h"
#include "cmd_settings.h"
#if __has_include("cmd_edid.h")
#include "cmd_edid.h"
#define MATRIXCLI_HAS_EDID 1
#endif

#include <QCoreApplication>

namespace {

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
    "  get NAME [N]                    read a switch or setting of the matrix (without N: all eight ports)\n"
    "  get --list                      every NAME with its allowed values\n"
    "  set NAME [N] VALUE              change it as its page does, then read it back\n"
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
    "  package-info FILE               the report of the Firmware Package Information page\n"
#ifdef MATRIXCLI_HAS_EDID
    "  edid decode FILE                an EDID of 128-byte blocks decoded, with each block's checksum\n"
#endif
    "  merge FILE.bif [--out DIR] [--overwrite]\n"
    "                                  build a firmware package as the Merge button does\n"
    "\n"
    "PORT is a serial port name as the tool lists it (ttyUSB0, or ttyVM0 for a running virtual matrix) or a\n"
    "path. HOST is the matrix's network module; the port is 8000 unless given.\n"
    "Exit status: 0 done, 1 failed (the reason on stderr), 2 usage.\n";

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    CliSession session;
    if (args.isEmpty() || args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        session.out << Usage;
        session.out.flush();
        return args.isEmpty() ? 2 : 0;
    }
    QString error;
    if (!session.takeConnectionOptions(args, &error)) {
        session.err << "matrixcli: " << error << Qt::endl;
        return 2;
    }
    if (args.isEmpty()) {
        session.err << Usage;
        return 2;
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("package-info"))
        return runPackageInfo(args);
    if (command == QLatin1String("merge"))
        return runMerge(args);
    if (command == QLatin1String("search"))
        return runSearch(session, args);
    if (command == QLatin1String("module"))
        return runModule(session, args);
#ifdef MATRIXCLI_HAS_EDID
    if (command == QLatin1String("edid") && !edidNeedsLink(args))
        return runEdid(session, args);
#endif
    // The list of settings needs no matrix.
    if (command == QLatin1String("get") && args == QStringList{QStringLiteral("--list")})
        return runGet(session, args);

    const bool needsLink = command == QLatin1String("status") || command == QLatin1String("power")
        || command == QLatin1String("edid") || command == QLatin1String("get") || command == QLatin1String("set");
    if (!needsLink) {
        session.err << "matrixcli: unknown command " << command << "\n" << Usage;
        return 2;
    }
    if (!session.hasConnection()) {
        session.err << "matrixcli: " << command << " needs --serial PORT or --tcp HOST" << Qt::endl;
        return 2;
    }
    if (command == QLatin1String("status"))
        return runStatus(session, args);
    if (command == QLatin1String("power"))
        return runPower(session, args);
    if (command == QLatin1String("get"))
        return runGet(session, args);
    if (command == QLatin1String("set"))
        return runSet(session, args);
#ifdef MATRIXCLI_HAS_EDID
    if (command == QLatin1String("edid"))
        return runEdid(session, args);
#endif
    session.err << "matrixcli: " << command << " is not available in this build" << Qt::endl;
    return 2;
}
