// The plan: what each checked board is and which part it would get, from the
// same reads as the preparation, without sending firmware or resetting boards.
#include "upgrade.h"

#include "boardtree.h"
#include "kvcomcontrol.h"
#include "partsender.h"
#include "textutil.h"
#include "prompts.h"
#include "upgradetree.h"

#include <QFileInfo>

namespace {

// Builds the board's one-line description for the plan. A board that answered Read Boot Code Info
// but had no board information gives, for example, "MCU type 3, no board information, firmware
// running (boot code version 2)".
QString identity(const BoardProbe &b)
{
    if (!b.bootCodeRead)
        return QStringLiteral("no answer to Read Boot Code Info");
    const BootCodeInfo &c = b.bootCode;
    QStringList parts{QStringLiteral("MCU type %1").arg(c.MCUType)};
    if (b.infoRead) {
        parts << QStringLiteral("solution ") + TextUtil::hex2(b.info.PCBSolution)
              << QStringLiteral("PCB version ") + TextUtil::versionLetter(b.info.PCBVersion)
              << QStringLiteral("special code ")
                     + (b.specialCode.isEmpty() ? QStringLiteral("none") : b.specialCode);
    }
    // Uses the value the board reported, not the rules' copy that Force sets to zero, so the plan
    // still says when a board holds information.
    if (b.reportedInfoValid != 1)
        parts << QStringLiteral("no board information");
    else if (!b.infoRead)
        parts << QStringLiteral("board information valid but could not be read");
    else
        parts << QStringLiteral("board information valid");
    parts << (c.BCRunning ? QStringLiteral("boot code running (version %1)").arg(c.BCVersion)
                          : QStringLiteral("firmware running (boot code version %1)").arg(c.BCVersion));
    // Only when the board information was read and its check type differs from the address that
    // was asked.
    if (b.wrongSocket())
        parts << QStringLiteral("answers as PCB type %1: not installed in the right socket").arg(b.info.PCBTypeForCheck);
    return parts.join(QStringLiteral(", "));
}

} // namespace

// Walks the checked boards as prepareFw2 does, but asks the main board only once and never resets
// the slaves. It probes with infoEvenIfForced so it can describe board information even under
// Force, then picks parts by the same rules without building a stream.
UpgradePlan FirmwareUpgrade::plan(const UpgradeOptions &options)
{
    UpgradePlan plan;
    m_view.clearPane();
    UpgradeTree::restoreCaptions(m_tree, m_saved);
    if (m_kind == PackageKind::None || m_tree.isEmpty())
        return plan;
    if (!UpgradeTree::anyChecked(m_tree)) {
        m_host.prompts().information(QStringLiteral("No item selected."));
        return plan;
    }
    plan.ran = true;
    m_view.setControlsEnabled(false);
    m_mainInBootCode = false;
    // Setting the flag in advance keeps readMainBoardState from raising the boot-code warning box
    // during a plan.
    m_warningShown = true; // the plan tells it in its own lines
    m_where.clear();

    setGaugeCaption(QStringLiteral("Preparing firmware"));
    m_gauge = -1;
    setGauge(0);
    bool mainAsked = false;
    const QList<BoardNode *> all = nodes();
    const int n = int(all.size());
    for (int i = 1; i <= n && !aborted(); ++i) {
        // Four nodes give gauge positions 25, 50, 75 and 100; unchecked nodes and nodes with
        // children still move the gauge, but they are not asked.
        setGauge(i * 100 / n);
        const BoardNode *node = all[i - 1];
        if (node->hasChildren() || !node->checked)
            continue;
        quint8 type = 0, sub = 0;
        boardAddress(node, &type, &sub);
        stage(UpgradeStage::Preparing, QStringLiteral("asking ") + node->caption, node->caption);
        // The main board's state is read once, before the first asked board; the preparation reads
        // it again before every board and may reset the slaves.
        if (!mainAsked) {
            readMainBoardState(false);
            mainAsked = true;
        }
        PlanEntry e;
        e.caption = node->caption;
        e.probe = probeBoard(type, sub, options.force, true);
        if (aborted())
            break;
        // The board was still probed, so its identity appears in the plan even though it is
        // skipped.
        if (m_mainInBootCode && type != PartLayout::MainBoardType) {
            e.skipped = true;
        } else if (m_kind == PackageKind::Fw2) {
            const Fit fit = findPart(e.probe, options.force);
            if (fit.part >= 0) {
                const PartHeader &h = m_parts[fit.part].header;
                e.partIndex = fit.part + 1;
                e.byDefault = fit.byDefault;
                // The sub index plus one and the MCU type in the high byte (0 for default
                // firmware) are the same values preparedHeader writes, so the label names what
                // would actually be sent.
                e.label = PartSender::label(h.command, h.p1, quint16(sub + 1),
                                    quint16((h.p3 & 0xFF) | (fit.byDefault ? 0 : e.probe.bootCode.MCUType) << 8),
                                    h.p4);
            } else {
                e.why = whyNoPart(e.probe, options.force);
            }
        } else {
            // A child node uses its parent's type as the slot and its own type plus one as the
            // card; a top-level node gets card 0, which matches any card for its slot.
            const int slot = node->parent ? node->parent->data.PCBType : node->data.PCBType;
            const int card = node->parent ? node->data.PCBType + 1 : 0;
            const int block = legacyBlockFor(slot, card);
            if (block >= 0) {
                const PartHeader &h = m_blocks[block].header;
                e.partIndex = block + 1;
                e.label = PartSender::label(h.command, h.p1, h.p2, h.p3, h.p4);
            } else {
                e.why = QStringLiteral("the file holds no part for this slot");
            }
        }
        plan.entries << e;
    }
    // Entries gathered before the abort are kept and listed, followed by a line saying where the
    // plan stopped.
    plan.aborted = aborted();
    plan.mainInBootCode = m_mainInBootCode;
    planLines(options, plan);
    for (const QString &line : std::as_const(plan.lines))
        m_view.addLine(line);
    setGaugeCaption(QStringLiteral("Upgrade progress"));
    // The gauge is returned to its upgrade caption at 0, so the page looks as it did before the
    // plan.
    m_gauge = -1;
    setGauge(0);
    m_view.setControlsEnabled(true);
    stage(UpgradeStage::Idle, m_where);
    return plan;
}

// For each entry: its identity line, then one arrow line with the part, the reason for skipping
// it, or why no part fits. With three entries, one skipped and one without a part, the last line
// reads "1 of 3 boards would get a part."
void FirmwareUpgrade::planLines(const UpgradeOptions &options, UpgradePlan &plan) const
{
    QStringList &l = plan.lines;
    QStringList settings{options.force ? QStringLiteral("Force on") : QStringLiteral("Force off")};
    if (options.boardInfoOnly)
        settings << QStringLiteral("Board Info Only");
    l << QStringLiteral("Upgrade plan for %1 (%2), no firmware sent:")
             .arg(QFileInfo(m_path).fileName(), settings.join(QStringLiteral(", ")));
    if (plan.mainInBootCode)
        l << QStringLiteral("The Main Board runs its boot code: only its own firmware can be upgraded now.");
    int planned = 0;
    for (const PlanEntry &e : std::as_const(plan.entries)) {
        l << e.caption + QStringLiteral(": ") + identity(e.probe);
        if (e.skipped) {
            l << QStringLiteral("    -> skipped: the Main Board firmware must be upgraded first");
            continue;
        }
        if (e.partIndex == 0) {
            l << QStringLiteral("    -> no part: ") + e.why;
            continue;
        }
        ++planned;
        QString what = QStringLiteral("    -> ") + e.label;
        if (m_kind == PackageKind::Fw2) {
            const PartSummary &s = m_parts[e.partIndex - 1].summary;
            const PartHeader &h = m_parts[e.partIndex - 1].header;
            what += QStringLiteral(" (part %1%2)").arg(e.partIndex).arg(e.byDefault ? QStringLiteral(", default firmware")
                                                                                       : QString());
            // No image is listed when Board Info Only is set or the part has an empty image; the
            // preparation likewise appends an image only when its length is not zero.
            if (options.boardInfoOnly || h.imageLength == 0)
                what += QStringLiteral(", no image sent");
            // Follow-up work is named only for a board whose boot code was read; a part carrying
            // board information is named for that even when it also overwrites the special code.
            if (e.probe.bootCodeRead && s.IncludeBI)
                what += QStringLiteral(", then its board information");
            else if (e.probe.bootCodeRead && s.OverwriteSC == 1)
                what += QStringLiteral(", then its special code");
        } else if (options.boardInfoOnly) {
            what += QStringLiteral(", not sent (Board Info Only)");
        }
        l << what;
    }
    if (plan.aborted)
        l << QStringLiteral("Plan stopped while ") + m_where;
    l << QStringLiteral("%1 of %2 boards would get a part.").arg(planned).arg(plan.entries.size());
}
