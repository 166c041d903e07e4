// Power, device information, the work-mode query and the reboot command.
#include "handlers.h"
#include "simcatalogue.h"

using namespace SimCatalogue;

namespace {

// The power commands only count with their two key words.
constexpr quint16 PowerKey3 = 0xD22D;
constexpr quint16 PowerKey4 = 0x2ED3;
constexpr quint16 PowerOnWord = 0x000F;
constexpr quint16 PowerOffWord = 0x00F0;
constexpr quint8 PowerOnByte = 0xFF;
constexpr quint16 RebootWord = 0x000F;

// Both key words must match exactly; any other p3 or p4 makes the callers refuse.
bool powerKeysOk(const Request &r)
{
    return r.header.p3 == PowerKey3 && r.header.p4 == PowerKey4;
}

Outcome getPower(HandlerContext &c, const Request &r)
{
    if (!powerKeysOk(r))
        return Outcome::refused(r, QStringLiteral("power query without its key words"));
    // Three data bytes are sent; the third is 0xFF while the model is powered and 0x00 otherwise.
    return Outcome::answer(r, {0x00, 0x00, c.model.power ? PowerOnByte : quint8(0x00)});
}

Outcome setPower(HandlerContext &c, const Request &r)
{
    if (!powerKeysOk(r))
        return Outcome::refused(r, QStringLiteral("power switch without its key words"));
    // p1 = 0x000F switches on and 0x00F0 switches off; any other value is refused and leaves the
    // power flag unchanged.
    if (r.header.p1 == PowerOnWord)
        c.model.power = true;
    else if (r.header.p1 == PowerOffWord)
        c.model.power = false;
    else
        return Outcome::refused(r, QStringLiteral("power switch with p1 neither on nor off"));
    return Outcome::accepted(r, c.model.power ? QStringLiteral("power on") : QStringLiteral("power off"));
}

Outcome deviceInfo1(HandlerContext &c, const Request &r)
{
    return Outcome::answer(r, {c.model.deviceType});
}

Outcome deviceInfo2(HandlerContext &c, const Request &r)
{
    // Each port count is cut to its low byte; the middle byte is always zero.
    return Outcome::answer(r, {quint8(c.model.inputs), 0x00, quint8(c.model.outputs)});
}

Outcome deviceInfo3(HandlerContext &c, const Request &r)
{
    return Outcome::answer(r, {c.model.versionMajor, 0x00, c.model.versionMinor});
}

Outcome getWorkMode(HandlerContext &c, const Request &r)
{
    // The 16-bit work mode goes out low byte first; for example 0x0102 is sent as 0x02, 0x01.
    return Outcome::answer(r, {quint8(c.model.workMode & 0xFF), quint8(c.model.workMode >> 8)});
}

Outcome rebootSystem(HandlerContext &c, const Request &r)
{
    // Only p1 = 0x000F is accepted; the acceptance carries the model's outage length in rebootMs.
    if (r.header.p1 != RebootWord)
        return Outcome::refused(r, QStringLiteral("reboot without p1 = 000F"));
    Outcome o = Outcome::accepted(r, QStringLiteral("rebooting"));
    o.rebootMs = c.model.rebootOutageMs;
    return o;
}

} // namespace

void addDeviceHandlers(HandlerTable &table)
{
    // Each command code is bound to one handler, and these handlers keep no state of their own
    // outside the model.
    table.add(CmdGetPower, getPower);
    table.add(CmdSetPower, setPower);
    table.add(CmdGetDeviceInfo1, deviceInfo1);
    table.add(CmdGetDeviceInfo2, deviceInfo2);
    table.add(CmdGetDeviceInfo3, deviceInfo3);
    table.add(CmdGetWorkMode, getWorkMode);
    table.add(CmdRebootSystem, rebootSystem);
}
