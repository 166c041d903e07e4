/*
 * Builds two side-by-side group boxes of eight read-only line edits, one for input labels and one
 * for output labels, each with an edit button beneath. Labels change only through editLabels. It
 * copies the current texts into the shared label editor, runs it modally and, on acceptance,
 * writes every port back through setLabel, which normalises the text. It then calls labelsEdited.
 * Rows past the fourth are marked as service-only. label and setLabel accept ports 1-8 and ignore
 * any other number.
 */
#include "porttagpage.h"

#include "portlabels.h"
#include "presettingedit.h"
#include "serviceonly.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int ShownPorts = 4; // ports 5-8 only for service staff
}

PortTagPage::PortTagPage(TfrmPreSettingEdit &editor, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("tsPortTag"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    gbInputLabeling = buildLabeling(true);
    gbOutputLabeling = buildLabeling(false);
    row->addWidget(gbInputLabeling, 1);
    row->addWidget(gbOutputLabeling, 1);
    layout->addLayout(row);
    // The closing stretch keeps the groups at the top; addGroup relies on it being the last item.
    layout->addStretch();
}

QGroupBox *PortTagPage::buildLabeling(bool inputs)
{
    auto *box = new QGroupBox(inputs ? QStringLiteral("Input Labeling") : QStringLiteral("Output Labeling"), this);
    box->setObjectName(inputs ? QStringLiteral("gbInputLabeling") : QStringLiteral("gbOutputLabeling"));
    auto *grid = new QGridLayout(box);
    for (int i = 0; i < Ports; ++i) {
        const int n = i + 1;
        auto *edit = new QLineEdit(box);
        edit->setObjectName((inputs ? QStringLiteral("leInput%1Tag") : QStringLiteral("leOutput%1Tag")).arg(n));
        // Inputs get tags 1-8 and outputs 41-48, for example output 3 gets 43.
        edit->setProperty("tag", inputs ? n : 40 + n);
        edit->setReadOnly(true);
        auto *caption = new QLabel((inputs ? QStringLiteral("Input %1 Label") : QStringLiteral("Output %1 Label")).arg(n), box);
        caption->setBuddy(edit);
        grid->addWidget(caption, i, 0);
        grid->addWidget(edit, i, 1);
        // Rows 5-8 get ServiceOnly::mark on both caption and edit.
        if (n > ShownPorts) {
            ServiceOnly::mark(caption);
            ServiceOnly::mark(edit);
        }
        (inputs ? leInputTag : leOutputTag)[i] = edit;
    }
    auto *edit = new QPushButton(inputs ? QStringLiteral("&Edit") : QStringLiteral("E&dit"), box);
    edit->setObjectName(inputs ? QStringLiteral("btnEditInputPortTag") : QStringLiteral("btnEditOutputPortTag"));
    // The button goes in grid row Ports (8), just under the last edit row (7).
    grid->addWidget(edit, Ports, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    (inputs ? btnEditInputPortTag : btnEditOutputPortTag) = edit;
    connect(edit, &QPushButton::clicked, this, [this, inputs] { editLabels(inputs); });
    return box;
}

void PortTagPage::addGroup(QWidget *group)
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    // This assumes the page's layout is the QVBoxLayout made in the constructor. With the label
    // row and the stretch, count is 2, so the group is inserted at index 1.
    column->insertWidget(column->count() - 1, group, 0, Qt::AlignLeft); // above the closing stretch
}

QString PortTagPage::label(bool input, int n) const
{
    // An out-of-range port reads as an empty string.
    if (n < 1 || n > Ports)
        return {};
    return (input ? leInputTag : leOutputTag)[n - 1]->text();
}

void PortTagPage::setLabel(bool input, int n, const QString &text)
{
    if (n >= 1 && n <= Ports)
        (input ? leInputTag : leOutputTag)[n - 1]->setText(PortLabels::normalise(text));
}

void PortTagPage::clear()
{
    for (int i = 0; i < Ports; ++i) {
        leInputTag[i]->clear();
        leOutputTag[i]->clear();
    }
}

void PortTagPage::editLabels(bool inputs)
{
    m_editor.showGroup(inputs ? TfrmPreSettingEdit::Group::InputLabels : TfrmPreSettingEdit::Group::OutputLabels);
    for (int n = 1; n <= Ports; ++n)
        m_editor.setLabelText(inputs, n, label(inputs, n));
    // Cancelling leaves every label as it was and skips labelsEdited.
    if (m_editor.exec() != QDialog::Accepted)
        return;
    for (int n = 1; n <= Ports; ++n)
        setLabel(inputs, n, m_editor.labelText(inputs, n));
    if (labelsEdited)
        labelsEdited();
}
