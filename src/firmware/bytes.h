#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Little helpers for the byte layouts of the firmware files. Numbers in those
// files are little-endian; texts are 8-bit characters.
namespace Bytes {

inline quint8 u8(QByteArrayView b, qsizetype at)
{
    return quint8(b[at]);
}

inline quint16 le16(QByteArrayView b, qsizetype at)
{
    return quint16(u8(b, at) | (u8(b, at + 1) << 8));
}

inline quint32 le32(QByteArrayView b, qsizetype at)
{
    return quint32(u8(b, at)) | (quint32(u8(b, at + 1)) << 8) | (quint32(u8(b, at + 2)) << 16)
        | (quint32(u8(b, at + 3)) << 24);
}

inline void putLe16(QByteArray &b, qsizetype at, quint16 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

inline void putLe32(QByteArray &b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A zero-terminated text inside a fixed field: the bytes before the first zero.
inline QByteArray cString(QByteArrayView field)
{
    const qsizetype end = field.indexOf('\0');
    return (end < 0 ? field : field.first(end)).toByteArray();
}

// Writes text into a fixed field of fieldSize bytes, zero-padded, always leaving
// room for the terminating zero.
inline void putCString(QByteArray &b, qsizetype at, qsizetype fieldSize, QByteArrayView text)
{
    const qsizetype n = qMin(text.size(), fieldSize - 1);
    for (qsizetype i = 0; i < fieldSize; ++i)
        b[at + i] = i < n ? text[i] : '\0';
}

// Two's complement of the byte sum, so that the bytes plus this one sum to 0.
inline quint8 twosComplementSum(QByteArrayView b)
{
    unsigned sum = 0;
    for (char c : b)
        sum += quint8(c);
    return quint8(0x100 - (sum & 0xFF));
}

// Names on boards and in packages are 8-bit texts.
inline QString text8(QByteArrayView b)
{
    return QString::fromLatin1(b);
}

inline QByteArray bytes8(const QString &s)
{
    return s.toLatin1();
}

} // namespace Bytes
