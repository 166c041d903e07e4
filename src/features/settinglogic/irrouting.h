#pragma once

#include "commandchannel.h"

#include <QStringList>
#include <optional>

// IR and RS-232 routing between the matrix's local ports and the remote
// HDBaseT transmitters and receivers. Sets go through SendPoweredCommand,
// read-backs through SendCommand.
namespace IrRouting {

inline constexpr int Ports = 8;

// Which local IR input drives a remote receiver's IR output (1..8).
QStringList rxIrItems(); // "Local IR In 1" .. "Local IR In 8"
bool setRxIrSource(CommandChannel &channel, int receiver, int localInput);
std::optional<quint16> readRxIrSource(CommandChannel &channel, int receiver);

// "Global All IR In goes to" and "Global All IR Out comes from": three port
// masks (bit x-1 for port x) and, for IR Out, the loop from IR In.
struct GlobalIr {
    quint8 tx = 0xFF;
    quint8 local = 0xFF;
    quint8 rx = 0xFF;
    bool loop = true;
    bool operator==(const GlobalIr &) const = default;
};
inline constexpr quint8 AllPorts = 0xFF;
// On the wire a mask travels in the high byte of its word.
inline constexpr quint16 maskWord(quint8 mask) { return quint16(mask << 8); }
inline constexpr quint16 LoopWord = 0x0100;

enum class Direction { In, Out };
bool setGlobalIr(CommandChannel &channel, Direction d, const GlobalIr &routes);
// The loop flag is read only for IR Out.
std::optional<GlobalIr> readGlobalIr(CommandChannel &channel, Direction d);

// RS-232: ports 1..8 are the local ports, 9 the global route. Item 0 is
// "Matrix only" (global) or "Not Connect" (local), 1..8 the remote
// transmitters, 9..16 the remote receivers.
inline constexpr int Rs232Global = 9;
inline constexpr int Rs232Items = 17;
QStringList rs232Items(bool global);
bool setRs232(CommandChannel &channel, int port, int item);
std::optional<quint16> readRs232(CommandChannel &channel, int port);

} // namespace IrRouting
