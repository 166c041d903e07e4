/*
 * Fills, validates and reads back the 17 x 17 text grid of EdidGrid. ShowEdid checks a stream and
 * writes byte k into column k % 16 + 1, row k / 16 + 1 as two hex digits; GridToEdid parses the
 * data cells back in the same row-major order. Cells are addressed column first.
 */
#include "edidtable.h"

namespace {
constexpr quint8 Header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

QString hexDigit(int n)
{
    return QString::number(n, 16).toUpper();
}
} // namespace

void EdidGrid::writeHeaders()
{
    for (int i = 1; i < Dim; ++i) {
        // Example: i = 11 puts "A" in row 0, column 11 and "A0" in column 0, row 11.
        setCell(i, 0, hexDigit(i - 1));
        setCell(0, i, hexDigit(i - 1) + QLatin1Char('0'));
    }
}

void EdidGrid::ClearEdidGrid()
{
    for (int row = 1; row < Dim; ++row)
        for (int col = 1; col < Dim; ++col)
            setCell(col, row, QString());
}

EdidGrid::Check EdidGrid::check(const QByteArray &stream)
{
    // Checks run in order length, checksum, header, and the first failure is returned; a 257th
    // byte is left out of the checksum.
    if (stream.size() != EdidLength && stream.size() != AcceptedLength)
        return Check::WrongLength;
    unsigned sum = 0;
    // One sum over all 256 bytes, so the two blocks are not checked one by one.
    for (int i = 0; i < EdidLength; ++i)
        sum += quint8(stream[i]);
    if (sum % 256 != 0)
        return Check::WrongChecksum;
    for (int i = 0; i < 8; ++i)
        if (quint8(stream[i]) != Header[i])
            return Check::WrongHeader;
    return Check::Ok;
}

QString EdidGrid::checkText(Check check)
{
    switch (check) {
    case Check::Ok:
        break;
    case Check::WrongLength:
        return QStringLiteral("an EDID file holds 256 bytes");
    case Check::WrongChecksum:
        return QStringLiteral("the EDID checksum is wrong");
    case Check::WrongHeader:
        return QStringLiteral("the EDID header is wrong");
    }
    return QString();
}

bool EdidGrid::ShowEdid(const QByteArray &stream)
{
    writeHeaders();
    if (check(stream) != Check::Ok)
        return false;
    for (int k = 0; k < EdidLength; ++k)
        setCell(k % 16 + 1, k / 16 + 1,
                QStringLiteral("%1").arg(quint8(stream[k]), 2, 16, QLatin1Char('0')).toUpper());
    return true;
}

bool EdidGrid::GridToEdid(QByteArray &stream) const
{
    stream.clear();
    for (int row = 1; row < Dim; ++row)
        for (int col = 1; col < Dim; ++col) {
            const QString &text = cell(col, row);
            // Empty cells are skipped, so any empty cell leaves fewer than 256 bytes and fails the
            // length check below.
            if (text.isEmpty())
                continue;
            bool ok = false;
            // Only the first two characters of a cell are read.
            const uint value = text.left(2).toUInt(&ok, 16);
            if (!ok || value > 0xFF) {
                stream.clear();
                return false;
            }
            stream += char(value);
        }
    if (stream.size() != EdidLength) {
        stream.clear();
        return false;
    }
    return true;
}
