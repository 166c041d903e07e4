/*
 * Runs one product-information read of a unit and builds the board tree from it. read() first asks
 * the main board (type 0) for its boot code and board information, then uses the boot code and the
 * unit's power state to choose the scope. A sound main block lists the boards to read; otherwise a
 * fixed set of usual boards is probed. Each board goes through ReadBoardPI and then AddBoardNode,
 * which places it in the tree and stores its report. m_failed gathers failures across the run and
 * picks the closing status.
 */
#include "productinfo.h"

#include "boardtree.h"
#include "bytes.h"
#include "prompts.h"
#include "unithost.h"

namespace {

constexpr int Complete = 100;
// 4 single boards plus 2 card types × 8 makes 20, the divisor for probe progress: after the four
// single boards the gauge shows 20.
constexpr int UsualBoards = 20;    // types 1-4 once, input and output cards eight times
constexpr int UsualCardCount = 8;
constexpr quint8 FirstCardType = 5;
constexpr quint8 LastCardType = 6;

// Indexed by board type, 0 through 6.
const char *const FixedNames[] = {"MAIN", "SLAVE", "IRMX", "PANEL", "IDIR", "INPUT", "OUTPUT"};

// Type and instance as "type.sub", e.g. "5.3".
QString address(quint8 type, quint8 sub)
{
    return QString::number(type) + QLatin1Char('.') + QString::number(sub);
}

} // namespace

QString BoardReport::state() const
{
    // The checks follow the order of the read, so the first step that fell short names the state.
    if (!bootCode)
        return QStringLiteral("no answer");
    if (!boardInfoAsked)
        return QStringLiteral("no board information");
    if (!info.ok)
        return QStringLiteral("read failed");
    if (!fault.isEmpty())
        return QStringLiteral("damaged");
    return QStringLiteral("read");
}

const QString ProductInfoReader::ConfirmText = QStringLiteral(
    "1. Please power up the unit first, don't keep it staying in Power Off mode.\r\n"
    "2. After powering up the unit, please wait 60 seconds before reading Product Information.\r\n"
    "3. Click [Yes] to continue, or click [No] to make unit ready.");

ProductInfoReader::ProductInfoReader(UnitHost &host, Prompts &prompts, BoardTree &tree, ProductInfoView &view)
    : m_host(host), m_prompts(prompts), m_tree(tree), m_view(view)
{
}

QString ProductInfoReader::fixedName(quint8 pcbType)
{
    return pcbType < std::size(FixedNames) ? QString::fromLatin1(FixedNames[pcbType]) : QString();
}

void ProductInfoReader::status(const QString &text, bool blink)
{
    m_statusTexts << text;
    m_host.showStatus(text, blink);
}

BoardReport ProductInfoReader::ReadBoardPI(quint8 pcbType, quint8 subIndex)
{
    BoardReport b;
    b.pcbType = pcbType;
    b.subIndex = subIndex;
    // Quiet status is on only for the boot-code query; the board-information transfer after it
    // runs with quiet off.
    m_host.setQuietStatus(true);
    b.bootCode = BoardReads::ReadBootCodeInfo(m_host.commands(), pcbType, subIndex);
    m_host.setQuietStatus(false);
    if (!b.bootCode || b.bootCode->BoardInfoValid == 0)
        return b; // no answer, or firmware without board information: not a failure

    b.boardInfoAsked = true;
    b.info = BoardReads::GetBoardInfo(m_host, BoardReads::readRequest(pcbType, subIndex));
    // The block is judged only after a completed transfer, against the length the board announced
    // in its answered header.
    if (b.info.ok)
        b.fault = BoardReads::blockFault(b.info.block, b.info.answered.extLength());
    b.ok = b.info.ok && b.fault.isEmpty();
    if (b.ok) {
        b.own = ParseBoardInfoBlock(b.info.block, 1).entry;
        return b;
    }
    // Only a board whose board information was asked for and not read soundly marks the run
    // failed.
    m_failed = true;
    m_view.addLine(QStringLiteral("Read PI:PCBType.SubIndex[") + address(pcbType, subIndex) + QStringLiteral("] Failed"));
    // A block that arrived but cannot be trusted is not shown; say why.
    if (!b.fault.isEmpty())
        m_view.addLine(QStringLiteral("  board information damaged: ") + b.fault);
    return b;
}

void ProductInfoReader::fillBoard(BoardNode *node, const BoardReport &board, quint8 pcbType, int quantity)
{
    BoardNodeData &d = node->data;
    d.PCBType = pcbType;
    d.Quantity = quint8(quantity);
    // bootCode must be present. Callers pass only ok reports, and ok requires that board
    // information was asked, which requires a boot code.
    d.SubIndex = board.bootCode->SubIndex;
    d.MCUType = board.bootCode->MCUType;
    d.BCRunning = board.bootCode->BCRunning;
    d.BoardInfoValid = board.bootCode->BoardInfoValid;
    d.Solution = board.info.answered.PCBSolution;
    d.PCBVersion = board.info.answered.PCBVersion;
    d.SpecialCode = ParseBoardInfoBlock(board.info.block, 1).specialCode;
}

void ProductInfoReader::AddBoardNode(const QString &name, quint8 pcbType, BoardReport &board, int quantity,
                                     quint8 subIndex)
{
    board.listedName = name;
    BoardNode *node = nullptr;
    // A quantity of 1 or less makes a top-level node; a sound board takes its quantity from its
    // own entry.
    if (quantity <= 1) {
        node = m_tree.appendNode(nullptr);
        if (board.ok) {
            m_tree.setCaption(node, name);
            fillBoard(node, board, pcbType, board.own.Quantity);
        } else {
            m_tree.setCaption(node, name + QStringLiteral(" => VC not support"));
            node->data.SpecialCode.clear();
        }
    } else {
        BoardNode *group = nullptr;
        // Cards of one type share the first top-level node with that type, so the first instance
        // read creates the group and later instances join it.
        for (int i = 0; i < m_tree.topLevelCount() && !group; ++i)
            if (m_tree.topLevel(i)->data.PCBType == pcbType)
                group = m_tree.topLevel(i);
        if (!group) {
            group = m_tree.appendNode(nullptr);
            m_tree.setCaption(group, name);
            if (board.ok) {
                fillBoard(group, board, pcbType, quantity);
            } else {
                // Even when the board was not read, the group needs its type so that later
                // instances of that type find it.
                group->data.PCBType = pcbType;
                group->data.Quantity = quint8(quantity);
            }
        }
        node = m_tree.appendNode(group);
        if (board.ok) {
            fillBoard(node, board, board.own.PCBType, 1);
            // The caption is the group caption plus the one-based instance and the board's own
            // name, e.g. group INPUT with subIndex 2 gives "INPUT3 => " and the name.
            QString caption = group->caption + QString::number(subIndex + 1) + QStringLiteral(" => ")
                + Bytes::text8(board.own.name);
            // A board that answers under a type other than the one asked for is still shown. It
            // counts as a failure and blinks in the status panel.
            if (board.own.PCBType != pcbType) {
                caption += QStringLiteral(" [Failed]");
                m_failed = true;
                status(QStringLiteral("Data Not Matched"), true);
            }
            m_tree.setCaption(node, caption);
        } else {
            const QString fixed = fixedName(pcbType);
            m_tree.setCaption(node, (fixed.isEmpty() ? group->caption : fixed) + QString::number(subIndex + 1)
                                        + QStringLiteral(" => VC not support"));
            node->data.SpecialCode.clear();
        }
    }
    m_tree.touch(node);
    board.node = node;
    // The report is appended after node is set, so each stored report points at the node that
    // shows it.
    m_boards.append(board);
}

void ProductInfoReader::readListedBoards(const BoardReport &main)
{
    const QList<BoardEntry> entries = BoardReads::boardEntries(main.info.block);
    // The total of all quantities drives progress. Example: quantities 1, 1 and 8 total 10; the
    // fifth card of the third entry brings done to 7, which shows 70.
    int total = 0;
    for (const BoardEntry &e : entries)
        total += e.Quantity;
    int done = 0;
    for (const BoardEntry &e : entries) {
        const QString name = Bytes::text8(e.name);
        // A single board is asked as instance 0 and added without a group.
        if (e.Quantity == 1) {
            BoardReport b = ReadBoardPI(e.PCBType, 0);
            AddBoardNode(name, e.PCBType, b, 1, 0);
            ++done;
        } else {
            for (int s = 0; s < e.Quantity; ++s) {
                BoardReport b = ReadBoardPI(e.PCBType, quint8(s));
                AddBoardNode(name, e.PCBType, b, e.Quantity, quint8(s));
                ++done;
                m_view.setProgress(done * Complete / total);
            }
        }
        m_view.setProgress(done * Complete / total);
    }
}

void ProductInfoReader::probeUsualBoards()
{
    int done = 0;
    // Types 1-4 are asked once each as instance 0; then types 5 and 6 are asked eight times each,
    // grouped under their fixed names.
    for (quint8 type = 1; type < FirstCardType; ++type) {
        BoardReport b = ReadBoardPI(type, 0);
        b.probed = true;
        AddBoardNode(b.ok ? Bytes::text8(b.own.name) : fixedName(type), type, b, 1, 0);
        m_view.setProgress(++done * Complete / UsualBoards);
    }
    for (quint8 type = FirstCardType; type <= LastCardType; ++type) {
        for (int s = 0; s < UsualCardCount; ++s) {
            BoardReport b = ReadBoardPI(type, quint8(s));
            b.probed = true;
            AddBoardNode(fixedName(type), type, b, UsualCardCount, quint8(s));
            m_view.setProgress(++done * Complete / UsualBoards);
        }
    }
}

bool ProductInfoReader::read()
{
    m_view.clearPane();
    m_tree.clear();
    m_boards.clear();
    m_statusTexts.clear();
    m_power.reset();
    m_scope = Scope::Nothing;
    m_reading = true;
    m_view.setBusy(true);
    m_view.setProgress(0);
    m_view.setCaption(QStringLiteral("Preparing ..."));
    m_view.addLine(QStringLiteral("Preparing before reading ..."));

    BoardReport main = ReadBoardPI(0, 0);

    m_view.setCaption(QStringLiteral("Ready"));
    m_view.addLine(QStringLiteral("Start to read"));
    m_failed = false; // the main board's own failure does not count
    m_view.setCaption(QStringLiteral("Reading ..."));
    m_view.addLine(QStringLiteral("Reading, please wait ..."));

    bool powerAnswered = true;
    bool mainOnly = false;
    // BCRunning 1 skips the power query and limits the run to the main board.
    if (main.bootCode && main.bootCode->BCRunning == 1) {
        mainOnly = true;
        m_prompts.information(QStringLiteral(
            "Please upgrade Main Board firmware to read unit's all information, now to read Main Board Information only."));
    } else {
        m_power = m_host.queryPower();
        // With no power reply the run fails and the scope stays Nothing, so no board is added to
        // the tree.
        if (!m_power) {
            powerAnswered = false;
            m_failed = true;
            m_prompts.information(QStringLiteral(
                "Please make sure the unit is running normally. Otherwise, unit firmware needs to be upgraded."));
            status(QStringLiteral("Get Power Status Failed"), true);
        } else if (!*m_power) {
            mainOnly = true;
            m_prompts.information(QStringLiteral(
                "Please power up the unit to read all information, now to read Main Board Information only."));
        }
    }

    if (powerAnswered) {
        m_scope = mainOnly ? Scope::MainOnly : Scope::AllBoards;
        // A sound main board supplies the list. Otherwise it is still shown under "MAIN", and the
        // usual boards are probed when all boards are in scope.
        if (main.ok) {
            if (mainOnly) {
                AddBoardNode(Bytes::text8(main.own.name), 0, main, 1, 0);
                m_view.setProgress(Complete);
            } else {
                readListedBoards(main);
            }
        } else {
            AddBoardNode(fixedName(0), 0, main, 1, 0);
            if (mainOnly)
                m_view.setProgress(Complete);
            else
                probeUsualBoards();
        }
    }

    // The caption reads Done only when progress reached 100, which never happens in a run without
    // a power reply.
    if (m_view.progress() == Complete)
        m_view.setCaption(QStringLiteral("Done"));
    if (m_failed) {
        status(QStringLiteral("Read Product Information Failed"), true);
        m_view.addLine(QStringLiteral("Please try to read Product Information again"));
    } else {
        status(QStringLiteral("Done"), false);
        m_view.addLine(QStringLiteral("Done"));
    }
    m_view.setBusy(false);
    m_reading = false;
    return !m_failed;
}
