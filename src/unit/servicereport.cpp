// Taking the service report: every section is asked whatever became of the
// ones before, so that one silent board or a dead EDID does not cost the rest.
#include "servicereport.h"

#include "boardtree.h"
#include "commandchannel.h"
#include "kvcomcontrol.h"
#include "lanmodule.h"
#include "moduleprotocol.h"
#include "productinfotext.h"
#include "prompts.h"
#include "textutil.h"
#include "unithost.h"

namespace {

// EDID read codes: an output uses base plus its number, and a user memory uses base plus number
// times the step. Output 3 gives 0xF003 and user memory 2 gives 0xF200.
constexpr quint16 EdidTargetBase = 0xF000;
constexpr quint16 EdidUserStep = 0x0100;
// Both user memories are always listed after the outputs, even when the unit is off.
constexpr int UserMemories = 2;
// An output count reported by the unit is used only within 1..MaxOutputs. Any other value, or no
// device reply, falls back to context.edidOutputs.
constexpr int MaxOutputs = 32;
// Shares of the whole run the progress reports.
constexpr int ProgressDevice = 5;
// Progress bands: 0..5 for power and device, 5..70 for product information, 70..95 for the EDIDs,
// and 100 once the problems are listed.
constexpr int ProgressBoards = 70;
constexpr int ProgressEdid = 95;

// The device queries of the General page without its power guard: the report
// asked the power itself and must not raise the power-off dialog.
class UnguardedChannel : public CommandChannel {
public:
    // Both send methods forward to the inner plain SendCommand, so a powered command loses the
    // power check the inner channel's SendPoweredCommand would apply.
    explicit UnguardedChannel(CommandChannel &inner) : m_inner(inner) {}
    ReplyRecord SendCommand(const QString &progress, quint8 group, quint8 command, quint16 p1, quint16 p2,
                            quint16 p3, quint16 p4) override
    {
        return m_inner.SendCommand(progress, group, command, p1, p2, p3, p4);
    }
    ReplyRecord SendPoweredCommand(const QString &progress, quint8 group, quint8 command, quint16 p1, quint16 p2,
                                   quint16 p3, quint16 p4) override
    {
        return m_inner.SendCommand(progress, group, command, p1, p2, p3, p4);
    }

private:
    CommandChannel &m_inner;
};

// The page's pane and gauge, kept instead of shown.
class KeptView : public ProductInfoView {
public:
    // Holds the page's percentage and forwards a rescaled value to the report's progress callback,
    // which may be empty.
    explicit KeptView(std::function<void(int)> progress) : m_progress(std::move(progress)) {}
    // Text containing CRLF is split so that each pane line becomes its own entry in lines.
    void addLine(const QString &line) override { lines << line.split(QStringLiteral("\r\n")); }
    void clearPane() override { lines.clear(); }
    // The page's 0..100 maps into the board band: 50% gives 5 + 50*65/100 = 37.
    void setProgress(int percent) override
    {
        m_percent = percent;
        if (m_progress)
            m_progress(ProgressDevice + percent * (ProgressBoards - ProgressDevice) / 100);
    }
    // Returns the page's own percentage, not the rescaled value, so the reader sees its own scale.
    int progress() const override { return m_percent; }
    void setCaption(const QString &) override {}
    void setBusy(bool) override {}

    QStringList lines;

private:
    std::function<void(int)> m_progress;
    int m_percent = 0;
};

// The page's dialogs, noted in the report instead of stopping it.
class NotingPrompts : public Prompts {
public:
    void information(const QString &text, const QString &) override { notes << text; }
    void warning(const QString &text, const QString &) override { notes << text; }
    void error(const QString &text, const QString &) override { notes << text; }
    // The question is recorded and always answered yes, so the read never stops on a confirmation.
    bool confirm(const QString &text, const QString &) override
    {
        notes << text;
        return true;
    }
    // File dialogs return an empty name, as though the user cancelled.
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &, const QString &) override { return {}; }

    QStringList notes;
};

// The report's reads without blink pauses: a report is read, not watched, and
// the page's blinking texts would only add seconds. QuietStatus stays set for
// the whole report and is cleared at its end.
class QuietHost : public UnitHost {
public:
    // Quiet status is set for as long as this wrapper lives and is cleared by its destructor.
    explicit QuietHost(UnitHost &inner) : m_inner(inner) { m_inner.setQuietStatus(true); }
    ~QuietHost() override { m_inner.setQuietStatus(false); }
    CommandChannel &commands() override { return m_inner.commands(); }
    bool transfer(const QString &progress, const QString &failureText,
                  const std::function<bool(TKvCOMControl &)> &run) override
    {
        return m_inner.transfer(progress, failureText, run);
    }
    void showStatus(const QString &text, bool blink) override { m_inner.showStatus(text, blink); }
    // Ignored on purpose: a nested reader calling setQuietStatus(false) must not end quiet mode
    // partway through the report.
    void setQuietStatus(bool) override {}
    std::optional<bool> queryPower() override { return m_inner.queryPower(); }

private:
    UnitHost &m_inner;
};

QString address(const BoardReport &b)
{
    // A board's address as "pcbType.subIndex", for example type 3, sub-index 1 gives "3.1".
    return QStringLiteral("%1.%2").arg(b.pcbType).arg(b.subIndex);
}

// Runs the page's reader against a local tree, view and prompts, then copies out the statuses,
// scope, notes, pane lines and every board into the report.
void readProductInformation(UnitHost &host, ServiceReport &r, const std::function<void(int)> &progress)
{
    BoardTree tree;
    KeptView view(progress);
    NotingPrompts notes;
    ProductInfoReader reader(host, notes, tree, view);
    reader.read();
    r.productStatuses = reader.statusTexts();
    // value() with index -1 returns an empty string when there are no statuses. listProblems then
    // reports that empty status as not "Done".
    r.productStatus = r.productStatuses.value(r.productStatuses.size() - 1);
    r.scope = reader.scope();
    r.productNotes = notes.notes;
    r.productMessages = view.lines;
    // Each board is appended to five lists in the same order, so index i refers to the same board
    // in boards, boardCaptions, boardGroups and boardDetails. listProblems and the formatters rely
    // on this.
    for (BoardReport b : reader.boards()) {
        r.boardCaptions << b.node->caption;
        r.boardGroups << (b.node->parent ? b.node->parent->caption : QString());
        r.boardDetails << ProductInfoText::nodeDetails(*b.node);
        // The node pointer is read above and then cleared, since the tree is destroyed when this
        // function returns.
        b.node = nullptr; // the tree goes with this function
        r.boards << b;
    }
}

void readEdids(UnitHost &host, ServiceReport &r, const ServiceReportContext &context,
               const std::function<void(int)> &progress)
{
    int outputs = context.edidOutputs;
    if (r.device && r.device->outputs >= 1 && r.device->outputs <= MaxOutputs)
        outputs = r.device->outputs;
    QList<ServiceReport::Edid> wanted;
    auto want = [&wanted](const QString &source, int number) {
        ServiceReport::Edid e;
        e.source = source;
        e.number = number;
        wanted.append(e);
    };
    // Outputs come first, then the user memories: with 8 outputs the list has 10 entries.
    for (int n = 1; n <= outputs; ++n)
        want(QStringLiteral("output"), n);
    for (int n = 1; n <= UserMemories; ++n)
        want(QStringLiteral("user"), n);

    for (qsizetype i = 0; i < wanted.size(); ++i) {
        ServiceReport::Edid &e = wanted[i];
        // When the power is unknown or off, no transfer is attempted. Only the reason is set, and
        // progress still advances for that entry.
        if (!r.power) {
            e.reason = QStringLiteral("power state not answered");
        } else if (!*r.power) {
            e.reason = QStringLiteral("unit is off");
        } else {
            const quint16 code = e.source == QLatin1String("user") ? quint16(EdidTargetBase + e.number * EdidUserStep)
                                                                  : quint16(EdidTargetBase + e.number);
            // The lambda writes into e by reference. Bytes are stored only for a completed reply,
            // and the empty failure text is passed on to transfer.
            e.read = host.transfer(QStringLiteral("Reading..."), QString(), [&](TKvCOMControl &link) {
                ReplyRecord reply;
                link.ReadBlockData(Frame::build(CmdReadEdidData.group, CmdReadEdidData.command, code, 0, 0, 0), reply);
                if (reply.done)
                    e.bytes = link.ReceivedData;
                return reply.done;
            });
            if (e.read)
                e.summary = summariseEdid(e.bytes);
            else
                e.reason = QStringLiteral("not answered");
        }
        // For 10 entries, after the fifth (i=4) the progress is 70 + 5*25/10 = 82.
        if (progress)
            progress(ProgressBoards + int(i + 1) * (ProgressEdid - ProgressBoards) / int(wanted.size()));
    }
    r.edids = wanted;
}

void listProblems(ServiceReport &r)
{
    QStringList &p = r.problems;
    // The power and device problems exclude each other: a missing device is reported only when the
    // power is on.
    if (!r.power)
        p << QStringLiteral("The power state was not answered");
    else if (!*r.power)
        p << QStringLiteral("The unit is off: only the main board was read, no EDID");
    else if (!r.device)
        p << QStringLiteral("The device information was not answered");
    // Any final status other than "Done", including an empty one, adds the whole status history.
    if (r.productStatus != QLatin1String("Done"))
        p << QStringLiteral("Product information ended with: ") + r.productStatuses.join(QStringLiteral(", "));
    for (qsizetype i = 0; i < r.boards.size(); ++i) {
        const BoardReport &b = r.boards[i];
        const QString who = QStringLiteral("Board %1 (%2)").arg(address(b), r.boardCaptions[i]);
        const QString state = b.state();
        // A silent board is listed only if it was not probed.
        if (state == QLatin1String("no answer") && !b.probed)
            p << who + QStringLiteral(" does not answer");
        else if (state == QLatin1String("read failed"))
            p << who + QStringLiteral(": its board information could not be read");
        else if (state == QLatin1String("damaged"))
            p << who + QStringLiteral(": its board information is damaged (") + b.fault + QLatin1Char(')');
        if (b.bootCode && b.bootCode->BCRunning)
            p << who + QStringLiteral(" runs its boot code");
        // A type mismatch in the board's own block is checked only for a parsed block. A socket
        // mismatch is checked only when a header was answered.
        if (b.ok && b.own.PCBType != b.pcbType)
            p << who + QStringLiteral(" reports board type %1").arg(b.own.PCBType);
        if (b.info.ok && b.info.answered.PCBTypeForCheck != b.pcbType)
            p << who + QStringLiteral(" answers type %1: not installed in its right socket")
                           .arg(b.info.answered.PCBTypeForCheck);
    }
    for (const ServiceReport::Edid &e : r.edids) {
        // Unread EDIDs with reason "unit is off" or "power state not answered" are skipped here,
        // because the power problem already covers them.
        if (e.read && !e.summary.checksumsOk())
            p << QStringLiteral("EDID of %1: %2").arg(e.label(), e.summary.checksumStatus());
        else if (!e.read && e.reason == QLatin1String("not answered"))
            p << QStringLiteral("EDID of %1 could not be read").arg(e.label());
    }
    if (r.module.available && !r.module.answered)
        p << QStringLiteral("The network module does not answer");
    if (r.upgrade.ran && !r.upgrade.succeeded)
        p << QStringLiteral("The last upgrade ended with: ") + r.upgrade.verdict;
}

} // namespace

QString ServiceReport::Edid::label() const
{
    // For example, "User EDID 2" or "Out 3".
    return source == QLatin1String("user") ? QStringLiteral("User EDID %1").arg(number)
                                           : QStringLiteral("Out %1").arg(number);
}

ServiceReport::Link describeLink(const TKvCOMControl &link)
{
    // A serial link reports its port name and baud rate. Every other mode is reported as TCP with
    // the device IP and port.
    if (link.ControlMode() == TKvCOMControl::cmCOM)
        return {QStringLiteral("serial"), link.ComPort(), int(link.baudRate())};
    return {QStringLiteral("tcp"), link.DeviceIP(), link.tcpPort()};
}

NetworkModuleReport queryNetworkModule(UnitHost &host)
{
    NetworkModuleReport m;
    // available is always true on this path. The transfer's return value is ignored, and only
    // whether info was filled decides the outcome.
    m.available = true;
    std::optional<LanModule::ModuleInfo> info;
    host.transfer(QStringLiteral("Query TCP Module information ..."), QString(), [&](TKvCOMControl &link) {
        info = LanModule::query(link);
        return info.has_value();
    });
    if (!info) {
        m.reason = QStringLiteral("not answered");
        return m;
    }
    m.answered = true;
    m.version = QStringLiteral("Ver") + TextUtil::versionText(info->major, info->minor);
    // The address text comes from info's ip data through ModuleProtocol::dottedAddress.
    m.address = ModuleProtocol::dottedAddress(info->ip.data());
    return m;
}

ServiceReport TakeServiceReport(UnitHost &outer, const ServiceReport::Link &link, const ServiceReportContext &context,
                                const std::function<void(int)> &progress)
{
    // The wrapper keeps quiet status on for the whole report and clears it on every return path
    // through its destructor.
    QuietHost host(outer);
    ServiceReport r;
    r.taken = QDateTime::currentDateTime();
    r.tool = context.tool;
    r.link = link;
    if (progress)
        progress(0);

    r.power = host.queryPower();
    if (!r.power) {
        r.deviceReason = QStringLiteral("power state not answered");
    } else if (!*r.power) {
        r.deviceReason = QStringLiteral("unit is off");
    } else {
        // Device queries go through the unguarded channel, so a powered command cannot raise the
        // power-off dialog.
        UnguardedChannel channel(host.commands());
        r.device = DeviceQueries::readDeviceInfo(channel);
        if (!r.device)
            r.deviceReason = QStringLiteral("not answered");
    }
    if (progress)
        progress(ProgressDevice);

    // Each section runs regardless of how the earlier ones ended. readEdids reads r.power and
    // r.device, so it must follow the device step.
    readProductInformation(host, r, progress);
    readEdids(host, r, context, progress);
    // A context-supplied module query replaces the query over the link.
    r.module = context.moduleQuery ? context.moduleQuery(host) : queryNetworkModule(host);
    // Without an upgrade record the default UpgradeRecord remains.
    if (context.upgrade)
        r.upgrade = *context.upgrade;
    // Runs last because it reads every section filled in above.
    listProblems(r);
    if (progress)
        progress(100);
    return r;
}
