#pragma once

#include <QByteArray>
#include <QString>

// "A5 5B 10 01" -> bytes; spaces, newlines and "0x" prefixes are ignored.
QByteArray fromHex(const QString &text);
// bytes -> "A5 5B 10 01"
QString toHex(const QByteArray &bytes);
