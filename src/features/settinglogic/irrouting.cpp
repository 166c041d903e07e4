/*
 * Builds the routing item lists and wraps the IR and RS-232 commands. Setters return the done flag
 * of SendPoweredCommand; reads use SendCommand and return nothing when no reply came. Global IR
 * port masks travel in the high byte of their words in both directions: maskWord when sending and
 * highByte when reading.
 */
#include "irrouting.h"

namespace IrRouting {

namespace {
const QString Setting = QStringLiteral("Setting...");

quint8 highByte(quint16 word)
{
    // e.g. 0xFF00 gives 0xFF, and the low byte is dropped.
    return quint8(word >> 8);
}
} // namespace

QStringList rxIrItems()
{
    QStringList items;
    for (int n = 1; n <= Ports; ++n)
        items << QStringLiteral("Local IR In %1").arg(n);
    return items;
}

bool setRxIrSource(CommandChannel &channel, int receiver, int localInput)
{
    return channel.SendPoweredCommand(Setting, CmdSetRxIrSource, quint16(receiver), quint16(localInput)).done;
}

std::optional<quint16> readRxIrSource(CommandChannel &channel, int receiver)
{
    const ReplyRecord reply = channel.SendCommand(QStringLiteral("Refreshing Remote RX IR Out..."),
                                                  CmdGetRxIrSource, quint16(receiver));
    if (!reply.done)
        return std::nullopt;
    return reply.word(2);
}

bool setGlobalIr(CommandChannel &channel, Direction d, const GlobalIr &routes)
{
    // The loop word is sent only for IR Out; for IR In p4 is 0 whatever routes.loop holds.
    const quint16 p4 = d == Direction::Out && routes.loop ? LoopWord : 0;
    // The masks are sent in the order rx, local, tx, which differs from the struct's field order;
    // the read below takes words 1 to 3 in that same order.
    return channel
        .SendPoweredCommand(Setting, d == Direction::In ? CmdSetAllIrIn : CmdSetAllIrOut, maskWord(routes.rx),
                            maskWord(routes.local), maskWord(routes.tx), p4)
        .done;
}

std::optional<GlobalIr> readGlobalIr(CommandChannel &channel, Direction d)
{
    const bool in = d == Direction::In;
    const ReplyRecord reply = channel.SendCommand(
        in ? QStringLiteral("Refreshing Global All IR In...") : QStringLiteral("Refreshing Global All IR Out..."),
        in ? CmdGetAllIrIn : CmdGetAllIrOut);
    if (!reply.done)
        return std::nullopt;
    GlobalIr routes;
    routes.rx = highByte(reply.word(1));
    routes.local = highByte(reply.word(2));
    routes.tx = highByte(reply.word(3));
    // Loop is true only for IR Out with word 4's high byte exactly 1; for IR In it is always
    // false.
    routes.loop = !in && highByte(reply.word(4)) == 1;
    return routes;
}

QStringList rs232Items(bool global)
{
    // Item 0's text depends on global; with 8 transmitters and 8 receivers the list has 17 items,
    // matching Rs232Items.
    QStringList items{global ? QStringLiteral("Matrix only") : QStringLiteral("Not Connect")};
    for (int n = 1; n <= Ports; ++n)
        items << QStringLiteral("Remote HDBT Transmitter %1").arg(n);
    for (int n = 1; n <= Ports; ++n)
        items << QStringLiteral("Remote HDBT Receiver %1").arg(n);
    return items;
}

bool setRs232(CommandChannel &channel, int port, int item)
{
    // The list index is sent unchanged as the route word.
    return channel.SendPoweredCommand(Setting, CmdSetRs232Route, quint16(port), quint16(item)).done;
}

std::optional<quint16> readRs232(CommandChannel &channel, int port)
{
    const ReplyRecord reply =
        channel.SendCommand(QStringLiteral("Refreshing RS232..."), CmdGetRs232Route, quint16(port));
    if (!reply.done)
        return std::nullopt;
    return reply.word(2);
}

} // namespace IrRouting
