/*
 * Runs the upgrade command: it parses the arguments, opens the firmware file into a board tree
 * through FirmwareUpgrade, checks any --boards captions against that tree, and then either plans
 * or upgrades. CliUpgradeHost stands in for the window. FirmwareUpgrade sends its commands, status
 * texts, questions and pane lines through it, and the host turns them into stdout lines, stderr
 * messages and a terminal progress bar fed by stage changes and link events. StopSignals carries
 * SIGINT and SIGTERM through a pipe into the event loop, where they set the abort flag that the
 * host's SendCommand checks before sending. The outcome is mapped to ExitOk, ExitFailed or
 * ExitUsage.
 */
#include "cmd_upgrade.h"

#include "boardtree.h"
#include "bytes.h"
#include "cliexit.h"
#include "clisession.h"
#include "partformat.h"
#include "prompts.h"
#include "upgrade.h"
#include "upgradetree.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Printed to stderr with ExitUsage when there is no file, when a flag is unknown, or when a second
// non-flag argument follows the file.
const char *const UsageLine =
    "usage: matrixcli (--serial PORT | --tcp HOST) upgrade FILE [--boards LIST] [--no-force] [--board-info-only] "
    "[--plan] [--yes]";

// --- interrupts ---------------------------------------------------------------

// The signal handler only writes a byte; the event loop that every wait of the
// upgrade runs picks it up and sets the flag a closing window sets.
int g_stopPipe[2] = {-1, -1};
// Counts the signals received and is never reset, so the handler can tell the first interrupt from
// any later one.
volatile sig_atomic_t g_interrupts = 0;

// Runs in signal context, so it only touches the sig_atomic_t counter and calls write and _exit,
// which POSIX allows there. The first signal puts one byte into the pipe for the event loop. A
// second one writes its message straight to stderr and ends the process with ExitFailed at once,
// with no unwinding.
void onStopSignal(int)
{
    g_interrupts = g_interrupts + 1;
    if (g_interrupts > 1) {
        static const char bye[] = "\nmatrixcli: interrupted again, stopping at once\n";
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, bye, sizeof bye - 1);
        ::_exit(ExitFailed);
    }
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_stopPipe[1], &b, 1);
}

// Installs the SIGINT/SIGTERM handler for its own lifetime and restores the previous actions when
// destroyed. When pipe() fails, nothing is installed and the destructor does nothing, so signals
// keep their earlier behaviour.
class StopSignals {
public:
    explicit StopSignals(CliSession &session)
    {
        // Both pipe ends are then made non-blocking: the handler's write must not stall in signal
        // context, and the drain loop below must stop once the pipe is empty.
        if (::pipe(g_stopPipe) != 0)
            return;
        ::fcntl(g_stopPipe[0], F_SETFL, O_NONBLOCK);
        ::fcntl(g_stopPipe[1], F_SETFL, O_NONBLOCK);
        m_notifier = new QSocketNotifier(g_stopPipe[0], QSocketNotifier::Read);
        // Runs in the event loop rather than in the handler, so it may write to the stream and set
        // the session's flag. The session is captured by reference, so the session must outlive
        // this object.
        QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [&session] {
            char b;
            // Drains every pending byte so the notifier does not fire again for bytes already
            // handled.
            while (::read(g_stopPipe[0], &b, 1) > 0) {
            }
            session.err << "\nmatrixcli: interrupted, stopping at the next check (interrupt again to stop at once)"
                        << Qt::endl;
            requestUpgradeStop(session);
        });
        // The old actions are saved into m_oldInt and m_oldTerm so the destructor can put them
        // back.
        struct sigaction sa {};
        sa.sa_handler = onStopSignal;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGINT, &sa, &m_oldInt);
        ::sigaction(SIGTERM, &sa, &m_oldTerm);
    }
    ~StopSignals()
    {
        if (!m_notifier)
            return;
        ::sigaction(SIGINT, &m_oldInt, nullptr);
        ::sigaction(SIGTERM, &m_oldTerm, nullptr);
        // The handlers are restored before the pipe is closed, so no late signal writes into a
        // closed descriptor.
        delete m_notifier;
        ::close(g_stopPipe[0]);
        ::close(g_stopPipe[1]);
        // Reset to -1 so a later StopSignals starts from the same state.
        g_stopPipe[0] = g_stopPipe[1] = -1;
    }

private:
    // Stays null when pipe() failed, which tells the destructor there is nothing to undo.
    QSocketNotifier *m_notifier = nullptr;
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
};

// --- the progress bar on a terminal ----------------------------------------------

class ProgressBar {
public:
    // Keeps one status line on stderr and rewrites it in place with a carriage return and an
    // erase-to-end-of-line sequence. When on is false, it still keeps its counters but never
    // writes.
    ProgressBar(QTextStream &err, bool on) : m_err(err), m_on(on) {}

    // The bytes of all parts together; used only for the time-left estimate.
    void setTotal(qint64 bytes) { m_total = bytes; }
    // The clock starts at the first part and is never restarted, so the rate is averaged over the
    // whole upgrade, including the pauses between parts.
    void partStarted(const QString &label, qint64 bytes)
    {
        if (!m_clock.isValid())
            m_clock.start();
        m_label = label;
        m_partBytes = bytes;
        m_percent = 0;
        m_text.clear();
        draw(true);
    }
    void partDone()
    {
        // The finished part counts in full toward the running total, whatever percent was last
        // reported for it.
        m_done += m_partBytes;
        m_partBytes = 0;
        m_percent = 0;
        m_label.clear(); // nothing to show until the next part or stage
    }
    // This is the only unforced draw, so progress events arriving faster than every 100 ms are
    // dropped.
    void percent(int p)
    {
        m_percent = p;
        draw(false);
    }
    // The text takes precedence over part progress until the next partStarted clears it; partDone
    // leaves it in place.
    void show(const QString &text)
    {
        m_text = text;
        draw(true);
    }
    // Takes the bar off the line before other output.
    void clear()
    {
        // Does nothing unless a line is actually on screen, so repeated calls write nothing.
        if (m_on && m_drawn) {
            m_err << "\r\033[K";
            m_err.flush();
            m_drawn = false;
        }
    }
    void redraw() { draw(true); }

private:
    void draw(bool force)
    {
        // Forced draws always happen. Unforced ones are skipped when the last draw was less than
        // 100 ms ago.
        if (!m_on || (!force && m_lastDraw.isValid() && m_lastDraw.elapsed() < 100))
            return;
        m_lastDraw.start();
        QString line;
        if (!m_text.isEmpty()) {
            line = m_text;
        } else if (!m_label.isEmpty()) {
            // Example: m_done 1000, m_partBytes 2000 and 50 percent give 2000 bytes sent; after 4
            // s the rate is 500 B/s, shown as 0.5 KiB/s.
            const qint64 sent = m_done + m_partBytes * m_percent / 100;
            const double seconds = m_clock.isValid() ? m_clock.elapsed() / 1000.0 : 0;
            // No rate is shown during the first 0.2 s, so the first few events do not produce a
            // figure from almost no elapsed time.
            const double rate = seconds > 0.2 ? sent / seconds : 0;
            // The percent is right-aligned in three characters, so the line keeps its width from 0
            // to 100.
            line = QStringLiteral("%1 %2%").arg(m_label).arg(m_percent, 3);
            if (rate > 0) {
                line += QStringLiteral("  %1 KiB/s").arg(rate / 1024.0, 0, 'f', 1);
                if (m_total > sent) {
                    // Continuing the example with m_total 5000: (5000 - 2000) / 500 gives 6
                    // seconds, printed as 0:06 left. Without a known total, no time left is shown.
                    const int left = int((m_total - sent) / rate);
                    line += QStringLiteral("  %1:%2 left").arg(left / 60).arg(left % 60, 2, 10, QLatin1Char('0'));
                }
            }
        }
        // Between partDone and the next part or stage there is neither text nor label, and nothing
        // is drawn.
        if (line.isEmpty())
            return;
        m_err << "\r\033[K" << line;
        m_err.flush();
        m_drawn = true;
    }

    QTextStream &m_err;
    bool m_on;
    bool m_drawn = false;
    QElapsedTimer m_clock;
    QElapsedTimer m_lastDraw;
    QString m_label;
    QString m_text;
    qint64 m_partBytes = 0;
    qint64 m_done = 0;
    qint64 m_total = 0;
    int m_percent = 0;
};

// --- the window, as the command line stands in for it --------------------------------

class CliUpgradeHost : public UpgradeHost, public UpgradeView, public Prompts {
public:
    // Hooks the session's link events for the host's lifetime; the destructor unhooks them so no
    // event reaches a destroyed host.
    CliUpgradeHost(CliSession &s, bool yes, bool bar) : m_s(s), m_yes(yes), m_bar(s.err, bar)
    {
        s.onEvent = [this](const LinkEvent &e) { event(e); };
    }
    ~CliUpgradeHost() override { m_s.onEvent = nullptr; }

    // UpgradeHost
    ReplyRecord SendCommand(const QString &progress, quint8 group, quint8 command, quint16 p1 = 0, quint16 p2 = 0,
                            quint16 p3 = 0, quint16 p4 = 0) override
    {
        // A default reply stands for a command not sent, either after a stop request or when the
        // link cannot be opened.
        ReplyRecord reply;
        if (m_s.flags().AbortRequested || !ensureConnected())
            return reply;
        return m_s.SendCommand(progress, group, command, p1, p2, p3, p4);
    }
    ReplyRecord SendPoweredCommand(const QString &progress, quint8 group, quint8 command, quint16 p1 = 0,
                                   quint16 p2 = 0, quint16 p3 = 0, quint16 p4 = 0) override
    {
        // Powered commands take the same path as any other command here.
        return SendCommand(progress, group, command, p1, p2, p3, p4);
    }
    using UpgradeHost::SendCommand;
    void ShowStatus(int panel, const QString &text, bool blink = false) override
    {
        // Only the status panel is kept, with each text replacing the one before.
        if (panel != Panel::Status)
            return;
        status = text;
        // Blinking texts are the failures on the way: worth a line of their own.
        if (blink && !m_s.flags().AbortRequested)
            say(text);
    }
    // Opens the session's link on demand; SendCommand calls this before every command.
    bool ensureConnected() override { return m_s.open(); }
    TKvCOMControl &link() override { return m_s.link(); }
    LinkFlags &flags() override { return m_s.flags(); }
    void setQuietStatus(bool) override {}
    Prompts &prompts() override { return *this; }

    // Prompts: boxes become lines on stderr; the one question is --yes.
    void information(const QString &text, const QString &) override { say(text); }
    void warning(const QString &text, const QString &) override { say(text); }
    void error(const QString &text, const QString &) override { say(text); }
    // Without --yes, the question and a hint are printed and the answer is no; with --yes, the
    // answer is yes without output. In both cases asked records that the question came up.
    bool confirm(const QString &text, const QString &) override
    {
        if (!m_yes) {
            say(text);
            say(QStringLiteral("matrixcli: give --yes to upgrade over TCP/IP"));
        }
        asked = true;
        return m_yes;
    }
    // Both file dialogs always return an empty name.
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &, const QString &) override { return {}; }

    // UpgradeView: the pane is standard output.
    void addLine(const QString &line) override
    {
        // The bar is removed first and redrawn after, so pane lines never share a row with it.
        m_bar.clear();
        // One pane line may hold several CRLF-separated lines. A piece ending in " upgrading
        // complete" closes the current part in the bar.
        for (const QString &piece : line.split(QStringLiteral("\r\n"))) {
            m_s.out << piece << Qt::endl;
            if (piece.endsWith(QLatin1String(" upgrading complete")))
                m_bar.partDone();
        }
        // Any pane line after a spinner line lets the next spinner line be printed once more.
        m_rebootLine = false;
        m_bar.redraw();
    }
    void clearPane() override {}
    void setGaugeCaption(const QString &) override {}
    void setGaugePosition(int) override {}
    void forgetPartPercent() override {}
    void stageChanged(UpgradeStage stage, const QString &detail, qint64 bytes) override
    {
        switch (stage) {
        case UpgradeStage::SendingPart:
            // The total is computed once, on the first part sent. It needs upgrade to be set,
            // which runUpgrade does before opening the file.
            if (!m_totalKnown && upgrade) {
                m_totalKnown = true;
                m_bar.setTotal(streamBytes(upgrade->upgradeStream()));
            }
            m_bar.partStarted(detail, bytes);
            break;
        case UpgradeStage::Preparing:
            m_bar.show(QStringLiteral("asking ") + detail);
            break;
        case UpgradeStage::Rebooting:
            m_bar.show(QStringLiteral("waiting for the matrix to reboot"));
            break;
        case UpgradeStage::ResettingSlaves:
            m_bar.show(QStringLiteral("restarting the slave boards"));
            break;
        case UpgradeStage::Settling:
            m_bar.show(QStringLiteral("waiting for the boards to start"));
            break;
        case UpgradeStage::WritingBoardInfo:
            m_bar.show(QStringLiteral("writing board information for ") + detail);
            break;
        case UpgradeStage::Idle:
            m_bar.clear();
            break;
        }
    }

    // Messages go to stderr through plain(). lastSaid keeps the raw text so runUpgrade can avoid
    // printing the final status a second time.
    void say(const QString &text)
    {
        m_bar.clear();
        m_s.err << plain(text) << Qt::endl;
        lastSaid = text;
        m_bar.redraw();
    }
    // Takes the bar off the line before runUpgrade prints anything final.
    void finish() { m_bar.clear(); }

    QString status;
    QString lastSaid;
    bool asked = false;
    // Set by runUpgrade. While it is null, the total stays zero and no time left is shown.
    FirmwareUpgrade *upgrade = nullptr;

private:
    // Walks the stream as a chain of parts, each a fixed-size header followed by the number of
    // data bytes read from a fixed place in that header, and sums those counts. It stops when less
    // than a header remains. Example: parts of 1000 and 500 bytes give 1500, the second header
    // lying HeaderSize + 1000 bytes after the first.
    static qint64 streamBytes(const QByteArray &stream)
    {
        qint64 total = 0;
        for (qsizetype at = 0; at + PartLayout::HeaderSize <= stream.size();) {
            const quint32 n = Bytes::le32(stream, at + 138);
            total += n;
            at += PartLayout::HeaderSize + n;
        }
        return total;
    }

    void event(const LinkEvent &e)
    {
        switch (e.id) {
        case LinkEventId::PartProgress:
            m_bar.percent(int(e.lParam));
            break;
        case LinkEventId::LinkStatusLine:
            // The spinner line changes in place in the pane; here it is said once.
            if (e.lParam == 1) {
                if (!m_rebootLine) {
                    addLine(e.text.left(e.text.size() - 1));
                    // Set only after addLine, which clears the flag, so the repeated updates that
                    // follow are suppressed.
                    m_rebootLine = true;
                }
            } else {
                addLine(e.text);
            }
            break;
        default:
            break;
        }
    }

    CliSession &m_s;
    bool m_yes;
    ProgressBar m_bar;
    bool m_rebootLine = false;
    bool m_totalKnown = false;
};

} // namespace

// Only sets the flag. The upgrade notices it at its next check, and the host's SendCommand sends
// nothing once it is set.
void requestUpgradeStop(CliSession &session)
{
    session.flags().AbortRequested = true;
}

int runUpgrade(CliSession &session, const QStringList &args)
{
    QString file;
    QStringList boards;
    bool force = true, boardInfoOnly = false, planOnly = false, yes = false, usage = false;
    // Flags may come in any order. The first argument not starting with '-' is the file; a second
    // one, an unknown flag, or --boards with nothing after it sets usage. Example: "--boards
    // MAIN,,INPUT3" checks MAIN and INPUT3, since empty names are skipped.
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == QLatin1String("--boards") && i + 1 < args.size())
            boards = args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (a == QLatin1String("--no-force"))
            force = false;
        else if (a == QLatin1String("--board-info-only"))
            boardInfoOnly = true;
        else if (a == QLatin1String("--plan"))
            planOnly = true;
        else if (a == QLatin1String("--yes"))
            yes = true;
        else if (!a.startsWith(QLatin1Char('-')) && file.isEmpty())
            file = a;
        else
            usage = true;
    }
    if (usage || file.isEmpty()) {
        session.err << UsageLine << Qt::endl;
        return ExitUsage;
    }

    // The bar is drawn only when stderr is a terminal; piped output gets plain lines only.
    CliUpgradeHost host(session, yes, ::isatty(STDERR_FILENO) == 1);
    BoardTree tree;
    FirmwareUpgrade upgrade(host, host, tree);
    // Set before open so stageChanged can read the upgrade stream once parts are sent.
    host.upgrade = &upgrade;
    const FirmwareUpgrade::Opened opened = upgrade.open(file);
    if (!opened.ok) {
        host.say(opened.error);
        return ExitFailed;
    }
    // A damaged file is not fatal: the command goes on with the parts listed before the damage.
    if (opened.damaged)
        host.say(QStringLiteral("Firmware file damaged (%1): only the parts before it are listed").arg(opened.damage));
    if (tree.isEmpty()) {
        host.say(QStringLiteral("Firmware file: [") + file + QStringLiteral("] holds no board to upgrade"));
        return ExitFailed;
    }
    // Any caption not in the tree ends with ExitUsage, and the message lists every caption the
    // file holds.
    if (!boards.isEmpty()) {
        const QStringList unknown = UpgradeTree::checkByCaptions(tree, boards);
        if (!unknown.isEmpty()) {
            QStringList captions;
            for (const BoardNode *n : tree.nodes())
                captions << n->caption;
            session.err << "matrixcli upgrade: no board named " << unknown.join(QStringLiteral(", "))
                        << "; the file's boards: " << captions.join(QStringLiteral(", ")) << Qt::endl;
            return ExitUsage;
        }
    }

    UpgradeOptions options;
    options.force = force;
    options.boardInfoOnly = boardInfoOnly;
    // Installed only after the file is read and checked, so interrupts before this point keep
    // their default effect. It stays in place until the function returns, covering both plan and
    // upgrade.
    StopSignals stop(session);
    if (planOnly) {
        const UpgradePlan plan = upgrade.plan(options);
        host.finish();
        if (plan.aborted) {
            session.err << "matrixcli: stopped while " << upgrade.where() << Qt::endl;
            return ExitFailed;
        }
        // Succeeds only when every checked board would get a part.
        return plan.complete() ? ExitOk : ExitFailed;
    }

    const UpgradeOutcome out = upgrade.upgrade(options);
    host.finish();
    // A declined confirmation, such as the TCP/IP question without --yes, counts as a usage error.
    if (out.ended == UpgradeOutcome::Ended::Declined)
        return ExitUsage;
    if (out.succeeded())
        return ExitOk;
    if (out.aborted) {
        session.err << "matrixcli: stopped while " << out.where << Qt::endl;
        return ExitFailed;
    }
    // Falls back to a generic text when the outcome carries no status.
    const QString status = out.status.isEmpty() ? QStringLiteral("Firmware upgrade failed") : out.status;
    // Printed only for an upgrade that ran, and only when the same text was not the last message
    // said, as a blinking status may already have printed it.
    if (out.ended == UpgradeOutcome::Ended::Ran && host.lastSaid != status)
        host.say(status);
    return ExitFailed;
}
