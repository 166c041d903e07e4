/*
 * Reads and writes the eight routing presets and the preset editor's name lists in Settings.ini.
 * load gives each preset a stored or default name and a value list repaired by parseValues.
 * RoutingPreset::input reads an output's input back from that text and falls back to the output's
 * own number. The two name lists are read without empty or repeated entries and are saved by
 * erasing their section and writing it again.
 */
#include "presetstore.h"

#include "inifile.h"

#include <algorithm>

namespace {

const QString SecNames = QStringLiteral("Pre-Setting name");
const QString SecValues = QStringLiteral("Pre-Setting value");
// The double spaces belong to the names.
const QString SecInputNames = QStringLiteral("In  device name");
const QString SecOutputNames = QStringLiteral("Out  display name");

// The text is trimmed and parsed in base 10. *value is written even when parsing fails (then 0) or
// the number is out of range, but only 1-Count returns true.
bool isInput(const QString &text, int *value = nullptr)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok, 10);
    if (value)
        *value = n;
    return ok && n >= 1 && n <= PresetStore::Count;
}

} // namespace

int RoutingPreset::input(int output) const
{
    int value = 0;
    // A missing or bad entry falls back to the output itself, so an empty list makes output 5 take
    // input 5.
    return isInput(values.value(output - 1), &value) ? value : output;
}

QList<int> RoutingPreset::inputs() const
{
    QList<int> out;
    for (int n = 1; n <= PresetStore::Count; ++n)
        out << input(n);
    return out;
}

namespace PresetStore {

QString defaultName(int n)
{
    return QStringLiteral("Settings %1").arg(n);
}

QStringList parseValues(const QString &text)
{
    // Splitting an empty text gives one empty value, which holds no input. The list is cleared and
    // the loop below fills it with 1-8.
    QStringList values = text.split(QLatin1Char(','));
    // A value with no input number at all is damaged as a whole: the defaults.
    if (std::none_of(values.cbegin(), values.cend(), [](const QString &v) { return isInput(v); }))
        values.clear();
    // Only the first eight positions are repaired. For example "3,x,9" becomes "3,2,3": x takes
    // position 2 and 9 takes position 3, and the list is then extended with 1, 2, 3, 4, 5.
    for (int n = 1; n <= Count && n <= values.size(); ++n) {
        QString &v = values[n - 1];
        int input = 0;
        v = isInput(v, &input) ? QString::number(input) : QString::number(n);
    }
    // A short list goes on with 1, 2, 3, ... (so "3,4" reads as 3,4,1,2,3,4,5,6).
    for (int next = 1; values.size() < Count; ++next)
        values << QString::number(next);
    return values;
}

QList<RoutingPreset> load(const IniFile &ini)
{
    QList<RoutingPreset> presets;
    for (int n = 1; n <= Count; ++n) {
        RoutingPreset p;
        p.name = ini.readString(SecNames, QStringLiteral("Setting%1").arg(n), defaultName(n));
        p.values = parseValues(ini.readString(SecValues, QStringLiteral("value%1").arg(n),
                                              QStringLiteral("1,2,3,4,5,6,7,8")));
        presets << p;
    }
    return presets;
}

void save(IniFile &ini, const QList<RoutingPreset> &presets)
{
    // At most Count presets are written. A shorter list leaves the keys of later presets in the
    // file as they were.
    for (int n = 1; n <= Count && n <= presets.size(); ++n) {
        ini.writeString(SecNames, QStringLiteral("Setting%1").arg(n), presets[n - 1].name);
        ini.writeString(SecValues, QStringLiteral("value%1").arg(n), presets[n - 1].valueText());
    }
}

QStringList loadNames(const IniFile &ini, bool inputs)
{
    // An empty or repeated name offers nothing.
    QStringList names;
    // Names are compared exactly, without trimming or case folding.
    for (const QString &name : ini.sectionValues(inputs ? SecInputNames : SecOutputNames))
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    return names;
}

void saveNames(IniFile &ini, bool inputs, const QStringList &names)
{
    const QString section = inputs ? SecInputNames : SecOutputNames;
    const QString key = inputs ? QStringLiteral("Device%1") : QStringLiteral("Display%1");
    // Erasing first removes the keys of a longer earlier list. The keys are renumbered from 1, as
    // in Device1, Device2.
    ini.eraseSection(section);
    for (int i = 0; i < names.size(); ++i)
        ini.writeString(section, key.arg(i + 1), names[i]);
}

} // namespace PresetStore
