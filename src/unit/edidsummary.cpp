#include "edidsummary.h"

#include <QStringList>

namespace {

const QByteArray Header = QByteArray::fromHex("00FFFFFFFFFFFF00");
constexpr int DescriptorStart = 54;
constexpr int DescriptorLength = 18;
constexpr int Descriptors = 4;
constexpr quint8 MonitorNameTag = 0xFC;
constexpr int YearBase = 1990;

quint8 at(const QByteArray &b, int i)
{
    return quint8(b[i]);
}

QString manufacturerId(quint16 word)
{
    QString id;
    for (int shift : {10, 5, 0}) {
        const int letter = (word >> shift) & 0x1F;
        id += letter >= 1 && letter <= 26 ? QChar(QLatin1Char(char('A' + letter - 1))) : QChar(QLatin1Char('?'));
    }
    return id;
}

QString monitorName(const QByteArray &b)
{
    for (int d = 0; d < Descriptors; ++d) {
        const int o = DescriptorStart + d * DescriptorLength;
        if (at(b, o) == 0 && at(b, o + 1) == 0 && at(b, o + 3) == MonitorNameTag) {
            QByteArray text = b.mid(o + 5, DescriptorLength - 5);
            const qsizetype end = text.indexOf('\n');
            if (end >= 0)
                text.truncate(end);
            QString name;
            for (char c : text)
                name += quint8(c) >= 0x20 && quint8(c) < 0x7F ? QChar(QLatin1Char(c)) : QChar(QLatin1Char('?'));
            return name.trimmed();
        }
    }
    return {};
}

} // namespace

QString EdidSummary::checksumStatus() const
{
    if (length == 0)
        return QStringLiteral("empty");
    if (length % BlockLength != 0)
        return QStringLiteral("%1 bytes, not whole blocks").arg(length);
    if (!headerOk)
        return QStringLiteral("no EDID header");
    if (badChecksums.isEmpty())
        return QStringLiteral("ok");
    QStringList blocksText;
    for (int b : badChecksums)
        blocksText << QString::number(b);
    return QStringLiteral("wrong in block %1").arg(blocksText.join(QStringLiteral(", ")));
}

EdidSummary summariseEdid(const QByteArray &bytes)
{
    EdidSummary s;
    s.length = int(bytes.size());
    s.blocks = s.length / EdidSummary::BlockLength;
    for (int block = 0; block < s.blocks; ++block) {
        quint8 sum = 0;
        for (int i = 0; i < EdidSummary::BlockLength; ++i)
            sum = quint8(sum + at(bytes, block * EdidSummary::BlockLength + i));
        if (sum != 0)
            s.badChecksums << block;
    }
    s.headerOk = s.blocks > 0 && bytes.startsWith(Header);
    if (!s.headerOk)
        return s;
    s.manufacturer = manufacturerId(quint16(at(bytes, 8) << 8 | at(bytes, 9)));
    s.productCode = quint16(at(bytes, 10) | at(bytes, 11) << 8);
    s.serialNumber = quint32(at(bytes, 12)) | quint32(at(bytes, 13)) << 8 | quint32(at(bytes, 14)) << 16
        | quint32(at(bytes, 15)) << 24;
    s.week = at(bytes, 16);
    s.year = YearBase + at(bytes, 17);
    s.version = QStringLiteral("%1.%2").arg(at(bytes, 18)).arg(at(bytes, 19));
    s.monitorName = monitorName(bytes);
    return s;
}
