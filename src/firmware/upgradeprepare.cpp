// Preparation: ask every checked board what it is, pick the part that fits it,
// and build the stream of prepared part headers and plain images.
#include "upgrade.h"

#include "boardtree.h"
#include "bytes.h"
#include "commands.h"
#include "kvcomcontrol.h"
#include "partsender.h"
#include "textutil.h"
#include "prompts.h"
#include "upgradetree.h"

namespace {

// Added to the pane after every timed-out request while readMainBoardState keeps asking.
const QString TimeOutLine = QStringLiteral("Time out! Please power up the unit and check connection of the cable.");
const QString PreparingLine = QStringLiteral("Preparing firmware, please wait ...");
const QString PreparedLine = QStringLiteral("Preparing firmware complete");
// Both errors end in "\r\n" for the pane; upgrade() trims them before putting them in the status
// panel.
const QString PackageNotCorrect = QStringLiteral("Firmware package not correct\r\n");
const QString MainNotSelected = QStringLiteral("Firmware package not correct or Main Board firmware not selected\r\n");

// The board's values as the fit rules see them: nothing usable from a board
// whose board information could not be read.
struct BoardValues {
    quint8 typeForCheck = 0;
    quint8 solution = 0;
    quint8 version = 0;
    QString specialCode;
};

BoardValues valuesOf(const BoardProbe &b)
{
    BoardValues v;
    if (b.infoRead) {
        v.typeForCheck = b.info.PCBTypeForCheck;
        v.solution = b.info.PCBSolution;
        v.version = b.info.PCBVersion;
        v.specialCode = b.specialCode;
    }
    return v;
}

// Whether a part is meant for this board's address at all: the main-board part
// for type 0, another part for its own type.
bool addresses(const PackagePart &p, quint8 type)
{
    if (p.header.command == PartLayout::MainPartCommand)
        return type == PartLayout::MainBoardType;
    if (p.header.command == PartLayout::OtherPartCommand)
        return type == p.header.p1;
    return false;
}

} // namespace

// A child node is addressed by its parent's type and its own type as sub index; a top-level node
// by its own type with sub 0. For example, a node of type 2 under a node of type 5 gives type 5,
// sub 2.
void FirmwareUpgrade::boardAddress(const BoardNode *node, quint8 *type, quint8 *sub)
{
    if (node->parent) {
        *type = node->parent->data.PCBType;
        *sub = node->data.PCBType;
    } else {
        *type = node->data.PCBType;
        *sub = 0;
    }
}

// Asks the main board (parameter 0) until it answers or the window closes; there is no retry
// limit. TimedOut is cleared before each try so it describes only that try.
void FirmwareUpgrade::readMainBoardState(bool resetSlaves)
{
    LinkFlags &flags = m_host.flags();
    ReplyRecord r;
    for (;;) {
        flags.TimedOut = false;
        m_host.setQuietStatus(true);
        r = m_host.SendCommand(QStringLiteral("Read Boot Code Info ..."), CmdReadBootCodeInfo, 0);
        m_host.setQuietStatus(false);
        if (!flags.TimedOut || aborted())
            break;
        // The matrix may be off or unplugged: ask until it answers or the
        // window closes.
        m_view.addLine(TimeOutLine);
        m_host.ShowStatus(Panel::Status, QStringLiteral("Time out!"), true);
        m_host.ShowStatus(Panel::Message, QString());
    }
    // If there is no completed reply, for example after an abort, the boot-code state and
    // m_mainInBootCode stay as they were.
    if (!r.done)
        return;
    // The boot-code information is decoded from the six reply bytes that follow the first four.
    const auto main = BootCodeInfo::decode(QByteArrayView(reinterpret_cast<const char *>(r.bytes.data()) + 4, 6));
    if (main->BCRunning == 0) {
        // Only when the main board runs its firmware: prepareFw2 asks for the reset before each
        // board, while the plan never does.
        if (resetSlaves) {
            m_host.setQuietStatus(true);
            m_host.SendCommand(QStringLiteral("Reset All Slave MCU"), CmdResetAllSlaveMcu, 1);
            m_host.setQuietStatus(false);
        }
        return;
    }
    // Only set here; prepareFw2 and plan clear it before their walks, so once set it holds for the
    // rest of that walk.
    m_mainInBootCode = true;
    if (!m_warningShown) {
        m_warningShown = true;
        m_host.prompts().warning(MainBootCodeWarning);
    }
}

// The parameter carries the type in the low byte and the sub index in the high byte: type 5, sub 2
// gives 0x0205. A board that does not answer returns a probe with bootCodeRead false and
// everything else zero.
BoardProbe FirmwareUpgrade::probeBoard(quint8 type, quint8 sub, bool force, bool infoEvenIfForced)
{
    BoardProbe b;
    b.pcbType = type;
    b.subIndex = sub;
    m_host.setQuietStatus(true);
    const ReplyRecord r =
        m_host.SendCommand(QStringLiteral("Read Boot Code Info ..."), CmdReadBootCodeInfo, quint16(type | sub << 8));
    m_host.setQuietStatus(false);
    if (!r.done)
        return b;
    b.bootCodeRead = true;
    b.bootCode = *BootCodeInfo::decode(QByteArrayView(reinterpret_cast<const char *>(r.bytes.data()) + 4, 6));
    // The reported value is kept before Force clears the copy that the fit rules read.
    b.reportedInfoValid = b.bootCode.BoardInfoValid;
    if (force)
        b.bootCode.BoardInfoValid = 0;
    // The preparation passes false, so under Force it never reads board information; the plan
    // passes true and reads it whenever the board reported it valid.
    const bool ask = b.bootCode.BoardInfoValid == 1 || (infoEvenIfForced && b.reportedInfoValid == 1);
    if (!ask)
        return b;
    b.infoTried = true;
    BoardInfoHeader request;
    request.PCBType = type;
    request.SubIndex = sub;
    request.PCBTypeForCheck = type;
    BoardInfoResult result;
    m_host.setQuietStatus(true);
    b.infoRead = getBoardInfo(request, result);
    m_host.setQuietStatus(false);
    if (!b.infoRead)
        return b;
    // The header comes from the first eight bytes of the answer, and the board's block is cut from
    // the link's received data to the length the header gives.
    b.info = *BoardInfoHeader::decode(QByteArrayView(reinterpret_cast<const char *>(result.answer.data()), 8));
    b.block = m_host.link().ReceivedData.left(b.info.extLength());
    b.specialCode = ParseBoardInfoBlock(b.block, 1).specialCodeText;
    return b;
}

// The first matching part in package order wins. Without valid information (boot code not read,
// information invalid, or Force) only a part flagged DefaultFW for this address fits, marked
// byDefault. With valid information the board must answer with its own type for another part, then
// match MCU type and solution, lie within the part's inclusive version range (version 3 fits 2 to
// 4), and either share the special code or have the part overwrite it.
FirmwareUpgrade::Fit FirmwareUpgrade::findPart(const BoardProbe &b, bool force) const
{
    const bool valid = b.bootCodeRead && b.bootCode.BoardInfoValid == 1 && !force;
    const BoardValues v = valuesOf(b);
    for (int i = 0; i < m_parts.size(); ++i) {
        const PackagePart &p = m_parts[i];
        const PartSummary &s = p.summary;
        if (!addresses(p, b.pcbType))
            continue;
        if (!valid) {
            if (s.DefaultFW == 1)
                return {i, true};
            continue;
        }
        if (p.header.command == PartLayout::OtherPartCommand && v.typeForCheck != b.pcbType)
            continue;
        if (b.bootCode.MCUType == s.MCUType && v.solution == s.Solution && s.PCB_Ver_From <= v.version
            && v.version <= s.PCB_Ver_To && (s.specialCodeText == v.specialCode || s.OverwriteSC == 1))
            return {i, false};
    }
    return {};
}

// Explains a failed findPart in the same order of tests: no part for the address, no valid
// information, unreadable information, and then the first failing test for each candidate part,
// with all reasons joined by "; ".
QString FirmwareUpgrade::whyNoPart(const BoardProbe &b, bool force) const
{
    QList<int> candidates;
    for (int i = 0; i < m_parts.size(); ++i)
        if (addresses(m_parts[i], b.pcbType))
            candidates << i;
    if (candidates.isEmpty())
        return QStringLiteral("the package has no part for PCB type %1").arg(b.pcbType);
    const bool valid = b.bootCodeRead && b.bootCode.BoardInfoValid == 1 && !force;
    if (!valid) {
        QString why = force ? QStringLiteral("Force is on")
                            : !b.bootCodeRead ? QStringLiteral("the board's boot-code information could not be read")
                                              : QStringLiteral("the board holds no valid board information");
        return why + QStringLiteral(" and no part for PCB type %1 is marked as default firmware").arg(b.pcbType);
    }
    // Checked before the per-part reasons, because unread information would show up there only as
    // zero values.
    if (b.infoTried && !b.infoRead)
        return QStringLiteral("the board's board information is valid but could not be read");
    const BoardValues v = valuesOf(b);
    QStringList reasons;
    for (int i : std::as_const(candidates)) {
        const PartSummary &s = m_parts[i].summary;
        QString why;
        if (m_parts[i].header.command == PartLayout::OtherPartCommand && v.typeForCheck != b.pcbType)
            why = QStringLiteral("the board answers as PCB type %1 (not installed in the right socket)").arg(v.typeForCheck);
        else if (b.bootCode.MCUType != s.MCUType)
            why = QStringLiteral("MCU type %1, the part is for %2").arg(b.bootCode.MCUType).arg(s.MCUType);
        else if (v.solution != s.Solution)
            why = QStringLiteral("solution %1, the part is for %2").arg(TextUtil::hex2(v.solution), TextUtil::hex2(s.Solution));
        else if (v.version < s.PCB_Ver_From || v.version > s.PCB_Ver_To)
            why = QStringLiteral("PCB version %1, the part is for %2 to %3")
                      .arg(TextUtil::versionLetter(v.version), TextUtil::versionLetter(s.PCB_Ver_From), TextUtil::versionLetter(s.PCB_Ver_To));
        else
            why = QStringLiteral("special code \"%1\", the part has \"%2\" and does not overwrite it")
                      .arg(v.specialCode, s.specialCodeText);
        reasons << QStringLiteral("part %1 (%2): %3")
                       .arg(i + 1)
                       .arg(PartSender::label(m_parts[i].header.command, m_parts[i].header.p1, quint16(b.subIndex + 1),
                                      m_parts[i].header.p3, m_parts[i].header.p4),
                            why);
    }
    return reasons.join(QStringLiteral("; "));
}

// The pane dump prepareFw2 writes for a board that answered but got no part. It prints the rules'
// copy of BoardInfoValid, which Force sets to 0, so under Force it reads "Board Info Invalid".
// Only parts whose record board name occurs in the caption are listed, numbered from 1.
QStringList FirmwareUpgrade::diagnostics(const QString &caption, const BoardProbe &b) const
{
    const BootCodeInfo &c = b.bootCode;
    QStringList l{caption + QStringLiteral(": Firmware not found"),
                  QStringLiteral("Boot Code Info as below:"),
                  QStringLiteral("ReadBootCodeInfo"),
                  QStringLiteral("rBCI.PCBType=%1").arg(c.PCBType),
                  QStringLiteral("rBCI.SubIndex=%1").arg(c.SubIndex),
                  QStringLiteral("rBCI.MCUType=%1######").arg(c.MCUType),
                  QStringLiteral("rBCI.BCVersion=%1").arg(c.BCVersion),
                  QStringLiteral("rBCI.BCRunning=%1").arg(c.BCRunning),
                  QStringLiteral("rBCI.BoardInfoValid=%1").arg(c.BoardInfoValid)};
    if (c.BoardInfoValid == 1 && !b.infoRead) {
        l << QStringLiteral("Board Info Valid but read failed");
    } else if (c.BoardInfoValid == 1) {
        const BoardInfoHeader &h = b.info;
        l << QStringLiteral("Board Info as below:") << QStringLiteral("ReadBoardInfo")
          << QStringLiteral("rwBI.PCBType=%1").arg(h.PCBType) << QStringLiteral("rwBI.SubIndex=%1").arg(h.SubIndex)
          << QStringLiteral("rwBI.PCBTypeForCheck=%1").arg(h.PCBTypeForCheck)
          << QStringLiteral("rwBI.PCBSolution=") + TextUtil::hex2(h.PCBSolution) + QStringLiteral("######")
          << QStringLiteral("rwBI.PCBVersion=") + TextUtil::versionLetter(h.PCBVersion) + QStringLiteral("######")
          << QStringLiteral("rwBI.ExtLenLSB=%1").arg(h.ExtLenLSB)
          << QStringLiteral("rwBI.ExtLenMSB=%1").arg(h.ExtLenMSB)
          << QStringLiteral("rwBI.TransmiteState=%1").arg(h.TransmiteState)
          << QStringLiteral("Special Code=") + b.specialCode + QStringLiteral("######");
    } else {
        l << QStringLiteral("Board Info Invalid");
    }
    l << caption + QStringLiteral(": Part in package Info as below:");
    int m = 0;
    for (const PackagePart &p : m_parts) {
        const QString board = QString::fromLatin1(p.record.boardName);
        if (!caption.contains(board))
            continue;
        const PartSummary &s = p.summary;
        l << QStringLiteral("%1.").arg(++m) << QStringLiteral("fw2 vcp.BaseData.MCUType=%1******").arg(s.MCUType)
          << QStringLiteral("fw2 vcp.BaseData.Solution=") + TextUtil::hex2(s.Solution) + QStringLiteral("******")
          << QStringLiteral("fw2 vcp.BaseData.PCB_Ver_From=") + TextUtil::versionLetter(s.PCB_Ver_From) + QStringLiteral("******")
          << QStringLiteral("fw2 vcp.BaseData.PCB_Ver_To=") + TextUtil::versionLetter(s.PCB_Ver_To) + QStringLiteral("******")
          << QStringLiteral("fw2 Special code=") + s.specialCodeText + QStringLiteral("******") << QString();
    }
    if (m == 0)
        l << caption + QStringLiteral(": No firwmare part found in package") << QString();
    return l;
}

// Copies the part's header from the package, writes the sub index plus one at offset 132 and the
// low byte of p3 with the MCU type above it at offset 134, then recomputes the checksum so the
// edited header still checks. For sub 0, MCU 7 and p3 0x0112 this writes 1 and 0x0712.
QByteArray FirmwareUpgrade::preparedHeader(int part, quint8 sub, quint8 mcu) const
{
    const PackagePart &p = m_parts[part];
    QByteArray h = m_bytes.mid(p.offset, PartLayout::HeaderSize);
    Bytes::putLe16(h, 132, quint16(sub + 1));
    Bytes::putLe16(h, 134, quint16((p.header.p3 & 0xFF) | mcu << 8));
    h[PartLayout::ChecksumOffset] = char(headerChecksum(h));
    return h;
}

QByteArray FirmwareUpgrade::plainImage(int part)
{
    auto it = m_images.constFind(part);
    if (it != m_images.constEnd())
        return *it;
    const PackagePart &p = m_parts[part];
    // The image starts after the header, the record, the base data and the part's own block.
    const qsizetype at =
        p.offset + PartLayout::HeaderSize + PartLayout::RecordSize + PartLayout::BaseDataSize + p.base.blockLength;
    const QByteArray image = UnscrambleImage(m_bytes.mid(at, p.header.imageLength));
    // Cached so a part chosen by several boards is unscrambled only once; prepareFw2 clears the
    // cache before and after its walk.
    m_images.insert(part, image);
    return image;
}

// The result stays false until the first board that is not skipped, and any board without a part
// sets it false for good. The walk still continues so diagnostics cover every unmatched board. If
// every checked board is skipped, the result remains false and the error names the main board.
bool FirmwareUpgrade::prepareFw2(const UpgradeOptions &options)
{
    m_stream.clear();
    m_matches.clear();
    m_images.clear();
    m_view.addLine(PreparingLine);
    setGaugeCaption(QStringLiteral("Preparing firmware"));
    m_gauge = -1;
    setGauge(0);
    m_diagnostics.clear();
    m_error.clear();
    m_mainInBootCode = false;
    m_warningShown = false;
    m_skipped.clear();
    bool firstSeen = false;
    bool result = false;

    const QList<BoardNode *> all = nodes();
    const int n = int(all.size());
    for (int i = 1; i <= n && !aborted(); ++i) {
        setGauge(i * 100 / n);
        const BoardNode *node = all[i - 1];
        if (node->hasChildren() || !node->checked)
            continue;
        quint8 type = 0, sub = 0;
        boardAddress(node, &type, &sub);
        stage(UpgradeStage::Preparing, QStringLiteral("preparing firmware for ") + node->caption, node->caption);
        // Asked again before every board, and the slaves are reset each time the main board is
        // running its firmware.
        readMainBoardState(true);
        if (aborted())
            break;
        if (m_mainInBootCode && type != PartLayout::MainBoardType) {
            m_skipped << node;
            continue;
        }
        if (!firstSeen) {
            firstSeen = true;
            result = true;
        }
        const BoardProbe board = probeBoard(type, sub, options.force, false);
        if (board.wrongSocket())
            m_view.addLine(QStringLiteral("%1.%2:Board not installed in right socket").arg(type).arg(sub));
        const Fit fit = findPart(board, options.force);
        if (fit.part < 0) {
            result = false;
            if (board.bootCodeRead)
                m_diagnostics << diagnostics(node->caption, board);
            continue;
        }
        // A default-firmware part is sent with MCU type 0 in its header instead of the board's own
        // type.
        const quint8 mcu = fit.byDefault ? 0 : board.bootCode.MCUType;
        m_stream += preparedHeader(fit.part, sub, mcu);
        if (m_parts[fit.part].header.imageLength != 0)
            m_stream += plainImage(fit.part);
        // Entries follow the order of the stream and carry the 1-based part index and the node's
        // absolute tree index.
        m_matches << MatchEntry{board.bootCodeRead, fit.part + 1, sub, m_tree.absoluteIndex(node)};
    }
    m_images.clear();
    // An abort returns false with m_error empty, so upgrade() shows no preparation error.
    if (aborted())
        return false;
    if (result) {
        m_view.addLine(PreparedLine);
        return true;
    }
    // Any diagnostics come first, joined into one pane line, followed by the error.
    m_error = m_mainInBootCode ? MainNotSelected : PackageNotCorrect;
    m_view.addLine(m_diagnostics.isEmpty() ? m_error
                                           : m_diagnostics.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")
                                                 + m_error);
    return false;
}

// Returns the first matching block, or -1. The Main slot takes the main-part block; any other slot
// takes a block for that slot whose card equals the given card, or any of its blocks when the card
// is 0. Slot 5 with card 3 matches a block with p1 5 and p2 3.
int FirmwareUpgrade::legacyBlockFor(int slot, int card) const
{
    for (int i = 0; i < m_blocks.size(); ++i) {
        const LegacyFw::Block &b = m_blocks[i];
        if (slot == LegacyFw::Main ? b.header.command == PartLayout::MainPartCommand
                                   : b.header.command == PartLayout::OtherPartCommand && b.header.p1 == slot
                                         && (card == 0 || b.header.p2 == card))
            return i;
    }
    return -1;
}

bool FirmwareUpgrade::prepareLegacy()
{
    m_stream.clear();
    m_matches.clear();
    m_skipped.clear();
    // Set first so that every early return carries this error; it is cleared only after every
    // checked board has found a block.
    m_error = PackageNotCorrect;
    if (m_bytes.isEmpty() || m_tree.isEmpty()) {
        // Nothing to send from: said plainly rather than failing without a word.
        m_view.addLine(PackageNotCorrect);
        return false;
    }
    m_view.addLine(PreparingLine);
    setGaugeCaption(QStringLiteral("Preparing firmware"));
    m_gauge = -1;
    setGauge(0);
    const QList<BoardNode *> all = nodes();
    const int n = int(all.size());
    // Unlike the ".fw2" path, no board is asked: the slot and card come from the tree alone, and
    // the first checked board without a block fails the whole preparation.
    for (int i = 1; i <= n; ++i) {
        if (aborted())
            return false;
        setGauge(i * 100 / n);
        const BoardNode *node = all[i - 1];
        if (node->hasChildren() || !node->checked)
            continue;
        const int slot = node->parent ? node->parent->data.PCBType : node->data.PCBType;
        const int card = node->parent ? node->data.PCBType + 1 : 0;
        const int block = legacyBlockFor(slot, card);
        if (block < 0) {
            m_view.addLine(PackageNotCorrect);
            return false;
        }
        const LegacyFw::Block &b = m_blocks[block];
        // The block's header is copied unchanged, without the sub-index, MCU or checksum rewriting
        // that ".fw2" parts get.
        m_stream += m_bytes.mid(b.offset, PartLayout::HeaderSize);
        m_stream += b.plainImage(m_bytes);
    }
    m_error.clear();
    m_view.addLine(PreparedLine);
    return true;
}
