#pragma once

#include "edidtable.h"

#include <QWidget>
#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class ShellServices;
struct EdidComparison;

// The "EDID Management" page `tsEDIDCtrl`: read the EDID of an output or a user
// memory, show it as a hex table, save it, open an EDID file, download the table
// to one input, all inputs or a user memory. Two group boxes stay hidden in this
// edition: the EDID mode and copy controls, and the output EDID source.
class EdidPage : public QWidget {
    Q_OBJECT
public:
    // Indexes of the target lists.
    static constexpr int ReadUser1 = 9; // cbReadEDIDDataOutput: after the eight outputs
    static constexpr int DownloadAllInputs = 9;
    static constexpr int DownloadUser1 = 10; // cbDownloadEDIDInput: after "All Inputs"
    static constexpr int InputListAll = 9;   // cbSetEDIDModeInput, cbCopyEDIDInput

    explicit EdidPage(ShellServices &shell, QWidget *parent = nullptr);

    // What the window's first show does for this page: the empty table, the
    // path fields showing their ends, the mode list's hint.
    void prepareOnShow();
    // The page's on-show handler.
    void tsEDIDCtrlShow();
    // Target lists from the port labels; RefreshPortLists keeps the selections.
    void BuildPortLists();
    void RefreshPortLists();

    // Handlers.
    void btnReadEDIDDataClick();
    void btnSaveEDIDClick();
    void btnOpenEDIDClick();
    void btnDownloadEDIDClick();
    void btnClearEDIDContentClick();
    void btnSetEDIDModeClick();
    void btnCopyEDIDClick();
    void cbEDIDModeChange();
    void cbOutputEDID1Change(int output);
    void btnSetEDIDModeEnter() {}
    // Compares the table's EDID with the source picked in cbCompareEDID (an
    // output, a user memory, or a file): the differing cells are marked in the
    // table and the differing fields in the decoded view.
    void btnCompareEDIDClick();

    void ClearEdidGrid();
    bool ShowEdid(const QByteArray &stream);
    bool GridToEdid(QByteArray &stream) const { return m_grid.GridToEdid(stream); }
    bool QueryOutputLink(int output);
    bool SendEdidGuard(const QString &status);
    void RefreshOutputEdidSource(int output);
    const EdidGrid &grid() const { return m_grid; }

    // The lists whose selections the settings file keeps, and the path fields.
    QComboBox *edidModeList() const { return cbEDIDMode; }
    QComboBox *setModeInputList() const { return cbSetEDIDModeInput; }
    QComboBox *copyOutputList() const { return cbCopyEDIDOutput; }
    QComboBox *copyInputList() const { return cbCopyEDIDInput; }
    QComboBox *readSourceList() const { return cbReadEDIDDataOutput; }
    QComboBox *downloadTargetList() const { return cbDownloadEDIDInput; }
    QLineEdit *saveEdidPath() const { return edtSaveEDID; }
    QLineEdit *openEdidPath() const { return edtOpenEDID; }

    QGroupBox *GroupBox15 = nullptr; // EDID mode control (hidden)
    QGroupBox *GroupBox16 = nullptr; // EDID data control
    QGroupBox *GroupBox17 = nullptr; // EDID content
    QGroupBox *GroupBox30 = nullptr; // output EDID source (hidden)
    QTableWidget *sgEDIDContent = nullptr;
    QComboBox *cbReadEDIDDataOutput = nullptr;
    QPushButton *btnReadEDIDData = nullptr;
    QLineEdit *edtSaveEDID = nullptr;
    QToolButton *btnSaveEDID = nullptr;
    QLineEdit *edtOpenEDID = nullptr;
    QToolButton *BitBtn1 = nullptr;
    QComboBox *cbDownloadEDIDInput = nullptr;
    QPushButton *btnDownloadEDID = nullptr;
    QPushButton *btnClearEDIDContent = nullptr;
    QComboBox *cbEDIDMode = nullptr;
    QComboBox *cbSetEDIDModeInput = nullptr;
    QPushButton *btnSetEDIDMode = nullptr;
    QComboBox *cbCopyEDIDOutput = nullptr;
    QComboBox *cbCopyEDIDInput = nullptr;
    QPushButton *btnCopyEDID = nullptr;
    std::array<QComboBox *, 8> cbOutputEDID{}; // cbOutputEDID1..8

    // The decoded view of the table's EDID and the compare.
    QGroupBox *gbEDIDDecoded = nullptr;
    QTreeWidget *tvEDIDDecoded = nullptr;
    QComboBox *cbCompareEDID = nullptr; // 0 "Compare with", outputs, user memories, "File ..."
    QPushButton *btnCompareEDID = nullptr;
    QLabel *lblCompareEDID = nullptr;
    static constexpr int CompareUser1 = 9;
    static constexpr int CompareFile = 11;

private:
    void buildUi();
    QGroupBox *buildDataControl();
    QGroupBox *buildContent();
    QGroupBox *buildModeControl();
    QGroupBox *buildOutputSource();
    QGroupBox *buildDecoded();
    void fillCompareList(const QStringList &outputs);
    // The decoded view of the table; with a comparison, its differences marked.
    void showDecoded(const EdidComparison *comparison = nullptr, const QString &otherName = QString());
    void markDifferingCells(const QList<int> &offsets);
    // An EDID read for the compare without touching the table; false when the
    // read did not happen or failed.
    bool readForCompare(quint16 source, QByteArray &edid);
    void fillEdidModes();
    void showGrid();
    void showMessage(const QString &text);
    QString portItem(bool input, int n) const;

    ShellServices &m_shell;
    EdidGrid m_grid;
};
