/*
 * Reads a firmware package held in memory, one part at a time. readPart decodes a part's header,
 * record and BaseData at a given offset, checks each length against the bytes left, copies the
 * board-information block, unscrambles the image if asked, and fills a PartSummary. walkPackage
 * and ReadPackagePart both call readPart in a loop from offset 0, moving on by each part's size.
 * They stop on abort, on a fault, or when their caller is done. A fault sets ok to false and
 * records the 1-based number of the broken part and an error text.
 */
#include "package.h"

#include "bytes.h"

using namespace PartLayout;

namespace {

// Board type and the version bounds come from BaseData; the versions and the three flags come from
// the record; the special-code text comes from the parsed block.
PartSummary summarise(const PackagePart &p, const BoardInfoParse &block)
{
    PartSummary s;
    s.PCBType = p.base.PCBType;
    s.MCUType = p.base.MCUType;
    s.Solution = p.base.Solution;
    s.PCBVersion = p.base.PCBVersion;
    s.PCB_Ver_From = p.base.PCB_Ver_From;
    s.PCB_Ver_To = p.base.PCB_Ver_To;
    s.specialCodeText = block.specialCodeText;
    s.Ver1 = p.record.Ver1;
    s.Ver2 = p.record.Ver2;
    s.IncludeBI = p.record.IncludeBI;
    s.OverwriteSC = p.record.OverwriteSC;
    s.DefaultFW = p.record.DefaultFW;
    return s;
}

// Reads one part at offset into part; returns an empty text or what is wrong.
QString readPart(QByteArrayView pkg, qsizetype offset, bool withImage, PackagePart &part)
{
    const qsizetype left = pkg.size() - offset;
    // Header 143 + record 342 + BaseData 16 = 501 bytes must be present before any field can be
    // decoded.
    constexpr qsizetype fixed = HeaderSize + RecordSize + BaseDataSize;
    if (left < fixed)
        return QStringLiteral("it ends %1 bytes into the part, inside its header").arg(left);
    part.offset = offset;
    part.header = PartHeader::decode(pkg.sliced(offset, HeaderSize));
    part.record = PartRecord::decode(pkg.sliced(offset + HeaderSize, RecordSize));
    part.base = BaseData::decode(pkg.sliced(offset + HeaderSize + RecordSize, BaseDataSize));
    const qsizetype blockLength = part.base.blockLength;
    const qsizetype imageLength = qsizetype(part.header.imageLength);
    // Compared by subtraction so that a huge length cannot overflow the sum.
    if (blockLength > left - fixed)
        return QStringLiteral("its board information (%1 bytes) runs past the end of the file")
            .arg(blockLength);
    // Each check subtracts what the earlier checks already counted, so together they prove that
    // fixed + block + image + trailer fits in left.
    if (imageLength > left - fixed - blockLength)
        return QStringLiteral("its image (%1 bytes) runs past the end of the file").arg(imageLength);
    if (TrailerSize > left - fixed - blockLength - imageLength)
        return QStringLiteral("it ends before its image trailer");
    qsizetype at = offset + fixed;
    part.block = pkg.sliced(at, blockLength).toByteArray();
    at += blockLength;
    // The image is cleared otherwise, because walkPackage reuses one PackagePart and would keep
    // the previous part's image.
    if (withImage && imageLength > 0) {
        part.image = pkg.sliced(at, imageLength).toByteArray();
        UnscrambleImage(part.image.data(), part.image.size());
    } else {
        part.image.clear();
    }
    // For example, a 40-byte block and a 1000-byte image give 501 + 40 + 1000 + 16 = 1557, the
    // step to the next part.
    part.size = fixed + blockLength + imageLength + TrailerSize;

    // A block that is not intact fails the part even though offset and size are already filled in.
    const BoardInfoParse parsed = ParseBoardInfoBlock(part.block, 1);
    if (!parsed.intact)
        return QStringLiteral("its board information is damaged (%1)").arg(parsed.fault);
    part.summary = summarise(part, parsed);
    return {};
}

} // namespace

PackageRead walkPackage(QByteArrayView package,
                        const std::function<bool(int, const PackagePart &)> &visit,
                        const WalkOptions &options)
{
    PackageRead r;
    qsizetype offset = 0;
    while (offset < package.size()) {
        if (options.abort && *options.abort)
            break;
        const QString fault = readPart(package, offset, options.withImages, r.part);
        if (!fault.isEmpty()) {
            r.ok = false;
            // count holds the parts read so far, so a fault in the third part gives brokenPart 3.
            r.brokenPart = r.count + 1;
            r.error = QStringLiteral("part %1 at offset %2: %3").arg(r.brokenPart).arg(offset).arg(fault);
            break;
        }
        ++r.count;
        offset += r.part.size;
        // visit sees the part after count and offset have moved on; returning false leaves that
        // part in r.part.
        if (visit && !visit(r.count, r.part))
            break;
    }
    return r;
}

PackageRead ReadPackagePart(QByteArrayView package, int wanted, bool withImage, const bool *abort)
{
    // Only the part asked for is unscrambled: walking past a part needs its
    // lengths, not its image.
    PackageRead r;
    qsizetype offset = 0;
    while (offset < package.size()) {
        if (abort && *abort)
            break;
        const QString fault = readPart(package, offset, false, r.part);
        if (!fault.isEmpty()) {
            r.ok = false;
            r.brokenPart = r.count + 1;
            r.error = QStringLiteral("part %1 at offset %2: %3").arg(r.brokenPart).arg(offset).arg(fault);
            return r;
        }
        ++r.count;
        const qsizetype next = offset + r.part.size;
        // With wanted -1 the count never matches, so the part that reaches the end of the data is
        // the last one. A wanted value beyond the part count also ends there.
        const bool last = r.count == wanted || next >= package.size();
        if (last && withImage && r.part.header.imageLength > 0) {
            // The image starts after the 501 fixed bytes and the block; readPart has already
            // checked that it lies inside the data.
            const qsizetype at = offset + HeaderSize + RecordSize + BaseDataSize + r.part.base.blockLength;
            r.part.image = package.sliced(at, r.part.header.imageLength).toByteArray();
            UnscrambleImage(r.part.image.data(), r.part.image.size());
        }
        offset = next;
        if (r.count == wanted)
            break;
    }
    return r;
}

QString unreadablePackageText(const PackageRead &read)
{
    return QStringLiteral("Firmware package is unreadable: %1.").arg(read.error);
}
