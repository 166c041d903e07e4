/*
 * Defines the matrix command catalogue as compile-time pairs of a group byte and a command byte,
 * along with fixed power parameter words and shared progress strings. Procedures pass a
 * CommandCode to the CommandChannel overloads, which split it into group and command bytes for the
 * raw overload, followed by up to four 16-bit parameters. Related commands share one group byte,
 * so the same command byte recurs across groups and only the pair identifies a command.
 */
#pragma once

#include <QtGlobal>

// The command catalogue of the matrix: group byte and command byte.
struct CommandCode {
    // Selects the command family; each block below uses a single value here.
    quint8 group;
    quint8 command;
    // The defaulted comparison checks both bytes, so CmdGetDeviceInfo1 {0x01,0x01} and CmdGetRoute
    // {0x02,0x01}, which share a command byte, compare unequal.
    constexpr bool operator==(const CommandCode &) const = default;
};

// Device information and front-panel switches.
inline constexpr CommandCode CmdGetDeviceInfo1{0x01, 0x01};
inline constexpr CommandCode CmdGetDeviceInfo2{0x01, 0x02};
inline constexpr CommandCode CmdGetDeviceInfo3{0x01, 0x03};
inline constexpr CommandCode CmdGetOutputHdmiLink{0x01, 0x05};
inline constexpr CommandCode CmdGetOutputHdbtLink{0x01, 0x09};
// From here to CmdSetKeyLock each setting has its getter on an even command byte and its setter on
// the next odd one, for example 0x0A and 0x0B.
inline constexpr CommandCode CmdGetApm{0x01, 0x0A};
inline constexpr CommandCode CmdSetApm{0x01, 0x0B};
inline constexpr CommandCode CmdGetBeeper{0x01, 0x0C};
inline constexpr CommandCode CmdSetBeeper{0x01, 0x0D};
inline constexpr CommandCode CmdGetKeyLock{0x01, 0x0E};
inline constexpr CommandCode CmdSetKeyLock{0x01, 0x0F};
// Routing.
inline constexpr CommandCode CmdGetRoute{0x02, 0x01};
inline constexpr CommandCode CmdSetRoute{0x02, 0x03};
// EDID.
inline constexpr CommandCode CmdSetEdidModeAll{0x03, 0x01};
inline constexpr CommandCode CmdSetEdidModeInput{0x03, 0x02};
inline constexpr CommandCode CmdCopyEdidToAll{0x03, 0x03};
inline constexpr CommandCode CmdCopyEdidToInput{0x03, 0x04};
inline constexpr CommandCode CmdReadEdidData{0x03, 0x05};
inline constexpr CommandCode CmdWriteEdidAll{0x03, 0x06};
inline constexpr CommandCode CmdWriteEdid{0x03, 0x07};
inline constexpr CommandCode CmdEdidWriteGuard{0x03, 0x08};
inline constexpr CommandCode CmdSetDefaultEdidAll{0x03, 0x09};
inline constexpr CommandCode CmdSetDefaultEdidInput{0x03, 0x0A};
inline constexpr CommandCode CmdSetOutputEdidSource{0x03, 0x0C};
inline constexpr CommandCode CmdGetOutputEdidSource{0x03, 0x0D};
// IR.
inline constexpr CommandCode CmdSetIr{0x04, 0x03};
inline constexpr CommandCode CmdGetIr{0x04, 0x04};
inline constexpr CommandCode CmdSetRxIrSource{0x04, 0x05};
inline constexpr CommandCode CmdGetRxIrSource{0x04, 0x06};
inline constexpr CommandCode CmdSetAllIrIn{0x04, 0x07};
inline constexpr CommandCode CmdGetAllIrIn{0x04, 0x08};
inline constexpr CommandCode CmdSetAllIrOut{0x04, 0x09};
inline constexpr CommandCode CmdGetAllIrOut{0x04, 0x0A};
// RS-232.
inline constexpr CommandCode CmdSetRs232Route{0x05, 0x01};
inline constexpr CommandCode CmdGetRs232Route{0x05, 0x02};
// Audio.
inline constexpr CommandCode CmdSetOutputAudio{0x06, 0x01};
inline constexpr CommandCode CmdGetOutputAudio{0x06, 0x02};
inline constexpr CommandCode CmdSetAudioDelay{0x06, 0x03};
inline constexpr CommandCode CmdGetAudioDelay{0x06, 0x04};
inline constexpr CommandCode CmdSetInputAudio{0x06, 0x05};
inline constexpr CommandCode CmdGetInputAudio{0x06, 0x06};
// Video.
inline constexpr CommandCode CmdSetVideoSource{0x07, 0x01};
inline constexpr CommandCode CmdGetVideoSource{0x07, 0x02};
// Power.
inline constexpr CommandCode CmdGetPower{0x10, 0x01};
inline constexpr CommandCode CmdSetPower{0x10, 0x02};
inline constexpr CommandCode CmdSetPoh{0x10, 0x03};
inline constexpr CommandCode CmdGetPoh{0x10, 0x04};
// Firmware and board information.
inline constexpr CommandCode CmdFirmwarePartErase{0x20, 0x01};
inline constexpr CommandCode CmdFirmwarePartWrite{0x20, 0x02};
inline constexpr CommandCode CmdReadBootCodeInfo{0x20, 0x06};
inline constexpr CommandCode CmdSendBoardInfoExt{0x20, 0x07};
inline constexpr CommandCode CmdGetBoardInfoExt{0x20, 0x08};
inline constexpr CommandCode CmdResetAllSlaveMcu{0x20, 0x09};
// Work mode, multi-view and video wall.
inline constexpr CommandCode CmdSetLayout{0x60, 0x01};
inline constexpr CommandCode CmdGetWorkMode{0x60, 0x02};
inline constexpr CommandCode CmdSetVideoWallSource{0x60, 0x03};
inline constexpr CommandCode CmdGetVideoWall{0x60, 0x04};
inline constexpr CommandCode CmdSetMultiViewAudio{0x60, 0x05};
inline constexpr CommandCode CmdGetMultiViewA{0x60, 0x06};
inline constexpr CommandCode CmdSetMultiViewMain{0x60, 0x07};
inline constexpr CommandCode CmdGetMultiViewB{0x60, 0x08};
inline constexpr CommandCode CmdSetVideoWallBorder{0x60, 0x09};
inline constexpr CommandCode CmdGetBorder{0x60, 0x0A};
// System.
inline constexpr CommandCode CmdRebootSystem{0x80, 0x02};

// Fixed parameters of the power commands.
namespace PowerParams {
// queryPower passes this as the first parameter of CmdGetPower.
inline constexpr quint16 Query = 0x00FE;
// switchPower sends On or Off as the first parameter of CmdSetPower.
inline constexpr quint16 On = 0x000F;
inline constexpr quint16 Off = 0x00F0;
// Key3 and Key4 go in the third and fourth parameters of both power commands in DeviceQueries, the
// query and the switch, while the second parameter stays zero.
inline constexpr quint16 Key3 = 0xD22D;
inline constexpr quint16 Key4 = 0x2ED3;
} // namespace PowerParams

// Progress texts shared by several callers.
namespace ProgressText {
// Kept as Latin-1 C strings; callers wrap them with QString::fromLatin1 before handing them to the
// channel as the progress text.
inline constexpr const char *GettingPower = "Getting Power status ...";
inline constexpr const char *PowerBooting = "Matrix booting ...";
inline constexpr const char *PowerOff = "Power off ...";
inline constexpr const char *GettingDeviceInfo = "Getting device info ...";
inline constexpr const char *GetWorkMode = "Get Work Mode...";
} // namespace ProgressText
