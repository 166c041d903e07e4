/*
 * Decodes a whole EDID into an EdidInfo: decodeEdid cuts the bytes into 128-byte blocks, checks
 * each checksum, reads the base block with decodeBase and passes each CTA extension to
 * decodeCtaBlock. decodeTiming reads one 18-byte detailed timing for both the base block's
 * descriptors and the extension timings. Layout trouble is added to info.problems as text while
 * decoding goes on.
 */
#include "ediddecode.h"

#include "edidcta.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr quint8 Header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr int ExtensionCountAt = 126;
constexpr int FirstDescriptorAt = 54;
constexpr int DescriptorSize = 18;
constexpr int DescriptorCount = 4;
constexpr int YearBase = 1990;
constexpr quint8 ModelYearWeek = 0xFF;

// Display descriptor tags.
constexpr quint8 TagSerial = 0xFF;
constexpr quint8 TagText = 0xFE;
constexpr quint8 TagRange = 0xFD;
constexpr quint8 TagName = 0xFC;

// The 13 text bytes of a display descriptor: up to the line feed, trailing
// blanks dropped, anything unprintable shown as '?'.
QString descriptorText(const quint8 *d)
{
    QString text;
    // Bytes 5-17 hold the text; "Panel \n" followed by blanks gives "Panel".
    for (int i = 5; i < DescriptorSize && d[i] != 0x0A; ++i)
        text += (d[i] >= 0x20 && d[i] < 0x7F) ? QChar(QLatin1Char(char(d[i]))) : QChar(QLatin1Char('?'));
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

EdidRangeLimits rangeLimits(const quint8 *d)
{
    // Byte 4 adds 255 to a limit that does not fit a byte (EDID 1.4).
    const quint8 offsets = d[4];
    EdidRangeLimits r;
    r.present = true;
    // The minimum flag needs both bits set, the maximum only the upper one: offsets 0x02 with d[6]
    // 5 gives a 260 Hz maximum.
    r.minVHz = d[5] + ((offsets & 0x03) == 0x03 ? 255 : 0);
    r.maxVHz = d[6] + ((offsets & 0x02) ? 255 : 0);
    r.minHKHz = d[7] + ((offsets & 0x0C) == 0x0C ? 255 : 0);
    r.maxHKHz = d[8] + ((offsets & 0x08) ? 255 : 0);
    r.maxPixelClockMHz = d[9] * 10;
    return r;
}

QString manufacturerId(quint8 high, quint8 low)
{
    // Three 5-bit letters with 1 as 'A': bytes 0x04 0x21 give "AAA", and 0 or a value above 26
    // shows as '?'.
    const int v = (high << 8) | low;
    QString id;
    for (int shift : {10, 5, 0}) {
        const int letter = (v >> shift) & 0x1F;
        id += (letter >= 1 && letter <= 26) ? QChar(QLatin1Char(char('A' + letter - 1))) : QChar(QLatin1Char('?'));
    }
    return id;
}

void decodeBase(const quint8 *b, EdidInfo &info)
{
    info.headerValid = std::equal(std::begin(Header), std::end(Header), b);
    if (!info.headerValid)
        info.problems << QStringLiteral("block 0 does not start with the EDID header");
    info.manufacturer = manufacturerId(b[8], b[9]);
    info.productCode = quint16(b[10] | (b[11] << 8));
    info.serialNumber = quint32(b[12]) | quint32(b[13]) << 8 | quint32(b[14]) << 16 | quint32(b[15]) << 24;
    info.modelYear = b[16] == ModelYearWeek;
    info.week = info.modelYear ? 0 : b[16];
    info.year = YearBase + b[17];
    info.versionMajor = b[18];
    info.versionMinor = b[19];
    info.digitalInput = b[20] & 0x80;
    info.hSizeCm = b[21];
    info.vSizeCm = b[22];
    // EDID 1.4 always puts the preferred timing first; 1.3 says so in a bit.
    info.firstTimingPreferred = (b[24] & 0x02) || (info.versionMajor == 1 && info.versionMinor >= 4);
    info.extensionCount = b[ExtensionCountAt];

    for (int i = 0; i < DescriptorCount; ++i) {
        const quint8 *d = b + FirstDescriptorAt + i * DescriptorSize;
        EdidTiming t;
        // A descriptor with a nonzero pixel clock is a timing; only the others are read by their
        // tag at byte 3, and a later one with the same tag replaces an earlier value.
        if (decodeTiming(d, t)) {
            info.timings << t;
            continue;
        }
        switch (d[3]) {
        case TagName:
            info.monitorName = descriptorText(d);
            break;
        case TagSerial:
            info.monitorSerial = descriptorText(d);
            break;
        case TagText:
            info.monitorText = descriptorText(d);
            break;
        case TagRange:
            info.range = rangeLimits(d);
            break;
        default:
            break;
        }
    }
}

} // namespace

double EdidTiming::refreshHz() const
{
    // 148500 kHz over hTotal() 2200 times vTotalFrame() 1125 gives 60 Hz, doubled to 120 if
    // interlaced; a zero total gives 0.
    const double frame = double(hTotal()) * vTotalFrame();
    if (frame <= 0)
        return 0;
    const double rate = pixelClockKHz * 1000.0 / frame;
    return interlaced ? 2 * rate : rate;
}

double EdidTiming::hFreqKHz() const
{
    // Pixel clock in kHz divided by pixels per line: 148500 / 2200 gives 67.5 kHz.
    return hTotal() > 0 ? double(pixelClockKHz) / hTotal() : 0;
}

QString EdidTiming::summary() const
{
    return QStringLiteral("%1x%2%3 %4 Hz, %5 MHz")
        .arg(hActive)
        .arg(frameHeight())
        .arg(interlaced ? QLatin1Char('i') : QLatin1Char('p'))
        .arg(refreshHz(), 0, 'f', 2)
        .arg(pixelClockKHz / 1000.0, 0, 'f', 2);
}

bool decodeTiming(const quint8 *d, EdidTiming &t)
{
    // The clock is little-endian in 10 kHz units: bytes 0x02 0x3A give 14850, so 148500 kHz; 0
    // means the descriptor is not a timing.
    const int clock = d[0] | (d[1] << 8);
    if (clock == 0)
        return false;
    // Resetting t first stops fields such as the sync polarities lingering from an earlier timing
    // when t is reused.
    t = EdidTiming();
    t.pixelClockKHz = clock * 10;
    // Each size keeps its low byte on its own and its upper bits in a shared byte: d[2] 0x80 with
    // d[4] 0x70 gives 1920.
    t.hActive = d[2] | ((d[4] & 0xF0) << 4);
    t.hBlank = d[3] | ((d[4] & 0x0F) << 8);
    t.vActive = d[5] | ((d[7] & 0xF0) << 4);
    t.vBlank = d[6] | ((d[7] & 0x0F) << 8);
    t.hFront = d[8] | ((d[11] & 0xC0) << 2);
    t.hSync = d[9] | ((d[11] & 0x30) << 4);
    t.vFront = (d[10] >> 4) | ((d[11] & 0x0C) << 2);
    t.vSync = (d[10] & 0x0F) | ((d[11] & 0x03) << 4);
    t.hSizeMm = d[12] | ((d[14] & 0xF0) << 4);
    t.vSizeMm = d[13] | ((d[14] & 0x0F) << 8);
    t.interlaced = d[17] & 0x80;
    t.digitalSeparateSync = (d[17] & 0x18) == 0x18;
    if (t.digitalSeparateSync) {
        t.vSyncPositive = d[17] & 0x04;
        t.hSyncPositive = d[17] & 0x02;
    }
    return true;
}

const EdidTiming *EdidInfo::preferredTiming() const
{
    // The pointer aims into this EdidInfo's lists and lasts only while they are unchanged.
    if (!timings.isEmpty())
        return &timings.first();
    // No timing in the base block: the first one of an extension.
    for (const EdidCtaBlock &c : cta)
        if (!c.timings.isEmpty())
            return &c.timings.first();
    return nullptr;
}

bool EdidInfo::allChecksumsValid() const
{
    if (blocks.isEmpty())
        return false;
    for (const EdidBlockInfo &b : blocks)
        if (!b.checksumValid)
            return false;
    return true;
}

EdidInfo decodeEdid(const QByteArray &bytes)
{
    EdidInfo info;
    // Only whole blocks are read: 300 bytes give 2 blocks and a problem about the 44 left over.
    const int whole = int(bytes.size()) / EdidBlockSize;
    if (whole == 0) {
        info.problems << QStringLiteral("%1 bytes: an EDID holds at least one block of 128").arg(bytes.size());
        return info;
    }
    if (bytes.size() % EdidBlockSize != 0)
        info.problems << QStringLiteral("%1 bytes after the last whole block left out")
                             .arg(bytes.size() % EdidBlockSize);
    const auto *data = reinterpret_cast<const quint8 *>(bytes.constData());
    for (int i = 0; i < whole; ++i) {
        const quint8 *b = data + i * EdidBlockSize;
        EdidBlockInfo block;
        block.index = i;
        // Block 0 begins with the header instead of a tag, so it is recorded as tag 0.
        block.tag = i == 0 ? 0 : b[0];
        block.checksum = b[EdidBlockSize - 1];
        unsigned sum = 0;
        // The 128 bytes, checksum included, must add up to a multiple of 256.
        for (int k = 0; k < EdidBlockSize; ++k)
            sum += b[k];
        block.checksumValid = sum % 256 == 0;
        info.blocks << block;
    }
    decodeBase(data, info);
    // A count mismatch is only reported; every block that is present is still decoded.
    if (info.extensionCount != whole - 1)
        info.problems << QStringLiteral("the base block announces %1 extension blocks, %2 follow")
                             .arg(info.extensionCount)
                             .arg(whole - 1);
    for (int i = 1; i < whole; ++i)
        if (info.blocks[i].tag == CtaTag)
            info.cta << decodeCtaBlock(data + i * EdidBlockSize, i, &info.problems);
    return info;
}
