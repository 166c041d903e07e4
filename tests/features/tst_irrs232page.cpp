// IR and RS-232 routing against the virtual matrix: the receivers' IR source,
// the two global IR groups with their "All" boxes and the one remembered mask,
// the loop, the RS-232 routes, the page's read-back and where it stops.
#include "irrs232page.h"
#include "simbench.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

namespace {
// The loopback address init() gives SimBench, which differs from the address used by the other
// page test.
const QString SimAddress = QStringLiteral("127.0.16.3");

// Acts like a user's pick: it sets the item and then emits activated, which setCurrentIndex()
// alone does not do.
void choose(QComboBox *list, int index)
{
    list->setCurrentIndex(index);
    emit list->activated(index);
}
} // namespace

class TestIrRs232Page : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void receiverIrSource();
    void routingBoxSendsTheWholeGroup_data();
    void routingBoxSendsTheWholeGroup();
    void allBoxRestoresTheRememberedMask();
    void rs232Route_data();
    void rs232Route();
    void showReadsBackInOrder();
    void showStopsAtFirstFailure();
    void answersOutOfRangeLeaveTheLists();
    void nothingSentWhileControlsPaused();

private:
    // Looks up a check box by object name anywhere under the page.
    QCheckBox *box(const QString &name) { return m_page->findChild<QCheckBox *>(name); }

    SimBench *m_bench = nullptr;
    IrRs232Page *m_page = nullptr;
};

void TestIrRs232Page::init()
{
    m_bench = new SimBench(SimAddress);
    QVERIFY2(m_bench->ready(), qPrintable(m_bench->error()));
    m_page = new IrRs232Page(m_bench->shell);
    // Clearing after construction leaves sent() with only the frames the test itself causes.
    m_bench->clear();
}

void TestIrRs232Page::cleanup()
{
    // The page is deleted first because it was built on the bench's shell.
    delete m_page;
    delete m_bench;
}

void TestIrRs232Page::receiverIrSource()
{
    // Element 4 is receiver 5. Item 1 goes out as value 2 and is read back at once with 04/06.
    choose(m_page->cbIROutputRemoteRX[4], 1);
    QCOMPARE(m_bench->sent(), (QStringList{frameText(0x04, 0x05, 5, 2), frameText(0x04, 0x06, 5)}));
    QCOMPARE(int(m_bench->held().rxIrSource[4]), 2);
    QVERIFY(m_bench->shell.statusHistory.contains(QStringLiteral("Refreshing Remote RX IR Out...")));

    // Refused: the read-back shows what the matrix still holds.
    m_bench->sim.faults().add(Fault(FaultKind::Refuse).on(0x04, 0x05).always());
    choose(m_page->cbIROutputRemoteRX[4], 7);
    // The list stays at item 1 from the earlier successful read-back, not at the refused item 7.
    QCOMPARE(m_page->cbIROutputRemoteRX[4]->currentIndex(), 1);
}

// Each frame carries a whole group as 16-bit words with the mask in the high byte, in the order
// RX, local, TX. IR Out adds a fourth word for the loop. Box n is bit n-1, so local 3 off gives
// 0xFB and TX 1 off gives 0xFE.
void TestIrRs232Page::routingBoxSendsTheWholeGroup_data()
{
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("allUnchecked");

    QTest::newRow("IR In local 3 off") << "cbAllIRInRouteLocal3" << frameText(0x04, 0x07, 0xFF00, 0xFB00, 0xFF00)
                                       << "cbAllIRInRouteLocalAll";
    QTest::newRow("IR In TX 1 off") << "cbAllIRInRouteRemoteTX1" << frameText(0x04, 0x07, 0xFF00, 0xFF00, 0xFE00)
                                    << "cbAllIRInRouteRemoteTXAll";
    QTest::newRow("IR Out RX 8 off") << "cbAllIROutFromRemoteRX8"
                                     << frameText(0x04, 0x09, 0x7F00, 0xFF00, 0xFF00, 0x0100)
                                     << "cbAllIROutFromRemoteRXAll";
    // The loop row has no "All" box, so no name matches and every "All" box must stay checked. The
    // loop word goes from 0x0100 to 0.
    QTest::newRow("Loop off") << "cbAllIRInAllIROutLoop" << frameText(0x04, 0x09, 0xFF00, 0xFF00, 0xFF00, 0)
                              << "";
}

void TestIrRs232Page::routingBoxSendsTheWholeGroup()
{
    QFETCH(QString, clicked);
    QFETCH(QString, frame);
    QFETCH(QString, allUnchecked);

    // Every box starts checked, so a single click clears one bit and sends exactly one frame.
    box(clicked)->click();
    QCOMPARE(m_bench->sent(), QStringList{frame});
    for (QCheckBox *all : m_page->findChildren<QCheckBox *>())
        if (all->objectName().endsWith(QLatin1String("All")))
            QCOMPARE(all->isChecked(), all->objectName() != allUnchecked);
    QVERIFY(m_bench->shell.state().ControlsLive);

    // Clicked again: the row is full once more and its "All" box follows.
    m_bench->clear();
    box(clicked)->click();
    QCOMPARE(m_bench->sent().size(), 1);
    if (!allUnchecked.isEmpty())
        QVERIFY(box(allUnchecked)->isChecked());
    const SimSettings::GlobalIr &in = m_bench->held().irIn;
    const SimSettings::GlobalIr &out = m_bench->held().irOut;
    // Only when all six masks are full does their AND equal 0xFF.
    QCOMPARE(int(in.tx & in.local & in.rx & out.tx & out.local & out.rx), 0xFF);
    QVERIFY(m_bench->held().irLoop);
}

void TestIrRs232Page::allBoxRestoresTheRememberedMask()
{
    // TX row of IR In: boxes 1 and 2 off, then "All" on and off again.
    box(QStringLiteral("cbAllIRInRouteRemoteTX1"))->click();
    box(QStringLiteral("cbAllIRInRouteRemoteTX2"))->click();
    // Clearing bits 0 and 1 leaves 0xFC.
    QCOMPARE(int(m_bench->held().irIn.tx), 0xFC);
    QCheckBox *txAll = box(QStringLiteral("cbAllIRInRouteRemoteTXAll"));
    QVERIFY(!txAll->isChecked());
    m_bench->clear();
    txAll->click();
    // Checking "All" sends the full row 0xFF00 and stores the previous 0xFC in rememberedMask.
    QCOMPARE(m_bench->sent(), QStringList{frameText(0x04, 0x07, 0xFF00, 0xFF00, 0xFF00)});
    QCOMPARE(m_page->rememberedMask, quint8(0xFC));
    // Unchecking "All" restores 0xFC rather than clearing the row, so TX1 is unchecked again and
    // TX3 stays checked.
    txAll->click();
    QCOMPARE(int(m_bench->held().irIn.tx), 0xFC);
    QVERIFY(!box(QStringLiteral("cbAllIRInRouteRemoteTX1"))->isChecked());
    QVERIFY(box(QStringLiteral("cbAllIRInRouteRemoteTX3"))->isChecked());

    // One remembered byte for all six boxes: the IR Out local row had 0x0F
    // when its "All" was checked; unchecking the IR In TX "All" now brings
    // that mask into the TX row.
    for (int x = 5; x <= 8; ++x)
        box(QStringLiteral("cbAllIROutFromLocal%1").arg(x))->click();
    QCOMPARE(int(m_bench->held().irOut.local), 0x0F);
    txAll->click(); // TX row full again, remembers 0xFC
    box(QStringLiteral("cbAllIROutFromLocalAll"))->click(); // remembers 0x0F
    QCOMPARE(int(m_bench->held().irOut.local), 0xFF);
    m_bench->clear();
    txAll->click();
    // The remembered 0x0F taken from the IR Out local row goes out as 0x0F00 in the TX word of IR
    // In.
    QCOMPARE(m_bench->sent(), QStringList{frameText(0x04, 0x07, 0xFF00, 0xFF00, 0x0F00)});
    QCOMPARE(int(m_bench->held().irIn.tx), 0x0F);
}

void TestIrRs232Page::rs232Route_data()
{
    // Ports 1..8 index cbRS232RouteLocal, and port 9 uses the global list. Both write
    // rs232[port-1].
    QTest::addColumn<int>("port"); // 9 global
    QTest::addColumn<int>("item");
    QTest::newRow("global to receiver 3") << 9 << 11;
    QTest::newRow("global matrix only") << 9 << 0;
    QTest::newRow("local 1 to transmitter 8") << 1 << 8;
    QTest::newRow("local 8 not connected") << 8 << 0;
}

void TestIrRs232Page::rs232Route()
{
    QFETCH(int, port);
    QFETCH(int, item);

    // Presetting the held value to 5 makes sure the set changes what the matrix holds.
    m_bench->held().rs232[size_t(port - 1)] = 5;
    QComboBox *list = port == 9 ? m_page->cbRS232RouteGlobal : m_page->cbRS232RouteLocal[size_t(port - 1)];
    choose(list, item);
    QCOMPARE(m_bench->sent(),
             (QStringList{frameText(0x05, 0x01, quint16(port), quint16(item)), frameText(0x05, 0x02, quint16(port))}));
    QCOMPARE(int(m_bench->held().rs232[size_t(port - 1)]), item);
    QCOMPARE(list->currentIndex(), item);
}

void TestIrRs232Page::showReadsBackInOrder()
{
    SimSettings &held = m_bench->held();
    held.rxIrSource[7] = 3;
    // Read as {rx, local, tx}: RX box 1, local box 8 and the whole TX row are on.
    held.irIn = {0x01, 0x80, 0xFF};
    held.irOut = {0x00, 0xFF, 0x0F};
    held.irLoop = false;
    held.rs232[8] = 16;
    held.rs232[0] = 0;
    // The expected order is eight receiver gets, IR In (04/08), IR Out with the loop (04/0A), and
    // then nine RS-232 gets.
    m_page->tsIRRS232SettingShow();

    QStringList codes;
    for (const QString &f : m_bench->sent())
        codes << f.left(5);
    QStringList expected;
    for (int i = 0; i < 8; ++i)
        expected << QStringLiteral("04/06");
    expected << QStringLiteral("04/08") << QStringLiteral("04/0A");
    for (int i = 0; i < 9; ++i)
        expected << QStringLiteral("05/02");
    QCOMPARE(codes, expected);

    // Held value 3 shows as item 2, one below it.
    QCOMPARE(m_page->cbIROutputRemoteRX[7]->currentIndex(), 2);
    QVERIFY(box(QStringLiteral("cbAllIRInRouteRemoteRX1"))->isChecked());
    QVERIFY(!box(QStringLiteral("cbAllIRInRouteRemoteRX2"))->isChecked());
    QVERIFY(box(QStringLiteral("cbAllIRInRouteLocal8"))->isChecked());
    QVERIFY(!box(QStringLiteral("cbAllIRInRouteLocal7"))->isChecked());
    QVERIFY(box(QStringLiteral("cbAllIRInRouteRemoteTXAll"))->isChecked());
    QVERIFY(!box(QStringLiteral("cbAllIRInRouteLocalAll"))->isChecked());
    QVERIFY(!box(QStringLiteral("cbAllIROutFromRemoteRX1"))->isChecked());
    QVERIFY(box(QStringLiteral("cbAllIROutFromLocalAll"))->isChecked());
    QVERIFY(box(QStringLiteral("cbAllIROutFromRemoteTX4"))->isChecked());
    QVERIFY(!box(QStringLiteral("cbAllIROutFromRemoteTX5"))->isChecked());
    QVERIFY(!m_page->cbAllIRInAllIROutLoop->isChecked());
    QCOMPARE(m_page->cbRS232RouteGlobal->currentIndex(), 16);
    QCOMPARE(m_page->cbRS232RouteLocal[0]->currentIndex(), 0);
    QCOMPARE(m_page->cbRS232RouteLocal[1]->currentIndex(), 10);
    QVERIFY(m_bench->shell.state().ControlsLive);
    // Filling the controls sent nothing of its own.
    QCOMPARE(m_bench->sent().size(), expected.size());
}

void TestIrRs232Page::showStopsAtFirstFailure()
{
    m_bench->held().irOut.tx = 0x00;
    // IR Out's TX row is held empty, but its 04/08 get is refused, so the page never learns that.
    m_bench->sim.faults().add(Fault(FaultKind::Refuse).on(0x04, 0x08).always());
    m_page->tsIRRS232SettingShow();
    QCOMPARE(m_bench->sent(QStringLiteral("04/06")).size(), 8);
    QVERIFY(m_bench->sent(QStringLiteral("04/0A")).isEmpty());
    QVERIFY(m_bench->sent(QStringLiteral("05/02")).isEmpty());
    // The box keeps its starting checked state because the 04/0A answer never arrived.
    QVERIFY(box(QStringLiteral("cbAllIROutFromRemoteTX1"))->isChecked());

    m_bench->clear();
    m_bench->shell.state().PowerOn = false;
    m_page->tsIRRS232SettingShow();
    QVERIFY(m_bench->sent().isEmpty());
}

// RefreshRxIrOut() takes a 0-based receiver index, while RefreshRs232() takes a 1-based port: port
// 3 is rs232[2]. Both return true even when the answer is out of range.
void TestIrRs232Page::answersOutOfRangeLeaveTheLists()
{
    SimSettings &held = m_bench->held();
    held.rxIrSource[0] = 0;
    held.rxIrSource[1] = 9;
    held.rs232[2] = 17;
    QVERIFY(m_page->RefreshRxIrOut(0));
    QVERIFY(m_page->RefreshRs232(3));
    QCOMPARE(m_page->cbIROutputRemoteRX[0]->currentIndex(), 0);
    QCOMPARE(m_page->cbIROutputRemoteRX[1]->currentIndex(), 1);
    QCOMPARE(m_page->cbRS232RouteLocal[2]->currentIndex(), 11);
}

void TestIrRs232Page::nothingSentWhileControlsPaused()
{
    m_bench->shell.state().ControlsLive = false;
    m_page->cbIROutputRemoteRX1Change(1);
    box(QStringLiteral("cbAllIRInRouteLocal3"))->click();
    box(QStringLiteral("cbAllIROutFromRemoteTXAll"))->click();
    m_page->cbRS232RouteLocal1Change(9);
    QVERIFY(m_bench->sent().isEmpty());
    // The "All" click made while paused did not store a mask either.
    QCOMPARE(m_page->rememberedMask, quint8(0));
}

QTEST_MAIN(TestIrRs232Page)
#include "tst_irrs232page.moc"
