#pragma once

#include <QString>

namespace TextUtil {

// Dotted IPv4 check used by the address fields: only digits and dots, exactly
// three dots; each part is clamped to 0-255. Returns the normalised text, or an
// empty text when the input is not an address.
QString normaliseIPv4(const QString &text);

// MAC text parse: upper case, only hex digits and "-", exactly five "-", each part
// padded to two digits. Returns the normalised text, or empty when invalid.
QString normaliseMac(const QString &text);

// Number box clamp: empty, 0 or below gives "0"; above 254 gives "255"; any
// other value keeps its text as typed ("007" stays "007").
QString clampByteText(const QString &text);

// "1.05": major, ".", minor with at least two digits.
QString versionText(int major, int minor);

// Upper-case hex of a byte, two digits.
QString hex2(quint8 value);

// A PCB version letter ('A'..'Z'); 0 (not set) shows as nothing rather than a
// zero character.
QString versionLetter(quint8 code);

} // namespace TextUtil

// Field k (0-6) of a device-list entry "[tag] - [addressing] - [IP] - [gateway]
// - [mask] - [MAC] - [subnet]". An empty entry gives the field's default; a
// field without its closing bracket runs to the end of the entry; an entry
// with fewer fields gives an empty text.
QString DeviceEntryField(const QString &entry, int k);
