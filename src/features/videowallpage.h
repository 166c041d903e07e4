#pragma once

#include "presentation.h"

#include <QWidget>
#include <array>

class BorderSpinEdit;
class QGroupBox;
class QPushButton;
class QToolButton;
class ShellServices;
class SourceSelector;

// The "Video-Wall control" page `tsVW`: the video-wall layout, its source, and
// the border compensation of outputs 1-4 per side. Choosing a layout switches
// the matrix into video-wall; choosing a source first does so when needed.
class VideoWallPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int Layouts = Presentation::VideoWallLayouts;
    static constexpr int BorderOutputs = 4; // outputs with border boxes
    static constexpr int Sides = 4;

    explicit VideoWallPage(ShellServices &shell, QWidget *parent = nullptr);

    void tsVWShow();

    // Handlers.
    void sbVWLayout1Click(QToolButton *sender);
    void sbVWSource1Click(QToolButton *sender);
    void seVWBorderLeft1Change(BorderSpinEdit *sender);
    void btnResetBorderSettingsClick();

    // Reads source, layout and the borders of outputs 1-8 with the controls
    // paused; true when every reply came.
    bool RefreshVideoWall();

    // The last layout button (1-based) the matrix accepted.
    int rememberedLayout = 1;
    // Whether the last border send was accepted.
    bool BorderSendOk = true;

    QGroupBox *gbVWLayout = nullptr;
    std::array<QToolButton *, Layouts> sbVWLayout{}; // Tag 0..2
    SourceSelector *source = nullptr;                // sbVWSource*, ledVWSource
    // seVWBorderLeft/Right/Top/Bottom n, by output and side; Tag 10·n + side.
    std::array<std::array<BorderSpinEdit *, Sides>, BorderOutputs> seVWBorder{};
    QPushButton *btnResetBorderSettings = nullptr;

private:
    QGroupBox *buildBorders(int output);
    int layoutDown() const;
    void pressLayout(int layout);

    ShellServices &m_shell;
};
