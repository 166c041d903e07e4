#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>

class BoardTree;
struct BoardNode;
struct BoardNodeData;
class Prompts;
class MessagePane;

struct MergeValidation {
    bool ok = false;
    BoardNode *node = nullptr;  // the node that stopped the merge; also selected in the tree
    bool focusFwFile = false;   // the "FW File Name" field should take the focus
};

// Checks the tree in the order the merge needs; the first failure wins, its node
// is selected and its message shown.
MergeValidation ValidateMergeTree(BoardTree &tree, Prompts &prompts);

// Item name + "_" + version range letters + "_" + Ver1 + "." + Ver2 ("Input_AC_2.05").
QString partLabel(const BoardNodeData &item);

// Folder + every label followed by a blank + the date in the short date format
// with "/" turned into "-" + ".fw2". An empty format means the system's.
QString mergeFileName(const QString &folder, const QStringList &labels, const QDate &date,
                      const QString &shortDateFormat = QString());

struct MergeOptions {
    QString programFolder;   // ends with "/"
    QDate date;              // invalid: today
    QString shortDateFormat; // empty: the system's
};

struct MergeOutcome {
    enum Status { Refused, NothingMerged, Failed, Cancelled, Saved };
    Status status = Refused;
    QString path;              // the package file, once named
    int parts = 0;
    MergeValidation validation; // for Refused
};

// The "&Merge" action: validate, build one part per checked item of a checked
// board, name the file, ask before replacing one, rebuild the main board's list,
// write. Messages go to prompts, progress and results to the pane.
MergeOutcome MergePackage(BoardTree &tree, Prompts &prompts, MessagePane &pane,
                          const MergeOptions &options);

struct AssembledPackage {
    bool ok = true;
    QByteArray bytes;
    QStringList labels;
    BoardNode *failedNode = nullptr;
    QString error;
};
// Steps 3 of the merge on their own: the parts of every checked item of a
// checked board, in display order (copies the board's and processor's types
// into each item). Reports each part to the pane when one is given.
AssembledPackage assemblePackage(BoardTree &tree, MessagePane *pane = nullptr);

struct RebuiltPackage {
    bool ok = true;
    QByteArray bytes;
    QString error;
};
// Gives every main-board part one block listing every checked board of the tree,
// with the first main-board part's special code. A package without a main-board
// part comes back unchanged.
RebuiltPackage RebuildMainBoardList(const QByteArray &package, const BoardTree &tree);

// Writes a file in one piece: an existing file is replaced only once the new one
// is complete. Returns an empty text or why it failed.
QString writeWholeFile(const QString &path, QByteArrayView bytes);
