#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class IniFile;

// One routing preset: a name and, for each output 1-8, the input it takes
// (as text, the way Settings.ini keeps it). Values past the eighth are kept
// as they were read.
struct RoutingPreset {
    QString name;
    QStringList values;

    // The input for output 1-8.
    int input(int output) const;
    QList<int> inputs() const;
    QString valueText() const { return values.join(QLatin1Char(',')); }
};

// The eight presets and the preset editor's name lists in Settings.ini.
namespace PresetStore {

constexpr int Count = 8;

QString defaultName(int n);
// A stored value list made whole: fewer than eight values are completed with
// 1, 2, 3, ...; a value that is no input 1-8 becomes its output's own input;
// a list without any input 1-8 (empty, damaged) gives the defaults 1-8.
QStringList parseValues(const QString &text);

QList<RoutingPreset> load(const IniFile &ini);
void save(IniFile &ini, const QList<RoutingPreset> &presets);

// The device names offered for input labels ("In  device name") or output
// labels ("Out  display name"), in file order, without empty or repeated names.
QStringList loadNames(const IniFile &ini, bool inputs);
// Erases the section and writes the names anew.
void saveNames(IniFile &ini, bool inputs, const QStringList &names);

} // namespace PresetStore
