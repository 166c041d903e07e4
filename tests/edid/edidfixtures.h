#pragma once

#include <QByteArray>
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

} // namespace EdidFixtures
