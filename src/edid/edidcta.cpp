/*
 * Decodes one CTA-861 extension block of an EDID and names the video and audio formats it lists.
 * decodeCtaBlock reads the revision and flag byte, then walks the data blocks between byte 4 and
 * the offset held in byte 2, handing video, audio, vendor and speaker blocks to their readers, and
 * finally reads the detailed timings from that offset through decodeTiming. Layout trouble is
 * added to the caller's problem list instead of stopping the decode. vicText and vicResolution
 * look codes up in the static VIC table; the audio helpers turn a decoded short audio descriptor
 * into text.
 */
#include "edidcta.h"

namespace {

// Byte offsets inside the 128-byte block: data blocks start at 4 and the last byte, 127, is the
// checksum, so no timing may reach it.
constexpr int DataBlocksAt = 4;
constexpr int ChecksumAt = 127;
constexpr int TimingSize = 18;

// Data block tags.
constexpr int TagAudio = 1;
constexpr int TagVideo = 2;
constexpr int TagVendor = 3;
constexpr int TagSpeaker = 4;

// OUIs compared against the first three payload bytes of a vendor block, which are stored low byte
// first.
constexpr quint32 OuiHdmi = 0x000C03;
constexpr quint32 OuiHdmiForum = 0xC45DD8;

// One row of the VIC table; rate and aspect are kept as text because vicText only shows them and
// never computes with them.
struct Vic {
    int vic;
    int width, height;
    bool interlaced;
    const char *rate;
    const char *aspect;
};

// The video formats of CTA-861 by code.
constexpr Vic Vics[] = {
    {1, 640, 480, false, "60", "4:3"},        {2, 720, 480, false, "60", "4:3"},
    {3, 720, 480, false, "60", "16:9"},       {4, 1280, 720, false, "60", "16:9"},
    {5, 1920, 1080, true, "60", "16:9"},      {6, 1440, 480, true, "60", "4:3"},
    {7, 1440, 480, true, "60", "16:9"},       {8, 1440, 240, false, "60", "4:3"},
    {9, 1440, 240, false, "60", "16:9"},      {10, 2880, 480, true, "60", "4:3"},
    {11, 2880, 480, true, "60", "16:9"},      {12, 2880, 240, false, "60", "4:3"},
    {13, 2880, 240, false, "60", "16:9"},     {14, 1440, 480, false, "60", "4:3"},
    {15, 1440, 480, false, "60", "16:9"},     {16, 1920, 1080, false, "60", "16:9"},
    {17, 720, 576, false, "50", "4:3"},       {18, 720, 576, false, "50", "16:9"},
    {19, 1280, 720, false, "50", "16:9"},     {20, 1920, 1080, true, "50", "16:9"},
    {21, 1440, 576, true, "50", "4:3"},       {22, 1440, 576, true, "50", "16:9"},
    {23, 1440, 288, false, "50", "4:3"},      {24, 1440, 288, false, "50", "16:9"},
    {25, 2880, 576, true, "50", "4:3"},       {26, 2880, 576, true, "50", "16:9"},
    {27, 2880, 288, false, "50", "4:3"},      {28, 2880, 288, false, "50", "16:9"},
    {29, 1440, 576, false, "50", "4:3"},      {30, 1440, 576, false, "50", "16:9"},
    {31, 1920, 1080, false, "50", "16:9"},    {32, 1920, 1080, false, "24", "16:9"},
    {33, 1920, 1080, false, "25", "16:9"},    {34, 1920, 1080, false, "30", "16:9"},
    {35, 2880, 480, false, "60", "4:3"},      {36, 2880, 480, false, "60", "16:9"},
    {37, 2880, 576, false, "50", "4:3"},      {38, 2880, 576, false, "50", "16:9"},
    {39, 1920, 1080, true, "50", "16:9"},     {40, 1920, 1080, true, "100", "16:9"},
    {41, 1280, 720, false, "100", "16:9"},    {42, 720, 576, false, "100", "4:3"},
    {43, 720, 576, false, "100", "16:9"},     {44, 1440, 576, true, "100", "4:3"},
    {45, 1440, 576, true, "100", "16:9"},     {46, 1920, 1080, true, "120", "16:9"},
    {47, 1280, 720, false, "120", "16:9"},    {48, 720, 480, false, "120", "4:3"},
    {49, 720, 480, false, "120", "16:9"},     {50, 1440, 480, true, "120", "4:3"},
    {51, 1440, 480, true, "120", "16:9"},     {52, 720, 576, false, "200", "4:3"},
    {53, 720, 576, false, "200", "16:9"},     {54, 1440, 576, true, "200", "4:3"},
    {55, 1440, 576, true, "200", "16:9"},     {56, 720, 480, false, "240", "4:3"},
    {57, 720, 480, false, "240", "16:9"},     {58, 1440, 480, true, "240", "4:3"},
    {59, 1440, 480, true, "240", "16:9"},     {60, 1280, 720, false, "24", "16:9"},
    {61, 1280, 720, false, "25", "16:9"},     {62, 1280, 720, false, "30", "16:9"},
    {63, 1920, 1080, false, "120", "16:9"},   {64, 1920, 1080, false, "100", "16:9"},
    {65, 1280, 720, false, "24", "64:27"},    {66, 1280, 720, false, "25", "64:27"},
    {67, 1280, 720, false, "30", "64:27"},    {68, 1280, 720, false, "50", "64:27"},
    {69, 1280, 720, false, "60", "64:27"},    {70, 1280, 720, false, "100", "64:27"},
    {71, 1280, 720, false, "120", "64:27"},   {72, 1920, 1080, false, "24", "64:27"},
    {73, 1920, 1080, false, "25", "64:27"},   {74, 1920, 1080, false, "30", "64:27"},
    {75, 1920, 1080, false, "50", "64:27"},   {76, 1920, 1080, false, "60", "64:27"},
    {77, 1920, 1080, false, "100", "64:27"},  {78, 1920, 1080, false, "120", "64:27"},
    {79, 1680, 720, false, "24", "64:27"},    {80, 1680, 720, false, "25", "64:27"},
    {81, 1680, 720, false, "30", "64:27"},    {82, 1680, 720, false, "50", "64:27"},
    {83, 1680, 720, false, "60", "64:27"},    {84, 1680, 720, false, "100", "64:27"},
    {85, 1680, 720, false, "120", "64:27"},   {86, 2560, 1080, false, "24", "64:27"},
    {87, 2560, 1080, false, "25", "64:27"},   {88, 2560, 1080, false, "30", "64:27"},
    {89, 2560, 1080, false, "50", "64:27"},   {90, 2560, 1080, false, "60", "64:27"},
    {91, 2560, 1080, false, "100", "64:27"},  {92, 2560, 1080, false, "120", "64:27"},
    {93, 3840, 2160, false, "24", "16:9"},    {94, 3840, 2160, false, "25", "16:9"},
    {95, 3840, 2160, false, "30", "16:9"},    {96, 3840, 2160, false, "50", "16:9"},
    {97, 3840, 2160, false, "60", "16:9"},    {98, 4096, 2160, false, "24", "256:135"},
    {99, 4096, 2160, false, "25", "256:135"}, {100, 4096, 2160, false, "30", "256:135"},
    {101, 4096, 2160, false, "50", "256:135"}, {102, 4096, 2160, false, "60", "256:135"},
    {103, 3840, 2160, false, "24", "64:27"},  {104, 3840, 2160, false, "25", "64:27"},
    {105, 3840, 2160, false, "30", "64:27"},  {106, 3840, 2160, false, "50", "64:27"},
    {107, 3840, 2160, false, "60", "64:27"},  {108, 1280, 720, false, "48", "16:9"},
    {109, 1280, 720, false, "48", "64:27"},   {110, 1680, 720, false, "48", "64:27"},
    {111, 1920, 1080, false, "48", "16:9"},   {112, 1920, 1080, false, "48", "64:27"},
    {113, 2560, 1080, false, "48", "64:27"},  {114, 3840, 2160, false, "48", "16:9"},
    {115, 4096, 2160, false, "48", "256:135"}, {116, 3840, 2160, false, "48", "64:27"},
    {117, 3840, 2160, false, "100", "16:9"},  {118, 3840, 2160, false, "120", "16:9"},
    {119, 3840, 2160, false, "100", "64:27"}, {120, 3840, 2160, false, "120", "64:27"},
    {121, 5120, 2160, false, "24", "64:27"},  {122, 5120, 2160, false, "25", "64:27"},
    {123, 5120, 2160, false, "30", "64:27"},  {124, 5120, 2160, false, "48", "64:27"},
    {125, 5120, 2160, false, "50", "64:27"},  {126, 5120, 2160, false, "60", "64:27"},
    {127, 5120, 2160, false, "100", "64:27"}, {193, 5120, 2160, false, "120", "64:27"},
    {194, 7680, 4320, false, "24", "16:9"},   {195, 7680, 4320, false, "25", "16:9"},
    {196, 7680, 4320, false, "30", "16:9"},   {197, 7680, 4320, false, "48", "16:9"},
    {198, 7680, 4320, false, "50", "16:9"},   {199, 7680, 4320, false, "60", "16:9"},
    {200, 7680, 4320, false, "100", "16:9"},  {201, 7680, 4320, false, "120", "16:9"},
    {202, 7680, 4320, false, "24", "64:27"},  {203, 7680, 4320, false, "25", "64:27"},
    {204, 7680, 4320, false, "30", "64:27"},  {205, 7680, 4320, false, "48", "64:27"},
    {206, 7680, 4320, false, "50", "64:27"},  {207, 7680, 4320, false, "60", "64:27"},
    {208, 7680, 4320, false, "100", "64:27"}, {209, 7680, 4320, false, "120", "64:27"},
    {210, 10240, 4320, false, "24", "64:27"}, {211, 10240, 4320, false, "25", "64:27"},
    {212, 10240, 4320, false, "30", "64:27"}, {213, 10240, 4320, false, "48", "64:27"},
    {214, 10240, 4320, false, "50", "64:27"}, {215, 10240, 4320, false, "60", "64:27"},
    {216, 10240, 4320, false, "100", "64:27"}, {217, 10240, 4320, false, "120", "64:27"},
    {218, 4096, 2160, false, "100", "256:135"}, {219, 4096, 2160, false, "120", "256:135"},
};

// Linear search of the table; the returned pointer refers to static data, so it stays valid for
// the whole run.
const Vic *findVic(int vic)
{
    for (const Vic &v : Vics)
        if (v.vic == vic)
            return &v;
    return nullptr;
}

// A short video descriptor byte: codes 1-64 carry the native flag in bit 7.
EdidVideoFormat videoFormat(quint8 b)
{
    EdidVideoFormat f;
    // Only 129-192 are read as native codes: 0x90 gives VIC 16 marked native, while 193 and up are
    // taken whole as VICs 193 and above.
    if (b >= 129 && b <= 192) {
        f.vic = b & 0x7F;
        f.native = true;
    } else {
        f.vic = b;
    }
    return f;
}

void readVendorBlock(const quint8 *p, int length, EdidCtaBlock &cta)
{
    if (length < 3)
        return;
    // Example: payload bytes 03 0C 00 give 0x000C03, the HDMI OUI.
    const quint32 oui = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16;
    if (oui == OuiHdmi) {
        cta.hdmiVendorBlock = true;
        if (length >= 5)
            cta.hdmiPhysicalAddress = QStringLiteral("%1.%2.%3.%4")
                                          .arg(p[3] >> 4)
                                          .arg(p[3] & 0x0F)
                                          .arg(p[4] >> 4)
                                          .arg(p[4] & 0x0F);
    } else if (oui == OuiHdmiForum) {
        cta.hdmiForumBlock = true;
    }
}

} // namespace

EdidCtaBlock decodeCtaBlock(const quint8 *b, int index, QStringList *problems)
{
    EdidCtaBlock cta;
    cta.block = index;
    cta.revision = b[1];
    // Byte 2 is the offset of the first detailed timing; it also ends the data block area.
    const int timingsAt = b[2];
    auto problem = [&](const QString &text) {
        if (problems)
            *problems << QStringLiteral("block %1: ").arg(index) + text;
    };
    // The byte 3 flags are read from revision 2 on; for revision 1 they stay as EdidCtaBlock
    // initialises them.
    if (cta.revision >= 2) {
        cta.underscan = b[3] & 0x80;
        cta.basicAudio = b[3] & 0x40;
        cta.ycbcr444 = b[3] & 0x20;
        cta.ycbcr422 = b[3] & 0x10;
        cta.nativeTimings = b[3] & 0x0F;
    }
    if (timingsAt == 0)
        return cta; // neither data blocks nor timings
    // An offset below 4 would overlap the header bytes and one above 127 would point past the
    // block; either stops decoding with only the flags filled.
    if (timingsAt < DataBlocksAt || timingsAt > ChecksumAt) {
        problem(QStringLiteral("timings announced at byte %1, outside the block").arg(timingsAt));
        return cta;
    }
    // Data blocks fill bytes 4 up to the first timing; one whose length runs
    // past that ends the reading.
    if (cta.revision >= 3) {
        // Reached only from revision 3; an earlier block goes straight to its timings.
        for (int at = DataBlocksAt; at < timingsAt;) {
            // The header byte packs the tag in bits 7-5 and the payload length in bits 4-0: 0x43
            // is a video block of 3 bytes.
            const int tag = b[at] >> 5;
            const int length = b[at] & 0x1F;
            const quint8 *p = b + at + 1;
            // With timings at 20, a header at 16 with length 5 needs bytes 17-21 and is rejected,
            // so nothing past the data block area is read.
            if (at + 1 + length > timingsAt) {
                problem(QStringLiteral("data block at byte %1 runs past byte %2").arg(at).arg(timingsAt));
                break;
            }
            switch (tag) {
            case TagVideo:
                // Each payload byte is one short video descriptor, kept in file order.
                for (int i = 0; i < length; ++i)
                    cta.video << videoFormat(p[i]);
                break;
            case TagAudio:
                // Short audio descriptors are 3 bytes each; a trailing remainder of 1 or 2 bytes
                // is skipped.
                for (int i = 0; i + 3 <= length; i += 3) {
                    EdidAudioFormat a;
                    // Format code from bits 6-3 of the first byte and channel count stored minus
                    // one in bits 2-0, so 0x09 is format 1 with 2 channels.
                    a.format = (p[i] >> 3) & 0x0F;
                    a.channels = (p[i] & 0x07) + 1;
                    // Bits 0-6 of the second byte are the sample rates audioFormatDetail names;
                    // what the third byte means depends on the format.
                    a.rates = p[i + 1] & 0x7F;
                    a.detail = p[i + 2];
                    cta.audio << a;
                }
                break;
            case TagVendor:
                readVendorBlock(p, length, cta);
                break;
            case TagSpeaker:
                if (length >= 1)
                    cta.speakerAllocation = p[0];
                break;
            // Other tags are skipped by their length.
            default:
                break;
            }
            // Steps over the header byte and the payload to the next header.
            at += 1 + length;
        }
    }
    // Timings run in 18-byte steps until one would reach the checksum byte or decodeTiming rejects
    // one with a zero pixel clock; with timings at 4, at most six fit.
    for (int at = timingsAt; at + TimingSize <= ChecksumAt; at += TimingSize) {
        EdidTiming t;
        if (!decodeTiming(b + at, t))
            break;
        cta.timings << t;
    }
    return cta;
}

QString vicResolution(int vic)
{
    const Vic *v = findVic(vic);
    if (!v)
        return {};
    // Known code 16 gives "1920x1080p"; code 5 gives "1920x1080i".
    return QStringLiteral("%1x%2%3").arg(v->width).arg(v->height).arg(v->interlaced ? QLatin1Char('i')
                                                                                      : QLatin1Char('p'));
}

QString vicText(int vic)
{
    const Vic *v = findVic(vic);
    // Unknown codes still show their number, for example "VIC 128 (not known)".
    if (!v)
        return QStringLiteral("VIC %1 (not known)").arg(vic);
    // The three-argument arg fills %2, %3 and %4 in one pass, so code 16 reads "VIC 16 1920x1080p
    // 60 Hz 16:9".
    return QStringLiteral("VIC %1 %2 %3 Hz %4")
        .arg(vic)
        .arg(vicResolution(vic), QLatin1String(v->rate), QLatin1String(v->aspect));
}

QString audioFormatName(int format)
{
    static const char *const Names[] = {
        "Reserved",   "Linear PCM", "AC-3",     "MPEG-1 Layers 1/2", "MP3",   "MPEG-2 multichannel",
        "AAC LC",     "DTS",        "ATRAC",    "One Bit Audio",     "E-AC-3", "DTS-HD",
        "MAT (Dolby TrueHD)", "DST", "WMA Pro", "Extended"};
    // Format codes outside 0-15 read as "Reserved", the same as code 0.
    return (format >= 0 && format < 16) ? QLatin1String(Names[format]) : QStringLiteral("Reserved");
}

QString audioFormatDetail(const EdidAudioFormat &a)
{
    static const char *const Rates[] = {"32", "44.1", "48", "88.2", "96", "176.4", "192"};
    QStringList rates;
    // Bit i of the rate mask selects Rates[i]: a mask of 0x07 gives "32/44.1/48".
    for (int i = 0; i < 7; ++i)
        if (a.rates & (1 << i))
            rates << QLatin1String(Rates[i]);
    QString text = QStringLiteral("%1 channels, %2 kHz").arg(a.channels).arg(rates.join(QLatin1Char('/')));
    // For Linear PCM, detail bits 0-2 stand for sample sizes of 16, 20 and 24 bits.
    if (a.format == 1) {
        QStringList sizes;
        for (int i = 0; i < 3; ++i)
            if (a.detail & (1 << i))
                sizes << QString::number(16 + 4 * i);
        if (!sizes.isEmpty())
            text += QStringLiteral(", ") + sizes.join(QLatin1Char('/')) + QStringLiteral(" bit");
    } else if (a.format >= 2 && a.format <= 8 && a.detail) {
        text += QStringLiteral(", up to %1 kbit/s").arg(a.detail * 8);
    }
    return text;
}
