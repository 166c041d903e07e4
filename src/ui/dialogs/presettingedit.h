#pragma once

#include <QDialog>
#include <QStringList>

class Prompts;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The preset and label editor `TfrmPreSettingEdit`: created once and filled
// afresh by its caller before each showing; one of its three groups is shown
// at a time. The name lists of the two label groups live here for the whole
// run (Settings.ini keeps them).
class TfrmPreSettingEdit : public QDialog {
    Q_OBJECT
public:
    static constexpr int Ports = 8;
    enum class Group { InputLabels, OutputLabels, OutputSettings };

    explicit TfrmPreSettingEdit(Prompts &prompts, QWidget *parent = nullptr);

    // Shows only that group, with its caption and size.
    void showGroup(Group group);
    Group shownGroup() const { return m_group; }

    // The names offered in the input (or output) label boxes; kept sorted.
    QStringList names(bool inputs) const { return inputs ? m_inputNames : m_outputNames; }
    void setNames(bool inputs, const QStringList &names);
    // Text of label box n (1-8).
    QString labelText(bool input, int n) const;
    void setLabelText(bool input, int n, const QString &text);

    // Fills "Output Settings": the preset's name, the input items (one per
    // input, "In n" with its label), the captions of the output rows, and the
    // input each output takes.
    void fillOutputSettings(const QString &name, const QStringList &inputItems, const QStringList &outputCaptions,
                            const QList<int> &inputs);
    QString settingName() const;
    // The input (1-8) each output row selects.
    QList<int> selectedInputs() const;

    // Handlers.
    void btnOKClick();
    void btnCancelClick();
    bool FormCloseQuery();
    void btnDeleteInput1TagClick(int n);
    void btnDeleteOutput1TagClick(int n);
    void cbFromDeviceOfAllOutputChange();

    QGroupBox *gbInputPortTag = nullptr;
    QGroupBox *gbOutputPortTag = nullptr;
    QGroupBox *gbOutputSetting = nullptr;
    QComboBox *cbDevNameOfInput[Ports] = {};     // tags 1-8
    QComboBox *cbDispNameOfOutput[Ports] = {};   // tags 41-48
    QPushButton *btnDeleteInputTag[Ports] = {};  // "×", tags 1-8
    QPushButton *btnDeleteOutputTag[Ports] = {}; // "×", tags 41-48
    QLineEdit *leSettingName = nullptr;
    QLabel *lblOutputFrom[Ports] = {};           // tags 81-88
    QComboBox *cbOutputFrom[Ports] = {};         // tags 81-88
    QComboBox *cbFromDeviceOfAllOutput = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QGroupBox *buildLabelGroup(bool inputs);
    QGroupBox *buildOutputSettings();
    void deleteName(bool inputs, int n);
    void giveNames(bool inputs);

    Prompts &m_prompts;
    Group m_group = Group::OutputSettings;
    QStringList m_inputNames;
    QStringList m_outputNames;
};
