#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// A special code is a list of 16-bit codes, two bytes each in the order written;
// its text form is four hex digits per code, separated by ";" (00A1;1F00).

// The special-code entry carries its length in one byte: 2 header bytes + 2 per code.
constexpr int MaxSpecialCodes = 126;
constexpr int MaxSpecialCodeBytes = 2 * MaxSpecialCodes;

QString SpecialCodeToText(QByteArrayView bytes);

// Fills bytes and returns their count; -1 when a piece is not exactly four hex
// digits (bytes is then left empty). An empty text gives zero bytes.
int SpecialCodeFromText(const QString &text, QByteArray *bytes);
