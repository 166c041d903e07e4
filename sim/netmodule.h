#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The matrix's network module as the virtual matrix keeps it: identity,
// addressing and version, and what it answers to the search, to a
// configuration record and to a module frame. Its own encoding, apart from the
// tool's, so that a misread layout shows as a disagreement.
struct NetModule {
    static constexpr int SearchRecordLength = 55;
    static constexpr int ConfigRecordLength = 76;
    static constexpr int FrameLength = 32;
    static constexpr int TagLength = 32;
    static constexpr quint8 SearchRequest = '#';
    static constexpr quint8 ResultConflict = 0x20;
    static constexpr quint8 ResultFailed = 0x10;
    static const quint8 FrameHeader[16];

    using Address = std::array<quint8, 4>;

    std::array<quint8, 6> mac{0x18, 0x98, 0x66, 0x00, 0x00, 0x01};
    Address ip{127, 0, 0, 2};
    Address gateway{127, 0, 0, 1};
    Address mask{255, 0, 0, 0};
    bool dhcp = false;
    QByteArray tag = "TCP Module";
    quint16 port1 = 8000;
    quint16 port2 = 5000;
    quint8 versionMajor = 1;
    quint8 versionMinor = 2;
    // What a DHCP server hands the module: the address the virtual matrix was
    // started at, in the loopback network.
    Address lease{127, 0, 0, 2};

    // Derives the MAC from an address: 18-98-66 and the address's last three bytes.
    void identifyBy(const Address &address);

    QByteArray searchRecord() const;

    // What the module makes of a configuration record.
    struct ConfigOutcome {
        bool forUs = false;  // the record names this module's MAC
        quint8 result = 0;   // 0 accepted, else ResultConflict or ResultFailed
        QByteArray answer;   // the record sent back (empty when not for us)
        QString note;        // for the log
        bool addressChanged = false;
    };
    // A request (result byte 0xFF, checksum right) naming our MAC is applied
    // unless forcedResult says it fails (0: as the record asks).
    ConfigOutcome configure(const QByteArray &record, quint8 forcedResult = 0);

    // The answer to a 32-byte module frame, or empty (not a request, or a
    // damaged one) with the reason in *note.
    QByteArray frameAnswer(const QByteArray &frame, QString *note, bool *addressChanged);

    QString macText() const;
    static QString addressText(const Address &a);
    static quint8 plainSum(const char *data, int length);
    static bool parseMac(const QString &text, std::array<quint8, 6> *mac);
};

// What a module fault does.
enum class ModuleFaultKind {
    Silence,  // no answer
    Late,     // answer after value ms
    Twice,    // answer two times
    Conflict, // configuration answered with result 0x20, not applied
    Fail,     // configuration answered with result 0x10, not applied
    Records,  // search: value records in one datagram (ours and value-1
              // neighbours behind the same module); configuration: value-1
              // records still marked as requests before the answer
    Checksum, // frame or configuration answer with a wrong checksum
    Refuse,   // frame answered with 0xFF in its receive status
};

// Which exchange a module fault hits.
enum class ModuleTarget { Any, Search, Config, Frame };

// One module fault on demand, parsed from KIND[=VALUE][:COUNT][@search|@config|@frame].
struct ModuleFault {
    static constexpr int Always = -1;
    ModuleFaultKind kind = ModuleFaultKind::Silence;
    int value = 0;
    int count = 1;
    ModuleTarget target = ModuleTarget::Any;

    bool hits(ModuleTarget exchange) const;
    static std::optional<ModuleFault> parse(const QString &text, QString *error = nullptr);
    QString toString() const;
};

class ModuleFaultPlan {
public:
    void add(const ModuleFault &fault) { m_faults.append(fault); }
    void clear() { m_faults.clear(); }
    const QList<ModuleFault> &pending() const { return m_faults; }
    // The faults that hit this exchange, one of each kind, each counted down.
    QList<ModuleFault> take(ModuleTarget exchange);

private:
    QList<ModuleFault> m_faults;
};

// The faults taken for one exchange, folded.
struct ModuleFaultSet {
    bool silence = false;
    bool twice = false;
    bool conflict = false;
    bool fail = false;
    bool checksum = false;
    bool refuse = false;
    int delayMs = 0;
    int records = 1;
    QStringList notes;

    explicit ModuleFaultSet(const QList<ModuleFault> &faults);
};
