#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

struct ReplyRecord;
class BoardTree;
struct BoardNode;
class UnitHost;

// The texts of the Product Information page: a node's details, the
// "&Display All" report and the name its file is proposed under.
namespace ProductInfoText {

// The detail lines of a node ("Name=", "PCBType=", ...; "VC not support").
QStringList nodeDetails(const BoardNode &node);

// "Firmware Version: " + major + "." + two-digit minor from the reply to
// CmdGetDeviceInfo3, or "Firmware Version: Unknown.Unknown" without one.
QString firmwareHeading(const ReplyRecord &reply);
// The date and time line of the report, in the system's format.
QString dateTimeText(const QDateTime &when);

// The report of a tree: heading, date line, separators, every node with its
// details, the closing line. Empty for an empty tree.
QStringList displayAll(const BoardTree &tree, const QString &heading, const QString &dateTime);
// "&Display All" as the page runs it: asks the firmware version (quietly, not
// power-guarded), shows "Done" whatever came back, and builds the report.
// Nothing at all for an empty tree.
QStringList DisplayAll(UnitHost &host, const BoardTree &tree, const QDateTime &when);

// "PI " + the date in the short date format with "/" turned into "-" + ".txt".
QString proposedFileName(const QDate &date, const QString &shortDateFormat = QString());
// The name with ".txt" appended unless it already ends in ".txt" (any case).
QString withTextExtension(const QString &name);

} // namespace ProductInfoText
