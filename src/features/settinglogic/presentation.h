#pragma once

#include "commandchannel.h"

#include <QString>
#include <functional>
#include <optional>

// Multi-view (several sources on one screen) and video-wall (one source over
// several screens, with per-screen borders). Sets go through
// SendPoweredCommand; read-backs and the work-mode query through SendCommand.
namespace Presentation {

enum Mode : int { MatrixMode = 0, MultiView = 1, VideoWall = 2 };

inline constexpr int MultiViewLayouts = 4; // layouts 0..3
inline constexpr int VideoWallLayouts = 3; // layouts 0..2
inline constexpr int Sources = 4;          // sources 1..4
inline constexpr int AudioA = 0;           // multi-view audio "A"
inline constexpr int BorderOutputs = 8;    // outputs with a border, 1..8
inline constexpr int BorderMax = 100;
enum Side : int { Left = 0, Right = 1, Top = 2, Bottom = 3 };

int layoutCount(Mode mode);
bool validLayout(Mode mode, int layout);
inline bool validSource(int source) { return source >= 1 && source <= Sources; }
inline bool validAudio(int source) { return source >= AudioA && source <= Sources; }
// "4", or "A" for audio source 0.
QString audioText(int source);

// Selects a layout of a mode and so switches the matrix into that mode. The
// matrix mode takes no layout.
bool setLayout(CommandChannel &channel, Mode mode, int layout);
// Before a source change: when the matrix is not in mode, switch it there
// with the layout given (asked for only then). The switch's result does not
// matter.
void ensureMode(CommandChannel &channel, Mode mode, const std::function<int()> &layout);

bool setMultiViewMain(CommandChannel &channel, int source);
bool setMultiViewAudio(CommandChannel &channel, int source);
bool setVideoWallSource(CommandChannel &channel, int source);

struct SourceAndLayout {
    quint16 source = 0;
    quint16 layout = 0;
};
// Main picture source and layout.
std::optional<SourceAndLayout> readMultiView(CommandChannel &channel);
std::optional<quint16> readMultiViewAudio(CommandChannel &channel);
// Video-wall source and layout.
std::optional<SourceAndLayout> readVideoWall(CommandChannel &channel);

struct Border {
    int side[4] = {0, 0, 0, 0}; // by Side
};
bool setBorder(CommandChannel &channel, int output, Side side, int value);
std::optional<Border> readBorder(CommandChannel &channel, int output);

} // namespace Presentation
