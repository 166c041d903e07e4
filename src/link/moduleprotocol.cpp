/*
 * Builds and checks the byte records of the network module's protocol, and converts their fields
 * to and from text. Configuration records and module frames are first filled, then sealed.
 * sealConfigRecord marks the record pending; sealFrame writes the fixed header and the 0xFF
 * receive byte. Both end with the low byte of the plain sum over every earlier byte. frameAccepted
 * checks answers against this, and searchRecordTexts turns a 55-byte search reply into the eight
 * texts the link's module list stores.
 */
#include "moduleprotocol.h"

#include "textutil.h"

#include <algorithm>

namespace ModuleProtocol {

const std::array<quint8, HeaderLength> FrameHeader = {0xFC, 0xFF, 0xBC, 0xBF, 0xA2, 0xF9, 0xC2, 0xBF,
                                                      0xD5, 0xF2, 0xC9, 0xD2, 0xC4, 0xF8, 0xD2, 0xB9};

namespace {
constexpr quint8 FactoryAddress[4] = {192, 168, 0, 100};
}

quint8 plainSum(const quint8 *data, int length)
{
    // Sums in an unsigned and keeps the low 8 bits, so bytes 0xFF and 0x02 give 0x01.
    unsigned sum = 0;
    for (int i = 0; i < length; ++i)
        sum += data[i];
    return quint8(sum & 0xFF);
}

QString macText(const quint8 *mac)
{
    QStringList parts;
    for (int i = 0; i < 6; ++i)
        parts << TextUtil::hex2(mac[i]);
    return parts.join(QLatin1Char('-'));
}

bool parseMac(const QString &text, Mac *mac)
{
    const QString normal = TextUtil::normaliseMac(text);
    if (normal.isEmpty())
        return false;
    // Expects a non-empty normaliseMac result to hold six "-" groups of hex. mac is written only
    // when true is returned.
    const QStringList parts = normal.split(QLatin1Char('-'));
    for (int i = 0; i < 6; ++i)
        (*mac)[size_t(i)] = quint8(parts[i].toUInt(nullptr, 16));
    return true;
}

QString dottedAddress(const quint8 *b)
{
    return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
}

bool parseDotted(const QString &text, std::array<quint8, 4> *bytes)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        const QString &p = parts[i];
        // Only digits, at most three of them, so signs, spaces and "1e2" are refused. Bytes
        // written for earlier parts stay written when a later part fails.
        if (p.isEmpty() || p.size() > 3 || !std::all_of(p.begin(), p.end(), [](QChar c) { return c.isDigit(); }))
            return false;
        const int v = p.toInt();
        // For example, "256" passes the digit check but is refused here.
        if (v > 255)
            return false;
        (*bytes)[size_t(i)] = quint8(v);
    }
    return true;
}

QString tagText(const quint8 *field, int length)
{
    // Stops at the first zero byte; a tag with no zero takes all length bytes.
    const quint8 *end = std::find(field, field + length, quint8(0));
    return QString::fromLatin1(reinterpret_cast<const char *>(field), int(end - field));
}

QStringList searchRecordTexts(const quint8 *r)
{
    // Each port is two bytes, high byte first, so 0x77 0x88 gives "30600".
    const auto port = [r](int at) { return QString::number(r[at] << 8 | r[at + 1]); };
    // Offsets: MAC 0-5, IP 6, gateway 10, mask 14, ports 18 and 20, tag 22 for 32 bytes, and the
    // DHCP flag at 54, the record's last byte.
    return {macText(r),
            dottedAddress(r + 6),
            dottedAddress(r + 10),
            dottedAddress(r + 14),
            port(18),
            port(20),
            tagText(r + 22, TagLength),
            QString::number(r[54])};
}

ConfigRecord configRecord(const Addressing &a)
{
    ConfigRecord rec{};
    std::copy(a.mac.begin(), a.mac.end(), rec.begin());
    // With DHCP, the address fields stay zero.
    if (!a.dhcp) {
        std::copy(a.ip.begin(), a.ip.end(), rec.begin() + RecIp);
        std::copy(a.gateway.begin(), a.gateway.end(), rec.begin() + RecGateway);
        std::copy(a.mask.begin(), a.mask.end(), rec.begin() + RecMask);
    }
    rec[RecDhcp] = a.dhcp ? 1 : 0;
    rec[RecOperation] = a.dhcp ? OpDhcp : OpStatic;
    // The tag field holds 32 bytes; a tag of 32 characters leaves no room for
    // the terminating zero, as the module's own records do.
    const QByteArray tag = a.tag.toLatin1().left(TagLength);
    // Characters outside Latin-1 become "?". Tag bytes beyond the text stay zero.
    std::copy(tag.begin(), tag.end(), rec.begin() + RecTag);
    sealConfigRecord(rec);
    return rec;
}

void sealConfigRecord(ConfigRecord &record)
{
    // The pending mark is written before the checksum, so the checksum (a sum over bytes 0 to 74)
    // covers it.
    record[RecResult] = ResultPending;
    record[RecChecksum] = plainSum(record.data(), RecChecksum);
}

static ModuleFrame frameWith(quint8 operation)
{
    ModuleFrame f{};
    f[FrOperation] = operation;
    return f;
}

ModuleFrame queryFrame()
{
    ModuleFrame f = frameWith(FrameQuery);
    sealFrame(f);
    return f;
}

ModuleFrame resetFrame()
{
    ModuleFrame f = frameWith(FrameReset);
    // A reset asks for DHCP on and carries the factory address in the address bytes.
    f[FrDhcp] = 1;
    std::copy(std::begin(FactoryAddress), std::end(FactoryAddress), f.begin() + FrIp);
    sealFrame(f);
    return f;
}

void sealFrame(ModuleFrame &frame)
{
    std::copy(FrameHeader.begin(), FrameHeader.end(), frame.begin());
    // 0xFF in byte 30 marks a frame the module hasn't answered; an answer must change it for
    // frameAccepted to take it.
    frame[FrReceive] = 0xFF;
    frame[FrChecksum] = plainSum(frame.data(), FrChecksum);
}

bool frameChecksumOk(const ModuleFrame &frame)
{
    return plainSum(frame.data(), FrChecksum) == frame[FrChecksum];
}

bool frameAccepted(const ModuleFrame &frame)
{
    return frame[FrReceive] != 0xFF && frameChecksumOk(frame)
        && std::equal(FrameHeader.begin(), FrameHeader.end(), frame.begin());
}

} // namespace ModuleProtocol
