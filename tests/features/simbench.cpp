/*
 * The constructor stops at the first failure and keeps a message, so ready() is true only when
 * both the listen and the connect succeeded. sent() turns every command-kind frame in the matrix
 * log into text with all four parameters, and the other two helpers filter that list.
 */
#include "simbench.h"

#include "timing.h"

namespace {
QString hex(int value, int width)
{
    // Zero-padded upper-case hex of the given width.
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}
} // namespace

QString frameText(quint8 group, quint8 command, quint16 p1, quint16 p2, quint16 p3, quint16 p4)
{
    return QStringLiteral("%1/%2 %3 %4 %5 %6")
        .arg(hex(group, 2), hex(command, 2), hex(p1, 4), hex(p2, 4), hex(p3, 4), hex(p4, 4));
}

SimBench::SimBench(const QString &address)
{
    // Set before listening so the matrix and shell run with this profile throughout.
    TimingProfile::current() = TimingProfile::shrunk();
    if (!sim.listenTcp(QHostAddress(address))) {
        m_error = sim.errorString();
        return;
    }
    shell.state().PowerOn = true;
    m_ready = shell.connectTcp(address);
    if (!m_ready)
        m_error = QStringLiteral("cannot connect to ") + address;
}

QStringList SimBench::sent()
{
    QStringList out;
    for (const LoggedFrame &f : sim.frameLog().frames())
        if (f.kind == StreamDecoder::Kind::Command)
            out << frameText(f.header.group, f.header.command, f.header.p1, f.header.p2, f.header.p3, f.header.p4);
    return out;
}

// Only adjacent equal lines collapse: A, A, B, A gives A, B, A.
QStringList SimBench::sentOnce()
{
    QStringList out;
    for (const QString &line : sent())
        if (out.isEmpty() || out.last() != line)
            out << line;
    return out;
}

// A prefix match, so a longer code such as "04/07 FF00" also pins parameters.
QStringList SimBench::sent(const QString &code)
{
    QStringList out;
    for (const QString &line : sent())
        if (line.startsWith(code))
            out << line;
    return out;
}
