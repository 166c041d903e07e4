/*
 * Models the network module's records: it builds the search record, checks and applies
 * configuration records, and answers fixed-length module frames. Configuration and frame answers
 * copy or fill a record, write back the module's current addresses and end with a byte sum over
 * the bytes before it. ModuleFault parses a text form and decides which exchanges it affects.
 * ModuleFaultPlan hands out at most one fault of each kind per exchange and counts each down.
 * ModuleFaultSet merges the taken faults into flags that the reply builders read.
 */
#include "netmodule.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstring>

// Every module frame starts with these 16 bytes; frameAnswer compares incoming frames with them
// and copies them into answers.
const quint8 NetModule::FrameHeader[16] = {0xFC, 0xFF, 0xBC, 0xBF, 0xA2, 0xF9, 0xC2, 0xBF,
                                           0xD5, 0xF2, 0xC9, 0xD2, 0xC4, 0xF8, 0xD2, 0xB9};

namespace {

// Configuration record offsets, as the module reads them.
constexpr int CfgIp = 6, CfgGateway = 10, CfgMask = 14, CfgDhcp = 18, CfgOperation = 25, CfgTag = 42,
              CfgResult = 74, CfgSum = 75;
constexpr quint8 SetDhcp = 0x14, SetStatic = 0x15;
// Module frame offsets.
constexpr int FrOp = 16, FrMajor = 17, FrMinor = 18, FrDhcp = 19, FrIp = 20, FrStatus = 30, FrSum = 31;
constexpr quint8 OpQuery = 0x01, OpReset = 0xFF;

NetModule::Address addressAt(const char *p)
{
    return {quint8(p[0]), quint8(p[1]), quint8(p[2]), quint8(p[3])};
}

void putAddress(QByteArray &out, int at, const NetModule::Address &a)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char(a[size_t(i)]);
}

} // namespace

// Sum modulo 256 of the first length bytes, so 0xF0 and 0x20 sum to 0x10.
quint8 NetModule::plainSum(const char *data, int length)
{
    quint8 sum = 0;
    for (int i = 0; i < length; ++i)
        sum = quint8(sum + quint8(data[i]));
    return sum;
}

QString NetModule::addressText(const Address &a)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]);
}

QString NetModule::macText() const
{
    QStringList parts;
    for (quint8 b : mac)
        parts << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char('-'));
}

bool NetModule::parseMac(const QString &text, std::array<quint8, 6> *out)
{
    // Six groups of one or two hex digits joined by '-', so "0-1A-2b-3-4-5" is accepted.
    static const QRegularExpression re(QStringLiteral("^([0-9A-Fa-f]{1,2})(-[0-9A-Fa-f]{1,2}){5}$"));
    if (!re.match(text).hasMatch())
        return false;
    const QStringList parts = text.split(QLatin1Char('-'));
    for (int i = 0; i < 6; ++i)
        (*out)[size_t(i)] = quint8(parts[i].toUInt(nullptr, 16));
    return true;
}

void NetModule::identifyBy(const Address &address)
{
    mac = {0x18, 0x98, 0x66, address[1], address[2], address[3]};
}

QByteArray NetModule::searchRecord() const
{
    // Zero-filled, so fields that are not written, and the tag's unused bytes, stay zero.
    QByteArray r(SearchRecordLength, '\0');
    for (int i = 0; i < 6; ++i)
        r[i] = char(mac[size_t(i)]);
    putAddress(r, 6, ip);
    putAddress(r, 10, gateway);
    putAddress(r, 14, mask);
    // Ports are written high byte first, so 8000 (0x1F40) becomes 1F 40.
    r[18] = char(port1 >> 8);
    r[19] = char(port1 & 0xFF);
    r[20] = char(port2 >> 8);
    r[21] = char(port2 & 0xFF);
    const QByteArray name = tag.left(TagLength);
    std::memcpy(r.data() + 22, name.constData(), size_t(name.size()));
    r[54] = char(dhcp ? 1 : 0);
    return r;
}

NetModule::ConfigOutcome NetModule::configure(const QByteArray &record, quint8 forcedResult)
{
    ConfigOutcome out;
    // Each rejection below returns with forUs false and changes nothing in the module.
    if (record.size() != ConfigRecordLength) {
        out.note = QStringLiteral("configuration record of %1 bytes ignored").arg(record.size());
        return out;
    }
    const char *r = record.constData();
    // 0xFF in the result byte marks a request; the answer puts the result there.
    if (quint8(r[CfgResult]) != 0xFF) {
        out.note = QStringLiteral("not a configuration request (result byte %1), ignored")
                       .arg(quint8(r[CfgResult]), 2, 16, QLatin1Char('0'));
        return out;
    }
    if (plainSum(r, CfgSum) != quint8(r[CfgSum])) {
        out.note = QStringLiteral("configuration checksum wrong, ignored");
        return out;
    }
    // The record's first six bytes must equal this module's MAC.
    if (!std::equal(mac.begin(), mac.end(), reinterpret_cast<const quint8 *>(r))) {
        NetModule other;
        std::copy_n(reinterpret_cast<const quint8 *>(r), 6, other.mac.begin());
        out.note = QStringLiteral("configuration for %1, not this module").arg(other.macText());
        return out;
    }
    out.forUs = true;
    const quint8 operation = quint8(r[CfgOperation]);
    // A nonzero forcedResult skips the checks below, and the record is answered but not applied.
    quint8 result = forcedResult;
    if (!result && operation != SetDhcp && operation != SetStatic)
        result = ResultFailed;
    const Address newIp = addressAt(r + CfgIp);
    if (!result && operation == SetStatic && newIp == Address{0, 0, 0, 0})
        result = ResultFailed;

    if (!result) {
        const Address oldIp = ip;
        const char *tagStart = r + CfgTag;
        // The tag runs up to its first NUL within TagLength bytes; a tag with no NUL is taken
        // whole.
        tag = QByteArray(tagStart, int(std::find(tagStart, tagStart + TagLength, '\0') - tagStart));
        if (operation == SetStatic) {
            dhcp = false;
            ip = newIp;
            gateway = addressAt(r + CfgGateway);
            mask = addressAt(r + CfgMask);
            out.note = QStringLiteral("configured: static %1, gateway %2, mask %3, tag \"%4\"")
                           .arg(addressText(ip), addressText(gateway), addressText(mask), QString::fromLatin1(tag));
        } else {
            dhcp = true;
            ip = lease;
            gateway = {127, 0, 0, 1};
            mask = {255, 0, 0, 0};
            out.note = QStringLiteral("configured: DHCP, lease %1, tag \"%2\"")
                           .arg(addressText(ip), QString::fromLatin1(tag));
        }
        // answerConfig uses this flag to make the device follow the new address.
        out.addressChanged = ip != oldIp;
    } else {
        out.note = QStringLiteral("configuration answered with result %1, not applied")
                       .arg(result, 2, 16, QLatin1Char('0'));
    }

    // The answer is the request with this module's MAC, current addresses, DHCP flag, result and a
    // new sum written over it. On failure it therefore reports the unchanged addresses.
    QByteArray answer = record;
    for (int i = 0; i < 6; ++i)
        answer[i] = char(mac[size_t(i)]);
    putAddress(answer, CfgIp, ip);
    putAddress(answer, CfgGateway, gateway);
    putAddress(answer, CfgMask, mask);
    answer[CfgDhcp] = char(dhcp ? 1 : 0);
    answer[CfgResult] = char(result);
    answer[CfgSum] = char(plainSum(answer.constData(), CfgSum));
    out.result = result;
    out.answer = answer;
    return out;
}

QByteArray NetModule::frameAnswer(const QByteArray &frame, QString *note, bool *addressChanged)
{
    *addressChanged = false;
    // Both the length and the 16-byte header must match before any other byte is read.
    if (frame.size() != FrameLength || std::memcmp(frame.constData(), FrameHeader, sizeof FrameHeader) != 0) {
        *note = QStringLiteral("not a module frame");
        return {};
    }
    // A request carries 0xFF at byte 30; query and reset answers set it to 0.
    if (quint8(frame[FrStatus]) != 0xFF) {
        *note = QStringLiteral("module frame is not a request (byte 30 %1), not answered")
                    .arg(quint8(frame[FrStatus]), 2, 16, QLatin1Char('0'));
        return {};
    }
    if (plainSum(frame.constData(), FrSum) != quint8(frame[FrSum])) {
        *note = QStringLiteral("module frame checksum wrong, not answered");
        return {};
    }
    QByteArray answer(FrameLength, '\0');
    std::memcpy(answer.data(), FrameHeader, sizeof FrameHeader);
    const quint8 op = quint8(frame[FrOp]);
    answer[FrOp] = char(op);
    if (op == OpQuery) {
        answer[FrMajor] = char(versionMajor);
        answer[FrMinor] = char(versionMinor);
        *note = QStringLiteral("module query: version %1.%2, %3, %4")
                    .arg(versionMajor)
                    .arg(versionMinor, 2, 10, QLatin1Char('0'))
                    .arg(dhcp ? QStringLiteral("DHCP") : QStringLiteral("static"), addressText(ip));
    } else if (op == OpReset) {
        const Address oldIp = ip;
        dhcp = frame[FrDhcp] != 0;
        ip = addressAt(frame.constData() + FrIp);
        gateway = {ip[0], ip[1], ip[2], 1};
        mask = {255, 255, 255, 0};
        tag = "TCP Module";
        *addressChanged = ip != oldIp;
        *note = QStringLiteral("module reset to factory settings: %1, %2")
                    .arg(dhcp ? QStringLiteral("DHCP") : QStringLiteral("static"), addressText(ip));
    } else {
        // An unknown operation is answered with only the header, the operation, status 0xFF and
        // the sum, and the module stays unchanged.
        answer[FrStatus] = char(0xFF);
        answer[FrSum] = char(plainSum(answer.constData(), FrSum));
        *note = QStringLiteral("module frame with unknown operation %1 refused").arg(op, 2, 16, QLatin1Char('0'));
        return answer;
    }
    // Query and reset answers report the DHCP flag and address as they are after the operation.
    answer[FrDhcp] = char(dhcp ? 1 : 0);
    putAddress(answer, FrIp, ip);
    answer[FrStatus] = 0;
    answer[FrSum] = char(plainSum(answer.constData(), FrSum));
    return answer;
}

// --- faults -----------------------------------------------------------------

namespace {

// A fault kind's text name, and whether it requires "=VALUE".
struct KindName {
    ModuleFaultKind kind;
    const char *name;
    bool takesValue;
};
constexpr KindName Kinds[] = {
    {ModuleFaultKind::Silence, "silence", false}, {ModuleFaultKind::Late, "late", true},
    {ModuleFaultKind::Twice, "twice", false},     {ModuleFaultKind::Conflict, "conflict", false},
    {ModuleFaultKind::Fail, "fail", false},       {ModuleFaultKind::Records, "records", true},
    {ModuleFaultKind::Checksum, "checksum", false}, {ModuleFaultKind::Refuse, "refuse", false},
};
// Indexed by a ModuleTarget's integer value; parse tries entries 1 to 3.
constexpr const char *Targets[] = {"", "search", "config", "frame"};
constexpr int MaxRecords = 37; // what fits in a 2048-byte datagram
constexpr int MaxLateMs = 60 * 1000;

} // namespace

bool ModuleFault::hits(ModuleTarget exchange) const
{
    // A fault aimed at one exchange skips the others. Its kind then narrows it: conflict and fail
    // only hit configuration, records never hits frames, checksum never hits searches, and refuse
    // only hits frames.
    if (target != ModuleTarget::Any && target != exchange)
        return false;
    switch (kind) {
    case ModuleFaultKind::Conflict:
    case ModuleFaultKind::Fail:
        return exchange == ModuleTarget::Config;
    case ModuleFaultKind::Records:
        return exchange != ModuleTarget::Frame;
    case ModuleFaultKind::Checksum:
        return exchange != ModuleTarget::Search;
    case ModuleFaultKind::Refuse:
        return exchange == ModuleTarget::Frame;
    default:
        return true;
    }
}

std::optional<ModuleFault> ModuleFault::parse(const QString &text, QString *error)
{
    // "late=500:3@search" gives kind late, value 500, count 3, target search; "silence:always"
    // never runs out.
    static const QRegularExpression re(
        QStringLiteral("^([a-z]+)(?:=(\\d{1,6}))?(?::(\\d{1,6}|always))?(?:@(search|config|frame))?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    auto fail = [error](const QString &why) -> std::optional<ModuleFault> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!m.hasMatch())
        return fail(QStringLiteral("module fault \"%1\": expected KIND[=VALUE][:COUNT][@search|@config|@frame]")
                        .arg(text));
    ModuleFault f;
    const KindName *kind = nullptr;
    for (const KindName &k : Kinds)
        if (m.captured(1) == QLatin1String(k.name))
            kind = &k;
    if (!kind)
        return fail(QStringLiteral("module fault \"%1\": unknown kind (silence, late=MS, twice, conflict, fail, "
                                   "records=N, checksum, refuse)")
                        .arg(m.captured(1)));
    f.kind = kind->kind;
    // Kinds that take no value must have no "=VALUE"; their value becomes 0, since toInt of an
    // empty capture returns 0.
    if (kind->takesValue != m.hasCaptured(2))
        return fail(kind->takesValue ? QStringLiteral("module fault %1 needs a value").arg(kind->name)
                                     : QStringLiteral("module fault %1 takes no value").arg(kind->name));
    f.value = m.captured(2).toInt();
    if (f.kind == ModuleFaultKind::Records && (f.value < 1 || f.value > MaxRecords))
        return fail(QStringLiteral("module fault records=N: N is 1 to %1").arg(MaxRecords));
    if (f.kind == ModuleFaultKind::Late && f.value > MaxLateMs)
        return fail(QStringLiteral("module fault late=MS: at most %1 ms").arg(MaxLateMs));
    if (m.hasCaptured(3))
        f.count = m.captured(3) == QLatin1String("always") ? Always : m.captured(3).toInt();
    // A count of 0, as in "twice:0", is rejected.
    if (f.count == 0)
        return fail(QStringLiteral("module fault count must be at least 1"));
    // Without an @ suffix, the target keeps its default.
    for (int i = 1; i < 4; ++i)
        if (m.captured(4) == QLatin1String(Targets[i]))
            f.target = ModuleTarget(i);
    return f;
}

QString ModuleFault::toString() const
{
    QString s;
    for (const KindName &k : Kinds)
        if (k.kind == kind)
            s = QString::fromLatin1(k.name);
    if (kind == ModuleFaultKind::Late || kind == ModuleFaultKind::Records)
        s += QStringLiteral("=%1").arg(value);
    // The count is written out in every case, so the text keeps the KIND[=VALUE]:COUNT[@TARGET]
    // form that parse accepts.
    s += count == Always ? QStringLiteral(":always") : QStringLiteral(":%1").arg(count);
    if (target != ModuleTarget::Any)
        s += QLatin1Char('@') + QString::fromLatin1(Targets[int(target)]);
    return s;
}

QList<ModuleFault> ModuleFaultPlan::take(ModuleTarget exchange)
{
    QList<ModuleFault> taken;
    // i advances only when the fault stays; after a removal, the next fault moves into position i.
    for (qsizetype i = 0; i < m_faults.size();) {
        ModuleFault &f = m_faults[i];
        // Only the first matching fault of each kind, in list order, is taken; later ones of that
        // kind keep their counts for later exchanges.
        const bool sameKind = std::any_of(taken.begin(), taken.end(), [&](const ModuleFault &t) { return t.kind == f.kind; });
        if (!f.hits(exchange) || sameKind) {
            ++i;
            continue;
        }
        taken << f;
        // Always faults never count down. Others are removed when the count reaches zero, so
        // "twice:2" serves two exchanges.
        if (f.count != ModuleFault::Always && --f.count == 0)
            m_faults.removeAt(i);
        else
            ++i;
    }
    return taken;
}

ModuleFaultSet::ModuleFaultSet(const QList<ModuleFault> &faults)
{
    for (const ModuleFault &f : faults) {
        notes << QStringLiteral("module fault ") + f.toString();
        switch (f.kind) {
        case ModuleFaultKind::Silence: silence = true; break;
        // late supplies delayMs and records supplies the record count; every other kind sets its
        // flag.
        case ModuleFaultKind::Late: delayMs += f.value; break;
        case ModuleFaultKind::Twice: twice = true; break;
        case ModuleFaultKind::Conflict: conflict = true; break;
        case ModuleFaultKind::Fail: fail = true; break;
        case ModuleFaultKind::Records: records = f.value; break;
        case ModuleFaultKind::Checksum: checksum = true; break;
        case ModuleFaultKind::Refuse: refuse = true; break;
        }
    }
}
