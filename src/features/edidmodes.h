#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The built-in EDIDs an input can be set to, by name and mode code; the mode
// value sent to the matrix is 0xF000 plus the code.
struct EdidMode {
    const char *name;
    quint8 code;
};

inline constexpr int EdidModeRows = 25;
extern const EdidMode EdidModeTable[EdidModeRows];

inline constexpr quint16 EdidModeBase = 0xF000;
inline constexpr quint8 EdidModeUnknown = 0xFF; // EdidModeCode of a name not in the table

// Mode code of a name from the table; 0xFF when it is not there.
quint8 EdidModeCode(const QString &name);

// The names cbEDIDMode offers after its "Select EDID" prompt: rows 1-18, then
// the two user memories and "Default EDID". Rows 19-21 are not offered, and
// "Auto EDID" is taken off again.
QStringList edidModeItems();
