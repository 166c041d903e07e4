/*
 * Turns the simulator's command line into a SimOptions value and later copies that value onto a
 * VirtualMatrix. parse walks the arguments once, taking values as --option=value or as the next
 * argument, and range-checks each one, stopping at the first bad one with a message. Repeated
 * scalar options keep the last value, while faults accumulate. applyTo writes the gathered
 * settings into the device model, the fault lists, the random fault settings, the baud rate and
 * the network module. helpText assembles the usage text with the port folder and the unit texts
 * appended.
 */
#include "simoptions.h"

#include "constants.h"
#include "devicemodel.h"
#include "virtualmatrix.h"

#include <QRegularExpression>

namespace {

// Also the cap on the --version major number.
constexpr int MaxByteAnswer = 254; // 0xFF in the status byte would refuse every reply
// One hour, the cap for --reboot-ms.
constexpr int MaxOutageMs = 3600 * 1000;

// "174", "0xAE"
std::optional<int> number(const QString &text)
{
    bool ok = false;
    // A 0x or 0X prefix switches to base 16, so "0xAE" and "174" both give 174. A bare "0x" or
    // non-digit text gives nullopt; callers check the range.
    const int value = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16)
                                                                                  : text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

// *error is written only on failure, so the pointer must be valid whenever parsing can fail; on
// success it is left untouched.
std::optional<SimOptions> SimOptions::parse(const QStringList &arguments, QString *error)
{
    SimOptions o;
    // Every error path goes through fail, which stores the reason and returns nullopt.
    auto fail = [error](const QString &why) -> std::optional<SimOptions> {
        *error = why;
        return std::nullopt;
    };

    for (int i = 0; i < arguments.size(); ++i) {
        QString arg = arguments[i];
        QString value;
        bool hasInlineValue = false;
        // Only double-dash options are split, at the first '='. "--module-tag=a=b" gives the value
        // "a=b", while "-h=x" stays whole and is reported as unknown.
        if (arg.startsWith(QLatin1String("--")) && arg.contains(QLatin1Char('='))) {
            value = arg.section(QLatin1Char('='), 1);
            arg = arg.section(QLatin1Char('='), 0, 0);
            hasInlineValue = true;
        }
        // The option's value: inline after '=', else the next argument.
        auto take = [&](QString *out) -> bool {
            // An inline value is used even when empty, and the next argument is then never
            // consumed. Otherwise i is advanced past the value, so the loop does not read the
            // value as an option.
            if (hasInlineValue) {
                *out = value;
                return true;
            }
            if (i + 1 >= arguments.size())
                return false;
            *out = arguments[++i];
            return true;
        };
        QString v;

        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            // Parsing goes on after help, so a later bad option still fails; only the endpoint
            // check at the end is skipped.
            o.help = true;
        } else if (arg == QLatin1String("--tcp")) {
            if (!take(&v))
                return fail(QStringLiteral("--tcp needs an address, for example --tcp 127.0.0.5"));
            o.tcpAddress = QHostAddress(v);
            o.tcp = true;
            // QHostAddress gives a null address for host names such as localhost, so only numeric
            // addresses pass. tcp is set before these checks, but a failure discards o.
            if (o.tcpAddress.isNull())
                return fail(QStringLiteral("--tcp: \"%1\" is not an IP address").arg(v));
            if (!o.tcpAddress.isLoopback())
                return fail(QStringLiteral("--tcp: %1 is not a loopback address (127.x.x.x)").arg(v));
        } else if (arg == QLatin1String("--port")) {
            // number() allows hex here, so "--port 0x1F40" gives 8000.
            const std::optional<int> n = take(&v) ? number(v) : std::nullopt;
            if (!n || *n < 1 || *n > 65535)
                return fail(QStringLiteral("--port needs a port number 1-65535"));
            o.port = quint16(*n);
        } else if (arg == QLatin1String("--no-tcp")) {
            o.tcp = false;
        } else if (arg == QLatin1String("--serial")) {
            o.serial = true;
            // The name is optional: the next argument is taken as the name only if it does not
            // start with '-', so "--serial --baud 57600" leaves serialName as it was.
            if (hasInlineValue)
                o.serialName = value;
            else if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1Char('-')))
                o.serialName = arguments[++i];
        } else if (arg == QLatin1String("--baud")) {
            if (!take(&v))
                return fail(QStringLiteral("--baud needs 57600, 115200 or auto"));
            // "auto" is stored as baud 0; any text other than the two listed rates fails.
            if (v == QLatin1String("auto"))
                o.baud = 0;
            else if (v == QLatin1String("57600") || v == QLatin1String("115200"))
                o.baud = v.toInt();
            else
                return fail(QStringLiteral("--baud: \"%1\" is not 57600, 115200 or auto").arg(v));
        } else if (arg == QLatin1String("--device-type")) {
            const std::optional<int> n = take(&v) ? number(v) : std::nullopt;
            if (!n || *n < 0 || *n > MaxByteAnswer)
                return fail(QStringLiteral("--device-type needs a number 0-254 (decimal or 0x hex)"));
            o.deviceType = *n;
        } else if (arg == QLatin1String("--size")) {
            // Each side is one or two decimal digits and is not read through number(). "0x8"
            // matches as 0 inputs and 8 outputs and then fails the range check, while "100x1"
            // fails the pattern.
            static const QRegularExpression re(QStringLiteral("^(\\d{1,2})x(\\d{1,2})$"));
            const QRegularExpressionMatch m = take(&v) ? re.match(v) : QRegularExpressionMatch();
            if (!m.hasMatch())
                return fail(QStringLiteral("--size needs INPUTSxOUTPUTS, for example 8x8"));
            o.inputs = m.captured(1).toInt();
            o.outputs = m.captured(2).toInt();
            if (o.inputs < 1 || o.outputs < 1 || o.inputs > DeviceModel::MaxPorts || o.outputs > DeviceModel::MaxPorts)
                return fail(QStringLiteral("--size: 1 to %1 inputs and outputs").arg(DeviceModel::MaxPorts));
        } else if (arg == QLatin1String("--version")) {
            static const QRegularExpression re(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})$"));
            const QRegularExpressionMatch m = take(&v) ? re.match(v) : QRegularExpressionMatch();
            // The minor part is read as a number, so "1.05" and "1.5" both give minor 5. The major
            // is capped at MaxByteAnswer and the minor at 255.
            if (!m.hasMatch() || m.captured(1).toInt() > MaxByteAnswer || m.captured(2).toInt() > 255)
                return fail(QStringLiteral("--version needs MAJOR.MINOR, major 0-254, minor 0-255, for example 1.05"));
            o.versionMajor = m.captured(1).toInt();
            o.versionMinor = m.captured(2).toInt();
            // Recorded so applyTo can tell SimUnit::apply that the version came from the command
            // line.
            o.versionGiven = true;
        } else if (arg == QLatin1String("--power")) {
            // Only the exact lowercase words are accepted.
            if (!take(&v) || (v != QLatin1String("on") && v != QLatin1String("off")))
                return fail(QStringLiteral("--power needs on or off"));
            o.power = v == QLatin1String("on");
        } else if (arg == QLatin1String("--fault")) {
            if (!take(&v))
                return fail(QStringLiteral("--fault needs a fault, for example --fault silence:3@10.01"));
            QString why;
            // Fault::parse supplies its own message, which is passed through unchanged.
            const std::optional<Fault> f = Fault::parse(v, &why);
            if (!f)
                return fail(why);
            // Repeated --fault options add up in order, and applyTo adds them to the matrix in
            // that order.
            o.faults.append(*f);
        } else if (arg == QLatin1String("--drop") || arg == QLatin1String("--corrupt")
                   || arg == QLatin1String("--decline")) {
            // One branch serves all three options; the option name then picks which of the three
            // rates receives the value.
            const std::optional<double> rate = take(&v) ? RandomFaults::parseRate(v) : std::nullopt;
            // QString::arg fills both %1 places with the option name.
            if (!rate)
                return fail(QStringLiteral("%1 needs a percentage 0-100, for example %1 5").arg(arg));
            (arg == QLatin1String("--drop")      ? o.randomRates.drop
             : arg == QLatin1String("--corrupt") ? o.randomRates.corrupt
                                                 : o.randomRates.decline) = *rate;
        } else if (arg == QLatin1String("--seed")) {
            bool ok = false;
            // toUInt reads decimal and sets ok to false for text that does not fit an unsigned
            // int; zero is rejected as well.
            const uint n = take(&v) ? v.toUInt(&ok) : 0;
            if (!ok || n == 0)
                return fail(QStringLiteral("--seed needs a whole number 1-4294967295"));
            o.seed = n;
        } else if (arg == QLatin1String("--unit")) {
            if (!take(&v) || v.isEmpty())
                return fail(QStringLiteral("--unit needs a unit file (JSON; see --help)"));
            QString why;
            // The unit file is read now, so a missing or malformed file fails parsing at once with
            // SimUnit::load's message; unitFile is set only on success.
            o.unit = SimUnit::load(v, &why);
            if (!o.unit)
                return fail(why);
            o.unitFile = v;
        } else if (arg == QLatin1String("--dump")) {
            if (!take(&v) || v.isEmpty())
                return fail(QStringLiteral("--dump needs a file name"));
            o.dumpFile = v;
        } else if (arg == QLatin1String("--reboot-ms")) {
            const std::optional<int> n = take(&v) ? number(v) : std::nullopt;
            // Zero is accepted; applyTo replaces the model's outage only when this option was
            // given.
            if (!n || *n < 0 || *n > MaxOutageMs)
                return fail(QStringLiteral("--reboot-ms needs milliseconds, 0-%1").arg(MaxOutageMs));
            o.rebootMs = *n;
        } else if (arg == QLatin1String("--no-module")) {
            o.module = false;
        } else if (arg == QLatin1String("--mac")) {
            std::array<quint8, 6> mac{};
            // mac starts zeroed and is copied into the options only when parseMac succeeds.
            if (!take(&v) || !NetModule::parseMac(v, &mac))
                return fail(QStringLiteral("--mac needs six hex bytes joined by \"-\", for example 18-98-66-00-0C-05"));
            o.moduleMac = mac;
        } else if (arg == QLatin1String("--module-tag")) {
            if (!take(&v))
                return fail(QStringLiteral("--module-tag needs a text"));
            const QByteArray tag = v.toLatin1();
            // The limit counts Latin-1 bytes. A NUL byte is refused, and an empty tag passes.
            if (tag.size() > NetModule::TagLength || tag.contains('\0'))
                return fail(QStringLiteral("--module-tag: at most %1 characters").arg(NetModule::TagLength));
            o.moduleTag = tag;
        } else if (arg == QLatin1String("--module-version")) {
            static const QRegularExpression re(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})$"));
            const QRegularExpressionMatch m = take(&v) ? re.match(v) : QRegularExpressionMatch();
            // Unlike --version, both parts here may reach 255.
            if (!m.hasMatch() || m.captured(1).toInt() > 255 || m.captured(2).toInt() > 255)
                return fail(QStringLiteral("--module-version needs MAJOR.MINOR, each 0-255, for example 1.02"));
            o.moduleMajor = m.captured(1).toInt();
            o.moduleMinor = m.captured(2).toInt();
        } else if (arg == QLatin1String("--module-fault")) {
            if (!take(&v))
                return fail(QStringLiteral("--module-fault needs a fault, for example --module-fault late=500@search"));
            QString why;
            const std::optional<ModuleFault> f = ModuleFault::parse(v, &why);
            if (!f)
                return fail(why);
            // Module faults accumulate like --fault, and applyTo adds them in order.
            o.moduleFaults.append(*f);
        } else if (arg == QLatin1String("--log")) {
            if (!take(&v) || v.isEmpty())
                return fail(QStringLiteral("--log needs a file name"));
            o.logFile = v;
        } else if (arg == QLatin1String("--quiet")) {
            o.quiet = true;
        } else if (arg == QLatin1String("--no-console")) {
            o.console = false;
        } else {
            // The message shows the argument as typed, including any =value part.
            return fail(QStringLiteral("unknown option \"%1\" (see --help)").arg(arguments[i]));
        }
        // Runs after the branch has acted, so "--quiet=yes" sets quiet and then fails here.
        // Options with a value, and --serial, take an inline value without this error.
        if (hasInlineValue && (arg == QLatin1String("--no-tcp") || arg == QLatin1String("--no-module") || arg == QLatin1String("--quiet")
                               || arg == QLatin1String("--no-console") || arg == QLatin1String("--help")))
            return fail(QStringLiteral("%1 takes no value").arg(arg));
    }
    // At least one endpoint must remain unless help was asked for. "--no-tcp --tcp ADDRESS"
    // passes, since the later --tcp sets tcp again.
    if (!o.help && !o.tcp && !o.serial)
        return fail(QStringLiteral("--no-tcp without --serial leaves nothing to listen on"));
    return o;
}

void SimOptions::applyTo(VirtualMatrix &sim) const
{
    DeviceModel &m = sim.model();
    // The size goes first; the device fields and the unit file are applied on top of it.
    m.setSize(inputs, outputs);
    // The device type is written only when given. Both version parts and power are always written,
    // so the option defaults replace the model's values.
    if (deviceType)
        m.deviceType = quint8(*deviceType);
    m.versionMajor = quint8(versionMajor);
    m.versionMinor = quint8(versionMinor);
    m.power = power;
    // The unit is applied after the command-line type, version and power, and versionGiven tells
    // it whether the version was set explicitly.
    if (unit)
        SimUnit::apply(*unit, m, versionGiven);
    if (rebootMs)
        m.rebootOutageMs = *rebootMs;
    // Faults are added to the matrix's lists; whatever those lists already hold is not cleared
    // here.
    for (const Fault &f : faults)
        sim.faults().add(f);
    // Rates and seed are passed together even when no random option was given.
    sim.randomFaults().set(randomRates, seed);
    sim.setBaud(baud);
    NetModule &module = sim.module();
    if (moduleMac) {
        module.mac = *moduleMac;
        // Marks the MAC as set from the command line; without --mac the module's mac field is not
        // touched here.
        sim.moduleMacSet = true;
    }
    if (moduleTag)
        module.tag = *moduleTag;
    // The module version parts are always written, like the device version.
    module.versionMajor = quint8(moduleMajor);
    module.versionMinor = quint8(moduleMinor);
    for (const ModuleFault &f : moduleFaults)
        sim.moduleFaults().add(f);
}

QString SimOptions::helpText()
{
    // The raw string holds one %1, filled with the virtual port folder. The unit schema and dump
    // format texts are appended after arg(), so their text is not searched for placeholders.
    return QStringLiteral(R"(Usage: matrixsim [options]

A virtual 8x8 matrix switch: it answers the tool's frames over TCP and over a
serial line, keeps power, device information, EDIDs, boards and received
firmware images, and misbehaves on demand. Every frame it receives is printed
as one line of hex.

Endpoints:
  --tcp ADDRESS        listen on this loopback address (default 127.0.0.1)
  --port N             TCP port (default 8000)
  --no-tcp             no TCP endpoint
  --serial [NAME]      open a serial line on a pseudo-terminal, published as
                       NAME (default: the first free ttyVM<n>) in
                       %1
                       so that the tool lists it among the serial ports
  --baud RATE          serial line rate: 57600, 115200 or auto (default auto:
                       follow the rate the tool sets). Bytes move no faster
                       than the line carries them (10 bits a byte); at a fixed
                       rate a tool at another rate is line noise

Device:
  --device-type N      device type byte, 0-254, decimal or 0x hex (default 8;
                       174 = 0xAE is the one type the tool shows by name)
  --size IxO           inputs x outputs (default 8x8)
  --version M.N        firmware version, minor as the tool shows it with two
                       digits: 1.05 is major 1, minor 5 (default 1.05)
  --power on|off       power state at start (default on)
  --reboot-ms MS       silence after a reboot command, a slave reset or a
                       main-board firmware part (default 2000)

Faults (repeatable; each hits the next COUNT frames that match):
  --fault KIND[=VALUE][:COUNT][@GG.CC][#CHUNK]
      KIND      silence      no reply (the frame is not acted on)
                checksum     reply with a wrong frame checksum
                refuse       reply with status FF (the frame is not acted on)
                echo         reply echoing the wrong command byte
                delay=MS     reply after MS milliseconds
                disconnect   drop the TCP connection / hang up the serial line
                decline      reply with status 44 (firmware part or chunk
                             declined; the frame is not acted on)
                corrupt      data reply with a wrong data checksum (block reads)
                truncate[=N] send only the first N bytes of the reply
                             (default half of it)
                reboot[=MS]  answer, then stay silent MS ms (default --reboot-ms)
                lose         act on the frame, but its reply is lost on the way
      COUNT     how many frames (default 1), or "always"
      @GG.CC    only frames of this group and command, in hex (default any)
      #CHUNK    only this chunk of a block transfer, counted from 0 (firmware
                chunks by their index word, EDID and board-information chunks
                in order, read requests by the chunk they ask for)

Unit:
  --unit FILE          the boards of the unit, from a JSON file (below);
                       default: main board, slave, IR matrix, front panel and
                       IDIR boards, one input card per input and one output
                       card per output
  --dump FILE          at exit, write every board with the last image and
                       board-information block it received, and every image
                       and block received in order (JSON, below)

Faults by chance (for long runs; planned faults above take precedence):
  --drop PCT           lose PCT % of frames: the request (not acted on) or the
                       reply (acted on), evenly
  --corrupt PCT        garble PCT % of frames: one byte of the request (data
                       frames: the device's data check refuses it; command
                       frames: no frame is heard) or of the reply
  --decline PCT        answer PCT % of firmware-part chunks with 44
  --seed N             seed of the draw (default: drawn and printed), so that a
                       run repeats exactly

Network module (answers the search on UDP 30600 and configuration on 30601 at
the TCP address, and module frames over TCP and the serial line; a
configuration to another loopback address moves the TCP and UDP endpoints):
  --no-module          no UDP endpoint (module frames are still answered)
  --mac MAC            the module's MAC (default 18-98-66 and the last three
                       bytes of the TCP address)
  --module-tag TEXT    the module's name, at most 32 characters (default
                       "TCP Module")
  --module-version M.N the module's firmware version (default 1.02)
  --module-fault KIND[=VALUE][:COUNT][@search|@config|@frame]
      KIND      silence      no answer
                late=MS      answer after MS milliseconds
                twice        answer two times
                conflict     configuration answered 0x20 (address conflict)
                fail         configuration answered 0x10 (failed)
                records=N    search: N records in one datagram (this module
                             and N-1 neighbours); configuration: N-1 records
                             still marked 0xFF before the answer
                checksum     frame or configuration answer with a wrong sum
                refuse       frame answered with 0xFF in its receive status
      COUNT     how many exchanges (default 1), or "always"
  Broadcasts reach the module only inside a private network namespace; on
  this machine search it with a directed search (matrixcli search --to ADDR).

Output:
  --log FILE           also write every received frame to FILE
  --quiet              do not print frames on standard output
  --no-console         do not read commands from standard input
  -h, --help           this text

Console (type on standard input): help, status, power on|off, fault FAULT,
faults, faults clear, random [drop=PCT] [corrupt=PCT] [decline=PCT] [seed=N],
random off, boards, unit FILE, dump FILE, received [clear], log [N], clear,
reboot [MS], route OUT IN, hangup, quit; module, module fault FAULT, module
faults [clear].

State: besides power, EDIDs and boards, the matrix keeps its routes, the
switches (IR, keys, beeper, APM), power over HDBaseT, per-port input
and output settings, IR and RS-232 routes, multi-view and video-wall settings
and borders. Every set is checked and every read-back answered from what it
holds; "status" on the console shows them. All start at the device's defaults.

Examples:
  matrixsim                                   TCP on 127.0.0.1:8000
  matrixsim --tcp 127.0.0.5 --serial          TCP on 127.0.0.5 and a serial line
  matrixsim --no-tcp --serial ttyVM7 --baud 115200
  matrixsim --fault silence:3@10.01           ignore the next three power queries
  matrixsim --fault delay=500@01.03           answer the version query late
  matrixsim --fault decline@20.02#2           decline chunk 2 of a firmware part
  matrixsim --fault corrupt:always@03.05      every EDID data reply corrupted
  matrixsim --power off --version 2.13 --device-type 0xAE
  matrixsim --tcp 127.0.0.7 --module-tag "Hall A" --module-fault conflict@config
  matrixsim --unit wrong-socket.json --dump held.json
  matrixsim --drop 5 --corrupt 2 --decline 1 --seed 7

)")
               .arg(Constants::virtualPortFolder())
         + SimUnit::schemaText() + QLatin1Char('\n') + SimUnit::dumpFormatText();
}
