#pragma once

#include "matrixrouting.h"
#include "presetstore.h"

#include <QWidget>
#include <functional>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;
class ShellServices;
class TKvDigit;
class TfrmPreSettingEdit;
class TfrmShowInOutInfo;

// The "Matrix control" page `tsSetting`: a row of input buttons per output
// with previous and next and a digit display of the routed input, a pop-up
// menu that routes several outputs at once, and the eight routing presets.
class MatrixControlPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int Ports = MatrixRouting::Ports;

    MatrixControlPage(ShellServices &shell, TfrmPreSettingEdit &editor, TfrmShowInOutInfo &hint,
                      QWidget *parent = nullptr);

    // Whether labels are shown in the hint (the General page's cbDisplayTag).
    std::function<bool()> displayTags;

    MatrixRouting &routing() { return m_routing; }
    QList<RoutingPreset> presets() const { return m_presets; }
    void setPresets(const QList<RoutingPreset> &presets);
    int selectedPreset() const; // 0-7, -1 when no row is selected

    // Handlers.
    void sbSetInputClick(int output, int input);
    void sbPreviousClick(int tag);
    void sbSetInputMouseMove(QAbstractButton *button, const QPoint &globalPos);
    void gbOutput1MouseMove();
    void pmPopup();
    void mnuAllOutputsClick(int tag);
    void btnSetClick();
    void btnPreEditClick();
    void lvPreSettingDblClick() { btnPreEditClick(); }
    void tsSettingShow();

    // The line under the pointer and the hint's lines for the current labels.
    QStringList hintLines() const;

    QGroupBox *gbInputSelection = nullptr;
    QGroupBox *gbOutput[Ports] = {};
    QToolButton *sbInput[Ports][Ports] = {}; // [output - 1][input - 1]: group index output, tag input
    QToolButton *sbPrevious[Ports] = {};     // tag 2n - 1
    QToolButton *sbNext[Ports] = {};         // tag 2n
    TKvDigit *kvdOutput[Ports] = {};         // tag n
    QLabel *lblNote = nullptr;
    QGroupBox *gbPreSetting = nullptr;
    QTreeWidget *lvPreSetting = nullptr;
    QPushButton *btnPreEdit = nullptr;
    QPushButton *btnSet = nullptr;
    QMenu *pm = nullptr;
    QAction *mnuAllOutputs = nullptr;
    QAction *mnuOutputs[7] = {}; // "1 Output" ... "7 Outputs"
    QAction *mnuPortToPort = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QGroupBox *buildOutputGroup(int output, QWidget *parent);
    void buildPresets();
    void showRoute(int output, int input);
    // Where the hint opens for the pointer: 28 px below it, inside the screen.
    QPoint hintPlace(const QPoint &pointer) const;
    void refreshPresetRow(int row);
    // (output, input) of a routing button, or of a previous/next button with
    // the input in its display.
    bool buttonPort(QAbstractButton *button, int *output, int *input, bool *routingButton) const;

    ShellServices &m_shell;
    TfrmPreSettingEdit &m_editor;
    TfrmShowInOutInfo &m_hint;
    MatrixRouting m_routing;
    QList<RoutingPreset> m_presets;
    QButtonGroup *m_groups[Ports] = {};
    QAbstractButton *m_menuButton = nullptr; // the routing button last under the pointer
};
