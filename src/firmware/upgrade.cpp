// Opening a package, the upgrade from button to verdict, and the plan.
#include "upgrade.h"

#include "boardtree.h"
#include "kvcomcontrol.h"
#include "prompts.h"
#include "upgradetree.h"

#include <QFile>
#include <QFileInfo>

// Shown only when the link is in LAN control mode; a declined answer ends upgrade() as Declined
// before any control is locked or any board is asked.
const QString FirmwareUpgrade::TcpQuestion = QStringLiteral(
    "The Matrix is under TCP/IP control mode. It is strongly recommended to upgrade the Matrix firmware under COM "
    "mode (serial connection).\r\nAre you sure you wish to continue upgrading the firmware under TCP/IP mode?");
// readMainBoardState shows this at most once per preparation, guarded by m_warningShown; plan()
// sets that flag first, so a plan never raises the box and states the condition in its own lines
// instead.
const QString FirmwareUpgrade::MainBootCodeWarning = QStringLiteral(
    "1. Main Board's firmware MUST be upgraded first.\r\n2. Now to upgrade Main Board's firmware ONLY if it's "
    "included in the firmware package and check box has been selected.\r\n3. After Main Board's firmware being "
    "upgraded, you must click [Upgrade] button again to upgrade firmware entirely.");
// UpgradeOutcome::succeeded compares the status against this exact text; verdict gives the pane
// the same text with "!" added, while the status panel gets it plain.
const QString FirmwareUpgrade::SuccessStatus = QStringLiteral("Firmware upgrade successfully");

namespace {
// The status of an aborted run; verdict adds " while " and the last stage's location to build the
// pane line.
const QString StoppedStatus = QStringLiteral("Firmware upgrade stopped");
} // namespace

bool UpgradeOutcome::succeeded() const
{
    // Success needs both a run that started and the exact success text: every failure, the
    // preparation's error and "No Board Info in the Package to upgrade" all leave a different
    // status, so they count as failures.
    return ended == Ended::Ran && status == FirmwareUpgrade::SuccessStatus;
}

bool UpgradePlan::complete() const
{
    // A plan that did not run, was stopped, or found no checked boards is never complete;
    // otherwise one skipped entry or one entry with partIndex 0 is enough to make it incomplete.
    if (!ran || aborted || entries.isEmpty())
        return false;
    for (const PlanEntry &e : entries)
        if (e.skipped || e.partIndex == 0)
            return false;
    return true;
}

FirmwareUpgrade::FirmwareUpgrade(UpgradeHost &host, UpgradeView &view, BoardTree &tree)
    : m_host(host), m_view(view), m_tree(tree)
{
}

FirmwareUpgrade::~FirmwareUpgrade() = default;

bool FirmwareUpgrade::aborted() const
{
    // Read fresh on each call, so the preparation and plan loops notice an abort that was set
    // between two commands.
    return m_host.flags().AbortRequested;
}

QList<BoardNode *> FirmwareUpgrade::nodes() const
{
    return m_tree.nodes();
}

void FirmwareUpgrade::stage(UpgradeStage stage, const QString &where, const QString &detail, qint64 bytes)
{
    // The location outlives the stage: verdict, the plan's closing line and where() all read it
    // after later steps have finished.
    m_where = where;
    m_view.stageChanged(stage, detail, bytes);
}

void FirmwareUpgrade::setGauge(int percent)
{
    // Repeated values are dropped; callers set m_gauge to -1 before setGauge(0) so the first 0
    // reaches the view even when the gauge already showed 0.
    if (percent == m_gauge)
        return;
    m_gauge = percent;
    m_view.setGaugePosition(percent);
}

void FirmwareUpgrade::setGaugeCaption(const QString &caption)
{
    m_view.setGaugeCaption(caption);
}

FirmwareUpgrade::Opened FirmwareUpgrade::open(const QString &path)
{
    QFile file(path);
    // On a read error the previous package, path, parts and tree stay as they were, because
    // openBytes is never reached.
    if (!file.open(QIODevice::ReadOnly)) {
        Opened o;
        o.error = QStringLiteral("Firmware file: [") + path + QStringLiteral("] cannot be read: ") + file.errorString();
        return o;
    }
    return openBytes(path, file.readAll());
}

FirmwareUpgrade::Opened FirmwareUpgrade::openBytes(const QString &path, const QByteArray &bytes)
{
    Opened o;
    o.ok = true;
    m_path = path;
    // Both lists are cleared before either kind is built, so a legacy file never keeps the parts
    // of an earlier ".fw2" package, and the reverse.
    m_parts.clear();
    m_blocks.clear();
    // The kind comes from the extension alone, compared case-insensitively: "A.FW2" is a package,
    // while "a.fw" or "a.bin" is read as a legacy file.
    if (QFileInfo(path).suffix().toLower() == QLatin1String("fw2")) {
        m_kind = PackageKind::Fw2;
        PackageRead read;
        m_saved = UpgradeTree::buildFromPackage(m_tree, bytes, &read);
        if (!read.ok) {
            // A package cut short or damaged is not sent at all: its last
            // readable part may already be wrong.
            o.ok = false;
            o.error = unreadablePackageText(read);
            // With the bytes cleared and m_parts left empty, findPart has nothing to match, so a
            // later preparation on this package matches no board.
            m_bytes.clear();
            return o;
        }
        // Parts are collected in package order; findPart returns a 0-based index into this list,
        // and plan and match entries add 1 to it.
        walkPackage(bytes, [this](int, const PackagePart &p) {
            m_parts << p;
            return true;
        });
    } else {
        m_kind = PackageKind::Legacy;
        LegacyFw::Walk walk;
        const QStringList saved = UpgradeTree::buildFromLegacy(m_tree, bytes, &walk);
        // An empty legacy file keeps the captions saved from the previous package, so
        // restoreCaptions still has the right texts to put back.
        if (!bytes.isEmpty())
            m_saved = saved;
        m_blocks = walk.blocks;
        // A damaged legacy file still opens with ok true: the intact blocks before the damage are
        // kept and the fault is reported beside them.
        o.damaged = walk.damaged;
        o.damage = walk.fault;
    }
    m_bytes = bytes;
    return o;
}

UpgradeOutcome FirmwareUpgrade::upgrade(const UpgradeOptions &options)
{
    UpgradeOutcome out;
    m_view.clearPane();
    // Captions are restored first so that " ->" marks from an earlier run are neither shown nor
    // collected by markedCaptions again.
    UpgradeTree::restoreCaptions(m_tree, m_saved);
    if (!UpgradeTree::anyChecked(m_tree)) {
        out.ended = UpgradeOutcome::Ended::NothingSelected;
        out.status = QStringLiteral("No item selected.");
        m_host.prompts().information(out.status);
        return out;
    }
    if (m_host.link().ControlMode() == TKvCOMControl::cmLAN && !m_host.prompts().confirm(TcpQuestion)) {
        out.ended = UpgradeOutcome::Ended::Declined;
        return out;
    }
    m_view.setControlsEnabled(false);
    // Reset before the run, so verdict reports only link failures that happen during this upgrade.
    m_host.flags().LinkHealthy = true;
    m_where.clear();

    out.preparationOk = m_kind == PackageKind::Fw2 ? prepareFw2(options) : prepareLegacy();
    if (!out.preparationOk) {
        // The stored errors end in "\r\n", which is trimmed away for the status panel; an abort
        // leaves m_error empty, so nothing is shown here.
        out.status = m_error.trimmed();
        if (!out.status.isEmpty())
            m_host.ShowStatus(Panel::Status, out.status, true);
    } else {
        // Board Info Only skips the transfer and counts it as succeeded; for a legacy file verdict
        // turns this into "No Firmware upgraded".
        out.firmwareOk = options.boardInfoOnly ? true : sendFirmwareParts();
        // Board information is handled only for ".fw2"; for legacy files boardInfoOk stays false,
        // and the legacy branch of verdict never reads it.
        if (m_kind == PackageKind::Fw2) {
            out.boardInfoWork = hasBoardInfoWork();
            out.boardInfoOk = out.boardInfoWork ? upgradeBoardInfo() : true;
        }
    }
    // The verdict also runs after a failed preparation, so an abort or a lost link is still
    // reported and the marks are still collected.
    verdict(options, out);
    m_view.setControlsEnabled(true);
    // m_where is passed back unchanged, so where() still names the step at which the run stopped.
    stage(UpgradeStage::Idle, m_where);
    return out;
}

void FirmwareUpgrade::verdict(const UpgradeOptions &options, UpgradeOutcome &out)
{
    LinkFlags &flags = m_host.flags();
    out.linkHealthy = flags.LinkHealthy;
    out.aborted = flags.AbortRequested;
    out.where = m_where;
    // Boards left out while the main board ran its boot code did not get
    // their firmware: the upgrade is not complete, and the marks show which
    // boards a second run must take.
    if (out.preparationOk) {
        // Only a successful preparation reports skipped boards; each one gets the firmware-failure
        // mark and its saved caption, and any skip makes firmwareOk false.
        for (const BoardNode *node : std::as_const(m_skipped)) {
            m_view.addLine(node->caption + QStringLiteral(":Skipped, Main Board firmware must be upgraded first"));
            m_tree.setCaption(const_cast<BoardNode *>(node),
                              node->caption + QStringLiteral(" ->") + QLatin1String(UpgradeTree::FirmwareFailMark));
            // QStringList::value yields an empty string when the node's index lies outside the
            // saved captions.
            out.skipped << m_saved.value(m_tree.absoluteIndex(node));
        }
        if (!m_skipped.isEmpty())
            out.firmwareOk = false;
    }
    // Collected after the skip marks above are added, so the list includes them together with the
    // marks the transfer left.
    out.marks = UpgradeTree::markedCaptions(m_tree);

    // Every verdict that uses this helper records pane line and status and updates the status
    // panel; an empty pane text adds no line.
    auto show = [&](const QString &pane, const QString &status, bool blink) {
        if (!pane.isEmpty())
            m_view.addLine(pane);
        out.paneVerdict = pane;
        out.status = status;
        m_host.ShowStatus(Panel::Status, status, blink);
    };
    // An abort takes precedence over a lost link: a run that was stopped and lost its link reports
    // "stopped", not "failed".
    if (out.aborted) {
        // The window is closing: nothing more is shown, but what stopped where
        // is kept for the record and the command line.
        out.status = StoppedStatus;
        out.paneVerdict = StoppedStatus + QStringLiteral(" while ") + m_where;
        m_view.addLine(out.paneVerdict);
        return;
    }
    // For a link failure the pane and the outcome get the text, but the status panel is not
    // updated on this path.
    if (!out.linkHealthy) {
        out.paneVerdict = QStringLiteral("Upgrading failed");
        m_view.addLine(out.paneVerdict);
        out.status = out.paneVerdict;
        return;
    }
    // The status already holds the preparation's error, set in upgrade(), so nothing more is added
    // here.
    if (!out.preparationOk)
        return;
    const QString success = SuccessStatus + QLatin1Char('!');
    if (m_kind == PackageKind::Legacy) {
        if (options.boardInfoOnly)
            show(QStringLiteral("No Firmware upgraded, [Board Info Only] should not be checked"),
                 QStringLiteral("No Firmware upgraded"), true);
        else if (out.firmwareOk)
            show(success, SuccessStatus, false);
        else
            show(QString(), QStringLiteral("Firmware upgrade failed"), true);
        return;
    }
    // For ".fw2" both results choose the text: firmware ok but board information failed gives
    // "Board Info upgrade failed", and both failing gives the combined text.
    if (out.firmwareOk && out.boardInfoOk) {
        // Board Info Only with a package that holds no board information did nothing at all, so it
        // is not reported as success.
        if (!out.boardInfoWork && options.boardInfoOnly)
            show(QStringLiteral("No Board Info in the Package to upgrade"),
                 QStringLiteral("No Board Info in the Package to upgrade"), true);
        else
            show(success, SuccessStatus, false);
    } else if (out.firmwareOk) {
        show(QString(), QStringLiteral("Board Info upgrade failed"), true);
    } else if (out.boardInfoOk) {
        show(QString(), QStringLiteral("Firmware upgrade failed"), true);
    } else {
        show(QString(), QStringLiteral("Firmware/Board Info upgrade failed"), true);
    }
}
