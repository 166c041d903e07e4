#pragma once

#include "commandchannel.h"

#include <QString>
#include <optional>

// The status and power exchanges of the General page, shared with the command
// line so that both send exactly the same frames.
namespace DeviceQueries {

enum class Power { On, Off, NoReply };

struct DeviceInfo {
    quint8 type = 0;
    quint8 inputs = 0;
    quint8 outputs = 0;
    quint8 major = 0;
    quint8 minor = 0;
};

// Work mode values; 255 when not determined.
constexpr int WorkModeUnknown = 255;

Power queryPower(CommandChannel &channel);
// Sends the switch; true when the matrix acknowledged it.
bool switchPower(CommandChannel &channel, bool on);
// The three device-information blocks; nothing unless all three arrived.
std::optional<DeviceInfo> readDeviceInfo(CommandChannel &channel);
int queryWorkMode(CommandChannel &channel);

// "Device: Matrix, 8x8" (or "Device: Vantro-Matrix") and "Version: 1.05".
QString deviceText(const DeviceInfo &info);
QString versionText(const DeviceInfo &info);

} // namespace DeviceQueries
