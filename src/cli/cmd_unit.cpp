/*
 * Runs the product-info and report commands on the command line. CliUnitHost lets the shared
 * readers drive the matrix through the session, and StderrView stands in for the page's pane and
 * dialogs by printing their text to stderr and answering every confirmation yes. Both commands
 * parse their options with parseOut and refuse an existing output file unless --overwrite is
 * given, before any talk with the matrix. Results go to stdout or a file; status and problem lines
 * go to stderr and decide the exit code.
 */
#include "cmd_unit.h"

#include "boardtree.h"
#include "cliexit.h"
#include "clisession.h"
#include "constants.h"
#include "devicequeries.h"
#include "merge.h"
#include "packagereport.h"
#include "productinfo.h"
#include "productinfotext.h"
#include "prompts.h"
#include "servicereport.h"
#include "unithost.h"

#include <QFileInfo>
#include <QJsonDocument>

namespace {

// The command line as a unit host: commands through the session, transfers
// straight on its link, status texts kept for the exit message.
class CliUnitHost : public UnitHost {
public:
    // Holds a reference, so the session must outlive the host.
    explicit CliUnitHost(CliSession &s) : m_s(s) {}
    CommandChannel &commands() override { return m_s; }
    // The link is opened before run is called; if it cannot be opened, run is skipped and false
    // returned. The progress text prints only when tracing.
    bool transfer(const QString &progress, const QString &, const std::function<bool(TKvCOMControl &)> &run) override
    {
        if (!m_s.open())
            return false;
        if (m_s.wantsTrace())
            m_s.err << progress << Qt::endl;
        return run(m_s.link());
    }
    // Status texts are not shown here; runProductInfo collects them from the reader afterwards.
    void showStatus(const QString &, bool) override {}
    void setQuietStatus(bool) override {}
    // No reply becomes an empty optional, distinct from a matrix that answered off.
    std::optional<bool> queryPower() override
    {
        const DeviceQueries::Power power = DeviceQueries::queryPower(m_s);
        if (power == DeviceQueries::Power::NoReply)
            return std::nullopt;
        return power == DeviceQueries::Power::On;
    }

private:
    CliSession &m_s;
};

// The page's dialogs and pane lines, on stderr as they come.
class StderrView : public ProductInfoView, public Prompts {
public:
    explicit StderrView(QTextStream &err) : m_err(err) {}
    void addLine(const QString &line) override { m_err << plain(line) << Qt::endl; }
    void clearPane() override {}
    // Stored only so progress() returns the last value set.
    void setProgress(int percent) override { m_progress = percent; }
    int progress() const override { return m_progress; }
    void setCaption(const QString &) override {}
    void setBusy(bool) override {}

    void information(const QString &text, const QString &) override { addLine(text); }
    void warning(const QString &text, const QString &) override { addLine(text); }
    void error(const QString &text, const QString &) override { addLine(text); }
    // Each question is printed and answered yes, since no one is there to answer it.
    bool confirm(const QString &text, const QString &) override
    {
        addLine(text);
        return true;
    }
    // Both file choosers return an empty name.
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &, const QString &) override { return {}; }

private:
    QTextStream &m_err;
    int m_progress = 0;
};

struct OutOptions {
    QString file;
    bool overwrite = false;
    QString format = QStringLiteral("text");
};

// Takes --out FILE, --overwrite and (when formats) --format; false with the reason.
bool parseOut(const QStringList &args, OutOptions &o, bool formats, QString *why)
{
    // Example: "--out r.txt --overwrite" sets file r.txt and overwrite; the word after --out or
    // --format is taken as its value even when it starts with --.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Without formats, --format falls through to the unexpected branch.
        if (a == QLatin1String("--out") || (formats && a == QLatin1String("--format"))) {
            if (i + 1 >= args.size()) {
                *why = a + QStringLiteral(" needs a value");
                return false;
            }
            (a == QLatin1String("--out") ? o.file : o.format) = args[++i];
        } else if (a == QLatin1String("--overwrite")) {
            o.overwrite = true;
        } else {
            *why = QStringLiteral("unexpected ") + a;
            return false;
        }
    }
    // Checked even without --format, where the default text passes.
    if (o.format != QLatin1String("text") && o.format != QLatin1String("json")) {
        *why = QStringLiteral("--format is text or json");
        return false;
    }
    // Catches an empty value given after --out.
    if (args.contains(QStringLiteral("--out")) && o.file.isEmpty()) {
        *why = QStringLiteral("--out needs a file name");
        return false;
    }
    return true;
}

bool refuseExisting(CliSession &s, const OutOptions &o, const QString &path)
{
    // Returns true when the caller must stop: the file exists and --overwrite was not given.
    if (!QFileInfo::exists(path) || o.overwrite)
        return false;
    s.err << "File: [" << path << "] exists; give --overwrite to replace it" << Qt::endl;
    return true;
}

} // namespace

int runProductInfo(CliSession &s, const QStringList &args)
{
    OutOptions o;
    QString why;
    if (!parseOut(args, o, false, &why)) {
        s.err << "product-info: " << why << "\nusage: product-info [--out FILE] [--overwrite]" << Qt::endl;
        return ExitUsage;
    }
    // The text extension is added before the existence check, so the check is on the name actually
    // written.
    const QString path = o.file.isEmpty() ? QString() : ProductInfoText::withTextExtension(o.file);
    if (!path.isEmpty() && refuseExisting(s, o, path))
        return ExitFailed;

    CliUnitHost host(s);
    StderrView view(s.err);
    BoardTree tree;
    ProductInfoReader reader(host, view, tree, view);
    const bool done = reader.read();
    // Lines are built and printed even when read failed, so a partial result is still shown.
    const QStringList lines = ProductInfoText::DisplayAll(host, tree, QDateTime::currentDateTime());
    for (const QString &line : lines)
        s.out << line << Qt::endl;
    // A file is written only when there is at least one line; a save failure exits failed before
    // the read result is looked at.
    if (!path.isEmpty() && !lines.isEmpty()) {
        const QString failure = writeReportFile(path, lines);
        if (!failure.isEmpty()) {
            s.err << "File: [" << path << "] could not be saved: " << failure << Qt::endl;
            return ExitFailed;
        }
        s.err << "Saved Okay: " << path << Qt::endl;
    }
    if (done)
        return ExitOk;
    // Status texts are de-duplicated, keeping their first order, before printing.
    QStringList statuses;
    for (const QString &t : reader.statusTexts())
        if (!statuses.contains(t))
            statuses << t;
    s.err << statuses.join(QLatin1Char('\n')) << Qt::endl;
    return ExitFailed;
}

int runReport(CliSession &s, const QStringList &args)
{
    OutOptions o;
    QString why;
    if (!parseOut(args, o, true, &why)) {
        s.err << "report: " << why << "\nusage: report [--out FILE] [--format text|json] [--overwrite]" << Qt::endl;
        return ExitUsage;
    }
    if (!o.file.isEmpty() && refuseExisting(s, o, o.file))
        return ExitFailed;

    CliUnitHost host(s);
    ServiceReportContext context;
    context.tool = QStringLiteral("matrixcli ") + Constants::VersionText;
    // The report is taken once, before the format branch; only the chosen form is built from it.
    const ServiceReport report = TakeServiceReport(host, describeLink(s.link()), context);
    const bool json = o.format == QLatin1String("json");
    const QByteArray jsonBytes = json ? QJsonDocument(report.toJson()).toJson(QJsonDocument::Indented) : QByteArray();
    const QStringList text = json ? QStringList() : report.toText();
    if (o.file.isEmpty()) {
        if (json)
            s.out << QString::fromUtf8(jsonBytes);
        else
            for (const QString &line : text)
                s.out << line << '\n';
        // Flushed explicitly because the text lines end with a plain newline rather than endl.
        s.out.flush();
    } else {
        // Text files as the page writes them (CRLF lines), JSON as it is.
        const QString failure = json ? writeWholeFile(o.file, jsonBytes) : writeReportFile(o.file, text);
        if (!failure.isEmpty()) {
            s.err << "File: [" << o.file << "] could not be saved: " << failure << Qt::endl;
            return ExitFailed;
        }
        s.err << "Service report written to " << o.file << Qt::endl;
    }
    // Problems found in the report exit failed even after the report was written.
    if (report.problems.isEmpty())
        return ExitOk;
    s.err << report.problems.size() << " problem(s) found:" << Qt::endl;
    for (const QString &p : report.problems)
        s.err << "  " << p << Qt::endl;
    return ExitFailed;
}
