#pragma once

#include "boardrecords.h"
#include "legacyfw.h"
#include "package.h"
#include "upgradehost.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class BoardTree;
struct BoardNode;
struct BoardInfoResult;

enum class PackageKind { None, Fw2, Legacy };

struct UpgradeOptions {
    bool force = true;          // "Force": every board is matched as if it had no board information
    bool boardInfoOnly = false; // "Board Info Only": no firmware is sent
};

// One matched board, in the order the boards were matched.
struct MatchEntry {
    bool bootCodeRead = false; // the board's boot-code information was read
    int partIndex = 0;         // 1-based index of the chosen part in the package
    quint8 subIndex = 0;
    int nodeIndex = 0;         // absolute index of the board's node in the tree
};

// What a board said about itself when it was asked.
struct BoardProbe {
    quint8 pcbType = 0;
    quint8 subIndex = 0;
    bool bootCodeRead = false;
    BootCodeInfo bootCode;          // BoardInfoValid as the rules use it (0 under "Force")
    quint8 reportedInfoValid = 0;   // BoardInfoValid as the board reported it
    bool infoTried = false;         // the board information was asked for
    bool infoRead = false;
    BoardInfoHeader info;           // as answered; zero when not read
    QByteArray block;               // the board's board-information block
    QString specialCode;            // its special-code text

    bool wrongSocket() const { return infoRead && info.PCBTypeForCheck != pcbType; }
};

struct UpgradeOutcome {
    enum class Ended { Ran, NothingSelected, Declined };
    Ended ended = Ended::Ran;
    bool preparationOk = false;
    bool firmwareOk = false;
    bool boardInfoWork = false;
    bool boardInfoOk = false;
    bool linkHealthy = true;
    bool aborted = false;
    QString where;         // where a closing window stopped it
    QString status;        // the status panel's last text: the verdict or the preparation's error
    QString paneVerdict;   // the verdict's pane line, when it has one
    QStringList marks;     // captions marked " ->FMFail" or " ->BIFail"
    QStringList skipped;   // boards left out because the main board runs its boot code

    bool succeeded() const;
};

struct PlanEntry {
    QString caption;
    BoardProbe probe;
    bool skipped = false;  // main board in boot code
    int partIndex = 0;     // 1-based; 0: none fits
    bool byDefault = false;
    QString label;         // "Part_2.5.3 ver1.07"
    QString why;           // why no part fits
};

struct UpgradePlan {
    bool ran = false;      // false: nothing selected or no package
    bool aborted = false;
    bool mainInBootCode = false;
    QList<PlanEntry> entries;
    QStringList lines;     // what the pane shows
    bool complete() const; // every checked board would get a part
};

// The firmware upgrade: opens a ".fw2" package or a legacy ".fw" file into the
// upgrade tree, then asks the checked boards what they are, picks a part for
// each, sends the parts with retries, reboots the matrix, writes board
// information and gives a verdict. The page, the command line and the tests
// drive this one class; it talks to the matrix only through the host.
class FirmwareUpgrade {
public:
    FirmwareUpgrade(UpgradeHost &host, UpgradeView &view, BoardTree &tree);
    ~FirmwareUpgrade();

    struct Opened {
        bool ok = false;      // the file was read
        QString error;        // why it could not be read or walked
        bool damaged = false; // a ".fw" cut at a damaged header (the blocks before it are listed)
        QString damage;
    };
    // Reads the file and builds the tree: ".fw2" by its extension, anything
    // else as a legacy file. A legacy file that is empty leaves the tree as it was.
    Opened open(const QString &path);
    Opened openBytes(const QString &path, const QByteArray &bytes);

    PackageKind kind() const { return m_kind; }
    QString path() const { return m_path; }
    const QByteArray &bytes() const { return m_bytes; }
    const QStringList &savedCaptions() const { return m_saved; }
    BoardTree &tree() { return m_tree; }

    // "&Upgrade": the checks and question, preparation, transfer, board
    // information, verdict.
    UpgradeOutcome upgrade(const UpgradeOptions &options);
    // "Plan": asks the checked boards what they are and says which part each
    // would get; sends no firmware and changes nothing on the matrix.
    UpgradePlan plan(const UpgradeOptions &options);

    // Where the upgrade is now ("upgrading Part_2.5.3 ver1.07", ...).
    QString where() const { return m_where; }

    // What the last preparation built.
    const QByteArray &upgradeStream() const { return m_stream; }
    const QList<MatchEntry> &matchList() const { return m_matches; }

    // The texts the procedure shows.
    static const QString TcpQuestion;
    static const QString MainBootCodeWarning;
    static const QString SuccessStatus;

private:
    struct Fit {
        int part = -1; // 0-based index in m_parts
        bool byDefault = false;
    };

    // Preparation (upgradeprepare.cpp).
    bool prepareFw2(const UpgradeOptions &options);
    bool prepareLegacy();
    void readMainBoardState(bool resetSlaves);
    BoardProbe probeBoard(quint8 type, quint8 sub, bool force, bool infoEvenIfForced);
    Fit findPart(const BoardProbe &board, bool force) const;
    QString whyNoPart(const BoardProbe &board, bool force) const;
    QStringList diagnostics(const QString &caption, const BoardProbe &board) const;
    QByteArray preparedHeader(int part, quint8 sub, quint8 mcu) const;
    QByteArray plainImage(int part);
    int legacyBlockFor(int slot, int card) const;

    // Transfer and board information (upgradetransfer.cpp).
    bool sendFirmwareParts();
    bool hasBoardInfoWork() const;
    bool upgradeBoardInfo();
    bool getBoardInfo(const BoardInfoHeader &header, BoardInfoResult &result);
    bool sendBoardInfo(const BoardInfoHeader &header, const QByteArray &block, BoardInfoResult &result);
    void waitReboot(ReplyRecord &reply);
    void settle();

    // Verdict (upgrade.cpp).
    void verdict(const UpgradeOptions &options, UpgradeOutcome &out);
    void planLines(const UpgradeOptions &options, UpgradePlan &plan) const;

    void stage(UpgradeStage stage, const QString &where, const QString &detail = QString(), qint64 bytes = 0);
    void setGauge(int percent);
    void setGaugeCaption(const QString &caption);
    bool aborted() const;
    QList<BoardNode *> nodes() const;
    static void boardAddress(const BoardNode *node, quint8 *type, quint8 *sub);

    UpgradeHost &m_host;
    UpgradeView &m_view;
    BoardTree &m_tree;

    QString m_path;
    PackageKind m_kind = PackageKind::None;
    QByteArray m_bytes;
    QStringList m_saved;
    QList<PackagePart> m_parts;        // ".fw2": every part, images not read
    QList<LegacyFw::Block> m_blocks;   // ".fw": the intact blocks
    QHash<int, QByteArray> m_images;   // plain images by part, for this preparation

    // State of one preparation and upgrade.
    QByteArray m_stream;
    QList<MatchEntry> m_matches;
    QStringList m_diagnostics;
    QString m_error;
    bool m_mainInBootCode = false;
    bool m_warningShown = false;
    QList<const BoardNode *> m_skipped;
    int m_gauge = -1;
    QString m_where;
};
