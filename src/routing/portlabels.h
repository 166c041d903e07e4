#pragma once

#include <QString>
#include <array>

class IniFile;

// The sixteen port labels, one per input and output, as Settings.ini keeps
// them: in two sections for the serial interface and in two per network
// device, named by its MAC.
struct PortLabels {
    static constexpr int Ports = 8;

    std::array<QString, Ports> inputs;
    std::array<QString, Ports> outputs;

    QString label(bool input, int n) const;
    void setLabel(bool input, int n, const QString &text);
    bool isEmpty() const;

    // A label is one line without leading or trailing spaces: what the file
    // reads back is what was shown before.
    static QString normalise(const QString &text);

    // "In 3" or "In 3 - [DVD]"; "Out 3" or "Out 3 - [Projector]".
    static QString portItem(bool input, int n, const QString &label);

    // Sections of the serial interface (serial = true) or of the device mac.
    static QString section(bool input, bool serial, const QString &mac);
    // Missing keys give empty labels.
    static PortLabels load(const IniFile &ini, bool serial, const QString &mac);
    // Writes the labels of the serial interface, or of a device whose MAC is
    // known (nothing for the "no device" MAC), then prunes.
    static void save(IniFile &ini, bool serial, const QString &mac, const PortLabels &labels);
    // Erases every label section whose values are all empty after trimming.
    static void prune(IniFile &ini);
};
