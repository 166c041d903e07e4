/*
 * Implements the edid command. read copies the EDID of a port or a user memory into a file. write
 * sends a file's EDID to an input, to all inputs or to a user memory. decode prints a report of a
 * file, and compare reports the differences between two files or matrix sources. runEdid hands
 * decode and compare to their own parsers and turns the rest into a Request through parse;
 * targetCode makes the Request into the p1 of the opening block frame. Contents are checked with
 * EdidGrid before anything is written or sent, and the exit status is 0 done, 1 failed, 2 usage.
 */
#include "cmd_edid.h"

#include "clisession.h"
#include "commands.h"
#include "edidreport.h"
#include "edidtable.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

constexpr int Ports = 8;
constexpr int UserMemories = 2;
// targetCode adds to TargetBase: port 3 gives 0xF003, user memory 2 gives 0xF000 + 2 * 0x0100 =
// 0xF200; --all takes TargetAllInputs instead.
constexpr quint16 TargetBase = 0xF000;
constexpr quint16 TargetAllInputs = 0xF0FE;
constexpr quint16 TargetUserStep = 0x0100;
// Sent as p1 of the guard command that writeEdid issues before each block write.
constexpr quint16 GuardValue = 0x00F0;

const char *const Usage = "usage: edid read (--output N | --user N) FILE [--overwrite]\n"
                          "       edid write (--input N | --all | --user N) FILE\n"
                          "       edid decode FILE\n"
                          "       edid compare A B      (A and B each FILE, --output N or --user N)\n"
                          "N is 1-8 for a port, 1 or 2 for a user EDID memory.";

// Extension blocks are counted in one byte: 256 blocks at most.
constexpr qint64 LargestEdid = 256 * 128;

// all is only set by write's --all, and user tells whether number (1-8 for a port, 1-2 for a
// memory) names a user memory.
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
        *why = QStringLiteral("read, write, decode or compare?");
        return false;
    }
    r.read = args[0] == QLatin1String("read");
    int targets = 0;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        // The port option follows the verb: read takes --output and write --input, so the other
        // one falls through to the unexpected-option error.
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
            // Targets are counted, not replaced, so giving two fails the check after the loop even
            // though the last one's number and kind are kept.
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
            // Reached only for the first bare word; a second one, like any unknown option, is
            // refused above.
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

// Reads the EDID of an output or a user memory with the page's checks; false
// with the message printed.
bool fetchEdid(CliSession &s, const Request &r, QByteArray &edid, const QString &what)
{
    TKvCOMControl &link = s.link();
    ReplyRecord reply;
    // The bytes of the block read are taken from link.ReceivedData below.
    link.ReadBlockData(Frame::build(CmdReadEdidData.group, CmdReadEdidData.command, targetCode(r), 0, 0, 0), reply);
    if (!reply.done) {
        s.fail(QStringLiteral("EDID read from ") + targetName(r) + QStringLiteral(" failed"));
        return false;
    }
    // The same checks as the page's table.
    EdidGrid grid;
    // The check is taken for its message only; acceptance is decided by ShowEdid and GridToEdid,
    // and the edid handed back is the grid's output.
    const EdidGrid::Check check = EdidGrid::check(link.ReceivedData);
    if (!grid.ShowEdid(link.ReceivedData) || !grid.GridToEdid(edid)) {
        s.err << "EDID content error: " << EdidGrid::checkText(check) << " (" << link.ReceivedData.size()
              << " bytes read from " << targetName(r) << "); " << what << Qt::endl;
        return false;
    }
    return true;
}

int readEdid(CliSession &s, const Request &r)
{
    // Refused before the power query, so an existing file is reported without any exchange with
    // the matrix.
    if (QFileInfo::exists(r.file) && !r.overwrite) {
        s.err << r.file << " exists; give --overwrite to replace it" << Qt::endl;
        return 1;
    }
    if (!s.requirePower())
        return 1;
    QByteArray edid;
    if (!fetchEdid(s, r, edid, QStringLiteral("nothing written")))
        return 1;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file as it was.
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
    // The file is checked before the power query, so a bad file ends the run without contacting
    // the matrix.
    if (!grid.ShowEdid(bytes) || !grid.GridToEdid(edid)) {
        s.err << "EDID content error: " << EdidGrid::checkText(EdidGrid::check(bytes)) << " (" << r.file
              << "); nothing sent" << Qt::endl;
        return 1;
    }
    if (!s.requirePower())
        return 1;
    // The guard command must be acknowledged before the block write starts; if it is not, nothing
    // of the EDID is sent.
    if (!s.SendPoweredCommand(QStringLiteral("Downloading..."), CmdEdidWriteGuard, GuardValue).done)
        return s.fail(QStringLiteral("The matrix did not take the EDID guard command"));
    TKvCOMControl &link = s.link();
    // Set before the block write, which is given only the opening frame.
    link.DataToSend = edid;
    const CommandCode code = r.all ? CmdWriteEdidAll : CmdWriteEdid;
    ReplyRecord reply;
    link.WriteBlockData(Frame::build(code.group, code.command, targetCode(r), 0, 0, 0), reply);
    if (!reply.done)
        return s.fail(QStringLiteral("EDID download to ") + targetName(r) + QStringLiteral(" failed"));
    s.out << "EDID from " << r.file << " downloaded to " << targetName(r) << Qt::endl;
    return 0;
}

// An EDID file as monitors and matrices store it: any number of whole blocks.
bool loadEdidFile(CliSession &s, const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        s.err << "Cannot open " << path << ": " << file.errorString() << Qt::endl;
        return false;
    }
    // Reading one byte past 32768 tells a too-long file apart from one of exactly 256 blocks.
    bytes = file.read(LargestEdid + 1);
    if (bytes.size() > LargestEdid) {
        s.err << path << " is larger than an EDID can be (" << LargestEdid << " bytes)" << Qt::endl;
        return false;
    }
    return true;
}

int decodeFile(CliSession &s, const QStringList &args)
{
    if (args.size() != 1 || args[0].startsWith(QLatin1String("--")))
        return usage(s, QStringLiteral("decode takes one FILE"));
    QByteArray bytes;
    if (!loadEdidFile(s, args[0], bytes))
        return 1;
    const EdidInfo info = decodeEdid(bytes);
    for (const QString &line : edidReport(info))
        s.out << line << "\n";
    s.out.flush();
    // Decoded either way; the status says whether it is sound.
    return info.problems.isEmpty() && info.headerValid && info.allChecksumsValid() ? 0 : 1;
}

// One side of a compare: a file, or an output or user memory of the matrix.
struct Source {
    QString file;
    // An empty file marks a matrix source; port then holds its kind and number, with read left
    // true so targetName says Out for a port.
    Request port; // number 0: a file
    QString name() const { return file.isEmpty() ? targetName(port) : file; }
};

int compareSources(CliSession &s, const QStringList &args)
{
    QList<Source> sources;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        Source src;
        if (a == QLatin1String("--output") || a == QLatin1String("--user")) {
            const bool user = a == QLatin1String("--user");
            bool ok = false;
            // A flag at the end gets 0 with ok false, and so the same usage error as an
            // out-of-range number.
            const int n = i + 1 < args.size() ? args[++i].toInt(&ok) : 0;
            const int highest = user ? UserMemories : Ports;
            if (!ok || n < 1 || n > highest)
                return usage(s, QStringLiteral("%1 takes 1 to %2").arg(a).arg(highest));
            src.port.user = user;
            src.port.number = n;
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage(s, QStringLiteral("unexpected ") + a);
        } else {
            src.file = a;
        }
        sources << src;
    }
    if (sources.size() != 2)
        return usage(s, QStringLiteral("compare takes two sources"));
    const bool fromMatrix = sources[0].file.isEmpty() || sources[1].file.isEmpty();
    if (fromMatrix && !s.hasConnection())
        return usage(s, QStringLiteral("--output and --user need --serial PORT or --tcp HOST"));

    // Files are loaded before the power query and the reads, so a bad file fails without
    // contacting the matrix.
    QByteArray bytes[2];
    for (int i = 0; i < 2; ++i)
        if (!sources[i].file.isEmpty() && !loadEdidFile(s, sources[i].file, bytes[i]))
            return 1;
    if (fromMatrix && !s.requirePower())
        return 1;
    for (int i = 0; i < 2; ++i)
        if (sources[i].file.isEmpty() && !fetchEdid(s, sources[i].port, bytes[i], QStringLiteral("nothing compared")))
            return 1;
    const EdidComparison comparison = compareEdids(bytes[0], bytes[1]);
    for (const QString &line : comparisonReport(comparison, sources[0].name(), sources[1].name()))
        s.out << line << "\n";
    s.out.flush();
    return comparison.equal() ? 0 : 1;
}

} // namespace

// Only decode, and a compare that names no --output or --user, run without a link; no arguments or
// any other verb count as needing one.
bool edidNeedsLink(const QStringList &args)
{
    if (args.isEmpty())
        return true;
    if (args[0] == QLatin1String("decode"))
        return false;
    if (args[0] == QLatin1String("compare"))
        return args.contains(QLatin1String("--output")) || args.contains(QLatin1String("--user"));
    return true;
}

int runEdid(CliSession &s, const QStringList &args)
{
    if (!args.isEmpty() && args[0] == QLatin1String("decode"))
        return decodeFile(s, args.mid(1));
    if (!args.isEmpty() && args[0] == QLatin1String("compare"))
        return compareSources(s, args.mid(1));
    Request r;
    QString why;
    if (!parse(args, r, &why))
        return usage(s, why);
    return r.read ? readEdid(s, r) : writeEdid(s, r);
}
