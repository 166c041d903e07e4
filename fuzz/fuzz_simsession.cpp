// The virtual matrix's side of the wire: its stream decoder and a session with
// its handlers, fed the fuzz input in pieces. The decoder loses and invents no
// byte; without faults on demand every answer is a whole frame whose checksums
// hold; nothing the tool may send breaks the device.
//
// Input: flags (bit 0: a fault on demand, bit 1: expect data frames), fault
// kind, count and command (4 bytes, used with bit 0), the expected chunk
// layout and command (3 bytes, used with bit 1), then pieces of
// [16-bit header: bits 0-9 length, bit 15 run the event loop after it][bytes].
#include "fuzzsupport.h"
#include "session.h"
#include "streamdecoder.h"
#include "virtualmatrix.h"

#include <QCoreApplication>

namespace {

constexpr FaultKind Kinds[] = {FaultKind::Silence,  FaultKind::BadChecksum, FaultKind::Refuse,
                               FaultKind::WrongEcho, FaultKind::Delay,      FaultKind::Disconnect,
                               FaultKind::Decline,  FaultKind::CorruptData, FaultKind::Truncate,
                               FaultKind::Reboot};

bool wholeReply(const QByteArray &r)
{
    if (r.size() != SimFrame::HeaderLength && r.size() != SimFrame::DataReplyLength)
        return false;
    if (!SimFrame::headerValid(r.constData()))
        return false;
    // A data chunk of an EDID read carries its length in p2 and its data checksum.
    const bool edidChunk = r.size() == SimFrame::DataReplyLength && quint8(r[2]) == 0x03 && quint8(r[3]) == 0x05;
    if (edidChunk && (quint8(r[4]) == SimFrame::StatusReady || quint8(r[4]) == SimFrame::StatusLast)) {
        const int n = quint8(r[6]) | quint8(r[7]) << 8;
        return n <= SimFrame::MaxData
            && quint8(r[SimFrame::HeaderLength]) == SimFrame::sumComplement(r.mid(SimFrame::HeaderLength + 1, n));
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::needApp();
    Fuzz::Input in(data, size);
    const quint8 flags = in.byte();
    const quint8 faultKind = in.byte();
    const quint8 faultCount = in.byte();
    const quint16 faultCode = in.word();
    const quint8 layout = in.byte();
    const quint16 expectCode = in.word();

    VirtualMatrix device;
    const bool faulty = flags & 1;
    if (faulty) {
        Fault f(Kinds[faultKind % std::size(Kinds)], faultKind >> 4);
        f.times(1 + faultCount % 4);
        if (faultCode & 0x8000)
            f.on(quint8(faultCode >> 8 & 0x7F), quint8(faultCode));
        device.faults().add(f);
    }

    QList<QByteArray> replies;
    bool hungUp = false;
    Session session(&device, QStringLiteral("fuzz"), [&](const QByteArray &r) { replies << r; },
                    [&] { hungUp = true; });

    StreamDecoder decoder;
    if (flags & 2)
        decoder.expectData({quint8(expectCode >> 8), quint8(expectCode),
                            StreamDecoder::ChunkLayout(layout % 3)});
    QByteArray fed, decoded;

    while (!in.atEnd()) {
        const quint16 header = in.word();
        const QByteArray piece = in.bytes(header & 0x3FF);
        fed += piece;
        decoder.append(piece);
        while (const std::optional<StreamDecoder::Item> item = decoder.next()) {
            FUZZ_PROMISE(!item->bytes.isEmpty(), QStringLiteral("an empty item"));
            if (item->kind == StreamDecoder::Kind::Command)
                FUZZ_PROMISE(item->bytes.size() == SimFrame::HeaderLength && SimFrame::headerValid(item->bytes.constData()),
                             QString::fromLatin1(item->bytes.toHex(' ')));
            if (item->kind == StreamDecoder::Kind::Module)
                FUZZ_PROMISE(item->bytes.size() == SimFrame::ModuleFrameLength, QString::number(item->bytes.size()));
            decoded += item->bytes;
        }
        session.receive(piece);
        if (header & 0x8000)
            QCoreApplication::processEvents();
    }
    decoded += decoder.takePending();
    FUZZ_PROMISE(decoded == fed, QStringLiteral("%1 bytes fed, %2 decoded").arg(fed.size()).arg(decoded.size()));

    if (!faulty && !hungUp)
        for (const QByteArray &r : replies)
            FUZZ_PROMISE(wholeReply(r), QString::fromLatin1(r.left(16).toHex(' ')));
    return 0;
}
