/*
 * Sends and reads the matrix's on/off switches and the POH port masks. A per-switch table gives
 * each switch its set and get codes and the words for its progress texts, and both set and read
 * use that table. A read decodes only the low byte of reply word 2. POH words are built from, and
 * split back into, per-port booleans, with bit n-1 for port n.
 */
#include "switches.h"

namespace Switches {

namespace {

struct SwitchCommands {
    CommandCode set;
    CommandCode get;
    const char *onWord;
    const char *offWord;
    const char *prefix; // before the word
    const char *suffix; // after the word
    const char *getText;
};

// The tables are function-local statics built on the first call; Apm, and any value not matched
// above, gets the APM entry.
const SwitchCommands &commands(Switch s)
{
    static const SwitchCommands Ir{CmdSetIr, CmdGetIr, "Enable", "Disable", "", " IR control ...",
                                   "Getting IR status ..."};
    static const SwitchCommands Keys{CmdSetKeyLock, CmdGetKeyLock, "Unlock", "Lock", "", " Keys on panel ...",
                                     "Getting Keys status ..."};
    static const SwitchCommands Beeper{CmdSetBeeper, CmdGetBeeper, "Enable", "Disable", "", " Beeper control ...",
                                       "Getting Beeper status ..."};
    static const SwitchCommands Apm{CmdSetApm, CmdGetApm, "ON", "OFF", "Set APM ", " ...", "Getting APM status ..."};
    switch (s) {
    case Switch::Ir:
        return Ir;
    case Switch::Keys:
        return Keys;
    case Switch::Beeper:
        return Beeper;
    case Switch::Apm:
        break;
    }
    return Apm;
}

constexpr quint8 PohMaskBits = 0xFF;

} // namespace

QString setProgress(Switch s, bool on)
{
    const SwitchCommands &c = commands(s);
    // The text is the prefix, then the on or off word, then the suffix: Beeper off gives "Disable
    // Beeper control ...".
    return QLatin1String(c.prefix) + QLatin1String(on ? c.onWord : c.offWord) + QLatin1String(c.suffix);
}

QString getProgress(Switch s)
{
    return QLatin1String(commands(s).getText);
}

bool setSwitch(CommandChannel &channel, Switch s, bool on)
{
    return channel.SendPoweredCommand(setProgress(s, on), commands(s).set, on ? OnValue : OffValue).done;
}

bool stateFromReply(const ReplyRecord &reply)
{
    // Only the low byte counts: 0x01FF reads as on, and 0x00F0 as off.
    return (reply.word(2) & 0xFF) == OnByte;
}

std::optional<bool> readSwitch(CommandChannel &channel, Switch s)
{
    // A read goes through SendPoweredCommand with the query value, so it is refused while the
    // matrix is off, just like a set.
    const ReplyRecord reply = channel.SendPoweredCommand(getProgress(s), commands(s).get, QueryValue);
    if (!reply.done)
        return std::nullopt;
    return stateFromReply(reply);
}

quint16 pohWord(const std::array<bool, PohPorts> &on)
{
    // Each port adds its bit when on, and 0x100 either way: eight ports make
    // the 0x08 of the high byte.
    quint16 word = 0;
    for (int n = 1; n <= PohPorts; ++n) {
        // Example: with ports 1 and 3 on, the low byte is 0x05, and the eight 0x100 steps bring
        // the word to 0x0805.
        if (on[size_t(n - 1)])
            word = quint16(word + (1u << (n - 1)));
        word = quint16(word + 0x100);
    }
    return word;
}

std::array<bool, PohPorts> pohPorts(quint8 mask)
{
    std::array<bool, PohPorts> on{};
    for (int n = 1; n <= PohPorts; ++n)
        on[size_t(n - 1)] = (mask >> (n - 1)) & 1;
    return on;
}

QString pohSetProgress(PohSide side)
{
    return side == PohSide::Tx ? QStringLiteral("Setting Remote TX POH ...")
                               : QStringLiteral("Setting Remote RX POH ...");
}

bool setPoh(CommandChannel &channel, PohSide side, quint16 word)
{
    // The first word is 0, and only the chosen side's word carries the value.
    const quint16 tx = side == PohSide::Tx ? word : 0;
    const quint16 rx = side == PohSide::Rx ? word : 0;
    return channel.SendPoweredCommand(pohSetProgress(side), CmdSetPoh, 0, tx, rx).done;
}

std::optional<PohMasks> readPoh(CommandChannel &channel)
{
    const ReplyRecord reply = channel.SendPoweredCommand(QStringLiteral("Getting POH..."), CmdGetPoh);
    if (!reply.done)
        return std::nullopt;
    // Only the low byte of each word is kept: word 2 gives TX and word 3 gives RX.
    return PohMasks{quint8(reply.word(2) & PohMaskBits), quint8(reply.word(3) & PohMaskBits)};
}

} // namespace Switches
