/*
 * Runs the matrix status queries over a CommandChannel and turns reply values into power state,
 * device info, work mode and display text. Each failed reply, seen as done unset, maps to NoReply,
 * an empty optional or WorkModeUnknown.
 */
#include "devicequeries.h"

#include "textutil.h"

namespace DeviceQueries {

namespace {
constexpr quint8 VantroDeviceType = 0xAE;
constexpr quint8 PowerOnByte = 0xFF;
constexpr quint16 QueryAll = 0x00FE;
} // namespace

Power queryPower(CommandChannel &channel)
{
    // Uses SendCommand rather than SendPoweredCommand, because the powered variant is refused
    // while the matrix is known to be off, and the power state must still be readable then.
    const ReplyRecord r = channel.SendCommand(QString::fromLatin1(ProgressText::GettingPower), CmdGetPower,
                                              PowerParams::Query, 0, PowerParams::Key3, PowerParams::Key4);
    if (!r.done)
        return Power::NoReply;
    // Only 0xFF at position 6 counts as on; any other value is reported as Off.
    return r.at(6) == PowerOnByte ? Power::On : Power::Off;
}

bool switchPower(CommandChannel &channel, bool on)
{
    return channel
        .SendCommand(QString::fromLatin1(on ? ProgressText::PowerBooting : ProgressText::PowerOff), CmdSetPower,
                     on ? PowerParams::On : PowerParams::Off, 0, PowerParams::Key3, PowerParams::Key4)
        .done;
}

std::optional<DeviceInfo> readDeviceInfo(CommandChannel &channel)
{
    const QString progress = QString::fromLatin1(ProgressText::GettingDeviceInfo);
    // The three info commands run in order, and the first failure returns nullopt, so a partly
    // filled DeviceInfo is never returned.
    const ReplyRecord type = channel.SendPoweredCommand(progress, CmdGetDeviceInfo1, QueryAll);
    if (!type.done)
        return std::nullopt;
    const ReplyRecord size = channel.SendPoweredCommand(progress, CmdGetDeviceInfo2, QueryAll);
    if (!size.done)
        return std::nullopt;
    const ReplyRecord version = channel.SendPoweredCommand(progress, CmdGetDeviceInfo3, QueryAll);
    if (!version.done)
        return std::nullopt;
    DeviceInfo info;
    info.type = type.at(4);
    info.inputs = size.at(4);
    info.outputs = size.at(6);
    info.major = version.at(4);
    info.minor = version.at(6);
    return info;
}

int queryWorkMode(CommandChannel &channel)
{
    const ReplyRecord r = channel.SendCommand(QString::fromLatin1(ProgressText::GetWorkMode), CmdGetWorkMode);
    if (!r.done)
        return WorkModeUnknown;
    const int mode = r.word(1);
    // Modes 0 to 2 pass through unchanged; a reply word of 3 or higher yields WorkModeUnknown.
    return mode <= 2 ? mode : WorkModeUnknown;
}

QString deviceText(const DeviceInfo &info)
{
    if (info.type == VantroDeviceType)
        return QStringLiteral("Device: Vantro-Matrix");
    // For example, 8 inputs and 4 outputs give "Device: Matrix, 8x4".
    return QStringLiteral("Device: Matrix, %1x%2").arg(info.inputs).arg(info.outputs);
}

QString versionText(const DeviceInfo &info)
{
    return QStringLiteral("Version: ") + TextUtil::versionText(info.major, info.minor);
}

} // namespace DeviceQueries
