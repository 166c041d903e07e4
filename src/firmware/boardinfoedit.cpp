/*
 * Moves board-information values between a BoardNode's record and the window-free BoardForm, in
 * both directions. showNode reads a node's record into list positions and texts, adding the MCU
 * type, PCB type and quantity of its processor and board ancestors, and renames the node's
 * caption. applyForm writes a form back into the record, checks each text field, reports errors
 * through Prompts, then notifies the views with touch. The small index helpers convert between
 * list positions and record bytes, so position 0 ("Select") and a not-set byte map onto each
 * other.
 */
#include "boardinfoedit.h"

#include "boardtree.h"
#include "bytes.h"
#include "partformat.h"
#include "prompts.h"
#include "specialcode.h"
#include "textutil.h"

// Level 0 is a board, 1 a processor and 2 an item; the item fields are enabled only at exactly
// level 2, and a deeper level gets the name alone.
BoardFormEnable formEnableFor(int level)
{
    BoardFormEnable e;
    e.name = true;
    e.includeBI = level == 2;
    e.pcbType = level == 0;
    e.quantity = level == 0;
    e.mcuType = level == 1;
    e.solution = e.pcbVersion = e.overwriteSC = e.specialCode = e.verRange = e.firmware = level == 2;
    return e;
}

bool overwriteScEnabled(int level, bool includeBI)
{
    return level == 2 && !includeBI;
}

// Maps 'A'..'Z' to list positions 1..26, e.g. 'C' (67) gives 3; any other byte, including the
// not-set 0, gives 0.
int letterIndex(quint8 code)
{
    return code >= 'A' && code <= 'Z' ? code - 'A' + 1 : 0;
}

// Inverse of letterIndex: 3 gives 'C'; 0 or anything past 26 gives 0, the not-set version.
quint8 letterCode(int index)
{
    return index >= 1 && index <= BoardForm::LetterItems ? quint8('A' + index - 1) : 0;
}

namespace {

// PCB Type lists "0".."32" after "Select", so value 5 sits at position 6; 33 and above, including
// not-set 255, show position 0.
int pcbTypeIndex(quint8 v)
{
    return v < BoardForm::PCBTypeItems ? v + 1 : 0;
}

// For lists that start at "1": value 7 is position 7, while 0 and values past items show "Select".
int oneBasedIndex(quint8 v, int items)
{
    return v >= 1 && v <= items ? v : 0;
}

// Not set shows blank; otherwise zero-padded to width, so a Ver2 of 5 shows as "05".
QString verText(quint8 v, int width)
{
    if (v == NotSet::Ver)
        return {};
    return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0'));
}

// Decimal 0..255 from the version fields; anything else is a value error (a
// wider number would be cut to 8 bits and stored wrong).
bool parseVer(const QString &text, quint8 *out)
{
    // toInt accepts a sign, so "-1" parses but fails the range check, as does "256"; out is
    // written only on success.
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < 0 || v > 255)
        return false;
    *out = quint8(v);
    return true;
}

} // namespace

BoardForm showNode(BoardTree &tree, BoardNode *node)
{
    BoardForm f;
    if (!node)
        return f;
    const BoardNodeData &d = node->data;
    f.name = d.nameText();
    // Showing refreshes the caption from the stored name, and applyForm's duplicate-name check
    // compares against these captions.
    tree.setCaption(node, f.name);
    switch (node->level()) {
    case 0:
        f.pcbType = pcbTypeIndex(d.PCBType);
        f.quantity = oneBasedIndex(d.Quantity, BoardForm::QuantityItems);
        break;
    case 1:
        f.mcuType = oneBasedIndex(d.MCUType, BoardForm::MCUTypeItems);
        // A processor shows its board's PCB type and quantity, taken from the parent;
        // formEnableFor keeps those controls disabled at level 1.
        f.pcbType = pcbTypeIndex(node->parent->data.PCBType);
        f.quantity = oneBasedIndex(node->parent->data.Quantity, BoardForm::QuantityItems);
        break;
    // Every level from 2 up lands here and shows its own record; the processor and board above are
    // each checked for null before use.
    default: {
        f.solution = d.Solution == NotSet::Solution ? QString() : TextUtil::hex2(d.Solution);
        f.pcbVersion = letterIndex(d.PCBVersion);
        f.verFrom = letterIndex(d.PCB_Ver_From);
        f.verTo = letterIndex(d.PCB_Ver_To);
        f.overwriteSC = d.OverwriteSC != 0;
        f.includeBI = d.IncludeBI != 0;
        f.specialCode = SpecialCodeToText(d.SpecialCode);
        f.defaultFW = d.DefaultFW != 0;
        f.fwFile = d.FWFile;
        f.ver1 = verText(d.Ver1, 1);
        f.ver2 = verText(d.Ver2, 2);
        const BoardNode *processor = node->parent;
        const BoardNode *board = processor ? processor->parent : nullptr;
        if (processor)
            f.mcuType = oneBasedIndex(processor->data.MCUType, BoardForm::MCUTypeItems);
        if (board) {
            f.pcbType = pcbTypeIndex(board->data.PCBType);
            f.quantity = oneBasedIndex(board->data.Quantity, BoardForm::QuantityItems);
        }
        break;
    }
    }
    return f;
}

bool applyForm(BoardTree &tree, BoardNode *node, const BoardForm &f, Prompts &prompts)
{
    if (!node)
        return false;
    bool focusName = false;
    BoardNodeData &d = node->data;
    // IncludeBI is stored before any check, so it is kept even when the name is rejected.
    d.IncludeBI = f.includeBI ? 1 : 0;

    bool nameTaken = false;
    // Only board names must be unique, compared case-insensitively against the other boards'
    // captions.
    if (node->level() == 0) {
        for (int i = 0; i < tree.topLevelCount(); ++i) {
            const BoardNode *other = tree.topLevel(i);
            if (other != node && other->caption.compare(f.name, Qt::CaseInsensitive) == 0) {
                nameTaken = true;
                break;
            }
        }
    }
    // A taken name leaves the stored name unchanged, and an empty one clears it; both ask for the
    // focus, and the remaining fields are still applied.
    if (nameTaken) {
        prompts.error(QStringLiteral("Board name [") + f.name + QStringLiteral("] exists, please change."));
        focusName = true;
    } else if (f.name.isEmpty()) {
        prompts.error(QStringLiteral("Please input Name."));
        focusName = true;
        d.name.clear();
    } else {
        // Cut to 31 characters and converted with toLatin1, so a character outside Latin-1 is
        // stored as '?'.
        d.name = Bytes::bytes8(f.name.left(BoardForm::NameMaxLength));
    }

    // Position 0 stores not set; PCB type position 6 stores 5, while MCU type and quantity store
    // the position itself.
    d.PCBType = f.pcbType > 0 ? quint8(f.pcbType - 1) : NotSet::PCBType;
    d.MCUType = f.mcuType > 0 ? quint8(f.mcuType) : NotSet::MCUType;
    d.Quantity = f.quantity > 0 ? quint8(f.quantity) : NotSet::Quantity;

    // Solution is hex text: "1F" stores 31; a bad or over-255 value stores not set and reports an
    // error.
    if (f.solution.isEmpty()) {
        d.Solution = NotSet::Solution;
    } else {
        bool ok = false;
        const int v = f.solution.toInt(&ok, 16);
        if (ok && v >= 0 && v <= 255) {
            d.Solution = quint8(v);
        } else {
            d.Solution = NotSet::Solution;
            prompts.error(QStringLiteral("Board information [Solution] value error."));
        }
    }

    d.PCBVersion = letterCode(f.pcbVersion);
    d.PCB_Ver_From = letterCode(f.verFrom);
    d.PCB_Ver_To = letterCode(f.verTo);
    d.OverwriteSC = f.overwriteSC ? 1 : 0;

    // Cleared first, so an empty or invalid text leaves no special code rather than the old one or
    // the new-node 0000.
    d.SpecialCode.clear();
    if (!f.specialCode.isEmpty()) {
        QByteArray code;
        // More codes than the entry's length byte can carry would corrupt the block.
        if (SpecialCodeFromText(f.specialCode, &code) < 0 || code.size() > MaxSpecialCodeBytes)
            prompts.error(QStringLiteral("Board information [Special Code] value error."));
        else
            d.SpecialCode = code;
    }

    d.DefaultFW = f.defaultFW ? 1 : 0;
    d.FWFile = f.fwFile;

    // References bind each text to its record field so Ver1 and Ver2 share one check; parseVer
    // leaves the field untouched on failure, so the loop resets it explicitly.
    const struct {
        const QString &text;
        quint8 &field;
        const char *label;
    } vers[] = {{f.ver1, d.Ver1, "Ver1"}, {f.ver2, d.Ver2, "Ver2"}};
    for (const auto &v : vers) {
        if (v.text.isEmpty()) {
            v.field = NotSet::Ver;
        } else if (!parseVer(v.text, &v.field)) {
            v.field = NotSet::Ver;
            prompts.error(QStringLiteral("FW version [%1] value error.").arg(QLatin1String(v.label)));
        }
    }

    // Counted over all boards after this node's PCB type is stored, so a second main board is
    // reported but still kept.
    int mainBoards = 0;
    for (int i = 0; i < tree.topLevelCount(); ++i)
        if (tree.topLevel(i)->data.PCBType == PartLayout::MainBoardType)
            ++mainBoards;
    if (mainBoards > 1)
        prompts.information(QStringLiteral("Only one main board is allowed in the list, please check."));

    tree.touch(node);
    return focusName;
}
