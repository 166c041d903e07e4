/*
 * Turns decodeEdid's result into the flat EdidSummary and words its checksum state for a report.
 */
#include "edidsummary.h"

#include "ediddecode.h"

#include <QStringList>

QString EdidSummary::checksumStatus() const
{
    // Coarse checks come first, so 100 bytes reads "100 bytes, not whole blocks" even without a
    // valid header.
    if (length == 0)
        return QStringLiteral("empty");
    if (length % BlockLength != 0)
        return QStringLiteral("%1 bytes, not whole blocks").arg(length);
    if (!headerOk)
        return QStringLiteral("no EDID header");
    if (badChecksums.isEmpty())
        return QStringLiteral("ok");
    QStringList blocksText;
    // Indices are joined as decodeEdid numbers them, e.g. "wrong in block 1, 2".
    for (int b : badChecksums)
        blocksText << QString::number(b);
    return QStringLiteral("wrong in block %1").arg(blocksText.join(QStringLiteral(", ")));
}

EdidSummary summariseEdid(const QByteArray &bytes)
{
    const EdidInfo info = decodeEdid(bytes);
    EdidSummary s;
    s.length = int(bytes.size());
    s.blocks = int(info.blocks.size());
    for (const EdidBlockInfo &b : info.blocks)
        if (!b.checksumValid)
            s.badChecksums << b.index;
    s.headerOk = info.headerValid;
    // Without a valid header only the length, the block count and the bad checksums are filled;
    // the identity fields keep their defaults.
    if (!s.headerOk)
        return s;
    s.manufacturer = info.manufacturer;
    s.productCode = info.productCode;
    s.serialNumber = info.serialNumber;
    s.week = info.week;
    s.year = info.year;
    s.version = QStringLiteral("%1.%2").arg(info.versionMajor).arg(info.versionMinor);
    s.monitorName = info.monitorName;
    return s;
}
