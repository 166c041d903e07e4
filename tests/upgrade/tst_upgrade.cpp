// The firmware upgrade end to end against the virtual matrix, in-process with
// shrunk time limits: a whole unit from a merged package, the fit rules, the
// main board in boot code, the board-information writing, and the faults a
// real upgrade meets. What the matrix kept is compared byte for byte.
#include "boardtree.h"
#include "package.h"
#include "partformat.h"
#include "timing.h"
#include "unitpackage.h"
#include "upgrade.h"
#include "upgradetesthost.h"
#include "upgradetree.h"
#include "virtualmatrix.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The address the simulator created in init listens on; each test function gets a new simulator
// there.
const QString SimIp = QStringLiteral("127.0.11.1");
// The simulator's outage after a reboot, in milliseconds, is set short so tests that reboot finish
// quickly.
constexpr int SimRebootMs = 10;

// Small images: several chunks each, quick on the wire.
QList<UnitItem> smallUnit()
{
    return defaultUnitItems(700, 300, 600, 300);
}

// Returns the first part whose base PCB type matches, or nullptr when none does.
const PackagePart *partFor(const QList<PackagePart> &parts, quint8 type)
{
    for (const PackagePart &p : parts)
        if (p.base.PCBType == type)
            return &p;
    return nullptr;
}

// Collects every part of a package in walk order; the callback returns true to keep the walk
// going.
QList<PackagePart> partsOf(const QByteArray &package)
{
    QList<PackagePart> parts;
    walkPackage(
        package,
        [&](int, const PackagePart &p) {
            parts << p;
            return true;
        },
        WalkOptions{true, nullptr});
    return parts;
}

// The matrix received this board's image exactly once, complete and unchanged.
QString imageMismatch(const DeviceModel &model, const SimBoard &b, const QByteArray &image, quint8 mcuByte)
{
    // The main board (PCB type 0) is looked up with 1, 1 and instance 1. Other boards are looked
    // up with 2, their PCB type and subIndex + 1. For example, board 5.2 is part(0x20, 2, 5, 3).
    const bool main = b.pcbType == 0;
    const ReceivedPart *got =
        model.part(0x20, main ? 1 : 2, main ? 1 : b.pcbType, quint16(b.subIndex + 1));
    const QString board = QStringLiteral("board %1.%2").arg(b.pcbType).arg(b.subIndex);
    if (!got)
        return board + QStringLiteral(" received no image");
    if (got->image != image)
        return board + QStringLiteral(" holds %1 bytes that differ from the package's %2").arg(got->image.size()).arg(image.size());
    // The MCU type sent is p3's high byte: p3 0x0601 gives 6.
    if ((got->p3 >> 8) != mcuByte)
        return board + QStringLiteral(" was sent MCU type %1, expected %2").arg(got->p3 >> 8).arg(mcuByte);
    return {};
}

} // namespace

class TestUpgrade : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void wholeUnitFromMergedPackage_data();
    void wholeUnitFromMergedPackage();
    void fitRules_data();
    void fitRules();
    void packageFittingNoBoardGivesDiagnostics();
    void mainBoardInBootCode();
    void mainBoardAskedAgainAfterTimeOuts();
    void specialCodeReplacement();
    void boardInfoOnly();
    void faults_data();
    void faults();
    void planShowsWrongSocketAndMissingBoardInformation();
    void legacyFileUpgrade();

private:
    bool makePackage(const QList<UnitItem> &items);
    void open(const QString &path);
    UpgradeOutcome run(const UpgradeOptions &options = {});
    // Counts the frames logged with 0x80, 0x02, the frame this file counts as a reboot.
    int rebootCount() const { return m_sim->frameLog().count(0x80, 0x02); }

    QTemporaryDir *m_dir = nullptr;
    VirtualMatrix *m_sim = nullptr;
    TestUpgradeHost *m_host = nullptr;
    BoardTree *m_tree = nullptr;
    FirmwareUpgrade *m_upgrade = nullptr;
    BuiltPackage m_package;
};

void TestUpgrade::init()
{
    // Every test function starts with a new temporary folder, simulator, host, tree and upgrade
    // object. The upgrade is given the host in two roles and the tree it fills.
    TimingProfile::current() = TimingProfile::shrunk();
    m_dir = new QTemporaryDir;
    m_sim = new VirtualMatrix;
    m_sim->model().rebootOutageMs = SimRebootMs;
    QVERIFY2(m_sim->listenTcp(QHostAddress(SimIp)), qPrintable(m_sim->errorString()));
    m_host = new TestUpgradeHost;
    QVERIFY(m_host->connectTcp(SimIp));
    m_tree = new BoardTree;
    m_upgrade = new FirmwareUpgrade(*m_host, *m_host, *m_tree);
}

// Deletes in the reverse order of creation, so the upgrade object goes before the tree and host it
// was given. The pointers are cleared after.
void TestUpgrade::cleanup()
{
    delete m_upgrade;
    delete m_tree;
    delete m_host;
    delete m_sim;
    delete m_dir;
    m_upgrade = nullptr;
    m_tree = nullptr;
    m_host = nullptr;
    m_sim = nullptr;
    m_dir = nullptr;
}

bool TestUpgrade::makePackage(const QList<UnitItem> &items)
{
    // The package is merged into the test's temporary folder and kept in m_package, for open() and
    // for the byte comparisons later.
    m_package = mergeUnitPackage(items, m_dir->path());
    if (!m_package.ok)
        qWarning() << m_package.error;
    return m_package.ok;
}

void TestUpgrade::open(const QString &path)
{
    const FirmwareUpgrade::Opened o = m_upgrade->open(path);
    QVERIFY2(o.ok, qPrintable(o.error));
}

UpgradeOutcome TestUpgrade::run(const UpgradeOptions &options)
{
    // Over TCP the upgrade asks first.
    m_host->promptsScript.answers.enqueue(true);
    return m_upgrade->upgrade(options);
}

void TestUpgrade::wholeUnitFromMergedPackage_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<bool>("force");
    QTest::newRow("tcp, forced") << false << true;
    QTest::newRow("tcp, board information used") << false << false;
    QTest::newRow("serial line, forced") << true << true;
}

void TestUpgrade::wholeUnitFromMergedPackage()
{
    QFETCH(bool, serial);
    QFETCH(bool, force);
    if (serial) {
        // The simulator opens a serial line. The TCP link is closed, and the host reconnects over
        // that line.
        const QString port = m_sim->openSerialLine();
        QVERIFY2(!port.isEmpty(), qPrintable(m_sim->errorString()));
        m_host->link().CloseLink();
        QVERIFY(m_host->connectSerial(port));
    }
    // The serial row uses smaller images than smallUnit, so fewer chunks cross the slower line.
    const QList<UnitItem> items = serial ? defaultUnitItems(300, 40, 260, 20) : smallUnit();
    QVERIFY(makePackage(items));
    open(m_package.path);
    QCOMPARE(m_tree->count(), 5 + 9 + 9);
    // Saved captions follow the tree's display order: index 5 is the "Input Card" group, followed
    // by its cards.
    QCOMPARE(m_upgrade->savedCaptions().mid(5, 3),
             (QStringList{"Input Card", "Input Card 1", "Input Card 2"}));

    UpgradeOptions options;
    options.force = force;
    if (serial) // no question on the serial line
        m_host->promptsScript.answers.clear();
    const UpgradeOutcome out = serial ? m_upgrade->upgrade(options) : run(options);

    QVERIFY2(out.succeeded(), qPrintable(out.status + " | " + m_host->pane.join(" | ")));
    // One question is shown over TCP and none on the serial line.
    QCOMPARE(m_host->promptsScript.shown.size(), serial ? 0 : 1);
    QCOMPARE(m_host->pane.first(), QStringLiteral("Preparing firmware, please wait ..."));
    QVERIFY(m_host->pane.contains("Preparing firmware complete"));
    QVERIFY(m_host->pane.contains("Upgrading Part_1.1 ver1.07 ..."));
    QVERIFY(m_host->pane.contains("Part_2.5.3 ver1.12 upgrading complete"));
    QVERIFY(m_host->pane.contains("System reboot ok"));
    QVERIFY(m_host->pane.contains("Output Card 8:Set Board Info okay"));
    QCOMPARE(m_host->pane.last(), QStringLiteral("Firmware upgrade successfully!"));
    QCOMPARE(m_host->statusHistory.last(), QStringLiteral("Firmware upgrade successfully"));
    QVERIFY(out.marks.isEmpty());

    // Every board got its own image, with its instance and (unless forced)
    // the MCU type it reported; the board information of its part.
    const QList<PackagePart> parts = partsOf(m_package.bytes);
    const DeviceModel &model = m_sim->model();
    // 21 parts were received, and the loop below requires a matching one for each simulated board.
    QCOMPARE(model.parts().size(), 21);
    for (const SimBoard &b : model.boards) {
        const PackagePart *p = partFor(parts, b.pcbType);
        QVERIFY(p);
        // A forced run sends MCU byte 0. Otherwise the board's own reported MCU type is expected
        // in p3's high byte.
        const QString wrong = imageMismatch(model, b, p->image, force ? 0 : b.mcuType);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(b.infoBlock, p->block);
    }
    // The slave reset, the reboot after it, then the wait with the gauge.
    QCOMPARE(rebootCount(), 1);
    QCOMPARE(m_sim->frameLog().count([](const LoggedFrame &f) {
        return f.is(0x20, 0x09) && f.header.p1 == 0;
    }), 1);
    // The gauge caption right after "Please wait ..." must be "Upgrade Board Info", so board
    // information is written after the wait.
    const int wait = int(m_host->gaugeCaptions.indexOf("Please wait ..."));
    QVERIFY(wait >= 0);
    QCOMPARE(m_host->gaugeCaptions.value(wait + 1), QStringLiteral("Upgrade Board Info"));
    QVERIFY(m_host->stages.contains(UpgradeStage::Settling));
    QCOMPARE(m_upgrade->matchList().size(), 21);

    // Locked once, free again, the interlock released, no stray quiet state.
    QCOMPARE(m_host->lockCount, 1);
    QVERIFY(m_host->controlsEnabled);
    QVERIFY(m_host->flags().CommandReady);
    QVERIFY(!m_host->quiet);
    QCOMPARE(m_host->quietMismatch, 0);
}

void TestUpgrade::fitRules_data()
{
    // One input card is checked; the table changes the board or its part.
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("fits");
    // Fits chosen by matching board information carry the board's MCU type 6. Forced fits and
    // default-firmware fits carry 0.
    QTest::addColumn<int>("mcuByte"); // p3's high byte in the prepared header
    QTest::newRow("forced: default firmware") << true << "" << true << 0;
    QTest::newRow("forced: no default firmware") << true << "part:nodefault" << false << 0;
    QTest::newRow("forced: wrong socket still by default") << true << "board:socket" << true << 0;
    QTest::newRow("valid: all equal") << false << "" << true << 6;
    QTest::newRow("valid: MCU type differs") << false << "board:mcu" << false << 0;
    QTest::newRow("valid: solution differs") << false << "board:solution" << false << 0;
    QTest::newRow("valid: version below range") << false << "part:range-BD" << false << 0;
    QTest::newRow("valid: version inside range") << false << "part:range-AC" << true << 6;
    QTest::newRow("valid: special code differs") << false << "board:code" << false << 0;
    QTest::newRow("valid: special code overwritten") << false << "board:code,part:overwrite" << true << 6;
    QTest::newRow("valid: wrong socket") << false << "board:socket" << false << 0;
    QTest::newRow("no board information: default") << false << "board:noinfo" << true << 0;
    QTest::newRow("no board information, no default") << false << "board:noinfo,part:nodefault" << false << 0;
    QTest::newRow("valid but unreadable") << false << "board:unreadable" << false << 0;
}

void TestUpgrade::fitRules()
{
    QFETCH(bool, force);
    QFETCH(QString, change);
    QFETCH(bool, fits);
    QFETCH(int, mcuByte);
    const QStringList changes = change.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QList<UnitItem> items = smallUnit();
    // Entry 5 is the input card's part, and only Input Card 1 (board 5.0) is checked below, so
    // every change hits that board and its part.
    UnitItem &input = items[5];
    input.includeBI = 0;
    if (changes.contains("part:nodefault"))
        input.defaultFW = 0;
    if (changes.contains("part:range-BD")) {
        // The board reports PCB version A (see the diagnostics test). B-D leaves A out, while A-C
        // takes it in.
        input.from = 'B';
        input.to = 'D';
    }
    if (changes.contains("part:range-AC"))
        input.to = 'C';
    if (changes.contains("part:overwrite"))
        input.overwriteSC = 1;
    QVERIFY(makePackage(items));
    SimBoard *b = m_sim->model().board(5, 0);
    if (changes.contains("board:mcu"))
        b->mcuType = 9;
    if (changes.contains("board:solution"))
        b->solution = 0x02;
    if (changes.contains("board:socket"))
        b->answeredType = 6;
    if (changes.contains("board:noinfo"))
        b->boardInfoValid = 0;
    if (changes.contains("board:code"))
        b->infoBlock = SimBoardInfo::makeBlock({{5, 8, "Input Card"}}, QByteArray::fromHex("00A1"));
    if (changes.contains("board:unreadable"))
        m_sim->faults().add(Fault(FaultKind::Refuse).on(0x20, 0x08).always());
    open(m_package.path);
    // checkByCaptions returns the captions it could not find; an empty list means the card was
    // found and checked.
    QVERIFY(UpgradeTree::checkByCaptions(*m_tree, {"Input Card 1"}).isEmpty());

    UpgradeOptions options;
    options.force = force;
    options.boardInfoOnly = true; // the fit is all that matters here
    run(options);

    // The match list holds the one checked board when it fits and is empty otherwise.
    QCOMPARE(m_upgrade->matchList().size(), fits ? 1 : 0);
    QCOMPARE(m_host->pane.contains("Preparing firmware complete"), fits);
    // No firmware went out either way.
    QCOMPARE(m_sim->frameLog().count(0x20, 0x02), 0);
    if (!fits)
        return;
    const QByteArray &stream = m_upgrade->upgradeStream();
    // The prepared stream is one part header followed by 600 image bytes, and its header checksum
    // must hold.
    QCOMPARE(stream.size(), PartLayout::HeaderSize + 600);
    const PartHeader h = PartHeader::decode(stream);
    QVERIFY(headerChecksumOk(stream));
    QCOMPARE(int(h.p2), 1);
    QCOMPARE(int(h.p3 >> 8), mcuByte);
    QCOMPARE(int(h.p3 & 0xFF), 1);
}

void TestUpgrade::packageFittingNoBoardGivesDiagnostics()
{
    QList<UnitItem> items = smallUnit();
    items[5].mcu = 9; // the input card's part is for another processor
    QVERIFY(makePackage(items));
    open(m_package.path);
    UpgradeTree::checkByCaptions(*m_tree, {"Input Card 1"});
    // The block length is read before the run, because the pane prints it as ExtLenLSB.
    const int blockLength = int(m_sim->model().board(5, 0)->infoBlock.size());
    UpgradeOptions options;
    options.force = false;
    const UpgradeOutcome out = run(options);

    QVERIFY(!out.preparationOk);
    QCOMPARE(out.status, QStringLiteral("Firmware package not correct"));
    QCOMPARE(m_host->blinking.last(), out.status);
    // Expected pane: the board that found no part, its boot-code fields, its board-information
    // fields, then each package part considered for it, and finally the status.
    const QStringList expected{
        "Preparing firmware, please wait ...",
        "Input Card 1: Firmware not found",
        "Boot Code Info as below:",
        "ReadBootCodeInfo",
        "rBCI.PCBType=5",
        "rBCI.SubIndex=0",
        "rBCI.MCUType=6######",
        "rBCI.BCVersion=16",
        "rBCI.BCRunning=1", // the slaves are held in their boot code by now
        "rBCI.BoardInfoValid=1",
        "Board Info as below:",
        "ReadBoardInfo",
        "rwBI.PCBType=5",
        "rwBI.SubIndex=0",
        "rwBI.PCBTypeForCheck=5",
        "rwBI.PCBSolution=01######",
        "rwBI.PCBVersion=A######",
        QStringLiteral("rwBI.ExtLenLSB=%1").arg(blockLength),
        "rwBI.ExtLenMSB=0",
        "rwBI.TransmiteState=0",
        "Special Code=######",
        "Input Card 1: Part in package Info as below:",
        "1.",
        "fw2 vcp.BaseData.MCUType=9******",
        "fw2 vcp.BaseData.Solution=01******",
        "fw2 vcp.BaseData.PCB_Ver_From=A******",
        "fw2 vcp.BaseData.PCB_Ver_To=A******",
        "fw2 Special code=******",
        "",
        "Firmware package not correct",
        "",
    };
    QCOMPARE(m_host->pane, expected);
    // Neither 0x20, 0x02 nor 0x20, 0x01 frames were sent (0x20, 0x01 is how main-board parts are
    // found in imageMismatch), and no reboot happened.
    QCOMPARE(m_sim->frameLog().count(0x20, 0x02) + m_sim->frameLog().count(0x20, 0x01), 0);
    QCOMPARE(rebootCount(), 0);
    QVERIFY(m_host->controlsEnabled);
    QVERIFY(m_host->flags().CommandReady);
}

void TestUpgrade::mainBoardInBootCode()
{
    QVERIFY(makePackage(smallUnit()));
    // The main board reports that its boot code is running.
    m_sim->model().board(0, 0)->bcRunning = 1;
    open(m_package.path);

    // Only input cards checked: nothing can be done, and it says why.
    UpgradeTree::checkByCaptions(*m_tree, {"Input Card"});
    UpgradeOutcome out = run();
    // Two prompts are shown: the TCP confirmation queued by run(), then the boot-code warning.
    QCOMPARE(m_host->promptsScript.shown.size(), 2);
    QCOMPARE(m_host->promptsScript.shown[1].kind, QStringLiteral("warning"));
    QCOMPARE(m_host->promptsScript.shown[1].text, FirmwareUpgrade::MainBootCodeWarning);
    QCOMPARE(out.status, QStringLiteral("Firmware package not correct or Main Board firmware not selected"));
    QCOMPARE(m_sim->frameLog().count(0x20, 0x09), 0); // slaves are not reset while the main board waits
    QCOMPARE(m_sim->frameLog().count(0x20, 0x06), 8); // the main board, asked once per checked board

    // Everything checked: the main board is upgraded, the rest is left for a
    // second run, and the verdict does not call that a success.
    m_host->promptsScript.clear();
    UpgradeTree::checkAll(*m_tree);
    out = run();
    // After the prompt record is cleared, the second run again shows exactly the confirmation and
    // one warning.
    QCOMPARE(m_host->promptsScript.shown.size(), 2); // the warning once per upgrade
    QVERIFY(m_sim->model().part(0x20, 0x01, 1, 1));
    QCOMPARE(m_sim->model().parts().size(), 1);
    // Once its part is received, the main board no longer reports boot code.
    QCOMPARE(m_sim->model().board(0, 0)->bcRunning, quint8(0));
    QCOMPARE(rebootCount(), 1);
    QCOMPARE(out.status, QStringLiteral("Firmware upgrade failed"));
    // All 20 other boards are skipped, and each one gets a mark, so checkFailedOnly can pick them
    // up.
    QCOMPARE(out.skipped.size(), 20);
    QVERIFY(m_host->pane.contains("Input Card 3:Skipped, Main Board firmware must be upgraded first"));
    QCOMPARE(out.marks.size(), 20);
    QVERIFY(out.marks.contains("Output Card 8 ->FMFail"));

    // The double-click takes what is left; the second run finishes the job.
    UpgradeTree::checkFailedOnly(*m_tree);
    // The main board carries no mark, so it is left unchecked for the second run.
    QVERIFY(!m_tree->topLevel(0)->checked);
    out = run();
    QVERIFY2(out.succeeded(), qPrintable(m_host->pane.join(" | ")));
    // The 20 parts of the second run join the main board's part.
    QCOMPARE(m_sim->model().parts().size(), 21);
}

void TestUpgrade::mainBoardAskedAgainAfterTimeOuts()
{
    QVERIFY(makePackage(smallUnit()));
    open(m_package.path);
    UpgradeTree::checkByCaptions(*m_tree, {"Slave Board"});
    // Two whole questions go unanswered (five tries each), then the matrix is back.
    m_sim->faults().add(Fault(FaultKind::Silence).on(0x20, 0x06).times(10));
    const UpgradeOutcome out = run();
    QVERIFY2(out.succeeded(), qPrintable(m_host->pane.join(" | ")));
    const QString line = QStringLiteral("Time out! Please power up the unit and check connection of the cable.");
    QCOMPARE(m_host->pane.count(line), 2);
    // The first time-out line comes right after "Preparing firmware, please wait ...".
    QCOMPARE(m_host->pane.indexOf(line), 1);
    QVERIFY(m_host->blinking.count("Time out!") >= 2);
}

void TestUpgrade::specialCodeReplacement()
{
    QList<UnitItem> items = smallUnit();
    items[5].includeBI = 0;
    items[5].overwriteSC = 1;
    items[5].specialCode = QByteArray::fromHex("1F00");
    QVERIFY(makePackage(items));
    const QByteArray before = SimBoardInfo::makeBlock({{5, 8, "Input Card"}}, QByteArray::fromHex("00A1"));
    // Input Card 2 (board 5.1) starts with special code 00A1, while the part carries 1F00 and its
    // overwrite flag.
    m_sim->model().board(5, 1)->infoBlock = before;
    open(m_package.path);
    UpgradeTree::checkByCaptions(*m_tree, {"Input Card 2"});
    UpgradeOptions options;
    options.force = false; // the special code differs: only the overwrite flag lets the part fit
    const UpgradeOutcome out = run(options);
    QVERIFY2(out.succeeded(), qPrintable(m_host->pane.join(" | ")));
    QVERIFY(m_host->pane.contains("Input Card 2:Get Board Info for SC replacement okay"));
    QVERIFY(m_host->pane.contains("Input Card 2:Set Board Info for SC replacement okay"));
    // Only the special code changes in the board's block; its entry stays as it was.
    QCOMPARE(m_sim->model().board(5, 1)->infoBlock,
             SimBoardInfo::makeBlock({{5, 8, "Input Card"}}, QByteArray::fromHex("1F00")));
}

void TestUpgrade::boardInfoOnly()
{
    QList<UnitItem> items = smallUnit();
    for (UnitItem &i : items)
        i.includeBI = 0;
    QVERIFY(makePackage(items));
    open(m_package.path);
    UpgradeOptions options;
    options.boardInfoOnly = true;
    const UpgradeOutcome out = run(options);
    // With no item including board information and Board Info Only set, nothing is sent: no part
    // and no reboot.
    QCOMPARE(out.status, QStringLiteral("No Board Info in the Package to upgrade"));
    QCOMPARE(m_host->pane.last(), out.status);
    QCOMPARE(m_sim->model().parts().size(), 0);
    QCOMPARE(rebootCount(), 0);
}

void TestUpgrade::faults_data()
{
    // Columns: the fault keyword the test acts on, the expected status, the expected marks, the
    // reboot count, and one pane line that must appear.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("marks");
    QTest::addColumn<int>("reboots");
    QTest::addColumn<QString>("line");
    const QString label = QStringLiteral("Part_2.5.3 ver1.12");
    // "decline" removes the board from the simulator while its part is being sent.
    QTest::newRow("a board that declines its part")
        << "decline" << "Firmware/Board Info upgrade failed" << QStringList{"Input Card 3 ->FMFail ->BIFail"} << 0
        << "Upgrading " + label + " ... Retry time: 5";
    QTest::newRow("a board that stops answering mid-part")
        << "silence" << "Firmware upgrade failed" << QStringList{"Input Card 3 ->FMFail"} << 0
        << "Upgrading " + label + " failed";
    QTest::newRow("the link drops, the matrix is back")
        << "drop" << "Firmware upgrade successfully" << QStringList{} << 1
        << "Upgrading " + label + " ... Retry time: 1";
    QTest::newRow("the link drops, the matrix is gone")
        << "gone" << "Upgrading failed" << QStringList{} << 0 << "Upgrading failed";
    QTest::newRow("the window closes mid-part")
        << "close" << "Firmware upgrade stopped" << QStringList{} << 0
        << "Firmware upgrade stopped while upgrading " + label;
}

void TestUpgrade::faults()
{
    QFETCH(QString, fault);
    QFETCH(QString, status);
    QFETCH(QStringList, marks);
    QFETCH(int, reboots);
    QFETCH(QString, line);
    QVERIFY(makePackage(smallUnit()));
    open(m_package.path);

    // Each fault hits the part of the third input card, once it is on its way.
    auto isInput3 = [](const LoggedFrame &f) {
        // Matches the command frame that opens a part for board 5.2: p2 counts instances from 1,
        // so 3 is subIndex 2.
        return f.is(0x20, 0x02) && f.kind == StreamDecoder::Kind::Command && f.header.p1 == 5 && f.header.p2 == 3;
    };
    int hits = 0;
    if (fault == QLatin1String("decline")) {
        // Runs at every SendingPart stage; removing board 5.2 once it is already gone finds
        // nothing.
        m_host->onStage = [this](UpgradeStage s, const QString &) {
            if (s == UpgradeStage::SendingPart)
                m_sim->model().boards.removeIf([](const SimBoard &b) { return b.pcbType == 5 && b.subIndex == 2; });
        };
    } else {
        // When a part opens for any other board, all faults are cleared, so a fault armed for
        // input card 3 ends there. hits makes only the first opening for input card 3 arm a fault.
        connect(m_sim, &VirtualMatrix::frameLogged, m_sim, [&, this](const LoggedFrame &f) {
            if (f.is(0x20, 0x02) && f.kind == StreamDecoder::Kind::Command && !isInput3(f)) {
                m_sim->faults().clear(); // the fault stays with that one board
                return;
            }
            if (!isInput3(f) || hits++ > 0)
                return;
            if (fault == QLatin1String("silence"))
                m_sim->faults().add(Fault(FaultKind::Silence).on(0x20, 0x02).atChunk(1).always());
            else if (fault == QLatin1String("drop"))
                m_sim->faults().add(Fault(FaultKind::Disconnect).on(0x20, 0x02).atChunk(1));
            else if (fault == QLatin1String("gone"))
                QTimer::singleShot(0, m_sim, [this] {
                    m_sim->closeTcp();
                    m_sim->hangUp();
                });
            else if (fault == QLatin1String("close"))
                m_host->flags().AbortRequested = true;
        });
    }
    const UpgradeOutcome out = run();

    QCOMPARE(out.status, status);
    QVERIFY2(m_host->pane.contains(line), qPrintable(m_host->pane.join(" | ")));
    if (fault == QLatin1String("gone")) {
        // With the matrix gone, input card 3 and the boards after it are marked for firmware and
        // board information, while input card 2 before it is not.
        QVERIFY(out.marks.contains("Input Card 3 ->FMFail ->BIFail"));
        QVERIFY(out.marks.contains("Output Card 8 ->FMFail ->BIFail"));
        QVERIFY(!out.marks.contains("Input Card 2 ->FMFail ->BIFail"));
    } else {
        QCOMPARE(out.marks, marks);
    }
    // Only a run with no marks and exactly one reboot is a success; of these rows, only "drop" is.
    QCOMPARE(out.succeeded(), marks.isEmpty() && reboots == 1);
    // Never a reboot after a failed part; the boards before it and after it
    // hold their images.
    QCOMPARE(rebootCount(), reboots);
    const QList<PackagePart> parts = partsOf(m_package.bytes);
    const DeviceModel &model = m_sim->model();
    for (const SimBoard &b : model.boards) {
        const bool hit = b.pcbType == 5 && b.subIndex == 2;
        const bool after = b.pcbType == 6 || (b.pcbType == 5 && b.subIndex > 2);
        // Board 5.2 is skipped. For "gone" and "close", the boards after it (input cards 4-8 and
        // the output cards) are skipped too, since they got no image.
        if (hit || (after && (fault == "gone" || fault == "close")))
            continue;
        const QString wrong = imageMismatch(model, b, partFor(parts, b.pcbType)->image, 0);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
    if (fault == QLatin1String("close")) {
        QCOMPARE(out.where, QStringLiteral("upgrading Part_2.5.3 ver1.12"));
        // The aborted part was not kept, and no 0x20, 0x07 frame went out.
        QVERIFY(!model.part(0x20, 0x02, 5, 3));
        QCOMPARE(m_sim->frameLog().count(0x20, 0x07), 0);
    }
    QVERIFY(m_host->controlsEnabled);
    QVERIFY(m_host->flags().CommandReady);
}

void TestUpgrade::planShowsWrongSocketAndMissingBoardInformation()
{
    QVERIFY(makePackage(smallUnit()));
    // Input Card 2 (board 5.1) answers as type 6 and so sits in the wrong socket; Output Card 1
    // (board 6.0) reports no board information.
    m_sim->model().board(5, 1)->answeredType = 6;    // an output card in input socket 2
    m_sim->model().board(6, 0)->boardInfoValid = 0;  // firmware that keeps no board information
    open(m_package.path);
    UpgradeTree::checkByCaptions(*m_tree, {"Main Board", "Input Card 1", "Input Card 2", "Output Card 1"});
    UpgradeOptions options;
    options.force = false;
    // plan() only reports. Its lines are also written to the pane, and the frame counts below show
    // nothing was sent.
    const UpgradePlan plan = m_upgrade->plan(options);

    const QString valid = QStringLiteral(
        "solution 01, PCB version A, special code none, board information valid, firmware running (boot code version 16)");
    const QStringList expected{
        "Upgrade plan for " + QFileInfo(m_package.path).fileName() + " (Force off), no firmware sent:",
        "Main Board: MCU type 1, " + valid,
        "    -> Part_1.1 ver1.07 (part 1), then its board information",
        "Input Card 1: MCU type 6, " + valid,
        "    -> Part_2.5.1 ver1.12 (part 6), then its board information",
        "Input Card 2: MCU type 6, " + valid + ", answers as PCB type 6: not installed in the right socket",
        "    -> no part: part 6 (Part_2.5.2 ver1.12): the board answers as PCB type 6 (not installed in the right socket)",
        "Output Card 1: MCU type 7, no board information, firmware running (boot code version 16)",
        "    -> Part_2.6.1 ver1.13 (part 7, default firmware), then its board information",
        "3 of 4 boards would get a part.",
    };
    QCOMPARE(plan.lines, expected);
    QCOMPARE(m_host->pane, expected);
    // The plan is not complete, because one of the four checked boards would get no part.
    QVERIFY(!plan.complete());
    // Nothing was written, reset or rebooted.
    for (const auto &code : {std::pair{0x20, 0x01}, {0x20, 0x02}, {0x20, 0x07}, {0x20, 0x09}, {0x80, 0x02}})
        QCOMPARE(m_sim->frameLog().count(quint8(code.first), quint8(code.second)), 0);
    QVERIFY(m_host->controlsEnabled);
}

void TestUpgrade::legacyFileUpgrade()
{
    QByteArray file = LegacyFw::makeBlock(LegacyFw::Main, 0, 2, 1, testImage(700, 1));
    file += LegacyFw::makeBlock(LegacyFw::Slave, 0, 2, 2, testImage(300, 2));
    for (int card = 1; card <= 8; ++card)
        file += LegacyFw::makeBlock(LegacyFw::InputCard, card, 3, quint8(card), testImage(400, 10 + card));
    const QString path = m_dir->filePath("unit.fw");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    open(path);
    QCOMPARE(m_upgrade->kind(), PackageKind::Legacy);
    // Only INPUT3 is checked, so exactly one block is sent.
    UpgradeTree::checkByCaptions(*m_tree, {"INPUT3"});
    UpgradeOutcome out = run();
    QVERIFY2(out.succeeded(), qPrintable(m_host->pane.join(" | ")));
    // Exactly the block of input card 3, header as stored, image unscrambled.
    const QList<LoggedFrame> openings = m_sim->frameLog().matching(0x20, 0x02);
    QCOMPARE(m_sim->model().parts().size(), 1);
    const ReceivedPart *got = m_sim->model().part(0x20, 0x02, 5, 3);
    QVERIFY(got);
    // The image arrives as testImage(400, 13), the plain bytes with seed 10 + 3, not the scrambled
    // ones stored in the file.
    QCOMPARE(got->image, testImage(400, 13));
    QCOMPARE(int(got->p3), 3);
    QCOMPARE(int(got->p4), 3);
    QVERIFY(m_host->pane.contains("Part_2.5.3 ver3.03 upgrading complete"));
    // Even a single part is followed by one reboot.
    QCOMPARE(rebootCount(), 1);
    QCOMPARE(m_sim->frameLog().count(0x20, 0x07), 0); // no board information from a ".fw"

    // "Board Info Only" makes no sense for a ".fw".
    m_sim->model().clearParts();
    UpgradeOptions options;
    options.boardInfoOnly = true;
    out = run(options);
    QCOMPARE(out.status, QStringLiteral("No Firmware upgraded"));
    QCOMPARE(m_host->pane.last(), QStringLiteral("No Firmware upgraded, [Board Info Only] should not be checked"));
    QCOMPARE(m_sim->model().parts().size(), 0);

    // An empty ".fw" keeps the tree but has nothing to send.
    const QString empty = m_dir->filePath("empty.fw");
    {
        QFile f(empty);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    open(empty);
    // The empty file leaves the 11-node tree from the previous file in place.
    QCOMPARE(m_tree->count(), 11);
    out = run();
    // With no blocks to send, preparation fails and nothing reaches the simulator.
    QVERIFY(!out.preparationOk);
    QCOMPARE(out.status, QStringLiteral("Firmware package not correct"));
    QCOMPARE(m_sim->model().parts().size(), 0);
}

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
