/*
 * Normalises typed IPv4, MAC and byte texts for the entry fields, formats version and hex values,
 * and pulls one bracketed field out of a device-list entry, with an empty text standing for
 * rejected input or a missing field.
 */
#include "textutil.h"

#include <QStringList>

namespace TextUtil {

QString normaliseIPv4(const QString &text)
{
    // Checking the dot count first means the split below always gives exactly four parts.
    if (text.count(QLatin1Char('.')) != 3)
        return {};
    for (QChar c : text)
        if (!c.isDigit() && c != QLatin1Char('.'))
            return {};
    const QStringList parts = text.split(QLatin1Char('.'));
    QStringList out;
    for (const QString &part : parts) {
        if (part.isEmpty())
            return {};
        // Long digit runs would overflow; anything past three digits is above 255.
        const int value = part.size() > 3 ? 256 : part.toInt();
        out << QString::number(qBound(0, value, 255));
    }
    return out.join(QLatin1Char('.'));
}

QString normaliseMac(const QString &text)
{
    const QString upper = text.trimmed().toUpper();
    if (upper.count(QLatin1Char('-')) != 5)
        return {};
    const QStringList parts = upper.split(QLatin1Char('-'));
    QStringList out;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 2)
            return {};
        for (QChar c : part)
            if (!c.isDigit() && !(c >= QLatin1Char('A') && c <= QLatin1Char('F')))
                return {};
        // A single digit is padded, so "a-b-c-d-e-f" becomes "0A-0B-0C-0D-0E-0F".
        out << part.rightJustified(2, QLatin1Char('0'));
    }
    return out.join(QLatin1Char('-'));
}

QString clampByteText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("0");
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, 10);
    // Text that does not parse counts as too large when it is over three characters and starts
    // with a digit, as an overflowing "99999999999999999999" does; any other unparsable text gives
    // "0".
    if (!ok)
        return t.size() > 3 && t.front().isDigit() ? QStringLiteral("255") : QStringLiteral("0");
    if (v <= 0)
        return QStringLiteral("0");
    if (v > 254)
        return QStringLiteral("255");
    // Anything else stays as typed, leading zeros included.
    return t;
}

QString versionText(int major, int minor)
{
    // versionText(1, 5) gives "1.05"; a minor of 123 keeps all three digits.
    return QString::number(major) + QLatin1Char('.')
        + QStringLiteral("%1").arg(minor, 2, 10, QLatin1Char('0'));
}

QString hex2(quint8 value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

QString versionLetter(quint8 code)
{
    return code ? QString(QChar::fromLatin1(char(code))) : QString();
}

} // namespace TextUtil

QString DeviceEntryField(const QString &entry, int k)
{
    if (entry.isEmpty()) {
        switch (k) {
        case 1:
            return QStringLiteral("Static IP");
        case 2:
        case 3:
        case 4:
            return QStringLiteral("0.0.0.0");
        case 5:
            return QStringLiteral("00-00-00-00-00-00");
        case 6:
            return QStringLiteral("Same Subnet");
        default:
            return {};
        }
    }
    if (k < 0)
        return {};
    int open = -1;
    // Finds the (k+1)th '[', each search starting after the previous one, so k 0 is the tag and k
    // 2 the IP field.
    for (int i = 0; i <= k; ++i) {
        open = entry.indexOf(QLatin1Char('['), open + 1);
        if (open < 0)
            return {};
    }
    const int close = entry.indexOf(QLatin1Char(']'), open + 1);
    return close < 0 ? entry.mid(open + 1) : entry.mid(open + 1, close - open - 1);
}
