#pragma once

#include <QWidget>

class BoardInfoForm;
class BoardTree;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class ShellServices;
class TCTVData;
struct BoardNode;

// The "Merge Firmware" page: the board tree with its buttons on the left, the
// selected node's fields on the right, the merge with its messages below.
class MergeFirmwarePage : public QWidget {
    Q_OBJECT
public:
    explicit MergeFirmwarePage(ShellServices &shell, QWidget *parent = nullptr);

    // What the window does for this page when it is first shown: the date stamp
    // and the editor tree fully expanded.
    void prepareOnShow();

    TCTVData &treeView() { return *m_treeView; }
    BoardTree &tree();

    // The page's actions, also reachable from tests and menus.
    void bbNewClick();
    void bbAddClick();
    void bbAddChildClick();
    void bbDeleteClick();
    void mnuOpenBIClick();
    void mnuSaveBIClick();
    void btnSetBIClick();
    void btnMergeClick();
    void btnClearMsgClick();
    void bbOpenFMClick();

private:
    void showSelected();
    void onNodeClicked(BoardNode *node, bool checkChanged);
    QToolButton *treeButton(const QString &name, const QString &text, const QString &hint);

    ShellServices &m_shell;
    TCTVData *m_treeView;
    BoardInfoForm *m_form;
    QPlainTextEdit *m_messages;
    QLineEdit *m_dateStamp;
};
