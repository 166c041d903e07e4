#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// An EDID as a monitor or the matrix stores it: one or more 128-byte blocks,
// the base block first. decodeEdid() reads the fields a service technician
// looks at; it never fails, it notes what it could not read in `problems`.

constexpr int EdidBlockSize = 128;

// One detailed timing descriptor (18 bytes).
struct EdidTiming {
    int pixelClockKHz = 0;
    int hActive = 0, hBlank = 0, hFront = 0, hSync = 0;
    int vActive = 0, vBlank = 0, vFront = 0, vSync = 0; // per field when interlaced
    int hSizeMm = 0, vSizeMm = 0;
    bool interlaced = false;
    bool digitalSeparateSync = false;
    bool hSyncPositive = false, vSyncPositive = false;

    int hTotal() const { return hActive + hBlank; }
    // Lines of the whole frame: an interlaced frame is two fields and a half line.
    double vTotalFrame() const { return interlaced ? 2.0 * (vActive + vBlank) + 1.0 : vActive + vBlank; }
    int frameHeight() const { return interlaced ? 2 * vActive : vActive; }
    // Field rate for interlaced timings, frame rate otherwise.
    double refreshHz() const;
    double hFreqKHz() const;
    // "1920x1080p 60.00 Hz, 148.50 MHz"
    QString summary() const;
    bool operator==(const EdidTiming &) const = default;
};

struct EdidRangeLimits {
    bool present = false;
    int minVHz = 0, maxVHz = 0;
    int minHKHz = 0, maxHKHz = 0;
    int maxPixelClockMHz = 0; // 0: not given
};

// Short video descriptor of a CTA-861 video data block.
struct EdidVideoFormat {
    int vic = 0;
    bool native = false;
};

// Short audio descriptor of a CTA-861 audio data block.
struct EdidAudioFormat {
    int format = 0;   // 1 LPCM, 2 AC-3, ... 15 extended
    int channels = 0; // maximum
    quint8 rates = 0; // bit 0 32 kHz ... bit 6 192 kHz
    quint8 detail = 0; // LPCM: sample sizes; 2-8: maximum bit rate / 8 kbit/s
};

struct EdidCtaBlock {
    int block = 0; // index of the block in the EDID
    int revision = 0;
    bool underscan = false, basicAudio = false, ycbcr444 = false, ycbcr422 = false;
    int nativeTimings = 0;
    QList<EdidVideoFormat> video;
    QList<EdidAudioFormat> audio;
    bool hdmiVendorBlock = false;
    QString hdmiPhysicalAddress; // "1.0.0.0"
    bool hdmiForumBlock = false;
    int speakerAllocation = -1; // first byte of the speaker allocation block
    QList<EdidTiming> timings;
};

struct EdidBlockInfo {
    int index = 0;
    quint8 tag = 0; // byte 0 of an extension block; 0 for the base block
    quint8 checksum = 0;
    bool checksumValid = false;
};

struct EdidInfo {
    bool headerValid = false;
    QString manufacturer; // three letters, "SAM"
    quint16 productCode = 0;
    quint32 serialNumber = 0;
    int week = 0;           // 0: not given
    int year = 0;
    bool modelYear = false; // the year is a model year, not the year made
    int versionMajor = 0, versionMinor = 0;
    bool digitalInput = false;
    int hSizeCm = 0, vSizeCm = 0;
    QString monitorName;    // display descriptor 0xFC
    QString monitorSerial;  // display descriptor 0xFF
    QString monitorText;    // display descriptor 0xFE
    EdidRangeLimits range;
    QList<EdidTiming> timings; // detailed timings of the base block
    bool firstTimingPreferred = false;
    int extensionCount = 0; // as the base block announces it
    QList<EdidBlockInfo> blocks;
    QList<EdidCtaBlock> cta;
    QStringList problems; // what made reading stop or is not as it should be

    // The timing a sink asks for first; null when there is none.
    const EdidTiming *preferredTiming() const;
    bool allChecksumsValid() const;
};

// Decodes whole 128-byte blocks of `bytes`; a trailing partial block is noted
// in `problems` and left out.
EdidInfo decodeEdid(const QByteArray &bytes);

// Reads one 18-byte detailed timing descriptor; false for a display
// descriptor (pixel clock 0).
bool decodeTiming(const quint8 *d, EdidTiming &timing);
