// EDID: modes, copies, defaults, the output EDID source, and the block read and
// block write of EDID data.
#include "handlers.h"
#include "simcatalogue.h"
#include "simedid.h"

#include <QStringList>

#include <algorithm>
#include <optional>

using namespace SimCatalogue;
using namespace SimFrame;

namespace {

// A high byte of 0xF0 marks a port-addressed value, with the port number or a built-in EDID code
// in the low byte; 0xF100 and 0xF200 select user memories 1 and 2.
constexpr quint16 PortBase = 0xF000;
constexpr quint16 UserMemory1 = 0xF100;
constexpr quint16 UserMemory2 = 0xF200;
constexpr quint16 AllInputs = 0xF0FE;
// During a block read, p1 = 0x00AA restarts from the first byte, 0x00FF repeats the last chunk,
// and any other value advances.
constexpr quint16 ReadRestart = 0x00AA;
constexpr quint16 ReadAgain = 0x00FF;
constexpr quint8 SourceHdmi = 1;
constexpr quint8 SourceHdbt = 2;

bool validInput(const DeviceModel &m, int n)
{
    // Ports run from 1 to the port count, capped at MaxPorts so the fixed arrays are never indexed
    // past their end.
    return n >= 1 && n <= std::min(m.inputs, DeviceModel::MaxPorts);
}

bool validOutput(const DeviceModel &m, int n)
{
    return n >= 1 && n <= std::min(m.outputs, DeviceModel::MaxPorts);
}

int userMemoryOf(quint16 word)
{
    // Returns 0 for any word other than the two memories, which callers test as false.
    return word == UserMemory1 ? 1 : word == UserMemory2 ? 2 : 0;
}

QByteArray &inputEdid(DeviceModel &m, int input)
{
    // The input must already be validated and is 1-based; nothing is checked here.
    return m.inputEdid[size_t(input - 1)];
}

QList<int> allInputs(const DeviceModel &m)
{
    QList<int> inputs;
    for (int i = 1; i <= std::min(m.inputs, DeviceModel::MaxPorts); ++i)
        inputs.append(i);
    return inputs;
}

// The EDID a mode value stands for at one input; nothing for an unknown value.
std::optional<QByteArray> modeEdid(const DeviceModel &m, quint16 mode, int input)
{
    // A user-memory value is tried before port decoding; for example 0xF100 gives user EDID 1 to
    // every input.
    if (const int memory = userMemoryOf(mode))
        return m.userEdid[size_t(memory - 1)];
    if ((mode & 0xFF00) != PortBase)
        return std::nullopt;
    const quint8 code = quint8(mode & 0xFF);
    // Input n takes output n's EDID, clamped to the last output: with 4 outputs, input 6 takes
    // output 4's. At least output 1 is used, even when outputs is 0.
    if (code == SimEdid::AutoCode) // follow the sink of the output with the same number
        return m.outputEdid[size_t(std::min(input, std::max(m.outputs, 1)) - 1)];
    const QByteArray edid = SimEdid::builtIn(code);
    // An empty built-in means the code is unknown, so the mode is refused instead of storing an
    // empty EDID.
    if (edid.isEmpty())
        return std::nullopt;
    return edid;
}

Outcome setMode(HandlerContext &c, const Request &r, quint16 mode, const QList<int> &inputs)
{
    // Every EDID is resolved before any is stored, so a refusal leaves all inputs unchanged.
    QList<QByteArray> edids;
    for (int input : inputs) {
        const std::optional<QByteArray> edid = modeEdid(c.model, mode, input);
        if (!edid)
            return Outcome::refused(r, QStringLiteral("no EDID mode %1").arg(mode, 4, 16, QLatin1Char('0')));
        edids.append(*edid);
    }
    for (int i = 0; i < inputs.size(); ++i)
        inputEdid(c.model, inputs[i]) = edids[i];
    return Outcome::accepted(r);
}

Outcome setModeAll(HandlerContext &c, const Request &r)
{
    return setMode(c, r, r.header.p1, allInputs(c.model));
}

Outcome setModeInput(HandlerContext &c, const Request &r)
{
    if (!validInput(c.model, r.header.p2))
        return Outcome::refused(r, QStringLiteral("no input %1").arg(r.header.p2));
    return setMode(c, r, r.header.p1, {r.header.p2});
}

Outcome copyToInputs(HandlerContext &c, const Request &r, const QList<int> &inputs)
{
    // p1 names the source output and is checked before any input is touched; each target input
    // gets that output's EDID.
    if (!validOutput(c.model, r.header.p1))
        return Outcome::refused(r, QStringLiteral("no output %1").arg(r.header.p1));
    for (int input : inputs)
        inputEdid(c.model, input) = c.model.outputEdid[size_t(r.header.p1 - 1)];
    return Outcome::accepted(r);
}

Outcome copyToAll(HandlerContext &c, const Request &r)
{
    return copyToInputs(c, r, allInputs(c.model));
}

Outcome copyToInput(HandlerContext &c, const Request &r)
{
    if (!validInput(c.model, r.header.p2))
        return Outcome::refused(r, QStringLiteral("no input %1").arg(r.header.p2));
    return copyToInputs(c, r, {r.header.p2});
}

Outcome defaultAll(HandlerContext &c, const Request &r)
{
    for (int input : allInputs(c.model))
        inputEdid(c.model, input) = SimEdid::builtIn(SimEdid::DefaultCode);
    return Outcome::accepted(r);
}

Outcome defaultInput(HandlerContext &c, const Request &r)
{
    // Here the input number is in p1, not in p2 as in setModeInput.
    if (!validInput(c.model, r.header.p1))
        return Outcome::refused(r, QStringLiteral("no input %1").arg(r.header.p1));
    inputEdid(c.model, r.header.p1) = SimEdid::builtIn(SimEdid::DefaultCode);
    return Outcome::accepted(r);
}

Outcome setOutputSource(HandlerContext &c, const Request &r)
{
    if (!validOutput(c.model, r.header.p1))
        return Outcome::refused(r, QStringLiteral("no output %1").arg(r.header.p1));
    // Only 1 and 2 are ever stored, matching the 1 that the constructor puts in every slot.
    if (r.header.p2 != SourceHdmi && r.header.p2 != SourceHdbt)
        return Outcome::refused(r, QStringLiteral("EDID source must be 1 (HDMI) or 2 (HDBT)"));
    c.model.outputEdidSource[size_t(r.header.p1 - 1)] = quint8(r.header.p2);
    return Outcome::accepted(r);
}

Outcome getOutputSource(HandlerContext &c, const Request &r)
{
    if (!validOutput(c.model, r.header.p1))
        return Outcome::refused(r, QStringLiteral("no output %1").arg(r.header.p1));
    return Outcome::answer(r, {0x00, 0x00, c.model.outputEdidSource[size_t(r.header.p1 - 1)]});
}

Outcome outputLink(HandlerContext &c, const Request &r)
{
    if (!validOutput(c.model, r.header.p1))
        return Outcome::refused(r, QStringLiteral("no output %1").arg(r.header.p1));
    const bool connected = c.model.outputSinkConnected[size_t(r.header.p1 - 1)];
    // The sense is inverted: a connected sink answers 0x00 and a missing one 0x01.
    return Outcome::answer(r, {0x00, 0x00, quint8(connected ? 0x00 : 0x01)});
}

// Acknowledges without touching the model.
Outcome guard(HandlerContext &, const Request &r)
{
    return Outcome::accepted(r);
}

// --- block read -------------------------------------------------------------

Outcome sendReadChunk(HandlerContext &c, const Request &r)
{
    Transfer &t = c.transfer;
    const int index = t.chunkOf(r);
    int offset = t.offset;
    // A restart, or a request before any chunk was sent, begins at 0; ReadAgain keeps the previous
    // offset; anything else moves past the last chunk sent. With a 100-byte chunk size and a
    // 256-byte EDID, the offsets are 0, 100 and 200, and the last chunk sends 56 bytes.
    if (r.header.p1 == ReadRestart || t.sentIndex < 0)
        offset = 0;
    else if (r.header.p1 != ReadAgain)
        offset = t.offset + t.sentLength;

    // Advancing again after the last chunk gets the refused status and no data.
    if (offset >= t.source.size())
        return Outcome::data(statusReply(r.header, StatusRefused), {}, QStringLiteral("nothing left to read"));

    // The configured size is clamped to 1..MaxData, so a zero or oversized setting still yields a
    // usable chunk.
    const int chunkSize = std::clamp(c.model.edidReadChunk, 1, int(MaxData));
    const int length = std::min(chunkSize, int(t.source.size()) - offset);
    const bool last = offset + length >= t.source.size();
    // Position is updated only after the end check, so a refused request leaves it where it was.
    t.offset = offset;
    t.sentLength = length;
    t.sentIndex = index;
    // The status byte is last or ready, followed by the length low byte first; 256 is sent as
    // 0x00, 0x01.
    const QByteArray header = reply(r.header, {last ? StatusLast : StatusReady, 0x00, quint8(length & 0xFF),
                                               quint8(length >> 8)});
    return Outcome::data(header, t.source.mid(offset, length));
}

Outcome readEdid(HandlerContext &c, const Request &r)
{
    // While a read is open, later read requests for it fetch chunks instead of opening a new read.
    if (c.transfer.kind == Transfer::Kind::EdidRead && c.transfer.isReadRequest(r.header))
        return sendReadChunk(c, r);

    const quint16 p1 = r.header.p1;
    QByteArray source;
    QString what;
    // User memories are tried first, then output ports; an unknown source ends any open transfer
    // before the refusal.
    if (const int memory = userMemoryOf(p1)) {
        source = c.model.userEdid[size_t(memory - 1)];
        what = QStringLiteral("user memory %1").arg(memory);
    } else if ((p1 & 0xFF00) == PortBase && validOutput(c.model, p1 & 0xFF)) {
        source = c.model.outputEdid[size_t((p1 & 0xFF) - 1)];
        what = QStringLiteral("output %1").arg(p1 & 0xFF);
    } else {
        c.end();
        return Outcome::refused(r, QStringLiteral("no EDID source %1").arg(p1, 4, 16, QLatin1Char('0')));
    }
    c.begin(Transfer::Kind::EdidRead, r);
    // The EDID is copied into the transfer, so a later change to the model does not alter a read
    // in progress.
    c.transfer.source = source;
    return Outcome::status(r, StatusReady, QStringLiteral("EDID read of ") + what);
}

// --- block write ------------------------------------------------------------

Outcome writeChunk(HandlerContext &c, const Request &r)
{
    Transfer &t = c.transfer;
    // A resent last chunk is acknowledged again without being appended, so a lost acknowledgement
    // does not double the data.
    if (t.repeatsLastChunk(r))
        return Outcome::accepted(r, QStringLiteral("last chunk again, acknowledged again"));
    if (t.complete)
        return Outcome::refused(r, QStringLiteral("chunk after the last one"));
    // In this layout p2 holds the data length and p1 marks the last chunk.
    const int length = r.header.p2;
    if (!r.dataChecksumOk(length))
        return Outcome::refused(r, QStringLiteral("data checksum wrong"));
    const bool last = r.header.p1 == MarkLast;
    const qsizetype total = t.received.size() + length;
    // The total may never exceed 256 and must equal it on the last chunk; after 240 bytes, a last
    // chunk of 10 makes 250 and is refused with nothing appended.
    if (total > SimEdid::Length || (last && total != SimEdid::Length))
        return Outcome::refused(r, QStringLiteral("an EDID is 256 bytes, this one would be %1").arg(total));

    t.received += r.data(length);
    ++t.acceptedChunks;
    t.lastChunk = r.bytes;
    if (!last)
        return Outcome::accepted(r);

    // The model changes only when the last chunk is accepted, so an interrupted write leaves every
    // EDID as it was.
    t.complete = true;
    QStringList where;
    // userMemory 0 means no memory target; memory writes open with an empty input list.
    if (t.userMemory) {
        c.model.userEdid[size_t(t.userMemory - 1)] = t.received;
        where << QStringLiteral("user memory %1").arg(t.userMemory);
    }
    for (int input : t.inputs) {
        inputEdid(c.model, input) = t.received;
        where << QStringLiteral("input %1").arg(input);
    }
    return Outcome::accepted(r, QStringLiteral("EDID stored to ") + where.join(QStringLiteral(", ")));
}

Outcome openWrite(HandlerContext &c, const Request &r, const QList<int> &inputs, int userMemory)
{
    // EDID write chunks arrive padded to 270 bytes.
    c.beginWrite(Transfer::Kind::EdidWrite, r, StreamDecoder::ChunkLayout::Padded270);
    c.transfer.inputs = inputs;
    c.transfer.userMemory = userMemory;
    return Outcome::status(r, StatusReady);
}

Outcome writeEdidAll(HandlerContext &c, const Request &r)
{
    // Data frames continue the open write; only a command frame opens a new one.
    if (r.isData)
        return writeChunk(c, r);
    if (r.header.p1 != AllInputs) {
        // A wrong p1 also ends any open transfer before the refusal.
        c.end();
        return Outcome::refused(r, QStringLiteral("download to all inputs needs p1 = F0FE"));
    }
    return openWrite(c, r, allInputs(c.model), 0);
}

Outcome writeEdid(HandlerContext &c, const Request &r)
{
    if (r.isData)
        return writeChunk(c, r);
    const quint16 p1 = r.header.p1;
    if (const int memory = userMemoryOf(p1))
        return openWrite(c, r, {}, memory);
    // p1 = 0xF0nn writes input nn; 0xF003 targets input 3 if that input exists.
    if ((p1 & 0xFF00) == PortBase && validInput(c.model, p1 & 0xFF))
        return openWrite(c, r, {p1 & 0xFF}, 0);
    c.end();
    return Outcome::refused(r, QStringLiteral("no EDID target %1").arg(p1, 4, 16, QLatin1Char('0')));
}

} // namespace

void addEdidHandlers(HandlerTable &table)
{
    table.add(CmdSetEdidModeAll, setModeAll);
    table.add(CmdSetEdidModeInput, setModeInput);
    table.add(CmdCopyEdidToAll, copyToAll);
    table.add(CmdCopyEdidToInput, copyToInput);
    table.add(CmdReadEdidData, readEdid);
    table.add(CmdWriteEdidAll, writeEdidAll);
    table.add(CmdWriteEdid, writeEdid);
    table.add(CmdEdidWriteGuard, guard);
    table.add(CmdSetDefaultEdidAll, defaultAll);
    table.add(CmdSetDefaultEdidInput, defaultInput);
    table.add(CmdSetOutputEdidSource, setOutputSource);
    table.add(CmdGetOutputEdidSource, getOutputSource);
    // Both link queries share one handler and report the same connected flag.
    table.add(CmdGetOutputHdmiLink, outputLink);
    table.add(CmdGetOutputHdbtLink, outputLink);
}
