/*
 * Builds the "Input Source Type" box: an HDMI/VGA radio pair for each of the first TypedInputs
 * inputs, plus a separate, parentless row of type labels that another page places. A click sends
 * the chosen type through InOut. A read-back sets the answering input's label and button. The show
 * handler asks every port.
 */
#include "inputtypegroup.h"

#include "settingspagekit.h"
#include "shellservices.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

using namespace SettingsPageKit;

namespace {
// Button tags are 10·n plus 1 for HDMI or 2 for VGA. The click handler gets the input by dividing
// by TagStep and the type from the tag's parity, which works because TagStep is even. Input 3's
// VGA button is 32: input 3, even, so VGA.
constexpr int TagStep = 10;
constexpr int HdmiTag = 1;
constexpr int VgaTag = 2;
} // namespace

InputTypeGroup::InputTypeGroup(ShellServices &shell, QWidget *parent)
    : QGroupBox(QStringLiteral("Input Source Type"), parent)
    , m_shell(shell)
{
    setObjectName(QStringLiteral("gbInputSourceType"));
    auto *grid = new QGridLayout(this);
    // The label row gets no parent here, so until it is placed elsewhere this group owns it and
    // the destructor deletes it.
    m_labels = new QWidget;
    m_labels->setObjectName(QStringLiteral("pnlTypeInputs"));
    auto *labels = new QHBoxLayout(m_labels);
    labels->setContentsMargins(0, 0, 0, 0);
    for (int n = 1; n <= TypedInputs; ++n) {
        const size_t i = size_t(n - 1);
        rbTypeHDMIInput[i] = tagged(new QRadioButton(QStringLiteral("HDMI")), QStringLiteral("rbTypeHDMIInput%1").arg(n),
                                    TagStep * n + HdmiTag);
        rbTypeVGAInput[i] = tagged(new QRadioButton(QStringLiteral("VGA")), QStringLiteral("rbTypeVGAInput%1").arg(n),
                                   TagStep * n + VgaTag);
        rbTypeHDMIInput[i]->setChecked(true);
        // Each input's pair is one choice.
        auto *pair = new QButtonGroup(this);
        // Without the group, all eight radio buttons share this box as parent and would act as one
        // auto-exclusive set.
        pair->addButton(rbTypeHDMIInput[i]);
        pair->addButton(rbTypeVGAInput[i]);
        grid->addWidget(new QLabel(QStringLiteral("Input %1").arg(n)), n - 1, 0);
        grid->addWidget(rbTypeHDMIInput[i], n - 1, 1);
        grid->addWidget(rbTypeVGAInput[i], n - 1, 2);
        // Both buttons of a pair pass themselves to the one handler, which takes the input and
        // type from the sender's tag.
        for (QRadioButton *b : {rbTypeHDMIInput[i], rbTypeVGAInput[i]})
            connect(b, &QRadioButton::clicked, this, [this, b] { rbTypeHDMIInput1Click(b); });

        lblTypeInput[i] = named(new QLabel(QStringLiteral("HDMI")), QStringLiteral("lblTypeInput%1").arg(n));
        labels->addWidget(new QLabel(QStringLiteral("Input %1:").arg(n)));
        labels->addWidget(lblTypeInput[i]);
        labels->addSpacing(16);
    }
    labels->addStretch(1);
}

InputTypeGroup::~InputTypeGroup()
{
    // Once a layout of another widget has reparented the label row, Qt deletes it with that
    // parent. QPointer turns null if the row was deleted first.
    if (m_labels && !m_labels->parent())
        delete m_labels;
}

QWidget *InputTypeGroup::takeTypeLabels()
{
    return m_labels;
}

void InputTypeGroup::rbTypeHDMIInput1Click(QRadioButton *sender)
{
    if (!m_shell.state().ControlsLive)
        return;
    m_shell.ShowStatus(Panel::Status, QString());
    const int tag = tagOf(sender);
    const int input = tag / TagStep;
    if (input < 1 || input > TypedInputs)
        return;
    const bool hdmi = tag % 2 == 1;
    QRadioButton *hdmiButton = rbTypeHDMIInput[size_t(input - 1)];
    QRadioButton *vgaButton = rbTypeVGAInput[size_t(input - 1)];
    // Both buttons stay disabled while setInputType runs, and then focus goes to the button of the
    // type just sent.
    hdmiButton->setEnabled(false);
    vgaButton->setEnabled(false);
    InOut::setInputType(m_shell, input, hdmi ? InOut::TypeHdmi : InOut::TypeVga);
    hdmiButton->setEnabled(true);
    vgaButton->setEnabled(true);
    (hdmi ? hdmiButton : vgaButton)->setFocus();
}

bool InputTypeGroup::RefreshInputType(int input)
{
    ControlsPaused paused(m_shell.state());
    const auto code = InOut::readInputType(m_shell, input);
    if (!code)
        return false;
    // An Unknown type still counts as a reply and leaves the controls alone.
    const InOut::InputType type = InOut::inputType(*code);
    // Inputs 5-8 are asked, but have no controls to show the answer.
    if (type == InOut::InputType::Unknown || input < 1 || input > TypedInputs)
        return true;
    const size_t i = size_t(input - 1);
    const bool hdmi = type == InOut::InputType::Hdmi;
    lblTypeInput[i]->setText(hdmi ? QStringLiteral("HDMI") : QStringLiteral("VGA"));
    (hdmi ? rbTypeHDMIInput[i] : rbTypeVGAInput[i])->setChecked(true);
    return true;
}

void InputTypeGroup::tsPortTagShow()
{
    if (!m_shell.state().PowerOn)
        return;
    // Each input on its own: one that fails does not stop the others.
    for (int n = 1; n <= InOut::Ports; ++n)
        RefreshInputType(n);
}
