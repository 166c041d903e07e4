#pragma once

#include "simboards.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

class DeviceModel;

// The unit file: which boards a virtual matrix has and how each reports
// itself (JSON, schema in schemaText()); and the dump of what the unit holds.
namespace SimUnit {

struct Unit {
    QList<SimBoardInfo::UnitEntry> entries;
    std::optional<std::pair<quint8, quint8>> mainFirmware; // when the file gives it

    QList<SimBoard> boards() const { return SimBoardInfo::buildUnit(entries); }
};

// Nothing on error, with a message that names the file position or the field
// ("boards[2].overrides[0].answeredType: 40 is out of range 0-32").
std::optional<Unit> parse(const QByteArray &json, QString *error);
std::optional<Unit> load(const QString &path, QString *error);
// Puts the unit's boards into the model; the main board's firmware version
// becomes the device version when the file gives one and keepVersion is false.
void apply(const Unit &unit, DeviceModel &model, bool keepVersion = false);

// The schema of the unit file, for --help.
QString schemaText();

// Everything the unit holds, as JSON (layout in dumpFormatText()).
QJsonObject dump(const DeviceModel &model);
bool writeDump(const DeviceModel &model, const QString &path, QString *error);
QString dumpFormatText();

// One line per board, for the console.
QString describeBoards(const DeviceModel &model);

} // namespace SimUnit
