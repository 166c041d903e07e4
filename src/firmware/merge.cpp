/*
 * Turns the board tree into a ".fw2" package. The tree has three levels: board, processor and
 * item, and only items (level 2) become parts. MergePackage runs ValidateMergeTree, has
 * assemblePackage build the part bytes, names the file and confirms any overwrite.
 * RebuildMainBoardList then gives every main-board part a block listing each checked board, and
 * writeWholeFile saves the result. assemblePackage copies the board and processor types into each
 * item and touches it, so the tree changes even when a later step fails.
 */
#include "merge.h"

#include "bifformat.h"
#include "boardinfoblock.h"
#include "boardtree.h"
#include "messagepane.h"
#include "package.h"
#include "partformat.h"
#include "prompts.h"
#include "textutil.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <limits>

namespace {

const QString Arrow = QStringLiteral(" -> ");

// Captions from the root down, e.g. board "B", processor "P" and item "I" give "B -> P -> I".
QString nodePath(const BoardNode *node)
{
    QStringList parts;
    for (const BoardNode *n = node; n; n = n->parent)
        parts.prepend(n->caption);
    return parts.join(Arrow);
}

// A node without a name is incomplete at any level. At item level, versions are required only when
// an FW file is named.
bool complete(const BoardNode *node)
{
    const BoardNodeData &d = node->data;
    if (d.name.isEmpty())
        return false;
    switch (node->level()) {
    case 0:
        return d.PCBType != NotSet::PCBType && d.Quantity != NotSet::Quantity;
    case 1:
        return d.MCUType != NotSet::MCUType;
    default:
        if (d.Solution == NotSet::Solution || d.PCBVersion == NotSet::Version
            || d.PCB_Ver_From == NotSet::Version || d.PCB_Ver_To == NotSet::Version)
            return false;
        return d.FWFile.isEmpty() || (d.Ver1 != NotSet::Ver && d.Ver2 != NotSet::Ver);
    }
}

// ok stays false. A node, when one is given, is selected in the tree.
MergeValidation refuse(BoardTree &tree, BoardNode *node, bool focusFwFile = false)
{
    MergeValidation v;
    v.node = node;
    v.focusFwFile = focusFwFile;
    if (node)
        tree.select(node);
    return v;
}

// Items that go into the package: checked, of a checked board.
bool merged(const BoardNode *node)
{
    // The processor's own checked state is not consulted.
    return node->level() == 2 && node->checked && node->board()->checked;
}


} // namespace

MergeValidation ValidateMergeTree(BoardTree &tree, Prompts &prompts)
{
    // An empty tree is refused with no message and no node.
    if (tree.isEmpty())
        return refuse(tree, nullptr);

    int mainBoards = 0;
    // Main boards are counted whether they are checked or not.
    for (int i = 0; i < tree.topLevelCount(); ++i)
        if (tree.topLevel(i)->data.PCBType == PartLayout::MainBoardType)
            ++mainBoards;
    if (mainBoards > 1) {
        prompts.information(QStringLiteral("Only one main board is allowed in the list, please check."));
        return refuse(tree, nullptr);
    }

    const QList<BoardNode *> all = tree.nodes();
    bool anyChecked = false;
    // A checked board or processor also counts as a selection here.
    for (const BoardNode *n : all)
        anyChecked = anyChecked || n->checked;
    if (!anyChecked) {
        prompts.information(QStringLiteral("No item selected."));
        return refuse(tree, nullptr);
    }

    // Completeness is required of every node, checked or not.
    for (BoardNode *n : all) {
        if (!complete(n)) {
            MergeValidation v = refuse(tree, n);
            prompts.information(QStringLiteral("Setting of item [") + nodePath(n)
                                + QStringLiteral("] not complete, please check."));
            return v;
        }
    }

    // Display order puts every board's items after it, so going board by board
    // follows the order in which each board's first checked item comes.
    for (int i = 0; i < tree.topLevelCount(); ++i) {
        BoardNode *board = tree.topLevel(i);
        if (!board->checked)
            continue;
        int defaults = 0;
        // Only checked items count: two checked items with DefaultFW on one board refuse that
        // board.
        for (const auto &processor : board->children)
            for (const auto &item : processor->children)
                if (item->checked && item->data.DefaultFW)
                    ++defaults;
        if (defaults > 1) {
            MergeValidation v = refuse(tree, board);
            prompts.information(QStringLiteral("Item [") + board->caption
                                + QStringLiteral("] more than 1 default firmware has been set"));
            return v;
        }
    }

    // Every item, including unchecked items and items of unchecked boards, needs an existing file.
    // focusFwFile is set so the field can take the focus.
    for (BoardNode *n : all) {
        if (n->level() != 2)
            continue;
        if (!QFileInfo(n->data.FWFile).isFile()) {
            MergeValidation v = refuse(tree, n, true);
            prompts.information(QStringLiteral("Item [") + nodePath(n)
                                + QStringLiteral("] FW file does not exist, please check."));
            return v;
        }
    }

    MergeValidation ok;
    ok.ok = true;
    return ok;
}

QString partLabel(const BoardNodeData &item)
{
    // Ver2 is padded to two digits: 5 becomes "05", while 123 stays "123".
    return item.nameText() + QLatin1Char('_') + TextUtil::versionLetter(item.PCB_Ver_From) + TextUtil::versionLetter(item.PCB_Ver_To)
        + QLatin1Char('_') + QString::number(item.Ver1) + QLatin1Char('.')
        + QStringLiteral("%1").arg(item.Ver2, 2, 10, QLatin1Char('0'));
}

QString mergeFileName(const QString &folder, const QStringList &labels, const QDate &date,
                      const QString &shortDateFormat)
{
    const QString format = shortDateFormat.isEmpty()
        ? QLocale::system().dateFormat(QLocale::ShortFormat)
        : shortDateFormat;
    QString name = folder;
    // label is a copy, so replacing characters does not touch the caller's list.
    for (QString label : labels) {
        // A name is the user's text: a path separator in it must not lead the
        // package into another folder.
        label.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
        name += label + QLatin1Char(' ');
    }
    // Slashes in the date become dashes, so the date adds no folder levels to the path.
    name += date.toString(format).replace(QLatin1Char('/'), QLatin1Char('-'));
    name += QStringLiteral(".fw2");
    return name;
}

AssembledPackage assemblePackage(BoardTree &tree, MessagePane *pane)
{
    AssembledPackage out;
    const QList<BoardNode *> all = tree.nodes();
    // One allocation for the whole package instead of repeated growth.
    qsizetype expected = 0;
    for (const BoardNode *item : all)
        if (merged(item))
            expected += partBlockSize(2 + BoardInfoBlock::BoardEntryFixedSize + item->data.name.size() + 1
                                          + BoardInfoBlock::EntryHeaderSize + item->data.SpecialCode.size(),
                                      QFileInfo(item->data.FWFile).size());
    out.bytes.reserve(expected);
    for (BoardNode *item : all) {
        if (!merged(item))
            continue;
        // The returned package keeps the bytes and labels gathered so far, including this item's
        // label.
        auto fail = [&](const QString &text) {
            out.ok = false;
            out.failedNode = item;
            out.error = QStringLiteral("Item [") + nodePath(item) + QStringLiteral("] ") + text;
            return out;
        };
        BoardNodeData &d = item->data;
        const BoardNode *processor = item->parent;
        const BoardNode *board = processor->parent;
        const QString label = partLabel(d);
        // The label is added before any check can fail, so MergePackage's part count includes a
        // failed item.
        out.labels << label;
        // These types are written into the item itself, and touch reports the change to the tree.
        d.PCBType = board->data.PCBType;
        d.Quantity = board->data.Quantity;
        d.MCUType = processor->data.MCUType;
        tree.touch(item);

        // The length limits are checked before the file is read.
        if (!canEncodeBoardEntry(d.name) || !canEncodeSpecialCode(d.SpecialCode))
            return fail(QStringLiteral("name or special code too long, please check."));
        PartSource part;
        QFile file(d.FWFile);
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("FW file cannot be read (%1), please check.").arg(file.errorString()));
        // Files above the quint32 range are refused before reading.
        if (file.size() > qint64(std::numeric_limits<quint32>::max()))
            return fail(QStringLiteral("FW file is larger than a part can carry, please check."));
        part.image = file.readAll();
        // A short read counts as a read failure.
        if (part.image.size() != file.size())
            return fail(QStringLiteral("FW file cannot be read (%1), please check.").arg(file.errorString()));
        part.record = partRecordFor(tree, item);
        part.base = baseDataFor(item);
        part.block = boardInfoBlockFor(item);
        out.bytes += writePartBlock(part);
        if (pane)
            pane->addLine(QStringLiteral("Firmware part: [") + label + QStringLiteral("] merged"));
    }
    return out;
}

RebuiltPackage RebuildMainBoardList(const QByteArray &package, const BoardTree &tree)
{
    RebuiltPackage out;
    struct Span {
        qsizetype offset;
        qsizetype size;
        bool main;
        qsizetype blockLength;
    };
    QList<Span> spans;
    const PackagePart *firstMain = nullptr;
    PackagePart mainPart;
    // The callback returns true, so the walk goes through every part.
    const PackageRead walk = walkPackage(package, [&](int, const PackagePart &p) {
        const bool isMain = p.base.PCBType == PartLayout::MainBoardType;
        spans << Span{p.offset, p.size, isMain, p.base.blockLength};
        if (isMain && !firstMain) {
            // The first main part is copied, so it outlives the callback.
            mainPart = p;
            firstMain = &mainPart;
        }
        return true;
    });
    if (!walk.ok) {
        out.ok = false;
        out.error = unreadablePackageText(walk);
        return out;
    }
    if (!firstMain) {
        out.bytes = package; // shared, not copied
        return out;
    }

    // The special code and version come from the first main part only, and every main part gets
    // that same block.
    const BoardInfoParse mainBlock = ParseBoardInfoBlock(mainPart.block, 1);
    QList<BoardEntry> boards;
    for (int i = 0; i < tree.topLevelCount(); ++i) {
        const BoardNode *b = tree.topLevel(i);
        // Only checked boards are listed, in top-level order.
        if (b->checked)
            boards << BoardEntry{b->data.PCBType, b->data.Quantity, b->data.name};
    }
    const QByteArray block = buildBoardInfoBlock(boards, mainBlock.specialCode, mainBlock.version);
    if (block.size() > BoardInfoBlock::MaxBlockLength) {
        out.ok = false;
        out.error = QStringLiteral("The main board's list of %1 boards does not fit its board information.")
                        .arg(boards.size());
        return out;
    }

    using namespace PartLayout;
    qsizetype total = 0;
    // Each main part loses its old block length and gains the new block's size; other parts keep
    // their size.
    for (const Span &s : spans)
        total += s.main ? s.size - s.blockLength + block.size() : s.size;
    out.bytes.reserve(total);
    for (const Span &s : spans) {
        const QByteArrayView part = QByteArrayView(package).sliced(s.offset, s.size);
        // The header and record are copied unchanged.
        const qsizetype fixed = HeaderSize + RecordSize;
        out.bytes.append(part.first(fixed));
        // rest is where the image starts inside the part.
        qsizetype rest = fixed + BaseDataSize + s.blockLength;
        if (s.main) {
            BaseData base = BaseData::decode(part.sliced(fixed, BaseDataSize));
            base.blockLength = quint16(block.size());
            out.bytes.append(base.encode());
            out.bytes.append(block);
        } else {
            out.bytes.append(part.sliced(fixed, BaseDataSize + s.blockLength));
        }
        // The image is copied as it stands (still scrambled); the trailer is written afresh.
        out.bytes.append(part.sliced(rest, s.size - rest - TrailerSize));
        out.bytes.append(QByteArray(TrailerSize, TrailerByte));
    }
    return out;
}

QString writeWholeFile(const QString &path, QByteArrayView bytes)
{
    // QSaveFile writes elsewhere first; commit replaces the target, and cancelWriting throws the
    // new data away.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return why;
    }
    if (!file.commit())
        return file.errorString();
    // An empty text means success.
    return {};
}

MergeOutcome MergePackage(BoardTree &tree, Prompts &prompts, MessagePane &pane,
                          const MergeOptions &options)
{
    MergeOutcome out;
    // A refusal leaves the status at Refused.
    out.validation = ValidateMergeTree(tree, prompts);
    if (!out.validation.ok)
        return out;

    AssembledPackage package = assemblePackage(tree, &pane);
    // parts counts labels, so it is set even when assembly fails.
    out.parts = int(package.labels.size());
    if (!package.ok) {
        out.status = MergeOutcome::Failed;
        if (package.failedNode)
            tree.select(package.failedNode);
        prompts.information(package.error);
        return out;
    }
    // No labels means no checked item on any checked board.
    if (package.labels.isEmpty()) {
        out.status = MergeOutcome::NothingMerged;
        prompts.information(QStringLiteral("No firmware merged, please check."));
        return out;
    }

    const QDate date = options.date.isValid() ? options.date : QDate::currentDate();
    out.path = mergeFileName(options.programFolder, package.labels, date, options.shortDateFormat);
    if (QFileInfo::exists(out.path)
        && !prompts.confirm(QStringLiteral("File\r\n") + out.path + QStringLiteral("\r\n")
                            + QStringLiteral("exists, overwrite it?"))) {
        out.status = MergeOutcome::Cancelled;
        pane.addLine(QStringLiteral("Firmware saving cancelled"));
        return out;
    }

    // The rebuild runs only after the overwrite was confirmed. Clearing drops the assembled bytes,
    // unless the rebuilt package still shares them.
    RebuiltPackage rebuilt = RebuildMainBoardList(package.bytes, tree);
    package.bytes.clear();
    // A rebuild error takes the same path as a write error.
    QString why = rebuilt.ok ? writeWholeFile(out.path, rebuilt.bytes) : rebuilt.error;
    if (!why.isEmpty()) {
        out.status = MergeOutcome::Failed;
        pane.addLine(QStringLiteral("Firmware saving failed: ") + why);
        prompts.error(QStringLiteral("Firmware could not be saved to:\r\n") + out.path
                      + QStringLiteral("\r\n") + why);
        return out;
    }
    out.status = MergeOutcome::Saved;
    pane.addLine(QStringLiteral("Firmware saved to:\r\n") + out.path);
    return out;
}
