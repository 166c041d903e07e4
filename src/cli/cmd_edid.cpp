#include "cmd_edid.h"

#include "clisession.h"
#include "commands.h"
#include "edidtable.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr int Ports = 8;
constexpr int UserMemories = 2;
constexpr quint16 TargetBase = 0xF000;
constexpr quint16 TargetAllInputs = 0xF0FE;
constexpr quint16 TargetUserStep = 0x0100;
constexpr quint16 GuardValue = 0x00F0;

const char *const Usage = "usage: edid read (--output N | --user N) FILE [--overwrite]\n"
                          "       edid write (--input N | --all | --user N) FILE\n"
                          "N is 1-8 for a port, 1 or 2 for a user EDID memory.";

struct Request {
    bool read = true;
    bool all = false;
    bool user = false;
    int number = 0;
    bool overwrite = false;
    QString file;
};

int usage(CliSession &s, const QString &why = QString())
{
    if (!why.isEmpty())
        s.err << "edid: " << why << "\n";
    s.err << Usage << Qt::endl;
    return 2;
}

// Parses the arguments after "edid"; false with the reason.
bool parse(const QStringList &args, Request &r, QString *why)
{
    if (args.isEmpty() || (args[0] != QLatin1String("read") && args[0] != QLatin1String("write"))) {
        *why = QStringLiteral("read or write?");
        return false;
    }
    r.read = args[0] == QLatin1String("read");
    int targets = 0;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool port = a == QLatin1String(r.read ? "--output" : "--input");
        if (port || a == QLatin1String("--user")) {
            if (i + 1 >= args.size()) {
                *why = a + QStringLiteral(" needs a number");
                return false;
            }
            bool ok = false;
            r.number = args[++i].toInt(&ok);
            r.user = !port;
            const int highest = port ? Ports : UserMemories;
            if (!ok || r.number < 1 || r.number > highest) {
                *why = QStringLiteral("%1 takes 1 to %2").arg(a).arg(highest);
                return false;
            }
            ++targets;
        } else if (!r.read && a == QLatin1String("--all")) {
            r.all = true;
            ++targets;
        } else if (r.read && a == QLatin1String("--overwrite")) {
            r.overwrite = true;
        } else if (a.startsWith(QLatin1String("--")) || !r.file.isEmpty()) {
            *why = QStringLiteral("unexpected ") + a;
            return false;
        } else {
            r.file = a;
        }
    }
    if (targets != 1) {
        *why = QStringLiteral("give exactly one target");
        return false;
    }
    if (r.file.isEmpty()) {
        *why = QStringLiteral("no FILE");
        return false;
    }
    return true;
}

QString targetName(const Request &r)
{
    if (r.all)
        return QStringLiteral("All Inputs");
    if (r.user)
        return QStringLiteral("User EDID %1 Memory").arg(r.number);
    return QStringLiteral("%1 %2").arg(r.read ? QStringLiteral("Out") : QStringLiteral("In")).arg(r.number);
}

quint16 targetCode(const Request &r)
{
    if (r.all)
        return TargetAllInputs;
    if (r.user)
        return quint16(TargetBase + r.number * TargetUserStep);
    return quint16(TargetBase + r.number);
}

int readEdid(CliSession &s, const Request &r)
{
    if (QFileInfo::exists(r.file) && !r.overwrite) {
        s.err << r.file << " exists; give --overwrite to replace it" << Qt::endl;
        return 1;
    }
    if (!s.checkPower())
        return 1;
    TKvCOMControl &link = s.link();
    ReplyRecord reply;
    link.ReadBlockData(Frame::build(CmdReadEdidData.group, CmdReadEdidData.command, targetCode(r), 0, 0, 0), reply);
    if (!reply.done)
        return s.fail(QStringLiteral("EDID read from ") + targetName(r) + QStringLiteral(" failed"));

    // The same checks as the page's table, and the file is written from it.
    EdidGrid grid;
    const EdidGrid::Check check = EdidGrid::check(link.ReceivedData);
    QByteArray edid;
    if (!grid.ShowEdid(link.ReceivedData) || !grid.GridToEdid(edid)) {
        s.err << "EDID content error: " << EdidGrid::checkText(check) << " (" << link.ReceivedData.size()
              << " bytes read from " << targetName(r) << "); nothing written" << Qt::endl;
        return 1;
    }
    QSaveFile file(r.file);
    if (!file.open(QIODevice::WriteOnly) || file.write(edid) != edid.size() || !file.commit()) {
        s.err << "Cannot write " << r.file << ": " << file.errorString() << Qt::endl;
        return 1;
    }
    s.out << "EDID of " << targetName(r) << " saved to " << r.file << Qt::endl;
    return 0;
}

int writeEdid(CliSession &s, const Request &r)
{
    QFile file(r.file);
    if (!file.open(QIODevice::ReadOnly)) {
        s.err << "Cannot open " << r.file << ": " << file.errorString() << Qt::endl;
        return 1;
    }
    // One byte past the longest accepted file is enough to refuse a longer one.
    const QByteArray bytes = file.read(EdidGrid::AcceptedLength + 1);
    EdidGrid grid;
    QByteArray edid;
    if (!grid.ShowEdid(bytes) || !grid.GridToEdid(edid)) {
        s.err << "EDID content error: " << EdidGrid::checkText(EdidGrid::check(bytes)) << " (" << r.file
              << "); nothing sent" << Qt::endl;
        return 1;
    }
    if (!s.checkPower())
        return 1;
    if (!s.SendPoweredCommand(QStringLiteral("Downloading..."), CmdEdidWriteGuard, GuardValue).done)
        return s.fail(QStringLiteral("The matrix did not take the EDID guard command"));
    TKvCOMControl &link = s.link();
    link.DataToSend = edid;
    const CommandCode code = r.all ? CmdWriteEdidAll : CmdWriteEdid;
    ReplyRecord reply;
    link.WriteBlockData(Frame::build(code.group, code.command, targetCode(r), 0, 0, 0), reply);
    if (!reply.done)
        return s.fail(QStringLiteral("EDID download to ") + targetName(r) + QStringLiteral(" failed"));
    s.out << "EDID from " << r.file << " downloaded to " << targetName(r) << Qt::endl;
    return 0;
}

} // namespace

int runEdid(CliSession &s, const QStringList &args)
{
    Request r;
    QString why;
    if (!parse(args, r, &why))
        return usage(s, why);
    return r.read ? readEdid(s, r) : writeEdid(s, r);
}
