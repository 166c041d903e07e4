// Sending the prepared parts, the reboot, and writing board information.
#include "upgrade.h"

#include "boardtree.h"
#include "bytes.h"
#include "commands.h"
#include "kvcomcontrol.h"
#include "partsender.h"
#include "specialcode.h"
#include "timing.h"
#include "upgradetree.h"


namespace {

// Each part is sent once and then retried up to this many times, so a failing part gets six sends
// (retry 0 to 5) before it is marked and the loop moves to the next part.
constexpr int RetryLimit = 5; // each part is tried once and retried this often

using Busy = PartSender::Busy;

// Builds the 8-byte request that the link's board-information transfers take from the header's
// encoding; any bytes the encoding does not fill stay zero.
std::array<quint8, 8> request(const BoardInfoHeader &h)
{
    std::array<quint8, 8> r{};
    const QByteArray b = h.encode();
    std::copy(b.begin(), b.end(), reinterpret_cast<char *>(r.data()));
    return r;
}

} // namespace

// Walks m_stream as a run of records, each a fixed-size header followed by a body whose length is
// the little-endian word at header offset 138. Each non-empty body goes to the PartSender. A part
// that cannot be delivered is marked failed in the tree, and the walk goes on to the next part.
// The result is false on a bad header, on any part given up, on an abort or on a failed reboot.
// The reboot runs only after a clean pass.
bool FirmwareUpgrade::sendFirmwareParts()
{
    LinkFlags &flags = m_host.flags();
    PartSender sender(m_host, m_view);
    // If the sender cannot begin, the method returns false before any status is touched.
    if (!sender.begin())
        return false;
    bool result = true;
    bool somethingSent = false;
    {
        // Busy is scoped to the sending loop, so it is released before the reboot step below runs.
        Busy busy(flags);
        int retry = 0;
        qsizetype at = 0;
        while (at < m_stream.size() && !aborted()) {
            // The slice is clipped at the stream's end. A truncated trailing header gives a short
            // view, its length is taken as 0 instead of being read past the end, and the checksum
            // test decides on it.
            const QByteArrayView header =
                QByteArrayView(m_stream).sliced(at, qMin<qsizetype>(PartLayout::HeaderSize, m_stream.size() - at));
            const quint32 length = header.size() == PartLayout::HeaderSize ? Bytes::le32(header, 138) : 0;
            // This rejects a body that runs past the stream. For example, at 0 in a 1000-byte
            // stream, an announced length of 2000 exceeds 1000 − HeaderSize, so the file is
            // declared bad and nothing after it is sent.
            if (!headerChecksumOk(header) || qsizetype(length) > m_stream.size() - at - PartLayout::HeaderSize) {
                m_view.addLine(QStringLiteral("Bad FW file!"));
                result = false;
                break;
            }
            const PartHeader h = PartHeader::decode(header);
            const qsizetype next = at + PartLayout::HeaderSize + length;
            // Empty parts are skipped without setting somethingSent. A stream made only of empty
            // parts therefore never triggers the reboot.
            if (length == 0) {
                at = next;
                continue;
            }
            somethingSent = true;
            const QString label = PartSender::label(h);
            m_where = QStringLiteral("upgrading ") + label;
            const PartSender::Result sent = sender.send(h, m_stream.mid(at + PartLayout::HeaderSize, length), retry);
            // An aborted send leaves the loop without marking any node. The aborted() check after
            // the loop turns the result false.
            if (sent == PartSender::Result::Aborted)
                break;
            if (sent == PartSender::Result::Done) {
                m_view.addLine(label + QStringLiteral(" upgrading complete"));
                m_host.ShowStatus(Panel::Status, QStringLiteral("Done"));
                // The retry count starts at zero again for each new part.
                retry = 0;
                at = next;
                continue;
            }
            // This is the sixth failed send of the part. The main part is marked with parameter 0.
            // Other parts use instance p2−1 and type p1. For example, p1=3 and p2=2 give
            // markParam(1,3), which marks the child with instance field 1 under the type-3 board.
            if (retry >= RetryLimit) {
                m_view.addLine(QStringLiteral("Upgrading ") + label + QStringLiteral(" failed"));
                const bool main = h.command == PartLayout::MainPartCommand;
                UpgradeTree::markFailed(m_tree, QLatin1String(UpgradeTree::FirmwareFailMark),
                                        main ? 0 : UpgradeTree::markParam(quint16(h.p2 - 1), quint8(h.p1)));
                result = false;
            }
            // The failure is shown on every failed send, including the last one before the part is
            // given up.
            sender.showFailure(sent, label);
            // Giving up still advances past the part, so the remaining parts are tried.
            if (retry < RetryLimit) {
                ++retry;
            } else {
                retry = 0;
                at = next;
            }
        }
    }
    // A part cut off by a closing window was not delivered.
    if (aborted())
        result = false;
    // The reboot runs only if at least one non-empty part went out, nothing failed and
    // PartDeclined is clear. The reboot's outcome then replaces the result.
    if (somethingSent && result && !flags.PartDeclined) {
        m_where = QStringLiteral("waiting for the matrix to reboot");
        result = sender.reboot();
    }
    // The message panel is cleared on every path after begin() succeeded.
    m_host.ShowStatus(Panel::Message, QString());
    return result;
}

void FirmwareUpgrade::waitReboot(ReplyRecord &reply)
{
    stage(UpgradeStage::Rebooting, QStringLiteral("waiting for the slave boards to restart"));
    Busy busy(m_host.flags());
    m_host.link().WaitReboot(reply);
}

// The gauge moves in equal steps with a delay of settleTicksPerStep between them. With settleSteps
// 4 it shows 25, 50, 75 and 100. With settleSteps 0 the loop does not run, so there is no division
// by zero. An abort stops the loop early.
void FirmwareUpgrade::settle()
{
    const TimingProfile &t = TimingProfile::current();
    stage(UpgradeStage::Settling, QStringLiteral("waiting for the boards to start"));
    setGaugeCaption(QStringLiteral("Please wait ..."));
    for (int step = 1; step <= t.settleSteps && !aborted(); ++step) {
        setGauge(step * 100 / t.settleSteps);
        m_host.link().DelayTicks(t.settleTicksPerStep);
    }
}

// The result is reset first, so every false return leaves a default result. The method then
// checks, in order: abort, the connection (connecting if needed) and CommandReady. Success is the
// link reply's done flag.
bool FirmwareUpgrade::getBoardInfo(const BoardInfoHeader &header, BoardInfoResult &result)
{
    LinkFlags &flags = m_host.flags();
    TKvCOMControl &link = m_host.link();
    result = BoardInfoResult{};
    if (aborted())
        return false;
    if (!link.Connected() && !m_host.ensureConnected())
        return false;
    if (!flags.CommandReady) {
        m_host.ShowStatus(Panel::Message, QStringLiteral("In processing, command ignored"));
        return false;
    }
    m_host.ShowStatus(Panel::Message, QString());
    m_host.ShowStatus(Panel::Status, QStringLiteral("Get Board Info Ext Data ..."));
    {
        Busy busy(flags);
        link.GetBoardInfoExt(request(header), result);
    }
    const bool ok = result.reply.done;
    // The third argument is true only when the read failed.
    m_host.ShowStatus(Panel::Status, ok ? QStringLiteral("Done") : QStringLiteral("Get Board Info Failed"), !ok);
    return ok;
}

bool FirmwareUpgrade::sendBoardInfo(const BoardInfoHeader &header, const QByteArray &block, BoardInfoResult &result)
{
    LinkFlags &flags = m_host.flags();
    TKvCOMControl &link = m_host.link();
    result = BoardInfoResult{};
    if (aborted())
        return false;
    if (!link.Connected() && !m_host.ensureConnected())
        return false;
    if (!flags.CommandReady) {
        m_host.ShowStatus(Panel::Message, QStringLiteral("In processing, command ignored"));
        return false;
    }
    m_host.ShowStatus(Panel::Message, QString());
    m_host.ShowStatus(Panel::Status, QStringLiteral("Send Board Info Ext Data ..."));
    {
        Busy busy(flags);
        // DataToSend must be set before the call, because SendBoardInfoExt copies it at its start
        // and sends from that copy.
        link.DataToSend = block;
        link.SendBoardInfoExt(request(header), result);
    }
    const bool ok = result.reply.done;
    m_host.ShowStatus(Panel::Status, ok ? QStringLiteral("Done") : QStringLiteral("Send Board Info Failed"), !ok);
    return ok;
}

// partIndex is 1-based. Only entries whose boot code was read count, and only when their part
// either carries a board-information block or has OverwriteSC set to 1.
bool FirmwareUpgrade::hasBoardInfoWork() const
{
    for (const MatchEntry &e : m_matches) {
        const PartSummary &s = m_parts[e.partIndex - 1].summary;
        if (e.bootCodeRead && (s.IncludeBI || s.OverwriteSC == 1))
            return true;
    }
    return false;
}

bool FirmwareUpgrade::upgradeBoardInfo()
{
    m_host.setQuietStatus(true);
    const ReplyRecord main = m_host.SendCommand(QStringLiteral("Read Boot Code Info ..."), CmdReadBootCodeInfo, 0);
    m_host.setQuietStatus(false);
    // The slaves are reset and waited for only when the boot-code read succeeded and byte 8 of its
    // reply is zero. Otherwise the writes start at once.
    if (main.done && main.bytes[8] == 0) {
        stage(UpgradeStage::ResettingSlaves, QStringLiteral("restarting the slave boards"));
        m_host.setQuietStatus(true);
        m_host.SendCommand(QStringLiteral("Reset All Slave MCU"), CmdResetAllSlaveMcu, 0);
        m_host.setQuietStatus(false);
        ReplyRecord reply;
        waitReboot(reply);
        settle();
    }
    setGaugeCaption(QStringLiteral("Upgrade Board Info"));
    m_gauge = -1;
    setGauge(0);
    bool result = true;
    const int n = int(m_matches.size());
    for (int k = 1; k <= n; ++k) {
        if (aborted())
            return false;
        // The gauge advances before the skip test, so skipped entries still count toward progress.
        // For example, n=3 gives 33, 66 and 100.
        setGauge(k * 100 / n);
        const MatchEntry &e = m_matches[k - 1];
        const PackagePart &part = m_parts[e.partIndex - 1];
        const PartSummary &s = part.summary;
        const QString caption = m_saved.value(e.nodeIndex);
        // The main board is marked with parameter 0. Any other board is marked by its sub-index
        // and PCB type.
        const quint32 mark = s.PCBType == PartLayout::MainBoardType ? 0 : UpgradeTree::markParam(e.subIndex, s.PCBType);
        // A failure logs its line, marks the node and clears the result, but the loop carries on
        // with the next entry.
        auto failed = [&](const QString &line) {
            m_view.addLine(caption + line);
            UpgradeTree::markFailed(m_tree, QLatin1String(UpgradeTree::BoardInfoFailMark), mark);
            result = false;
        };
        if (!e.bootCodeRead)
            continue;
        stage(UpgradeStage::WritingBoardInfo, QStringLiteral("writing board information for ") + caption, caption);
        BoardInfoResult r;
        // A package block takes priority over a special-code overwrite. It is sent as it is, under
        // a header built from the part's base fields.
        if (s.IncludeBI) {
            BoardInfoHeader h;
            h.PCBType = part.base.PCBType;
            h.SubIndex = e.subIndex;
            h.PCBTypeForCheck = part.base.PCBType;
            h.PCBSolution = part.base.Solution;
            h.PCBVersion = part.base.PCBVersion;
            h.setExtLength(quint16(part.block.size()));
            if (sendBoardInfo(h, part.block, r))
                m_view.addLine(caption + QStringLiteral(":Set Board Info okay"));
            else
                failed(QStringLiteral(":Set Board Info failed"));
        } else if (s.OverwriteSC == 1) {
            // For a special-code overwrite, the block the board holds now is read, its
            // special-code entry is replaced, and the block is written back.
            BoardInfoHeader ask;
            ask.PCBType = part.base.PCBType;
            ask.SubIndex = e.subIndex;
            ask.PCBTypeForCheck = part.base.PCBType;
            if (!getBoardInfo(ask, r)) {
                failed(QStringLiteral(":Get Board Info for SC replacement failed"));
                continue;
            }
            m_view.addLine(caption + QStringLiteral(":Get Board Info for SC replacement okay"));
            BoardInfoHeader h = *BoardInfoHeader::decode(QByteArrayView(reinterpret_cast<const char *>(r.answer.data()), 8));
            // Only as many received bytes as the returned header announces form the board's block.
            const QByteArray boardBlock = m_host.link().ReceivedData.left(h.extLength());
            QByteArray code;
            SpecialCodeFromText(s.specialCodeText, &code);
            // A block the board holds damaged cannot take a new entry: nothing
            // is written rather than a block that is wrong.
            const QByteArray block = ReplaceBlockEntry(boardBlock, BoardInfoBlock::SpecialCodeEntryType,
                                                       specialCodeEntryBytes(code));
            h.setExtLength(quint16(block.size()));
            // TransmiteState is set to 0 before the header read back from the board is reused for
            // the write.
            h.TransmiteState = 0;
            // An empty block from ReplaceBlockEntry is not sent and counts as a failure.
            if (!block.isEmpty() && sendBoardInfo(h, block, r))
                m_view.addLine(caption + QStringLiteral(":Set Board Info for SC replacement okay"));
            else
                failed(QStringLiteral(":Set Board Info for SC replacement failed"));
        }
    }
    // An abort after the last entry still makes the result false.
    return result && !aborted();
}
