/*
 * Builds the texts of the product information page: the detail lines of a board node, a firmware
 * heading from a device-info reply, the "Display All" report over a board tree, and proposed file
 * names. DisplayAll sends one query through the host's command channel and turns the reply into
 * the heading. It then hands that heading and the formatted time to displayAll, which walks the
 * tree's nodes in the order nodes() returns them.
 */
#include "productinfotext.h"

#include "boardrecords.h"
#include "boardtree.h"
#include "commandchannel.h"
#include "unithost.h"

#include <QLocale>

namespace ProductInfoText {

namespace {
// A run of 45 '=' signs that separates nodes in the report and also follows the heading and date
// lines.
const QString Separator(45, QLatin1Char('='));
const QString EndLine = QStringLiteral("=====================End=====================");
// The parameter sent with CmdGetDeviceInfo3 by DisplayAll.
constexpr quint16 QueryAll = 0x00FE;
} // namespace

QStringList nodeDetails(const BoardNode &node)
{
    return BoardInfoLines(node.caption, node.data, node.hasChildren());
}

QString firmwareHeading(const ReplyRecord &reply)
{
    if (!reply.done)
        return QStringLiteral("Firmware Version: Unknown.Unknown");
    // The major number comes from reply position 4 and the minor from position 6, padded to two
    // decimal digits: values 3 and 5 give "Firmware Version: 3.05".
    return QStringLiteral("Firmware Version: %1.%2").arg(reply.at(4)).arg(reply.at(6), 2, 10, QLatin1Char('0'));
}

QString dateTimeText(const QDateTime &when)
{
    return QLocale::system().toString(when, QLocale::ShortFormat);
}

QStringList displayAll(const BoardTree &tree, const QString &heading, const QString &dateTime)
{
    // An empty tree yields no lines at all, not even the heading.
    if (tree.isEmpty())
        return {};
    QStringList lines{heading, dateTime, Separator, QString()};
    const QList<BoardNode *> nodes = tree.nodes();
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const BoardNode *n = nodes[i];
        // A child node is titled "Parent: Child". A node without a parent ends in a colon instead.
        lines << (n->parent ? n->parent->caption + QStringLiteral(": ") + n->caption : n->caption + QLatin1Char(':'));
        lines << nodeDetails(*n);
        // The last node is closed by EndLine instead of a separator and a blank line. For two
        // nodes the report ends with: node 1 lines, Separator, blank, node 2 lines, EndLine.
        if (i + 1 == nodes.size())
            lines << EndLine;
        else
            lines << Separator << QString();
    }
    return lines;
}

QStringList DisplayAll(UnitHost &host, const BoardTree &tree, const QDateTime &when)
{
    if (tree.isEmpty())
        return {};
    // Quiet status covers only the query and is cleared before "Done" is shown. "Done" is shown
    // even when the reply failed, because firmwareHeading then falls back to "Unknown.Unknown".
    host.setQuietStatus(true);
    const ReplyRecord reply =
        host.commands().SendCommand(QStringLiteral("Getting device info ..."), CmdGetDeviceInfo3, QueryAll);
    host.setQuietStatus(false);
    host.showStatus(QStringLiteral("Done"));
    return displayAll(tree, firmwareHeading(reply), dateTimeText(when));
}

QString proposedFileName(const QDate &date, const QString &shortDateFormat)
{
    // An empty format argument falls back to the system's short date format.
    const QString format =
        shortDateFormat.isEmpty() ? QLocale::system().dateFormat(QLocale::ShortFormat) : shortDateFormat;
    // Slashes in the formatted date become dashes, so a "dd/MM/yy" format yields a name shaped "PI
    // dd-MM-yy.txt" with no path separators in it.
    return QStringLiteral("PI ") + date.toString(format).replace(QLatin1Char('/'), QLatin1Char('-'))
        + QStringLiteral(".txt");
}

QString withTextExtension(const QString &name)
{
    // The comparison is case-insensitive through toUpper: "report.TxT" is kept as it is, "report"
    // becomes "report.txt" and "report.text" becomes "report.text.txt".
    return name.toUpper().endsWith(QStringLiteral(".TXT")) ? name : name + QStringLiteral(".txt");
}

} // namespace ProductInfoText
