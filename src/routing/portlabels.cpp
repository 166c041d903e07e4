/*
 * Keeps the eight input and eight output labels of one connection in Settings.ini, as one pair of
 * sections for the serial interface or for each device MAC. Every label is stored through
 * normalise, so what load reads back matches what was shown. save writes the current pair and then
 * runs prune over the whole file, which can also drop the empty sections of other devices.
 */
#include "portlabels.h"

#include "constants.h"
#include "inifile.h"

QString PortLabels::label(bool input, int n) const
{
    if (n < 1 || n > Ports)
        return {};
    // n is 1-based, so port n is at index n - 1; a port outside 1-8 gives an empty string.
    return (input ? inputs : outputs)[size_t(n - 1)];
}

void PortLabels::setLabel(bool input, int n, const QString &text)
{
    // A port number outside 1-8 is ignored without any message.
    if (n >= 1 && n <= Ports)
        (input ? inputs : outputs)[size_t(n - 1)] = normalise(text);
}

bool PortLabels::isEmpty() const
{
    for (int i = 0; i < Ports; ++i)
        if (!inputs[size_t(i)].isEmpty() || !outputs[size_t(i)].isEmpty())
            return false;
    return true;
}

QString PortLabels::normalise(const QString &text)
{
    // Line breaks would end the value in the file; the list boxes and the
    // hint window show one line per port anyway.
    QString line = text;
    // Each CR, LF, tab, Unicode line separator or paragraph separator becomes one space, so
    // "DVD\nroom\n" turns into "DVD room " and is then trimmed to "DVD room".
    for (QChar &c : line)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return line.trimmed();
}

QString PortLabels::portItem(bool input, int n, const QString &label)
{
    QString item = (input ? QStringLiteral("In ") : QStringLiteral("Out ")) + QString::number(n);
    if (!label.isEmpty())
        item += QStringLiteral(" - [") + label + QLatin1Char(']');
    return item;
}

QString PortLabels::section(bool input, bool serial, const QString &mac)
{
    const QString base = input ? QStringLiteral("Tag of Input - ") : QStringLiteral("Tag of Output - ");
    // The MAC only names network sections: (input, network, mac M) gives "Tag of Input - TCP:M",
    // while a serial output gives "Tag of Output - COM" whatever mac holds.
    return serial ? base + QStringLiteral("COM") : base + QStringLiteral("TCP:") + mac;
}

PortLabels PortLabels::load(const IniFile &ini, bool serial, const QString &mac)
{
    PortLabels labels;
    const QString in = section(true, serial, mac);
    const QString out = section(false, serial, mac);
    for (int n = 1; n <= Ports; ++n) {
        labels.setLabel(true, n, ini.readString(in, QStringLiteral("In %1").arg(n)));
        labels.setLabel(false, n, ini.readString(out, QStringLiteral("Out %1").arg(n)));
    }
    return labels;
}

void PortLabels::save(IniFile &ini, bool serial, const QString &mac, const PortLabels &labels)
{
    // The "no device" MAC writes no labels, but prune still runs below.
    if (serial || mac != Constants::NoDeviceMac) {
        const QString in = section(true, serial, mac);
        const QString out = section(false, serial, mac);
        for (int n = 1; n <= Ports; ++n) {
            ini.writeString(in, QStringLiteral("In %1").arg(n), labels.label(true, n));
            ini.writeString(out, QStringLiteral("Out %1").arg(n), labels.label(false, n));
        }
    }
    prune(ini);
}

void PortLabels::prune(IniFile &ini)
{
    // Every section whose name contains "Tag of" is checked, whichever device it belongs to. A
    // section is erased when all of its values trim to empty, and that includes a section with no
    // values at all.
    for (const QString &name : ini.sections()) {
        if (!name.contains(QLatin1String("Tag of")))
            continue;
        bool empty = true;
        for (const QString &value : ini.sectionValues(name))
            if (!value.trimmed().isEmpty())
                empty = false;
        if (empty)
            ini.eraseSection(name);
    }
}
