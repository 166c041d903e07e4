/*
 * Formats protocol frames and received blocks as text for the link trace category, whose debug
 * messages stay hidden because its default threshold is warning. Each dump stands alone; byteList
 * renders the raw byte runs shared by the serial, LAN and data-frame dumps.
 */
#include "trace.h"

#include "textutil.h"

#include <QStringList>

Q_LOGGING_CATEGORY(lcLinkTrace, "matrix.link.trace", QtWarningMsg)

namespace Trace {

using TextUtil::hex2;

// Reads f[0] to f[12], so at least 13 bytes are needed; bytes 4 and 5 form one bracket with UU
// between them, then bytes 6 to 11 form three pairs.
QString frameDump(const QString &title, const quint8 *f, int rc)
{
    QString s = title + QStringLiteral("\r\n");
    s += hex2(f[0]) + QLatin1Char(' ') + hex2(f[1]) + QLatin1Char(' ') + hex2(f[2]) + QLatin1Char(' ')
        + hex2(f[3]);
    s += QStringLiteral(" [") + hex2(f[4]) + QStringLiteral(" UU ") + hex2(f[5]) + QStringLiteral("]");
    for (int i = 6; i < 12; i += 2)
        s += QStringLiteral(" [") + hex2(f[i]) + QLatin1Char(' ') + hex2(f[i + 1]) + QLatin1Char(']');
    s += QLatin1Char(' ') + hex2(f[12]) + QStringLiteral(", RC=") + QString::number(rc);
    return s;
}

static QString byteList(const QByteArray &bytes, bool withChar, bool bars)
{
    QString s;
    s.reserve(bytes.size() * 8);
    for (int i = 0; i < bytes.size(); ++i) {
        // A line break goes before every sixteenth byte, so a 270-byte data frame takes 17 lines.
        if (i > 0 && i % 16 == 0)
            s += QStringLiteral("\r\n");
        // With bars, a | precedes bytes 4, 6, 8, 10 and 12, marking the same fields frameDump
        // brackets.
        if (bars && (i == 4 || i == 6 || i == 8 || i == 10 || i == 12))
            s += QLatin1Char('|');
        const quint8 b = quint8(bytes[i]);
        s += QStringLiteral("0x") + hex2(b);
        if (withChar)
            s += QChar(QLatin1Char(char(b)));
        s += QStringLiteral(", ");
    }
    return s;
}

QString serialDump(const QByteArray &bytes)
{
    return QStringLiteral("{{{{{{{{{{{{{\r\n") + byteList(bytes, false, false)
        + QStringLiteral("\r\n}}}}}}}}}}}}}\r\n");
}

QString lanDump(const QByteArray &bytes)
{
    static const QString stars(48, QLatin1Char('*'));
    return stars + QStringLiteral("\r\ncmLAN:::") + byteList(bytes, true, false) + QStringLiteral("\r\n")
        + stars + QStringLiteral("\r\n");
}

QString dataFrameDump(const QString &title, const QString &prefix, const QByteArray &bytes)
{
    return title + prefix + byteList(bytes, false, true);
}

QString moduleFrameDump(const QString &title, const quint8 *f)
{
    // run covers from up to but not including to; f must hold 32 bytes because byte 31 is read.
    auto run = [f](int from, int to) {
        QStringList bytes;
        for (int i = from; i < to; ++i)
            bytes << hex2(f[i]);
        return bytes.join(QLatin1Char(' '));
    };
    return title + QStringLiteral("\r\n") + QStringLiteral("header: ") + run(0, 16) + QStringLiteral("\r\n")
        + QStringLiteral("command: ") + hex2(f[16]) + QStringLiteral("\r\n") + QStringLiteral("param1: ") + hex2(f[17])
        + QStringLiteral("; param2: ") + hex2(f[18]) + QStringLiteral("\r\n") + QStringLiteral("DHCP: ") + hex2(f[19])
        + QStringLiteral("\r\n") + QStringLiteral("IPAddr: ") + run(20, 24) + QStringLiteral("\r\n")
        + QStringLiteral("ReveiveOK: ") + hex2(f[30]) + QStringLiteral("\r\n") + QStringLiteral("CheckSum: ")
        + hex2(f[31]) + QStringLiteral("\r\n") + QStringLiteral("///////////////////////////////////////");
}

} // namespace Trace
