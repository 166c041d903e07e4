#include "serialports.h"

#include "constants.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPortInfo>

QStringList presentSerialPorts()
{
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        if (!names.contains(info.portName()))
            names << info.portName();

    // A virtual matrix publishes each of its lines as a link to its pseudo-
    // terminal; a link whose terminal is gone belongs to a matrix that ended.
    const QDir folder(Constants::virtualPortFolder());
    const QFileInfoList links =
        folder.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &link : links) {
        if (!link.isSymLink() || !QFileInfo::exists(link.symLinkTarget()))
            continue;
        if (!names.contains(link.fileName()))
            names << link.fileName();
    }
    return names;
}
