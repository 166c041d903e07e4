#pragma once

#include "legacyfw.h"
#include "package.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

class BoardTree;
struct BoardNode;

// The upgrade tree: one top-level node per board, one child per instance of a
// board fitted more than once, every node with a check box. The upgrade reads
// the check states and the PCBType field, which holds the board's type in a
// top-level node and the 0-based instance number in a child.
namespace UpgradeTree {

constexpr const char *FirmwareFailMark = "FMFail";
constexpr const char *BoardInfoFailMark = "BIFail";

// Builds the tree from a ".fw2" package and returns the captions in tree order.
// A package that cannot be walked to its end builds nothing (read says why).
QStringList buildFromPackage(BoardTree &tree, QByteArrayView package, PackageRead *read = nullptr);

// Builds the tree from a legacy ".fw": the blocks up to the end or the first
// damaged header. An empty file leaves the tree as it is and returns nothing.
QStringList buildFromLegacy(BoardTree &tree, QByteArrayView file, LegacyFw::Walk *walk = nullptr);

// The click rule after a box changed: a board gives its instances its state; a
// checked instance checks its board, an unchecked one unchecks it when no
// sibling is checked.
void applyClick(BoardTree &tree, BoardNode *node);
// The two double-click actions: only what failed last time (by the caption
// marks), or everything.
void checkFailedOnly(BoardTree &tree);
void checkAll(BoardTree &tree);
bool anyChecked(const BoardTree &tree);

void restoreCaptions(BoardTree &tree, const QStringList &saved);

// The board a failure mark belongs to: the top-level node whose PCBType field
// is the high word of lParam or, when it has instances, its instance numbered
// by the low word.
quint32 markParam(quint16 instance, quint8 pcbType);
BoardNode *markedNode(const BoardTree &tree, quint32 lParam);
// Appends " ->" + mark to that node's caption; false when there is no such node.
bool markFailed(BoardTree &tree, const QString &mark, quint32 lParam);
// The captions that carry a mark.
QStringList markedCaptions(const BoardTree &tree);

// Checks exactly the nodes named (captions, case and surrounding blanks not
// counting); a board's name checks all its instances. Returns the names that
// match no node.
QStringList checkByCaptions(BoardTree &tree, const QStringList &names);

} // namespace UpgradeTree
