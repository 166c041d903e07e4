#pragma once

#include <QByteArray>
#include <QString>

// EDIDs the virtual matrix holds: valid two-block EDIDs (base block and an
// extension block, both with correct checksums) whose monitor name tells which
// port or mode they belong to, so a test sees at once where data came from.
namespace SimEdid {

constexpr int Length = 256;
constexpr int MonitorNameLength = 13;

// A valid EDID with this monitor name (at most 13 characters are kept) and
// product code.
QByteArray make(const QString &monitorName, quint16 productCode);
// Header 00 FF FF FF FF FF FF 00, 256 bytes, both block checksums right.
bool isValid(const QByteArray &edid);
// The monitor name descriptor's text, or empty.
QString monitorName(const QByteArray &edid);

// One row of the EDID mode table: a built-in EDID the inputs can be set to.
struct EdidMode {
    const char *name;
    quint8 code;
};
extern const EdidMode EdidModeTable[25];

// Mode values in the parameter word are 0xF000 + code; the user memories are
// addressed as 0xF100 and 0xF200.
constexpr quint16 ModeBase = 0xF000;
constexpr quint8 AutoCode = 0xFF;
constexpr quint8 DefaultCode = 0x04;

// True for a code of a built-in EDID (the user and auto rows are not built in).
bool isBuiltInCode(quint8 code);
// The built-in EDID of a mode code; empty for other codes.
QByteArray builtIn(quint8 code);

} // namespace SimEdid
