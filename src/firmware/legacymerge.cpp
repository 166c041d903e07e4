/*
 * Builds a legacy ".fw" from one image file per processor slot. merge goes through the slots in
 * slot-number order and skips an empty path. A missing or unreadable file is reported to the pane
 * and passed over, and the merge goes on. Otherwise it rewrites the version fields with the bytes
 * it uses, appends one block (eight for a card slot) and adds to the file-name suffix. If any
 * block was made, it picks a folder, builds the upper-cased name, asks before overwriting, and
 * writes the file through writeWholeFile.
 */
#include "legacymerge.h"

#include "merge.h"
#include "messagepane.h"
#include "prompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace LegacyMerge {

namespace {

// What the messages and the file name call each slot.
struct SlotWords {
    const char *kind; // "Main MCU" firmware file / firmware: / firmware merged
    const char *name; // appended to the file name
};
// Indexed by slot number, so the entries must follow LegacyFw::Slot.
constexpr SlotWords Words[LegacyFw::SlotCount] = {
    {"Main MCU", " main"}, {"Slave MCU", " slave"}, {"IRMX MCU", " irmx"},
    {"Panel MCU", " panel"}, {"IDIR MCU", " idir"}, {"Input Card MCU", " inputcard"},
    {"Output Card MCU", " outputcard"},
};

QString version(quint8 v1, quint8 v2)
{
    // Ver2 is padded to two digits: 2 and 5 give "2.05", while 2 and 120 give "2.120".
    return QStringLiteral("%1.%2").arg(v1).arg(v2, 2, 10, QLatin1Char('0'));
}

} // namespace

quint8 versionByte(const QString &field)
{
    bool ok = false;
    // A decimal point makes the number fail: "1.5" does not parse and gives 0.
    const int v = field.left(3).toInt(&ok);
    // "-12" parses to -12, which also falls back to 0.
    if (!ok || v < 0)
        return 0;
    return quint8(qMin(v, 255));
}

Outcome merge(Fields &f, Prompts &prompts, MessagePane &pane)
{
    Outcome out;
    QByteArray file;
    QString nameText;
    for (int slot = 0; slot < LegacyFw::SlotCount; ++slot) {
        SlotFields &s = f.bySlot[size_t(slot)];
        // The trimmed path is written back, so the caller sees what was used.
        s.path = s.path.trimmed();
        if (s.path.isEmpty())
            continue;
        const QString kind = QLatin1String(Words[slot].kind);
        if (!QFileInfo(s.path).isFile()) {
            pane.addLine(kind + QStringLiteral(" firmware file: ") + s.path + QStringLiteral(" does not exist"));
            continue;
        }
        const quint8 v1 = versionByte(s.ver1);
        const quint8 v2 = versionByte(s.ver2);
        // Written back so the fields show the byte that went into the header, e.g. "300" becomes
        // "255".
        s.ver1 = QString::number(v1);
        s.ver2 = QString::number(v2);
        QFile in(s.path);
        if (!in.open(QIODevice::ReadOnly)) {
            pane.addLine(kind + QStringLiteral(" firmware file: ") + s.path + QStringLiteral(" cannot be read: ")
                         + in.errorString());
            continue;
        }
        // An empty file is not refused; it yields a block with image length 0.
        const QByteArray image = in.readAll();
        if (LegacyFw::isCardSlot(slot)) {
            // The same image goes to every card of the row.
            const bool output = slot == LegacyFw::OutputCard;
            // Cards are numbered 1 to 8, and each block carries its number in p2.
            for (int card = 1; card <= LegacyFw::CardCount; ++card) {
                const QString who = kind + QString::number(card);
                pane.addLine(who + (output ? QStringLiteral(" firmware:: ") : QStringLiteral(" firmware: ")) + s.path
                             + QStringLiteral(" loaded"));
                file += LegacyFw::makeBlock(slot, card, v1, v2, image);
                pane.addLine(who + QStringLiteral(" firmware merged, ver") + version(v1, v2));
            }
        } else {
            pane.addLine(kind + QStringLiteral(" firmware: ") + s.path
                         + QStringLiteral(" loaded"));
            file += LegacyFw::makeBlock(slot, 0, v1, v2, image);
            pane.addLine(kind + QStringLiteral(" firmware merged, ver") + version(v1, v2));
        }
        // The suffix is added once per slot, even for the eight card blocks. For example, main
        // with MCU&PCB text "A1" and versions 1 and 5 adds " main(A1)1.05".
        nameText += QLatin1String(Words[slot].name);
        if (!s.mcuPcb.isEmpty())
            nameText += QLatin1Char('(') + s.mcuPcb + QLatin1Char(')');
        nameText += version(v1, v2);
    }
    // With no block built, there is no file, no prompt and no message, and the status stays
    // NothingMerged.
    if (file.isEmpty())
        return out;

    QString folder = f.programFolder;
    // The first slot that has a folder wins; the program folder is used only when none has one.
    for (const SlotFields &s : f.bySlot)
        if (!s.folder.isEmpty()) {
            folder = s.folder;
            break;
        }
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QString name = f.productName.isEmpty() ? QStringLiteral("MergedFW") : f.productName;
    name += nameText;
    if (!f.dateStamp.isEmpty())
        name += QLatin1Char(' ') + f.dateStamp;
    name += QStringLiteral(".fw");
    // The name is upper-cased; the folder keeps its case, or on a file system
    // that minds case the file would land in a folder that is not there.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    // Only the name is upper-cased; the folder part keeps its case.
    out.path = folder + name.toUpper();
    if (QFileInfo::exists(out.path)
        && !prompts.confirm(QStringLiteral("Firmware file: ") + out.path + QStringLiteral(" exists, overwrite it?"))) {
        pane.addLine(QStringLiteral("Save canceled"));
        out.status = Outcome::Cancelled;
        return out;
    }
    // On failure the message goes to the pane and the status becomes Failed.
    const QString why = writeWholeFile(out.path, file);
    if (!why.isEmpty()) {
        pane.addLine(QStringLiteral("Firmware file: ") + out.path + QStringLiteral(" could not be written: ") + why);
        out.status = Outcome::Failed;
        return out;
    }
    pane.addLine(QString());
    pane.addLine(QStringLiteral("Firmware merged complete, save to file: \r\n") + out.path);
    out.status = Outcome::Saved;
    return out;
}

} // namespace LegacyMerge
