/*
 * Decides frame by frame whether a random fault strikes, using the rates and seed given to set.
 * set stores the rates, keeps or draws a seed, reseeds the generator and zeroes the tallies, so
 * every call to set starts a repeatable sequence. decide draws for one frame and counts what it
 * picks, garble changes one byte using the same generator, and describe reports the rates and
 * tallies. parse reads key=value settings into the caller's variables only; the caller then passes
 * them to set.
 */
#include "randomfaults.h"

RandomFaults::RandomFaults()
{
    set({});
}

void RandomFaults::set(const RandomRates &rates, quint32 seed)
{
    m_rates = rates;
    // A drawn seed lies in 1..0x7FFFFFFE, because bounded excludes its upper end; it is never 0,
    // so off() passing m_seed back keeps the same seed instead of drawing a new one.
    m_seed = seed != 0 ? seed : quint32(QRandomGenerator::system()->bounded(1u, 0x7FFFFFFFu));
    m_rng.seed(m_seed);
    m_counts = {};
}

bool RandomFaults::chance(double percent)
{
    // A rate of 0 consumes no random number; e.g. at 2.5 a frame hits when its draw in [0,1) times
    // 100 falls below 2.5, about one frame in forty.
    return percent > 0 && m_rng.generateDouble() * 100.0 < percent;
}

RandomFaults::Action RandomFaults::decide(bool firmwareChunk)
{
    if (!active())
        return Action::None;
    ++m_counts.frames;
    // Every frame draws the same numbers whatever happens to it, so that one
    // seed gives one sequence of faults.
    const bool drop = chance(m_rates.drop);
    const bool corrupt = chance(m_rates.corrupt);
    const bool decline = chance(m_rates.decline);
    // The side is drawn even when no fault is chosen. Drop takes precedence over corrupt, and
    // corrupt over decline.
    const bool requestSide = m_rng.bounded(2) == 0;
    if (drop) {
        ++(requestSide ? m_counts.droppedRequests : m_counts.droppedReplies);
        return requestSide ? Action::DropRequest : Action::DropReply;
    }
    if (corrupt) {
        ++(requestSide ? m_counts.corruptedRequests : m_counts.corruptedReplies);
        return requestSide ? Action::CorruptRequest : Action::CorruptReply;
    }
    // Declining applies only to firmware chunks; a decline drawn for any other frame is discarded
    // without being counted.
    if (decline && firmwareChunk) {
        ++m_counts.declined;
        return Action::Decline;
    }
    return Action::None;
}

void RandomFaults::garble(QByteArray &bytes, qsizetype from, qsizetype to)
{
    // Clamped to the array's end; an empty or inverted range leaves the bytes alone and draws
    // nothing.
    to = std::min(to, bytes.size());
    if (from >= to)
        return;
    const qsizetype at = from + qsizetype(m_rng.bounded(quint32(to - from)));
    // XOR with a value from 1 to 255, never 0, so the byte always changes; e.g. 0x41 ^ 0x03 gives
    // 0x42.
    bytes[at] = char(quint8(bytes[at]) ^ quint8(m_rng.bounded(1u, 256u)));
}

QString RandomFaults::describe() const
{
    if (!active())
        return QStringLiteral("no random faults (seed %1)").arg(m_seed);
    return QStringLiteral("random faults: drop %1 %, corrupt %2 %, decline %3 % of firmware chunks, seed %4\n"
                          "%5 frames: %6 requests and %7 replies lost, %8 requests and %9 replies garbled, "
                          "%10 chunks declined")
        .arg(m_rates.drop)
        .arg(m_rates.corrupt)
        .arg(m_rates.decline)
        .arg(m_seed)
        .arg(m_counts.frames)
        .arg(m_counts.droppedRequests)
        .arg(m_counts.droppedReplies)
        .arg(m_counts.corruptedRequests)
        .arg(m_counts.corruptedReplies)
        .arg(m_counts.declined);
}

std::optional<double> RandomFaults::parseRate(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Written as a negated range test so that a NaN result is also refused, since every comparison
    // with NaN is false.
    if (!ok || !(v >= 0 && v <= 100))
        return std::nullopt;
    return v;
}

// Stops at the first bad setting, after the settings before it have already been written to *rates
// or *seed.
bool RandomFaults::parse(const QStringList &settings, RandomRates *rates, quint32 *seed, QString *error) const
{
    for (const QString &s : settings) {
        const QString key = s.section(QLatin1Char('='), 0, 0);
        // section(…, 1) keeps everything after the first '=', so "drop=5=6" yields the value
        // "5=6", which then fails as a percentage.
        const QString value = s.section(QLatin1Char('='), 1);
        if (key == QLatin1String("seed")) {
            bool ok = false;
            const uint n = value.toUInt(&ok);
            // Zero is refused because set takes seed 0 to mean "draw one".
            if (!ok || n == 0) {
                *error = QStringLiteral("seed needs a whole number 1-4294967295, not \"%1\"").arg(value);
                return false;
            }
            *seed = n;
            continue;
        }
        double *target = key == QLatin1String("drop")      ? &rates->drop
                       : key == QLatin1String("corrupt")   ? &rates->corrupt
                       : key == QLatin1String("decline")   ? &rates->decline
                                                           : nullptr;
        // A bare key such as "drop" gets the usage message rather than a complaint about an empty
        // percentage.
        if (!target || !s.contains(QLatin1Char('='))) {
            *error = QStringLiteral("\"%1\": expected drop=PCT, corrupt=PCT, decline=PCT or seed=N").arg(s);
            return false;
        }
        const std::optional<double> rate = parseRate(value);
        if (!rate) {
            *error = QStringLiteral("%1 needs a percentage 0-100, not \"%2\"").arg(key, value);
            return false;
        }
        *target = *rate;
    }
    return true;
}
