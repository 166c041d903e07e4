// The service report as JSON (docs/service-report.schema.json) and as text.
#include "servicereport.h"

#include "bytes.h"
#include "specialcode.h"
#include "textutil.h"

#include <QJsonArray>

namespace {

QString version(quint8 major, quint8 minor)
{
    return TextUtil::versionText(major, minor);
}

// A missing reply shows as "no reply"; otherwise the text is "on" or "off".
QString powerText(const std::optional<bool> &power)
{
    return !power ? QStringLiteral("no reply") : *power ? QStringLiteral("on") : QStringLiteral("off");
}

QString scopeText(ProductInfoReader::Scope scope)
{
    switch (scope) {
    case ProductInfoReader::Scope::AllBoards: return QStringLiteral("all boards");
    case ProductInfoReader::Scope::MainOnly: return QStringLiteral("main board only");
    // Nothing, and any value not listed here, falls through to "nothing".
    case ProductInfoReader::Scope::Nothing: break;
    }
    return QStringLiteral("nothing");
}

// Any kind other than "serial" is written as TCP host:port.
QString linkText(const ServiceReport::Link &l)
{
    if (l.kind == QLatin1String("serial"))
        return QStringLiteral("serial port %1 at %2 baud").arg(l.port).arg(l.number);
    return QStringLiteral("TCP %1:%2").arg(l.port).arg(l.number);
}

QJsonArray strings(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

// Uses index i across the parallel lists boards, boardCaptions, boardGroups and boardDetails,
// which the report fills in the same order.
QJsonObject boardJson(const ServiceReport &r, qsizetype i)
{
    const BoardReport &b = r.boards[i];
    // An empty group, meaning the node had no parent, is written as JSON null.
    QJsonObject o{
        {"caption", r.boardCaptions[i]},
        {"group", r.boardGroups[i].isEmpty() ? QJsonValue() : QJsonValue(r.boardGroups[i])},
        {"listedName", b.listedName},
        {"type", b.pcbType},
        {"subIndex", b.subIndex},
        {"probed", b.probed},
        {"state", b.state()},
        {"details", strings(r.boardDetails[i])},
    };
    // The bootCode key is always present: an object when boot code data exists, otherwise null.
    if (b.bootCode) {
        o.insert("bootCode", QJsonObject{{"mcuType", b.bootCode->MCUType},
                                         {"bcVersion", b.bootCode->BCVersion},
                                         {"bcRunning", b.bootCode->BCRunning},
                                         {"boardInfoValid", b.bootCode->BoardInfoValid}});
    } else {
        o.insert("bootCode", QJsonValue());
    }
    // The boardInfo object appears only when the header was answered. A parsed block adds its own
    // fields; otherwise only the fault text is added.
    if (b.info.ok) {
        const BoardInfoHeader &h = b.info.answered;
        QJsonObject info{{"pcbTypeForCheck", h.PCBTypeForCheck},
                         {"solution", TextUtil::hex2(h.PCBSolution)},
                         {"pcbVersion", h.PCBVersion ? QString(QLatin1Char(char(h.PCBVersion))) : QString()},
                         {"length", int(b.info.block.size())},
                         {"socketMatches", h.PCBTypeForCheck == b.pcbType}};
        if (b.ok) {
            info.insert("name", Bytes::text8(b.own.name));
            info.insert("ownType", b.own.PCBType);
            info.insert("quantity", b.own.Quantity);
            info.insert("typeMatches", b.own.PCBType == b.pcbType);
            // The special code is not stored in the report, so the block is parsed again here.
            info.insert("specialCode", SpecialCodeToText(ParseBoardInfoBlock(b.info.block, 1).specialCode));
        } else {
            info.insert("fault", b.fault);
        }
        o.insert("boardInfo", info);
    } else {
        o.insert("boardInfo", QJsonValue());
    }
    return o;
}

QJsonObject edidJson(const ServiceReport::Edid &e)
{
    QJsonObject o{{"source", e.source}, {"number", e.number}, {"label", e.label()}, {"read", e.read}};
    // An unread EDID carries only its identity and the reason, with no length or checksum.
    if (!e.read) {
        o.insert("reason", e.reason);
        return o;
    }
    const EdidSummary &s = e.summary;
    o.insert("length", s.length);
    o.insert("checksum", s.checksumStatus());
    o.insert("checksumsOk", s.checksumsOk());
    // The manufacturer, product and monitor fields appear only when the summary says it decoded
    // them.
    if (s.decoded()) {
        o.insert("manufacturer", s.manufacturer);
        o.insert("productCode", s.productCode);
        // The serial number is stored as a JSON double.
        o.insert("serialNumber", double(s.serialNumber));
        o.insert("week", s.week);
        o.insert("year", s.year);
        o.insert("version", s.version);
        o.insert("monitorName", s.monitorName);
    }
    return o;
}

} // namespace

QJsonObject ServiceReport::toJson() const
{
    // The read flag mirrors whether the device query returned anything. The reason is added only
    // when it did not.
    QJsonObject device{{"read", bool(this->device)}};
    if (this->device) {
        device.insert("type", this->device->type);
        device.insert("inputs", this->device->inputs);
        device.insert("outputs", this->device->outputs);
        device.insert("firmware", version(this->device->major, this->device->minor));
        device.insert("deviceText", DeviceQueries::deviceText(*this->device));
    } else {
        device.insert("reason", deviceReason);
    }

    QJsonArray boardList;
    for (qsizetype i = 0; i < boards.size(); ++i)
        boardList.append(boardJson(*this, i));
    QJsonArray edidList;
    for (const Edid &e : edids)
        edidList.append(edidJson(e));

    QJsonObject moduleJson{{"available", module.available}};
    if (module.available) {
        moduleJson.insert("answered", module.answered);
        if (module.answered) {
            moduleJson.insert("version", module.version);
            moduleJson.insert("address", module.address);
        }
    }
    // The reason is added whenever it is non-empty, regardless of the available and answered
    // flags.
    if (!module.reason.isEmpty())
        moduleJson.insert("reason", module.reason);

    // Details appear only when an upgrade ran in this session; otherwise only a fixed note is
    // written.
    QJsonObject upgradeJson{{"ran", upgrade.ran}};
    if (upgrade.ran) {
        upgradeJson.insert("finished", upgrade.finished.toString(Qt::ISODate));
        upgradeJson.insert("package", upgrade.packageFile);
        upgradeJson.insert("verdict", upgrade.verdict);
        upgradeJson.insert("succeeded", upgrade.succeeded);
        upgradeJson.insert("marks", strings(upgrade.marks));
    } else {
        upgradeJson.insert("text", QStringLiteral("no upgrade in this session"));
    }

    return {
        {"schema", "matrix-service-report"},
        {"schemaVersion", SchemaVersion},
        {"taken", taken.toOffsetFromUtc(taken.offsetFromUtc()).toString(Qt::ISODate)},
        {"tool", tool},
        {"link", QJsonObject{{"kind", link.kind}, {"port", link.port}, {"number", link.number}, {"text", linkText(link)}}},
        {"power", powerText(power)},
        {"device", device},
        {"productInformation", QJsonObject{{"status", productStatus},
                                           {"statuses", strings(productStatuses)},
                                           {"scope", scopeText(scope)},
                                           {"notes", strings(productNotes)},
                                           {"messages", strings(productMessages)},
                                           {"boards", boardList}}},
        {"edid", edidList},
        {"networkModule", moduleJson},
        {"lastUpgrade", upgradeJson},
        {"problems", strings(problems)},
    };
}

QStringList ServiceReport::toText() const
{
    auto row = [](const QString &key, const QString &value) { return key + QStringLiteral(": ") + value; };
    QStringList t;
    t << QStringLiteral("Service report") << QString(14, QLatin1Char('='));
    // The "t" in the format adds the time zone abbreviation after the seconds.
    t << row(QStringLiteral("Taken"), taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss t")));
    t << row(QStringLiteral("Tool"), tool);
    t << row(QStringLiteral("Link"), linkText(link));
    t << row(QStringLiteral("Power"), powerText(power));
    if (device) {
        t << DeviceQueries::deviceText(*device); // "Device: Matrix, 8x8", as the General page shows it
        t << DeviceQueries::versionText(*device);
    } else {
        t << row(QStringLiteral("Device"), QStringLiteral("not read: ") + deviceReason);
    }

    // One summary line shows the last status and the scope, for example "Boards: Done (all
    // boards)".
    t << QString() << row(QStringLiteral("Boards"), productStatus + QStringLiteral(" (") + scopeText(scope) + QLatin1Char(')'));
    for (const QString &note : productNotes)
        t << QStringLiteral("  Note: ") + QString(note).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (qsizetype i = 0; i < boards.size(); ++i) {
        const BoardReport &b = boards[i];
        // One line a board, readable in any font: address, caption, state, identity.
        QStringList facts{b.state()};
        if (b.bootCode)
            facts << QStringLiteral("MCU %1").arg(b.bootCode->MCUType);
        if (b.info.ok)
            facts << QStringLiteral("solution $%1").arg(TextUtil::hex2(b.info.answered.PCBSolution))
                  << QStringLiteral("PCB %1").arg(b.info.answered.PCBVersion ? QString(QLatin1Char(char(b.info.answered.PCBVersion)))
                                                                             : QStringLiteral("-"));
        if (b.bootCode)
            facts << QStringLiteral("boot code %1, %2")
                         .arg(b.bootCode->BCVersion)
                         .arg(b.bootCode->BCRunning ? QStringLiteral("in boot code") : QStringLiteral("running"));
        if (b.ok) {
            const QString code = SpecialCodeToText(ParseBoardInfoBlock(b.info.block, 1).specialCode);
            // An empty special code text adds no fact.
            if (!code.isEmpty())
                facts << QStringLiteral("special code ") + code;
        }
        // For example "  3.1  <caption>: <state>, MCU ...", with the facts joined by commas.
        t << QStringLiteral("  %1.%2  %3: %4").arg(b.pcbType).arg(b.subIndex).arg(boardCaptions[i], facts.join(QStringLiteral(", ")));
        // A fault is printed whenever its text is non-empty, independent of b.ok.
        if (!b.fault.isEmpty())
            t << QStringLiteral("      damaged: ") + b.fault;
        if (b.info.ok && b.info.answered.PCBTypeForCheck != b.pcbType)
            t << QStringLiteral("      answers type %1: not installed in its right socket").arg(b.info.answered.PCBTypeForCheck);
        if (b.ok && b.own.PCBType != b.pcbType)
            t << QStringLiteral("      its board information names type %1").arg(b.own.PCBType);
    }

    t << QString() << QStringLiteral("EDID:");
    for (const Edid &e : edids) {
        QString line = QStringLiteral("  ") + e.label() + QStringLiteral(": ");
        if (!e.read) {
            line += QStringLiteral("not read, ") + e.reason;
        } else {
            line += QStringLiteral("checksum ") + e.summary.checksumStatus();
            // The product code is written as four hex digits with zero padding, so 0x1a2 becomes
            // "01a2".
            if (e.summary.decoded())
                line += QStringLiteral(", %1 product %2 serial %3, %4 week %5, \"%6\"")
                            .arg(e.summary.manufacturer)
                            .arg(e.summary.productCode, 4, 16, QLatin1Char('0'))
                            .arg(e.summary.serialNumber)
                            .arg(e.summary.year)
                            .arg(e.summary.week)
                            .arg(e.summary.monitorName);
        }
        t << line;
    }

    t << QString();
    // An unavailable module shows its reason in parentheses. A module that is available but silent
    // shows "no answer".
    if (!module.available)
        t << row(QStringLiteral("Network module"), QStringLiteral("not asked (") + module.reason + QLatin1Char(')'));
    else if (!module.answered)
        t << row(QStringLiteral("Network module"), QStringLiteral("no answer"));
    else
        t << row(QStringLiteral("Network module"), QStringLiteral("version %1, address %2").arg(module.version, module.address));
    if (!upgrade.ran) {
        t << row(QStringLiteral("Last upgrade"), QStringLiteral("no upgrade in this session"));
    } else {
        t << row(QStringLiteral("Last upgrade"), upgrade.verdict + QStringLiteral(" (") + upgrade.packageFile
                                                    + QStringLiteral(", ") + upgrade.finished.toString(Qt::ISODate) + QLatin1Char(')'));
        for (const QString &mark : upgrade.marks)
            t << QStringLiteral("  ") + mark;
    }

    t << QString() << QStringLiteral("Problems:");
    // An empty problem list is written as "none" under the heading rather than left blank.
    if (problems.isEmpty())
        t << QStringLiteral("  none");
    for (const QString &p : problems)
        t << QStringLiteral("  - ") + p;
    return t;
}
