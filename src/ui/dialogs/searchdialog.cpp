/*
 * Runs the device search dialog as six panels stacked on one spot, one per State, of which
 * ShowSearchState shows just one. Each showing goes through FormShow, which resets the per-showing
 * flags and shows Searching, and then a zero-delay timer calls FormActivate. FormActivate runs the
 * link's automatic search and, through CollectModules, fills m_results, then moves to Found,
 * Manual or Cancelled. From Manual, Go runs a search aimed at the typed address and ends on
 * Complete, Cancelled or NoneFound. Stop sets m_cancelled, which every step after a search checks;
 * the buttons end the dialog with a Result code that chosenEntry maps back to a list.
 */
#include "searchdialog.h"

#include "bytefield.h"
#include "kvcomcontrol.h"
#include "kvgauge.h"
#include "kvping.h"
#include "lanmodule.h"
#include "prompts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QAbstractItemView>
#include <QVBoxLayout>

namespace {

// AutoCaption or DirectedCaption becomes the Searching panel's title, depending on whether the
// search came from Go.
const QString AutoCaption = QStringLiteral("Auto searching");
const QString DirectedCaption = QStringLiteral("Get Matrix informations");
const QString FirstProgress = QStringLiteral("Searching TCP control device ... |");
// Indexed by State value; ShowSearchState replaces the Searching entry with AutoCaption or
// DirectedCaption.
const QString StateCaptions[6] = {
    AutoCaption,
    QStringLiteral("Matrix found"),
    QStringLiteral("Matrix not found after Auto searching"),
    QStringLiteral("Searching cancelled"),
    QStringLiteral("Searching complete"),
    QStringLiteral("Searching complete"),
};
// Written into the four address fields each time the Manual panel is shown, so an address typed
// earlier is not kept.
const QString FactoryFields[4] = {QStringLiteral("192"), QStringLiteral("168"), QStringLiteral("0"),
                                  QStringLiteral("100")};

// Each panel is inset by PanelLeft on the left and right and loses PanelLeft once from the form's
// height.
constexpr int PanelLeft = 8;
constexpr int PanelTop = 0;

// The object name lets the button be found by name, and the minimum width gives short captions the
// same width.
QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumWidth(90);
    return b;
}

// Wrapping keeps the longer prompt sentences inside the panel's width.
QLabel *text(const QString &caption, QWidget *parent)
{
    auto *l = new QLabel(caption, parent);
    l->setWordWrap(true);
    return l;
}

// A row of buttons at the right.
QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    // The leading stretch pushes the buttons to the right edge, in the order they are passed.
    row->addStretch();
    for (QPushButton *b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace

// m_ping has this dialog as its parent, so Qt deletes it together with the dialog.
TfrmSearch::TfrmSearch(TKvCOMControl &link, QWidget *parent)
    : QDialog(parent)
    , m_link(link)
    , m_ping(new TKvPing(this))
{
    setObjectName(QStringLiteral("frmSearch"));
    // No border icons: the form closes only through its buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    buildUi();
    // Connects a signal to a signal, so each diagnostic line of the ping is re-emitted as
    // pingLine.
    connect(m_ping, &TKvPing::diagnostic, this, &TfrmSearch::pingLine);
}

TfrmSearch::~TfrmSearch() = default;

// Returns the group box for the caller to lay out, while the plain panel around it is what
// ShowSearchState shows and hides; both are stored under the state's index.
QWidget *TfrmSearch::panel(int state, const char *panelName, const char *groupName, const QString &caption)
{
    auto *p = new QWidget(this);
    p->setObjectName(QLatin1String(panelName));
    auto *box = new QGroupBox(caption, p);
    box->setObjectName(QLatin1String(groupName));
    auto *layout = new QVBoxLayout(p);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    m_panels[state] = p;
    m_groups[state] = box;
    return box;
}

// Each block builds one State's panel and stores it under its enum value, so the blocks' order
// does not matter.
void TfrmSearch::buildUi()
{
    // 0 searching
    {
        QWidget *box = panel(Searching, "pnlStep1", "gbStep1", AutoCaption);
        auto *col = new QVBoxLayout(box);
        tsSearching = new TKvGauge(box);
        tsSearching->setObjectName(QStringLiteral("tsSearching"));
        tsSearching->setShowPercent(false);
        tsSearching->setCaption(FirstProgress);
        tsSearching->setMinimumHeight(28);
        btnStop = button(QStringLiteral("Stop"), "btnStop", box);
        col->addStretch();
        col->addWidget(tsSearching);
        col->addStretch();
        col->addLayout(buttonRow({btnStop}));
        connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
    }
    // 1 found
    {
        QWidget *box = panel(Found, "pnlStep2", "gbStep2", StateCaptions[Found]);
        auto *col = new QVBoxLayout(box);
        cbMXDevice = new QComboBox(box);
        cbMXDevice->setObjectName(QStringLiteral("cbMXDevice"));
        cbMXDevice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        btnNo = button(QStringLiteral("No"), "btnNo", box);
        btnYES = button(QStringLiteral("Yes"), "btnYES", box);
        col->addWidget(text(QStringLiteral("Matrix which you're searching for has been list in below box?"), box));
        col->addWidget(cbMXDevice);
        col->addStretch();
        col->addLayout(buttonRow({btnNo, btnYES}));
        connect(btnNo, &QPushButton::clicked, this, [this] { btnNoClick(); });
        connect(btnYES, &QPushButton::clicked, this, [this] { btnYESClick(); });
    }
    // 2 manual
    {
        QWidget *box = panel(Manual, "pnlStep3", "gbStep3", StateCaptions[Manual]);
        auto *col = new QVBoxLayout(box);
        col->addWidget(text(QStringLiteral("Enter the IP address and get Matrix informations."), box));
        auto *row = new QHBoxLayout;
        auto *label = new QLabel(QStringLiteral("IP address"), box);
        label->setObjectName(QStringLiteral("lblIPAddress"));
        row->addWidget(label);
        row->addSpacing(8);
        for (int i = 0; i < 4; ++i) {
            if (i > 0)
                row->addWidget(new QLabel(QStringLiteral("."), box));
            // The four fields get the object names edtIPField1 to edtIPField4.
            edtIPField[i] = new ByteField(QStringLiteral("edtIPField%1").arg(i + 1), box);
            row->addWidget(edtIPField[i]);
        }
        row->addStretch();
        btnGO = button(QStringLiteral("Go"), "btnGO", box);
        btnClose = button(QStringLiteral("Close"), "btnClose", box);
        col->addLayout(row);
        col->addStretch();
        col->addLayout(buttonRow({btnGO, btnClose}));
        connect(btnGO, &QPushButton::clicked, this, [this] { btnGOClick(); });
        connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
    }
    // 3 cancelled
    {
        QWidget *box = panel(Cancelled, "pnlStep4", "gbStep4", StateCaptions[Cancelled]);
        auto *col = new QVBoxLayout(box);
        btnStopThenClose = button(QStringLiteral("Close"), "btnStopThenClose", box);
        col->addWidget(text(QStringLiteral("Searching TCP control device has been cancelled."), box));
        col->addStretch();
        col->addLayout(buttonRow({btnStopThenClose}));
        connect(btnStopThenClose, &QPushButton::clicked, this, [this] { btnStopThenCloseClick(); });
    }
    // 4 complete
    {
        QWidget *box = panel(Complete, "pnlStep5", "gbStep5", StateCaptions[Complete]);
        auto *col = new QVBoxLayout(box);
        cbMXDevice1 = new QComboBox(box);
        cbMXDevice1->setObjectName(QStringLiteral("cbMXDevice1"));
        cbMXDevice1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        btnDone = button(QStringLiteral("Done"), "btnDone", box);
        col->addWidget(text(QStringLiteral("Matrix found list as below."), box));
        col->addWidget(cbMXDevice1);
        col->addStretch();
        col->addLayout(buttonRow({btnDone}));
        connect(btnDone, &QPushButton::clicked, this, [this] { btnDoneClick(); });
    }
    // 5 none
    {
        QWidget *box = panel(NoneFound, "pnlStep6", "gbStep6", StateCaptions[NoneFound]);
        auto *col = new QVBoxLayout(box);
        btnCloseOfEnd = button(QStringLiteral("Close"), "btnCloseOfEnd", box);
        col->addWidget(text(QStringLiteral("No Matrix found."), box));
        col->addStretch();
        col->addLayout(buttonRow({btnCloseOfEnd}));
        connect(btnCloseOfEnd, &QPushButton::clicked, this, [this] { btnCloseOfEndClick(); });
    }
    // Every panel starts hidden until FormShow picks Searching.
    for (QWidget *p : m_panels)
        p->hide();
}

// mrYes reads the Found panel's list and mrOK the Complete panel's list; mrCancel, mrNo or any
// other code gives an empty string.
QString TfrmSearch::chosenEntry(int result) const
{
    if (result == mrYes)
        return cbMXDevice->currentText();
    if (result == mrOK)
        return cbMXDevice1->currentText();
    return {};
}

void TfrmSearch::showEvent(QShowEvent *event)
{
    // FormShow runs before the base showEvent, so the size and the Searching panel are set before
    // the form appears.
    FormShow();
    QDialog::showEvent(event);
    // Once the form is up and running its own loop, the automatic search starts.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
}

void TfrmSearch::FormShow()
{
    // All six panels get the same rectangle: with FormWidth 617 and FormHeight 204 that is 601 ×
    // 196 at (8, 0).
    for (QWidget *p : m_panels)
        p->setGeometry(PanelLeft, PanelTop, FormWidth - 2 * PanelLeft, FormHeight - PanelLeft);
    setFixedSize(FormWidth, FormHeight);
    // m_autoSearchPending lets FormActivate start the automatic search only once per showing.
    m_autoSearchPending = true;
    m_directed = false;
    m_pingErrorShown = false;
    tsSearching->setCaption(FirstProgress);
    ShowSearchState(Searching);
}

void TfrmSearch::ShowSearchState(int state)
{
    m_state = state;
    for (int i = 0; i < 6; ++i)
        m_panels[i]->setVisible(i == state);
    // Only the Searching caption varies, by m_directed; every other state uses its fixed caption.
    QString caption = StateCaptions[state];
    if (state == Searching)
        caption = m_directed ? DirectedCaption : AutoCaption;
    m_groups[state]->setTitle(caption);
    setWindowTitle(caption);
    if (state == Manual)
        for (int i = 0; i < 4; ++i)
            edtIPField[i]->setText(FactoryFields[i]);
    // Enter presses the state's own button, wherever the focus is: it becomes
    // the dialog's main default (set anew, or the dialog keeps the old one).
    QPushButton *defaults[6] = {btnStop, btnYES, btnGO, btnStopThenClose, btnDone, btnCloseOfEnd};
    // Every button's default flag is cleared first, so only one button ever reacts to Enter.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setDefault(false);
    defaults[state]->setDefault(true);
    // Manual focuses the last address field; every other state focuses its default button.
    QWidget *focus[6] = {btnStop, btnYES, edtIPField[3], btnStopThenClose, btnDone, btnCloseOfEnd};
    focus[state]->setFocus();
    emit stateShown(state);
}

void TfrmSearch::searchText(const QString &text)
{
    // While another panel is shown, progress text is dropped; repaint draws at once instead of
    // waiting for the event loop.
    if (m_panels[Searching]->isVisible()) {
        tsSearching->setCaption(text);
        tsSearching->repaint();
    }
}

bool TfrmSearch::running() const
{
    // Also false when the link's AbortRequested flag is set, even if Stop was not pressed.
    return !m_cancelled && !m_link.flags().AbortRequested;
}

void TfrmSearch::FormActivate()
{
    // A second activation in the same showing, or one after the form was hidden, does nothing.
    if (!m_autoSearchPending || !isVisible())
        return;
    m_autoSearchPending = false;
    m_cancelled = false;
    cbMXDevice->clear();
    m_results.clear();
    // If the search finds nothing, or was stopped, or collection ends early, the form falls back
    // to Cancelled when stopped and to Manual otherwise.
    const bool found = m_link.SearchModules();
    if (found && !m_cancelled && CollectModules()) {
        fillList(cbMXDevice);
        ShowSearchState(Found);
        return;
    }
    ShowSearchState(m_cancelled ? Cancelled : Manual);
}

bool TfrmSearch::CollectModules()
{
    QString pingError;
    // The lambda lets collection stop as soon as running() turns false; a ping error is shown at
    // most once per showing, and only if setPrompts supplied a target.
    LanModule::collectModules(m_link, *m_ping, m_results, [this] { return !running(); }, &pingError);
    if (!pingError.isEmpty() && !m_pingErrorShown && m_prompts) {
        m_pingErrorShown = true;
        m_prompts->error(pingError);
    }
    // The result is false when Stop or an abort came during collection, even if some entries were
    // gathered.
    return running();
}

void TfrmSearch::fillList(QComboBox *list)
{
    list->clear();
    // The first entry is selected when there is one; with an empty list, -1 leaves nothing
    // selected.
    list->addItems(LanModule::sortedEntries(m_results));
    list->setCurrentIndex(list->count() > 0 ? 0 : -1);
    // The entries are longer than the form is wide: the open list shows them whole.
    list->view()->setMinimumWidth(list->view()->sizeHintForColumn(0) + 2 * list->view()->frameWidth());
    // The tooltip shows the entry selected at fill time, since the text can be wider than the
    // closed box.
    list->setToolTip(list->currentText());
}

void TfrmSearch::btnStopClick()
{
    // Stops the link's search and the ping, then sets the flag that the checks after SearchModules
    // and inside CollectModules read.
    m_link.stopSearch();
    m_ping->cancel();
    m_cancelled = true;
}

void TfrmSearch::btnGOClick()
{
    // Clears a Stop from an earlier search so that it does not end this one.
    m_cancelled = false;
    QStringList parts;
    for (ByteField *f : edtIPField) {
        // Each field is normalised before its text is read, so the joined address holds the
        // fields' normalised form.
        f->normalise();
        parts << f->text();
    }
    m_link.setDeviceIP(parts.join(QLatin1Char('.')));
    m_link.setUDPMode(TKvCOMControl::umNORMAL);
    // m_directed makes the Searching panel show DirectedCaption.
    m_directed = true;
    tsSearching->setCaption(FirstProgress);
    // The Searching panel is shown before the search starts, so progress text and Stop are
    // available during it.
    ShowSearchState(Searching);
    const bool found = m_link.SearchModules();
    if (found && !m_cancelled && CollectModules()) {
        fillList(cbMXDevice1);
        ShowSearchState(Complete);
        return;
    }
    // Stop takes priority: the form goes to Cancelled even if entries were found earlier.
    if (m_cancelled) {
        ShowSearchState(Cancelled);
    } else if (!m_results.isEmpty()) {
        // What the automatic search found and the user declined stays on offer.
        fillList(cbMXDevice1);
        ShowSearchState(Complete);
    } else {
        ShowSearchState(NoneFound);
    }
}

void TfrmSearch::keyPressEvent(QKeyEvent *event)
{
    // Esc does not close the form: only its buttons do.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the event keeps Esc from reaching QDialog, which would call reject.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Left empty, so close requests that go through reject leave the dialog open.
void TfrmSearch::reject()
{
    // Closing from outside (the window manager) is not one of the form's ways out.
}
