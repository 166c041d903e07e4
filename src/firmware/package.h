#pragma once

#include "boardinfoblock.h"
#include "partformat.h"

#include <QByteArrayView>
#include <QString>
#include <functional>

// What reading a part yields for its callers.
struct PartSummary {
    quint8 PCBType = 0;
    quint8 MCUType = 0;
    quint8 Solution = 0;
    quint8 PCBVersion = 0;
    quint8 PCB_Ver_From = 0;
    quint8 PCB_Ver_To = 0;
    QString specialCodeText;
    quint8 Ver1 = 0;
    quint8 Ver2 = 0;
    quint8 IncludeBI = 0;
    quint8 OverwriteSC = 0;
    quint8 DefaultFW = 0;
};

struct PackagePart {
    qsizetype offset = 0; // where the part starts in the package
    qsizetype size = 0;   // bytes from its header to the end of its trailer
    PartHeader header;
    PartRecord record;
    BaseData base;
    QByteArray block;
    QByteArray image; // unscrambled; empty unless asked for
    PartSummary summary;
};

struct PackageRead {
    int count = 0;        // parts walked
    bool ok = true;       // false: the package is unreadable from part brokenPart on
    int brokenPart = 0;   // 1-based part at which the walk broke
    QString error;        // what broke, for the user
    PackagePart part;     // the last part read
};

struct WalkOptions {
    bool withImages = false;       // unscramble images (only the last part's with ReadPackagePart)
    const bool *abort = nullptr;   // the window's AbortRequested; the walk stops when set
};

// Walks the package part by part and calls visit for each; visit returns false
// to stop. Every length is checked against the data: a package that ends inside a
// part stops the walk with ok = false and that part's number.
PackageRead walkPackage(QByteArrayView package,
                        const std::function<bool(int number, const PackagePart &part)> &visit,
                        const WalkOptions &options = {});

// Walks up to part `wanted` (1-based) or, with -1, the whole package; returns the
// parts walked and the last one read, its image unscrambled when withImage.
PackageRead ReadPackagePart(QByteArrayView package, int wanted, bool withImage = true,
                            const bool *abort = nullptr);

// The message a user sees for a package that cannot be walked.
QString unreadablePackageText(const PackageRead &read);
