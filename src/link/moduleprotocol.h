#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

// Byte layouts of the network module's own protocol: the UDP search reply
// records, the 76-byte configuration record and the 32-byte module frame sent
// over the serial line or TCP. Addresses in the records are most significant
// byte first; the records carry the plain byte sum, not its complement.
namespace ModuleProtocol {

constexpr quint16 SearchPort = 30600;
constexpr quint16 ConfigPort = 30601;
constexpr quint8 SearchRequest = 0x23; // "#"
constexpr int SearchRecordLength = 55;
constexpr int ConfigRecordLength = 76;
constexpr int FrameLength = 32;
constexpr int HeaderLength = 16;
constexpr int TagLength = 32;
constexpr int MaxDatagram = 2048;

// Configuration record fields.
constexpr int RecIp = 6;
constexpr int RecGateway = 10;
constexpr int RecMask = 14;
constexpr int RecDhcp = 18;
constexpr int RecOperation = 25;
constexpr int RecTag = 42;
constexpr int RecResult = 74;
constexpr int RecChecksum = 75;
constexpr quint8 OpDhcp = 0x14;
constexpr quint8 OpStatic = 0x15;
constexpr quint8 ResultPending = 0xFF; // a request; never an answer
constexpr quint8 ResultConflict = 0x20;
constexpr quint8 ResultFailed = 0x10;

// Module frame fields.
constexpr int FrOperation = 16;
constexpr int FrParam1 = 17;
constexpr int FrParam2 = 18;
constexpr int FrDhcp = 19;
constexpr int FrIp = 20;
constexpr int FrReceive = 30;
constexpr int FrChecksum = 31;
constexpr quint8 FrameQuery = 0x01;
constexpr quint8 FrameReset = 0xFF;

extern const std::array<quint8, HeaderLength> FrameHeader;

using Mac = std::array<quint8, 6>;
using ConfigRecord = std::array<quint8, ConfigRecordLength>;
using ModuleFrame = std::array<quint8, FrameLength>;

// Low byte of the plain sum.
quint8 plainSum(const quint8 *data, int length);

// "00-1C-91-03-A2-11"
QString macText(const quint8 *mac);
// Parses a MAC text as the configuration dialog writes it (six groups joined by
// "-"); false when it is not one.
bool parseMac(const QString &text, Mac *mac);
// "192.168.0.100" from four bytes, most significant first.
QString dottedAddress(const quint8 *bytes);
// Four dotted decimal parts, each 0-255; leading zeros are decimal ("010" is
// 10). False for anything else.
bool parseDotted(const QString &text, std::array<quint8, 4> *bytes);
// The tag as 8-bit text, cut at its first zero byte or at length.
QString tagText(const quint8 *field, int length);

// The eight texts a search reply record gives the module list: MAC, IP,
// gateway, mask, the two port numbers, tag and DHCP flag.
QStringList searchRecordTexts(const quint8 *record);

// A configuration request: MAC, addressing (zero for DHCP), DHCP flag,
// operation, tag, result 0xFF and the checksum.
struct Addressing {
    Mac mac{};
    bool dhcp = false;
    std::array<quint8, 4> ip{};
    std::array<quint8, 4> gateway{};
    std::array<quint8, 4> mask{};
    QString tag;
};
ConfigRecord configRecord(const Addressing &addressing);
// Sets the result byte to 0xFF and writes the checksum.
void sealConfigRecord(ConfigRecord &record);

// Frames: the header, the operation and its fields, 0xFF in byte 30 and the
// checksum.
ModuleFrame queryFrame();
ModuleFrame resetFrame(); // DHCP on, the factory address 192.168.0.100
void sealFrame(ModuleFrame &frame);
// An answer is taken when its byte 30 is not 0xFF, its checksum is right and
// it starts with the header.
bool frameChecksumOk(const ModuleFrame &frame);
bool frameAccepted(const ModuleFrame &frame);

} // namespace ModuleProtocol
