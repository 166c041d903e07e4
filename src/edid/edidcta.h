#pragma once

#include "ediddecode.h"

// The CTA-861 extension block: its data blocks and detailed timings, and the
// names of the video and audio formats it lists.

constexpr quint8 CtaTag = 0x02;

EdidCtaBlock decodeCtaBlock(const quint8 *block, int index, QStringList *problems);

// A video identification code as "1920x1080p 60 Hz 16:9"; "VIC n" for a code
// the tables do not know.
QString vicText(int vic);
// Resolution of a known code ("1920x1080p"), empty for an unknown one.
QString vicResolution(int vic);
// "Linear PCM", "AC-3", ...
QString audioFormatName(int format);
// "2 channels, 32/44.1/48 kHz, 16/20/24 bit"
QString audioFormatDetail(const EdidAudioFormat &format);
