#pragma once

#include "presentation.h"

#include <QWidget>
#include <array>

class QGroupBox;
class QToolButton;
class ShellServices;
class SourceSelector;

// The "Multi-Vew control" page `tsMV`: the multi-view layout, the source of the
// main picture and the source of the audio. Choosing a layout switches the
// matrix into multi-view; choosing a source first does so when needed.
class MultiViewPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int Layouts = Presentation::MultiViewLayouts;

    explicit MultiViewPage(ShellServices &shell, QWidget *parent = nullptr);

    void tsMVShow();

    // Handlers.
    void sbMVLayout1Click(QToolButton *sender);
    void sbMVMainPictureSource1Click(QToolButton *sender);
    void sbMVAudioSource1Click(QToolButton *sender);

    // Reads layout and main picture, then the audio source; true when both
    // replies came.
    bool RefreshMultiView();

    // The last layout button (1-based) the matrix accepted.
    int rememberedLayout = 1;

    QGroupBox *gbMVLayout = nullptr;
    std::array<QToolButton *, Layouts> sbMVLayout{}; // Tag 0..3
    SourceSelector *mainPicture = nullptr;           // sbMVMainPictureSource*, ledMVMainPicture
    SourceSelector *audio = nullptr;                 // sbMVAudioSource*, ledMVAudioSource

private:
    int layoutDown() const;
    void pressLayout(int layout);

    ShellServices &m_shell;
};
