#pragma once

#include <QByteArray>
#include <QString>
#include <array>

// The EDID table of the EDID page as plain data: 17 x 17 texts, row 0 and
// column 0 headers, the 256 data cells one byte each as two hex digits. It is
// the page's one EDID buffer: a read or an open fills it, and save and download
// take their bytes from it again.
class EdidGrid {
public:
    static constexpr int Dim = 17;
    static constexpr int EdidLength = 256;
    static constexpr int AcceptedLength = 257; // a trailing byte is tolerated

    enum class Check { Ok, WrongLength, WrongChecksum, WrongHeader };

    const QString &cell(int col, int row) const { return m_cells[size_t(row * Dim + col)]; }
    void setCell(int col, int row, const QString &text) { m_cells[size_t(row * Dim + col)] = text; }

    // Row 0: "0".."F"; column 0: "00".."F0".
    void writeHeaders();
    // Empties the 256 data cells; the headers stay.
    void ClearEdidGrid();
    // Validates a stream and, when it passes, shows its 256 bytes. The headers
    // are written either way; on failure the data cells keep what they held.
    bool ShowEdid(const QByteArray &stream);
    // Rebuilds the 256 bytes from the data cells; false (and the stream
    // emptied) when a cell does not convert or the table is not complete.
    bool GridToEdid(QByteArray &stream) const;

    // The rules ShowEdid applies: 256 or 257 bytes, all of the first 256
    // summing to 0 modulo 256, the fixed 8-byte header.
    static Check check(const QByteArray &stream);
    static QString checkText(Check check);

private:
    std::array<QString, Dim * Dim> m_cells;
};
