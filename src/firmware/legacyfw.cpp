/*
 * Reads and writes the legacy ".fw" layout. walk steps through the file one header at a time,
 * checking each header's checksum and that its image fits in what is left, and records each intact
 * block's offsets. A Block then slices its stored bytes or unscrambled image out of the same
 * buffer it was found in, so its offsets only mean something with that buffer. makeBlock builds
 * one block in the other direction, for the merge.
 */
#include "legacyfw.h"

using namespace PartLayout;

namespace LegacyFw {

QString slotCaption(int slot)
{
    // Indexed by slot number, so the order has to follow LegacyFw::Slot.
    static const char *const Captions[SlotCount] = {"MAIN", "SLAVE", "IRMX", "PANEL", "IDIR", "INPUT", "OUTPUT"};
    if (slot >= 0 && slot < SlotCount)
        return QLatin1String(Captions[slot]);
    // Any other number, negative included, gets a made-up caption: 9 gives "SLOT9" and -1 gives
    // "SLOT-1".
    return QStringLiteral("SLOT%1").arg(slot);
}

bool isCardSlot(int slot)
{
    return slot == InputCard || slot == OutputCard;
}

int Block::slot() const
{
    if (header.command == MainPartCommand)
        return Main;
    // p1 is passed on unchecked, so the slot can lie outside 0..6. slotCaption copes with that.
    if (header.command == OtherPartCommand)
        return header.p1;
    return -1;
}

QByteArray Block::bytes(QByteArrayView file) const
{
    // This stays in range only for the file walk was given, because walk checked that the image
    // fits.
    return file.sliced(offset, HeaderSize + qsizetype(imageLength)).toByteArray();
}

QByteArray Block::plainImage(QByteArrayView file) const
{
    return UnscrambleImage(file.sliced(imageOffset, imageLength).toByteArray());
}

Walk walk(QByteArrayView file)
{
    Walk w;
    // at is always the offset of the next header.
    qsizetype at = 0;
    while (at < file.size()) {
        const qsizetype left = file.size() - at;
        // Records where the walk stopped and why. Each call is followed by break, so the blocks
        // gathered so far are kept.
        auto stop = [&](const QString &fault) {
            w.damaged = true;
            w.damagedAt = at;
            w.fault = fault;
        };
        if (left < HeaderSize) {
            stop(QStringLiteral("the file ends %1 bytes into a part header").arg(left));
            break;
        }
        const QByteArrayView header = file.sliced(at, HeaderSize);
        if (!headerChecksumOk(header)) {
            stop(QStringLiteral("the part header at offset %1 has a wrong checksum").arg(at));
            break;
        }
        Block b;
        b.offset = at;
        b.header = PartHeader::decode(header);
        b.imageOffset = at + HeaderSize;
        b.imageLength = b.header.imageLength;
        // Compared by subtraction so that a huge length cannot overflow.
        if (qsizetype(b.imageLength) > left - HeaderSize) {
            stop(QStringLiteral("the image of the part at offset %1 (%2 bytes) runs past the end of the file")
                     .arg(at)
                     .arg(b.imageLength));
            break;
        }
        w.blocks.append(b);
        // The next header follows the image directly. A zero-length image still moves on by
        // HeaderSize, so the loop always ends.
        at = b.imageOffset + b.imageLength;
    }
    return w;
}

QByteArray makeBlock(int slot, int card, quint8 ver1, quint8 ver2, QByteArrayView plainImage)
{
    PartHeader h;
    // For the main slot, card is ignored and p2 keeps its default.
    if (slot == Main) {
        h.command = MainPartCommand;
        h.p1 = 1;
    } else {
        h.command = OtherPartCommand;
        h.p1 = quint16(slot);
        h.p2 = quint16(card);
    }
    h.p3 = ver1;
    h.p4 = ver2;
    h.imageLength = quint32(plainImage.size());
    // The header goes first, then the scrambled image, which matches the shape walk reads.
    return h.encode(true) + ScrambleImage(plainImage.toByteArray());
}

} // namespace LegacyFw
