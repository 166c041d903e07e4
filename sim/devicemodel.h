#pragma once

#include "settingstate.h"
#include "simboards.h"
#include "simframe.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <array>

// A firmware part as the matrix last received it: the opening frame's fields and
// the image, byte for byte.
struct ReceivedPart {
    quint8 group = 0;
    quint8 command = 0; // 1 erase-first form, 2 direct form
    quint16 p1 = 0;     // part number
    quint16 p2 = 0;     // board instance + 1 in the direct form
    quint16 p3 = 0;     // Ver1, MCU type in the high byte
    quint16 p4 = 0;     // Ver2
    QByteArray image;
    int chunks = 0;
};

// An image or a board-information block as the matrix received it. The unit
// keeps every one in order; the bytes of the oldest give way (size and hash
// stay) once they pass ReceivedBytesKept together.
struct ReceivedItem {
    enum class Kind { Image, BoardInfo };
    int seq = 0; // 1, 2, ... in the order received
    Kind kind = Kind::Image;
    quint8 pcbType = 0;
    quint8 subIndex = 0;
    SimFrame::Header opening; // the opening frame of the transfer
    int size = 0;
    QByteArray sha256;
    QByteArray bytes; // empty once it gave way
    bool bytesKept() const { return bytes.size() == size; }
};

// Everything the virtual matrix knows about itself. Plain fields: tests set
// them directly (sim.model().power = false). Touch it only from the thread the
// virtual matrix runs in.
class DeviceModel {
public:
    static constexpr int MaxPorts = 32;
    static constexpr quint8 DefaultDeviceType = 0x08; // any type but 0xAE shows by size
    static constexpr int DefaultRebootMs = 2000;
    static constexpr int UserMemories = 2;
    static constexpr qint64 ReceivedBytesKept = 64 * 1024 * 1024;

    DeviceModel();

    bool power = true;
    quint8 deviceType = DefaultDeviceType;
    int inputs = 8;
    int outputs = 8;
    quint8 versionMajor = 1;
    quint8 versionMinor = 5;
    quint16 workMode = 0;
    SimSettings settings; // switches, per-port settings, IR/RS-232, multi-view, video-wall

    // EDIDs, index 0 = port 1.
    std::array<QByteArray, MaxPorts> outputEdid;
    std::array<QByteArray, MaxPorts> inputEdid;
    std::array<QByteArray, UserMemories> userEdid;
    std::array<quint8, MaxPorts> outputEdidSource{}; // 1 HDMI, 2 HDBT
    std::array<bool, MaxPorts> outputSinkConnected{};
    // Data bytes per chunk of an EDID read (the device may send less than 256).
    int edidReadChunk = 256;

    QList<SimBoard> boards;
    // Length of the outage after a reboot command, a slave reset or a main-board part.
    int rebootOutageMs = DefaultRebootMs;

    // Sets the size and rebuilds the boards to match (one card per port).
    void setSize(int inputCount, int outputCount);
    SimBoard *board(quint8 pcbType, quint8 subIndex);

    // The image each part last received, by (group, command, part number, p2).
    const ReceivedPart *part(quint8 group, quint8 command, quint16 p1, quint16 p2) const;
    const QMap<quint64, ReceivedPart> &parts() const { return m_parts; }
    void storePart(const ReceivedPart &part);
    void clearParts() { m_parts.clear(); }

    // Every image and board-information block received, oldest first.
    const QList<ReceivedItem> &received() const { return m_received; }
    void recordReceived(ReceivedItem::Kind kind, const SimBoard &board, const SimFrame::Header &opening,
                        const QByteArray &bytes);
    void clearReceived() { m_received.clear(); }

    // The EDID a port starts with; distinct per port.
    static QByteArray defaultOutputEdid(int output);
    static QByteArray defaultInputEdid(int input);
    static QByteArray defaultUserEdid(int memory);

private:
    static quint64 partKey(quint8 group, quint8 command, quint16 p1, quint16 p2);
    QMap<quint64, ReceivedPart> m_parts;
    QList<ReceivedItem> m_received;
};
