#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// One part of a firmware package: part header (143), part record (342),
// BaseData (16), board-information block, scrambled image, trailer (16 x 0x88).
namespace PartLayout {
constexpr int HeaderSize = 143;
constexpr int HeaderTextSize = 64;
constexpr int CommandOffset = 128; // bytes 128-137: the command record of the transfer
constexpr int ChecksumOffset = 142;
constexpr int RecordSize = 342;
constexpr int RecordNameSize = 32;
constexpr int RecordPathSize = 260;
constexpr int BaseDataSize = 16;
constexpr int TrailerSize = 16;
constexpr char TrailerByte = char(0x88);
constexpr quint8 BaseDataMark0 = 0xAA;
constexpr quint8 BaseDataMark1 = 0x55;
constexpr quint8 PartGroup = 0x20;
constexpr quint8 MainPartCommand = 1;  // erase first, then write
constexpr quint8 OtherPartCommand = 2; // write
constexpr quint32 NoParent = 0xFFFFFFFF;
constexpr quint8 MainBoardType = 0;

inline const QByteArray HeaderText1 = QByteArrayLiteral("DON'T MODIFY THIS FILE MANNUALLY!");
inline const QByteArray HeaderText2 = QByteArrayLiteral("FIRMWARE FOR MergedFW");
} // namespace PartLayout

struct PartHeader {
    QByteArray text1 = PartLayout::HeaderText1; // up to 64 bytes, zero-padded when written
    QByteArray text2 = PartLayout::HeaderText2;
    quint8 group = PartLayout::PartGroup;
    quint8 command = PartLayout::OtherPartCommand;
    quint16 p1 = 0;
    quint16 p2 = 0;
    quint16 p3 = 0;
    quint16 p4 = 0;
    quint32 imageLength = 0;
    quint8 checksum = 0; // as stored; encode(true) recomputes it

    static PartHeader decode(QByteArrayView bytes); // bytes.size() >= HeaderSize
    QByteArray encode(bool freshChecksum = true) const;

    // Main board parts are erased first and addressed as 1, other parts by type.
    void setTarget(quint8 pcbType);
    quint8 ver1() const { return quint8(p3 & 0xFF); }
    quint8 ver2() const { return quint8(p4 & 0xFF); }
};

// Two's complement of the sum of bytes 0-141.
quint8 headerChecksum(QByteArrayView header);
bool headerChecksumOk(QByteArrayView header);

// The node a part was made from (always a firmware item in a package); a
// board-information file holds one per tree node.
struct PartRecord {
    quint32 level = 0;
    quint32 absoluteIndex = 0;
    quint32 parentIndex = PartLayout::NoParent;
    quint8 checked = 0;
    QByteArray boardName; // level 2 only; at most 31 bytes are stored
    QByteArray mcuName;
    quint8 IncludeBI = 0;
    quint8 OverwriteSC = 0;
    quint8 DefaultFW = 0;
    quint8 Ver1 = 255;
    quint8 Ver2 = 255;
    QByteArray fwFile; // the image file's path, 8-bit; at most 259 bytes are stored

    static PartRecord decode(QByteArrayView bytes); // bytes.size() >= RecordSize
    QByteArray encode() const;
};

struct BaseData {
    quint8 mark0 = PartLayout::BaseDataMark0;
    quint8 mark1 = PartLayout::BaseDataMark1;
    quint8 PCBType = 255;
    quint8 MCUType = 0;
    quint8 Solution = 255;
    quint8 PCBVersion = 0;
    quint8 PCB_Ver_From = 0;
    quint8 PCB_Ver_To = 0;
    quint16 blockLength = 0;

    static BaseData decode(QByteArrayView bytes); // bytes.size() >= BaseDataSize
    QByteArray encode() const;
};

// Image scrambling inside a package; image files on the PC are plain.
inline const QByteArray ImageKey = QByteArrayLiteral("5C07E1B94D2A86F03B7C9E14A2D85F60");
void ScrambleImage(char *data, qsizetype size);
void UnscrambleImage(char *data, qsizetype size);
QByteArray ScrambleImage(QByteArray image);
QByteArray UnscrambleImage(QByteArray image);

// Everything one part is made of, plain image included.
struct PartSource {
    PartRecord record;
    BaseData base;    // blockLength is filled in by writePartBlock
    QByteArray block; // board-information block, checksum already written
    QByteArray image; // plain
};

// Header, record, BaseData, block, scrambled image, trailer. The header takes
// its target from base.PCBType and its version from the record.
QByteArray writePartBlock(const PartSource &part);
qsizetype partBlockSize(qsizetype blockLength, qsizetype imageLength);
