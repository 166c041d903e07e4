/*
 * Parses, prints and selects the faults that are injected into replies. A table pairs each fault
 * kind with its option name and says whether it needs a value, and both parse and kindName look
 * names up in it. Fault::matches filters by remaining count, reply shape, command code and chunk.
 * FaultPlan::take walks the pending faults in order, collects the matches, counts each down and
 * erases the spent ones. toString writes the same syntax that parse reads.
 */
#include "faults.h"

#include <QRegularExpression>

namespace {

struct KindName {
    FaultKind kind;
    const char *name;
    bool needsValue;
};

// Only delay must carry a value; the other kinds accept one and default to 0.
constexpr KindName Kinds[] = {
    {FaultKind::Silence, "silence", false},   {FaultKind::BadChecksum, "checksum", false},
    {FaultKind::Refuse, "refuse", false},     {FaultKind::WrongEcho, "echo", false},
    {FaultKind::Delay, "delay", true},        {FaultKind::Disconnect, "disconnect", false},
    {FaultKind::Decline, "decline", false},   {FaultKind::CorruptData, "corrupt", false},
    {FaultKind::Truncate, "truncate", false}, {FaultKind::Reboot, "reboot", false},
    {FaultKind::LoseReply, "lose", false},
};

// parse rejects values above 3,600,000 ms.
constexpr int MaxValue = 3600 * 1000; // an hour of delay or outage is plenty

} // namespace

QString Fault::kindName(FaultKind kind)
{
    for (const KindName &k : Kinds)
        if (k.kind == kind)
            return QString::fromLatin1(k.name);
    return QStringLiteral("?");
}

bool Fault::matches(quint16 frameCode, int frameChunk, bool dataReply) const
{
    // A count of 0 never matches, while Always (-1) passes. An unset code or chunk matches any
    // frame.
    if (count == 0 || !appliesTo(dataReply))
        return false;
    if (code && *code != frameCode)
        return false;
    if (chunk && *chunk != frameChunk)
        return false;
    return true;
}

std::optional<Fault> Fault::parse(const QString &text, QString *error)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^([a-z]+)(?:=(\d+))?(?::(\d+|always))?(?:@([0-9a-fA-F]{2})\.([0-9a-fA-F]{2}))?(?:#(\d+))?$)"));
    auto fail = [error, &text](const QString &why) -> std::optional<Fault> {
        if (error)
            *error = QStringLiteral("bad fault \"%1\": %2").arg(text, why);
        return std::nullopt;
    };

    // Surrounding whitespace is ignored; kind names in upper case do not fit the lowercase pattern
    // and fail.
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return fail(QStringLiteral("expected KIND[=VALUE][:COUNT][@GG.CC][#CHUNK]"));

    const KindName *kind = nullptr;
    for (const KindName &k : Kinds)
        if (m.captured(1) == QLatin1String(k.name))
            kind = &k;
    if (!kind)
        return fail(QStringLiteral("unknown kind \"%1\"").arg(m.captured(1)));

    Fault f(kind->kind);
    if (m.hasCaptured(2)) {
        bool ok = false;
        const qlonglong v = m.captured(2).toLongLong(&ok);
        // The pattern allows only digits, so the value is never negative; a digit string too long
        // for toLongLong fails and is reported as out of range.
        if (!ok || v > MaxValue)
            return fail(QStringLiteral("value out of range"));
        f.value = int(v);
    } else if (kind->needsValue) {
        return fail(QStringLiteral("%1 needs a value, for example %1=500").arg(m.captured(1)));
    }
    if (m.hasCaptured(3)) {
        if (m.captured(3) == QLatin1String("always")) {
            f.count = Always;
        } else {
            bool ok = false;
            const qlonglong n = m.captured(3).toLongLong(&ok);
            // Counts must be 1 to 1000000; ":0" is rejected rather than creating a fault that
            // never matches.
            if (!ok || n < 1 || n > 1000000)
                return fail(QStringLiteral("count must be 1 or more, or \"always\""));
            f.count = int(n);
        }
    }
    if (m.hasCaptured(4))
        f.on(quint8(m.captured(4).toUInt(nullptr, 16)), quint8(m.captured(5).toUInt(nullptr, 16)));
    if (m.hasCaptured(6)) {
        bool ok = false;
        const qlonglong c = m.captured(6).toLongLong(&ok);
        if (!ok || c > 0xFFFF)
            return fail(QStringLiteral("chunk index out of range"));
        f.chunk = int(c);
    }
    return f;
}

QString Fault::toString() const
{
    QString s = kindName(kind);
    // Delay prints its value even when it is 0, because parse requires a value for delay.
    if (value != 0 || kind == FaultKind::Delay)
        s += QLatin1Char('=') + QString::number(value);
    // A count of 1 is the default and is left out.
    if (count == Always)
        s += QStringLiteral(":always");
    else if (count != 1)
        s += QLatin1Char(':') + QString::number(count);
    // Hex digits come out in upper case; code 0x20ab prints as @20.AB.
    if (code)
        s += QStringLiteral("@%1.%2")
                 .arg(*code >> 8, 2, 16, QLatin1Char('0'))
                 .arg(*code & 0xFF, 2, 16, QLatin1Char('0'))
                 .toUpper();
    if (chunk)
        s += QLatin1Char('#') + QString::number(*chunk);
    return s;
}

// Faults that decide what becomes of a frame; one of them per frame.
static bool decidesFate(FaultKind kind)
{
    // Each of these kinds settles what happens to a frame on its own, so at most one of them may
    // hit a frame.
    return kind == FaultKind::Silence || kind == FaultKind::Disconnect || kind == FaultKind::Refuse
        || kind == FaultKind::Decline || kind == FaultKind::LoseReply;
}

QList<Fault> FaultPlan::take(quint16 frameCode, int chunk, bool dataReply)
{
    QList<Fault> hit;
    // A fault is passed over if this frame already took one of its kind, or if both decide the
    // frame's fate; a passed-over fault keeps its count for later frames.
    auto alreadyHit = [&hit](FaultKind kind) {
        for (const Fault &f : hit)
            if (f.kind == kind || (decidesFate(f.kind) && decidesFate(kind)))
                return true;
        return false;
    };
    for (auto it = m_faults.begin(); it != m_faults.end();) {
        if (it->matches(frameCode, chunk, dataReply) && !alreadyHit(it->kind)) {
            hit.append(*it);
            // Always faults are never counted down; the others are erased when their count reaches
            // 0, so silence:3 hits three matching frames and then disappears.
            if (it->count != Fault::Always && --it->count == 0) {
                it = m_faults.erase(it);
                continue;
            }
        }
        ++it;
    }
    return hit;
}
