/*
 * Backs the get and set commands with a table of named settings, each bundling how a technician's
 * text becomes a matrix code, how a code is shown again, and how the value is read from and
 * written to the matrix through the session. buildSettings fills the table once, and settings()
 * keeps it for the rest of the run; find, printList, takeSetting and printValue all work from it.
 * runGet parses the name and an optional port, checks power, then reads one port or all eight.
 * runSet parses name, port and value, checks power, writes, then reads back and compares the shown
 * texts, so a value the matrix changed counts as a failure.
 */
#include "cmd_settings.h"

#include "clisession.h"
#include "devicequeries.h"
#include "inoutsettings.h"
#include "irrouting.h"
#include "presentation.h"
#include "switches.h"

#include <functional>
#include <optional>

namespace {

// Per-port settings take ports 1..Ports; numberAfter, the tx/rx split of formatRs232 and the
// all-ports loop in runGet all count on this one value.
constexpr int Ports = 8;

// One setting: how its value is written and read by a technician, and how it
// travels. Values are the codes the matrix uses; read gives nothing when the
// reply did not come.
struct Setting {
    // Matched against the lowercased typed name in find, so names in the table must be stored
    // lowercase.
    QString name;
    bool perPort = false; // takes N = 1..8
    QString values;       // allowed values, for the list
    // One-line description that get --list prints after the allowed values.
    QString what;
    // Turns typed text into the code sent to the matrix; nullopt makes runSet print a usage naming
    // the allowed values.
    std::function<std::optional<int>(const QString &)> parse;
    // runSet compares these texts, not the codes, to decide whether the matrix took the value.
    std::function<QString(int)> format;
    // port is 0 for settings that are not per port.
    std::function<std::optional<int>(CliSession &, int port)> read;
    // Returns false when the matrix did not take the value, or, for settings that read before
    // writing, when the current state could not be read.
    std::function<bool(CliSession &, int port, int value)> write;
};

// --- value texts ---------------------------------------------------------------

QString unknown(int code)
{
    // A code without a name prints as, for example, "unknown (7)", so an unexpected reply is still
    // shown, and runSet's text comparison then fails against any named value.
    return QStringLiteral("unknown (%1)").arg(code);
}

// Names for the codes first, first + 1, ...
struct Names {
    QStringList names;
    int first = 0;

    // Text is lowercased before lookup. With the input-audio names and first = 1, "Analog" is
    // index 1 and gives code 2.
    std::optional<int> parse(const QString &text) const
    {
        const int i = names.indexOf(text.toLower());
        return i < 0 ? std::nullopt : std::optional<int>(first + i);
    }
    QString format(int code) const
    {
        // Maps back by offset: with first = 1 and three names, code 4 is index 3, past the end, so
        // it prints unknown (4).
        const int i = code - first;
        return i >= 0 && i < names.size() ? names[i] : unknown(code);
    }
    // The pipe-joined names are what get --list shows as the allowed values.
    QString list() const { return names.join(QLatin1Char('|')); }
};

// off is code 0 and on is code 1; the writers treat any nonzero value as on.
const Names OnOff{{QStringLiteral("off"), QStringLiteral("on")}, 0};

// "tx:3" or "tx3": the number after a prefix, 1..8.
std::optional<int> numberAfter(const QString &text, const QString &prefix)
{
    // Example: "TX:3" lowercases to "tx:3", the prefix and one colon are dropped and "3" parses to
    // 3. "tx9" fails as out of range, "tx:" because nothing is left to parse.
    const QString t = text.toLower();
    if (!t.startsWith(prefix))
        return std::nullopt;
    QString rest = t.mid(prefix.size());
    // Only a single colon is optional; "tx::3" leaves ":3", which does not parse.
    if (rest.startsWith(QLatin1Char(':')))
        rest.remove(0, 1);
    bool ok = false;
    const int n = rest.toInt(&ok);
    return ok && n >= 1 && n <= Ports ? std::optional<int>(n) : std::nullopt;
}

// Rejects text that is not a whole number as well as numbers outside first..last, both ends
// included.
std::optional<int> numberIn(const QString &text, int first, int last)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n >= first && n <= last ? std::optional<int>(n) : std::nullopt;
}

// parseOutputAudio passes the array index as the item and formatOutputAudio indexes the array with
// the item it decodes, so both directions go through this same order.
const char *const AudioPrefixes[] = {"analog", "extracted", "arc"};

std::optional<int> parseOutputAudio(const QString &text)
{
    // The follow modes are matched whole before the prefixed forms; "analog-follow" would
    // otherwise hit the "analog" prefix and fail on its rest.
    if (text.toLower() == QLatin1String("analog-follow"))
        return InOut::CodeAnalogFollow;
    if (text.toLower() == QLatin1String("extracted-follow"))
        return InOut::CodeExtractedFollow;
    // Example: "arc:2" fails the analog and extracted prefixes, matches item 2 with port 2, and
    // its code comes from InOut::outputAudioCode(2, 2).
    for (int item = 0; item < 3; ++item)
        if (const auto port = numberAfter(text, QLatin1String(AudioPrefixes[item])))
            return InOut::outputAudioCode(item, *port);
    return std::nullopt;
}

QString formatOutputAudio(int code)
{
    // The code is narrowed to 16 bits before decoding; a code InOut cannot decode prints as
    // unknown.
    const auto audio = InOut::outputAudio(quint16(code));
    if (!audio)
        return unknown(code);
    if (audio->item == InOut::ItemAnalogFollow)
        return QStringLiteral("analog-follow");
    if (audio->item == InOut::ItemExtractedFollow)
        return QStringLiteral("extracted-follow");
    // Other items print as prefix:port, for example "extracted:5", the same form parseOutputAudio
    // accepts.
    return QStringLiteral("%1:%2").arg(QLatin1String(AudioPrefixes[audio->item])).arg(audio->port);
}

// RS-232 sources: 0 none (or matrix only for the global route), tx:K, rx:K.
std::optional<int> parseRs232(const QString &text, const QString &zero)
{
    // zero is the word for code 0, "none" per port and "matrix" for the global route; it is
    // compared to lowercased text, so it must be passed lowercase. Example: "rx:3" becomes 8 + 3 =
    // 11, while "tx:3" stays 3.
    if (text.toLower() == zero)
        return 0;
    if (const auto k = numberAfter(text, QStringLiteral("tx")))
        return *k;
    if (const auto k = numberAfter(text, QStringLiteral("rx")))
        return Ports + *k;
    return std::nullopt;
}

QString formatRs232(int code, const QString &zero)
{
    // Inverse of parseRs232: 11 is above Ports and prints as rx:3; codes below 0 or above 16 print
    // as unknown.
    if (code == 0)
        return zero;
    if (code >= 1 && code <= Ports)
        return QStringLiteral("tx:%1").arg(code);
    if (code > Ports && code <= 2 * Ports)
        return QStringLiteral("rx:%1").arg(code - Ports);
    return unknown(code);
}

// Delay in ms as the list shows it, 0..500 in steps of 50; the code is the step.
std::optional<int> parseDelay(const QString &text)
{
    // Example: "150ms" loses its suffix, 150 is in range and a multiple of 50, so the code is step
    // 3; "120" fails the multiple check.
    QString t = text.toLower();
    if (t.endsWith(QLatin1String("ms")))
        t.chop(2);
    // The upper bound is the last step in milliseconds, 50 times (AudioDelaySteps - 1).
    const auto ms = numberIn(t, 0, 50 * (InOut::AudioDelaySteps - 1));
    return ms && *ms % 50 == 0 ? std::optional<int>(*ms / 50) : std::nullopt;
}

QString formatDelay(int code)
{
    // Prints steps as milliseconds without the suffix, so code 3 shows as 150, which parseDelay
    // accepts back.
    return code >= 0 && code < InOut::AudioDelaySteps ? QString::number(code * 50) : unknown(code);
}

std::function<std::optional<int>(const QString &)> range(int first, int last)
{
    // Builds a parser bound to its own bounds, for settings whose code is the typed number itself.
    return [first, last](const QString &t) { return numberIn(t, first, last); };
}

std::function<QString(int)> rangeText(int first, int last)
{
    // An out-of-range code from the matrix prints as unknown rather than as a bare number.
    return [first, last](int v) { return v >= first && v <= last ? QString::number(v) : unknown(v); };
}

// Layouts travel 0-based and are shown 1-based, as on the layout buttons.
std::function<std::optional<int>(const QString &)> layoutRange(int count)
{
    // Example with count 4: "2" is accepted and sent as layout 1; "0" and "5" are rejected.
    return [count](const QString &t) -> std::optional<int> {
        const auto n = numberIn(t, 1, count);
        return n ? std::optional<int>(*n - 1) : std::nullopt;
    };
}

std::function<QString(int)> layoutText(int count)
{
    // Inverse of layoutRange: layout 1 from the matrix prints as 2.
    return [count](int v) { return v >= 0 && v < count ? QString::number(v + 1) : unknown(v); };
}

template <typename T>
std::optional<int> asInt(const std::optional<T> &v)
{
    // Lets readers that return other integer types fill the read slot; an empty optional stays
    // empty.
    return v ? std::optional<int>(int(*v)) : std::nullopt;
}

// --- settings ------------------------------------------------------------------

Setting onOffSwitch(const QString &name, Switches::Switch s, const QString &what)
{
    // Global switches ignore the port argument; any nonzero parsed value turns the switch on.
    return {name,
            false,
            OnOff.list(),
            what,
            [](const QString &t) { return OnOff.parse(t); },
            [](int v) { return OnOff.format(v); },
            [s](CliSession &c, int) { return asInt(Switches::readSwitch(c, s)); },
            [s](CliSession &c, int, int v) { return Switches::setSwitch(c, s, v != 0); }};
}

// One transmitter's or receiver's POH: the word is built from the matrix's
// current states with this port changed, so the other ports stay as they are.
Setting poh(Switches::PohSide side)
{
    // Both sides read all masks in one reply; maskOf picks the tx or rx part of it.
    const bool tx = side == Switches::PohSide::Tx;
    auto maskOf = [tx](const Switches::PohMasks &m) { return tx ? m.tx : m.rx; };
    return {tx ? QStringLiteral("poh-tx") : QStringLiteral("poh-rx"),
            true,
            OnOff.list(),
            tx ? QStringLiteral("power over HDBaseT to remote transmitter N")
               : QStringLiteral("power over HDBaseT to remote receiver N"),
            [](const QString &t) { return OnOff.parse(t); },
            [](int v) { return OnOff.format(v); },
            [maskOf](CliSession &c, int port) -> std::optional<int> {
                const auto masks = Switches::readPoh(c);
                if (!masks)
                    return std::nullopt;
                // Bit port - 1 holds the port's state: port 3 reads bit 2 and gives 0 or 1.
                return (maskOf(*masks) >> (port - 1)) & 1;
            },
            [maskOf, side](CliSession &c, int port, int v) {
                // With no reply to the read, nothing is sent and the write reports failure.
                const auto masks = Switches::readPoh(c);
                if (!masks)
                    return false;
                auto on = Switches::pohPorts(maskOf(*masks));
                // Only this port's entry changes before the list is packed back into one word for
                // setPoh.
                on[size_t(port - 1)] = v != 0;
                return Switches::setPoh(c, side, Switches::pohWord(on));
            }};
}

// One box of a global IR row; the whole group is sent, built from the matrix's
// current routes.
Setting globalIr(IrRouting::Direction d, quint8 IrRouting::GlobalIr::*row, const QString &name, const QString &what)
{
    return {name,
            true,
            OnOff.list(),
            what,
            [](const QString &t) { return OnOff.parse(t); },
            [](int v) { return OnOff.format(v); },
            [d, row](CliSession &c, int port) -> std::optional<int> {
                // row points at the tx, local or rx byte of GlobalIr, so one pair of lambdas
                // serves all six IR rows.
                const auto routes = IrRouting::readGlobalIr(c, d);
                if (!routes)
                    return std::nullopt;
                return ((*routes).*row >> (port - 1)) & 1;
            },
            [d, row](CliSession &c, int port, int v) {
                auto routes = IrRouting::readGlobalIr(c, d);
                if (!routes)
                    return false;
                // Example: port 3 gives bit 0x04; on ORs it in, off clears it, and every other bit
                // comes from the read.
                const quint8 bit = quint8(1u << (port - 1));
                (*routes).*row = quint8(v ? ((*routes).*row | bit) : ((*routes).*row & ~bit));
                // The whole group goes back as read, other rows and the loop flag included, so one
                // box changes without touching the rest.
                return IrRouting::setGlobalIr(c, d, *routes);
            }};
}

// Each side's setting reads the whole border of output N and keeps only its side; writes send that
// side alone.
Setting border(Presentation::Side side, const QString &name)
{
    return {name,
            true,
            QStringLiteral("0-100"),
            QStringLiteral("video-wall border of output N"),
            range(0, Presentation::BorderMax),
            rangeText(0, 255),
            [side](CliSession &c, int port) -> std::optional<int> {
                const auto b = Presentation::readBorder(c, port);
                return b ? std::optional<int>(b->side[side]) : std::nullopt;
            },
            [side](CliSession &c, int port, int v) { return Presentation::setBorder(c, port, side, v); }};
}

// The multi-view or video-wall layout the matrix holds, 0 when unknown.
int currentLayout(CliSession &c, Presentation::Mode mode)
{
    // Plain matrix mode has no layout, so no query is made.
    if (mode == Presentation::MatrixMode)
        return 0;
    const auto s = mode == Presentation::MultiView ? Presentation::readMultiView(c) : Presentation::readVideoWall(c);
    // A layout that is missing or not valid for the mode falls back to 0, the first layout.
    return s && Presentation::validLayout(mode, s->layout) ? s->layout : 0;
}

// The order here is the order get --list prints. Each entry's parse, format, read and write must
// agree on the same codes, since runSet compares the formatted read-back with the formatted parsed
// value.
QList<Setting> buildSettings()
{
    using namespace Switches;
    using IrRouting::Direction;
    using IrRouting::GlobalIr;
    using Presentation::Mode;
    QList<Setting> all;

    // Advanced switches.
    all << onOffSwitch(QStringLiteral("ir"), Switch::Ir, QStringLiteral("IR control"));
    all << onOffSwitch(QStringLiteral("keys"), Switch::Keys,
                       QStringLiteral("keys on the front panel: on unlocked, off locked"));
    all << onOffSwitch(QStringLiteral("beeper"), Switch::Beeper, QStringLiteral("beeper"));
    all << onOffSwitch(QStringLiteral("apm"), Switch::Apm, QStringLiteral("APM"));
    // One per-port POH setting for each side, both built by the same helper.
    all << poh(PohSide::Tx) << poh(PohSide::Rx);

    // Inputs and outputs.
    static const Names Sources{{QStringLiteral("hdmi"), QStringLiteral("hdbt")}, InOut::SourceHdmi};
    // The source names start at InOut::SourceHdmi, so hdmi is that code and hdbt the one after it.
    all << Setting{QStringLiteral("video-source"), true, Sources.list(),
                   QStringLiteral("priority video source of input N"),
                   [](const QString &t) { return Sources.parse(t); },
                   [](int v) { return Sources.format(v); },
                   [](CliSession &c, int n) -> std::optional<int> {
                       const auto r = InOut::readVideoSource(c, n);
                       return r ? std::optional<int>(r->code) : std::nullopt;
                   },
                   // The input's automatic switching goes along as the matrix holds it.
                   [](CliSession &c, int n, int source) {
                       const auto r = InOut::readVideoSource(c, n);
                       // The write needs the auto flag as well; if the read fails, && stops before
                       // any write and false is returned.
                       return r && InOut::setVideoSource(c, n, r->autoCode == InOut::AutoOn, quint16(source));
                   }};
    all << Setting{QStringLiteral("video-auto"), true, OnOff.list(),
                   QStringLiteral("automatic switching of input N to its other connector"),
                   [](const QString &t) { return OnOff.parse(t); },
                   [](int v) { return OnOff.format(v); },
                   [](CliSession &c, int n) -> std::optional<int> {
                       const auto r = InOut::readVideoSource(c, n);
                       // Reads 1 only when autoCode equals InOut::AutoOn; any other code reads as
                       // off.
                       return r ? std::optional<int>(r->autoCode == InOut::AutoOn) : std::nullopt;
                   },
                   // The priority source goes along as the matrix holds it (HDMI
                   // when it holds an input type instead).
                   [](CliSession &c, int n, int on) {
                       const auto r = InOut::readVideoSource(c, n);
                       // A sourceItem below 0 marks a code that is not a source, and HDMI is then
                       // sent as the priority.
                       const quint16 source = r && InOut::sourceItem(r->code) >= 0 ? r->code : InOut::SourceHdmi;
                       return r && InOut::setVideoSource(c, n, on != 0, source);
                   }};
    all << Setting{QStringLiteral("input-type"), true, QStringLiteral("hdmi|vga"),
                   QStringLiteral("signal type of input N"),
                   [](const QString &t) -> std::optional<int> {
                       if (t.toLower() == QLatin1String("hdmi"))
                           return InOut::TypeHdmi;
                       if (t.toLower() == QLatin1String("vga"))
                           return InOut::TypeVga;
                       return std::nullopt;
                   },
                   [](int v) {
                       // Codes outside the two known types fall into Unknown and print as unknown.
                       switch (InOut::inputType(quint16(v))) {
                       case InOut::InputType::Hdmi:
                           return QStringLiteral("hdmi");
                       case InOut::InputType::Vga:
                           return QStringLiteral("vga");
                       case InOut::InputType::Unknown:
                           break;
                       }
                       return unknown(v);
                   },
                   [](CliSession &c, int n) { return asInt(InOut::readInputType(c, n)); },
                   [](CliSession &c, int n, int type) { return InOut::setInputType(c, n, quint16(type)); }};
    // Codes start at 1: original is 1, analog 2, analog-dvi 3.
    static const Names InputAudio{
        {QStringLiteral("original"), QStringLiteral("analog"), QStringLiteral("analog-dvi")}, 1};
    all << Setting{QStringLiteral("input-audio"), true, InputAudio.list(),
                   QStringLiteral("audio with the video of input N: original, analog L/R in embedded, "
                                  "analog embedded when DVI"),
                   [](const QString &t) { return InputAudio.parse(t); },
                   [](int v) { return InputAudio.format(v); },
                   [](CliSession &c, int n) { return asInt(InOut::readInputAudio(c, n)); },
                   [](CliSession &c, int n, int v) { return InOut::setInputAudio(c, n, quint16(v)); }};
    // K is a port 1-8, parsed and shown by parseOutputAudio and formatOutputAudio.
    all << Setting{QStringLiteral("output-audio"), true,
                   QStringLiteral("analog:K|extracted:K|arc:K|analog-follow|extracted-follow"),
                   QStringLiteral("analogue L/R and coaxial audio of output N, from port K (1-8) or following "
                                  "the routing"),
                   parseOutputAudio, formatOutputAudio,
                   [](CliSession &c, int n) { return asInt(InOut::readOutputAudio(c, n)); },
                   [](CliSession &c, int n, int v) { return InOut::setOutputAudio(c, n, quint16(v)); }};
    all << Setting{QStringLiteral("audio-delay"), true, QStringLiteral("0|50|100|...|500"),
                   QStringLiteral("audio delay of output N in ms"), parseDelay, formatDelay,
                   [](CliSession &c, int n) { return asInt(InOut::readAudioDelay(c, n)); },
                   [](CliSession &c, int n, int v) { return InOut::setAudioDelay(c, n, quint16(v)); }};

    // IR and RS-232.
    all << Setting{QStringLiteral("rx-ir"), true, QStringLiteral("1-8"),
                   QStringLiteral("local IR input that drives the IR output of remote receiver N"),
                   range(1, Ports), rangeText(1, Ports),
                   [](CliSession &c, int n) { return asInt(IrRouting::readRxIrSource(c, n)); },
                   [](CliSession &c, int n, int v) { return IrRouting::setRxIrSource(c, n, v); }};
    // Shared openings of the six Global All IR descriptions.
    const QString in = QStringLiteral("Global All IR In goes to ");
    const QString out = QStringLiteral("Global All IR Out comes from ");
    all << globalIr(Direction::In, &GlobalIr::tx, QStringLiteral("ir-in-tx"), in + QStringLiteral("remote transmitter N"));
    all << globalIr(Direction::In, &GlobalIr::local, QStringLiteral("ir-in-local"), in + QStringLiteral("local IR out N"));
    all << globalIr(Direction::In, &GlobalIr::rx, QStringLiteral("ir-in-rx"), in + QStringLiteral("remote receiver N"));
    all << globalIr(Direction::Out, &GlobalIr::tx, QStringLiteral("ir-out-tx"),
                    out + QStringLiteral("remote transmitter N"));
    all << globalIr(Direction::Out, &GlobalIr::local, QStringLiteral("ir-out-local"),
                    out + QStringLiteral("local IR in N"));
    all << globalIr(Direction::Out, &GlobalIr::rx, QStringLiteral("ir-out-rx"), out + QStringLiteral("remote receiver N"));
    // The loop flag lives in the Out group; writing reads that group and sends it back whole, so
    // its row bits stay.
    all << Setting{QStringLiteral("ir-loop"), false, OnOff.list(),
                   QStringLiteral("Global All IR In loops to Global All IR Out"),
                   [](const QString &t) { return OnOff.parse(t); },
                   [](int v) { return OnOff.format(v); },
                   [](CliSession &c, int) -> std::optional<int> {
                       const auto r = IrRouting::readGlobalIr(c, Direction::Out);
                       return r ? std::optional<int>(r->loop) : std::nullopt;
                   },
                   [](CliSession &c, int, int v) {
                       auto r = IrRouting::readGlobalIr(c, Direction::Out);
                       if (!r)
                           return false;
                       r->loop = v != 0;
                       return IrRouting::setGlobalIr(c, Direction::Out, *r);
                   }};
    all << Setting{QStringLiteral("rs232"), true, QStringLiteral("none|tx:K|rx:K"),
                   QStringLiteral("route of local RS-232 port N: not connected, remote transmitter or receiver K"),
                   [](const QString &t) { return parseRs232(t, QStringLiteral("none")); },
                   [](int v) { return formatRs232(v, QStringLiteral("none")); },
                   [](CliSession &c, int n) { return asInt(IrRouting::readRs232(c, n)); },
                   [](CliSession &c, int n, int v) { return IrRouting::setRs232(c, n, v); }};
    // Same coding as rs232 with code 0 shown as matrix; the port is ignored and
    // IrRouting::Rs232Global is used instead.
    all << Setting{QStringLiteral("rs232-global"), false, QStringLiteral("matrix|tx:K|rx:K"),
                   QStringLiteral("global RS-232 route: matrix only, remote transmitter or receiver K"),
                   [](const QString &t) { return parseRs232(t, QStringLiteral("matrix")); },
                   [](int v) { return formatRs232(v, QStringLiteral("matrix")); },
                   [](CliSession &c, int) { return asInt(IrRouting::readRs232(c, IrRouting::Rs232Global)); },
                   [](CliSession &c, int, int v) { return IrRouting::setRs232(c, IrRouting::Rs232Global, v); }};

    // Work mode, multi-view and video-wall.
    static const Names Modes{
        {QStringLiteral("matrix"), QStringLiteral("multi-view"), QStringLiteral("video-wall")}, 0};
    // The Modes codes 0..2 are cast straight to Presentation::Mode in write, so their order must
    // match that enum's values.
    all << Setting{QStringLiteral("work-mode"), false, Modes.list(),
                   QStringLiteral("plain switching, multi-view or video-wall (with the layout the matrix holds)"),
                   [](const QString &t) { return Modes.parse(t); },
                   [](int v) { return Modes.format(v); },
                   [](CliSession &c, int) -> std::optional<int> {
                       // A reply the query cannot place as a mode reads as no reply.
                       const int mode = DeviceQueries::queryWorkMode(c);
                       return mode == DeviceQueries::WorkModeUnknown ? std::nullopt : std::optional<int>(mode);
                   },
                   [](CliSession &c, int, int v) {
                       const Mode mode = Mode(v);
                       // Switching mode also sends a layout: the one the matrix holds for that
                       // mode, or 0 when unknown.
                       return Presentation::setLayout(c, mode, currentLayout(c, mode));
                   }};
    // Layouts travel 0-based, so typing "1" sends 0; setting a layout switches the work mode as
    // well.
    all << Setting{QStringLiteral("mv-layout"), false, QStringLiteral("1-4"),
                   QStringLiteral("multi-view layout (switches the matrix to multi-view)"),
                   layoutRange(Presentation::MultiViewLayouts), layoutText(Presentation::MultiViewLayouts),
                   [](CliSession &c, int) -> std::optional<int> {
                       const auto r = Presentation::readMultiView(c);
                       return r ? std::optional<int>(r->layout) : std::nullopt;
                   },
                   [](CliSession &c, int, int v) { return Presentation::setLayout(c, Presentation::MultiView, v); }};
    all << Setting{QStringLiteral("mv-main"), false, QStringLiteral("1-4"),
                   QStringLiteral("multi-view main picture source"), range(1, Presentation::Sources),
                   rangeText(1, Presentation::Sources),
                   [](CliSession &c, int) -> std::optional<int> {
                       const auto r = Presentation::readMultiView(c);
                       return r ? std::optional<int>(r->source) : std::nullopt;
                   },
                   [](CliSession &c, int, int v) {
                       // ensureMode gets the current multi-view layout through a lambda before the
                       // main source is sent; only setMultiViewMain's result decides success.
                       Presentation::ensureMode(c, Presentation::MultiView, [&c] { return currentLayout(c, Presentation::MultiView); });
                       return Presentation::setMultiViewMain(c, v);
                   }};
    // "a" maps to Presentation::AudioA and 1-4 to the sources; the formatted text is lowercased so
    // it matches what parse accepts.
    all << Setting{QStringLiteral("mv-audio"), false, QStringLiteral("a|1-4"),
                   QStringLiteral("multi-view audio source"),
                   [](const QString &t) -> std::optional<int> {
                       if (t.toLower() == QLatin1String("a"))
                           return Presentation::AudioA;
                       return numberIn(t, 1, Presentation::Sources);
                   },
                   [](int v) { return Presentation::validAudio(v) ? Presentation::audioText(v).toLower() : unknown(v); },
                   [](CliSession &c, int) { return asInt(Presentation::readMultiViewAudio(c)); },
                   [](CliSession &c, int, int v) {
                       Presentation::ensureMode(c, Presentation::MultiView, [&c] { return currentLayout(c, Presentation::MultiView); });
                       return Presentation::setMultiViewAudio(c, v);
                   }};
    all << Setting{QStringLiteral("vw-layout"), false, QStringLiteral("1-3"),
                   QStringLiteral("video-wall layout (switches the matrix to video-wall)"),
                   layoutRange(Presentation::VideoWallLayouts), layoutText(Presentation::VideoWallLayouts),
                   [](CliSession &c, int) -> std::optional<int> {
                       const auto r = Presentation::readVideoWall(c);
                       return r ? std::optional<int>(r->layout) : std::nullopt;
                   },
                   [](CliSession &c, int, int v) { return Presentation::setLayout(c, Presentation::VideoWall, v); }};
    all << Setting{QStringLiteral("vw-source"), false, QStringLiteral("1-4"), QStringLiteral("video-wall source"),
                   range(1, Presentation::Sources), rangeText(1, Presentation::Sources),
                   [](CliSession &c, int) -> std::optional<int> {
                       const auto r = Presentation::readVideoWall(c);
                       return r ? std::optional<int>(r->source) : std::nullopt;
                   },
                   [](CliSession &c, int, int v) {
                       // As for the multi-view entries, the mode is ensured with the held
                       // video-wall layout and only the source write's result counts.
                       Presentation::ensureMode(c, Presentation::VideoWall, [&c] { return currentLayout(c, Presentation::VideoWall); });
                       return Presentation::setVideoWallSource(c, v);
                   }};
    // Four settings, one for each side of the border.
    all << border(Presentation::Left, QStringLiteral("vw-border-left"));
    all << border(Presentation::Right, QStringLiteral("vw-border-right"));
    all << border(Presentation::Top, QStringLiteral("vw-border-top"));
    all << border(Presentation::Bottom, QStringLiteral("vw-border-bottom"));
    return all;
}

// Built on first use and kept for the whole run; the function-local static is initialised once, so
// pointers from find stay valid.
const QList<Setting> &settings()
{
    static const QList<Setting> all = buildSettings();
    return all;
}

// Linear search on the lowercased name; the first match wins, so names must be unique.
const Setting *find(const QString &name)
{
    for (const Setting &s : settings())
        if (s.name == name.toLower())
            return &s;
    return nullptr;
}

// Label for messages: "poh-tx 3" for a per-port setting, the bare name otherwise.
QString title(const Setting &s, int port)
{
    return s.perPort ? QStringLiteral("%1 %2").arg(s.name).arg(port) : s.name;
}

// Always returns 2, the usage exit code, so callers can return it directly.
int usage(CliSession &c, const QString &why)
{
    c.err << why << "\n"
          << "usage: get NAME [N] | get --list\n"
          << "       set NAME [N] VALUE" << Qt::endl;
    return 2;
}

// Per-port names get a trailing N; leftJustified pads the columns without cutting longer text.
void printList(CliSession &c)
{
    for (const Setting &s : settings()) {
        const QString name = s.perPort ? s.name + QStringLiteral(" N") : s.name;
        c.out << name.leftJustified(20) << ' ' << s.values.leftJustified(26) << ' ' << s.what << "\n";
    }
    c.out << "N is a port, 1-8. \"get NAME\" without N reads all eight ports." << Qt::endl;
}

// Takes the setting's name and, for a per-port setting, its port; false with
// a usage message. With portOptional, a missing port gives port 0.
bool takeSetting(CliSession &c, QStringList &args, const Setting *&s, int &port, bool portOptional)
{
    // args is consumed from the front: the name, then the port when one is taken, leaving the
    // value or extra words to the caller.
    s = args.isEmpty() ? nullptr : find(args.first());
    if (!s) {
        usage(c, args.isEmpty() ? QStringLiteral("which setting?")
                                : QStringLiteral("unknown setting ") + args.first()
                                      + QStringLiteral("; get --list shows them all"));
        return false;
    }
    args.removeFirst();
    port = 0;
    // Global settings take no port; a following word is left for the caller, as VALUE or to be
    // rejected.
    if (!s->perPort)
        return true;
    // get may leave out the port; port 0 then means all eight.
    if (portOptional && args.isEmpty())
        return true;
    // Example: "set poh-tx on" takes "on" as the port, which fails numberIn, so the usage names
    // the port range.
    const auto n = args.isEmpty() ? std::nullopt : numberIn(args.first(), 1, Ports);
    if (!n) {
        usage(c, s->name + QStringLiteral(" needs a port N, 1-8"));
        return false;
    }
    args.removeFirst();
    port = *n;
    return true;
}

// Reads one value and prints it; false (after printing the reason) when the
// reply did not come.
bool printValue(CliSession &c, const Setting &s, int port, bool withPort)
{
    // Global settings receive port 0 here, which their readers ignore.
    const auto value = s.read(c, port);
    if (!value) {
        c.fail(QStringLiteral("No reply reading ") + title(s, port));
        return false;
    }
    if (withPort)
        c.out << port << ": ";
    c.out << s.format(*value) << Qt::endl;
    return true;
}

} // namespace

// Exit codes: 0 when read, 2 for bad arguments, 1 for no power or no reply.
int runGet(CliSession &c, const QStringList &arguments)
{
    QStringList args = arguments;
    // --list counts only alone; with anything after it, "--list" is looked up as a setting name
    // and rejected.
    if (args.size() == 1 && args.first() == QLatin1String("--list")) {
        printList(c);
        return 0;
    }
    const Setting *s = nullptr;
    int port = 0;
    if (!takeSetting(c, args, s, port, true))
        return 2;
    if (!args.isEmpty())
        return usage(c, QStringLiteral("unexpected ") + args.first());
    // Power is checked only after the arguments parse.
    if (!c.requirePower())
        return 1;
    if (s->perPort && port == 0) {
        // Stops at the first port without a reply; the ports already read stay printed.
        for (int n = 1; n <= Ports; ++n)
            if (!printValue(c, *s, n, true))
                return 1;
        return 0;
    }
    return printValue(c, *s, port, false) ? 0 : 1;
}

int runSet(CliSession &c, const QStringList &arguments)
{
    QStringList args = arguments;
    const Setting *s = nullptr;
    int port = 0;
    // set always needs a port for a per-port setting.
    if (!takeSetting(c, args, s, port, false))
        return 2;
    // Exactly one word must remain: the value.
    if (args.size() != 1)
        return usage(c, args.isEmpty() ? QStringLiteral("no VALUE for ") + s->name
                                       : QStringLiteral("unexpected ") + args[1]);
    const auto value = s->parse(args.first());
    if (!value)
        return usage(c, QStringLiteral("%1 takes %2").arg(s->name, s->values));
    if (!c.requirePower())
        return 1;
    // When the write fails, nothing is read back.
    if (!s->write(c, port, *value))
        return c.fail(QStringLiteral("The matrix did not take ") + title(*s, port));
    // Read back what the matrix now holds.
    const auto now = s->read(c, port);
    if (!now)
        return c.fail(QStringLiteral("No reply reading ") + title(*s, port) + QStringLiteral(" back"));
    const QString held = s->format(*now);
    c.out << title(*s, port) << ": " << held << Qt::endl;
    // Compared as text, so a held code that prints the same counts as taken; a different or
    // unknown reading prints both and exits 1.
    if (held != s->format(*value)) {
        c.err << "The matrix holds " << held << " instead of " << s->format(*value) << Qt::endl;
        return 1;
    }
    return 0;
}
