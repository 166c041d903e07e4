#pragma once

#include <QDialog>
#include <QStringList>

class ByteField;
class QComboBox;
class QGroupBox;
class QLabel;
class Prompts;
class QPushButton;
class TKvCOMControl;
class TKvGauge;
class TKvPing;

// The device search: an automatic broadcast search when shown, then a search
// directed at a typed address if the wanted matrix was not among the found
// ones. Six panels at one spot, one per state; the form closes only through
// its buttons. Created once by the main window and reused; the window empties
// the result list and sets the link's search mode before each showing.
class TfrmSearch : public QDialog {
    Q_OBJECT
public:
    enum State { Searching = 0, Found = 1, Manual = 2, Cancelled = 3, Complete = 4, NoneFound = 5 };
    // The dialog's results as the main window reads them.
    enum Result { mrOK = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };
    static constexpr int FormWidth = 617;
    static constexpr int FormHeight = 204;

    explicit TfrmSearch(TKvCOMControl &link, QWidget *parent = nullptr);
    ~TfrmSearch() override;

    // Where an ICMP failure is shown (once per showing); none: not shown.
    void setPrompts(Prompts *prompts) { m_prompts = prompts; }

    void clearResults() { m_results.clear(); }
    QStringList results() const { return m_results; }
    // The entry the user chose: shown in cbMXDevice (Yes) or cbMXDevice1 (OK).
    QString chosenEntry(int result) const;
    int state() const { return m_state; }
    bool cancelled() const { return m_cancelled; }
    TKvPing &ping() { return *m_ping; }

    // Event 3024: the search's progress text, shown while the search panel is.
    void searchText(const QString &text);

    // Handlers.
    void btnStopClick();
    void btnYESClick() { done(mrYes); }
    void btnNoClick() { ShowSearchState(Manual); }
    void btnGOClick();
    void btnCloseClick() { done(mrCancel); }
    void btnStopThenCloseClick() { done(mrCancel); }
    void btnDoneClick() { done(mrOK); }
    void btnCloseOfEndClick() { done(mrNo); }

    QPushButton *btnStop = nullptr;
    QPushButton *btnYES = nullptr;
    QPushButton *btnNo = nullptr;
    QPushButton *btnGO = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *btnStopThenClose = nullptr;
    QPushButton *btnDone = nullptr;
    QPushButton *btnCloseOfEnd = nullptr;
    QComboBox *cbMXDevice = nullptr;
    QComboBox *cbMXDevice1 = nullptr;
    ByteField *edtIPField[4] = {};
    TKvGauge *tsSearching = nullptr;

signals:
    // A state's panel is now the one shown.
    void stateShown(int state);
    // Event 3025: one diagnostic line of the ping.
    void pingLine(const QString &line);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void buildUi();
    QWidget *panel(int state, const char *panelName, const char *groupName, const QString &caption);
    void FormShow();
    void FormActivate();
    void ShowSearchState(int state);
    // Builds entries from the link's module list into the result list; false
    // when Stop ended it.
    bool CollectModules();
    void fillList(QComboBox *list);
    bool running() const;

    TKvCOMControl &m_link;
    Prompts *m_prompts = nullptr;
    TKvPing *m_ping;
    QWidget *m_panels[6] = {};
    QGroupBox *m_groups[6] = {};
    QStringList m_results;
    int m_state = Searching;
    bool m_autoSearchPending = false;
    bool m_cancelled = false;
    bool m_directed = false;
    bool m_pingErrorShown = false;
};
