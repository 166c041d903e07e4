#pragma once

#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <optional>

// Faults by chance, for long runs: a share of frames lost or garbled and a
// share of firmware chunks declined, drawn from a seeded generator so that a
// run can be repeated exactly.
struct RandomRates {
    double drop = 0;    // % of frames lost: the request (not acted on) or the reply (acted on), evenly
    double corrupt = 0; // % of frames garbled: the request or the reply, evenly; one byte changed
    double decline = 0; // % of firmware-part chunks answered 44 (not acted on)

    bool any() const { return drop > 0 || corrupt > 0 || decline > 0; }
};

class RandomFaults {
public:
    enum class Action { None, DropRequest, DropReply, CorruptRequest, CorruptReply, Decline };

    struct Counts {
        int frames = 0;
        int droppedRequests = 0;
        int droppedReplies = 0;
        int corruptedRequests = 0;
        int corruptedReplies = 0;
        int declined = 0;
    };

    RandomFaults();

    // Rates in percent; seed 0 draws one (seed() tells which).
    void set(const RandomRates &rates, quint32 seed = 0);
    void off() { set({}, m_seed); }
    const RandomRates &rates() const { return m_rates; }
    quint32 seed() const { return m_seed; }
    bool active() const { return m_rates.any(); }
    const Counts &counts() const { return m_counts; }

    // What becomes of one frame.
    Action decide(bool firmwareChunk);
    // Changes one byte in [from, to) to another value.
    void garble(QByteArray &bytes, qsizetype from, qsizetype to);

    QString describe() const;

    // "drop=5 corrupt=2.5 decline=1 seed=7" (any of them); the rates not
    // named stay as they are.
    bool parse(const QStringList &settings, RandomRates *rates, quint32 *seed, QString *error) const;
    static std::optional<double> parseRate(const QString &text);

private:
    bool chance(double percent);

    RandomRates m_rates;
    quint32 m_seed = 0;
    QRandomGenerator m_rng;
    Counts m_counts;
};
