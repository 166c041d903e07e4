/*
 * Builds EDID byte arrays for the EDID tests. `edid()` makes a minimal two-block EDID carrying a
 * chosen monitor name. The field-by-field sinks assemble `Timing` records, text descriptors and
 * range descriptors into a base block plus an optional CTA extension. `withByte` and
 * `withHeaderByte` damage a copy of an EDID. Every builder writes all bytes of a 128-byte block
 * before sealing it, because `sealBlock` derives byte 127 from the 127 bytes before it. A byte
 * changed after sealing leaves that block's sum wrong unless another byte is changed to
 * compensate.
 */
#include "edidfixtures.h"

namespace EdidFixtures {

namespace {
// Sums bytes 0..126 of the block and stores the two's complement of the low byte in byte 127, so
// the block sums to 0 mod 256. Example: a sum of 0x1234 has low byte 0x34, so byte 127 becomes
// 0x100 - 0x34 = 0xCC, and 0x34 + 0xCC = 0x100. A low byte of 0 gives (0x100 - 0) & 0xFF = 0. The
// array must hold at least (block + 1) * 128 bytes.
void sealBlock(QByteArray &edid, int block)
{
    unsigned sum = 0;
    for (int i = block * 128; i < block * 128 + 127; ++i)
        sum += quint8(edid[i]);
    edid[block * 128 + 127] = char((0x100 - (sum & 0xFF)) & 0xFF);
}
} // namespace

QByteArray edid(const QString &monitorName)
{
    // Every byte not set below stays zero, including most of block 1.
    QByteArray e(256, '\0');
    const char header[8] = {0x00, char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), 0x00};
    e.replace(0, 8, QByteArray(header, 8));
    e[8] = 0x4C; // manufacturer "SAM"-like letters, product code, serial
    e[9] = 0x2D;
    e[10] = 0x34;
    e[11] = 0x12;
    e[18] = 1; // EDID 1.3
    e[19] = 3;
    // Byte 126 counts the extension blocks that follow; it must match the one block sealed below.
    e[126] = 1; // one extension block
    // Monitor name descriptor at 0x5A.
    const int at = 0x5A;
    e[at + 3] = char(0xFC);
    QByteArray name = monitorName.left(13).toLatin1() + '\n';
    // The name is cut to 13 characters before the newline is added, and `leftJustified` with
    // truncation cuts it to 13 again. A 13-character name therefore loses its newline, while "CLI"
    // becomes "CLI\n" followed by 9 spaces.
    name = name.leftJustified(13, ' ', true);
    e.replace(at + 5, 13, name);
    e[128] = 0x02; // CEA extension
    e[129] = 0x03;
    // Sealing comes last because each checksum covers every byte written above.
    sealBlock(e, 0);
    sealBlock(e, 1);
    return e;
}

namespace {

// One video mode. The clock is in kHz, horizontal and vertical values are pixel and line counts,
// and `hMm`/`vMm` are the image size in millimetres. `T1080i60` stores 540 active and 22 blank
// lines for a 1080-line interlaced mode, so its vertical values are per field.
struct Timing {
    int clockKHz, hActive, hBlank, hFront, hSync, vActive, vBlank, vFront, vSync, hMm, vMm;
    bool interlaced = false;
};

constexpr Timing T1080p60{148500, 1920, 280, 88, 44, 1080, 45, 4, 5, 1210, 680};
constexpr Timing T2160p60{594000, 3840, 560, 176, 88, 2160, 90, 8, 10, 1210, 680};
constexpr Timing T1080i60{74250, 1920, 280, 88, 44, 540, 22, 2, 5, 1210, 680, true};
constexpr Timing T720p60{74250, 1280, 370, 110, 40, 720, 30, 5, 5, 1210, 680};
constexpr Timing T1280x1024{108000, 1280, 408, 48, 112, 1024, 42, 1, 3, 376, 301};
constexpr Timing T1920x1200rb{154000, 1920, 160, 48, 32, 1200, 35, 3, 6, 518, 324};

// Packs a `Timing` into an 18-byte detailed timing descriptor. The clock is stored little-endian
// in 10 kHz units: 148500 / 10 = 14850 = 0x3A02 gives d[0]=0x02 and d[1]=0x3A. Each 12-bit count
// is split into a low byte plus a nibble: hActive 1920 = 0x780 and hBlank 280 = 0x118 give
// d[2]=0x80, d[3]=0x18 and d[4]=0x71. Horizontal front porch and sync must fit 10 bits, vertical
// ones 6 bits, and the clock / 10 must fit 16 bits; 594000 / 10 = 59400 does.
QByteArray dtd(const Timing &t)
{
    QByteArray d(18, '\0');
    const int clock = t.clockKHz / 10;
    d[0] = char(clock & 0xFF);
    d[1] = char(clock >> 8);
    d[2] = char(t.hActive & 0xFF);
    d[3] = char(t.hBlank & 0xFF);
    d[4] = char(((t.hActive >> 8) << 4) | (t.hBlank >> 8));
    d[5] = char(t.vActive & 0xFF);
    d[6] = char(t.vBlank & 0xFF);
    d[7] = char(((t.vActive >> 8) << 4) | (t.vBlank >> 8));
    d[8] = char(t.hFront & 0xFF);
    d[9] = char(t.hSync & 0xFF);
    d[10] = char(((t.vFront & 0x0F) << 4) | (t.vSync & 0x0F));
    d[11] = char(((t.hFront >> 8) << 6) | ((t.hSync >> 8) << 4) | ((t.vFront >> 4) << 2) | (t.vSync >> 4));
    d[12] = char(t.hMm & 0xFF);
    d[13] = char(t.vMm & 0xFF);
    d[14] = char(((t.hMm >> 8) << 4) | (t.vMm >> 8));
    // Digital separate sync, both polarities positive.
    d[17] = char(0x1E | (t.interlaced ? 0x80 : 0));
    return d;
}

// Unlike `edid()`, this appends the newline only when the text is under 13 characters. "PA248"
// becomes "PA248\n" plus 7 spaces, while the 12-character serial "C592M4BQ0LKS" plus its newline
// fills all 13 bytes.
QByteArray textDescriptor(quint8 tag, const QString &text)
{
    QByteArray d(18, '\0');
    d[3] = char(tag);
    QByteArray t = text.left(13).toLatin1();
    if (t.size() < 13)
        t += '\n';
    d.replace(5, 13, t.leftJustified(13, ' '));
    return d;
}

// Each rate goes into a single byte, so every argument must be below 256 after scaling. The clock
// is stored in 10 MHz units, so 600 is written as 60 and 140 as 14.
QByteArray rangeDescriptor(int minV, int maxV, int minH, int maxH, int maxClockMHz)
{
    QByteArray d(18, '\0');
    d[3] = char(0xFD);
    d[5] = char(minV);
    d[6] = char(maxV);
    d[7] = char(minH);
    d[8] = char(maxH);
    d[9] = char(maxClockMHz / 10);
    d[10] = 0x01; // range limits only
    d[11] = 0x0A;
    // Bytes 12..17 are filled with spaces, after the newline at byte 11.
    for (int i = 12; i < 18; ++i)
        d[i] = 0x20;
    return d;
}

// Inputs to `baseBlock`. The manufacturer must be three capital letters. The year is stored as an
// offset from 1990. Descriptor slots left empty are filled with 18 zero bytes.
struct Base {
    const char *manufacturer;
    quint16 product;
    quint32 serial;
    int week; // 0xFF: model year
    int year;
    int version, revision;
    int hCm, vCm;
    QList<QByteArray> descriptors; // four 18-byte descriptors, first the preferred timing
};

// Fills one unsealed 128-byte base block; `sealed()` must run after all blocks are appended. The
// manufacturer packs 5 bits per letter with 'A' as 1 and is stored big-endian. For "AAB" that is
// (1<<10)|(1<<5)|2 = 0x0422, giving e[8]=0x04 and e[9]=0x22. Product and serial are stored
// little-endian, so product 0xA07B gives e[10]=0x7B and e[11]=0xA0.
QByteArray baseBlock(const Base &b, int extensions)
{
    QByteArray e(128, '\0');
    const char header[8] = {0x00, char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), 0x00};
    e.replace(0, 8, QByteArray(header, 8));
    const int id = ((b.manufacturer[0] - 'A' + 1) << 10) | ((b.manufacturer[1] - 'A' + 1) << 5)
        | (b.manufacturer[2] - 'A' + 1);
    e[8] = char(id >> 8);
    e[9] = char(id & 0xFF);
    e[10] = char(b.product & 0xFF);
    e[11] = char(b.product >> 8);
    for (int i = 0; i < 4; ++i)
        e[12 + i] = char((b.serial >> (8 * i)) & 0xFF);
    e[16] = char(b.week);
    // A year of 2014 is stored as 24.
    e[17] = char(b.year - 1990);
    e[18] = char(b.version);
    e[19] = char(b.revision);
    e[20] = char(0x80); // digital input
    e[21] = char(b.hCm);
    e[22] = char(b.vCm);
    e[23] = 120; // gamma 2.2
    e[24] = 0x0A;    // RGB, first timing preferred
    // Chromaticity of an sRGB panel.
    const char colour[10] = {char(0xEE), char(0x91), char(0xA3), 0x54, 0x4C, char(0x99), 0x26, 0x0F, 0x50, 0x54};
    e.replace(25, 10, QByteArray(colour, 10));
    e[35] = 0x21; // 640x480@60, 800x600@60
    e[36] = 0x08;
    for (int i = 38; i < 54; ++i)
        e[i] = 0x01; // no standard timings
    for (int i = 0; i < 4; ++i)
        e.replace(54 + 18 * i, 18, b.descriptors.value(i, QByteArray(18, '\0')));
    // The caller must append exactly this many 128-byte blocks.
    e[126] = char(extensions);
    return e;
}

// A CTA-861 revision 3 block from its data blocks and timings.
QByteArray ctaBlock(const QList<QByteArray> &dataBlocks, const QList<Timing> &timings, quint8 flags)
{
    // Byte 127 is left for `sealed()`, so 4 + data bytes + 18 * timings must stay at or below 127.
    // `television4k` uses 4 + 55 + 36 = 95.
    QByteArray e(128, '\0');
    e[0] = 0x02;
    e[1] = 0x03;
    QByteArray data;
    for (const QByteArray &b : dataBlocks)
        data += char((b[0] << 5) | (b.size() - 1)) + b.mid(1);
    // Byte 2 is the offset of the first detailed timing, which is right after the data blocks.
    e[2] = char(4 + data.size());
    e[3] = char(flags);
    e.replace(4, data.size(), data);
    int at = 4 + int(data.size());
    for (const Timing &t : timings) {
        e.replace(at, 18, dtd(t));
        at += 18;
    }
    return e;
}

// A data block: its tag, then its payload.
QByteArray dataBlock(int tag, const QByteArray &payload)
{
    // Only carries the tag in front of the payload; `ctaBlock` replaces that byte with the packed
    // header.
    return char(tag) + payload;
}

// Takes its argument by value and seals each whole 128-byte block. A trailing partial block would
// be left as it is.
QByteArray sealed(QByteArray e)
{
    for (int block = 0; block < e.size() / 128; ++block)
        sealBlock(e, block);
    return e;
}

} // namespace

QByteArray dviMonitor()
{
    Base b{"DEL", 0xA07B, 0x4C4B3553, 12, 2014, 1, 3, 38, 30,
           {dtd(T1280x1024), textDescriptor(0xFF, QStringLiteral("C592M4BQ0LKS")),
            textDescriptor(0xFC, QStringLiteral("DELL P1914S")), rangeDescriptor(56, 76, 30, 81, 140)}};
    // A single 128-byte block with no extension announced.
    return sealed(baseBlock(b, 0));
}

QByteArray hdmiMonitor()
{
    Base b{"ACI", 0x24A1, 0x0001A3F2, 38, 2019, 1, 3, 52, 32,
           {dtd(T1920x1200rb), rangeDescriptor(50, 75, 30, 83, 170),
            textDescriptor(0xFC, QStringLiteral("PA248")), textDescriptor(0xFF, QStringLiteral("K9LMQS012345"))}};
    const QList<QByteArray> blocks{
        dataBlock(2, QByteArray::fromHex("90 04 03 13 12 11 05 14 20 22 02 1F")),
        dataBlock(1, QByteArray::fromHex("09 07 07")),
        dataBlock(4, QByteArray::fromHex("01 00 00")),
        dataBlock(3, QByteArray::fromHex("03 0C 00 20 00 80 3C")),
    };
    // The base block announces one extension, which matches the single CTA block appended before
    // sealing.
    return sealed(baseBlock(b, 1) + ctaBlock(blocks, {T1080p60, T720p60}, 0xF1));
}

QByteArray television4k()
{
    // Two detailed timings in the base block. By the `Base` comment the first, 2160p60, is the
    // preferred one.
    Base b{"SAM", 0x0F9B, 0x01000E00, 1, 2021, 1, 3, 121, 68,
           {dtd(T2160p60), dtd(T1080p60), rangeDescriptor(24, 75, 15, 135, 600),
            textDescriptor(0xFC, QStringLiteral("SAMSUNG"))}};
    const QList<QByteArray> blocks{
        dataBlock(2, QByteArray::fromHex("61 60 90 1F 04 05 13 14 20 22 5D 5E 5F 62 63 64 65 66")),
        // LPCM 2 channels, LPCM 8 channels, AC-3 6 channels, DTS 6 channels, E-AC-3 8 channels.
        dataBlock(1, QByteArray::fromHex("09 07 07 0F 7F 07 15 07 50 3D 07 C0 57 06 03")),
        dataBlock(4, QByteArray::fromHex("4F 00 00")),
        dataBlock(3, QByteArray::fromHex("03 0C 00 10 00 B8 3C")),
        dataBlock(3, QByteArray::fromHex("D8 5D C4 01 78 80 03")),
    };
    return sealed(baseBlock(b, 1) + ctaBlock(blocks, {T1080i60, T720p60}, 0xF0));
}

QByteArray projector()
{
    // A week of 0xFF, EDID version 1.4 and a size of 0 by 0 cm.
    Base b{"EPS", 0x0A42, 0, 0xFF, 2017, 1, 4, 0, 0,
           {dtd(T1080p60), textDescriptor(0xFC, QStringLiteral("EPSON PJ")),
            rangeDescriptor(23, 85, 15, 92, 230), textDescriptor(0xFE, QStringLiteral("Ceiling unit"))}};
    const QList<QByteArray> blocks{
        dataBlock(2, QByteArray::fromHex("10 04 1F 20 21 22 13")),
    };
    // The extension has only a video block and no timings. Its timing offset is 4 + (1 + 7) = 12.
    return sealed(baseBlock(b, 1) + ctaBlock(blocks, {}, 0x80));
}

QByteArray televisionBadChecksum()
{
    QByteArray e = television4k();
    // Byte 255 is block 1's checksum, changed after sealing. Block 0 stays valid and block 1 sums
    // to 1 mod 256. A byte of 0xFF wraps to 0x00 through the char cast.
    e[255] = char(quint8(e[255]) + 1);
    return e;
}

QList<Named> realistic()
{
    // `tst_ediddecode` expects decode status 1 for every name containing "bad" and 0 for the rest.
    return {{QStringLiteral("dvi-monitor"), dviMonitor()},
            {QStringLiteral("hdmi-monitor"), hdmiMonitor()},
            {QStringLiteral("television-4k"), television4k()},
            {QStringLiteral("projector"), projector()},
            {QStringLiteral("television-bad-checksum"), televisionBadChecksum()},
            {QStringLiteral("minimal"), edid(QStringLiteral("Minimal"))}};
}

// Works on a copy and keeps only the low 8 bits of the value; no checksum is recomputed. In
// `edid()` output byte 20 is zero, so setting it to 0x77 breaks block 0's sum.
QByteArray withByte(const QByteArray &edid, int i, int value)
{
    QByteArray e = edid;
    e[i] = char(value & 0xFF);
    return e;
}

QByteArray withHeaderByte(const QByteArray &edid, int value)
{
    QByteArray e = withByte(edid, 1, value);
    // Moves the difference into byte 255 so the sum of all 256 bytes, mod 256, stays as before.
    // Example: byte 1 going from 0xFF to 0x00 lowers the sum by 255. Adding 0xFF - 0x00 to byte
    // 255 wraps through the char cast, balancing it.
    e[255] = char(quint8(e[255]) + quint8(edid[1]) - quint8(value));
    return e;
}

} // namespace EdidFixtures
