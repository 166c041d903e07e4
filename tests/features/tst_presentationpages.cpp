// Multi-view and video-wall against the virtual matrix: layouts and the
// remembered layout, source stepping with the work-mode step, the audio
// source's "A", border boxes as typed, read-backs in and out of range, and the
// border reset.
#include "borderspinedit.h"
#include "multiviewpage.h"
#include "simbench.h"
#include "sourceselector.h"
#include "videowallpage.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {
// Loopback address of this file's simulated matrix. The CLI and window tests use .5 and .6, so
// each test binary has its own address.
const QString SimAddress = QStringLiteral("127.0.16.4");
}

// A new bench and both pages are built before every test function and data row and destroyed after
// it, so faults, held settings, the work mode and the sent-frame log never carry over.
class TestPresentationPages : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void multiViewLayout();
    void mainPictureStepping_data();
    void mainPictureStepping();
    void audioSource_data();
    void audioSource();
    void multiViewReadBack();
    void videoWallLayoutAndSource();
    void borderTyped();
    void videoWallReadBack();
    void borderReset();

private:
    // Looks the tool button up by object name among all descendants of the page; the result is
    // nullptr when no child has that name.
    QToolButton *button(QWidget *page, const QString &name) { return page->findChild<QToolButton *>(name); }

    SimBench *m_bench = nullptr;
    MultiViewPage *m_mv = nullptr;
    VideoWallPage *m_vw = nullptr;
};

// The pages are built on the bench's shell only once the bench reports ready. clear() runs last so
// that sent() in a test lists only what the test itself caused.
void TestPresentationPages::init()
{
    m_bench = new SimBench(SimAddress);
    QVERIFY2(m_bench->ready(), qPrintable(m_bench->error()));
    m_mv = new MultiViewPage(m_bench->shell);
    m_vw = new VideoWallPage(m_bench->shell);
    m_bench->clear();
}

void TestPresentationPages::cleanup()
{
    delete m_vw;
    delete m_mv;
    delete m_bench;
}

void TestPresentationPages::multiViewLayout()
{
    // Button 3 goes out as layout argument 2 after work-mode argument 1. Layout buttons count from
    // 1, the frame and the held value count from 0, and rememberedLayout keeps the button's
    // number.
    button(m_mv, QStringLiteral("sbMVLayout3"))->click();
    QCOMPARE(m_bench->sent(), QStringList{frameText(0x60, 0x01, 1, 2)});
    QCOMPARE(m_bench->sim.model().workMode, quint16(1));
    QCOMPARE(int(m_bench->held().multiViewLayout), 2);
    QCOMPARE(m_mv->rememberedLayout, 3);
    QVERIFY(m_bench->shell.statusHistory.contains(QStringLiteral("Set Multi-View Layout...")));

    // Refused: the accepted layout is pressed again.
    m_bench->sim.faults().add(Fault(FaultKind::Refuse).on(0x60, 0x01).always());
    // With 60/01 refused, pressing button 4 must leave the accepted button 3 (array index 2)
    // checked and the remembered layout unchanged.
    button(m_mv, QStringLiteral("sbMVLayout4"))->click();
    QVERIFY(m_mv->sbMVLayout[2]->isChecked());
    QVERIFY(!m_mv->sbMVLayout[3]->isChecked());
    QCOMPARE(m_mv->rememberedLayout, 3);
}

void TestPresentationPages::mainPictureStepping_data()
{
    // Every row expects 60/02 first. In work modes 0 and 2, a 60/01 switch to work mode 1 with the
    // layout that is down comes before the 60/07 source frame.
    QTest::addColumn<int>("workMode");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("frames");
    QTest::addColumn<int>("after");

    const QString mode = frameText(0x60, 0x02);
    // Stepping wraps both ways: next from 4 sends 1, and previous from 1 sends 4.
    QTest::newRow("next from 4") << 1 << 4 << "sbMVMainPictureSourceNxt" << false
                                 << QStringList{mode, frameText(0x60, 0x07, 1)} << 1;
    QTest::newRow("previous from 1") << 1 << 1 << "sbMVMainPictureSourcePre" << false
                                     << QStringList{mode, frameText(0x60, 0x07, 4)} << 4;
    QTest::newRow("button 2") << 1 << 4 << "sbMVMainPictureSource2" << false
                              << QStringList{mode, frameText(0x60, 0x07, 2)} << 2;
    // Shown 3 and next: the switch carries layout argument 1 because button 2 is down, then 60/07
    // carries 4.
    QTest::newRow("matrix mode first") << 0 << 3 << "sbMVMainPictureSourceNxt" << false
                                       << QStringList{mode, frameText(0x60, 0x01, 1, 1), frameText(0x60, 0x07, 4)}
                                       << 4;
    QTest::newRow("video-wall mode first") << 2 << 3 << "sbMVMainPictureSource3" << false
                                           << QStringList{mode, frameText(0x60, 0x01, 1, 1), frameText(0x60, 0x07, 3)}
                                           << 3;
    // Refused: the stepped value 3 is still sent, but the display and the checked button stay at
    // 2.
    QTest::newRow("refused") << 1 << 2 << "sbMVMainPictureSourceNxt" << true
                             << QStringList{mode, frameText(0x60, 0x07, 3)} << 2;
}

void TestPresentationPages::mainPictureStepping()
{
    QFETCH(int, workMode);
    QFETCH(int, shown);
    QFETCH(QString, clicked);
    QFETCH(bool, refused);
    QFETCH(QStringList, frames);
    QFETCH(int, after);

    m_bench->sim.model().workMode = quint16(workMode);
    m_mv->mainPicture->select(shown);
    // sbMVLayout[1] is button 2, which the mode-switch rows expect as layout argument 1.
    m_mv->sbMVLayout[1]->setChecked(true); // layout 2 down
    if (refused)
        m_bench->sim.faults().add(Fault(FaultKind::Refuse).on(0x60, 0x07).always());
    button(m_mv, clicked)->click();

    QCOMPARE(m_bench->sentOnce(), frames);
    QCOMPARE(m_mv->mainPicture->display()->text(), QString::number(after));
    QVERIFY(m_mv->mainPicture->button(after)->isChecked());
    // After a refusal the held main picture is expected to be 4, not the value that was sent.
    QCOMPARE(int(m_bench->held().multiViewMain), refused ? 4 : after);
}

void TestPresentationPages::audioSource_data()
{
    // "A" stands for audio index 0. From A the arrows step from the main picture's number: main 2
    // with next sends 3, and main 1 with previous wraps to 4. Next from 4 wraps to 1, never to A;
    // only button 0 sends 0. On refusal the value is still sent, but the display keeps its old
    // text.
    QTest::addColumn<QString>("shown"); // audio display before
    QTest::addColumn<int>("main");      // main picture display
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("sent");
    QTest::addColumn<QString>("after");

    QTest::newRow("A, main 2, next") << "A" << 2 << "sbMVAudioSourceNxt" << false << 3 << "3";
    QTest::newRow("A, main 1, previous") << "A" << 1 << "sbMVAudioSourcePre" << false << 4 << "4";
    QTest::newRow("3, next") << "3" << 1 << "sbMVAudioSourceNxt" << false << 4 << "4";
    QTest::newRow("4, next wraps") << "4" << 1 << "sbMVAudioSourceNxt" << false << 1 << "1";
    QTest::newRow("2 to A") << "2" << 1 << "sbMVAudioSource0" << false << 0 << "A";
    QTest::newRow("A refused") << "A" << 2 << "sbMVAudioSource4" << true << 4 << "A";
    QTest::newRow("2 refused") << "2" << 3 << "sbMVAudioSourceNxt" << true << 3 << "2";
}

void TestPresentationPages::audioSource()
{
    QFETCH(QString, shown);
    QFETCH(int, main);
    QFETCH(QString, clicked);
    QFETCH(bool, refused);
    QFETCH(int, sent);
    QFETCH(QString, after);

    m_bench->sim.model().workMode = 1;
    m_mv->mainPicture->select(main);
    m_mv->audio->select(shown == QLatin1String("A") ? 0 : shown.toInt());
    if (refused)
        m_bench->sim.faults().add(Fault(FaultKind::Refuse).on(0x60, 0x05).always());
    button(m_mv, clicked)->click();

    QCOMPARE(m_bench->sentOnce(), (QStringList{frameText(0x60, 0x02), frameText(0x60, 0x05, quint16(sent))}));
    QCOMPARE(m_mv->audio->display()->text(), after);
    QVERIFY(m_mv->audio->button(after == QLatin1String("A") ? 0 : after.toInt())->isChecked());
}

void TestPresentationPages::multiViewReadBack()
{
    // The held layout counts from 0, so 3 checks sbMVLayout[3], the fourth button. Held audio 0
    // must show "A" even though the page had 3 selected beforehand.
    SimSettings &held = m_bench->held();
    held.multiViewLayout = 3;
    held.multiViewMain = 2;
    held.multiViewAudio = 0;
    m_mv->audio->select(3);
    // With the power flag off, showing the page sends nothing at all.
    m_bench->shell.state().PowerOn = false;
    m_mv->tsMVShow();
    QVERIFY(m_bench->sent().isEmpty());
    m_bench->shell.state().PowerOn = true;
    m_mv->tsMVShow();
    QCOMPARE(m_bench->sent(), (QStringList{frameText(0x60, 0x08), frameText(0x60, 0x06)}));
    QVERIFY(m_mv->sbMVLayout[3]->isChecked());
    QCOMPARE(m_mv->mainPicture->display()->text(), QStringLiteral("2"));
    QCOMPARE(m_mv->audio->display()->text(), QStringLiteral("A"));
    QVERIFY(m_mv->audio->button(0)->isChecked());
    QCOMPARE(m_mv->rememberedLayout, 1); // a read-back does not change it

    // Answers out of range leave their controls.
    held.multiViewLayout = 4;
    held.multiViewMain = 0;
    held.multiViewAudio = 5;
    // RefreshMultiView still returns true although layout 4, main 0 and audio 5 are all out of
    // range, and every control keeps its previous value.
    QVERIFY(m_mv->RefreshMultiView());
    QVERIFY(m_mv->sbMVLayout[3]->isChecked());
    QCOMPARE(m_mv->mainPicture->display()->text(), QStringLiteral("2"));
    QCOMPARE(m_mv->audio->display()->text(), QStringLiteral("A"));

    // The first failed reply stops the read-back.
    m_bench->clear();
    m_bench->sim.faults().add(Fault(FaultKind::Refuse).on(0x60, 0x08).always());
    QVERIFY(!m_mv->RefreshMultiView());
    QVERIFY(m_bench->sent(QStringLiteral("60/06")).isEmpty());
}

void TestPresentationPages::videoWallLayoutAndSource()
{
    // The held source 3 can only appear through the read-back that follows the layout change.
    m_bench->held().videoWallSource = 3;
    button(m_vw, QStringLiteral("sbVWLayout2"))->click();
    // Layout button 2 sends work-mode argument 2 with layout argument 1, then the page reads back:
    // 60/04 and one 60/0A for each output from 1 to 8, ten frames in all.
    QStringList expected{frameText(0x60, 0x01, 2, 1), frameText(0x60, 0x04)};
    for (int n = 1; n <= 8; ++n)
        expected << frameText(0x60, 0x0A, quint16(n));
    QCOMPARE(m_bench->sent(), expected);
    QCOMPARE(m_vw->rememberedLayout, 2);
    QCOMPARE(m_vw->source->display()->text(), QStringLiteral("3"));

    m_bench->sim.faults().add(Fault(FaultKind::Refuse).on(0x60, 0x01).always());
    button(m_vw, QStringLiteral("sbVWLayout3"))->click();
    QVERIFY(m_vw->sbVWLayout[1]->isChecked());
    m_bench->sim.faults().clear();

    // Source in multi-view mode: video-wall first, with the layout down.
    m_bench->clear();
    m_bench->sim.model().workMode = 1;
    // In work mode 1, next first switches to work mode 2 with layout argument 1 (layout 2, the one
    // remembered and checked), then sends source 4, one past the held 3.
    button(m_vw, QStringLiteral("sbVWSourceNxt"))->click();
    QCOMPARE(m_bench->sent(),
             (QStringList{frameText(0x60, 0x02), frameText(0x60, 0x01, 2, 1), frameText(0x60, 0x03, 4)}));
    QCOMPARE(int(m_bench->held().videoWallSource), 4);
    QCOMPARE(m_bench->sim.model().workMode, quint16(2));
}

void TestPresentationPages::borderTyped()
{
    // seVWBorder is indexed [output - 1][side], with side 0 left and side 2 top. So [2][2] is
    // output 3's top box, which uses frame arguments 3 and 2.
    BorderSpinEdit *top3 = m_vw->seVWBorder[2][2];
    QCOMPARE(top3->objectName(), QStringLiteral("seVWBorderTop3"));
    top3->selectAll();
    // Each accepted keystroke sends the whole value: "1" sends 1, "x" is ignored, "15" sends 15,
    // and "150" is clamped to 100, which is both sent and shown.
    QTest::keyClicks(top3, QStringLiteral("1x5"));
    QTest::keyClick(top3, Qt::Key_0);
    const quint16 out = 3, top = 2;
    QCOMPARE(m_bench->sent(), (QStringList{frameText(0x60, 0x09, out, top, 1), frameText(0x60, 0x09, out, top, 15),
                                           frameText(0x60, 0x09, out, top, 100)}));
    QCOMPARE(top3->text(), QStringLiteral("100"));
    QCOMPARE(int(m_bench->held().borders[2][2]), 100);

    // A fourth digit is swallowed; an emptied box becomes 0.
    m_bench->clear();
    QTest::keyClick(top3, Qt::Key_End);
    QTest::keyClick(top3, Qt::Key_7);
    QCOMPARE(top3->text(), QStringLiteral("100"));
    top3->selectAll();
    QTest::keyClick(top3, Qt::Key_Backspace);
    QCOMPARE(top3->text(), QStringLiteral("0"));
    // Only the 0 frame was sent after clear(), so the swallowed 7 sent nothing.
    QCOMPARE(m_bench->sent(), QStringList{frameText(0x60, 0x09, out, top, 0)});
    QVERIFY(m_vw->BorderSendOk);

    m_bench->sim.faults().add(Fault(FaultKind::Refuse).on(0x60, 0x09).always());
    // A refused send clears BorderSendOk.
    top3->setValue(40);
    QVERIFY(!m_vw->BorderSendOk);
    QCOMPARE(top3->value(), 40); // the typed value stays
}

void TestPresentationPages::videoWallReadBack()
{
    SimSettings &held = m_bench->held();
    held.videoWallLayout = 2;
    held.videoWallSource = 1;
    held.borders[0] = {10, 5, 0, 100};
    held.borders[3] = {1, 2, 3, 4};
    held.borders[1] = {200, 7, 7, 7}; // 200 is out of range
    m_vw->tsVWShow();
    // Nine reads: 60/04, then one 60/0A for each of the eight outputs.
    QCOMPARE(m_bench->sent().size(), 9);
    // The held video-wall layout counts from 0, so 2 checks the third button.
    QVERIFY(m_vw->sbVWLayout[2]->isChecked());
    QCOMPARE(m_vw->source->display()->text(), QStringLiteral("1"));
    // Output 2's left side held the out-of-range 200 and ends at 0 while its other sides load.
    // Output 3 was never set and reads 0 on every side.
    const int expected[4][4] = {{10, 5, 0, 100}, {0, 7, 7, 7}, {0, 0, 0, 0}, {1, 2, 3, 4}};
    for (int n = 0; n < 4; ++n)
        for (int side = 0; side < 4; ++side)
            QCOMPARE(m_vw->seVWBorder[size_t(n)][size_t(side)]->value(), expected[n][side]);
    // The read-back leaves the remembered layout at 1 even though the third layout button is now
    // checked.
    QCOMPARE(m_vw->rememberedLayout, 1);
    QVERIFY(m_bench->shell.state().ControlsLive);

    // Output 1's border does not answer: the others are not asked.
    m_bench->clear();
    m_bench->sim.faults().add(Fault(FaultKind::Silence).on(0x60, 0x0A).always());
    // With 60/0A silent, RefreshVideoWall returns false, every 60/0A frame sent asks for output 1,
    // and the controls stay live.
    QVERIFY(!m_vw->RefreshVideoWall());
    const QStringList borders = m_bench->sent(QStringLiteral("60/0A"));
    QVERIFY(!borders.isEmpty());
    for (const QString &f : borders)
        QCOMPARE(f, frameText(0x60, 0x0A, 1));
    QVERIFY(m_bench->shell.state().ControlsLive);
}

void TestPresentationPages::borderReset()
{
    SimSettings &held = m_bench->held();
    // Output 1 holds 10 on the left and 20 on top, and output 2 holds 30 on side 1. The refresh
    // loads these into the boxes that the reset then walks.
    held.borders[0] = {10, 0, 20, 0};
    held.borders[1] = {0, 30, 0, 0};
    QVERIFY(m_vw->RefreshVideoWall());

    // No: nothing.
    m_bench->clear();
    m_bench->shell.promptsScript.answers << false;
    m_vw->btnResetBorderSettings->click();
    QVERIFY(m_bench->sent().isEmpty());
    QCOMPARE(m_bench->shell.promptsScript.lastText(), QStringLiteral("Sure to reset Video-Wall border settings?"));

    // The first send refused: the reset stops there.
    m_bench->sim.faults().add(Fault(FaultKind::Refuse).on(0x60, 0x09).always());
    m_bench->shell.promptsScript.answers << true;
    m_vw->btnResetBorderSettings->click();
    // The reset walks outputs, then sides, and sends only nonzero boxes, so its first frame zeroes
    // output 1's left. That frame is refused, the reset stops, and the top box keeps 20.
    QCOMPARE(m_bench->sentOnce(), QStringList{frameText(0x60, 0x09, 1, 0, 0)});
    QCOMPARE(m_vw->seVWBorder[0][2]->value(), 20);
    m_bench->sim.faults().clear();

    // Again, after that failure: a box already at 0 does not stop it.
    m_bench->clear();
    // BorderSendOk is still false from the refused frame, yet the next reset goes ahead.
    QVERIFY(!m_vw->BorderSendOk);
    // Signals are blocked so this setValue sends no 60/09; the held value is zeroed by hand to
    // match.
    m_vw->seVWBorder[0][0]->blockSignals(true);
    m_vw->seVWBorder[0][0]->setValue(0);
    m_vw->seVWBorder[0][0]->blockSignals(false);
    held.borders[0][0] = 0;
    m_bench->shell.promptsScript.answers << true;
    m_vw->btnResetBorderSettings->click();
    // With output 1's left already at 0, only output 1's top (side 2) and output 2's side 1 are
    // sent.
    QCOMPARE(m_bench->sent(), (QStringList{frameText(0x60, 0x09, 1, 2, 0), frameText(0x60, 0x09, 2, 1, 0)}));
    for (const auto &b : held.borders)
        QCOMPARE(int(b[0] | b[1] | b[2] | b[3]), 0);
}

QTEST_MAIN(TestPresentationPages)
#include "tst_presentationpages.moc"
