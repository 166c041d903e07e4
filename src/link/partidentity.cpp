/*
 * Packs bytes of a 13-byte part header into the identity and version words, and turns those words
 * back into the part name used by the write-failure line and the upgrade caption.
 */
#include "partidentity.h"

namespace PartIdentity {

quint32 identity(const Frame::Bytes13 &header, bool withInstance)
{
    // Example: header[3]=5 and header[4]=2 give 0x0502; with the instance and header[6]=3 the word
    // becomes 0x03000502, which partName prints as Part_5.2.3.
    quint32 id = quint32(header[4]) | quint32(header[3]) << 8;
    if (withInstance)
        id |= quint32(header[6]) << 24;
    return id;
}

quint32 version(const Frame::Bytes13 &header)
{
    return quint32(header[10]) | quint32(header[8]) << 8;
}

// "Part_" + command + "." + part number [+ "." + instance when it is not 0]
static QString partName(qint64 identity)
{
    const quint32 id = quint32(identity);
    QString s = QStringLiteral("Part_%1.%2").arg((id >> 8) & 0xFF).arg(id & 0xFF);
    // An instance of 0 adds nothing, so the form without instance and instance 0 print alike.
    if (const quint32 instance = (id >> 24) & 0xFF)
        s += QStringLiteral(".%1").arg(instance);
    return s;
}

QString writeFailedLine(qint64 identity, qint64 version)
{
    const quint32 v = quint32(version);
    return QStringLiteral("Write to ") + partName(identity)
        + QStringLiteral(" ver%1.%2 failed").arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

QString progressCaption(qint64 identity)
{
    return QStringLiteral("Upgrading ") + partName(identity);
}

} // namespace PartIdentity
