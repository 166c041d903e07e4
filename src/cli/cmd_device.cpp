/*
 * Implements the status and power commands over a CliSession. Each reads the power state first and
 * stores it in the session's powerOn. Each prints the device and version lines only while the
 * matrix is on. Returns 0 when done, 1 on failure and 2 on bad arguments.
 */
#include "cmd_device.h"

#include "clisession.h"
#include "devicequeries.h"

namespace {

using DeviceQueries::Power;

// Prints the device and version lines; false when a block did not arrive.
bool printDeviceInfo(CliSession &s)
{
    const auto info = DeviceQueries::readDeviceInfo(s);
    if (!info)
        return false;
    s.out << DeviceQueries::deviceText(*info) << Qt::endl;
    s.out << DeviceQueries::versionText(*info) << Qt::endl;
    return true;
}

} // namespace

int runStatus(CliSession &s, const QStringList &args)
{
    if (!args.isEmpty()) {
        s.err << "status takes no arguments" << Qt::endl;
        return 2;
    }
    const Power power = DeviceQueries::queryPower(s);
    if (power == Power::NoReply)
        return s.fail(QStringLiteral("No reply to the power query"));
    // Kept in the session, where SendPoweredCommand checks it.
    s.powerOn = power == Power::On;
    s.out << (s.powerOn ? "Power: On" : "Power: Off") << Qt::endl;
    // A matrix that is off still gives a successful status; only the power line is printed.
    if (!s.powerOn)
        return 0;
    return printDeviceInfo(s) ? 0 : s.fail(QStringLiteral("No device information"));
}

int runPower(CliSession &s, const QStringList &args)
{
    // Exactly one argument, on or off; anything else is a usage error with status 2.
    if (args.size() != 1 || (args[0] != QLatin1String("on") && args[0] != QLatin1String("off"))) {
        s.err << "usage: power on|off" << Qt::endl;
        return 2;
    }
    const bool wanted = args[0] == QLatin1String("on");
    Power power = DeviceQueries::queryPower(s);
    if (power == Power::NoReply)
        return s.fail(QStringLiteral("No reply to the power query"));
    // The power button toggles; asked for a state, switch only when needed.
    if ((power == Power::On) != wanted) {
        if (!DeviceQueries::switchPower(s, wanted))
            return s.fail(QStringLiteral("The power switch was not acknowledged"));
        // Read again rather than assumed, so a switch that was acknowledged but not carried out
        // ends with status 1 below.
        power = DeviceQueries::queryPower(s);
        if (power == Power::NoReply)
            return s.fail(QStringLiteral("No reply to the power query"));
    }
    s.powerOn = power == Power::On;
    s.out << (s.powerOn ? "Matrix Power On" : "Matrix Power Off") << Qt::endl;
    if (s.powerOn != wanted) {
        s.err << "The matrix did not switch " << args[0] << Qt::endl;
        return 1;
    }
    if (s.powerOn) {
        // As after the power button: the status is read again.
        const Power again = DeviceQueries::queryPower(s);
        if (again == Power::NoReply)
            return s.fail(QStringLiteral("No reply to the power query"));
        s.out << "Power: On" << Qt::endl;
        if (!printDeviceInfo(s))
            return s.fail(QStringLiteral("No device information"));
    }
    return 0;
}
