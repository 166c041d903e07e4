/*
 * Turns multi-view and video-wall choices into matrix commands and decodes their read-backs.
 * Setters return the reply's done flag. Readers return nothing when the reply did not come, else
 * the words picked from it. layoutCount and validLayout bound layouts by mode. ensureMode reads
 * the work mode first, so a source change switches modes only when needed.
 */
#include "presentation.h"

#include "devicequeries.h"

namespace Presentation {

int layoutCount(Mode mode)
{
    // Matrix mode has no layouts, so it falls through to 0; with MultiView's count of 4, layouts
    // 0..3 pass validLayout.
    switch (mode) {
    case MultiView:
        return MultiViewLayouts;
    case VideoWall:
        return VideoWallLayouts;
    case MatrixMode:
        break;
    }
    return 0;
}

bool validLayout(Mode mode, int layout)
{
    // A count of 0 makes every layout invalid, so any layout fails in matrix mode.
    return layout >= 0 && layout < layoutCount(mode);
}

QString audioText(int source)
{
    // Source 0 shows as "A" and any other number as its digits, so 3 gives "3".
    return source == AudioA ? QStringLiteral("A") : QString::number(source);
}

bool setLayout(CommandChannel &channel, Mode mode, int layout)
{
    // Matrix mode sends the layout command with no mode or layout words after it.
    if (mode == MatrixMode)
        return channel.SendPoweredCommand(QStringLiteral("Set Matrix mode..."), CmdSetLayout).done;
    const QString progress =
        mode == MultiView ? QStringLiteral("Set Multi-View Layout...") : QStringLiteral("Set Video-Wall Layout...");
    return channel.SendPoweredCommand(progress, CmdSetLayout, quint16(mode), quint16(layout)).done;
}

void ensureMode(CommandChannel &channel, Mode mode, const std::function<int()> &layout)
{
    // The layout callback runs only when a switch is needed, and setLayout's result is dropped.
    if (DeviceQueries::queryWorkMode(channel) != mode)
        setLayout(channel, mode, layout());
}

bool setMultiViewMain(CommandChannel &channel, int source)
{
    return channel.SendPoweredCommand(QStringLiteral("Set Multi-View Main Picture..."), CmdSetMultiViewMain,
                                      quint16(source))
        .done;
}

bool setMultiViewAudio(CommandChannel &channel, int source)
{
    return channel.SendPoweredCommand(QStringLiteral("Set Multi-View Audio Source..."), CmdSetMultiViewAudio,
                                      quint16(source))
        .done;
}

bool setVideoWallSource(CommandChannel &channel, int source)
{
    return channel.SendPoweredCommand(QStringLiteral("Set Video-Wall Source..."), CmdSetVideoWallSource,
                                      quint16(source))
        .done;
}

std::optional<SourceAndLayout> readMultiView(CommandChannel &channel)
{
    const ReplyRecord reply = channel.SendCommand(QStringLiteral("Get Multi-View Settings..."), CmdGetMultiViewB);
    if (!reply.done)
        return std::nullopt;
    // Word 1 carries the source and word 2 the layout.
    return SourceAndLayout{reply.word(1), reply.word(2)};
}

std::optional<quint16> readMultiViewAudio(CommandChannel &channel)
{
    const ReplyRecord reply = channel.SendCommand(QStringLiteral("Get Multi-View Settings..."), CmdGetMultiViewA);
    if (!reply.done)
        return std::nullopt;
    return reply.word(1);
}

std::optional<SourceAndLayout> readVideoWall(CommandChannel &channel)
{
    const ReplyRecord reply = channel.SendCommand(QStringLiteral("Get Video-Wall Settings..."), CmdGetVideoWall);
    if (!reply.done)
        return std::nullopt;
    return SourceAndLayout{reply.word(1), reply.word(2)};
}

bool setBorder(CommandChannel &channel, int output, Side side, int value)
{
    return channel.SendPoweredCommand(QStringLiteral("Set Video-Wall Border..."), CmdSetVideoWallBorder,
                                      quint16(output), quint16(side), quint16(value))
        .done;
}

std::optional<Border> readBorder(CommandChannel &channel, int output)
{
    const ReplyRecord reply =
        channel.SendCommand(QStringLiteral("Get Border Settings..."), CmdGetBorder, quint16(output));
    if (!reply.done)
        return std::nullopt;
    Border b;
    // Each reply word packs two sides, high byte first: a word 2 of 0x0A05 gives Left 10 and Right
    // 5, and word 3 splits into Top and Bottom the same way.
    b.side[Left] = reply.word(2) >> 8;
    b.side[Right] = reply.word(2) & 0xFF;
    b.side[Top] = reply.word(3) >> 8;
    b.side[Bottom] = reply.word(3) & 0xFF;
    return b;
}

} // namespace Presentation
