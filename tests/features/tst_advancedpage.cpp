// The Advanced page's switches against the virtual matrix: the frame and
// status text of every switch, what the matrix then holds, the read-back on
// page show (also while the groups are hidden) and where it stops, answers
// outside on/off, and the POH words built from all eight lists.
#include "advancedpage.h"
#include "scriptedpeer.h"
#include "simbench.h"

#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTest>

namespace {
// Each test gets a SimBench on its own loopback address with the matrix known on, an AdvancedPage
// on its shell, and an emptied frame log, so sent() shows only what the test caused. Tests set the
// matrix's held switches and POH bytes directly, act through the page's radio buttons and lists,
// then compare frame text, the held values and the controls. answersOutsideOnOff uses a scripted
// peer on the second address instead, so the IR answer can be any byte.
const QString SimAddress = QStringLiteral("127.0.16.1");
const QString PeerAddress = QStringLiteral("127.0.16.11");

// which must be 0 to 3, in the order IR, keys, beeper, APM; the reference writes straight into the
// matrix's settings.
bool &heldSwitch(SimSettings &s, int which)
{
    bool *fields[] = {&s.ir, &s.keysUnlocked, &s.beeper, &s.apm};
    return *fields[which];
}

// A user's choice in a list: select, then the list's activated signal.
void choose(QComboBox *list, int index)
{
    // setCurrentIndex alone does not emit activated, so it is emitted by hand to stand for a
    // user's pick.
    list->setCurrentIndex(index);
    emit list->activated(index);
}
} // namespace

class TestAdvancedPage : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void switchClick_data();
    void switchClick();
    void failedSetLeavesTheButtons();
    void showReadsBackWhileHidden();
    void readBackStopsAtFailedRead();
    void answersOutsideOnOff_data();
    void answersOutsideOnOff();
    void pohWord_data();
    void pohWord();
    void failedPohPutsTheListBack();
    void guardsAndPowerOff();

private:
    // Returns null when no child has that name; switchClick verifies the result before clicking.
    QRadioButton *radio(const QString &name) { return m_page->findChild<QRadioButton *>(name); }

    SimBench *m_bench = nullptr;
    AdvancedPage *m_page = nullptr;
};

void TestAdvancedPage::init()
{
    m_bench = new SimBench(SimAddress);
    QVERIFY2(m_bench->ready(), qPrintable(m_bench->error()));
    m_page = new AdvancedPage(m_bench->shell);
    // Drops anything sent while the page was being built.
    m_bench->clear();
}

void TestAdvancedPage::cleanup()
{
    delete m_page;
    delete m_bench;
}

void TestAdvancedPage::switchClick_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("which"); // 0 IR, 1 keys, 2 beeper, 3 APM
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("status");

    // Across all rows, p1 is 000F for on and 00F0 for off.
    QTest::newRow("IR off") << "rbIRDisable" << 0 << false << frameText(0x04, 0x03, 0x00F0)
                            << "Disable IR control ...";
    QTest::newRow("IR on") << "rbIREnable" << 0 << true << frameText(0x04, 0x03, 0x000F) << "Enable IR control ...";
    QTest::newRow("keys locked") << "rbKeyLock" << 1 << false << frameText(0x01, 0x0F, 0x00F0)
                                 << "Lock Keys on panel ...";
    QTest::newRow("keys unlocked") << "rbKeyUnlock" << 1 << true << frameText(0x01, 0x0F, 0x000F)
                                   << "Unlock Keys on panel ...";
    QTest::newRow("beeper off") << "rbBeeperDisable" << 2 << false << frameText(0x01, 0x0D, 0x00F0)
                                << "Disable Beeper control ...";
    QTest::newRow("beeper on") << "rbBeeperEnable" << 2 << true << frameText(0x01, 0x0D, 0x000F)
                               << "Enable Beeper control ...";
    QTest::newRow("APM on") << "rbAPMON" << 3 << true << frameText(0x01, 0x0B, 0x000F) << "Set APM ON ...";
    QTest::newRow("APM off") << "rbAPMOFF" << 3 << false << frameText(0x01, 0x0B, 0x00F0) << "Set APM OFF ...";
}

void TestAdvancedPage::switchClick()
{
    QFETCH(QString, button);
    QFETCH(int, which);
    QFETCH(bool, on);
    QFETCH(QString, frame);
    QFETCH(QString, status);

    bool &held = heldSwitch(m_bench->held(), which);
    // The matrix starts on the opposite value, so the final check shows the click changed it.
    held = !on;
    // A leftover message shows that a successful switch clears the panel.
    m_bench->shell.panels[Panel::Message] = QStringLiteral("old remark");
    QRadioButton *b = radio(button);
    QVERIFY(b);
    b->click();

    QCOMPARE(m_bench->sent(), QStringList{frame});
    QVERIFY(m_bench->shell.statusHistory.contains(status));
    QCOMPARE(held, on);
    QVERIFY(b->isChecked());
    QVERIFY(b->isEnabled());
    QVERIFY(m_bench->shell.panels[Panel::Message].isEmpty());
}

void TestAdvancedPage::failedSetLeavesTheButtons()
{
    // A refused IR set leaves the clicked button checked and both buttons enabled, while the
    // matrix keeps IR on.
    m_bench->sim.faults().add(Fault(FaultKind::Refuse).on(0x04, 0x03).always());
    m_page->rbIRDisable->click();
    QVERIFY(m_page->rbIRDisable->isChecked());
    QVERIFY(m_page->rbIRDisable->isEnabled() && m_page->rbIREnable->isEnabled());
    QVERIFY(m_bench->held().ir);
}

void TestAdvancedPage::showReadsBackWhileHidden()
{
    SimSettings &held = m_bench->held();
    held.ir = false;
    held.keysUnlocked = false;
    held.beeper = false;
    held.apm = true;
    // All six groups are hidden, yet showing the page still reads every switch back.
    for (QGroupBox *box : {m_page->GroupBox20, m_page->GroupBox9, m_page->GroupBox22, m_page->GroupBox1,
                           m_page->GroupBox32, m_page->GroupBox33})
        QVERIFY(box->isHidden());

    m_page->tsIRShow();
    // Four queries with p1 00FE, in the order IR, keys, beeper, APM.
    QCOMPARE(m_bench->sent(), (QStringList{frameText(0x04, 0x04, 0x00FE), frameText(0x01, 0x0E, 0x00FE),
                                           frameText(0x01, 0x0A, 0x00FE), frameText(0x01, 0x0C, 0x00FE)}));
    QVERIFY(m_page->rbIRDisable->isChecked() && !m_page->rbIREnable->isChecked());
    QVERIFY(m_page->rbKeyLock->isChecked());
    QVERIFY(m_page->rbBeeperDisable->isChecked());
    QVERIFY(m_page->rbAPMON->isChecked() && !m_page->rbAPMOFF->isChecked());
    // The log counts every frame, so exactly four frames means the buttons being checked during
    // the read-back sent nothing.
    QVERIFY(!m_bench->shell.state().ApplyingStatus);
    // The read-back's own writes sent nothing.
    QCOMPARE(m_bench->sim.frameLog().size(), 4);

    // Matrix known to be off: nothing is read, nothing is asked.
    m_bench->clear();
    // Unlike a click while off, showing the page asks nothing and shows no prompt.
    m_bench->shell.state().PowerOn = false;
    m_page->tsIRShow();
    QVERIFY(m_bench->sent().isEmpty());
    QVERIFY(m_bench->shell.promptsScript.shown.isEmpty());
}

void TestAdvancedPage::readBackStopsAtFailedRead()
{
    m_bench->held().keysUnlocked = false;
    m_bench->sim.faults().add(Fault(FaultKind::Silence).on(0x04, 0x04).always());
    // The IR query never gets an answer, so the read-back returns false. Every frame sent is an
    // 04/04 (retries included), and the keys query is never sent.
    QVERIFY(!m_page->RefreshAdvancedStatus());
    QCOMPARE(m_bench->sent(QStringLiteral("04/04")).size(), m_bench->sent().size());
    QVERIFY(m_page->rbKeyUnlock->isChecked()); // keys not asked, not changed
}

void TestAdvancedPage::answersOutsideOnOff_data()
{
    QTest::addColumn<int>("irByte");
    QTest::addColumn<bool>("irOn");
    // Only FF reads as on; 0F, the value sent to switch on, reads as off here.
    QTest::newRow("00 is off") << 0x00 << false;
    QTest::newRow("FF is on") << 0xFF << true;
    QTest::newRow("0F is off") << 0x0F << false;
    QTest::newRow("F0 is off") << 0xF0 << false;
    QTest::newRow("FE is off") << 0xFE << false;
}

void TestAdvancedPage::answersOutsideOnOff()
{
    QFETCH(int, irByte);
    QFETCH(bool, irOn);

    // A peer that answers the IR query with the byte of the row, the others on.
    ScriptedPeer peer;
    QVERIFY(peer.listen(QHostAddress(PeerAddress)));
    // The group byte sits at offset 2. The IR query gets data 00 followed by the row's byte; the
    // other three get 00 FF, so the keys read as unlocked.
    peer.setScript([irByte](const QByteArray &frame, int) {
        const bool ir = quint8(frame[2]) == 0x04;
        return ScriptedPeer::send(ScriptedPeer::reply(frame, 0x00, QByteArray::fromHex("00") + char(ir ? irByte : 0xFF)));
    });
    FakeShell shell;
    shell.state().PowerOn = true;
    QVERIFY(shell.connectTcp(PeerAddress));
    AdvancedPage page(shell);
    // The buttons start opposite to the expected result, so the check shows the read-back rewrote
    // them.
    page.rbIREnable->setChecked(!irOn);
    page.rbIRDisable->setChecked(irOn);
    page.rbKeyLock->setChecked(true);

    QVERIFY(page.RefreshAdvancedStatus());
    QCOMPARE(page.rbIREnable->isChecked(), irOn);
    QCOMPARE(page.rbIRDisable->isChecked(), !irOn);
    QVERIFY(page.rbKeyUnlock->isChecked());
    // Exactly one query per switch, with no repeats.
    QCOMPARE(peer.received.size(), 4);
}

void TestAdvancedPage::pohWord_data()
{
    QTest::addColumn<bool>("tx");
    QTest::addColumn<int>("heldBefore");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("frame");
    QTest::addColumn<int>("heldAfter");

    // Bit n-1 stands for port n, and the word's low byte carries the new mask. TX3 on beside TX1
    // gives 0x01|0x04 = 0x05, sent in p2 as 0805. TX8 off from 0xFF gives 0x7F. RX words go in p3
    // instead.
    QTest::newRow("TX3 on beside TX1") << true << 0x01 << 3 << true << frameText(0x10, 0x03, 0, 0x0805) << 0x05;
    QTest::newRow("TX8 off of all") << true << 0xFF << 8 << false << frameText(0x10, 0x03, 0, 0x087F) << 0x7F;
    QTest::newRow("last RX off") << false << 0x01 << 1 << false << frameText(0x10, 0x03, 0, 0, 0x0800) << 0x00;
    QTest::newRow("RX8 on") << false << 0x00 << 8 << true << frameText(0x10, 0x03, 0, 0, 0x0880) << 0x80;
}

void TestAdvancedPage::pohWord()
{
    QFETCH(bool, tx);
    QFETCH(int, heldBefore);
    QFETCH(int, port);
    QFETCH(bool, on);
    QFETCH(QString, frame);
    QFETCH(int, heldAfter);

    SimSettings &held = m_bench->held();
    (tx ? held.pohTx : held.pohRx) = quint8(heldBefore);
    // 0x5A on the receive side checks that a transmit change leaves it untouched.
    held.pohRx = tx ? 0x5A : held.pohRx; // the other side is left alone
    // Loads all eight lists from the held byte first, since the sent word is built from every
    // list, not only the changed one.
    QVERIFY(m_page->RefreshPoh());
    m_bench->clear();

    auto &lists = tx ? m_page->cbRemotePOHTX : m_page->cbRemotePOHRX;
    choose(lists[size_t(port - 1)], on ? AdvancedPage::PohOn : AdvancedPage::PohOff);

    // Each set is followed by a 10/04 with zero parameters.
    QCOMPARE(m_bench->sent(), (QStringList{frame, frameText(0x10, 0x04)}));
    QCOMPARE(int(tx ? held.pohTx : held.pohRx), heldAfter);
    if (tx)
        QCOMPARE(int(held.pohRx), 0x5A);
    // Afterwards each list shows On exactly where heldAfter has its bit set.
    for (int n = 1; n <= 8; ++n)
        QCOMPARE(lists[size_t(n - 1)]->currentIndex() == AdvancedPage::PohOn, bool((heldAfter >> (n - 1)) & 1));
}

void TestAdvancedPage::failedPohPutsTheListBack()
{
    // A refused set puts the list back to Off, skips the 10/04, and leaves the matrix's byte at 0.
    m_bench->sim.faults().add(Fault(FaultKind::Refuse).on(0x10, 0x03).always());
    choose(m_page->cbRemotePOHTX[2], AdvancedPage::PohOn);
    QCOMPARE(m_page->cbRemotePOHTX[2]->currentIndex(), AdvancedPage::PohOff);
    QVERIFY(m_bench->sent(QStringLiteral("10/04")).isEmpty());
    QCOMPARE(int(m_bench->held().pohTx), 0);
}

void TestAdvancedPage::guardsAndPowerOff()
{
    // While the program itself writes the controls, the handlers send nothing.
    m_bench->shell.state().ApplyingStatus = true;
    // The handlers are called directly while each guard flag is set; both guards suppress sending.
    m_page->rbIRDisableClick(m_page->rbIRDisable);
    m_bench->shell.state().ApplyingStatus = false;
    m_page->ApplyingPoh = true;
    m_page->cbRemotePOHRX1Change(1);
    m_page->ApplyingPoh = false;
    QVERIFY(m_bench->sent().isEmpty());

    // Matrix off: the power-off box, nothing sent, buttons usable again.
    m_bench->shell.state().PowerOn = false;
    // A click while off shows the power-off prompt once, sends nothing and leaves the button
    // enabled.
    m_page->rbBeeperDisable->click();
    QVERIFY(m_bench->sent().isEmpty());
    QCOMPARE(m_bench->shell.promptsScript.texts(),
             QStringList{QStringLiteral("System is Power Off, please turn it on first.\r\nOr click [Display Status] "
                                        "button on [General] page to refresh Power Status if unit is Power On.")});
    QVERIFY(m_page->rbBeeperDisable->isEnabled());
}

QTEST_MAIN(TestAdvancedPage)
#include "tst_advancedpage.moc"
