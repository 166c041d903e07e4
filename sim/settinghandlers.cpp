// The switches, the per-port settings, IR and RS-232 routing, and the
// multi-view and video-wall settings: each set is checked, kept, and answered
// by the matching read-back.
#include "handlers.h"
#include "simcatalogue.h"

using SimCatalogue::code;

namespace {

// Each code joins a group byte and a number within the group; in most pairs the set and the get of
// one setting are neighbouring numbers in the same group.
constexpr quint16 CmdGetApm = code(0x01, 0x0A);
constexpr quint16 CmdSetApm = code(0x01, 0x0B);
constexpr quint16 CmdGetBeeper = code(0x01, 0x0C);
constexpr quint16 CmdSetBeeper = code(0x01, 0x0D);
constexpr quint16 CmdGetKeyLock = code(0x01, 0x0E);
constexpr quint16 CmdSetKeyLock = code(0x01, 0x0F);
constexpr quint16 CmdSetIr = code(0x04, 0x03);
constexpr quint16 CmdGetIr = code(0x04, 0x04);
constexpr quint16 CmdSetRxIrSource = code(0x04, 0x05);
constexpr quint16 CmdGetRxIrSource = code(0x04, 0x06);
constexpr quint16 CmdSetAllIrIn = code(0x04, 0x07);
constexpr quint16 CmdGetAllIrIn = code(0x04, 0x08);
constexpr quint16 CmdSetAllIrOut = code(0x04, 0x09);
constexpr quint16 CmdGetAllIrOut = code(0x04, 0x0A);
constexpr quint16 CmdSetRs232Route = code(0x05, 0x01);
constexpr quint16 CmdGetRs232Route = code(0x05, 0x02);
constexpr quint16 CmdSetOutputAudio = code(0x06, 0x01);
constexpr quint16 CmdGetOutputAudio = code(0x06, 0x02);
constexpr quint16 CmdSetAudioDelay = code(0x06, 0x03);
constexpr quint16 CmdGetAudioDelay = code(0x06, 0x04);
constexpr quint16 CmdSetInputAudio = code(0x06, 0x05);
constexpr quint16 CmdGetInputAudio = code(0x06, 0x06);
constexpr quint16 CmdSetVideoSource = code(0x07, 0x01);
constexpr quint16 CmdGetVideoSource = code(0x07, 0x02);
constexpr quint16 CmdSetPoh = code(0x10, 0x03);
constexpr quint16 CmdGetPoh = code(0x10, 0x04);
constexpr quint16 CmdSetLayout = code(0x60, 0x01);
constexpr quint16 CmdSetVideoWallSource = code(0x60, 0x03);
constexpr quint16 CmdGetVideoWall = code(0x60, 0x04);
constexpr quint16 CmdSetMultiViewAudio = code(0x60, 0x05);
constexpr quint16 CmdGetMultiViewA = code(0x60, 0x06);
constexpr quint16 CmdSetMultiViewMain = code(0x60, 0x07);
constexpr quint16 CmdGetMultiViewB = code(0x60, 0x08);
constexpr quint16 CmdSetVideoWallBorder = code(0x60, 0x09);
constexpr quint16 CmdGetBorder = code(0x60, 0x0A);

// Only these two p1 values are accepted by a switch set; a switch get reports OnByte for on and 00
// for off.
constexpr quint16 SwitchOn = 0x000F;
constexpr quint16 SwitchOff = 0x00F0;
constexpr quint8 OnByte = 0xFF;
// The high byte a POH word must carry for its side to count.
constexpr quint8 PohMark = 0x08;
constexpr quint16 AutoOff = 1;
constexpr quint16 AutoOn = 2;
constexpr quint16 LastTypeCode = 80;
constexpr quint16 InputAudioCodes = 3;
constexpr quint16 OutputAudioCodes = 26;
constexpr quint16 DelaySteps = 10;
constexpr quint16 Rs232Sources = 16;
// The p4 value of an all-IR-out set that turns the loop on; 0 turns it off.
constexpr quint16 LoopWord = 0x0100;
// Work mode 0 is the plain matrix; the layout counts are exclusive upper bounds, so multi-view
// layouts are 0 to 3.
constexpr quint16 MultiViewMode = 1;
constexpr quint16 VideoWallMode = 2;
constexpr quint16 MultiViewLayouts = 4;
constexpr quint16 VideoWallLayouts = 3;
constexpr quint16 Sources = 4;
constexpr quint16 BorderMax = 100;
constexpr quint16 Sides = 4;

SimSettings &settings(HandlerContext &c)
{
    return c.model.settings;
}

// Replies carry words low byte first, so 0x0102 goes out as 02 01.
quint8 lo(quint16 w)
{
    return quint8(w & 0xFF);
}

quint8 hi(quint16 w)
{
    return quint8(w >> 8);
}

// Inclusive at both ends: inRange(3, 1, 3) is true.
bool inRange(quint16 v, quint16 first, quint16 last)
{
    return v >= first && v <= last;
}

// --- on/off switches ---------------------------------------------------------

bool *switchOf(HandlerContext &c, quint16 code)
{
    // Set and get of one switch share a flag; any other code maps to the APM flag, and only codes
    // registered to setSwitch or getSwitch reach this function.
    SimSettings &s = settings(c);
    switch (code) {
    case CmdSetIr:
    case CmdGetIr:
        return &s.ir;
    case CmdSetKeyLock:
    case CmdGetKeyLock:
        return &s.keysUnlocked;
    case CmdSetBeeper:
    case CmdGetBeeper:
        return &s.beeper;
    default:
        return &s.apm;
    }
}

Outcome setSwitch(HandlerContext &c, const Request &r)
{
    // Any other p1 is refused and the flag keeps its value.
    if (r.header.p1 != SwitchOn && r.header.p1 != SwitchOff)
        return Outcome::refused(r, QStringLiteral("switch value neither 000F nor 00F0"));
    *switchOf(c, r.header.code()) = r.header.p1 == SwitchOn;
    return Outcome::accepted(r, r.header.p1 == SwitchOn ? QStringLiteral("on") : QStringLiteral("off"));
}

Outcome getSwitch(HandlerContext &c, const Request &r)
{
    // Two zero bytes, then FF for on or 00 for off.
    return Outcome::answer(r, {0x00, 0x00, *switchOf(c, r.header.code()) ? OnByte : quint8(0x00)});
}

// A POH word carries 08 in its high byte; a side sent as 0 stays as it is.
Outcome setPoh(HandlerContext &c, const Request &r)
{
    // For example, p2 = 0x0805 with p3 = 0 sets pohTx to 5 and leaves pohRx; p2 = 0x0005 is
    // refused, and so is a request with both words 0.
    const bool tx = hi(r.header.p2) == PohMark;
    const bool rx = hi(r.header.p3) == PohMark;
    if ((!tx && r.header.p2) || (!rx && r.header.p3) || (!tx && !rx))
        return Outcome::refused(r, QStringLiteral("POH word without 08 in its high byte"));
    if (tx)
        settings(c).pohTx = lo(r.header.p2);
    if (rx)
        settings(c).pohRx = lo(r.header.p3);
    return Outcome::accepted(r);
}

Outcome getPoh(HandlerContext &c, const Request &r)
{
    // Only the low bytes are kept and reported, each followed by a zero byte.
    return Outcome::answer(r, {0x00, 0x00, settings(c).pohTx, 0x00, settings(c).pohRx, 0x00});
}

// --- inputs and outputs ------------------------------------------------------

bool validPort(quint16 n)
{
    return inRange(n, 1, SimSettings::Ports);
}

size_t at(quint16 n)
{
    // Converts a 1-based port to an index; callers check the port first.
    return size_t(n - 1);
}

Outcome setVideoSource(HandlerContext &c, const Request &r)
{
    const quint16 n = r.header.p1;
    // All three values are checked before anything is stored, so a refused request changes
    // nothing.
    if (!validPort(n) || !inRange(r.header.p2, AutoOff, AutoOn) || !inRange(r.header.p3, 1, LastTypeCode))
        return Outcome::refused(r, QStringLiteral("no such input, auto code or source"));
    settings(c).videoAuto[at(n)] = r.header.p2;
    settings(c).videoCode[at(n)] = r.header.p3;
    return Outcome::accepted(r);
}

Outcome getVideoSource(HandlerContext &c, const Request &r)
{
    const quint16 n = r.header.p1;
    if (!validPort(n))
        return Outcome::refused(r, QStringLiteral("no such input"));
    const quint16 autoCode = settings(c).videoAuto[at(n)];
    const quint16 source = settings(c).videoCode[at(n)];
    // After two zero bytes, the auto code and the source each go out low byte first.
    return Outcome::answer(r, {0x00, 0x00, lo(autoCode), hi(autoCode), lo(source), hi(source)});
}

// A per-port value: the port in p1, the value in p2 within [first, last].
Outcome setPortValue(const Request &r, quint16 *values, quint16 first, quint16 last, int ports)
{
    // Ports run from 1 to ports and values from first to last inclusive: audio delay takes 0 to
    // 10, input audio 1 to 3.
    if (!inRange(r.header.p1, 1, quint16(ports)) || !inRange(r.header.p2, first, last))
        return Outcome::refused(r, QStringLiteral("no such port or value"));
    // Safe after the check above: port 1 is index 0.
    values[r.header.p1 - 1] = r.header.p2;
    return Outcome::accepted(r);
}

Outcome getPortValue(const Request &r, const quint16 *values, int ports)
{
    if (!inRange(r.header.p1, 1, quint16(ports)))
        return Outcome::refused(r, QStringLiteral("no such port"));
    const quint16 v = values[r.header.p1 - 1];
    return Outcome::answer(r, {0x00, 0x00, lo(v), hi(v)});
}

Outcome setInputAudio(HandlerContext &c, const Request &r)
{
    return setPortValue(r, settings(c).inputAudio.data(), 1, InputAudioCodes, SimSettings::Ports);
}

Outcome getInputAudio(HandlerContext &c, const Request &r)
{
    return getPortValue(r, settings(c).inputAudio.data(), SimSettings::Ports);
}

Outcome setOutputAudio(HandlerContext &c, const Request &r)
{
    return setPortValue(r, settings(c).outputAudio.data(), 1, OutputAudioCodes, SimSettings::Ports);
}

Outcome getOutputAudio(HandlerContext &c, const Request &r)
{
    return getPortValue(r, settings(c).outputAudio.data(), SimSettings::Ports);
}

Outcome setAudioDelay(HandlerContext &c, const Request &r)
{
    return setPortValue(r, settings(c).audioDelay.data(), 0, DelaySteps, SimSettings::Ports);
}

Outcome getAudioDelay(HandlerContext &c, const Request &r)
{
    return getPortValue(r, settings(c).audioDelay.data(), SimSettings::Ports);
}

// --- IR and RS-232 -----------------------------------------------------------

Outcome setRxIrSource(HandlerContext &c, const Request &r)
{
    // The value is itself a port number, from 1 to SimSettings::Ports.
    return setPortValue(r, settings(c).rxIrSource.data(), 1, SimSettings::Ports, SimSettings::Ports);
}

Outcome getRxIrSource(HandlerContext &c, const Request &r)
{
    return getPortValue(r, settings(c).rxIrSource.data(), SimSettings::Ports);
}

// The three masks travel in the high bytes of p1 (receivers), p2 (local) and p3
// (transmitters); their low bytes are 0.
Outcome setGlobalIr(HandlerContext &c, const Request &r)
{
    const bool out = r.header.code() == CmdSetAllIrOut;
    // The input set requires p4 = 0; the output set allows 0 or LoopWord. For example, p1 = 0x0300
    // stores a receiver mask of 03.
    if (lo(r.header.p1) || lo(r.header.p2) || lo(r.header.p3) || (out && r.header.p4 != 0 && r.header.p4 != LoopWord)
        || (!out && r.header.p4))
        return Outcome::refused(r, QStringLiteral("IR masks not in the high bytes"));
    SimSettings::GlobalIr &g = out ? settings(c).irOut : settings(c).irIn;
    g.rx = hi(r.header.p1);
    g.local = hi(r.header.p2);
    g.tx = hi(r.header.p3);
    if (out)
        settings(c).irLoop = r.header.p4 == LoopWord;
    return Outcome::accepted(r);
}

Outcome getGlobalIr(HandlerContext &c, const Request &r)
{
    const bool out = r.header.code() == CmdGetAllIrOut;
    const SimSettings::GlobalIr &g = out ? settings(c).irOut : settings(c).irIn;
    // Only the output read reports the loop, as 1 or 0; the input read always sends 0 there.
    const quint8 loop = out && settings(c).irLoop ? 1 : 0;
    // Each mask goes out after a zero byte, the same place it held as the high byte of its word in
    // the set.
    return Outcome::answer(r, {0x00, g.rx, 0x00, g.local, 0x00, g.tx, 0x00, loop});
}

Outcome setRs232(HandlerContext &c, const Request &r)
{
    // RS-232 sources run from 0 to 16, over SimSettings::Rs232Ports ports.
    return setPortValue(r, settings(c).rs232.data(), 0, Rs232Sources, SimSettings::Rs232Ports);
}

Outcome getRs232(HandlerContext &c, const Request &r)
{
    return getPortValue(r, settings(c).rs232.data(), SimSettings::Rs232Ports);
}

// --- work mode, multi-view, video-wall ---------------------------------------

Outcome setLayout(HandlerContext &c, const Request &r)
{
    const quint16 mode = r.header.p1;
    const quint16 layout = r.header.p2;
    // Each mode keeps its own layout; mode 0 only changes workMode, and workMode is written only
    // once the request has passed its checks.
    if (mode == 0) {
        if (layout)
            return Outcome::refused(r, QStringLiteral("matrix mode takes no layout"));
    } else if (mode == MultiViewMode) {
        if (layout >= MultiViewLayouts)
            return Outcome::refused(r, QStringLiteral("no such multi-view layout"));
        settings(c).multiViewLayout = layout;
    } else if (mode == VideoWallMode) {
        if (layout >= VideoWallLayouts)
            return Outcome::refused(r, QStringLiteral("no such video-wall layout"));
        settings(c).videoWallLayout = layout;
    } else {
        return Outcome::refused(r, QStringLiteral("no such work mode"));
    }
    c.model.workMode = mode;
    return Outcome::accepted(r);
}

Outcome setSource(const Request &r, quint16 &target, quint16 first)
{
    // first is 1 for video sources and 0 for multi-view audio, which also accepts 0; the upper
    // bound is Sources for both.
    if (!inRange(r.header.p1, first, Sources))
        return Outcome::refused(r, QStringLiteral("no such source"));
    target = r.header.p1;
    return Outcome::accepted(r);
}

Outcome setVideoWallSource(HandlerContext &c, const Request &r)
{
    return setSource(r, settings(c).videoWallSource, 1);
}

Outcome setMultiViewMain(HandlerContext &c, const Request &r)
{
    return setSource(r, settings(c).multiViewMain, 1);
}

Outcome setMultiViewAudio(HandlerContext &c, const Request &r)
{
    return setSource(r, settings(c).multiViewAudio, 0);
}

Outcome getVideoWall(HandlerContext &c, const Request &r)
{
    const SimSettings &s = settings(c);
    // Only the low bytes are sent, each followed by a zero byte; stored values are below 256
    // because the sets limit them.
    return Outcome::answer(r, {lo(s.videoWallSource), 0x00, lo(s.videoWallLayout), 0x00});
}

Outcome getMultiViewMain(HandlerContext &c, const Request &r)
{
    const SimSettings &s = settings(c);
    return Outcome::answer(r, {lo(s.multiViewMain), 0x00, lo(s.multiViewLayout), 0x00});
}

Outcome getMultiViewAudio(HandlerContext &c, const Request &r)
{
    // A single byte, unlike the other reads.
    return Outcome::answer(r, {lo(settings(c).multiViewAudio)});
}

Outcome setBorder(HandlerContext &c, const Request &r)
{
    // Output 1 to BorderOutputs, side 0 to 3, width 0 to 100, stored as one byte.
    if (!inRange(r.header.p1, 1, SimSettings::BorderOutputs) || r.header.p2 >= Sides || r.header.p3 > BorderMax)
        return Outcome::refused(r, QStringLiteral("no such output or side, or more than 100"));
    settings(c).borders[at(r.header.p1)][r.header.p2] = quint8(r.header.p3);
    return Outcome::accepted(r);
}

Outcome getBorder(HandlerContext &c, const Request &r)
{
    if (!inRange(r.header.p1, 1, SimSettings::BorderOutputs))
        return Outcome::refused(r, QStringLiteral("no such output"));
    // As the reply below shows, side 0 is left, 1 right, 2 top and 3 bottom, and each word goes
    // out low byte first.
    const auto &b = settings(c).borders[at(r.header.p1)];
    // p2: left high, right low; p3: top high, bottom low.
    return Outcome::answer(r, {0x00, 0x00, b[1], b[0], b[3], b[2]});
}

} // namespace

void addSettingHandlers(HandlerTable &table)
{
    // Set and get of all four switches share one handler each; switchOf tells them apart by code.
    for (quint16 c : {CmdSetIr, CmdSetKeyLock, CmdSetBeeper, CmdSetApm})
        table.add(c, setSwitch);
    for (quint16 c : {CmdGetIr, CmdGetKeyLock, CmdGetBeeper, CmdGetApm})
        table.add(c, getSwitch);
    table.add(CmdSetPoh, setPoh);
    table.add(CmdGetPoh, getPoh);
    table.add(CmdSetVideoSource, setVideoSource);
    table.add(CmdGetVideoSource, getVideoSource);
    table.add(CmdSetInputAudio, setInputAudio);
    table.add(CmdGetInputAudio, getInputAudio);
    table.add(CmdSetOutputAudio, setOutputAudio);
    table.add(CmdGetOutputAudio, getOutputAudio);
    table.add(CmdSetAudioDelay, setAudioDelay);
    table.add(CmdGetAudioDelay, getAudioDelay);
    table.add(CmdSetRxIrSource, setRxIrSource);
    table.add(CmdGetRxIrSource, getRxIrSource);
    // Input and output IR masks share handlers, which tell them apart by code.
    table.add(CmdSetAllIrIn, setGlobalIr);
    table.add(CmdSetAllIrOut, setGlobalIr);
    table.add(CmdGetAllIrIn, getGlobalIr);
    table.add(CmdGetAllIrOut, getGlobalIr);
    table.add(CmdSetRs232Route, setRs232);
    table.add(CmdGetRs232Route, getRs232);
    table.add(CmdSetLayout, setLayout);
    table.add(CmdSetVideoWallSource, setVideoWallSource);
    table.add(CmdGetVideoWall, getVideoWall);
    table.add(CmdSetMultiViewAudio, setMultiViewAudio);
    // The A read answers with the multi-view audio source and the B read with the main source and
    // layout.
    table.add(CmdGetMultiViewA, getMultiViewAudio);
    table.add(CmdSetMultiViewMain, setMultiViewMain);
    table.add(CmdGetMultiViewB, getMultiViewMain);
    table.add(CmdSetVideoWallBorder, setBorder);
    table.add(CmdGetBorder, getBorder);
}
