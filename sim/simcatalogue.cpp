/*
 * Maps command codes to the names in the matrix's catalogue. Each code is built by code(group,
 * command), with the group in the high byte and the command in the low byte. name searches the
 * table in order and returns nullptr for an unlisted code, which known turns into false. The table
 * lists more codes than the header names as constants, so a code can be known to the matrix
 * without having a handler constant.
 */
#include "simcatalogue.h"

namespace SimCatalogue {

namespace {
struct Entry {
    quint16 code;
    const char *name;
};

// Example: code(0x20, 0x02) is 0x2002. Codes left out, such as 0x0104, are unknown to the matrix.
// Lookup does not depend on the order of the table.
constexpr Entry Entries[] = {
    {code(0x01, 0x01), "CmdGetDeviceInfo1"},
    {code(0x01, 0x02), "CmdGetDeviceInfo2"},
    {code(0x01, 0x03), "CmdGetDeviceInfo3"},
    {code(0x01, 0x05), "CmdGetOutputHdmiLink"},
    {code(0x01, 0x09), "CmdGetOutputHdbtLink"},
    {code(0x01, 0x0A), "CmdGetApm"},
    {code(0x01, 0x0B), "CmdSetApm"},
    {code(0x01, 0x0C), "CmdGetBeeper"},
    {code(0x01, 0x0D), "CmdSetBeeper"},
    {code(0x01, 0x0E), "CmdGetKeyLock"},
    {code(0x01, 0x0F), "CmdSetKeyLock"},
    {code(0x02, 0x01), "CmdGetRoute"},
    {code(0x02, 0x03), "CmdSetRoute"},
    {code(0x03, 0x01), "CmdSetEdidModeAll"},
    {code(0x03, 0x02), "CmdSetEdidModeInput"},
    {code(0x03, 0x03), "CmdCopyEdidToAll"},
    {code(0x03, 0x04), "CmdCopyEdidToInput"},
    {code(0x03, 0x05), "CmdReadEdidData"},
    {code(0x03, 0x06), "CmdWriteEdidAll"},
    {code(0x03, 0x07), "CmdWriteEdid"},
    {code(0x03, 0x08), "CmdEdidWriteGuard"},
    {code(0x03, 0x09), "CmdSetDefaultEdidAll"},
    {code(0x03, 0x0A), "CmdSetDefaultEdidInput"},
    {code(0x03, 0x0C), "CmdSetOutputEdidSource"},
    {code(0x03, 0x0D), "CmdGetOutputEdidSource"},
    {code(0x04, 0x03), "CmdSetIr"},
    {code(0x04, 0x04), "CmdGetIr"},
    {code(0x04, 0x05), "CmdSetRxIrSource"},
    {code(0x04, 0x06), "CmdGetRxIrSource"},
    {code(0x04, 0x07), "CmdSetAllIrIn"},
    {code(0x04, 0x08), "CmdGetAllIrIn"},
    {code(0x04, 0x09), "CmdSetAllIrOut"},
    {code(0x04, 0x0A), "CmdGetAllIrOut"},
    {code(0x05, 0x01), "CmdSetRs232Route"},
    {code(0x05, 0x02), "CmdGetRs232Route"},
    {code(0x06, 0x01), "CmdSetOutputAudio"},
    {code(0x06, 0x02), "CmdGetOutputAudio"},
    {code(0x06, 0x03), "CmdSetAudioDelay"},
    {code(0x06, 0x04), "CmdGetAudioDelay"},
    {code(0x06, 0x05), "CmdSetInputAudio"},
    {code(0x06, 0x06), "CmdGetInputAudio"},
    {code(0x07, 0x01), "CmdSetVideoSource"},
    {code(0x07, 0x02), "CmdGetVideoSource"},
    {code(0x10, 0x01), "CmdGetPower"},
    {code(0x10, 0x02), "CmdSetPower"},
    {code(0x10, 0x03), "CmdSetPoh"},
    {code(0x10, 0x04), "CmdGetPoh"},
    {code(0x20, 0x01), "CmdFirmwarePartErase"},
    {code(0x20, 0x02), "CmdFirmwarePartWrite"},
    {code(0x20, 0x06), "CmdReadBootCodeInfo"},
    {code(0x20, 0x07), "CmdSendBoardInfoExt"},
    {code(0x20, 0x08), "CmdGetBoardInfoExt"},
    {code(0x20, 0x09), "CmdResetAllSlaveMcu"},
    {code(0x60, 0x01), "CmdSetLayout"},
    {code(0x60, 0x02), "CmdGetWorkMode"},
    {code(0x60, 0x03), "CmdSetVideoWallSource"},
    {code(0x60, 0x04), "CmdGetVideoWall"},
    {code(0x60, 0x05), "CmdSetMultiViewAudio"},
    {code(0x60, 0x06), "CmdGetMultiViewA"},
    {code(0x60, 0x07), "CmdSetMultiViewMain"},
    {code(0x60, 0x08), "CmdGetMultiViewB"},
    {code(0x60, 0x09), "CmdSetVideoWallBorder"},
    {code(0x60, 0x0A), "CmdGetBorder"},
    {code(0x80, 0x02), "CmdRebootSystem"},
};
} // namespace

// The names are string literals, so the returned pointer stays valid for the whole program; the
// first matching entry wins.
const char *name(quint16 c)
{
    for (const Entry &e : Entries)
        if (e.code == c)
            return e.name;
    return nullptr;
}

} // namespace SimCatalogue
