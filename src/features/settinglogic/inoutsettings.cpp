/*
 * Implements InOut's mapping between list items and wire codes and the command wrappers. Setters
 * send through SendPoweredCommand and return the reply's done flag; readers send through
 * SendCommand and return one word of the reply, or nothing when done is false. Input type shares
 * the video-source commands: a set with p2 TypeWord changes the type, and the type read takes word
 * 3 of the same reply that readVideoSource decodes.
 */
#include "inoutsettings.h"

namespace InOut {

namespace {

const QString Setting = QStringLiteral("Setting...");
constexpr quint16 TypeWord = 1; // p2 of an input-type set
constexpr quint16 HdmiTypeLast = 64;
constexpr quint16 VgaTypeLast = 80;
constexpr int PortsPerBase = 8;

// Nothing when the reply did not come; otherwise the word at the given index.
std::optional<quint16> answer(const ReplyRecord &reply, int word)
{
    if (!reply.done)
        return std::nullopt;
    return reply.word(word);
}

} // namespace

QStringList videoSourceItems()
{
    return {QStringLiteral("HDBT"), QStringLiteral("HDMI")};
}

quint16 sourceCode(int item)
{
    // Any item other than ItemHdbt, including one out of range such as 5, gives SourceHdmi.
    return item == ItemHdbt ? SourceHdbt : SourceHdmi;
}

int sourceItem(quint16 code)
{
    if (code == SourceHdmi)
        return ItemHdmi;
    if (code == SourceHdbt)
        return ItemHdbt;
    return -1;
}

InputType inputType(quint16 code)
{
    // Code 0 is unknown, 64 is HDMI, 65 is VGA and 81 is unknown.
    if (code >= 1 && code <= HdmiTypeLast)
        return InputType::Hdmi;
    if (code > HdmiTypeLast && code <= VgaTypeLast)
        return InputType::Vga;
    return InputType::Unknown;
}

QStringList inputAudioItems()
{
    return {QStringLiteral("Original"), QStringLiteral("Analog L/R In embeded"),
            QStringLiteral("Analog embeded when DVI")};
}

QStringList outputAudioItems()
{
    return {QStringLiteral("Analog L/R In"), QStringLiteral("Extracted from Input"), QStringLiteral("ARC"),
            QStringLiteral("Analog L/R In follow Output-Input selection"),
            QStringLiteral("Extracted follow Output-Input selection")};
}

bool itemHasPort(int item)
{
    // True only for items 0, 1 and 2; negative items and the two follow items carry no port.
    return item >= 0 && item < ItemAnalogFollow;
}

quint16 outputAudioCode(int item, int port)
{
    if (item == ItemAnalogFollow)
        return CodeAnalogFollow;
    if (item == ItemExtractedFollow)
        return CodeExtractedFollow;
    // The port is not range-checked; item 1 with port 3 gives 11, and item 2 with port 8 gives 24.
    return quint16(item * PortsPerBase + port);
}

std::optional<OutputAudio> outputAudio(quint16 code)
{
    // The inverse of outputAudioCode: 11 gives item 10/8 = 1 and port 10%8+1 = 3, and 24 gives
    // item 2, port 8; codes 0 and 27 and above give nothing.
    if (code >= 1 && code <= 3 * PortsPerBase)
        return OutputAudio{(code - 1) / PortsPerBase, (code - 1) % PortsPerBase + 1};
    if (code == CodeAnalogFollow)
        return OutputAudio{ItemAnalogFollow, 0};
    if (code == CodeExtractedFollow)
        return OutputAudio{ItemExtractedFollow, 0};
    return std::nullopt;
}

QStringList audioDelayItems()
{
    QStringList items{QStringLiteral("No delay")};
    // k runs from 1 to 10, giving "50ms" to "500ms" after "No delay", 11 items in all.
    for (int k = 1; k < AudioDelaySteps; ++k)
        items << QStringLiteral("%1ms").arg(50 * k);
    return items;
}

bool setVideoSource(CommandChannel &channel, int input, bool autoOn, quint16 source)
{
    // The bool becomes the AutoOn or AutoOff wire code in p2, and the source code goes in p3.
    return channel.SendPoweredCommand(Setting, CmdSetVideoSource, quint16(input), autoOn ? AutoOn : AutoOff, source)
        .done;
}

std::optional<VideoSource> readVideoSource(CommandChannel &channel, int input)
{
    const ReplyRecord reply = channel.SendCommand(QStringLiteral("Refreshing Input Video Source..."),
                                                  CmdGetVideoSource, quint16(input));
    if (!reply.done)
        return std::nullopt;
    // Word 2 is the automatic-switching code and word 3 the source or type code.
    return VideoSource{reply.word(2), reply.word(3)};
}

bool setInputType(CommandChannel &channel, int input, quint16 type)
{
    return channel
        .SendPoweredCommand(QStringLiteral("Setting Input Type"), CmdSetVideoSource, quint16(input), TypeWord, type)
        .done;
}

std::optional<quint16> readInputType(CommandChannel &channel, int input)
{
    // Reads word 3 of the same reply readVideoSource decodes, the source or type code.
    return answer(channel.SendCommand(QStringLiteral("Refreshing Input Source Type..."), CmdGetVideoSource,
                                      quint16(input)),
                  3);
}

bool setInputAudio(CommandChannel &channel, int input, quint16 code)
{
    return channel.SendPoweredCommand(Setting, CmdSetInputAudio, quint16(input), code).done;
}

std::optional<quint16> readInputAudio(CommandChannel &channel, int input)
{
    return answer(
        channel.SendCommand(QStringLiteral("Refreshing Input Audio Source..."), CmdGetInputAudio, quint16(input)),
        2);
}

bool setOutputAudio(CommandChannel &channel, int output, quint16 code)
{
    return channel.SendPoweredCommand(Setting, CmdSetOutputAudio, quint16(output), code).done;
}

std::optional<quint16> readOutputAudio(CommandChannel &channel, int output)
{
    return answer(
        channel.SendCommand(QStringLiteral("Refreshing Output Audio Source..."), CmdGetOutputAudio, quint16(output)),
        2);
}

bool setAudioDelay(CommandChannel &channel, int output, quint16 index)
{
    return channel.SendPoweredCommand(Setting, CmdSetAudioDelay, quint16(output), index).done;
}

std::optional<quint16> readAudioDelay(CommandChannel &channel, int output)
{
    return answer(
        channel.SendCommand(QStringLiteral("Refreshing Output Audio Delay..."), CmdGetAudioDelay, quint16(output)),
        2);
}

} // namespace InOut
