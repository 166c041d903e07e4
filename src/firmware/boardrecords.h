#pragma once

#include "boardnode.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <optional>

// What a board reports about itself: answer bytes 4-9 of the boot-code query.
struct BootCodeInfo {
    static constexpr int Size = 6;
    quint8 PCBType = 0;
    quint8 SubIndex = 0;
    quint8 MCUType = 0;
    quint8 BCVersion = 0;
    quint8 BCRunning = 0;
    quint8 BoardInfoValid = 0;

    // From the six record bytes; nothing when fewer are given.
    static std::optional<BootCodeInfo> decode(QByteArrayView bytes);
    QByteArray encode() const;
};

// Sent with the board-information write and answered by the read; the block
// travels with it as extended data.
struct BoardInfoHeader {
    static constexpr int Size = 8;
    quint8 PCBType = 0;
    quint8 SubIndex = 0;
    quint8 PCBTypeForCheck = 0;
    quint8 PCBSolution = 0;
    quint8 PCBVersion = 0;
    quint8 ExtLenLSB = 0;
    quint8 ExtLenMSB = 0;
    quint8 TransmiteState = 0;

    static std::optional<BoardInfoHeader> decode(QByteArrayView bytes);
    QByteArray encode() const;
    quint16 extLength() const { return quint16(ExtLenLSB | (ExtLenMSB << 8)); }
    void setExtLength(quint16 n)
    {
        ExtLenLSB = quint8(n & 0xFF);
        ExtLenMSB = quint8(n >> 8);
    }
};

// The lines by which a board's information is shown: "Name=", "PCBType=", ...
// Nodes without sub-nodes show the full set; a caption holding "VC not support"
// shows that text alone.
QStringList BoardInfoLines(const QString &caption, const BoardNodeData &data, bool hasSubNodes);
