/*
 * Turns a decoded EdidInfo into a flat list of labelled fields, each with a depth and a key unique
 * within one EDID, and builds on that list both a text report and a comparison of two EDIDs.
 * FieldList derives each key from the block and field most recently opened, so calls must come in
 * order: block() before that block's fields, group() before its items. edidFields walks the blocks
 * in stored order, handing the base block to baseFields and each decoded CTA block to ctaFields,
 * and decides which block shows the preferred timing. compareEdids decodes both byte arrays,
 * matches fields by key and keeps those whose values differ or that exist on one side only;
 * comparisonReport prints the result.
 */
#include "edidreport.h"

#include "edidcta.h"

#include <QHash>
#include <algorithm>
#include <QSet>

namespace {

// Past 32 differing offsets, the comparison line gives only a count of the rest.
constexpr int ListedOffsets = 32; // differing offsets printed before "and n more"

// Collects fields for one EDID; m_parent is the key of the open block and m_child the label of the
// open depth-1 field, and both feed the keys of later fields and items.
class FieldList {
public:
    // key: "Block 1", the same whatever kind of block it is.
    void block(const QString &key, const QString &label, const QString &value)
    {
        m_parent = key;
        // Clearing the child means an item added before any field of the new block is not filed
        // under the previous block's group.
        m_child.clear();
        add(0, label, value, key);
    }
    void field(const QString &label, const QString &value)
    {
        m_child = label;
        add(1, label, value);
    }
    // A field that has items below it (a data block).
    void group(const QString &label, const QString &value = QString()) { field(label, value); }
    void item(const QString &label, const QString &value) { add(2, label, value); }

    // m_seen is not reset here, so one FieldList serves one EDID.
    QList<EdidField> take() { return std::move(m_fields); }

private:
    void add(int depth, const QString &label, const QString &value, const QString &blockKey = QString())
    {
        // Example: after block("Block 1") and group("Audio data block"), item("Linear PCM") gets
        // key "Block 1/Audio data block/Linear PCM"; a depth-1 field gets "Block 1/label", and a
        // block line uses the block key alone.
        QString key = depth == 0 ? blockKey
                                 : (depth == 1 ? m_parent + QLatin1Char('/') + label
                                               : m_parent + QLatin1Char('/') + m_child + QLatin1Char('/') + label);
        // Two fields of one name (two timings, two PCM formats) stay apart.
        const int seen = m_seen[key]++;
        if (seen > 0)
            key += QStringLiteral("#%1").arg(seen + 1);
        m_fields << EdidField{key, label, value, depth};
    }

    QList<EdidField> m_fields;
    QHash<QString, int> m_seen;
    QString m_parent;
    QString m_child;
};

QString checksumText(const EdidBlockInfo &b)
{
    return b.checksumValid ? QStringLiteral("checksum valid") : QStringLiteral("checksum invalid");
}

QString madeText(const EdidInfo &info)
{
    // The week is only shown for a year of manufacture that has one; otherwise the value is the
    // year alone.
    if (info.modelYear || info.week == 0)
        return QString::number(info.year);
    return QStringLiteral("week %1 of %2").arg(info.week).arg(info.year);
}

QString rangeText(const EdidRangeLimits &r)
{
    QString text = QStringLiteral("%1-%2 Hz vertical, %3-%4 kHz horizontal")
                       .arg(r.minVHz)
                       .arg(r.maxVHz)
                       .arg(r.minHKHz)
                       .arg(r.maxHKHz);
    if (r.maxPixelClockMHz > 0)
        text += QStringLiteral(", pixel clock up to %1 MHz").arg(r.maxPixelClockMHz);
    return text;
}

QString extensionName(quint8 tag)
{
    switch (tag) {
    case CtaTag:
        return QStringLiteral("CTA-861 extension");
    case 0x10:
        return QStringLiteral("video timing extension");
    case 0x40:
        return QStringLiteral("display information extension");
    case 0x50:
        return QStringLiteral("localized string extension");
    case 0x70:
        return QStringLiteral("DisplayID extension");
    case 0xF0:
        return QStringLiteral("block map");
    case 0xFF:
        return QStringLiteral("manufacturer's extension");
    default:
        // Tags without a known name are shown by their hex value.
        return QStringLiteral("extension 0x%1").arg(tag, 2, 16, QLatin1Char('0')).toUpper();
    }
}

void baseFields(const EdidInfo &info, FieldList &out)
{
    // The header line appears only when the header is bad; the other fields are still listed.
    if (!info.headerValid)
        out.field(QStringLiteral("Header"), QStringLiteral("not an EDID header"));
    out.field(QStringLiteral("Manufacturer"), info.manufacturer);
    // Example: product code 6699 reads "6699 (0x1A2B)".
    out.field(QStringLiteral("Product code"),
              QStringLiteral("%1 (0x%2)")
                  .arg(info.productCode)
                  .arg(QStringLiteral("%1").arg(info.productCode, 4, 16, QLatin1Char('0')).toUpper()));
    // A zero serial number is left out.
    if (info.serialNumber != 0)
        out.field(QStringLiteral("Serial number"), QString::number(info.serialNumber));
    out.field(info.modelYear ? QStringLiteral("Model year") : QStringLiteral("Made in"), madeText(info));
    out.field(QStringLiteral("EDID version"), QStringLiteral("%1.%2").arg(info.versionMajor).arg(info.versionMinor));
    // The size is shown only when both dimensions are nonzero.
    if (info.hSizeCm && info.vSizeCm)
        out.field(QStringLiteral("Screen size"), QStringLiteral("%1 x %2 cm").arg(info.hSizeCm).arg(info.vSizeCm));
    if (!info.monitorName.isEmpty())
        out.field(QStringLiteral("Monitor name"), info.monitorName);
    if (!info.monitorSerial.isEmpty())
        out.field(QStringLiteral("Monitor serial"), info.monitorSerial);
    if (!info.monitorText.isEmpty())
        out.field(QStringLiteral("Text"), info.monitorText);
    if (info.range.present)
        out.field(QStringLiteral("Range limits"), rangeText(info.range));
    for (int i = 0; i < info.timings.size(); ++i) {
        // Numbering follows the list position, so with a preferred first timing the next one is
        // "Detailed timing 2".
        const bool preferred = i == 0 && info.firstTimingPreferred;
        out.field(preferred ? QStringLiteral("Preferred timing") : QStringLiteral("Detailed timing %1").arg(i + 1),
                  info.timings[i].summary());
    }
}

QString formatCount(qsizetype n)
{
    // Example: 1 gives "1 format", 3 gives "3 formats".
    return n == 1 ? QStringLiteral("1 format") : QStringLiteral("%1 formats").arg(n);
}

void ctaFields(const EdidCtaBlock &cta, bool preferredHere, FieldList &out)
{
    QStringList features;
    if (cta.underscan)
        features << QStringLiteral("underscan");
    if (cta.basicAudio)
        features << QStringLiteral("basic audio");
    if (cta.ycbcr444)
        features << QStringLiteral("YCbCr 4:4:4");
    if (cta.ycbcr422)
        features << QStringLiteral("YCbCr 4:2:2");
    if (!features.isEmpty())
        out.field(QStringLiteral("Supports"), features.join(QStringLiteral(", ")));
    if (!cta.video.isEmpty()) {
        out.group(QStringLiteral("Video data block"), formatCount(cta.video.size()));
        for (const EdidVideoFormat &v : cta.video)
            out.item(QStringLiteral("VIC %1").arg(v.vic),
                     vicText(v.vic).mid(QStringLiteral("VIC %1 ").arg(v.vic).size())
                         + (v.native ? QStringLiteral(" (native)") : QString()));
    }
    if (!cta.audio.isEmpty()) {
        out.group(QStringLiteral("Audio data block"), formatCount(cta.audio.size()));
        for (const EdidAudioFormat &a : cta.audio)
            out.item(audioFormatName(a.format), audioFormatDetail(a));
    }
    // Written for every CTA block, present or not, so a missing HDMI block shows up as a changed
    // value in comparisons.
    out.field(QStringLiteral("HDMI vendor block"),
              cta.hdmiVendorBlock ? (cta.hdmiPhysicalAddress.isEmpty()
                                         ? QStringLiteral("present")
                                         : QStringLiteral("present, physical address ") + cta.hdmiPhysicalAddress)
                                  : QStringLiteral("not present"));
    if (cta.hdmiForumBlock)
        out.field(QStringLiteral("HDMI Forum vendor block"), QStringLiteral("present"));
    for (int i = 0; i < cta.timings.size(); ++i) {
        const bool preferred = preferredHere && i == 0;
        out.field(preferred ? QStringLiteral("Preferred timing") : QStringLiteral("Detailed timing %1").arg(i + 1),
                  cta.timings[i].summary());
    }
}

} // namespace

// For each extension the CTA decode with the same block index is looked up; extensions without one
// get only their block line.
QList<EdidField> edidFields(const EdidInfo &info)
{
    FieldList out;
    // Without a timing of its own the base block leaves the preferred one to
    // the first extension that has one.
    bool preferredTaken = !info.timings.isEmpty();
    for (const EdidBlockInfo &b : info.blocks) {
        if (b.index == 0) {
            out.block(QStringLiteral("Block 0"), QStringLiteral("Block 0 (base EDID)"), checksumText(b));
            baseFields(info, out);
            continue;
        }
        const EdidCtaBlock *cta = nullptr;
        // When several CTA entries share an index, the last one wins.
        for (const EdidCtaBlock &c : info.cta)
            if (c.block == b.index)
                cta = &c;
        QString name = extensionName(b.tag);
        if (cta)
            name += QStringLiteral(", revision %1").arg(cta->revision);
        out.block(QStringLiteral("Block %1").arg(b.index), QStringLiteral("Block %1 (%2)").arg(b.index).arg(name),
                  checksumText(b));
        if (cta) {
            const bool preferredHere = !preferredTaken && !cta->timings.isEmpty();
            preferredTaken = preferredTaken || preferredHere;
            ctaFields(*cta, preferredHere, out);
        }
    }
    if (!info.problems.isEmpty()) {
        // The block value is the problem count; each problem becomes a "Problem" field, keyed
        // "Problems/Problem", "Problems/Problem#2" and so on.
        out.block(QStringLiteral("Problems"), QStringLiteral("Problems"), QString::number(info.problems.size()));
        for (const QString &p : info.problems)
            out.field(QStringLiteral("Problem"), p);
    }
    return out.take();
}

// Example: a depth-2 item prints as four spaces, the label, ": " and the value; an empty value
// leaves the label alone.
QStringList edidReport(const EdidInfo &info)
{
    QStringList lines;
    for (const EdidField &f : edidFields(info))
        lines << QString(f.depth * 2, QLatin1Char(' ')) + f.label
                + (f.value.isEmpty() ? QString() : QStringLiteral(": ") + f.value);
    return lines;
}

EdidComparison compareEdids(const QByteArray &a, const QByteArray &b)
{
    EdidComparison c;
    c.sizeA = int(a.size());
    c.sizeB = int(b.size());
    // Bytes are compared only over the common length; the size difference is kept apart in sizeA
    // and sizeB.
    for (int i = 0; i < std::min(c.sizeA, c.sizeB); ++i)
        if (a[i] != b[i])
            c.differingBytes << i;

    const QList<EdidField> fa = edidFields(decodeEdid(a));
    const QList<EdidField> fb = edidFields(decodeEdid(b));
    // The pointers point into fb, which lives until the function returns.
    QHash<QString, const EdidField *> inB;
    for (const EdidField &f : fb)
        inB.insert(f.key, &f);
    QSet<QString> seen;
    for (const EdidField &f : fa) {
        seen.insert(f.key);
        const EdidField *other = inB.value(f.key);
        // A field only in A gets an empty B value; fields only in B follow after all of A's, in
        // B's order.
        if (!other)
            c.fields << EdidFieldDifference{f.key, f.label, f.value, QString()};
        else if (other->value != f.value)
            c.fields << EdidFieldDifference{f.key, f.label, f.value, other->value};
    }
    for (const EdidField &f : fb)
        if (!seen.contains(f.key))
            c.fields << EdidFieldDifference{f.key, f.label, QString(), f.value};
    return c;
}

QStringList comparisonReport(const EdidComparison &c, const QString &nameA, const QString &nameB)
{
    QStringList lines;
    lines << QStringLiteral("A: %1 (%2 bytes)").arg(nameA).arg(c.sizeA)
          << QStringLiteral("B: %1 (%2 bytes)").arg(nameB).arg(c.sizeB);
    if (c.sizeA != c.sizeB)
        lines << QStringLiteral("Sizes differ: %1 and %2 bytes").arg(c.sizeA).arg(c.sizeB);
    if (!c.differingBytes.isEmpty()) {
        QStringList offsets;
        for (int i = 0; i < c.differingBytes.size() && i < ListedOffsets; ++i)
            offsets << QStringLiteral("0x") + QStringLiteral("%1").arg(c.differingBytes[i], 3, 16, QLatin1Char('0')).toUpper();
        QString line = QStringLiteral("Bytes differing: %1: %2").arg(c.differingBytes.size()).arg(offsets.join(
            QLatin1Char(' ')));
        if (c.differingBytes.size() > ListedOffsets)
            line += QStringLiteral(" and %1 more").arg(c.differingBytes.size() - ListedOffsets);
        lines << line;
    }
    for (const EdidFieldDifference &d : c.fields) {
        QString where = d.key;
        where.replace(QLatin1Char('/'), QStringLiteral(" / "));
        // Example: "Block 1/Audio data block/Linear PCM#2" becomes "Block 1 / Audio data block /
        // Linear PCM (2)".
        const int hash = int(where.lastIndexOf(QLatin1Char('#')));
        if (hash > 0)
            where = where.left(hash) + QStringLiteral(" (") + where.mid(hash + 1) + QLatin1Char(')');
        lines << where + QStringLiteral(": ")
                + (d.a.isEmpty() ? QStringLiteral("(none)") : d.a) + QStringLiteral(" | ")
                + (d.b.isEmpty() ? QStringLiteral("(none)") : d.b);
    }
    // The verdict comes from equal(), which looks only at sizes and differing bytes, not at the
    // field list.
    lines << (c.equal() ? QStringLiteral("EDIDs are equal") : QStringLiteral("EDIDs differ"));
    return lines;
}
