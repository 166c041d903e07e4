/*
 * Converts the three fixed-size records of a package part between bytes and structs, scrambles and
 * unscrambles images with a 32-byte repeating key, and assembles a whole part. Each decode reads
 * little-endian fields at fixed offsets and expects at least the struct's size in bytes. Each
 * encode starts from a zero-filled buffer of that size, so bytes without a field are written as
 * zero. writePartBlock chains them: the header (from setTarget and the record's versions), then
 * the record, BaseData, block, the image scrambled in place, and the trailer.
 */
#include "partformat.h"

#include "bytes.h"

using namespace PartLayout;

PartHeader PartHeader::decode(QByteArrayView b)
{
    PartHeader h;
    // Layout: two 64-byte texts at 0 and 64, group at 128, command at 129, p1 to p4 at 130 to 137,
    // image length at 138 to 141, checksum at 142.
    h.text1 = Bytes::cString(b.sliced(0, HeaderTextSize));
    h.text2 = Bytes::cString(b.sliced(HeaderTextSize, HeaderTextSize));
    h.group = Bytes::u8(b, 128);
    h.command = Bytes::u8(b, 129);
    h.p1 = Bytes::le16(b, 130);
    h.p2 = Bytes::le16(b, 132);
    h.p3 = Bytes::le16(b, 134);
    h.p4 = Bytes::le16(b, 136);
    h.imageLength = Bytes::le32(b, 138);
    h.checksum = Bytes::u8(b, ChecksumOffset);
    return h;
}

QByteArray PartHeader::encode(bool freshChecksum) const
{
    QByteArray b(HeaderSize, '\0');
    Bytes::putCString(b, 0, HeaderTextSize, text1);
    Bytes::putCString(b, HeaderTextSize, HeaderTextSize, text2);
    b[128] = char(group);
    b[129] = char(command);
    Bytes::putLe16(b, 130, p1);
    Bytes::putLe16(b, 132, p2);
    Bytes::putLe16(b, 134, p3);
    Bytes::putLe16(b, 136, p4);
    Bytes::putLe32(b, 138, imageLength);
    // The checksum is computed from the buffer just filled, so every other field must be written
    // first; with false, the value as decoded is kept.
    b[ChecksumOffset] = char(freshChecksum ? headerChecksum(b) : checksum);
    return b;
}

void PartHeader::setTarget(quint8 pcbType)
{
    // For example, type 0 gives command 1 with p1 1, and type 5 gives command 2 with p1 5.
    if (pcbType == MainBoardType) {
        command = MainPartCommand;
        p1 = 1;
    } else {
        command = OtherPartCommand;
        p1 = pcbType;
    }
}

quint8 headerChecksum(QByteArrayView header)
{
    return Bytes::twosComplementSum(header.first(ChecksumOffset));
}

bool headerChecksumOk(QByteArrayView header)
{
    // The size test comes first, so a short header gives false instead of being read past its end.
    return header.size() >= HeaderSize && headerChecksum(header) == Bytes::u8(header, ChecksumOffset);
}

PartRecord PartRecord::decode(QByteArrayView b)
{
    PartRecord r;
    r.level = Bytes::le32(b, 0);
    r.absoluteIndex = Bytes::le32(b, 4);
    r.parentIndex = Bytes::le32(b, 8);
    r.checked = Bytes::u8(b, 12);
    // The names take 32 bytes each at 13 and 45, and the path takes 260 bytes at 82, ending at
    // 342.
    r.boardName = Bytes::cString(b.sliced(13, RecordNameSize));
    r.mcuName = Bytes::cString(b.sliced(45, RecordNameSize));
    r.IncludeBI = Bytes::u8(b, 77);
    r.OverwriteSC = Bytes::u8(b, 78);
    r.DefaultFW = Bytes::u8(b, 79);
    r.Ver1 = Bytes::u8(b, 80);
    r.Ver2 = Bytes::u8(b, 81);
    r.fwFile = Bytes::cString(b.sliced(82, RecordPathSize));
    return r;
}

QByteArray PartRecord::encode() const
{
    QByteArray b(RecordSize, '\0');
    Bytes::putLe32(b, 0, level);
    Bytes::putLe32(b, 4, absoluteIndex);
    Bytes::putLe32(b, 8, parentIndex);
    b[12] = char(checked);
    Bytes::putCString(b, 13, RecordNameSize, boardName);
    Bytes::putCString(b, 45, RecordNameSize, mcuName);
    b[77] = char(IncludeBI);
    b[78] = char(OverwriteSC);
    b[79] = char(DefaultFW);
    b[80] = char(Ver1);
    b[81] = char(Ver2);
    Bytes::putCString(b, 82, RecordPathSize, fwFile);
    return b;
}

BaseData BaseData::decode(QByteArrayView b)
{
    BaseData d;
    d.mark0 = Bytes::u8(b, 0);
    d.mark1 = Bytes::u8(b, 1);
    d.PCBType = Bytes::u8(b, 2);
    d.MCUType = Bytes::u8(b, 3);
    d.Solution = Bytes::u8(b, 4);
    d.PCBVersion = Bytes::u8(b, 5);
    d.PCB_Ver_From = Bytes::u8(b, 6);
    d.PCB_Ver_To = Bytes::u8(b, 7);
    d.blockLength = Bytes::le16(b, 8);
    return d;
}

QByteArray BaseData::encode() const
{
    QByteArray b(BaseDataSize, '\0');
    b[0] = char(mark0);
    b[1] = char(mark1);
    b[2] = char(PCBType);
    b[3] = char(MCUType);
    b[4] = char(Solution);
    b[5] = char(PCBVersion);
    b[6] = char(PCB_Ver_From);
    b[7] = char(PCB_Ver_To);
    Bytes::putLe16(b, 8, blockLength);
    return b;
}

namespace {

constexpr qsizetype KeySize = 32;

// Both directions work key-length blocks at a time so the compiler can vectorise
// the inner loop; the key byte of position i is key[i mod 32].
template<typename Op>
void applyKey(char *data, qsizetype size, Op op)
{
    Q_ASSERT(ImageKey.size() == KeySize);
    quint8 key[KeySize];
    for (qsizetype k = 0; k < KeySize; ++k)
        key[k] = quint8(ImageKey[k]);
    auto *p = reinterpret_cast<quint8 *>(data);
    qsizetype i = 0;
    for (; i + KeySize <= size; i += KeySize)
        for (qsizetype k = 0; k < KeySize; ++k)
            p[i + k] = op(p[i + k], key[k]);
    // After the full blocks, i is a multiple of 32, so the tail restarts at key[0]; for 70 bytes,
    // bytes 64 to 69 use key[0] to key[5].
    for (qsizetype k = 0; i < size; ++i, ++k)
        p[i] = op(p[i], key[k]);
}

} // namespace

void ScrambleImage(char *data, qsizetype size)
{
    applyKey(data, size, [](quint8 b, quint8 k) { return quint8((b ^ k) + k); });
}

void UnscrambleImage(char *data, qsizetype size)
{
    // Undoes ScrambleImage. For example, byte 0x10 with key byte 0x35 scrambles to (0x10 ^ 0x35) +
    // 0x35 = 0x5A, and (0x5A - 0x35) ^ 0x35 gives back 0x10.
    applyKey(data, size, [](quint8 s, quint8 k) { return quint8(quint8(s - k) ^ k); });
}

QByteArray ScrambleImage(QByteArray image)
{
    // image is a by-value parameter, so the caller's array is left as it was.
    ScrambleImage(image.data(), image.size());
    return image;
}

QByteArray UnscrambleImage(QByteArray image)
{
    UnscrambleImage(image.data(), image.size());
    return image;
}

qsizetype partBlockSize(qsizetype blockLength, qsizetype imageLength)
{
    return HeaderSize + RecordSize + BaseDataSize + blockLength + imageLength + TrailerSize;
}

QByteArray writePartBlock(const PartSource &part)
{
    BaseData base = part.base;
    // The block length is stored in 16 bits and taken from the block actually written.
    base.blockLength = quint16(part.block.size());

    PartHeader header;
    header.setTarget(base.PCBType);
    header.p2 = 0;
    header.p3 = part.record.Ver1;
    header.p4 = part.record.Ver2;
    header.imageLength = quint32(part.image.size());

    QByteArray out;
    out.reserve(partBlockSize(part.block.size(), part.image.size()));
    out += header.encode(true);
    out += part.record.encode();
    out += base.encode();
    out += part.block;
    const qsizetype imageAt = out.size();
    out += part.image;
    // Scrambling the copy inside out leaves part.image plain.
    ScrambleImage(out.data() + imageAt, part.image.size());
    out += QByteArray(TrailerSize, TrailerByte);
    return out;
}
