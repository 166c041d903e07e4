/*
 * Converts special codes between bytes and their text form. Bytes become uppercase hex pairs with
 * a ';' after every second byte. Text is split at ';' into four-digit pieces, and each piece gives
 * two bytes, high byte first.
 */
#include "specialcode.h"

#include <QStringList>

QString SpecialCodeToText(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size() * 3);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // For example, the bytes 00 A1 1F give 00A1;1F.
        text += QStringLiteral("%1").arg(quint8(bytes[i]), 2, 16, QLatin1Char('0')).toUpper();
        if (i % 2 == 1)
            text += QLatin1Char(';');
    }
    // Only the trailing separator goes: an odd byte count keeps its last digit.
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    return text;
}

static int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

int SpecialCodeFromText(const QString &text, QByteArray *bytes)
{
    QByteArray out;
    if (!text.isEmpty()) {
        const QStringList pieces = text.split(QLatin1Char(';'));
        out.reserve(pieces.size() * 2);
        for (const QString &piece : pieces) {
            // An empty piece, such as one left by a trailing ';', also fails here.
            if (piece.size() != 4) {
                if (bytes)
                    bytes->clear();
                return -1;
            }
            int value = 0;
            for (QChar c : piece) {
                const int d = hexDigit(c);
                if (d < 0) {
                    if (bytes)
                        bytes->clear();
                    return -1;
                }
                value = value * 16 + d;
            }
            // For example, 1F00 gives 0x1F and then 0x00.
            out.append(char(value >> 8));
            out.append(char(value & 0xFF));
        }
    }
    if (bytes)
        *bytes = out;
    // A valid text gives twice as many bytes as it has pieces.
    return int(out.size());
}
