#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The package information report: file name, part count, then every part's
// board information and version, the date and time, and the end mark.
struct PackageReport {
    bool ok = false;
    QString error; // for a package that cannot be read, or holds no part
    int partCount = 0;
    QStringList lines;

    // The lines joined by CR LF, without a break after the end mark.
    QString text() const { return lines.join(QStringLiteral("\r\n")); }
};

// fileName is shown without its folder; an invalid time means now, in the
// system's format.
PackageReport buildPackageReport(const QString &fileName, QByteArrayView package,
                                 const QDateTime &when = QDateTime());

// Reads the file and builds its report; a file that cannot be opened is an error.
PackageReport packageReportForFile(const QString &path, const QDateTime &when = QDateTime());

// Writes the lines, each ended by CR LF, replacing the file only once written.
QString writeReportFile(const QString &path, const QStringList &lines);
