// Reading a unit file: strict, so that a typing error in a field name or an
// impossible value is reported with the field's path instead of being ignored.
#include "simunit.h"

#include "devicemodel.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace SimUnit {

using namespace SimBoardInfo;

namespace {

// load() rejects a larger file before reading any of it; 16 * 1024 * 1024 is 16 MiB.
constexpr qint64 MaxFileSize = 16 * 1024 * 1024;
// Caps the decoded size of a "hex" board-information block. For example, 131072 hex digits decode
// to 65536 bytes and are rejected.
constexpr int MaxBlockLength = 65535;
// Each code is four hex digits, which is two bytes, so a special code holds at most 252 bytes.
constexpr int MaxSpecialCodes = 126;

// The keys that boardFields() reads. Entries and overrides share this list, so both accept the
// same per-board settings.
const QStringList BoardFields{"mcuType",   "bcVersion", "bcRunning",    "boardInfoValid",
                              "answeredType", "solution", "pcbVersion",  "specialCode",
                              "firmware",  "boardInfo", "declinesParts", "answers"};
// An entry's "description" is accepted here but never read.
const QStringList EntryFields = QStringList{"type", "name", "instances", "overrides", "description"} + BoardFields;
// Overrides may not change type, name or instances; those keys belong only to the entry.
const QStringList OverrideFields = QStringList{"subIndex", "description"} + BoardFields;
// All three keys are also required in each element of an "entries" block (see block()).
const QStringList BlockEntryFields{"type", "quantity", "name"};

// Renders a value for error messages: text is quoted, while arrays and objects are only named,
// which keeps messages one line long.
QString describe(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: return QString::number(v.toDouble());
    case QJsonValue::String: return QLatin1Char('"') + v.toString() + QLatin1Char('"');
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    // A key that is absent from an object reads as Undefined, which is reported as "nothing".
    case QJsonValue::Undefined: break;
    }
    return QStringLiteral("nothing");
}

// Walks the document; the first failure wins and names its path.
class Reader {
public:
    // Stays empty until the first fail(); parse() copies it into the caller's message.
    QString error;

    // Only the first message is kept, so later checks in the same walk cannot overwrite the one
    // that stopped it. For example, block() evaluates type, quantity and name before testing any
    // of them; if type and name are both bad, the error names type. Always returns false, so
    // callers can write return fail(...).
    bool fail(const QString &path, const QString &why)
    {
        if (error.isEmpty())
            error = path + QStringLiteral(": ") + why;
        return false;
    }

    // Fails on the first key that is not in the known list, giving its full path and the accepted
    // keys.
    bool onlyKnown(const QJsonObject &o, const QString &path, const QStringList &known)
    {
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!known.contains(it.key()))
                return fail(path + QLatin1Char('.') + it.key(),
                            QStringLiteral("unknown field (known: %1)").arg(known.join(QStringLiteral(", "))));
        return true;
    }

    // Accepts only JSON numbers that are whole and lie within lo..hi. The range test runs on the
    // double before the cast, so huge values cannot overflow int. Examples: 2.5 is "not a whole
    // number", 40 with 0..32 is "out of range 0-32", and the text "5" is "not a number".
    std::optional<int> integer(const QJsonValue &v, const QString &path, int lo, int hi)
    {
        if (!v.isDouble()) {
            fail(path, QStringLiteral("%1 is not a number").arg(describe(v)));
            return std::nullopt;
        }
        const double d = v.toDouble();
        if (d != std::floor(d)) {
            fail(path, QStringLiteral("%1 is not a whole number").arg(d));
            return std::nullopt;
        }
        if (d < lo || d > hi) {
            fail(path, QStringLiteral("%1 is out of range %2-%3").arg(d).arg(lo).arg(hi));
            return std::nullopt;
        }
        return int(d);
    }

    std::optional<QString> string(const QJsonValue &v, const QString &path)
    {
        if (!v.isString()) {
            fail(path, QStringLiteral("%1 is not a text").arg(describe(v)));
            return std::nullopt;
        }
        return v.toString();
    }

    std::optional<bool> boolean(const QJsonValue &v, const QString &path)
    {
        if (!v.isBool()) {
            fail(path, QStringLiteral("%1 is not true or false").arg(describe(v)));
            return std::nullopt;
        }
        return v.toBool();
    }

    // Each character must be in 1..255, so toLatin1() maps every character to exactly one byte
    // without loss. NUL is refused.
    std::optional<QByteArray> name(const QJsonValue &v, const QString &path)
    {
        const std::optional<QString> s = string(v, path);
        if (!s)
            return std::nullopt;
        if (s->size() > MaxNameLength) {
            fail(path, QStringLiteral("\"%1\" is longer than %2 characters").arg(*s).arg(MaxNameLength));
            return std::nullopt;
        }
        for (QChar c : *s)
            if (c.unicode() > 0xFF || c.unicode() == 0) {
                fail(path, QStringLiteral("\"%1\" holds a character that is not 8-bit text").arg(*s));
                return std::nullopt;
            }
        return s->toLatin1();
    }

    // An empty text means no special code and gives an empty byte array. Otherwise each
    // ';'-separated piece must be exactly four hex digits, appended in order as two bytes. For
    // example, "00A1;1F00" gives 00 A1 1F 00. A trailing ';' leaves an empty piece, which fails
    // the pattern.
    std::optional<QByteArray> specialCode(const QJsonValue &v, const QString &path)
    {
        const std::optional<QString> s = string(v, path);
        if (!s)
            return std::nullopt;
        QByteArray bytes;
        if (s->isEmpty())
            return bytes;
        static const QRegularExpression piece(QStringLiteral("^[0-9A-Fa-f]{4}$"));
        const QStringList pieces = s->split(QLatin1Char(';'));
        // The count is checked before any piece is validated.
        if (pieces.size() > MaxSpecialCodes) {
            fail(path, QStringLiteral("more than %1 codes").arg(MaxSpecialCodes));
            return std::nullopt;
        }
        for (const QString &p : pieces) {
            if (!piece.match(p).hasMatch()) {
                fail(path, QStringLiteral("\"%1\" is not four hexadecimal digits (codes look like 00A1;1F00)").arg(p));
                return std::nullopt;
            }
            bytes += QByteArray::fromHex(p.toLatin1());
        }
        return bytes;
    }

    // Whitespace is skipped anywhere, so "01 A9" and "01A9" give the same bytes. Digits must pair
    // up: "01 A9 0" has three digits and is refused as odd.
    std::optional<QByteArray> hexBytes(const QJsonValue &v, const QString &path)
    {
        const std::optional<QString> s = string(v, path);
        if (!s)
            return std::nullopt;
        QByteArray digits;
        for (QChar c : *s) {
            if (c.isSpace())
                continue;
            // Non-ASCII characters are refused, whatever byte toLatin1() makes of them.
            if (!isxdigit(c.toLatin1()) || c.unicode() > 0x7F) {
                fail(path, QStringLiteral("'%1' is not a hexadecimal digit").arg(c));
                return std::nullopt;
            }
            digits += c.toLatin1();
        }
        if (digits.size() % 2) {
            fail(path, QStringLiteral("an odd number of hexadecimal digits"));
            return std::nullopt;
        }
        if (digits.size() / 2 > MaxBlockLength) {
            fail(path, QStringLiteral("longer than %1 bytes").arg(MaxBlockLength));
            return std::nullopt;
        }
        return QByteArray::fromHex(digits);
    }

    // Takes three forms: the text "none", {"hex": ...}, or {"entries": [...]}. Any other text, and
    // any non-object, fails.
    bool block(const QJsonValue &v, const QString &path, BlockSpec *out)
    {
        if (v.isString() && v.toString() == QLatin1String("none")) {
            *out = BlockSpec{BlockSpec::Kind::None, {}, {}};
            return true;
        }
        if (!v.isObject())
            return fail(path, QStringLiteral("%1 is neither \"none\" nor an object with \"hex\" or \"entries\"")
                                  .arg(describe(v)));
        const QJsonObject o = v.toObject();
        // Comparing the two contains() results rejects both "neither key" and "both keys" with one
        // test.
        if (o.contains(QLatin1String("hex")) == o.contains(QLatin1String("entries")))
            return fail(path, QStringLiteral("needs exactly one of \"hex\" and \"entries\""));
        // This runs after the exactly-one check, so an object with both keys gets that message
        // rather than an unknown-field one.
        if (!onlyKnown(o, path, {QStringLiteral("hex"), QStringLiteral("entries")}))
            return false;
        if (o.contains(QLatin1String("hex"))) {
            const std::optional<QByteArray> raw = hexBytes(o.value(QLatin1String("hex")), path + QStringLiteral(".hex"));
            if (!raw)
                return false;
            *out = BlockSpec{BlockSpec::Kind::Raw, *raw, {}};
            return true;
        }
        const QString ep = path + QStringLiteral(".entries");
        if (!o.value(QLatin1String("entries")).isArray())
            return fail(ep, QStringLiteral("is not an array"));
        // Entries are collected in a local and written to out only once every entry has passed, so
        // out is untouched on failure. An empty array is accepted.
        BlockSpec wanted{BlockSpec::Kind::Entries, {}, {}};
        const QJsonArray entries = o.value(QLatin1String("entries")).toArray();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QString p = ep + QStringLiteral("[%1]").arg(i);
            if (!entries[i].isObject())
                return fail(p, QStringLiteral("is not an object"));
            const QJsonObject e = entries[i].toObject();
            if (!onlyKnown(e, p, BlockEntryFields))
                return false;
            for (const QString &key : BlockEntryFields)
                if (!e.contains(key))
                    return fail(p + QLatin1Char('.') + key, QStringLiteral("missing"));
            const auto type = integer(e.value(QLatin1String("type")), p + QStringLiteral(".type"), 0, MaxBoardType);
            const auto quantity = integer(e.value(QLatin1String("quantity")), p + QStringLiteral(".quantity"), 1,
                                          MaxInstances);
            const auto n = name(e.value(QLatin1String("name")), p + QStringLiteral(".name"));
            if (!type || !quantity || !n)
                return false;
            wanted.entries.append({quint8(*type), quint8(*quantity), *n});
        }
        *out = wanted;
        return true;
    }

    // The board fields of an entry or an override, onto one described board.
    bool boardFields(const QJsonObject &o, const QString &path, UnitBoard &ub, std::optional<int> &validGiven,
                     std::optional<std::pair<quint8, quint8>> *firmwareGiven)
    {
        // Absent fields leave ub as it is. An override therefore starts from the entry's common
        // values and changes only the fields it names.
        SimBoard &b = ub.board;
        auto field = [&](const char *key) { return path + QLatin1Char('.') + QLatin1String(key); };
        // An absent key counts as success so the chain continues. The target is written only when
        // the value is valid.
        auto byteField = [&](const char *key, int lo, int hi, quint8 *target) {
            if (!o.contains(QLatin1String(key)))
                return true;
            const std::optional<int> n = integer(o.value(QLatin1String(key)), field(key), lo, hi);
            if (n)
                *target = quint8(*n);
            return bool(n);
        };
        // The || chain stops at the first bad field; fields after it are not checked.
        if (!byteField("mcuType", 1, MaxBoardType, &b.mcuType) || !byteField("bcVersion", 0, 255, &b.bcVersion)
            || !byteField("bcRunning", 0, 1, &b.bcRunning) || !byteField("answeredType", 0, MaxBoardType, &b.answeredType)
            || !byteField("solution", 0, 255, &b.solution))
            return false;
        // When given, bcRunning also sets hasApplication to its inverse: 1 means the board has no
        // application image. When it is absent, the default hasApplication stays.
        if (o.contains(QLatin1String("bcRunning")))
            b.hasApplication = b.bcRunning == 0;
        // The value is kept apart from the board because its default depends on the final block
        // kind. entry() settles it after all overrides are applied.
        if (o.contains(QLatin1String("boardInfoValid"))) {
            validGiven = integer(o.value(QLatin1String("boardInfoValid")), field("boardInfoValid"), 0, 1);
            if (!validGiven)
                return false;
        }
        if (o.contains(QLatin1String("pcbVersion"))) {
            const std::optional<QString> s = string(o.value(QLatin1String("pcbVersion")), field("pcbVersion"));
            if (!s)
                return false;
            // Exactly one letter A-Z, stored as its character code; for example, "C" is stored as
            // 67.
            if (s->size() != 1 || s->at(0) < QLatin1Char('A') || s->at(0) > QLatin1Char('Z'))
                return fail(field("pcbVersion"), QStringLiteral("\"%1\" is not one letter A-Z").arg(*s));
            b.pcbVersion = quint8(s->at(0).toLatin1());
        }
        if (o.contains(QLatin1String("firmware"))) {
            const std::optional<QString> s = string(o.value(QLatin1String("firmware")), field("firmware"));
            if (!s)
                return false;
            // Each part is parsed as a decimal integer, so "1.05" and "1.5" both mean major 1,
            // minor 5. "256.0" matches the pattern but fails the 255 limit.
            static const QRegularExpression re(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})$"));
            const QRegularExpressionMatch m = re.match(*s);
            if (!m.hasMatch() || m.captured(1).toInt() > 255 || m.captured(2).toInt() > 255)
                return fail(field("firmware"), QStringLiteral("\"%1\" is not MAJOR.MINOR, each 0-255 (1.05 is 1 and 5)")
                                                   .arg(*s));
            b.firmwareMajor = quint8(m.captured(1).toInt());
            b.firmwareMinor = quint8(m.captured(2).toInt());
            // Only the main board's entry passes firmwareGiven. An override's firmware, parsed
            // later, replaces the entry-level value.
            if (firmwareGiven)
                *firmwareGiven = std::pair{b.firmwareMajor, b.firmwareMinor};
        }
        for (const char *key : {"declinesParts", "answers"}) {
            if (!o.contains(QLatin1String(key)))
                continue;
            const std::optional<bool> f = boolean(o.value(QLatin1String(key)), field(key));
            if (!f)
                return false;
            (qstrcmp(key, "answers") == 0 ? b.answers : b.declinesParts) = *f;
        }
        // boardInfo is read before specialCode so that the check below sees a block given in the
        // same object. Otherwise it sees the block inherited from the entry.
        if (o.contains(QLatin1String("boardInfo")) && !block(o.value(QLatin1String("boardInfo")), field("boardInfo"), &ub.block))
            return false;
        if (o.contains(QLatin1String("specialCode"))) {
            const std::optional<QByteArray> code = specialCode(o.value(QLatin1String("specialCode")), field("specialCode"));
            if (!code)
                return false;
            if (ub.block.kind == BlockSpec::Kind::None || ub.block.kind == BlockSpec::Kind::Raw)
                return fail(field("specialCode"), QStringLiteral("has no place in a boardInfo given as \"none\" or hex"));
            ub.specialCode = *code;
        }
        return true;
    }

    // Handles one boards[] element. The type is required, the name defaults by type, and instances
    // defaults to 1 and must be 1 for type 0. Common fields are applied once to a template board,
    // which is then copied to each instance with subIndex 0..n-1. Overrides then adjust single
    // instances, and boardInfoValid is settled last.
    std::optional<UnitEntry> entry(const QJsonValue &v, const QString &path,
                                   std::optional<std::pair<quint8, quint8>> *mainFirmware)
    {
        if (!v.isObject()) {
            fail(path, QStringLiteral("is not an object"));
            return std::nullopt;
        }
        const QJsonObject o = v.toObject();
        if (!onlyKnown(o, path, EntryFields))
            return std::nullopt;
        if (!o.contains(QLatin1String("type"))) {
            fail(path + QStringLiteral(".type"), QStringLiteral("missing"));
            return std::nullopt;
        }
        const std::optional<int> type = integer(o.value(QLatin1String("type")), path + QStringLiteral(".type"), 0,
                                                MaxBoardType);
        if (!type)
            return std::nullopt;
        UnitEntry e{quint8(*type), defaultName(quint8(*type)), {}};
        if (o.contains(QLatin1String("name"))) {
            const std::optional<QByteArray> n = name(o.value(QLatin1String("name")), path + QStringLiteral(".name"));
            if (!n)
                return std::nullopt;
            e.name = *n;
        }
        int instances = 1;
        if (o.contains(QLatin1String("instances"))) {
            const std::optional<int> n = integer(o.value(QLatin1String("instances")),
                                                 path + QStringLiteral(".instances"), 1, MaxInstances);
            if (!n)
                return std::nullopt;
            // The range is checked first, so type 0 with "instances": 1 given explicitly is
            // accepted.
            if (*type == 0 && *n != 1) {
                fail(path + QStringLiteral(".instances"), QStringLiteral("a unit has one main board"));
                return std::nullopt;
            }
            instances = *n;
        }

        // The template starts from describedBoard's defaults for subIndex 0. Each copy then gets
        // its own subIndex.
        UnitBoard common = describedBoard(e.pcbType, 0);
        std::optional<int> commonValid;
        if (!boardFields(o, path, common, commonValid, *type == 0 ? mainFirmware : nullptr))
            return std::nullopt;
        // Each instance starts with the entry-level boardInfoValid, so an override's value
        // replaces only that instance's value.
        QList<std::optional<int>> valid(instances, commonValid);
        for (int i = 0; i < instances; ++i) {
            UnitBoard ub = common;
            ub.board.subIndex = quint8(i);
            e.instances.append(ub);
        }

        if (o.contains(QLatin1String("overrides"))) {
            const QString op = path + QStringLiteral(".overrides");
            if (!o.value(QLatin1String("overrides")).isArray()) {
                fail(op, QStringLiteral("is not an array"));
                return std::nullopt;
            }
            const QJsonArray overrides = o.value(QLatin1String("overrides")).toArray();
            // Rejects a second override of the same instance, e.g. two objects with subIndex 2
            // give "instance 2 is overridden twice".
            QSet<int> seen;
            for (qsizetype k = 0; k < overrides.size(); ++k) {
                const QString p = op + QStringLiteral("[%1]").arg(k);
                if (!overrides[k].isObject()) {
                    fail(p, QStringLiteral("is not an object"));
                    return std::nullopt;
                }
                const QJsonObject ov = overrides[k].toObject();
                if (!onlyKnown(ov, p, OverrideFields))
                    return std::nullopt;
                if (!ov.contains(QLatin1String("subIndex"))) {
                    fail(p + QStringLiteral(".subIndex"), QStringLiteral("missing"));
                    return std::nullopt;
                }
                // The upper limit follows the entry's instance count: with 8 instances, subIndex
                // may be 0-7.
                const std::optional<int> sub = integer(ov.value(QLatin1String("subIndex")),
                                                       p + QStringLiteral(".subIndex"), 0, instances - 1);
                if (!sub)
                    return std::nullopt;
                if (seen.contains(*sub)) {
                    fail(p + QStringLiteral(".subIndex"), QStringLiteral("instance %1 is overridden twice").arg(*sub));
                    return std::nullopt;
                }
                seen.insert(*sub);
                if (!boardFields(ov, p, e.instances[*sub], valid[*sub], *type == 0 ? mainFirmware : nullptr))
                    return std::nullopt;
            }
        }
        // An explicit boardInfoValid wins. Otherwise it is 0 when the final block is "none" and 1
        // for any other block. For example, an entry with "boardInfo": "none" and an override with
        // a hex block give 0 on the other instances and 1 on the overridden one.
        for (int i = 0; i < instances; ++i) {
            UnitBoard &ub = e.instances[i];
            const bool none = ub.block.kind == BlockSpec::Kind::None;
            ub.board.boardInfoValid = quint8(valid[i].value_or(none ? 0 : 1));
        }
        return e;
    }
};

QString positionOf(const QByteArray &json, int offset)
{
    const QByteArray before = json.left(offset);
    const int line = int(before.count('\n')) + 1;
    const int column = int(offset - before.lastIndexOf('\n'));
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

} // namespace

// JSON syntax errors are reported by position in the text; structural errors are reported by field
// path.
std::optional<Unit> parse(const QByteArray &json, QString *error)
{
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError) {
        *error = QStringLiteral("not JSON: %1 at %2").arg(pe.errorString(), positionOf(json, pe.offset));
        return std::nullopt;
    }
    Reader r;
    // Records the failure in the reader (the first message still wins) and copies the reader's
    // message out.
    auto failed = [&](const QString &path, const QString &why) -> std::optional<Unit> {
        r.fail(path, why);
        *error = r.error;
        return std::nullopt;
    };
    if (!doc.isObject())
        return failed(QStringLiteral("(top)"), QStringLiteral("is not an object with \"boards\""));
    const QJsonObject top = doc.object();
    // onlyKnown() has already recorded its message, so fail({}, {}) leaves it unchanged and only
    // the copy happens.
    if (!r.onlyKnown(top, QStringLiteral("(top)"), {QStringLiteral("boards"), QStringLiteral("description")}))
        return failed({}, {});
    // A missing key also reads as not an array; contains() tells the two messages apart.
    if (!top.value(QLatin1String("boards")).isArray())
        return failed(QStringLiteral("boards"), top.contains(QLatin1String("boards"))
                                                    ? QStringLiteral("is not an array")
                                                    : QStringLiteral("missing"));

    Unit unit;
    const QJsonArray boards = top.value(QLatin1String("boards")).toArray();
    // Maps each type to the boards index that first described it, for the duplicate message. For
    // example, type 5 at boards[3] after boards[1] gives "type 5 is already described in
    // boards[1]".
    QHash<int, qsizetype> typeAt;
    for (qsizetype i = 0; i < boards.size(); ++i) {
        const QString path = QStringLiteral("boards[%1]").arg(i);
        // Passing the address lets the type 0 entry record its firmware directly in the result.
        const std::optional<UnitEntry> e = r.entry(boards[i], path, &unit.mainFirmware);
        if (!e) {
            *error = r.error;
            return std::nullopt;
        }
        if (typeAt.contains(e->pcbType))
            return failed(path + QStringLiteral(".type"),
                          QStringLiteral("type %1 is already described in boards[%2]").arg(e->pcbType).arg(typeAt[e->pcbType]));
        typeAt.insert(e->pcbType, i);
        unit.entries.append(*e);
    }
    // Checked after every entry has been read, so an empty "boards" array fails here.
    if (!typeAt.contains(0))
        return failed(QStringLiteral("boards"), QStringLiteral("no main board (type 0)"));
    return unit;
}

// The size is checked before readAll(), and every message is prefixed with the file's path.
std::optional<Unit> load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the unit file %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    if (file.size() > MaxFileSize) {
        *error = QStringLiteral("the unit file %1 is larger than %2 bytes").arg(path).arg(MaxFileSize);
        return std::nullopt;
    }
    QString why;
    std::optional<Unit> unit = parse(file.readAll(), &why);
    if (!unit)
        *error = QStringLiteral("unit file %1: %2").arg(path, why);
    return unit;
}

// Replaces the model's boards as a whole with the ones built from the entries. The version changes
// only when the file gave main-board firmware and keepVersion is false.
void apply(const Unit &unit, DeviceModel &model, bool keepVersion)
{
    model.boards = unit.boards();
    if (unit.mainFirmware && !keepVersion) {
        model.versionMajor = unit.mainFirmware->first;
        model.versionMinor = unit.mainFirmware->second;
    }
}

// Plain text: nothing in it comes from the field lists or limits above, so a change to the reader
// needs a matching change here.
QString schemaText()
{
    return QStringLiteral(R"(Unit file (--unit FILE, console "unit FILE"): JSON, every field checked.
  {
    "description": "any text",                     optional, ignored
    "boards": [                                    one object per board type
      {
        "type": 0,                                 PCBType 0-32, required;
                                                   exactly one type 0 (the main
                                                   board), each type once
        "name": "Main Board",                      at most 31 characters
                                                   (default by type: Main Board,
                                                   Slave Board, IR Matrix Board,
                                                   Front Panel, IDIR Board,
                                                   Input Card, Output Card,
                                                   Board N)
        "instances": 1,                            1-32, SubIndex 0.. (main: 1)
        BOARD FIELDS, for every instance
        "overrides": [ {"subIndex": 2, BOARD FIELDS}, ... ]
                                                   fields of single instances
      }
    ]
  }
  BOARD FIELDS, all optional:
    "mcuType": 6            MCUType of the boot-code answer, 1-32
                            (default type + 1)
    "bcVersion": 16         BCVersion, 0-255 (default 16)
    "bcRunning": 0          1: runs its boot code, has no application image
                            (a main board in boot code); it stays there after a
                            restart until it receives an image (default 0)
    "boardInfoValid": 1     BoardInfoValid, 0 or 1 (default 1; 0 with
                            "boardInfo": "none")
    "answeredType": 6       PCBTypeForCheck it answers; another type than
                            "type" is a board in the wrong socket, and its own
                            block then names that type (default "type")
    "solution": 1           PCBSolution, 0-255 (default 1)
    "pcbVersion": "A"       PCBVersion, one letter A-Z (default "A")
    "specialCode": "00A1;1F00"  special code in the board's block (default none)
    "firmware": "1.00"      version of its image; the main board's is also the
                            device version unless --version is given
    "boardInfo": ...        the board-information block:
                            absent: built from the unit (main board: one entry
                              per board type of the unit, in file order, with
                              its instances as quantity; other boards: their
                              answered type's entry)
                            "none": firmware without board information
                            {"hex": "01 A9 07 01 ..."}: exactly these bytes
                              (damaged, short or long blocks)
                            {"entries": [{"type": 5, "quantity": 8,
                              "name": "Input Card"}, ...]}: these board entries
                              and the special code
    "declinesParts": false  true: answers every firmware part with 44
    "answers": true         false: frames addressed to it go unanswered
  Examples in the source tree: sim/units/default-8x8.json (the default unit
  spelled out) and sim/units/wrong-socket.json. A small one, a wrong socket
  and a board without board information:
    {"boards": [{"type": 0}, {"type": 1}, {"type": 2, "boardInfo": "none"},
                {"type": 5, "instances": 8},
                {"type": 6, "instances": 8,
                 "overrides": [{"subIndex": 2, "answeredType": 5}]}]}
)");
}

} // namespace SimUnit
