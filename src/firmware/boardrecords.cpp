/*
 * Converts the fixed board records to and from bytes and formats a node's information as Key=value
 * lines. Each decode reads single bytes at fixed offsets in the order the fields are declared,
 * returns nothing when the view is shorter than the record, and ignores any extra bytes. Each
 * encode appends the fields in that same order, so decoding the encoded bytes gives back the
 * record.
 */
#include "boardrecords.h"

#include "specialcode.h"
#include "textutil.h"

std::optional<BootCodeInfo> BootCodeInfo::decode(QByteArrayView b)
{
    if (b.size() < Size)
        return std::nullopt;
    BootCodeInfo r;
    r.PCBType = Bytes::u8(b, 0);
    r.SubIndex = Bytes::u8(b, 1);
    r.MCUType = Bytes::u8(b, 2);
    r.BCVersion = Bytes::u8(b, 3);
    r.BCRunning = Bytes::u8(b, 4);
    r.BoardInfoValid = Bytes::u8(b, 5);
    return r;
}

QByteArray BootCodeInfo::encode() const
{
    QByteArray b;
    // One byte per field, six in all, matching Size.
    for (quint8 v : {PCBType, SubIndex, MCUType, BCVersion, BCRunning, BoardInfoValid})
        b.append(char(v));
    return b;
}

std::optional<BoardInfoHeader> BoardInfoHeader::decode(QByteArrayView b)
{
    if (b.size() < Size)
        return std::nullopt;
    BoardInfoHeader h;
    h.PCBType = Bytes::u8(b, 0);
    h.SubIndex = Bytes::u8(b, 1);
    h.PCBTypeForCheck = Bytes::u8(b, 2);
    h.PCBSolution = Bytes::u8(b, 3);
    h.PCBVersion = Bytes::u8(b, 4);
    h.ExtLenLSB = Bytes::u8(b, 5);
    h.ExtLenMSB = Bytes::u8(b, 6);
    h.TransmiteState = Bytes::u8(b, 7);
    return h;
}

QByteArray BoardInfoHeader::encode() const
{
    QByteArray b;
    // Eight bytes; the extended length goes low byte first, as the two fields hold it.
    for (quint8 v : {PCBType, SubIndex, PCBTypeForCheck, PCBSolution, PCBVersion, ExtLenLSB,
                     ExtLenMSB, TransmiteState})
        b.append(char(v));
    return b;
}

QStringList BoardInfoLines(const QString &caption, const BoardNodeData &d, bool hasSubNodes)
{
    static const QString vcNotSupport = QStringLiteral("VC not support");
    if (caption.contains(vcNotSupport))
        return {vcNotSupport};
    QString name = caption;
    // A caption such as "X => Main" shows the trimmed text after the arrow, "Main"; without an
    // arrow the whole caption is used.
    const qsizetype arrow = caption.indexOf(QStringLiteral("=>"));
    if (arrow >= 0)
        name = caption.mid(arrow + 2).trimmed();
    QStringList lines;
    lines << QStringLiteral("Name=") + name;
    lines << QStringLiteral("PCBType=") + QString::number(d.PCBType);
    // Only nodes without sub-nodes add sub-index, MCU type, solution, version, code and boot
    // state; the others show name, PCB type and quantity alone.
    const bool leaf = !hasSubNodes;
    if (leaf) {
        lines << QStringLiteral("SubIndex=") + QString::number(d.SubIndex);
        lines << QStringLiteral("MCUType=") + QString::number(d.MCUType);
        lines << QStringLiteral("Solution=$") + TextUtil::hex2(d.Solution);
    }
    lines << QStringLiteral("Quantity=") + QString::number(d.Quantity);
    if (leaf) {
        // 0 is "not set": shown as nothing rather than as a zero character.
        lines << QStringLiteral("PCBVersion=")
                + (d.PCBVersion ? QString(QChar::fromLatin1(char(d.PCBVersion))) : QString());
        // An empty code adds no line, but a new node's two zero bytes still produce one.
        if (!d.SpecialCode.isEmpty())
            lines << QStringLiteral("SpecialCode=$") + SpecialCodeToText(d.SpecialCode);
        lines << QStringLiteral("BCRunning=") + QString::number(d.BCRunning);
        lines << QStringLiteral("BIValid=") + QString::number(d.BoardInfoValid);
    }
    return lines;
}
