/*
 * Produces and inspects the simulated 256-byte EDIDs. make writes a base block and a CTA extension
 * block byte by byte into a zero-filled array and closes each block with sealBlock. isValid checks
 * the length, the fixed header and both block sums, and monitorName reads the name descriptor
 * back. builtIn turns a mode code from EdidModeTable into such an EDID whose name carries the code
 * in hex, so monitorName tells which mode a stored EDID came from.
 */
#include "simedid.h"

#include <algorithm>

namespace SimEdid {

// Rows are in listing order, not code order, and codes repeat: 0x00 for both user rows and 0x04
// for the first row and the default row. A code therefore shows whether a mode exists, not which
// row it is.
const EdidMode EdidModeTable[25] = {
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

namespace {

constexpr int BlockLength = 128;
constexpr int DescriptorLength = 18;
constexpr quint8 NameTag = 0xFC;

void sealBlock(QByteArray &edid, int block)
{
    // The block's last byte holds the checksum: the other 127 bytes are summed mod 256 and the
    // negated sum is stored there. For example, a sum of 0x2C gives 0xD4, so the whole block sums
    // to 0 as isValid requires. Every other byte of the block must be written first.
    const int last = block * BlockLength + BlockLength - 1;
    quint8 sum = 0;
    for (int i = block * BlockLength; i < last; ++i)
        sum = quint8(sum + quint8(edid[i]));
    edid[last] = char(quint8(-sum));
}

// Bytes are written in order from offset; offset plus the list length must stay inside the array.
void put(QByteArray &edid, int offset, std::initializer_list<quint8> bytes)
{
    for (quint8 b : bytes)
        edid[offset++] = char(b);
}

} // namespace

QByteArray make(const QString &monitorName, quint16 productCode)
{
    QByteArray e(Length, '\0');
    put(e, 0, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00});
    put(e, 8, {0x59, 0xB8}); // manufacturer "VMX"
    put(e, 10, {quint8(productCode & 0xFF), quint8(productCode >> 8)});
    put(e, 12, {quint8(productCode & 0xFF), quint8(productCode >> 8), 0x00, 0x00}); // serial
    put(e, 16, {1, 34, 1, 3});                                                     // week, year, version 1.3
    put(e, 20, {0x80, 0x50, 0x2D, 0x78, 0x0A});                                    // digital, 80x45 cm
    put(e, 25, {0xEE, 0x91, 0xA3, 0x54, 0x4C, 0x99, 0x26, 0x0F, 0x50, 0x54});      // chromaticity
    put(e, 35, {0x21, 0x08, 0x00});
    for (int i = 38; i < 54; ++i)
        e[i] = char(0x01); // no standard timings
    // Preferred timing: 1920x1080 at 60 Hz.
    put(e, 54, {0x02, 0x3A, 0x80, 0x18, 0x71, 0x38, 0x2D, 0x40, 0x58, 0x2C, 0x45, 0x00, 0x50, 0x2D, 0x21, 0x00,
                0x00, 0x1E});
    // Range limits.
    put(e, 72, {0x00, 0x00, 0x00, 0xFD, 0x00, 0x38, 0x4B, 0x1E, 0x53, 0x0F, 0x00, 0x0A, 0x20, 0x20, 0x20, 0x20,
                0x20, 0x20});
    // Monitor name: text, a line feed, blanks to the end.
    put(e, 90, {0x00, 0x00, 0x00, NameTag, 0x00});
    const QByteArray name = monitorName.toLatin1().left(MonitorNameLength);
    // Fills bytes 95-107. For "VM Mode 0A" (10 bytes) the text takes 95-104, the line feed 105 and
    // blanks 106-107; a 13-byte name fills all of them and gets no line feed.
    for (int i = 0; i < MonitorNameLength; ++i)
        e[95 + i] = i < name.size() ? name[i] : (i == name.size() ? '\n' : ' ');
    put(e, 108, {0x00, 0x00, 0x00, 0x10, 0x00}); // dummy descriptor
    // Byte 126 lies in block 0, so it is set before that block is sealed.
    e[126] = char(1);                            // one extension block
    sealBlock(e, 0);
    put(e, 128, {0x02, 0x03, 0x04, 0x00}); // CTA extension without data blocks
    sealBlock(e, 1);
    return e;
}

bool isValid(const QByteArray &edid)
{
    static const QByteArray header = QByteArray::fromHex("00FFFFFFFFFFFF00");
    if (edid.size() != Length || !edid.startsWith(header))
        return false;
    for (int block = 0; block < Length / BlockLength; ++block) {
        quint8 sum = 0;
        for (int i = 0; i < BlockLength; ++i)
            sum = quint8(sum + quint8(edid[block * BlockLength + i]));
        if (sum != 0)
            return false;
    }
    return true;
}

QString monitorName(const QByteArray &edid)
{
    if (edid.size() < BlockLength)
        return {};
    // Scans the four 18-byte descriptor slots at 54, 72, 90 and 108. The first slot marked with
    // the name tag wins, and its text stops at the first line feed before blanks are trimmed.
    for (int d = 54; d + DescriptorLength <= 126; d += DescriptorLength) {
        if (edid[d] == 0 && edid[d + 1] == 0 && quint8(edid[d + 3]) == NameTag) {
            QByteArray text = edid.mid(d + 5, MonitorNameLength);
            const int end = text.indexOf('\n');
            if (end >= 0)
                text.truncate(end);
            return QString::fromLatin1(text).trimmed();
        }
    }
    return {};
}

bool isBuiltInCode(quint8 code)
{
    if (code == 0x00 || code == AutoCode)
        return false;
    return std::any_of(std::begin(EdidModeTable), std::end(EdidModeTable),
                       [code](const EdidMode &m) { return m.code == code; });
}

QByteArray builtIn(quint8 code)
{
    if (!isBuiltInCode(code))
        return {};
    // Code 0x0A gives the name "VM Mode 0A" and product code 0x010A.
    const QString hex = QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    return make(QStringLiteral("VM Mode ") + hex, quint16(0x0100 + code));
}

} // namespace SimEdid
