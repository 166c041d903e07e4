/*
 * Builds the pre-setting editor with three groups: input labels, output labels and output
 * settings. showGroup shows one group at a time, with its own title and size. The label rows are
 * editable combo boxes filled from name lists that setNames cleans and sorts. OK in a label group
 * adds the typed labels to that list, and the delete buttons remove a name no other port of that
 * side shows. The settings group holds a preset name and one input choice per output; "All Outputs
 * from" sets all eight at once. ServiceOnly::mark is applied to every row of ports 5-8.
 */
#include "presettingedit.h"

#include "portlabels.h"
#include "prompts.h"
#include "serviceonly.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Sizes of the dialog for each group while ports 5-8 are hidden; it grows
// when service staff show them.
constexpr QSize OutputSettingsSize(567, 292);
constexpr QSize LabelsSize(635, 236);
constexpr int ShownPorts = 4;

// Sets the object name and the dynamic "tag" property, and returns the widget so it can be created
// in one expression.
template <typename T>
T *named(T *w, const QString &name, int tag)
{
    w->setObjectName(name);
    w->setProperty("tag", tag);
    return w;
}

} // namespace

TfrmPreSettingEdit::TfrmPreSettingEdit(Prompts &prompts, QWidget *parent)
    : QDialog(parent)
    , m_prompts(prompts)
{
    setObjectName(QStringLiteral("frmPreSettingEdit"));
    setWindowTitle(QStringLiteral("Pre-setting edit"));
    auto *layout = new QVBoxLayout(this);
    gbInputPortTag = buildLabelGroup(true);
    gbOutputPortTag = buildLabelGroup(false);
    gbOutputSetting = buildOutputSettings();
    layout->addWidget(gbInputPortTag);
    layout->addWidget(gbOutputPortTag);
    layout->addWidget(gbOutputSetting);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    showGroup(Group::OutputSettings);
}

QGroupBox *TfrmPreSettingEdit::buildLabelGroup(bool inputs)
{
    auto *box = new QGroupBox(inputs ? QStringLiteral("Input Labels") : QStringLiteral("Output Labels"), this);
    box->setObjectName(inputs ? QStringLiteral("gbInputPortTag") : QStringLiteral("gbOutputPortTag"));
    auto *grid = new QGridLayout(box);
    const QString caption = inputs ? QStringLiteral("Device name connected to Input %1")
                                   : QStringLiteral("Device name connected to Output %1");
    for (int i = 0; i < Ports; ++i) {
        const int n = i + 1;
        // Tags are 1-8 for input label rows and 41-48 for output label rows; output setting rows
        // use 81-88.
        const int tag = inputs ? n : 40 + n;
        auto *label = new QLabel(caption.arg(n), box);
        auto *names = named(new QComboBox(box),
                            (inputs ? QStringLiteral("cbDevNameOfInput%1") : QStringLiteral("cbDispNameOfOutput%1")).arg(n),
                            tag);
        names->setEditable(true);
        // With NoInsert, Enter does not add the typed text to the list. New names join through
        // btnOKClick and setNames.
        names->setInsertPolicy(QComboBox::NoInsert); // names join the list on OK
        names->setMinimumWidth(280);
        auto *remove = named(new QPushButton(QStringLiteral("×"), box),
                             (inputs ? QStringLiteral("btnDeleteInput%1Tag") : QStringLiteral("btnDeleteOutput%1Tag")).arg(n),
                             tag);
        remove->setFixedWidth(32);
        remove->setAutoDefault(false);
        label->setBuddy(names);
        grid->addWidget(label, i, 0);
        grid->addWidget(names, i, 1);
        grid->addWidget(remove, i, 2);
        // Label, box and delete button of ports 5-8 are marked together.
        if (n > ShownPorts)
            for (QWidget *w : {static_cast<QWidget *>(label), static_cast<QWidget *>(names),
                               static_cast<QWidget *>(remove)})
                ServiceOnly::mark(w);
        (inputs ? cbDevNameOfInput : cbDispNameOfOutput)[i] = names;
        (inputs ? btnDeleteInputTag : btnDeleteOutputTag)[i] = remove;
        // n is captured by value, so each delete button passes its own port.
        connect(remove, &QPushButton::clicked, this, [this, inputs, n] {
            if (inputs)
                btnDeleteInput1TagClick(n);
            else
                btnDeleteOutput1TagClick(n);
        });
    }
    grid->setColumnStretch(1, 1);
    return box;
}

QGroupBox *TfrmPreSettingEdit::buildOutputSettings()
{
    auto *box = new QGroupBox(QStringLiteral("Output Settings"), this);
    box->setObjectName(QStringLiteral("gbOutputSetting"));
    auto *grid = new QGridLayout(box);
    auto *nameCaption = new QLabel(QStringLiteral("Pre-Setting name"), box);
    leSettingName = new QLineEdit(box);
    leSettingName->setObjectName(QStringLiteral("leSettingName"));
    nameCaption->setBuddy(leSettingName);
    grid->addWidget(nameCaption, 0, 0);
    grid->addWidget(leSettingName, 0, 1, 1, 3);
    // Two columns of output rows.
    for (int i = 0; i < Ports; ++i) {
        const int n = i + 1;
        lblOutputFrom[i] = named(new QLabel(QStringLiteral("Output %1 from Input device").arg(n), box),
                                 QStringLiteral("lblOutput%1From").arg(n), 80 + n);
        cbOutputFrom[i] = named(new QComboBox(box), QStringLiteral("cbOutput%1From").arg(n), 80 + n);
        cbOutputFrom[i]->setMinimumWidth(150);
        // Output i goes to row 1 + i % 4, in column 0 for outputs 1-4 and column 2 for outputs
        // 5-8. Output 6, for example, lands in row 2, columns 2-3. Row 0 holds the name and row 5
        // the "All Outputs from" row.
        const int row = 1 + i % ShownPorts;
        const int column = i < ShownPorts ? 0 : 2;
        grid->addWidget(lblOutputFrom[i], row, column);
        grid->addWidget(cbOutputFrom[i], row, column + 1);
        if (n > ShownPorts) {
            ServiceOnly::mark(lblOutputFrom[i]);
            ServiceOnly::mark(cbOutputFrom[i]);
        }
    }
    auto *allCaption = new QLabel(QStringLiteral("All Outputs from"), box);
    cbFromDeviceOfAllOutput = new QComboBox(box);
    cbFromDeviceOfAllOutput->setObjectName(QStringLiteral("cbFromDeviceOfAllOutput"));
    allCaption->setBuddy(cbFromDeviceOfAllOutput);
    grid->addWidget(allCaption, 1 + ShownPorts, 0);
    grid->addWidget(cbFromDeviceOfAllOutput, 1 + ShownPorts, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // activated fires only on a user choice, so the reset to index 0 in fillOutputSettings does
    // not change the outputs.
    connect(cbFromDeviceOfAllOutput, &QComboBox::activated, this, [this] { cbFromDeviceOfAllOutputChange(); });
    return box;
}

void TfrmPreSettingEdit::showGroup(Group group)
{
    m_group = group;
    gbInputPortTag->setVisible(group == Group::InputLabels);
    gbOutputPortTag->setVisible(group == Group::OutputLabels);
    gbOutputSetting->setVisible(group == Group::OutputSettings);
    switch (group) {
    case Group::InputLabels: setWindowTitle(QStringLiteral("Edit Input Labels")); break;
    case Group::OutputLabels: setWindowTitle(QStringLiteral("Edit Output Labels")); break;
    case Group::OutputSettings: setWindowTitle(QStringLiteral("Edit Output Settings")); break;
    }
    // The layout is activated first so that sizeHint counts only the visible group. The minimum
    // size is cleared so the dialog can shrink, and the new size is the larger of the base size
    // and the hint in each dimension, so a label group is at least 635 by 236.
    layout()->activate();
    const QSize base = group == Group::OutputSettings ? OutputSettingsSize : LabelsSize;
    setMinimumSize(0, 0);
    resize(base.expandedTo(sizeHint()));
}

void TfrmPreSettingEdit::setNames(bool inputs, const QStringList &names)
{
    QStringList &list = inputs ? m_inputNames : m_outputNames;
    list.clear();
    for (const QString &name : names) {
        // Each name is normalised. Empty results and exact duplicates are dropped, and the list is
        // then sorted without regard to case.
        const QString clean = PortLabels::normalise(name);
        if (!clean.isEmpty() && !list.contains(clean))
            list << clean;
    }
    list.sort(Qt::CaseInsensitive);
    giveNames(inputs);
}

void TfrmPreSettingEdit::giveNames(bool inputs)
{
    const QStringList &list = inputs ? m_inputNames : m_outputNames;
    for (QComboBox *box : inputs ? cbDevNameOfInput : cbDispNameOfOutput) {
        // Clearing an editable box also clears its text, so the typed label is saved and put back
        // after the refill.
        const QString text = box->currentText();
        box->clear();
        box->addItems(list);
        box->setEditText(text);
    }
}

QString TfrmPreSettingEdit::labelText(bool input, int n) const
{
    if (n < 1 || n > Ports)
        return {};
    // n is 1-based; a port outside 1-8 gives an empty string.
    return (input ? cbDevNameOfInput : cbDispNameOfOutput)[n - 1]->currentText();
}

void TfrmPreSettingEdit::setLabelText(bool input, int n, const QString &text)
{
    if (n >= 1 && n <= Ports)
        (input ? cbDevNameOfInput : cbDispNameOfOutput)[n - 1]->setEditText(text);
}

void TfrmPreSettingEdit::fillOutputSettings(const QString &name, const QStringList &inputItems,
                                            const QStringList &outputCaptions, const QList<int> &inputs)
{
    leSettingName->setText(name);
    for (int i = 0; i < Ports; ++i) {
        lblOutputFrom[i]->setText(outputCaptions.value(i));
        cbOutputFrom[i]->clear();
        cbOutputFrom[i]->addItems(inputItems);
        // A missing entry defaults to the output's own input. A value beyond the item count
        // selects position i, so inputs {3} with eight items selects index 2 for output 1 and
        // indices 1-7 for outputs 2-8.
        const int input = inputs.value(i, i + 1);
        cbOutputFrom[i]->setCurrentIndex(input >= 1 && input <= inputItems.size() ? input - 1 : i);
    }
    // Item 0 is the "Select Input" prompt, items 1 to k are the inputs and the last item is "Port
    // to Port". The box returns to the prompt at each filling.
    cbFromDeviceOfAllOutput->clear();
    cbFromDeviceOfAllOutput->addItem(QStringLiteral("Select Input"));
    cbFromDeviceOfAllOutput->addItems(inputItems);
    cbFromDeviceOfAllOutput->addItem(QStringLiteral("Port to Port"));
    cbFromDeviceOfAllOutput->setCurrentIndex(0);
}

QString TfrmPreSettingEdit::settingName() const
{
    return PortLabels::normalise(leSettingName->text());
}

QList<int> TfrmPreSettingEdit::selectedInputs() const
{
    QList<int> inputs;
    // Item index plus one gives the input, so a box with nothing selected (index -1) gives 0.
    for (const QComboBox *box : cbOutputFrom)
        inputs << box->currentIndex() + 1;
    return inputs;
}

void TfrmPreSettingEdit::cbFromDeviceOfAllOutputChange()
{
    const int index = cbFromDeviceOfAllOutput->currentIndex();
    if (index <= 0)
        return; // "Select Input"
    // "Port to Port" gives output i item i, which is input i + 1. Any other item k gives every
    // output item k - 1: index 3 sends input 3 to all eight.
    const bool portToPort = index == cbFromDeviceOfAllOutput->count() - 1;
    for (int i = 0; i < Ports; ++i)
        cbOutputFrom[i]->setCurrentIndex(portToPort ? i : index - 1);
}

void TfrmPreSettingEdit::btnOKClick()
{
    // Only the label groups change the dialog's own data here. In the settings group, OK just
    // accepts.
    if (m_group != Group::OutputSettings) {
        const bool inputs = m_group == Group::InputLabels;
        QStringList list = names(inputs);
        for (int n = 1; n <= Ports; ++n) {
            const QString text = PortLabels::normalise(labelText(inputs, n));
            if (!text.isEmpty() && !list.contains(text))
                list << text;
        }
        // setNames normalises and sorts the merged list again and refills every box of that side,
        // keeping the typed texts.
        setNames(inputs, list);
    }
    accept();
}

void TfrmPreSettingEdit::btnCancelClick()
{
    reject();
}

bool TfrmPreSettingEdit::FormCloseQuery()
{
    // Always true, so closing is never refused.
    return true;
}

void TfrmPreSettingEdit::btnDeleteInput1TagClick(int n)
{
    deleteName(true, n);
}

void TfrmPreSettingEdit::btnDeleteOutput1TagClick(int n)
{
    deleteName(false, n);
}

void TfrmPreSettingEdit::deleteName(bool inputs, int n)
{
    // An empty label does nothing. A name also shown by another port of the same side is refused,
    // compared exactly. After confirmation the name leaves the list, this port's text is cleared
    // and the boxes are refilled.
    const QString name = labelText(inputs, n);
    if (name.isEmpty())
        return;
    for (int k = 1; k <= Ports; ++k)
        if (k != n && labelText(inputs, k) == name) {
            m_prompts.information(inputs ? QStringLiteral("Input port tag in use, can't be deleted.")
                                         : QStringLiteral("Output port tag in use, can't be deleted."));
            return;
        }
    const QString question = inputs ? QStringLiteral("Sure to delete Input port tag: [%1] ?")
                                    : QStringLiteral("Sure to delete Output port tag: [%1] ?");
    if (!m_prompts.confirm(question.arg(name)))
        return;
    QStringList &list = inputs ? m_inputNames : m_outputNames;
    list.removeAll(name);
    setLabelText(inputs, n, QString());
    giveNames(inputs);
}

void TfrmPreSettingEdit::keyPressEvent(QKeyEvent *event)
{
    // Escape goes through btnCancelClick, so it ends in reject like the Cancel button.
    if (event->key() == Qt::Key_Escape) {
        btnCancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmPreSettingEdit::closeEvent(QCloseEvent *event)
{
    // FormCloseQuery returns true, so the close always goes on to QDialog's handling.
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
