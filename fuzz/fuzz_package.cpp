// Firmware package walk and package report: any bytes either walk to the end
// (the parts' sizes adding up to the file) or stop at a named part with a
// message; the two walks agree; a report is whole or refused with a message.
#include "fuzzsupport.h"
#include "package.h"
#include "packagereport.h"

#include <QDateTime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::quietMessages();
    const QByteArrayView package(data, qsizetype(size));

    qsizetype walked = 0;
    QByteArray lastImage;
    const PackageRead walk = walkPackage(
        package,
        [&](int number, const PackagePart &part) {
            FUZZ_PROMISE(part.offset == walked, QStringLiteral("part %1").arg(number));
            FUZZ_PROMISE(part.size > 0, QStringLiteral("part %1 has no size").arg(number));
            walked += part.size;
            lastImage = part.image;
            return true;
        },
        WalkOptions{true, nullptr});
    if (walk.ok) {
        FUZZ_PROMISE(walked == package.size(), QStringLiteral("%1 of %2 bytes walked").arg(walked).arg(size));
    } else {
        FUZZ_PROMISE(!walk.error.isEmpty(), QStringLiteral("a broken walk without a message"));
        FUZZ_PROMISE(walk.brokenPart == walk.count + 1, walk.error);
        FUZZ_PROMISE(!unreadablePackageText(walk).isEmpty(), walk.error);
    }

    const PackageRead whole = ReadPackagePart(package, -1, true);
    FUZZ_PROMISE(whole.ok == walk.ok && whole.count == walk.count, walk.error + QStringLiteral(" / ") + whole.error);
    if (walk.ok && walk.count > 0)
        FUZZ_PROMISE(whole.part.image == lastImage, QStringLiteral("the last part's image differs"));

    const PackageReport report =
        buildPackageReport(QStringLiteral("/some/folder/fuzz.fw2"), package, QDateTime(QDate(2024, 1, 2), QTime(3, 4)));
    if (report.ok) {
        FUZZ_PROMISE(walk.ok && walk.count > 0 && report.partCount == walk.count, report.text().left(200));
        FUZZ_PROMISE(report.error.isEmpty() && !report.lines.isEmpty(), report.error);
    } else {
        FUZZ_PROMISE(!walk.ok || walk.count == 0, QStringLiteral("a readable package refused: ") + report.error);
        FUZZ_PROMISE(!report.error.isEmpty() && report.lines.isEmpty(), QStringLiteral("a refusal half written"));
    }
    return 0;
}
