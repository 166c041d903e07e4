/*
 * Implements the package-info and merge commands for the command line. runPackageInfo checks that
 * it got a single .fw2 path and prints the lines of packageReportForFile. runMerge parses its
 * options, reads the board-information file into a BoardTree with readBif and picks the output
 * folder. It then hands the tree to MergePackage with a CliPrompts and a StreamPane, so the
 * merge's dialogs go to stderr and its message pane goes to stdout. The overloads without streams
 * wrap stdout and stderr and forward to the stream versions.
 */
#include "cmd_firmware.h"

#include "bifformat.h"
#include "boardtree.h"
#include "cliexit.h"
#include "merge.h"
#include "messagepane.h"
#include "packagereport.h"
#include "prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Message boxes become lines on stderr; the one question the merge asks (may an
// existing package be replaced) is answered by --overwrite.
class CliPrompts : public Prompts {
public:
    // Holds a reference to err, so it must not outlive that stream; in runMerge both live in the
    // same scope. Every message's second argument is ignored, and only the text is printed.
    CliPrompts(QTextStream &err, bool overwrite) : m_err(err), m_overwrite(overwrite) {}
    void information(const QString &text, const QString &) override { say(text); }
    void warning(const QString &text, const QString &) override { say(text); }
    void error(const QString &text, const QString &) override { say(text); }
    // Prints the question and the answer it gives, then returns the --overwrite flag. Without that
    // flag every confirmation is answered no.
    bool confirm(const QString &text, const QString &) override
    {
        say(text);
        say(m_overwrite ? QStringLiteral("Yes (--overwrite)")
                        : QStringLiteral("No: give --overwrite to replace the file"));
        return m_overwrite;
    }
    // The file dialogs return an empty name, so nothing is ever picked interactively.
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &, const QString &) override
    {
        return {};
    }

private:
    void say(const QString &text) { m_err << plain(text) << Qt::endl; }
    QTextStream &m_err;
    bool m_overwrite;
};

class StreamPane : public MessagePane {
public:
    explicit StreamPane(QTextStream &out) : m_out(out) {}
    void addLine(const QString &line) override { m_out << plain(line) << Qt::endl; }

private:
    QTextStream &m_out;
};

// Falls back to the current directory when no QCoreApplication instance exists, because
// applicationDirPath needs one. The result ends in a slash, as the --out branch does too.
QString programFolder()
{
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                     : QDir::currentPath();
    return dir + QLatin1Char('/');
}

} // namespace

int runPackageInfo(const QStringList &args, QTextStream &out, QTextStream &err)
{
    // Needs exactly one argument that does not start with '-'. For example, "--help" or two file
    // names both give the usage line.
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        err << "usage: matrixcli package-info FILE.fw2" << Qt::endl;
        return ExitUsage;
    }
    const QString path = args.first();
    // Only the name is checked, before any read, and the suffix is compared case-insensitively, so
    // "PKG.FW2" passes.
    if (QFileInfo(path).suffix().toLower() != QLatin1String("fw2")) {
        err << "Please open [.fw2] firmware package file." << Qt::endl;
        return ExitFailed;
    }
    const PackageReport report = packageReportForFile(path);
    if (!report.ok) {
        err << report.error << Qt::endl;
        return ExitFailed;
    }
    out << report.lines.join(QLatin1Char('\n')) << Qt::endl;
    return ExitOk;
}

int runMerge(const QStringList &args, QTextStream &out, QTextStream &err)
{
    QString bifPath;
    QString outDir;
    bool overwrite = false;
    bool usage = false;
    // Options may come in any order. "--out" as the last argument fails its size test and falls to
    // the usage branch, since it starts with '-'. A second file name also counts as usage.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--out") && i + 1 < args.size())
            outDir = args[++i];
        else if (a == QLatin1String("--overwrite"))
            overwrite = true;
        else if (!a.startsWith(QLatin1Char('-')) && bifPath.isEmpty())
            bifPath = a;
        else
            usage = true;
    }
    if (usage || bifPath.isEmpty()) {
        err << "usage: matrixcli merge FILE.bif [--out DIR] [--overwrite]" << Qt::endl;
        return ExitUsage;
    }

    QFile file(bifPath);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "Board Information File: [" << bifPath << "] cannot be read: " << file.errorString()
            << Qt::endl;
        return ExitFailed;
    }
    BoardTree tree;
    const BifRead read = readBif(file.readAll(), tree);
    if (!read.ok) {
        err << "Board Information File: [" << bifPath << "] is damaged: " << read.error << Qt::endl;
        return ExitFailed;
    }
    // A file that reads cleanly but holds no board is still refused.
    if (tree.isEmpty()) {
        err << "Board Information File: [" << bifPath << "] holds no board." << Qt::endl;
        return ExitFailed;
    }

    MergeOptions options;
    // With no --out the program folder is used. A given folder must already exist, and it is made
    // absolute with a trailing slash.
    if (outDir.isEmpty()) {
        options.programFolder = programFolder();
    } else {
        if (!QFileInfo(outDir).isDir()) {
            err << "Output folder [" << outDir << "] does not exist." << Qt::endl;
            return ExitFailed;
        }
        options.programFolder = QDir(outDir).absolutePath() + QLatin1Char('/');
    }
    CliPrompts prompts(err, overwrite);
    StreamPane pane(out);
    const MergeOutcome outcome = MergePackage(tree, prompts, pane, options);
    // Only the Saved outcome is success; any other status, including a refused overwrite, exits as
    // failed.
    return outcome.status == MergeOutcome::Saved ? ExitOk : ExitFailed;
}

int runPackageInfo(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    return runPackageInfo(args, out, err);
}

int runMerge(const QStringList &args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    return runMerge(args, out, err);
}
