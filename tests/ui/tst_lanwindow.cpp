// The window's network-module pieces against two virtual matrices: the search
// dialog's path through its panels, what "Yes" and "Done" put in the device
// list, the IP field rules, the configuration dialog and flow, and the query
// and reset on the Advanced page over the serial line. The window's UDP socket
// binds 127.0.12.60; its broadcasts go to a loopback stand-in (a real
// broadcast search is tried inside a private network namespace elsewhere).
// Addresses 127.0.12.60-79.
#include "bytefield.h"
#include "editlandialog.h"
#include "enteryesdialog.h"
#include "kvgauge.h"
#include "kvping.h"
#include "mainwindow.h"
#include "modulesims.h"
#include "pagecontrol.h"
#include "scriptedprompts.h"
#include "searchdialog.h"
#include "statusbar.h"
#include "tcpmodulegroups.h"
#include "timing.h"
#include "virtualmatrix.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

const QHostAddress Tool(QStringLiteral("127.0.12.60"));
const QHostAddress HallB(QStringLiteral("127.0.12.61"));
const QHostAddress HallA(QStringLiteral("127.0.12.62"));
// Nobody is kept as text because setBroadcastAddress and the IP fields take strings. makeWindow
// makes it the default broadcast target, so the automatic search finds no module unless a case
// points the broadcast at HallB.
const QString Nobody = QStringLiteral("127.0.12.79");

// Pings HallB with TKvPing and maps success to "Same Subnet" and failure to "Cross Subnet". The
// expected reach field is therefore worked out when the test runs rather than fixed in the test.
QString reachOfLoopback()
{
    TKvPing ping;
    ping.setTarget(HallB.toString());
    return ping.run() ? QStringLiteral("Same Subnet") : QStringLiteral("Cross Subnet");
}

QString entry(const QString &tag, const QString &addressing, const QString &ip, const QString &mac,
              const QString &reach)
{
    return QStringLiteral("[%1] - [%2] - [%3] - [127.0.0.1] - [255.0.0.0] - [%4] - [%5]")
        .arg(tag, addressing, ip, mac, reach);
}

// Runs step once the dialog is up (it is modal: the test goes on from inside it).
void whenShown(QDialog *dialog, std::function<void()> step)
{
    // The timer is parented to the dialog, so it is destroyed along with the dialog. It polls
    // every 2 ms, and because the dialog runs its own event loop while the test is blocked in exec
    // or click, the ticks arrive inside that loop.
    auto *timer = new QTimer(dialog);
    QObject::connect(timer, &QTimer::timeout, dialog, [dialog, timer, step] {
        // Ticks that come before the dialog is visible do nothing, so step never acts on a hidden
        // dialog.
        if (!dialog->isVisible())
            return;
        // Schedules the timer's deletion before step runs, which ends the polling once control
        // returns to the event loop.
        timer->deleteLater();
        step();
    });
    timer->start(2);
}

} // namespace

// Each private slot is one Qt Test case, and init and cleanup run around every case. Each case
// therefore gets fresh simulators, a fresh temporary directory, reset prompts and, when it calls
// makeWindow, a new window.
class TestLanWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void foundByTheAutomaticSearch();
    void declinedThenDirected();
    void nothingFound();
    // A _data slot supplies named rows, and the matching case runs once per row, reading the row
    // with QFETCH.
    void stopLeadsToCancelled_data();
    void stopLeadsToCancelled();
    void ipFieldRules();
    void configureStaticThenAuto();
    void configureOutcomes_data();
    void configureOutcomes();
    void configureWithoutDevice();
    void editDialogRules();
    void queryAndResetOverSerial();
    void enterYesRules();

private:
    void makeWindow();
    // Presses the button once the search dialog shows the state.
    void onState(int state, std::function<void()> step);
    // Returns the text of status-bar panel n. The cases read panel 2 for the outcome of an
    // operation and panel 3 for the busy refusal.
    QString panel(int n) const { return m_window->statusBar()->text(n); }

    // Allocated on the heap so that init can create one per case; its path becomes the window's
    // working directory.
    QTemporaryDir *m_dir = nullptr;
    // Replaced in init so answers queued by one case never reach the next. Cases enqueue answers
    // and read lastText and shown.
    ScriptedPrompts m_prompts;
    // Owns both simulated matrices; m_b and m_a point at its members and become invalid once it is
    // reset.
    std::unique_ptr<ModuleSims> m_sims;
    VirtualMatrix *m_b = nullptr;
    VirtualMatrix *m_a = nullptr;
    TForm1 *m_window = nullptr;
    TfrmSearch *m_search = nullptr;
    // Every state the search dialog showed, in order, appended by the connection that makeWindow
    // makes.
    QList<int> m_states;
    // The one pending onState handler. Each onState call replaces it, so only the most recently
    // armed step can fire.
    QMetaObject::Connection m_stateStep;
};

void TestLanWindow::init()
{
    // The timing profile is global, so it is reset here before every case. A case that raises
    // moduleTickMs, as stopLeadsToCancelled does, therefore leaves no trace in the next case.
    TimingProfile::current() = TimingProfile::shrunk();
    TimingProfile::current().moduleStepsPerPass = 10;
    m_prompts = ScriptedPrompts();
    m_dir = new QTemporaryDir;
    m_sims = std::make_unique<ModuleSims>();
    // start returns an empty string on success; otherwise the returned message is shown by
    // QVERIFY2, which ends init.
    const QString failure = m_sims->start(HallB, HallA);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    m_b = &m_sims->b;
    m_a = &m_sims->a;
}

void TestLanWindow::cleanup()
{
    if (m_window) {
        // Marks the window not busy before closing it. The window is deleted before the simulators
        // are reset, so it is torn down while both matrices still exist.
        m_window->flags().CommandReady = true;
        m_window->close();
    }
    delete m_window;
    m_window = nullptr;
    m_sims.reset();
    m_a = m_b = nullptr;
    // m_dir is left dangling here, and the next init overwrites it. Destroying the QTemporaryDir
    // removes the directory.
    delete m_dir;
    m_states.clear();
}

void TestLanWindow::makeWindow()
{
    // The window works in the temporary directory and shows its prompts through m_prompts, so
    // cases can answer and inspect them without real message boxes.
    m_window = new TForm1(m_dir->path(), &m_prompts);
    // Reports no serial ports by default. Only queryAndResetOverSerial installs a lister that
    // returns its pseudo-terminal.
    m_window->general()->portLister = [] { return QStringList(); };
    m_window->link().setUdpBindAddress(Tool);
    m_window->link().setBroadcastAddress(Nobody);
    m_window->show();
    // A failure here returns only from makeWindow. The calling case goes on with the failure
    // already recorded.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_search = m_window->frmSearch();
    connect(m_search, &TfrmSearch::stateShown, this, [this](int s) { m_states << s; });
}

// Drops any earlier pending step, then waits for the given state. Once it arrives, the handler
// disconnects itself and queues step with a zero timeout, so step runs after the dialog has
// finished emitting stateShown. A step may call onState again before pressing a button, which arms
// the next state ahead of the click that produces it. This is how the nested chains in
// declinedThenDirected walk the panels.
void TestLanWindow::onState(int state, std::function<void()> step)
{
    disconnect(m_stateStep);
    m_stateStep = connect(m_search, &TfrmSearch::stateShown, this, [this, state, step](int s) {
        // Other states pass through untouched, though makeWindow's connection still records them.
        if (s != state)
            return;
        disconnect(m_stateStep);
        QTimer::singleShot(0, this, step);
    });
}

void TestLanWindow::foundByTheAutomaticSearch()
{
    makeWindow();
    // The broadcast reaches Hall B only here.
    m_window->link().setBroadcastAddress(HallB.toString());
    GeneralPage *g = m_window->general();
    QString shownCaption;
    bool enterClosed = false;
    onState(TfrmSearch::Found, [&] {
        shownCaption = m_search->windowTitle();
        QCOMPARE(m_search->cbMXDevice->count(), 1);
        // Enter in the list presses "Yes".
        m_search->cbMXDevice->setFocus();
        QTest::keyClick(m_search->cbMXDevice, Qt::Key_Return);
        // If Return did not close the dialog, Yes is still clicked so that the modal search ends
        // and QVERIFY2 below reports the failure instead of the case waiting forever.
        enterClosed = !m_search->isVisible();
        if (!enterClosed)
            m_search->btnYES->click();
    });
    g->btnSearchDevice->click();
    // Only two states appear because accepting in the Found panel ends the dialog without passing
    // through the manual panel.
    QCOMPARE(m_states, (QList<int>{TfrmSearch::Searching, TfrmSearch::Found}));
    QCOMPARE(shownCaption, QStringLiteral("Matrix found"));
    QVERIFY2(enterClosed, "Enter in the list did not press Yes");
    const QString expected = entry(QStringLiteral("Hall B"), QStringLiteral("Static IP"), HallB.toString(),
                                   QStringLiteral("18-98-66-00-0C-3D"), reachOfLoopback());
    QCOMPARE(g->deviceEntries(), QStringList{expected});
    QCOMPARE(g->cbLANDevice->currentText(), expected);
    QCOMPARE(m_window->link().DeviceIP(), HallB.toString());
    QCOMPARE(m_window->state().CurrentDeviceMac, QStringLiteral("18-98-66-00-0C-3D"));
    QCOMPARE(panel(2), QStringLiteral("Search TCP control device ok"));
    QCOMPARE(m_search->size(), QSize(617, 204));
    QVERIFY(!m_window->link().isSearching());
}

void TestLanWindow::declinedThenDirected()
{
    makeWindow();
    m_window->link().setBroadcastAddress(HallB.toString());
    GeneralPage *g = m_window->general();
    // An older entry of Hall A is already known: it stays, the new one is added.
    g->addDeviceEntry(QStringLiteral("[Hall A] - [Static IP] - [10.0.0.5] - [0.0.0.0] - [255.0.0.0] - [18-98-66-00-0C-3E] - [Cross Subnet]"));
    QStringList fields;
    onState(TfrmSearch::Found, [&] {
        onState(TfrmSearch::Manual, [&] {
            for (ByteField *f : m_search->edtIPField)
                fields << f->text();
            m_search->edtIPField[0]->setText(QStringLiteral("127"));
            m_search->edtIPField[1]->setText(QStringLiteral("0"));
            m_search->edtIPField[2]->setText(QStringLiteral("12"));
            // Typed with a leading zero. The checks after the dialog expect the device IP to come
            // out as HallA's plain form.
            m_search->edtIPField[3]->setText(QStringLiteral("062"));
            onState(TfrmSearch::Complete, [&] {
                QCOMPARE(m_search->cbMXDevice1->count(), 2);
                // Sorted: Hall A before Hall B; the first is selected.
                QVERIFY(m_search->cbMXDevice1->currentText().startsWith(QLatin1String("[Hall A]")));
                m_search->btnDone->click();
            });
            m_search->btnGO->click();
        });
        m_search->btnNo->click();
    });
    g->btnSearchDevice->click();
    QCOMPARE(fields, (QStringList{"192", "168", "0", "100"}));
    QCOMPARE(m_states, (QList<int>{0, 1, 2, 0, 4}));
    // "062" went out as typed and was read as 62.
    QCOMPARE(m_window->link().DeviceIP(), HallA.toString());
    // After the directed search the link is expected back in umNORMAL mode.
    QCOMPARE(m_window->link().UDPMode(), TKvCOMControl::umNORMAL);
    QCOMPARE(g->cbLANDevice->count(), 3);
    QVERIFY(g->cbLANDevice->currentText().startsWith(QLatin1String("[Hall A] - [Static IP] - [127.0.12.62]")));
    QCOMPARE(panel(2), QStringLiteral("Search TCP control device ok"));
}

void TestLanWindow::nothingFound()
{
    makeWindow();
    QString text;
    // The broadcast stays at Nobody, so the automatic search finds nothing and the dialog goes
    // straight to the manual panel.
    onState(TfrmSearch::Manual, [&] {
        m_search->edtIPField[0]->setText(QStringLiteral("127"));
        m_search->edtIPField[1]->setText(QStringLiteral("0"));
        m_search->edtIPField[2]->setText(QStringLiteral("12"));
        m_search->edtIPField[3]->setText(QStringLiteral("78"));
        onState(TfrmSearch::NoneFound, [&] {
            // Reads the message from the first QLabel found under the child widget named pnlStep6.
            text = m_search->findChild<QWidget *>(QStringLiteral("pnlStep6"))->findChild<QLabel *>()->text();
            m_search->btnCloseOfEnd->click();
        });
        m_search->btnGO->click();
    });
    m_window->general()->btnSearchDevice->click();
    QCOMPARE(m_states, (QList<int>{0, 2, 0, 5}));
    QCOMPARE(text, QStringLiteral("No Matrix found."));
    QCOMPARE(panel(2), QStringLiteral("Search TCP control device cancelled"));
    QCOMPARE(m_window->general()->cbLANDevice->count(), 0);
}

void TestLanWindow::stopLeadsToCancelled_data()
{
    QTest::addColumn<bool>("directed");
    QTest::newRow("automatic search") << false;
    QTest::newRow("directed search after modules were found") << true;
}

void TestLanWindow::stopLeadsToCancelled()
{
    QFETCH(bool, directed);
    // Long passes, so that Stop lands in the middle of one.
    TimingProfile::current().moduleTickMs = 100;
    makeWindow();
    m_window->link().setBroadcastAddress(directed ? HallB.toString() : Nobody);
    QString progress;
    auto stopSoon = [&] {
        // Captures the progress caption just before Stop, so the check below shows the search was
        // still running when it was stopped.
        QTimer::singleShot(150, this, [&] {
            progress = m_search->tsSearching->Caption();
            m_search->btnStop->click();
        });
    };
    // Armed first for the automatic row. In the directed row the Found handler below replaces it,
    // and a fresh Cancelled handler is armed inside the manual step.
    onState(TfrmSearch::Cancelled, [&] { m_search->btnStopThenClose->click(); });
    if (directed) {
        // Short ticks let the automatic pass that finds Hall B finish quickly; the Found step then
        // restores long ticks before the directed search starts.
        TimingProfile::current().moduleTickMs = 2;
        onState(TfrmSearch::Found, [&] {
            TimingProfile::current().moduleTickMs = 100;
            onState(TfrmSearch::Manual, [&] {
                // Never the factory address the fields start with: loopback only.
                const QStringList nobody = Nobody.split(QLatin1Char('.'));
                for (int i = 0; i < 4; ++i)
                    m_search->edtIPField[i]->setText(nobody[i]);
                onState(TfrmSearch::Cancelled, [&] {
                    QCOMPARE(m_search->windowTitle(), QStringLiteral("Searching cancelled"));
                    m_search->btnStopThenClose->click();
                });
                stopSoon();
                m_search->btnGO->click();
            });
            m_search->btnNo->click();
        });
    } else {
        // In the automatic row the search begins when the dialog shows, so the Stop timer starts
        // only once the dialog is visible.
        whenShown(m_search, stopSoon);
    }
    m_window->general()->btnSearchDevice->click();
    // Only the last state is compared because the two rows reach Cancelled along different paths.
    QCOMPARE(m_states.last(), int(TfrmSearch::Cancelled));
    QVERIFY2(progress.startsWith(QLatin1String("Searching TCP control device ...")), qPrintable(progress));
    QCOMPARE(panel(2), QStringLiteral("Search TCP control device cancelled"));
    QVERIFY(!m_window->link().isSearching());
}

void TestLanWindow::ipFieldRules()
{
    makeWindow();
    ByteField *f = m_search->edtIPField[0];
    // Shown without a modal loop so the field can take focus and key clicks. The case then stops
    // the search and waits until the state leaves Searching before closing the dialog with
    // mrCancel.
    m_search->show();
    const struct {
        const char *typed;
        const char *left;
    } rows[] = {{"300", "255"}, {"", "0"}, {"007", "007"}, {"000", "0"}, {"25a4", "254"}, {"1234", "123"}};
    for (const auto &row : rows) {
        f->clear();
        f->setFocus();
        QTest::keyClicks(f, QLatin1String(row.typed));
        f->normalise();
        QCOMPARE(f->text(), QLatin1String(row.left));
    }
    m_search->btnStopClick();
    QTRY_VERIFY(m_search->state() != TfrmSearch::Searching);
    m_search->done(TfrmSearch::mrCancel);
}

void TestLanWindow::configureStaticThenAuto()
{
    makeWindow();
    GeneralPage *g = m_window->general();
    const QString mac = m_a->module().macText();
    g->cbLANDevice->setCurrentIndex(
        g->addDeviceEntry(entry(QStringLiteral("Hall A"), QStringLiteral("Static IP"), HallA.toString(), mac,
                                QStringLiteral("Same Subnet"))));
    // Called directly after selecting the entry so the window takes up the chosen device before
    // the configuration dialog opens.
    g->cbLANDeviceChange();
    TfrmEditLAN *d = m_window->frmEditLAN();
    bool fieldsEnabled = false;
    whenShown(d, [&] {
        QCOMPARE(d->leDeviceTag->text(), QStringLiteral("Hall A"));
        QVERIFY(d->rbStaticIP->isChecked());
        QVERIFY(!d->lblDevTagLen->isVisible());
        QVERIFY(d->edtMACField[0]->isReadOnly());
        QCOMPARE(d->edtMACField[5]->text(), QStringLiteral("3E"));
        fieldsEnabled = d->edtIPField[0]->isEnabled();
        d->leDeviceTag->setText(QStringLiteral("Stage"));
        d->edtIPField[3]->setText(QStringLiteral("67"));
        d->btnOK->click();
    });
    g->btnConfig->click();
    QVERIFY(fieldsEnabled);
    QCOMPARE(panel(2), QStringLiteral("Modify TCP configuration ok"));
    const QString moved = entry(QStringLiteral("Stage"), QStringLiteral("Static IP"), QStringLiteral("127.0.12.67"),
                                mac, QStringLiteral("Same Subnet"));
    QCOMPARE(g->deviceEntries(), QStringList{moved});
    QCOMPARE(g->cbLANDevice->currentText(), moved);
    QCOMPARE(m_window->link().DeviceIP(), QStringLiteral("127.0.12.67"));
    QCOMPARE(m_a->module().tag, QByteArray("Stage"));
    // Only the selected module is rewritten; Hall B keeps its tag.
    QCOMPARE(m_b->module().tag, QByteArray("Hall B"));
    QCOMPARE(m_window->macPrefix(0) + m_window->macPrefix(1) + m_window->macPrefix(2), QStringLiteral("189866"));
    QVERIFY(g->btnConfig->isEnabled() && g->rbCOMMode->isEnabled());
    // QTRY_COMPARE polls until simulator A listens on the new address at port 8000.
    QTRY_COMPARE(m_a->tcpEndpoint(), QStringLiteral("127.0.12.67:8000"));

    // Now to automatic addressing: the entry shows what the module reported.
    whenShown(d, [&] {
        QVERIFY(d->rbStaticIP->isChecked());
        d->rbDHCP->click();
        fieldsEnabled = d->edtIPField[0]->isEnabled() || d->edtSNMField[3]->isEnabled();
        d->btnOK->click();
    });
    g->btnConfig->click();
    QVERIFY(!fieldsEnabled);
    QCOMPARE(panel(2), QStringLiteral("Modify TCP configuration ok"));
    QCOMPARE(g->cbLANDevice->currentText(),
             entry(QStringLiteral("Stage"), QStringLiteral("Auto IP"), HallA.toString(), mac,
                   QStringLiteral("Same Subnet")));
    QVERIFY(m_a->module().dhcp);

    // Opened again on an "Auto IP" entry: Auto IP chosen, addresses disabled.
    whenShown(d, [&] {
        QVERIFY(d->rbDHCP->isChecked());
        fieldsEnabled = d->edtGWField[1]->isEnabled();
        d->reject();
    });
    g->btnConfig->click();
    QVERIFY(!fieldsEnabled);
    QCOMPARE(panel(2), QStringLiteral("Modify TCP configuration cancelled"));
}

void TestLanWindow::configureOutcomes_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("status");
    // Each fault string is parsed by ModuleFault::parse and added to simulator A. The conflict
    // message carries the address exactly as typed, "067" included.
    QTest::newRow("conflict") << "conflict@config" << "Setting IP conflict:127.0.12.067";
    QTest::newRow("failed") << "fail@config" << "Modify TCP configuration failed";
}

void TestLanWindow::configureOutcomes()
{
    QFETCH(QString, fault);
    QFETCH(QString, status);
    makeWindow();
    m_a->moduleFaults().add(*ModuleFault::parse(fault));
    GeneralPage *g = m_window->general();
    const QString before = entry(QStringLiteral("Hall A"), QStringLiteral("Static IP"), HallA.toString(),
                                 m_a->module().macText(), QStringLiteral("Cross Subnet"));
    g->cbLANDevice->setCurrentIndex(g->addDeviceEntry(before));
    g->cbLANDeviceChange();
    TfrmEditLAN *d = m_window->frmEditLAN();
    whenShown(d, [&] {
        d->edtIPField[3]->setText(QStringLiteral("067"));
        d->btnOK->click();
    });
    g->btnConfig->click();
    QCOMPARE(panel(2), status);
    // On either outcome the device list keeps the original entry and the module keeps HallA's
    // address.
    QCOMPARE(g->deviceEntries(), QStringList{before});
    QCOMPARE(m_a->module().ip, (NetModule::Address{127, 0, 12, 62}));
}

void TestLanWindow::configureWithoutDevice()
{
    makeWindow();
    // No device is selected, so Config only shows an information prompt with the text compared
    // below.
    m_window->general()->btnConfig->click();
    QCOMPARE(m_prompts.lastText(), QStringLiteral("TCP control deivce not found."));
    QCOMPARE(m_prompts.shown.last().kind, QStringLiteral("information"));
}

void TestLanWindow::editDialogRules()
{
    makeWindow();
    TfrmEditLAN *d = m_window->frmEditLAN();
    // Malformed fields traced: "1.2.300.-4" gives 1, 2, 255 (clamped), 0 (a negative value becomes
    // 0). "10.0.0" gives 10, 0, 0 with a missing fourth octet of 0, and "a.b.c.d" gives all zeros.
    // The MAC comes from the second argument, not from "zz".
    d->fillFromEntry(QStringLiteral("[x] - [Static IP] - [1.2.300.-4] - [10.0.0] - [a.b.c.d] - [zz] - [Same Subnet]"),
                     QStringLiteral("18-98-66-00-0C-3E"));
    QStringList ip, gw, mask;
    for (int i = 0; i < 4; ++i) {
        ip << d->edtIPField[i]->text();
        gw << d->edtGWField[i]->text();
        mask << d->edtSNMField[i]->text();
    }
    QCOMPARE(ip, (QStringList{"1", "2", "255", "0"}));
    QCOMPARE(gw, (QStringList{"10", "0", "0", "0"}));
    QCOMPARE(mask, (QStringList{"0", "0", "0", "0"}));

    // 33 characters cannot be typed.
    d->leDeviceTag->clear();
    // Thirty-three characters are typed, but the tag field keeps only 32.
    QTest::keyClicks(d->leDeviceTag, QString(33, QLatin1Char('t')));
    QCOMPARE(d->leDeviceTag->text().size(), 32);

    // Reset fills the factory addressing once confirmed; the MAC stays.
    m_prompts.answers.enqueue(true);
    d->btnResetClick();
    QCOMPARE(m_prompts.lastText(), QStringLiteral("Sure to reset TCP configurations?"));
    QCOMPARE(d->leDeviceTag->text(), QStringLiteral("TCP Module"));
    QCOMPARE(d->ipText(), QStringLiteral("192.168.0.100"));
    QCOMPARE(d->edtGWField[3]->text(), QStringLiteral("1"));
    QCOMPARE(d->edtSNMField[0]->text(), QStringLiteral("255"));
    QCOMPARE(d->macField(5), QStringLiteral("3E"));

    // OK normalises every address field first.
    d->edtIPField[0]->setText(QStringLiteral("256"));
    d->edtIPField[1]->setText(QString());
    d->btnOKClick();
    QCOMPARE(d->result(), int(QDialog::Accepted));
    QCOMPARE(d->addressing().ip, (std::array<quint8, 4>{255, 0, 0, 100}));

    // MAC editing mode: lower case turns upper, bit 0 and duplicates refused.
    d->setMacReadOnly(false);
    // With duplicate checking on, any MAC in usedMacs is refused at OK.
    d->duplicateCheck = true;
    d->usedMacs = {QStringLiteral("18-98-66-00-0C-3F")};
    d->edtMACField[5]->clear();
    // The 'f' is upper-cased and the 'g' refused, leaving "3F". The whole MAC then equals the
    // single used one.
    QTest::keyClicks(d->edtMACField[5], QStringLiteral("3fg"));
    QCOMPARE(d->macField(5), QStringLiteral("3F"));
    // Clearing the result first makes the check below show that neither refused OK accepted the
    // dialog.
    d->setResult(0);
    d->btnOKClick();
    QCOMPARE(m_prompts.lastText(), QStringLiteral("MAC address [18-98-66-00-0C-3F] has been used, please change."));
    // 0x19 has bit 0 set, so this first byte is refused; 0x18, restored below, has it clear.
    d->edtMACField[0]->setText(QStringLiteral("19"));
    d->btnOKClick();
    QCOMPARE(m_prompts.lastText(), QStringLiteral("The bit0 of MAC first byte [19] CAN NOT be 1, please change."));
    QCOMPARE(d->result(), 0);
    d->edtMACField[0]->setText(QStringLiteral("18"));
    // After the double-click the MAC must differ from every used one while the first three fields
    // keep 18-98-66.
    d->edtMACField1DblClick();
    QVERIFY(!d->usedMacs.contains(d->macField(0) + '-' + d->macField(1) + '-' + d->macField(2) + '-' + d->macField(3)
                                  + '-' + d->macField(4) + '-' + d->macField(5)));
    QCOMPARE(d->macField(0) + d->macField(1) + d->macField(2), QStringLiteral("189866"));
}

void TestLanWindow::queryAndResetOverSerial()
{
    // The pid in the name keeps concurrent runs from sharing a pseudo-terminal. An empty result
    // means none could be opened, and the case is skipped with the simulator's error.
    const QString link = m_b->openSerialLine(QStringLiteral("ttyVMlan%1").arg(QCoreApplication::applicationPid()));
    if (link.isEmpty())
        QSKIP(qPrintable(QStringLiteral("no pseudo-terminal: ") + m_b->errorString()));
    makeWindow();
    GeneralPage *g = m_window->general();
    TcpModuleGroups *groups = m_window->tcpModuleGroups();
    // In TCP mode the module groups follow the disabled COM group.
    QVERIFY(!groups->gbTCPModInfo->isEnabled() && !groups->btnQueryTCPModInfo->isEnabled());
    QVERIFY(!groups->gbResetDefault->isVisibleTo(m_window));

    // Lists only the simulator's line, so the COM mode that follows talks to Hall B.
    g->portLister = [link] { return QStringList{link}; };
    g->RescanComPorts();
    g->rbCOMMode->click();
    QVERIFY(groups->gbTCPModInfo->isEnabled() && groups->btnReset->isEnabled());
    // Switches the page control to the child page named tsIR before the query.
    m_window->pages()->setCurrentWidget(m_window->findChild<QWidget *>(QStringLiteral("tsIR")));

    // The query connects first.
    m_b->module().versionMajor = 2;
    m_b->module().versionMinor = 3;
    groups->btnQueryTCPModInfo->click();
    QCOMPARE(panel(2), QStringLiteral("Query TCP Module ok"));
    QCOMPARE(groups->lblTCPVersion->text(), QStringLiteral("Version: Ver2.03"));
    QCOMPARE(groups->lblTCPDHCP->text(), QStringLiteral("DHCP: Static IP"));
    QCOMPARE(groups->lblTCPIPAddr->text(), QStringLiteral("IP Address: 127.0.12.61"));
    QVERIFY(m_window->flags().CommandReady && groups->btnQueryTCPModInfo->isEnabled());

    // The reset wants "Yes" typed exactly; a wrong word leaves the dialog open.
    TfrmEnterYes *yes = m_window->frmEnterYes();
    whenShown(yes, [&] {
        // Lower-case "yes" followed by a click must leave the dialog open; only the exact "Yes"
        // and Return accept it.
        QTest::keyClicks(yes->edtYes, QStringLiteral("yes"));
        yes->btnYes->click();
        QVERIFY(yes->isVisible());
        yes->edtYes->setText(QStringLiteral("Yes"));
        QTest::keyClick(yes->edtYes, Qt::Key_Return);
    });
    groups->btnReset->click();
    QCOMPARE(groups->lblTCPDHCP->text(), QStringLiteral("DHCP: Auto IP"));
    QCOMPARE(groups->lblTCPIPAddr->text(), QStringLiteral("IP Address: 192.168.0.100"));
    QCOMPARE(panel(2), QStringLiteral("Query TCP Module ok"));
    QCOMPARE(m_b->module().ip, (NetModule::Address{192, 168, 0, 100}));

    whenShown(yes, [&] { yes->btnNo->click(); });
    groups->btnReset->click();
    QCOMPARE(panel(2), QStringLiteral("Reset Default cancelled"));

    // A module that does not answer.
    m_b->moduleFaults().add(*ModuleFault::parse(QStringLiteral("silence:always@frame")));
    groups->btnQueryTCPModInfo->click();
    QCOMPARE(panel(2), QStringLiteral("Query TCP Module failed"));
    QCOMPARE(groups->lblTCPVersion->text(), QStringLiteral("Version: "));
    QVERIFY(m_window->flags().CommandReady);

    // Busy: refused.
    m_window->flags().CommandReady = false;
    groups->btnQueryTCPModInfo->click();
    QCOMPARE(panel(3), QStringLiteral("In processing, command ignored"));
    m_window->flags().CommandReady = true;
}

void TestLanWindow::enterYesRules()
{
    TfrmEnterYes d;
    const struct {
        const char *typed;
        int result;
    } rows[] = {{"yes", QDialog::Rejected}, {" Yes", QDialog::Rejected}, {"Yes ", QDialog::Rejected},
                {"Yes", QDialog::Accepted}};
    for (const auto &row : rows) {
        // A new polling timer is created for each row and removes itself after acting. Capturing
        // row by reference is sound because exec blocks until the step has run.
        whenShown(&d, [&] {
            QCOMPARE(d.edtYes->text(), QString()); // emptied at every showing
            QTest::keyClicks(d.edtYes, QLatin1String(row.typed));
            QTest::keyClick(d.edtYes, Qt::Key_Return);
            if (d.isVisible())
                d.btnNo->click();
        });
        // exec runs the dialog's own loop, where the step types and presses Return; Accepted or
        // Rejected is then compared with the row.
        QCOMPARE(d.exec(), row.result);
    }
}

QTEST_MAIN(TestLanWindow)
#include "tst_lanwindow.moc"
