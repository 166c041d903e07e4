// The matrix control page against the virtual matrix: routing by click, by
// previous and next, by the pop-up menu and by preset, what the matrix then
// holds and what the buttons and displays show; refused and dropped routes;
// the read-back on page show; the note and the hint; the preset and label
// editor.
#include "fakeshell.h"
#include "kvdigit.h"
#include "matrixcontrolpage.h"
#include "porttagpage.h"
#include "presettingedit.h"
#include "showinoutinfo.h"
#include "timing.h"
#include "virtualmatrix.h"
#include "whenshown.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace {

// The virtual matrix listens on this address in init and the fake shell connects to it over TCP,
// so every test function talks to its own simulator.
const QString SimAddress = QStringLiteral("127.0.10.1");

// Turns a list of numbers into the comma-separated form the data columns use, e.g. {1,2,2} gives
// "1,2,2", so routes can be compared as text.
QString joined(const QList<int> &values)
{
    QStringList out;
    for (int v : values)
        out << QString::number(v);
    return out.join(QLatin1Char(','));
}

// Reverses joined. Empty pieces are skipped, so "" gives an empty list and "1,,2" gives {1,2}. A
// piece that is not a number becomes 0 through toInt.
QList<int> numbers(const QString &text)
{
    QList<int> out;
    for (const QString &v : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << v.toInt();
    return out;
}

} // namespace

// init and cleanup run around every test function and every data row, so each row starts with a
// fresh simulator, shell, editor, hint and page.
class TestMatrixControl : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void routing_data();
    void routing();
    void failures_data();
    void failures();
    void readBack_data();
    void readBack();
    void noteAndHint_data();
    void noteAndHint();
    void hintWindow();
    void presetNeedsASelection();
    void presetEditor();
    void labelEditor();

private:
    QString shown() const;
    QString checked() const;
    QString simRoutes() const;
    QString sentRoutes() const;
    void act(const QString &action);
    void setSimRoutes(const QString &routes);

    // All five are rebuilt in init. The page holds references to the shell, the editor and the
    // hint, so it must go first in cleanup.
    FakeShell *m_shell = nullptr;
    VirtualMatrix *m_sim = nullptr;
    TfrmPreSettingEdit *m_editor = nullptr;
    TfrmShowInOutInfo *m_hint = nullptr;
    MatrixControlPage *m_page = nullptr;
};

void TestMatrixControl::init()
{
    // Set before anything is built, so every object below runs under the shrunk profile.
    TimingProfile::current() = TimingProfile::shrunk();
    m_sim = new VirtualMatrix;
    // If listening fails, the simulator's error text becomes the failure message and the function
    // stops before a shell is made.
    QVERIFY2(m_sim->listenTcp(QHostAddress(SimAddress)), qPrintable(m_sim->errorString()));
    m_shell = new FakeShell;
    QVERIFY(m_shell->connectTcp(SimAddress));
    // Power is marked on by hand. With it off, the page asks nothing on show and routes end in a
    // "System is Power Off" box, as readBack and the last failures row show.
    m_shell->state().PowerOn = true;
    m_editor = new TfrmPreSettingEdit(m_shell->promptsScript);
    m_hint = new TfrmShowInOutInfo;
    // The page keeps references to the shell, the editor and the hint, so those three must outlive
    // it.
    m_page = new MatrixControlPage(*m_shell, *m_editor, *m_hint);
    m_page->resize(1000, 480);
}

void TestMatrixControl::cleanup()
{
    // The page is deleted before the objects it refers to.
    delete m_page;
    delete m_hint;
    delete m_editor;
    delete m_shell;
    delete m_sim;
}

// Takes each output display in kvdOutput order. For example, after output 3 is routed from input 2
// on a 1-8 matrix, this gives "1,2,2,4,5,6,7,8".
QString TestMatrixControl::shown() const
{
    QStringList out;
    for (const TKvDigit *d : m_page->kvdOutput)
        out << d->Value();
    return out.join(QLatin1Char(','));
}

// The input whose button is down, per output; exactly one per output.
QString TestMatrixControl::checked() const
{
    QStringList out;
    // This is output o's row of buttons. Several inputs down on one output show as "2+5" and none
    // as an empty field, so a mismatch against the expected single number shows which rule broke.
    for (int o = 0; o < 8; ++o) {
        QStringList down;
        for (int i = 0; i < 8; ++i)
            if (m_page->sbInput[o][i]->isChecked())
                down << QString::number(i + 1);
        out << down.join(QLatin1Char('+'));
    }
    return out.join(QLatin1Char(','));
}

// Reads the model's table directly rather than over the wire, outputs 1 to 8 in order, as the
// matrix actually holds it.
QString TestMatrixControl::simRoutes() const
{
    QList<int> routes;
    for (int o = 0; o < 8; ++o)
        routes << m_sim->model().routes[size_t(o)];
    return joined(routes);
}

// Route commands as "input>output", a retried frame once.
QString TestMatrixControl::sentRoutes() const
{
    QStringList out;
    for (const LoggedFrame &f : m_sim->frameLog().matching(0x02, 0x03)) {
        const QString route = QStringLiteral("%1>%2").arg(f.header.p1).arg(f.header.p2);
        // A repeat of the previous route is dropped, so "2>3","2>3" gives "2>3". The same route
        // sent twice in a row on purpose would also collapse.
        if (out.isEmpty() || out.last() != route)
            out << route;
    }
    return out.join(QLatin1Char(','));
}

// Writes into the model from output 1 on, and a shorter list leaves later outputs as they were.
// The page learns nothing until tsSettingShow reads the routes back.
void TestMatrixControl::setSimRoutes(const QString &routes)
{
    const QList<int> values = numbers(routes);
    for (int o = 0; o < values.size(); ++o)
        m_sim->model().routes[size_t(o)] = quint8(values[o]);
}

// "click O I", "previous O", "next O", "menu TAG O I" (from the button O, I),
// "preset ROW V,V,...".
void TestMatrixControl::act(const QString &action)
{
    // Words are split on single spaces, so preset values must be joined by commas with no spaces.
    // Outputs and inputs are 1-based in the action and 0-based in the arrays.
    const QStringList w = action.split(QLatin1Char(' '));
    if (w[0] == QLatin1String("click")) {
        // sbInput is indexed [output][input], so "click 3 2" presses input 2 on output 3's row.
        m_page->sbInput[w[1].toInt() - 1][w[2].toInt() - 1]->click();
    } else if (w[0] == QLatin1String("previous")) {
        m_page->sbPrevious[w[1].toInt() - 1]->click();
    } else if (w[0] == QLatin1String("next")) {
        m_page->sbNext[w[1].toInt() - 1]->click();
    } else if (w[0] == QLatin1String("menu")) {
        m_page->sbSetInputMouseMove(m_page->sbInput[w[2].toInt() - 1][w[3].toInt() - 1], QPoint(100, 100));
        m_page->mnuAllOutputsClick(w[1].toInt());
    } else if (w[0] == QLatin1String("preset")) {
        // The row number is 0-based. The values go into a copy of the preset list, which is
        // written back. That row is then selected and Set pressed, so the page routes from the
        // stored preset.
        QList<RoutingPreset> presets = m_page->presets();
        const int row = w[1].toInt();
        presets[row].values = w[2].split(QLatin1Char(','));
        m_page->setPresets(presets);
        m_page->lvPreSetting->setCurrentItem(m_page->lvPreSetting->topLevelItem(row));
        m_page->btnSet->click();
    } else {
        QFAIL(qPrintable("unknown action " + action));
    }
}

void TestMatrixControl::routing_data()
{
    QTest::addColumn<QString>("before");  // the matrix's routes, read back first; empty: 1-8
    QTest::addColumn<int>("workMode");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("sent");    // route commands, input>output
    QTest::addColumn<QString>("after");   // what the matrix holds and the displays show

    // "click 3 2" is output 3, input 2, so the frame reads "2>3" and only the third output
    // changes.
    QTest::newRow("click") << "" << 0 << "click 3 2" << "2>3" << "1,2,2,4,5,6,7,8";
    QTest::newRow("click in multi-view mode") << "" << 1 << "click 3 2" << "2>3" << "1,2,2,4,5,6,7,8";
    // Starting from all 1 puts the last button of the last row to the test. Work mode 2, like 1,
    // must bring one matrix-mode command.
    QTest::newRow("click output 8 input 8") << "1,1,1,1,1,1,1,1" << 2 << "click 8 8" << "8>8"
                                            << "1,1,1,1,1,1,1,8";
    // Previous and next wrap around: previous from input 1 goes to 8, and next from 8 goes to 1.
    QTest::newRow("previous of 1 is 8") << "" << 0 << "previous 1" << "8>1" << "8,2,3,4,5,6,7,8";
    QTest::newRow("next of 8 is 1") << "" << 0 << "next 8" << "1>8" << "1,2,3,4,5,6,7,1";
    QTest::newRow("previous of 5") << "5,5,5,5,5,5,5,5" << 0 << "previous 3" << "4>3" << "5,5,4,5,5,5,5,5";
    QTest::newRow("next of 5") << "5,5,5,5,5,5,5,5" << 0 << "next 6" << "6>6" << "5,5,5,5,5,6,5,5";
    // Three outputs starting at output 7 reach only 7 and 8, with no wrap to output 1.
    QTest::newRow("3 Outputs from output 7 stop at 8") << "" << 0 << "menu 3 7 2" << "2>7,2>8"
                                                       << "1,2,3,4,5,6,2,2";
    QTest::newRow("3 Outputs from output 2") << "" << 0 << "menu 3 2 6" << "6>2,6>3,6>4" << "1,6,6,6,5,6,7,8";
    QTest::newRow("1 Output") << "" << 0 << "menu 1 2 7" << "7>2" << "1,7,3,4,5,6,7,8";
    // All Outputs covers outputs 1 to 8 whichever output's button the menu came from.
    QTest::newRow("All Outputs from any output") << "" << 0 << "menu 8 5 3" << "3>1,3>2,3>3,3>4,3>5,3>6,3>7,3>8"
                                                 << "3,3,3,3,3,3,3,3";
    // Tag 100 is Port to Port: each output takes its own number as input. The input of the button
    // used, here 2, plays no part.
    QTest::newRow("Port to Port from any button") << "4,4,4,4,4,4,4,4" << 0 << "menu 100 6 2"
                                                  << "1>1,2>2,3>3,4>4,5>5,6>6,7>7,8>8" << "1,2,3,4,5,6,7,8";
    // Preset row 2 with work mode 1 checks routing from the list as well as the matrix-mode step
    // before it.
    QTest::newRow("preset") << "" << 1 << "preset 2 4,3,2,1,8,7,6,5" << "4>1,3>2,2>3,1>4,8>5,7>6,6>7,5>8"
                            << "4,3,2,1,8,7,6,5";
}

void TestMatrixControl::routing()
{
    QFETCH(QString, before);
    QFETCH(int, workMode);
    QFETCH(QString, action);
    QFETCH(QString, after);
    // The page shows routes only after tsSettingShow reads them. The comparison confirms the
    // starting point before the action.
    if (!before.isEmpty()) {
        setSimRoutes(before);
        m_page->tsSettingShow();
        QCOMPARE(shown(), before);
    }
    // The work mode is set, and the log cleared, after the read-back, so the counts below see the
    // action alone.
    m_sim->model().workMode = quint16(workMode);
    m_sim->frameLog().clear();

    act(action);
    QTEST(sentRoutes(), "sent");
    QCOMPARE(simRoutes(), after);
    QCOMPARE(shown(), after);
    QCOMPARE(checked(), after);
    // Routing several outputs clears the failure flag first; one route leaves it.
    if (!action.startsWith(QLatin1String("click")) && !action.startsWith(QLatin1String("previous"))
        && !action.startsWith(QLatin1String("next")))
        QVERIFY(!m_page->routing().failed());
    // Matrix mode once, and only when the matrix was in another mode.
    QCOMPARE(m_sim->frameLog().count(0x60, 0x01), workMode != 0 ? 1 : 0);
    // Whatever mode the row started in, the matrix ends in mode 0.
    QCOMPARE(m_sim->model().workMode, quint16(0));
    // Every route asks the work mode first.
    QCOMPARE(m_sim->frameLog().count(0x60, 0x02), int(sentRoutes().split(QLatin1Char(',')).size()));

    // The page reads back what the matrix holds.
    m_page->tsSettingShow();
    QCOMPARE(shown(), after);
}

void TestMatrixControl::failures_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("fault");  // a fault, "inputs=N" or "power off"
    QTest::addColumn<QString>("outputs"); // outputs a route was sent for
    QTest::addColumn<QString>("after");   // the matrix and the displays
    QTest::addColumn<bool>("failed");
    QTest::addColumn<int>("boxes");       // power-off boxes shown: matrix mode and the route each ask

    // The matrix starts at 2 everywhere.
    QTest::newRow("refused click") << "click 2 5" << "refuse:always@02.03" << "2" << "2,2,2,2,2,2,2,2" << true << 0;
    QTest::newRow("dropped click") << "click 2 5" << "silence:always@02.03" << "2" << "2,2,2,2,2,2,2,2" << true << 0;
    QTest::newRow("refused next") << "next 4" << "refuse:always@02.03" << "4" << "2,2,2,2,2,2,2,2" << true << 0;
    // A refused matrix-mode command is not a failure. Outputs 2 and 3 still take input 5 and
    // failed stays false.
    QTest::newRow("refused matrix mode, routes go on")
        << "menu 2 2 5" << "refuse:always@60.01" << "2,3" << "2,5,5,2,2,2,2,2" << false << 0;
    // With 4 inputs, outputs 1-4 take their own input. Output 5 asks for input 5 and is refused,
    // and nothing is sent after it, so outputs 5-8 keep 2.
    QTest::newRow("Port to Port stops at the first refusal")
        << "menu 100 1 2" << "inputs=4" << "1,2,3,4,5" << "1,2,3,4,2,2,2,2" << true << 0;
    QTest::newRow("All Outputs stops at once") << "menu 8 3 7" << "refuse:always@02.03" << "1" << "2,2,2,2,2,2,2,2"
                                               << true << 0;
    // With 7 inputs, outputs 1-6 take input 3. Output 7 asks for input 8 and is refused, and
    // output 8 is never sent, so both keep 2.
    QTest::newRow("preset stops at the first refusal")
        << "preset 0 3,3,3,3,3,3,8,3" << "inputs=7" << "1,2,3,4,5,6,7" << "3,3,3,3,3,3,2,2" << true << 0;
    // With power off not one route frame goes out. Two power-off boxes appear, one from the
    // matrix-mode step and one from the first route.
    QTest::newRow("power off: stops at the first output") << "menu 8 1 4" << "power off" << "" << "2,2,2,2,2,2,2,2"
                                                          << true << 2;
}

void TestMatrixControl::failures()
{
    QFETCH(QString, action);
    QFETCH(QString, fault);
    QFETCH(QString, after);
    // Each row starts from 2 on every output, read back into the page, with work mode 1, so a
    // matrix-mode command is always attempted as well.
    setSimRoutes(QStringLiteral("2,2,2,2,2,2,2,2"));
    m_page->tsSettingShow();
    m_sim->model().workMode = 1;
    m_sim->frameLog().clear();
    // A fault is one of three kinds: a smaller input count in the model, the shell's power flag,
    // or a parsed fault added to the simulator. Text that does not parse fails at once.
    if (fault.startsWith(QLatin1String("inputs="))) {
        m_sim->model().inputs = fault.mid(7).toInt();
    } else if (fault == QLatin1String("power off")) {
        m_shell->state().PowerOn = false;
    } else {
        const std::optional<Fault> f = Fault::parse(fault);
        QVERIFY(f);
        m_sim->faults().add(*f);
    }

    act(action);
    QStringList outputs;
    // Outputs are listed in the order first sent, without repeats, so a dropped frame that is
    // resent adds nothing.
    for (const LoggedFrame &f : m_sim->frameLog().matching(0x02, 0x03))
        if (!outputs.contains(QString::number(f.header.p2)))
            outputs << QString::number(f.header.p2);
    QTEST(outputs.join(QLatin1Char(',')), "outputs");
    QCOMPARE(simRoutes(), after);
    QCOMPARE(shown(), after);
    QCOMPARE(checked(), after);
    QTEST(m_page->routing().failed(), "failed");
    int boxes = 0;
    // Only prompts starting with the power-off text count; other prompts are ignored.
    for (const auto &shownBox : m_shell->promptsScript.shown)
        boxes += shownBox.text.startsWith(QLatin1String("System is Power Off"));
    QTEST(boxes, "boxes");
}

void TestMatrixControl::readBack_data()
{
    QTest::addColumn<QString>("matrix");  // the matrix's routes
    QTest::addColumn<int>("outputs");     // outputs the matrix answers for
    QTest::addColumn<QString>("shown");   // after a page that showed 8 everywhere
    QTest::addColumn<int>("queried");

    QTest::newRow("all") << "4,3,2,1,8,7,6,5" << 8 << "4,3,2,1,8,7,6,5" << 8;
    // 0, 9 and 200 fall outside 1..8, so outputs 2, 4 and 6 keep the 8 shown before.
    QTest::newRow("out of range leaves the output") << "1,0,3,9,5,200,7,8" << 8 << "1,8,3,8,5,8,7,8" << 8;
    // The matrix answers for 2 outputs. The page asks for a third, gets no answer and asks no
    // further, so 3 are queried and outputs 3-8 keep 8.
    QTest::newRow("stops at the first unanswered") << "5,6,1,1,1,1,1,1" << 2 << "5,6,8,8,8,8,8,8" << 3;
}

void TestMatrixControl::readBack()
{
    QFETCH(QString, matrix);
    QFETCH(int, outputs);
    QFETCH(QString, shown);
    // Showing 8 everywhere first makes any output the read-back leaves alone visible.
    setSimRoutes(QStringLiteral("8,8,8,8,8,8,8,8"));
    m_page->tsSettingShow();
    setSimRoutes(matrix);
    // The model's output count limits how many outputs the simulator answers for.
    m_sim->model().outputs = outputs;
    m_sim->frameLog().clear();
    // With no preset selected, the read-back is expected to select the first one.
    m_page->lvPreSetting->clearSelection();

    m_page->tsSettingShow();
    QCOMPARE(this->shown(), shown);
    QCOMPARE(checked(), shown);
    QSet<int> queried;
    // The queried outputs come from p1 of these frames and go into a set, so a repeated query
    // counts once.
    for (const LoggedFrame &f : m_sim->frameLog().matching(0x02, 0x01))
        queried << f.header.p1;
    QTEST(int(queried.size()), "queried");
    QCOMPARE(m_page->selectedPreset(), 0); // the first preset is selected when none was

    // Nothing is asked while the matrix is off.
    m_shell->state().PowerOn = false;
    m_sim->frameLog().clear();
    m_page->tsSettingShow();
    // Size 0 means no frame of any kind, not just no route queries.
    QCOMPARE(m_sim->frameLog().size(), 0);
}

void TestMatrixControl::noteAndHint_data()
{
    QTest::addColumn<bool>("labelled");
    QTest::addColumn<bool>("displayTags");
    QTest::addColumn<QString>("target"); // "O I" routing button, "previous O", "next O"
    QTest::addColumn<QString>("note");
    QTest::addColumn<bool>("hint");

    // The labels used are set in noteAndHint: input 1 "DVD" and output 3 "Projector".
    QTest::newRow("no labels: only the note") << false << true << "3 2" << "Output 3 from Input 2" << false;
    QTest::newRow("labels") << true << true << "3 1" << "Output 3 - [Projector] from Input 1 - [DVD]" << true;
    QTest::newRow("labels, tags not shown") << true << false << "3 1" << "Output 3 - [Projector] from Input 1 - [DVD]"
                                            << false;
    // The hint appears when any port of the matrix is labelled, even when the two under the
    // pointer are not.
    QTest::newRow("unlabelled ports of a labelled matrix") << true << true << "2 4" << "Output 2 from Input 4" << true;
    // After init output 3 holds input 3, so previous names input 3 rather than 2. Next on output 1
    // names input 1, which is labelled DVD. Neither shows the hint.
    QTest::newRow("previous: the input shown") << true << true << "previous 3"
                                               << "Output 3 - [Projector] from Input 3" << false;
    QTest::newRow("next: the input shown") << true << true << "next 1" << "Output 1 from Input 1 - [DVD]" << false;
}

void TestMatrixControl::noteAndHint()
{
    QFETCH(bool, labelled);
    QFETCH(bool, displayTags);
    QFETCH(QString, target);
    // Label arrays are 0-based, so index 0 is input 1 and index 2 is output 3.
    if (labelled) {
        m_shell->inputLabels[0] = QStringLiteral("DVD");
        m_shell->outputLabels[2] = QStringLiteral("Projector");
    }
    // The page's display-tags check is replaced by the row's value, so the hint can be switched
    // without a settings page.
    m_page->displayTags = [displayTags] { return displayTags; };
    m_page->show();
    const QStringList w = target.split(QLatin1Char(' '));
    QAbstractButton *button = w[0] == QLatin1String("previous") ? m_page->sbPrevious[w[1].toInt() - 1]
        : w[0] == QLatin1String("next")                         ? m_page->sbNext[w[1].toInt() - 1]
                                                                : m_page->sbInput[w[0].toInt() - 1][w[1].toInt() - 1];
    // The pointer position is passed in, not read from the cursor, so the hint's place is known.
    m_page->sbSetInputMouseMove(button, QPoint(200, 150));
    QTEST(m_page->lblNote->text(), "note");
    QTEST(m_hint->isVisible(), "hint");
    if (m_hint->isVisible())
        QCOMPARE(m_hint->pos(), QPoint(200, 178)); // 28 px below the pointer

    // Anywhere else on the page: the plain note, no hint.
    m_page->gbOutput1MouseMove();
    QCOMPARE(m_page->lblNote->text(), QStringLiteral("Output from Input"));
    QVERIFY(!m_hint->isVisible());
}

void TestMatrixControl::hintWindow()
{
    // Brackets inside a label are kept as they are, inside the brackets the hint adds: "[Camera
    // [rear]]".
    m_shell->inputLabels[7] = QStringLiteral("Camera [rear]");
    m_shell->outputLabels[0] = QStringLiteral("Screen");
    m_page->show();
    m_page->sbSetInputMouseMove(m_page->sbInput[0][7], QPoint(50, 60));
    QVERIFY(m_hint->isVisible());
    // Lines are joined with CRLF: 8 output lines, then 8 input lines, 16 in all, with no break
    // after the last.
    const QStringList lines = m_hint->text().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 16);
    QCOMPARE(lines[0], QStringLiteral("Output 1 - [Screen]"));
    QCOMPARE(lines[1], QStringLiteral("Output 2 - No Label"));
    QCOMPARE(lines[8], QStringLiteral("Input 1 - No Label"));
    QCOMPARE(lines[15], QStringLiteral("Input 8 - [Camera [rear]]"));
    QVERIFY(!m_hint->text().endsWith(QLatin1Char('\n')));
    const QFontMetrics fm(m_hint->font());
    int widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, fm.horizontalAdvance(line));
    // The hint fits its text with 10 px to spare on each axis, measured with its own font, so the
    // check holds whatever font the platform gives.
    QCOMPARE(m_hint->size(), QSize(widest + 10, 16 * fm.lineSpacing() + 10));
    QVERIFY(m_hint->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(m_hint->windowFlags() & Qt::WindowStaysOnTopHint);

    // Near the screen's corner it stays on the screen, clear of the pointer.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Five px inside the bottom-right corner, the hint has to move inward and above the pointer.
    const QPoint corner = area.bottomRight() - QPoint(5, 5);
    m_page->sbSetInputMouseMove(m_page->sbInput[0][7], corner);
    QVERIFY(area.contains(m_hint->geometry()));
    QVERIFY(m_hint->geometry().bottom() < corner.y());

    // A click anywhere on it closes it; so does the pop-up menu.
    QTest::mouseClick(m_hint, Qt::LeftButton, {}, QPoint(3, 3));
    QVERIFY(!m_hint->isVisible());
    m_page->sbSetInputMouseMove(m_page->sbInput[0][7], QPoint(50, 60));
    // pmPopup stands for the pop-up menu opening; it must close the hint.
    m_page->pmPopup();
    QVERIFY(!m_hint->isVisible());
    // And leaving the page for another one.
    m_page->sbSetInputMouseMove(m_page->sbInput[0][7], QPoint(50, 60));
    m_page->hide();
    QVERIFY(!m_hint->isVisible());
}

void TestMatrixControl::presetNeedsASelection()
{
    m_page->lvPreSetting->clearSelection();
    m_page->btnSet->click();
    m_page->btnPreEdit->click();
    // Set and Edit each give the same prompt once with no selection, and neither sends a route.
    QCOMPARE(m_shell->promptsScript.texts(), (QStringList{"Please select item.", "Please select item."}));
    QCOMPARE(m_sim->frameLog().count(0x02, 0x03), 0);
}

void TestMatrixControl::presetEditor()
{
    m_shell->inputLabels[1] = QStringLiteral("Camera");
    m_shell->outputLabels[0] = QStringLiteral("Screen");
    QList<RoutingPreset> presets = m_page->presets();
    // Nine values, though the editor shows eight outputs; the ninth, "9", comes through the edit
    // unchanged.
    presets[2].values = QStringList{"5", "6", "7", "8", "1", "2", "3", "4", "9"};
    m_page->setPresets(presets);
    // Row 2 is the preset named "Settings 3", as the editor's name field shows.
    m_page->lvPreSetting->setCurrentItem(m_page->lvPreSetting->topLevelItem(2));

    TfrmPreSettingEdit *e = m_editor;
    // The edit click below returns only after the editor closes, so the checks are queued here and
    // run when it appears.
    whenShown(e, [e] {
        QCOMPARE(e->windowTitle(), QStringLiteral("Edit Output Settings"));
        QVERIFY(e->gbOutputSetting->isVisible());
        QVERIFY(!e->gbInputPortTag->isVisible() && !e->gbOutputPortTag->isVisible());
        QVERIFY(e->width() >= 567 && e->height() >= 292);
        QCOMPARE(e->leSettingName->text(), QStringLiteral("Settings 3"));
        // Item 0 is the placeholder, so item i is input i: item 1 is input 2, labelled Camera, and
        // item 2 is the unlabelled input 3.
        QCOMPARE(e->cbOutputFrom[0]->itemText(1), QStringLiteral("In 2 - [Camera]"));
        QCOMPARE(e->cbOutputFrom[0]->itemText(2), QStringLiteral("In 3"));
        QCOMPARE(e->lblOutputFrom[0]->text(), QStringLiteral("Out 1 - [Screen] from"));
        QCOMPARE(e->lblOutputFrom[1]->text(), QStringLiteral("Out 2 from"));
        QCOMPARE(e->selectedInputs(), (QList<int>{5, 6, 7, 8, 1, 2, 3, 4}));
        // 10 items: "Select Input", inputs 1-8, then "Port to Port" at 9.
        QCOMPARE(e->cbFromDeviceOfAllOutput->count(), 10);
        QCOMPARE(e->cbFromDeviceOfAllOutput->currentText(), QStringLiteral("Select Input"));
        QCOMPARE(e->cbFromDeviceOfAllOutput->itemText(9), QStringLiteral("Port to Port"));

        // "All Outputs from" an input, then "Port to Port", then one row by hand.
        e->cbFromDeviceOfAllOutput->setCurrentIndex(2);
        e->cbFromDeviceOfAllOutputChange();
        QCOMPARE(e->selectedInputs(), (QList<int>{2, 2, 2, 2, 2, 2, 2, 2}));
        // Choosing the placeholder leaves every row as it was.
        e->cbFromDeviceOfAllOutput->setCurrentIndex(0);
        e->cbFromDeviceOfAllOutputChange();
        QCOMPARE(e->selectedInputs(), (QList<int>{2, 2, 2, 2, 2, 2, 2, 2}));
        // Port to Port sets outputs to 1..8. Row 8 is then set to item 1, input 2, giving
        // 1,2,3,4,5,6,7,2.
        e->cbFromDeviceOfAllOutput->setCurrentIndex(9);
        e->cbFromDeviceOfAllOutputChange();
        e->cbOutputFrom[7]->setCurrentIndex(1);
        e->leSettingName->setText(QStringLiteral("Night [late]"));
        e->btnOK->click();
    });
    m_page->btnPreEdit->click();
    RoutingPreset p = m_page->presets()[2];
    QCOMPARE(p.name, QStringLiteral("Night [late]"));
    QCOMPARE(p.values, (QStringList{"1", "2", "3", "4", "5", "6", "7", "2", "9"}));
    // Column 0 holds the name and column 8 the input of output 8.
    QTreeWidgetItem *row = m_page->lvPreSetting->topLevelItem(2);
    QCOMPARE(row->text(0), QStringLiteral("Night [late]"));
    QCOMPARE(row->text(8), QStringLiteral("2"));

    // Escape cancels: nothing changes.
    whenShown(e, [e] {
        e->leSettingName->setText(QStringLiteral("Lost"));
        e->cbOutputFrom[0]->setCurrentIndex(6);
        QTest::keyClick(e, Qt::Key_Escape);
    });
    // A double-click on the list opens the same editor as the edit button.
    m_page->lvPreSettingDblClick();
    QCOMPARE(m_page->presets()[2].name, QStringLiteral("Night [late]"));
    // Output 1 was set to input 6 and then cancelled, so it still takes input 1.
    QCOMPARE(m_page->presets()[2].input(1), 1);
}

void TestMatrixControl::labelEditor()
{
    // The tag page works through the test's editor. labelsEdited counts the edits accepted with
    // OK.
    PortTagPage tags(*m_editor);
    int edited = 0;
    tags.labelsEdited = [&edited] { ++edited; };
    // true selects inputs and 4 is input 4, 1-based.
    tags.setLabel(true, 4, QStringLiteral("Old"));
    // The duplicate "Apple TV" is kept once. The names sort without regard to case, which also
    // puts "blu-ray" before "DVD" below.
    m_editor->setNames(true, {QStringLiteral("blu-ray"), QStringLiteral("Apple TV"), QStringLiteral("Apple TV")});
    QCOMPARE(m_editor->names(true), (QStringList{"Apple TV", "blu-ray"}));

    TfrmPreSettingEdit *e = m_editor;
    whenShown(e, [e] {
        QCOMPARE(e->windowTitle(), QStringLiteral("Edit Input Labels"));
        QVERIFY(e->gbInputPortTag->isVisible());
        QVERIFY(!e->gbOutputSetting->isVisible() && !e->gbOutputPortTag->isVisible());
        QVERIFY(e->width() >= 635 && e->height() >= 236);
        QCOMPARE(e->labelText(true, 4), QStringLiteral("Old"));
        e->setLabelText(true, 1, QStringLiteral("DVD"));
        e->setLabelText(true, 2, QStringLiteral("Apple TV"));
        // Spaces around " DVD " are trimmed, so input 3 reads "DVD" and the name is added once.
        e->setLabelText(true, 3, QStringLiteral(" DVD "));
        e->btnOK->click();
    });
    tags.btnEditInputPortTagClick();
    QCOMPARE(edited, 1);
    QCOMPARE(tags.label(true, 1), QStringLiteral("DVD"));
    QCOMPARE(tags.label(true, 2), QStringLiteral("Apple TV"));
    QCOMPARE(tags.label(true, 3), QStringLiteral("DVD"));
    QCOMPARE(tags.label(true, 4), QStringLiteral("Old"));
    // The new names join every box's list once, sorted.
    const QStringList names{"Apple TV", "blu-ray", "DVD", "Old"};
    QCOMPARE(m_editor->names(true), names);
    for (QComboBox *box : m_editor->cbDevNameOfInput) {
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        QCOMPARE(items, names);
    }

    // Deleting names: one in use elsewhere, one declined, one confirmed.
    ScriptedPrompts &prompts = m_shell->promptsScript;
    // Answers are taken in order by the two delete confirmations, No then Yes. The in-use message
    // takes none.
    prompts.answers.enqueue(false);
    prompts.answers.enqueue(true);
    whenShown(e, [e] {
        e->btnDeleteInputTag[0]->click(); // "DVD" is also on input 3
        e->btnDeleteInputTag[1]->click(); // "Apple TV": No
        e->btnDeleteInputTag[1]->click(); // "Apple TV": Yes
        e->btnDeleteInputTag[7]->click(); // empty: nothing
        // The confirmed delete empties input 2's label and drops the name, so every name box holds
        // 3 items.
        QCOMPARE(e->labelText(true, 2), QString());
        QCOMPARE(e->names(true), (QStringList{"blu-ray", "DVD", "Old"}));
        QCOMPARE(e->cbDevNameOfInput[5]->count(), 3);
        // Cancel throws away the editor's changes, deletions included.
        e->btnCancel->click();
    });
    tags.btnEditInputPortTagClick();
    QCOMPARE(prompts.texts(), (QStringList{"Input port tag in use, can't be deleted.",
                                           "Sure to delete Input port tag: [Apple TV] ?",
                                           "Sure to delete Input port tag: [Apple TV] ?"}));
    QCOMPARE(edited, 1);                                     // cancelled: the labels stay
    QCOMPARE(tags.label(true, 2), QStringLiteral("Apple TV"));

    // The output group, with its own names and texts.
    prompts.clear();
    whenShown(e, [e] {
        QCOMPARE(e->windowTitle(), QStringLiteral("Edit Output Labels"));
        QVERIFY(e->gbOutputPortTag->isVisible() && !e->gbInputPortTag->isVisible());
        e->setLabelText(false, 1, QStringLiteral("Wall"));
        e->setLabelText(false, 2, QStringLiteral("Wall"));
        // Outputs 1 and 2 both read "Wall", so its delete is refused and the name stays.
        e->btnDeleteOutputTag[1]->click();
        e->btnOK->click();
    });
    tags.btnEditOutputPortTagClick();
    QCOMPARE(prompts.texts(), QStringList{"Output port tag in use, can't be deleted."});
    QCOMPARE(tags.label(false, 2), QStringLiteral("Wall"));
    QCOMPARE(m_editor->names(false), QStringList{"Wall"});
    // Output names have their own list; the input names are untouched.
    QCOMPARE(m_editor->names(true), (QStringList{"blu-ray", "DVD", "Old"}));
}

// QTEST_MAIN supplies main and runs every private slot in order.
QTEST_MAIN(TestMatrixControl)
#include "tst_matrixcontrol.moc"
