/*
 * Builds the text report for a firmware package. walkPackage visits every part, and each visit
 * appends that part's lines. Only when the walk succeeds with at least one part are the file-name
 * and count lines put in front and the date and end mark added after. packageReportForFile reads
 * the whole file first. writeReportFile encodes the lines in the local 8-bit encoding with CR LF
 * endings.
 */
#include "packagereport.h"

#include "boardinfoblock.h"
#include "bytes.h"
#include "merge.h"
#include "package.h"
#include "textutil.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

using TextUtil::versionLetter;

PackageReport buildPackageReport(const QString &fileName, QByteArrayView package, const QDateTime &when)
{
    PackageReport r;
    QStringList parts;
    const PackageRead walk = walkPackage(package, [&](int n, const PackagePart &p) {
        // The block is parsed again here because PartSummary carries neither the entry name nor
        // its Quantity.
        const BoardInfoParse block = ParseBoardInfoBlock(p.block, 1);
        const PartSummary &s = p.summary;
        parts << QStringLiteral("Part: %1").arg(n);
        parts << QStringLiteral("Name: ") + Bytes::text8(p.record.boardName) + QStringLiteral("->")
                + Bytes::text8(p.record.mcuName) + QStringLiteral("->") + Bytes::text8(block.entry.name);
        parts << QStringLiteral("PCB Type: %1").arg(s.PCBType);
        parts << QStringLiteral("MCU Type: %1").arg(s.MCUType);
        parts << QStringLiteral("Solution: ") + TextUtil::hex2(s.Solution);
        parts << QStringLiteral("Quantity: %1").arg(block.entry.Quantity);
        parts << QStringLiteral("PCB Version: ") + versionLetter(s.PCBVersion);
        parts << QStringLiteral("PCB Version From: ") + versionLetter(s.PCB_Ver_From);
        parts << QStringLiteral("PCB Version To: ") + versionLetter(s.PCB_Ver_To);
        parts << QStringLiteral("Include Board Info: %1").arg(s.IncludeBI);
        parts << QStringLiteral("Overwrite Special Code: %1").arg(s.OverwriteSC);
        parts << QStringLiteral("Special Code: ") + s.specialCodeText;
        parts << QStringLiteral("Default Firmware: %1").arg(s.DefaultFW);
        parts << QStringLiteral("Version: ") + TextUtil::versionText(s.Ver1, s.Ver2);
        // An empty line separates one part from the next.
        parts << QString();
        return true;
    });
    const QString shown = QFileInfo(fileName).fileName();
    // Part lines gathered before a fault are dropped; the error names the file and the failing
    // part.
    if (!walk.ok) {
        r.error = QStringLiteral("Firmware package [") + shown + QStringLiteral("] is unreadable: ")
            + walk.error + QLatin1Char('.');
        return r;
    }
    if (walk.count == 0) {
        r.error = QStringLiteral("Firmware package [") + shown + QStringLiteral("] holds no firmware part.");
        return r;
    }
    r.ok = true;
    r.partCount = walk.count;
    // The heading is written after the walk because the part count is known only then.
    r.lines << QStringLiteral("Firmware Package File: ") + shown;
    r.lines << QStringLiteral("Part Count: %1").arg(walk.count);
    r.lines << QString();
    r.lines += parts;
    const QDateTime t = when.isValid() ? when : QDateTime::currentDateTime();
    r.lines << QLocale::system().toString(t, QLocale::ShortFormat);
    r.lines << QStringLiteral("******End******");
    return r;
}

PackageReport packageReportForFile(const QString &path, const QDateTime &when)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        PackageReport r;
        // Here the full path is shown, while buildPackageReport shows only the file name.
        r.error = QStringLiteral("Firmware package [") + path + QStringLiteral("] cannot be read: ")
            + file.errorString() + QLatin1Char('.');
        return r;
    }
    const QByteArray bytes = file.readAll();
    return buildPackageReport(path, bytes, when);
}

QString writeReportFile(const QString &path, const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines)
        out += line.toLocal8Bit() + "\r\n";
    return writeWholeFile(path, out);
}
