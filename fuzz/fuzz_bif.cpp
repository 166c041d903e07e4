// Board-information files (".bif"): a file that reads is written back to bytes
// that read to the same tree; a damaged file is refused with a message that
// names the record, and the tree keeps what it held.
#include "bifformat.h"
#include "boardtree.h"
#include "fuzzsupport.h"

namespace {

// A tree of one board, one processor and one item, as the editor makes it.
void fillTree(BoardTree &tree)
{
    BoardNode *board = tree.appendNode(nullptr);
    board->data.name = "Main";
    board->data.PCBType = 1;
    board->data.Quantity = 1;
    tree.setCaption(board, board->data.nameText());
    BoardNode *mcu = tree.appendNode(board);
    mcu->data.name = "ARM";
    mcu->data.MCUType = 3;
    tree.setCaption(mcu, mcu->data.nameText());
    BoardNode *item = tree.appendNode(mcu);
    item->data.name = "Main A";
    item->data.Ver1 = 1;
    item->data.Ver2 = 5;
    item->data.SpecialCode = QByteArray("\x00\xA1\x1F\x00", 4);
    tree.setCaption(item, item->data.nameText());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::quietMessages();
    BoardTree tree;
    fillTree(tree);
    const BifWrite before = writeBif(tree);
    FUZZ_PROMISE(before.ok, before.error);

    const BifRead read = readBif(QByteArrayView(data, qsizetype(size)), tree);
    if (!read.ok) {
        FUZZ_PROMISE(read.error.startsWith(QLatin1String("record ")), read.error);
        const BifWrite after = writeBif(tree);
        FUZZ_PROMISE(after.ok && after.bytes == before.bytes, QStringLiteral("refused file changed the tree: ") + read.error);
        return 0;
    }
    FUZZ_PROMISE(read.records == tree.count(), QStringLiteral("%1 records, %2 nodes").arg(read.records).arg(tree.count()));

    const BifWrite written = writeBif(tree);
    if (!written.ok)
        return 0; // a tree the writer cannot encode (a name too long for its entry) says so
    BoardTree back;
    const BifRead again = readBif(written.bytes, back);
    FUZZ_PROMISE(again.ok, again.error);
    const BifWrite rewritten = writeBif(back);
    FUZZ_PROMISE(rewritten.ok && rewritten.bytes == written.bytes, QStringLiteral("write, read, write differs"));
    return 0;
}
