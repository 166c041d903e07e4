#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// EDIDs for the EDID tests, built here rather than taken from the virtual
// matrix, so that a file the tool accepts is not accepted only because both
// sides share a mistake.
namespace EdidFixtures {

// A valid two-block EDID (header, both block checksums right) whose monitor
// name is the given text (at most 13 characters).
QByteArray edid(const QString &monitorName);
// The EDID with byte i replaced (checksums left as they were).
QByteArray withByte(const QByteArray &edid, int i, int value);
// The EDID with header byte 1 replaced and byte 255 adjusted, so that only
// the header is wrong.
QByteArray withHeaderByte(const QByteArray &edid, int value);

// EDIDs as real sinks report them, built field by field: a one-block DVI
// monitor, an HDMI monitor, a 4K television with a CTA-861 extension (video,
// audio, speaker, HDMI and HDMI Forum vendor blocks, its own timings), an
// EDID 1.4 projector with a model year, and a television whose extension
// checksum is wrong.
struct Named {
    QString name;
    QByteArray bytes;
};
QList<Named> realistic();
QByteArray dviMonitor();
QByteArray hdmiMonitor();
QByteArray television4k();
QByteArray projector();
QByteArray televisionBadChecksum();

} // namespace EdidFixtures
