// The input/output settings against the virtual matrix: every change with the
// frames it sends and what the matrix then holds, read-backs of answers in and
// out of range, the page's read-back and where it stops, the input type group,
// and the ControlsLive guard.
#include "inoutsettingspage.h"
#include "inputtypegroup.h"
#include "simbench.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

namespace {
// The loopback address init() hands to SimBench for every test in this file.
const QString SimAddress = QStringLiteral("127.0.16.2");

// The held array of a field name, as the tables name them.
std::array<quint16, 8> &heldField(SimSettings &s, const QString &field)
{
    // Maps a table's field name to the matching held array, returned by reference so readBack()
    // can write into it. Any name not listed falls through to audioDelay, so a misspelled field
    // reads or writes the delay array instead of failing.
    if (field == QLatin1String("videoAuto"))
        return s.videoAuto;
    if (field == QLatin1String("videoCode"))
        return s.videoCode;
    if (field == QLatin1String("inputAudio"))
        return s.inputAudio;
    if (field == QLatin1String("outputAudio"))
        return s.outputAudio;
    return s.audioDelay;
}
} // namespace

// Data-driven tests of InOutSettingsPage and InputTypeGroup. init() and cleanup() give each test
// function, and each data row, a fresh bench and page, so no held value or fault carries over from
// one test to the next.
class TestInOutPage : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void changes_data();
    void changes();
    void readBack_data();
    void readBack();
    void showReadsAllAndStopsAtFirstFailure();
    void failedSetShowsWhatTheMatrixHolds();
    void nothingSentWhileControlsPaused();
    void inputTypeClick();
    void inputTypeReadBack_data();
    void inputTypeReadBack();
    void portTagShowAsksEveryInput();

private:
    // "cbAudioSourceOutput2=4" selects, "cbAudioSourceIndex2:off" disables,
    // "cbVideoSourceAuto3:checked" ticks; check() compares the same forms.
    void apply(const QStringList &steps);
    // A step with "=" compares the list's current index. ":on" and ":off" compare isEnabled(). Any
    // other suffix is taken as a check box state: "checked" means ticked and anything else means
    // unticked.
    void check(const QStringList &expected);

    SimBench *m_bench = nullptr;
    InOutSettingsPage *m_page = nullptr;
};

// clear() runs after the page is built, so sent() in each test holds only the frames that test
// causes. If the bench is not ready, QVERIFY2 fails the test with the bench's error text.
void TestInOutPage::init()
{
    m_bench = new SimBench(SimAddress);
    QVERIFY2(m_bench->ready(), qPrintable(m_bench->error()));
    m_page = new InOutSettingsPage(m_bench->shell);
    m_bench->clear();
}

void TestInOutPage::cleanup()
{
    // The page was built on m_bench->shell, so it is deleted before the bench that owns that
    // shell.
    delete m_page;
    delete m_bench;
}

// Only the "name=index" form is read here. setCurrentIndex() does not emit activated, so these
// steps only set up the state that the change under test reads.
void TestInOutPage::apply(const QStringList &steps)
{
    for (const QString &step : steps) {
        const QStringList parts = step.split(QLatin1Char('='));
        auto *list = m_page->findChild<QComboBox *>(parts[0]);
        QVERIFY2(list, qPrintable(step));
        list->setCurrentIndex(parts[1].toInt());
    }
}

void TestInOutPage::check(const QStringList &expected)
{
    for (const QString &e : expected) {
        if (e.contains(QLatin1Char('='))) {
            const QStringList parts = e.split(QLatin1Char('='));
            auto *list = m_page->findChild<QComboBox *>(parts[0]);
            QVERIFY2(list, qPrintable(e));
            QCOMPARE(list->currentIndex(), parts[1].toInt());
        } else {
            const QStringList parts = e.split(QLatin1Char(':'));
            QWidget *w = m_page->findChild<QWidget *>(parts[0]);
            QVERIFY2(w, qPrintable(e));
            if (parts[1] == QLatin1String("off") || parts[1] == QLatin1String("on"))
                QCOMPARE(w->isEnabled(), parts[1] == QLatin1String("on"));
            else
                QCOMPARE(qobject_cast<QCheckBox *>(w)->isChecked(), parts[1] == QLatin1String("checked"));
        }
    }
}

// In each row, the frames are a set followed by the get for the same port: 07/01 then 07/02, 06/05
// then 06/06, 06/01 then 06/02, 06/03 then 06/04. The Auto row is the exception and expects the
// set frame alone.
void TestInOutPage::changes_data()
{
    QTest::addColumn<QStringList>("before"); // list selections made without sending
    QTest::addColumn<QString>("control");    // the list the user changes, or the Auto box clicked
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<QString>("field"); // what the matrix then holds for the port
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("held");

    QTest::newRow("input 2 prefers HDBT")
        << QStringList() << "cbVideoSourceInput2" << 0
        << QStringList{frameText(0x07, 0x01, 2, 1, 2), frameText(0x07, 0x02, 2)} << "videoCode" << 2 << 2;
    QTest::newRow("Auto on input 6 showing HDBT")
        << QStringList{"cbVideoSourceInput6=0"} << "cbVideoSourceAuto6" << -1
        << QStringList{frameText(0x07, 0x01, 6, 2, 2)} << "videoAuto" << 6 << 2;
    QTest::newRow("input 4 analog embedded when DVI")
        << QStringList() << "cbAudioSourceInput4" << 2
        << QStringList{frameText(0x06, 0x05, 4, 3), frameText(0x06, 0x06, 4)} << "inputAudio" << 4 << 3;
    // With the port list already at item 4, output item 2 goes out as 21. readBack's row "output 5
    // reads 21" maps 21 back to those same two items.
    QTest::newRow("output 3 ARC from port 5")
        << QStringList{"cbAudioSourceIndex3=4"} << "cbAudioSourceOutput3" << 2
        << QStringList{frameText(0x06, 0x01, 3, 21), frameText(0x06, 0x02, 3)} << "outputAudio" << 3 << 21;
    QTest::newRow("output 2 extracted, following")
        << QStringList() << "cbAudioSourceOutput2" << 4
        << QStringList{frameText(0x06, 0x01, 2, 26), frameText(0x06, 0x02, 2)} << "outputAudio" << 2 << 26;
    // With the output list at item 0, port item 6 goes out as 7. readBack maps 1 back to port item
    // 0, so in this mode the item is one below the value sent.
    QTest::newRow("output 1 analog, port list to 7")
        << QStringList{"cbAudioSourceOutput1=0"} << "cbAudioSourceIndex1" << 6
        << QStringList{frameText(0x06, 0x01, 1, 7), frameText(0x06, 0x02, 1)} << "outputAudio" << 1 << 7;
    QTest::newRow("output 8 delayed 500 ms")
        << QStringList() << "cbAudioDelayOutput8" << 10
        << QStringList{frameText(0x06, 0x03, 8, 10), frameText(0x06, 0x04, 8)} << "audioDelay" << 8 << 10;
}

// An index of -1 marks the Auto row, which clicks the check box. Every other row picks from a
// list.
void TestInOutPage::changes()
{
    QFETCH(QStringList, before);
    QFETCH(QString, control);
    QFETCH(int, index);
    QFETCH(QStringList, frames);
    QFETCH(QString, field);
    QFETCH(int, port);
    QFETCH(int, held);

    apply(before);
    if (index < 0) {
        m_page->findChild<QCheckBox *>(control)->click();
    } else {
        auto *list = m_page->findChild<QComboBox *>(control);
        list->setCurrentIndex(index);
        // setCurrentIndex() alone never emits activated, which only user interaction does, so the
        // test emits it by hand to reach the page's change handler.
        emit list->activated(index);
    }
    // The comparison is exact and in order, so an extra read-back, or a get sent before its set,
    // fails the row.
    QCOMPARE(m_bench->sent(), frames);
    // Ports are 1-based and the held arrays are 0-based: port 2 reads element 1.
    QCOMPARE(int(heldField(m_bench->held(), field)[size_t(port - 1)]), held);
    QVERIFY(m_bench->shell.statusHistory.contains(QStringLiteral("Setting...")));
    // The page must pause the controls while it sets and make them live again when it is done.
    QVERIFY(m_bench->shell.state().ControlsLive);
}

// Values out of range fall back to an item rather than leaving the list as it was. 0 and 27 give
// output item 1 with port item 4, input audio 4 gives item 0, and delay 11 gives item 0. 25 and 26
// also disable the port list.
void TestInOutPage::readBack_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("output 2 reads 26") << "outputAudio" << 2 << 26
                                       << QStringList{"cbAudioSourceOutput2=4", "cbAudioSourceIndex2:off"};
    QTest::newRow("output 2 reads 25") << "outputAudio" << 2 << 25
                                       << QStringList{"cbAudioSourceOutput2=3", "cbAudioSourceIndex2:off"};
    QTest::newRow("output 5 reads 21") << "outputAudio" << 5 << 21
                                       << QStringList{"cbAudioSourceOutput5=2", "cbAudioSourceIndex5=4",
                                                      "cbAudioSourceIndex5:on"};
    QTest::newRow("output 5 reads 1") << "outputAudio" << 5 << 1
                                      << QStringList{"cbAudioSourceOutput5=0", "cbAudioSourceIndex5=0"};
    QTest::newRow("output 5 reads 0") << "outputAudio" << 5 << 0
                                      << QStringList{"cbAudioSourceOutput5=1", "cbAudioSourceIndex5=4"};
    QTest::newRow("output 5 reads 27") << "outputAudio" << 5 << 27
                                       << QStringList{"cbAudioSourceOutput5=1", "cbAudioSourceIndex5=4"};
    QTest::newRow("input 3 source 2") << "videoCode" << 3 << 2 << QStringList{"cbVideoSourceInput3=0"};
    QTest::newRow("input 3 type VGA") << "videoCode" << 3 << 65 << QStringList{"cbVideoSourceInput3=1"};
    QTest::newRow("input 3 auto 2") << "videoAuto" << 3 << 2 << QStringList{"cbVideoSourceAuto3:checked"};
    QTest::newRow("input 3 auto 3") << "videoAuto" << 3 << 3 << QStringList{"cbVideoSourceAuto3:unchecked"};
    QTest::newRow("input audio 3") << "inputAudio" << 7 << 3 << QStringList{"cbAudioSourceInput7=2"};
    QTest::newRow("input audio 0") << "inputAudio" << 7 << 0 << QStringList{"cbAudioSourceInput7=0"};
    QTest::newRow("input audio 4") << "inputAudio" << 7 << 4 << QStringList{"cbAudioSourceInput7=0"};
    QTest::newRow("delay 10") << "audioDelay" << 1 << 10 << QStringList{"cbAudioDelayOutput1=10"};
    QTest::newRow("delay 11") << "audioDelay" << 1 << 11 << QStringList{"cbAudioDelayOutput1=0"};
}

// Only one held value differs from the bench's defaults, so each row checks that single answer's
// effect on the controls.
void TestInOutPage::readBack()
{
    QFETCH(QString, field);
    QFETCH(int, port);
    QFETCH(int, code);
    QFETCH(QStringList, expected);

    heldField(m_bench->held(), field)[size_t(port - 1)] = quint16(code);
    m_page->tsInOutSettingShow();
    check(expected);
    // 32 is eight frames each of 07/02, 06/06, 06/02 and 06/04, the four gets counted in the next
    // test. One odd answer must neither lengthen nor cut the read-back.
    QCOMPARE(m_bench->sent().size(), 32);
    QVERIFY(m_bench->shell.state().ControlsLive);
}

void TestInOutPage::showReadsAllAndStopsAtFirstFailure()
{
    // Only the output audio get is silenced, so the gets sent before it should all complete.
    m_bench->sim.faults().add(Fault(FaultKind::Silence).on(0x06, 0x02).always());
    m_page->tsInOutSettingShow();
    // Input video and input audio are each asked for all eight ports, so these reads come before
    // output audio.
    QCOMPARE(m_bench->sent(QStringLiteral("07/02")).size(), 8);
    QCOMPARE(m_bench->sent(QStringLiteral("06/06")).size(), 8);
    // Output 1's audio does not answer: no other output, no delays.
    for (const QString &f : m_bench->sent(QStringLiteral("06/02")))
        QCOMPARE(f, frameText(0x06, 0x02, 1));
    // The delay gets come after output audio, so a failure there means none are sent.
    QVERIFY(m_bench->sent(QStringLiteral("06/04")).isEmpty());
    QVERIFY(m_bench->shell.state().ControlsLive);

    m_bench->clear();
    // With the matrix powered off, the show sends nothing at all.
    m_bench->shell.state().PowerOn = false;
    m_page->tsInOutSettingShow();
    QVERIFY(m_bench->sent().isEmpty());
}

void TestInOutPage::failedSetShowsWhatTheMatrixHolds()
{
    // Every 06/05 set is refused, so the read-back that follows decides what the list shows.
    m_bench->sim.faults().add(Fault(FaultKind::Refuse).on(0x06, 0x05).always());
    // Element 0 is input 1.
    QComboBox *list = m_page->cbAudioSourceInput[0];
    list->setCurrentIndex(2);
    emit list->activated(2);
    QCOMPARE(list->currentIndex(), 0); // the read-back put back "Original"
}

// The handlers are called directly with every argument 1..8, so each handler's own guard is tested
// and not just the widgets' signal connections.
void TestInOutPage::nothingSentWhileControlsPaused()
{
    m_bench->shell.state().ControlsLive = false;
    for (int n = 1; n <= 8; ++n) {
        m_page->cbVideoSourceInput1Change(n);
        m_page->cbVideoSourceAuto1Click(n);
        m_page->cbAudioSourceInput1Change(n);
        m_page->cbAudioSourceOutput1Change(n);
        m_page->cbAudioSourceIndex1Change(n);
        m_page->cbAudioDelayOutput1Change(n);
    }
    InputTypeGroup types(m_bench->shell);
    types.rbTypeVGAInput[0]->click();
    QVERIFY(m_bench->sent().isEmpty());
}

// Radio button 3 is input 4. A VGA click sends code 65, the same code readBack maps to VGA item 1.
// No get follows the set.
void TestInOutPage::inputTypeClick()
{
    InputTypeGroup types(m_bench->shell);
    // The status is preset to "Done" so the test can see it blanked.
    m_bench->shell.panels[Panel::Status] = QStringLiteral("Done");
    types.rbTypeVGAInput[3]->click();
    QCOMPARE(m_bench->sent(), QStringList{frameText(0x07, 0x01, 4, 1, 65)});
    // The first status recorded is empty, so "Done" is cleared before "Setting Input Type" is
    // shown.
    QCOMPARE(m_bench->shell.statusHistory.first(), QString());
    QVERIFY(m_bench->shell.statusHistory.contains(QStringLiteral("Setting Input Type")));
    QCOMPARE(int(m_bench->held().videoCode[3]), 65);
    QVERIFY(types.rbTypeVGAInput[3]->isChecked() && types.rbTypeVGAInput[3]->isEnabled());

    m_bench->clear();
    types.rbTypeHDMIInput[0]->click();
    // HDMI sends code 1 where VGA sent 65.
    QCOMPARE(m_bench->sent(), QStringList{frameText(0x07, 0x01, 1, 1, 1)});
}

// The HDMI/VGA boundaries are tested at 64/65 and 80/81. 0 and 90 sit outside both ranges, and the
// label then keeps its old text.
void TestInOutPage::inputTypeReadBack_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("label"); // empty: as before
    QTest::newRow("1 HDMI") << 1 << "HDMI";
    QTest::newRow("64 HDMI") << 64 << "HDMI";
    QTest::newRow("65 VGA") << 65 << "VGA";
    QTest::newRow("70 VGA") << 70 << "VGA";
    QTest::newRow("80 VGA") << 80 << "VGA";
    QTest::newRow("81 unchanged") << 81 << "";
    QTest::newRow("90 unchanged") << 90 << "";
    QTest::newRow("0 unchanged") << 0 << "";
}

// Element 1 is input 2, while RefreshInputType() takes the 1-based port 2.
void TestInOutPage::inputTypeReadBack()
{
    QFETCH(int, code);
    QFETCH(QString, label);

    InputTypeGroup types(m_bench->shell);
    QWidget *labels = types.takeTypeLabels();
    // Parenting the taken labels widget to the group means it is destroyed with the group at the
    // end of the test.
    labels->setParent(&types);
    // Start from the other answer so that "unchanged" shows.
    types.lblTypeInput[1]->setText(QStringLiteral("before"));
    // For an HDMI row VGA is ticked beforehand, and for every other row HDMI is ticked. This way a
    // correct answer always has to change the radio buttons.
    types.rbTypeVGAInput[1]->setChecked(label == QLatin1String("HDMI"));
    types.rbTypeHDMIInput[1]->setChecked(label != QLatin1String("HDMI"));
    const bool vgaBefore = types.rbTypeVGAInput[1]->isChecked();

    m_bench->held().videoCode[1] = quint16(code);
    // An answer out of range still returns true, because the get itself succeeded.
    QVERIFY(types.RefreshInputType(2));
    QCOMPARE(m_bench->sent(), QStringList{frameText(0x07, 0x02, 2)});
    QVERIFY(m_bench->shell.statusHistory.contains(QStringLiteral("Refreshing Input Source Type...")));
    if (label.isEmpty()) {
        QCOMPARE(types.lblTypeInput[1]->text(), QStringLiteral("before"));
        QCOMPARE(types.rbTypeVGAInput[1]->isChecked(), vgaBefore);
    } else {
        QCOMPARE(types.lblTypeInput[1]->text(), label);
        QCOMPARE(types.rbTypeVGAInput[1]->isChecked(), label == QLatin1String("VGA"));
    }
}

void TestInOutPage::portTagShowAsksEveryInput()
{
    InputTypeGroup types(m_bench->shell);
    m_bench->held().videoCode[2] = 65;
    // Input 1 does not answer; the others are asked all the same.
    m_bench->sim.faults().add(Fault(FaultKind::Silence).on(0x07, 0x02).times(5));
    types.tsPortTagShow();
    QStringList asked;
    // Duplicates are dropped because a silent input may be asked more than once. Eight distinct
    // frames means every input was asked, including those after the failure.
    for (const QString &f : m_bench->sent(QStringLiteral("07/02")))
        if (!asked.contains(f))
            asked << f;
    QCOMPARE(asked.size(), 8);
    // Element 2 is input 3, whose held code 65 reads as VGA.
    QCOMPARE(types.lblTypeInput[2]->text(), QStringLiteral("VGA"));
    QVERIFY(types.rbTypeVGAInput[2]->isChecked());
}

QTEST_MAIN(TestInOutPage)
#include "tst_inoutpage.moc"
