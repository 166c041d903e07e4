#pragma once

#include "inoutsettings.h"

#include <QGroupBox>
#include <QPointer>
#include <array>

class QLabel;
class QRadioButton;
class ShellServices;

// The group box "Input Source Type" of the page `tsPortTag`: whether inputs 1-4
// take an HDMI or a VGA source, and the labels that show each input's type
// (lblTypeInput1..4), which live in a group of the General page. The window
// places both; showing the page reads the type of all eight inputs.
class InputTypeGroup : public QGroupBox {
    Q_OBJECT
public:
    static constexpr int TypedInputs = 4; // inputs with controls; 5-8 are only queried

    explicit InputTypeGroup(ShellServices &shell, QWidget *parent = nullptr);
    ~InputTypeGroup() override;

    // The four type labels, laid out for the General page's group.
    QWidget *takeTypeLabels();

    // The page's on-show handler.
    void tsPortTagShow();
    // Handler of all eight type buttons.
    void rbTypeHDMIInput1Click(QRadioButton *sender);
    // Reads one input's type; true when the reply came.
    bool RefreshInputType(int input);

    std::array<QRadioButton *, TypedInputs> rbTypeHDMIInput{}; // Tag 10·n + 1
    std::array<QRadioButton *, TypedInputs> rbTypeVGAInput{};  // Tag 10·n + 2
    std::array<QLabel *, TypedInputs> lblTypeInput{};

private:
    ShellServices &m_shell;
    QPointer<QWidget> m_labels; // owned here until the window places it
};
