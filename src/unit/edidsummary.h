#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The few fields of an EDID a service report names: block checksums and the
// vendor/product block of the base block, taken from the shared decoder.
struct EdidSummary {
    static constexpr int BlockLength = 128;

    int length = 0;
    bool headerOk = false;     // 00 FF FF FF FF FF FF 00
    int blocks = 0;            // whole 128-byte blocks
    QList<int> badChecksums;   // blocks (0 = base) whose bytes do not sum to 0
    QString manufacturer;      // three letters from bytes 8-9
    quint16 productCode = 0;   // bytes 10-11
    quint32 serialNumber = 0;  // bytes 12-15
    int week = 0;              // byte 16
    int year = 0;              // 1990 + byte 17
    QString version;           // "1.3" from bytes 18-19
    QString monitorName;       // the 0xFC descriptor, empty when none

    bool decoded() const { return headerOk && blocks > 0; }
    bool checksumsOk() const { return blocks > 0 && badChecksums.isEmpty() && length % BlockLength == 0; }
    // "ok", "wrong in block 1", "no EDID header", "empty", "100 bytes, not whole blocks".
    QString checksumStatus() const;
};

EdidSummary summariseEdid(const QByteArray &bytes);
