/*
 * Holds the EDID mode table and its two lookups. EdidModeCode maps a name to its code by an exact,
 * case-sensitive match, and edidModeItems builds the names offered in the mode list.
 */
#include "edidmodes.h"

const EdidMode EdidModeTable[EdidModeRows] = {
    {"1080p, 2CH PCM", 0x04},
    {"1080p, 5.1CH DTS/DOLBY", 0x05},
    {"1080p, 7.1CH DTS/DOLBY/HD", 0x06},
    {"1080i, 2CH PCM", 0x01},
    {"1080i, 5.1CH DTS/DOLBY", 0x02},
    {"1080i, 7.1CH DTS/DOLBY/HD", 0x03},
    {"1080p 3D, 2CH PCM", 0x07},
    {"1080p 3D, 5.1CH DTS/DOLBY", 0x08},
    {"1080p 3D, 7.1CH DTS/DOLBY/HD", 0x09},
    {"4K@30Hz 4:4:4, 2CH PCM", 0x0A},
    {"4K@30Hz 4:4:4, 5.1CH DTS/DOLBY", 0x0B},
    {"4K@30Hz 4:4:4, 7.1CH DTS/DOLBY/HD", 0x0C},
    {"DVI 1280x1024, No Audio", 0x10},
    {"DVI 1920x1080, No Audio", 0x0E},
    {"DVI 1920x1200, No Audio", 0x0F},
    {"4K@60Hz 4:2:0, 2CH PCM", 0x12},
    {"4K@60Hz 4:2:0, 5.1CH DTS/DOLBY", 0x13},
    {"4K@60Hz 4:2:0, 7.1CH DTS/DOLBY/HD", 0x14},
    {"4K@60Hz 4:4:4, 2CH PCM", 0x15},
    {"4K@60Hz 4:4:4, 5.1CH DTS/DOLBY", 0x16},
    {"4K@60Hz 4:4:4, 7.1CH DTS/DOLBY/HD", 0x17},
    {"User EDID 1", 0x00},
    {"User EDID 2", 0x00},
    {"Default EDID", 0x04},
    {"Auto EDID", 0xFF},
};

quint8 EdidModeCode(const QString &name)
{
    // A linear scan where the first match wins. Several names share a code, and "Auto EDID" gives
    // the same 0xFF as a name that is not found.
    for (const EdidMode &m : EdidModeTable)
        if (name == QLatin1String(m.name))
            return m.code;
    return EdidModeUnknown;
}

QStringList edidModeItems()
{
    // Table rows (1-based) in the order the list offers them.
    static constexpr int Order[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 22, 23, 24, 25};
    QStringList items;
    // Each row number is reduced by one to index the table, so 22 picks "User EDID 1". 22 names
    // are added and 21 are returned.
    for (int row : Order)
        items << QLatin1String(EdidModeTable[row - 1].name);
    items.removeLast(); // "Auto EDID" is not offered
    return items;
}
