#pragma once

#include <QtGlobal>

// The commands the matrix knows, as the device sees them. Kept in the sim on its
// own: the device decides for itself what it answers.
namespace SimCatalogue {

constexpr quint16 code(quint8 group, quint8 command) { return quint16(group << 8 | command); }

// Codes the handlers refer to.
constexpr quint16 CmdGetDeviceInfo1 = code(0x01, 0x01);
constexpr quint16 CmdGetDeviceInfo2 = code(0x01, 0x02);
constexpr quint16 CmdGetDeviceInfo3 = code(0x01, 0x03);
constexpr quint16 CmdGetOutputHdmiLink = code(0x01, 0x05);
constexpr quint16 CmdGetOutputHdbtLink = code(0x01, 0x09);
constexpr quint16 CmdGetRoute = code(0x02, 0x01);
constexpr quint16 CmdSetRoute = code(0x02, 0x03);
constexpr quint16 CmdSetEdidModeAll = code(0x03, 0x01);
constexpr quint16 CmdSetEdidModeInput = code(0x03, 0x02);
constexpr quint16 CmdCopyEdidToAll = code(0x03, 0x03);
constexpr quint16 CmdCopyEdidToInput = code(0x03, 0x04);
constexpr quint16 CmdReadEdidData = code(0x03, 0x05);
constexpr quint16 CmdWriteEdidAll = code(0x03, 0x06);
constexpr quint16 CmdWriteEdid = code(0x03, 0x07);
constexpr quint16 CmdEdidWriteGuard = code(0x03, 0x08);
constexpr quint16 CmdSetDefaultEdidAll = code(0x03, 0x09);
constexpr quint16 CmdSetDefaultEdidInput = code(0x03, 0x0A);
constexpr quint16 CmdSetOutputEdidSource = code(0x03, 0x0C);
constexpr quint16 CmdGetOutputEdidSource = code(0x03, 0x0D);
constexpr quint16 CmdGetPower = code(0x10, 0x01);
constexpr quint16 CmdSetPower = code(0x10, 0x02);
constexpr quint16 CmdFirmwarePartErase = code(0x20, 0x01);
constexpr quint16 CmdFirmwarePartWrite = code(0x20, 0x02);
constexpr quint16 CmdReadBootCodeInfo = code(0x20, 0x06);
constexpr quint16 CmdSendBoardInfoExt = code(0x20, 0x07);
constexpr quint16 CmdGetBoardInfoExt = code(0x20, 0x08);
constexpr quint16 CmdResetAllSlaveMcu = code(0x20, 0x09);
constexpr quint16 CmdSetLayout = code(0x60, 0x01);
constexpr quint16 CmdGetWorkMode = code(0x60, 0x02);
constexpr quint16 CmdRebootSystem = code(0x80, 0x02);

// The catalogue name of a code, or nullptr for a code the matrix does not know.
const char *name(quint16 code);
inline bool known(quint16 code) { return name(code) != nullptr; }

} // namespace SimCatalogue
