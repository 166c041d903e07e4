#pragma once

#include "commandchannel.h"

#include <QStringList>
#include <optional>

// Per-input and per-output settings: priority video source and automatic
// switching, input type (HDMI or VGA), the audio that goes with an input, and
// the source and delay of each output's analogue and coaxial audio. Sets go
// through SendPoweredCommand, read-backs through SendCommand.
namespace InOut {

inline constexpr int Ports = 8;

// Priority video source: list items and wire codes.
inline constexpr int ItemHdbt = 0;
inline constexpr int ItemHdmi = 1;
inline constexpr quint16 SourceHdmi = 1;
inline constexpr quint16 SourceHdbt = 2;
inline constexpr quint16 AutoOn = 2;
inline constexpr quint16 AutoOff = 1;
QStringList videoSourceItems();
quint16 sourceCode(int item);
// The list item for a source code; -1 for any other code.
int sourceItem(quint16 code);

// Input type, sent with p2 = 1.
inline constexpr quint16 TypeHdmi = 1;
inline constexpr quint16 TypeVga = 65;
enum class InputType { Hdmi, Vga, Unknown };
// 1..64 HDMI, 65..80 VGA, anything else unknown.
InputType inputType(quint16 code);

// Input audio: code = item + 1.
QStringList inputAudioItems();
inline constexpr int InputAudioCodes = 3;

// Output audio: items 0-2 carry a port (code base 0, 8, 16 plus the port),
// items 3 and 4 follow the routing (codes 25 and 26).
QStringList outputAudioItems();
inline constexpr int OutputAudioItems = 5;
inline constexpr int ItemAnalogFollow = 3;
inline constexpr int ItemExtractedFollow = 4;
inline constexpr quint16 CodeAnalogFollow = 25;
inline constexpr quint16 CodeExtractedFollow = 26;
bool itemHasPort(int item);
// port 1..8; ignored for the two follow items.
quint16 outputAudioCode(int item, int port);
struct OutputAudio {
    int item = 0;
    int port = 0; // 1..8; 0 for the follow items
};
// Nothing for a code outside 1..26.
std::optional<OutputAudio> outputAudio(quint16 code);

// Output audio delay: index k is 50·k ms, 0..10.
QStringList audioDelayItems();
inline constexpr int AudioDelaySteps = 11;

// Commands. Sets: true when acknowledged. Reads: the answer word, nothing when
// the reply did not come.
bool setVideoSource(CommandChannel &channel, int input, bool autoOn, quint16 source);
struct VideoSource {
    quint16 autoCode = 0;
    quint16 code = 0; // source or type code
};
std::optional<VideoSource> readVideoSource(CommandChannel &channel, int input);
bool setInputType(CommandChannel &channel, int input, quint16 type);
std::optional<quint16> readInputType(CommandChannel &channel, int input);
bool setInputAudio(CommandChannel &channel, int input, quint16 code);
std::optional<quint16> readInputAudio(CommandChannel &channel, int input);
bool setOutputAudio(CommandChannel &channel, int output, quint16 code);
std::optional<quint16> readOutputAudio(CommandChannel &channel, int output);
bool setAudioDelay(CommandChannel &channel, int output, quint16 index);
std::optional<quint16> readAudioDelay(CommandChannel &channel, int output);

} // namespace InOut
