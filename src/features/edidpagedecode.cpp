// The EDID page's decoded view of the table and the compare with a second
// source: another output or user memory of the matrix, or a file.
#include "edidpage.h"

#include "commands.h"
#include "edidreport.h"
#include "kvcomcontrol.h"
#include "prompts.h"
#include "shellservices.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Read targets sent in the read frame are TargetBase plus a list position for an output, or plus a
// multiple of TargetUserStep for a user memory.
constexpr quint16 TargetBase = 0xF000;
constexpr quint16 TargetUserStep = 0x0100;
// 256 blocks of 128 bytes: the base block plus up to 255 extensions, 32768 bytes in all.
constexpr qint64 LargestEdid = 256 * 128; // 255 extensions at most
constexpr int FieldColumnWidth = 150;
const QColor DifferenceColour(255, 205, 205);

} // namespace

// Builds the decoded group: a two-column tree (label, value) with a fixed first column so the
// values line up, then the compare list and button on one row, then the summary label. The caller
// puts the box into the layout.
QGroupBox *EdidPage::buildDecoded()
{
    gbEDIDDecoded = new QGroupBox(QStringLiteral("Decoded EDID"));
    gbEDIDDecoded->setObjectName(QStringLiteral("gbEDIDDecoded"));
    auto *box = new QVBoxLayout(gbEDIDDecoded);
    box->setContentsMargins(6, 4, 6, 6);
    tvEDIDDecoded = new QTreeWidget;
    tvEDIDDecoded->setObjectName(QStringLiteral("tvEDIDDecoded"));
    tvEDIDDecoded->setColumnCount(2);
    tvEDIDDecoded->setHeaderHidden(true);
    tvEDIDDecoded->setColumnWidth(0, FieldColumnWidth);
    tvEDIDDecoded->setRootIsDecorated(true);
    tvEDIDDecoded->setIndentation(12);
    tvEDIDDecoded->setSelectionMode(QAbstractItemView::SingleSelection);
    tvEDIDDecoded->setEditTriggers(QAbstractItemView::NoEditTriggers);
    box->addWidget(tvEDIDDecoded, 1);

    auto *row = new QHBoxLayout;
    cbCompareEDID = new QComboBox;
    cbCompareEDID->setObjectName(QStringLiteral("cbCompareEDID"));
    btnCompareEDID = new QPushButton(QStringLiteral("Co&mpare"));
    btnCompareEDID->setObjectName(QStringLiteral("btnCompareEDID"));
    btnCompareEDID->setToolTip(QStringLiteral("Compare the EDID in the table with the chosen source"));
    row->addWidget(cbCompareEDID, 1);
    row->addWidget(btnCompareEDID);
    box->addLayout(row);
    lblCompareEDID = new QLabel;
    lblCompareEDID->setObjectName(QStringLiteral("lblCompareEDID"));
    box->addWidget(lblCompareEDID);
    connect(btnCompareEDID, &QPushButton::clicked, this, &EdidPage::btnCompareEDIDClick);
    return gbEDIDDecoded;
}

// Rebuilds the compare list as the placeholder, the given outputs, two user memories and "File
// ...". CompareUser1 and CompareFile match these positions only when eight outputs are passed. The
// earlier selection comes back by position, not text, so a relabelled output keeps its entry.
void EdidPage::fillCompareList(const QStringList &outputs)
{
    const int kept = cbCompareEDID->currentIndex();
    // Keeps clear() and the refill from emitting index changes.
    const QSignalBlocker block(cbCompareEDID);
    cbCompareEDID->clear();
    cbCompareEDID->addItem(QStringLiteral("Compare with"));
    cbCompareEDID->addItems(outputs);
    cbCompareEDID->addItems({QStringLiteral("User EDID 1 Memory"), QStringLiteral("User EDID 2 Memory"),
                             QStringLiteral("File ...")});
    cbCompareEDID->setCurrentIndex(kept > 0 ? kept : 0);
}

// A plain redraw clears the summary label. A compare call leaves the label alone, because
// btnCompareEDIDClick writes the new summary after this returns.
void EdidPage::showDecoded(const EdidComparison *comparison, const QString &otherName)
{
    tvEDIDDecoded->clear();
    if (!comparison)
        lblCompareEDID->clear();
    QByteArray edid;
    // With no EDID in the table there is only the notice line, even during a compare.
    if (!GridToEdid(edid)) {
        auto *none = new QTreeWidgetItem(tvEDIDDecoded, {QStringLiteral("No EDID in the table")});
        none->setFirstColumnSpanned(true);
        return;
    }
    QHash<QString, QString> others; // key -> the other source's value, for the fields that differ
    // Empty values from the other source are kept as "(none)", so a field the other source lacks
    // still counts as differing.
    if (comparison)
        for (const EdidFieldDifference &d : comparison->fields)
            others.insert(d.key, d.b.isEmpty() ? QStringLiteral("(none)") : d.b);

    // For leaf rows: shows "table ≠ other" in column 1, names the other source in the tooltip and
    // tints both columns. Keys that do not differ are left untouched.
    auto mark = [&](QTreeWidgetItem *item, const QString &key, const QString &value) {
        if (!others.contains(key))
            return;
        item->setText(1, value + QStringLiteral("  \u2260  ") + others.value(key));
        item->setToolTip(1, QStringLiteral("Table: %1\n%2: %3").arg(value, otherName, others.value(key)));
        for (int c = 0; c < 2; ++c)
            item->setBackground(c, DifferenceColour);
    };
    // Block lines span both columns, so only column 0 is tinted.
    auto markBlock = [&](QTreeWidgetItem *item, const QString &key) {
        if (others.contains(key))
            item->setBackground(0, DifferenceColour);
    };
    // Slot d holds the latest item of depth d. A deeper item hangs under the slot for its depth
    // minus one, or under the root when that slot is still empty.
    QTreeWidgetItem *parents[3] = {};
    // Keys drawn from the table, so the loop after this adds only the keys the other source has
    // alone.
    QSet<QString> shown;
    for (const EdidField &f : edidFields(decodeEdid(edid))) {
        QTreeWidgetItem *item = f.depth == 0 ? new QTreeWidgetItem(tvEDIDDecoded)
                                             : new QTreeWidgetItem(parents[f.depth - 1] ? parents[f.depth - 1]
                                                                                        : tvEDIDDecoded->invisibleRootItem());
        if (f.depth == 0) {
            // A block line is read whole: "Block 1 (CTA-861 extension, revision 3): checksum valid".
            item->setText(0, f.label + QStringLiteral(": ") + f.value);
            item->setFirstColumnSpanned(true);
            if (others.contains(f.key))
                item->setText(0, item->text(0) + QStringLiteral("  \u2260  ") + others.value(f.key));
        } else {
            item->setText(0, f.label);
            item->setText(1, f.value);
            item->setToolTip(1, f.value);
        }
        // Clamped so a depth above 2 still stores into the three-slot array.
        parents[std::min(f.depth, 2)] = item;
        if (f.depth == 0)
            markBlock(item, f.key);
        else
            mark(item, f.key, f.value);
        shown.insert(f.key);
    }
    // Fields only the other source has.
    if (comparison)
        for (const EdidFieldDifference &d : comparison->fields)
            if (!shown.contains(d.key)) {
                // No label exists for this key in the table's decode, so the key itself is the
                // label.
                auto *item = new QTreeWidgetItem(tvEDIDDecoded, {d.key, QStringLiteral("(none)")});
                mark(item, d.key, QStringLiteral("(none)"));
            }
    // Expanded so every marked row shows without clicking.
    tvEDIDDecoded->expandAll();
}

// Row 0 and column 0 hold the headers, so offset k sits at row k/16+1, column k%16+1. For example,
// offset 35 is row 3, column 4. Offsets at or past EdidLength have no cell and are skipped.
void EdidPage::markDifferingCells(const QList<int> &offsets)
{
    for (int k : offsets)
        if (k < EdidGrid::EdidLength)
            sgEDIDContent->item(k / 16 + 1, k % 16 + 1)->setBackground(DifferenceColour);
}

// Uses the same power, abort, connection and CommandReady guards as the page's other reads. edid
// is assigned only when the reply is done, and is otherwise left as passed.
bool EdidPage::readForCompare(quint16 source, QByteArray &edid)
{
    if (!m_shell.state().PowerOn) {
        m_shell.prompts().information(QStringLiteral(
            "System is Power Off, please turn it on first.\r\nOr click [Display Status] button on [General] page to "
            "refresh Power Status if unit is Power On."));
        return false;
    }
    LinkFlags &flags = m_shell.flags();
    if (flags.AbortRequested || !m_shell.ensureConnected())
        return false;
    if (!flags.CommandReady) {
        m_shell.ShowStatus(Panel::Message, QStringLiteral("In processing, command ignored"));
        return false;
    }
    // While this is false, a second command is refused with "In processing". It is set back on
    // every path below.
    flags.CommandReady = false;
    m_shell.ShowStatus(Panel::Status, QStringLiteral("Reading..."));
    TKvCOMControl &link = m_shell.link();
    ReplyRecord reply;
    link.ReadBlockData(Frame::build(CmdReadEdidData.group, CmdReadEdidData.command, source, 0, 0, 0), reply);
    if (reply.done) {
        m_shell.ShowStatus(Panel::Status, QStringLiteral("Done"));
        edid = link.ReceivedData;
    }
    flags.CommandReady = true;
    m_shell.ShowStatus(Panel::Message, QString());
    return reply.done;
}

// Order: a selected source, a non-empty table, the other EDID from a file or the matrix, the
// compare, then a fresh grid, the cell marks, the decoded marks and the summary.
void EdidPage::btnCompareEDIDClick()
{
    const int index = cbCompareEDID->currentIndex();
    if (index <= 0) {
        m_shell.ShowStatus(Panel::Message, QStringLiteral("Select list item first"));
        return;
    }
    QByteArray table;
    if (!GridToEdid(table)) {
        m_shell.ShowStatus(Panel::Message, QStringLiteral("EDID Content empty"));
        return;
    }
    QByteArray other;
    QString name = cbCompareEDID->currentText();
    if (index == CompareFile) {
        const QString file = m_shell.prompts().openFileName(QStringLiteral("Compare"),
                                                            QStringLiteral("Binary file(*.bin)|*.bin"),
                                                            m_shell.programFolder());
        // A cancelled dialog returns without any message.
        if (file.isEmpty())
            return;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) {
            m_shell.prompts().error(QStringLiteral("Cannot open file \"%1\". %2").arg(file, f.errorString()));
            return;
        }
        // Asks for one byte past the limit: getting that byte means the file is too big, and no
        // more is read. An empty file passes and is compared as zero bytes.
        other = f.read(LargestEdid + 1);
        if (other.size() > LargestEdid) {
            m_shell.prompts().error(QStringLiteral("\"%1\" is larger than an EDID can be.").arg(file));
            return;
        }
        name = file;
    } else {
        // Example: index 4 gives 0xF004; index 10, the second user memory, gives 0xF000 + 2 ×
        // 0x100 = 0xF200.
        const quint16 source = index >= CompareUser1 ? quint16(TargetBase + (index - CompareUser1 + 1) * TargetUserStep)
                                                     : quint16(TargetBase + index);
        if (!readForCompare(source, other))
            return;
    }
    const EdidComparison comparison = compareEdids(table, other);
    // showGrid resets every background and redraws the decoded view without marks, so the marks
    // must come after it.
    showGrid(); // plain cells again, then this compare's marks
    markDifferingCells(comparison.differingBytes);
    showDecoded(&comparison, name);
    // Three cases. Equal gives "Same as …". Unequal with no differing offsets reports the other
    // source's size. Otherwise the number of differing bytes is given.
    QString summary;
    if (comparison.equal())
        summary = QStringLiteral("Same as %1").arg(name);
    else if (comparison.differingBytes.isEmpty())
        summary = QStringLiteral("%1 holds %2 bytes").arg(name).arg(comparison.sizeB);
    else
        summary = QStringLiteral("%1 bytes differ from %2").arg(comparison.differingBytes.size()).arg(name);
    // Adds the other size only after a byte count, when the sizes differ. For example: "3 bytes
    // differ from Output 2 (256 bytes)".
    if (!comparison.equal() && comparison.sizeA != comparison.sizeB && !comparison.differingBytes.isEmpty())
        summary += QStringLiteral(" (%1 bytes)").arg(comparison.sizeB);
    lblCompareEDID->setText(summary);
    // The tooltip carries the whole name, which helps with long file paths.
    lblCompareEDID->setToolTip(name);
}
