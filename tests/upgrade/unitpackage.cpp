/*
 * Builds firmware packages for the upgrade tests by running the real merge over a board tree made
 * by hand. defaultUnitItems describes a unit board by board, and testImage fills each image with
 * bytes fixed by a seed. mergeUnitPackage writes each image to its own numbered file and hangs it
 * under a board node and an MCU node. It then merges the tree into the same folder with fixed date
 * settings and reads the saved package back. A failed image write, any prompt text or a merge that
 * does not save ends up in BuiltPackage::error rather than in a dialog.
 */
#include "unitpackage.h"

#include "boardtree.h"
#include "merge.h"
#include "messagepane.h"
#include "prompts.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace {

// The merge asks nothing of a fresh folder; anything it says is a failure.
class QuietPrompts : public Prompts {
public:
    // Every prompt only records its text; the recorded texts reach the caller only when the merge
    // does not end in Saved.
    void information(const QString &text, const QString &) override { said << text; }
    void warning(const QString &text, const QString &) override { said << text; }
    void error(const QString &text, const QString &) override { said << text; }
    // Answers yes so a question cannot stop the merge; its text still shows in the failure message
    // if the merge fails.
    bool confirm(const QString &text, const QString &) override
    {
        said << text;
        return true;
    }
    // Dialog requests get empty names, so nothing is ever picked from a file dialog.
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &, const QString &) override { return {}; }
    QStringList said;
};

// Every node starts checked, with its Latin-1 name as the caption, so the merge takes the whole
// tree.
BoardNode *add(BoardTree &tree, BoardNode *parent, const QByteArray &name)
{
    BoardNode *n = tree.appendNode(parent);
    n->data.name = name;
    n->caption = QString::fromLatin1(name);
    n->checked = true;
    return n;
}

} // namespace

QByteArray testImage(int size, int seed)
{
    QByteArray b(size, '\0');
    // The seed is XORed into the start state. Each step multiplies and adds, and the top 8 bits of
    // the state become the byte, so the same size and seed always give the same bytes.
    quint32 x = 2166136261u ^ quint32(seed);
    for (int i = 0; i < size; ++i) {
        x = x * 16777619u + 0x9E3779B9u;
        b[i] = char(x >> 24);
    }
    return b;
}

QList<UnitItem> defaultUnitItems(int mainSize, int singleSize, int inputSize, int outputSize)
{
    struct Kind {
        const char *name;
        quint8 type, quantity, mcu;
        int size;
    };
    // pcbType runs 0 to 6 and mcu runs 1 to 7 in table order; only the input and output cards have
    // a quantity of 8.
    const Kind kinds[] = {
        {"Main Board", 0, 1, 1, mainSize},      {"Slave Board", 1, 1, 2, singleSize},
        {"IR Matrix Board", 2, 1, 3, singleSize}, {"Front Panel", 3, 1, 4, singleSize},
        {"IDIR Board", 4, 1, 5, singleSize},    {"Input Card", 5, 8, 6, inputSize},
        {"Output Card", 6, 8, 7, outputSize},
    };
    QList<UnitItem> items;
    int seed = 1;
    for (const Kind &k : kinds) {
        UnitItem i;
        i.board = k.name;
        i.pcbType = k.type;
        i.quantity = k.quantity;
        i.mcu = k.mcu;
        i.ver1 = 1;
        // ver2 is 7 plus the PCB type, so the Input Card (type 5) gets 12 and its parts read
        // ver1.12, as the tests expect.
        i.ver2 = quint8(7 + k.type);
        // Seeds run 1 to 7 in table order, so each board gets different image bytes.
        i.image = testImage(k.size, seed++);
        items << i;
    }
    return items;
}

BuiltPackage mergeUnitPackage(const QList<UnitItem> &items, const QString &folder)
{
    BuiltPackage out;
    BoardTree tree;
    // Counts items so each image gets its own file, image1.bin, image2.bin and so on.
    int n = 0;
    for (const UnitItem &i : items) {
        BoardNode *board = add(tree, nullptr, i.board);
        board->data.PCBType = i.pcbType;
        board->data.Quantity = i.quantity;
        // Each item hangs three levels deep: the board, then an MCU node named "MCU" plus the
        // number, then the item named like the board.
        BoardNode *mcu = add(tree, board, "MCU" + QByteArray::number(i.mcu));
        mcu->data.MCUType = i.mcu;
        BoardNode *item = add(tree, mcu, i.board);
        BoardNodeData &d = item->data;
        d.Solution = i.solution;
        d.PCBVersion = i.version;
        d.PCB_Ver_From = i.from;
        d.PCB_Ver_To = i.to;
        d.Ver1 = i.ver1;
        d.Ver2 = i.ver2;
        d.IncludeBI = i.includeBI;
        d.OverwriteSC = i.overwriteSC;
        d.DefaultFW = i.defaultFW;
        d.SpecialCode = i.specialCode;
        d.FWFile = QDir(folder).filePath(QStringLiteral("image%1.bin").arg(++n));
        QFile f(d.FWFile);
        // Stops at the first image that cannot be fully written; the merge never runs.
        if (!f.open(QIODevice::WriteOnly) || f.write(i.image) != i.image.size()) {
            out.error = QStringLiteral("cannot write ") + d.FWFile;
            return out;
        }
    }
    QuietPrompts prompts;
    StringListPane pane;
    MergeOptions options;
    // The merge gets the folder as an absolute path ending in a slash.
    options.programFolder = QDir(folder).absolutePath() + QLatin1Char('/');
    // Date and date format are fixed so every run merges with the same date settings.
    options.date = QDate(2026, 12, 1);
    options.shortDateFormat = QStringLiteral("yyyy/MM/dd");
    const MergeOutcome merged = MergePackage(tree, prompts, pane, options);
    if (merged.status != MergeOutcome::Saved) {
        // Prompt texts and then pane lines, each joined with '|', form the failure text.
        out.error = QStringLiteral("merge failed: ") + prompts.said.join(QLatin1Char('|')) + pane.lines.join(QLatin1Char('|'));
        return out;
    }
    // Reads the saved package back whole, so tests can cut or rewrite its bytes.
    QFile f(merged.path);
    if (!f.open(QIODevice::ReadOnly)) {
        out.error = QStringLiteral("cannot read ") + merged.path;
        return out;
    }
    out.bytes = f.readAll();
    out.path = merged.path;
    out.ok = true;
    return out;
}
