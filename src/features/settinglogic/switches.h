#pragma once

#include "commandchannel.h"

#include <QString>
#include <array>
#include <optional>

// The matrix's on/off switches (IR control, front-panel keys, beeper, APM) and
// power over HDBaseT for the remote transmitters and receivers. Every command
// goes through SendPoweredCommand.
namespace Switches {

enum class Switch { Ir, Keys, Beeper, Apm };

// The order in which the Advanced page reads the switches back.
inline constexpr std::array<Switch, 4> RefreshOrder{Switch::Ir, Switch::Keys, Switch::Apm, Switch::Beeper};

inline constexpr quint16 OnValue = 0x000F;  // ON, Enable, Unlock
inline constexpr quint16 OffValue = 0x00F0; // OFF, Disable, Lock
inline constexpr quint16 QueryValue = 0x00FE;
inline constexpr quint8 OnByte = 0xFF;      // low byte of reply p2 when on

// "Disable IR control ...", "Unlock Keys on panel ...", "Set APM ON ...".
QString setProgress(Switch s, bool on);
QString getProgress(Switch s);

// True when the matrix acknowledged the switch.
bool setSwitch(CommandChannel &channel, Switch s, bool on);
// The state read back; nothing when the reply did not come.
std::optional<bool> readSwitch(CommandChannel &channel, Switch s);
// ON exactly when the low byte of reply p2 is 0xFF.
bool stateFromReply(const ReplyRecord &reply);

// Power over HDBaseT. A POH word carries 0x08 in its high byte and one bit per
// port in its low byte (port 1 is bit 0).
inline constexpr int PohPorts = 8;
inline constexpr quint16 PohWordBase = 0x0800;

enum class PohSide { Tx, Rx };

// The word for eight port states, built port by port as the page builds it.
quint16 pohWord(const std::array<bool, PohPorts> &on);
std::array<bool, PohPorts> pohPorts(quint8 mask);

struct PohMasks {
    quint8 tx = 0;
    quint8 rx = 0;
};

QString pohSetProgress(PohSide side);
// Sends one side's word (TX in p2, RX in p3, the other words 0).
bool setPoh(CommandChannel &channel, PohSide side, quint16 word);
// Both masks; nothing when the reply did not come.
std::optional<PohMasks> readPoh(CommandChannel &channel);

} // namespace Switches
