// What the unit holds, written out for tests and people: every board with its
// last image and block, and every image and block received, in order.
#include "simunit.h"

#include "devicemodel.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStringList>

namespace SimUnit {

namespace {

// Written as "format", so a reader can tell which layout it has; dumpFormatText documents this
// layout.
constexpr int DumpFormat = 1;

QString version(quint8 major, quint8 minor)
{
    // Example: firmware 1 and 7 gives "1.07".
    return QStringLiteral("%1.%2").arg(major).arg(minor, 2, 10, QLatin1Char('0'));
}

QString hex(const QByteArray &bytes)
{
    // Lower-case hex with no separators; an empty array gives "", which the dump uses for a board
    // with no block.
    return QString::fromLatin1(bytes.toHex());
}

QJsonObject opening(const SimFrame::Header &h)
{
    // The opening frame's header fields as JSON numbers, which a test can match against the frame
    // it sent.
    return {{"group", h.group}, {"command", h.command}, {"p1", h.p1}, {"p2", h.p2}, {"p3", h.p3}, {"p4", h.p4}};
}

QJsonObject board(const SimBoard &b)
{
    return {
        {"type", b.pcbType},
        {"subIndex", b.subIndex},
        {"answeredType", b.answeredType},
        {"mcuType", b.mcuType},
        {"bcVersion", b.bcVersion},
        {"bcRunning", b.bcRunning},
        {"boardInfoValid", b.boardInfoValid},
        {"solution", b.solution},
        {"pcbVersion", QString(QLatin1Char(char(b.pcbVersion)))},
        {"firmware", version(b.firmwareMajor, b.firmwareMinor)},
        {"declinesParts", b.declinesParts},
        {"answers", b.answers},
        {"boardInfo", hex(b.infoBlock)},
        {"image", b.image ? QJsonValue(hex(*b.image)) : QJsonValue()},
    };
}

QJsonObject received(const ReceivedItem &r)
{
    QJsonObject o{
        {"seq", r.seq},
        {"kind", r.kind == ReceivedItem::Kind::Image ? "image" : "boardInfo"},
        {"type", r.pcbType},
        {"subIndex", r.subIndex},
        {"opening", opening(r.opening)},
        {"size", r.size},
        {"sha256", hex(r.sha256)},
    };
    // size and sha256 are always present, so a test can still check an item whose bytes gave way;
    // data is present only while bytesKept holds.
    if (r.bytesKept())
        o.insert("data", hex(r.bytes));
    return o;
}

} // namespace

// Boards follow the model's order and received items follow the model's received order.
QJsonObject dump(const DeviceModel &model)
{
    QJsonArray boards;
    for (const SimBoard &b : model.boards)
        boards.append(board(b));
    QJsonArray items;
    for (const ReceivedItem &r : model.received())
        items.append(received(r));
    return {
        {"format", DumpFormat},
        {"power", model.power},
        {"version", version(model.versionMajor, model.versionMinor)},
        {"boards", boards},
        {"received", items},
    };
}

bool writeDump(const DeviceModel &model, const QString &path, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // dump leaves any earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write the dump %1: %2").arg(path, file.errorString());
        return false;
    }
    file.write(QJsonDocument(dump(model)).toJson(QJsonDocument::Indented));
    // commit also reports errors from the write above, so one check covers both.
    if (!file.commit()) {
        *error = QStringLiteral("cannot write the dump %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString dumpFormatText()
{
    // Describes the layout of dump() and must change with it.
    return QStringLiteral(R"(Dump (--dump FILE at exit, console "dump FILE" at any time): JSON; bytes
as lower-case hex without spaces, so a test compares QByteArray::fromHex of a
field with the bytes it expects.
  {
    "format": 1, "power": true, "version": "1.05",
    "boards": [                    every fitted board, in unit order
      {"type": 5, "subIndex": 2, "answeredType": 5, "mcuType": 6,
       "bcVersion": 16, "bcRunning": 0, "boardInfoValid": 1, "solution": 1,
       "pcbVersion": "A", "firmware": "1.07", "declinesParts": false,
       "answers": true,
       "boardInfo": "01a9...",     the block it holds now ("" for none)
       "image": "..." or null}     the last image it received (null: none yet)
    ],
    "received": [                  every image and block received, in order
      {"seq": 1, "kind": "image" or "boardInfo", "type": 5, "subIndex": 2,
       "opening": {"group": 32, "command": 2, "p1": 5, "p2": 3, "p3": 1537,
                   "p4": 7},       the transfer's opening frame
       "size": 600, "sha256": "...",
       "data": "..."}              left out once the oldest bytes gave way
    ]                              (more than 64 MiB kept in all)
  }
)");
}

QString describeBoards(const DeviceModel &model)
{
    QStringList lines;
    for (const SimBoard &b : model.boards) {
        QString line = QStringLiteral("%1.%2 mcu %3, %4, board info %5 (%6 bytes)")
                           .arg(b.pcbType)
                           .arg(b.subIndex)
                           .arg(b.mcuType)
                           .arg(b.bcRunning ? QStringLiteral("in boot code") : QStringLiteral("running"))
                           .arg(b.boardInfoValid ? QStringLiteral("valid") : QStringLiteral("invalid"))
                           .arg(b.infoBlock.size());
        // Adds notes only where a board differs from the usual: a different answered type,
        // declined parts, silence, or a received image.
        if (b.answeredType != b.pcbType)
            line += QStringLiteral(", answers type %1").arg(b.answeredType);
        if (b.declinesParts)
            line += QStringLiteral(", declines parts");
        if (!b.answers)
            line += QStringLiteral(", silent");
        if (b.image)
            line += QStringLiteral(", image %1 (%2 bytes)").arg(version(b.firmwareMajor, b.firmwareMinor)).arg(b.image->size());
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace SimUnit
