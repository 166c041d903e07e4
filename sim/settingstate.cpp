/*
 * Builds the matrix's factory settings and turns them into lines for the console's status. The
 * constructor fills each per-port array from the constants below, with port n at index n-1.
 * statusLines reads the same fields back: bit masks become strings of 0 and 1, arrays become
 * numbers separated by spaces, and the layouts are shifted to count from 1.
 */
#include "settingstate.h"

namespace {

constexpr quint16 AutoOff = 1;
constexpr quint16 SourceHdmi = 1;
constexpr quint16 AudioOriginal = 1;
constexpr quint16 ExtractedBase = 8;
constexpr quint16 ReceiverBase = 8;

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

// "10000101" with port 1 first.
QString maskText(quint8 mask)
{
    QString text;
    // Bit n is shifted down to bit 0, so bit 0 (port 1) is written first; mask 0xA1 gives
    // "10000101".
    for (int n = 0; n < 8; ++n)
        text += (mask >> n) & 1 ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

// Reads count values through the pointer, so the array must hold at least that many. With the
// default of Ports, rs232 prints only its eight local routes and leaves out the ninth entry.
QString row(const quint16 *values, int count = SimSettings::Ports)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << QString::number(values[i]);
    return parts.join(QLatin1Char(' '));
}

} // namespace

SimSettings::SimSettings()
{
    for (int n = 1; n <= Ports; ++n) {
        const size_t i = size_t(n - 1);
        videoAuto[i] = AutoOff;
        videoCode[i] = SourceHdmi;
        inputAudio[i] = AudioOriginal;
        // Output n gets audio code ExtractedBase + n, so output 3 starts at 11.
        outputAudio[i] = quint16(ExtractedBase + n);
        audioDelay[i] = 0;
        rxIrSource[i] = quint16(n);
        // Port n routes to ReceiverBase + n, so port 1 goes to 9, the first remote receiver in the
        // 9..16 range.
        rs232[i] = quint16(ReceiverBase + n);
    }
    // The loop fills only indices 0..7 of the nine; the last entry, the global route, starts at 0
    // (no route).
    rs232[Rs232Ports - 1] = 0;
}

QStringList SimSettings::statusLines() const
{
    QStringList lines;
    lines << QStringLiteral("switches: ir %1, keys %2, beeper %3, apm %4; poh tx %5, rx %6 (port 1 first)")
                 .arg(onOff(ir), keysUnlocked ? QStringLiteral("unlocked") : QStringLiteral("locked"),
                      onOff(beeper), onOff(apm), maskText(pohTx), maskText(pohRx));
    lines << QStringLiteral("inputs 1-8: auto %1; source/type %2; audio %3")
                 .arg(row(videoAuto.data()), row(videoCode.data()), row(inputAudio.data()));
    lines << QStringLiteral("outputs 1-8: audio %1; delay %2").arg(row(outputAudio.data()), row(audioDelay.data()));
    lines << QStringLiteral("ir: receivers from local %1; all in tx %2 local %3 rx %4; all out tx %5 local %6 "
                            "rx %7; loop %8")
                 .arg(row(rxIrSource.data()), maskText(irIn.tx), maskText(irIn.local), maskText(irIn.rx),
                      maskText(irOut.tx), maskText(irOut.local), maskText(irOut.rx), onOff(irLoop));
    // The eight local routes come from row's default count; the global route at index Rs232Ports -
    // 1 is given its own argument.
    lines << QStringLiteral("rs232: local 1-8 %1; global %2")
                 .arg(row(rs232.data()))
                 .arg(rs232[Rs232Ports - 1]);
    QStringList borderText;
    for (int n = 0; n < BorderOutputs; ++n) {
        const auto &b = borders[size_t(n)];
        // Only outputs with a nonzero border are listed, numbered from 1; when none are, the line
        // says "all 0".
        if (b[0] || b[1] || b[2] || b[3])
            borderText << QStringLiteral("%1: %2/%3/%4/%5").arg(n + 1).arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
    }
    // Layouts are stored from 0 but shown from 1, and a multi-view audio value of 0 is shown as
    // "A".
    lines << QStringLiteral("multi-view: layout %1, main %2, audio %3; video-wall: layout %4, source %5; "
                            "borders l/r/t/b %6")
                 .arg(multiViewLayout + 1)
                 .arg(multiViewMain)
                 .arg(multiViewAudio == 0 ? QStringLiteral("A") : QString::number(multiViewAudio))
                 .arg(videoWallLayout + 1)
                 .arg(videoWallSource)
                 .arg(borderText.isEmpty() ? QStringLiteral("all 0") : borderText.join(QStringLiteral(", ")));
    return lines;
}
