/*
 * Converts between bytes and spaced uppercase hex text for tests.
 */
#include "hex.h"

#include <QRegularExpression>

QByteArray fromHex(const QString &text)
{
    QString t = text;
    // The 0x prefixes go first so that their 0 is not kept as a digit.
    t.remove(QStringLiteral("0x"), Qt::CaseInsensitive);
    t.remove(QRegularExpression(QStringLiteral("[^0-9A-Fa-f]")));
    return QByteArray::fromHex(t.toLatin1());
}

QString toHex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}
