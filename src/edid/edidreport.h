#pragma once

#include "ediddecode.h"

// The decoded view of an EDID as labelled lines, shared by the EDID page and
// matrixcli, and the compare of two EDIDs built on it.

struct EdidField {
    QString key;   // unique within one EDID: "Block 1/Audio data block/Linear PCM"
    QString label; // "Linear PCM"
    QString value;
    int depth = 0; // 0 block line, 1 field, 2 item of a data block
};

QList<EdidField> edidFields(const EdidInfo &info);
// The fields as text lines, two spaces of indent per depth: "  Manufacturer: SAM".
QStringList edidReport(const EdidInfo &info);

struct EdidFieldDifference {
    QString key;
    QString label;
    QString a; // empty when A lacks the field
    QString b;
};

struct EdidComparison {
    int sizeA = 0;
    int sizeB = 0;
    QList<int> differingBytes; // offsets below both sizes whose bytes differ
    QList<EdidFieldDifference> fields;

    bool equal() const { return sizeA == sizeB && differingBytes.isEmpty(); }
};

EdidComparison compareEdids(const QByteArray &a, const QByteArray &b);
// What matrixcli prints: the sizes, the differing offsets, each differing
// field, and a last line "EDIDs are equal" or "EDIDs differ".
QStringList comparisonReport(const EdidComparison &comparison, const QString &nameA, const QString &nameB);
