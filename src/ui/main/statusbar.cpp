/*
 * Lays out a fixed row of five panels and routes text to them by one-based panel number. Four
 * panels are sunken QLabels, and panel 2 is a StatusPanel that paints its own colours from a phase
 * and a quiet flag. StatusBar places them in its constructor and again on every resize. It counts
 * repaints per panel so callers can check that a write reached the screen.
 */
#include "statusbar.h"

#include <algorithm>

#include <QLabel>
#include <QResizeEvent>
#include <QPainter>

namespace {
// Widths in pixels, left to right; with the four gaps the full row needs 1078 px
// (185+420+280+135+50 + 4×2).
constexpr int PanelWidths[StatusBar::PanelCount] = {185, 420, 280, 135, 50};
constexpr int PanelGap = 2;
constexpr int EdgeMargin = 1; // above and below the panels
} // namespace

StatusPanel::StatusPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sbStatusPanel"));
}

void StatusPanel::set(const QString &text, bool normalPhase, bool quiet)
{
    m_text = text;
    m_phase = normalPhase;
    m_quiet = quiet;
    // repaint() paints synchronously instead of queueing an update, so the new text and colours
    // are on screen when set() returns.
    repaint();
}

QColor StatusPanel::backgroundColour() const
{
    return (m_phase || m_quiet) ? palette().color(QPalette::Button) : QColor(Qt::red);
}

QColor StatusPanel::textColour() const
{
    return (m_phase || m_quiet) ? QColor(Qt::black) : QColor(Qt::white);
}

void StatusPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), backgroundColour());
    p.setPen(textColour());
    // Drawn from the top-left corner, as the panel's text always was.
    p.drawText(rect().adjusted(2, 1, -2, 0), Qt::AlignLeft | Qt::AlignTop, m_text);
}

StatusBar::StatusBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sb"));
    for (int i = 0; i < PanelCount; ++i) {
        QWidget *w = nullptr;
        // Index 1 is the status panel, which gets no entry in m_panels; that is why text() and
        // setPanelText() handle panel 2 apart.
        if (i == 1) {
            m_status = new StatusPanel(this);
            w = m_status;
        } else {
            auto *label = new QLabel(this);
            label->setObjectName(QStringLiteral("sbPanel%1").arg(i + 1));
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            if (i == 3)
                label->setAlignment(Qt::AlignCenter);
            m_panels[i] = label;
            w = label;
        }
        m_widgets[i] = w;
    }
    // This leaves three pixels above and below the text, and each panel is this height less twice
    // EdgeMargin.
    setFixedHeight(fontMetrics().height() + 6);
    layoutPanels();
}

void StatusBar::resizeEvent(QResizeEvent *)
{
    layoutPanels();
}

// The panels together are wider than the window: they keep their widths from
// the left, and those past the right edge are cut there (or left out), never
// squeezed over their neighbours.
void StatusBar::layoutPanels()
{
    int x = 0;
    for (int i = 0; i < PanelCount; ++i) {
        // Example at width 700: panels 1 and 2 get 185 and 420 px, panel 3 is cut to 91 px ending
        // at x 700, and panels 4 and 5 get no room and are hidden.
        const int width = std::min(PanelWidths[i], this->width() - x);
        QWidget *w = m_widgets[i];
        // x does not advance past a hidden panel, so every panel after the first hidden one is
        // hidden too.
        if (width <= 0) {
            w->hide();
            continue;
        }
        w->setGeometry(x, EdgeMargin, width, height() - 2 * EdgeMargin);
        w->show();
        x += width + PanelGap;
    }
}

QRect StatusBar::panelRect(int panel) const
{
    if (panel < 1 || panel > PanelCount || m_widgets[panel - 1]->isHidden())
        return {};
    return m_widgets[panel - 1]->geometry();
}

QString StatusBar::text(int panel) const
{
    if (panel == 2)
        return m_status->text();
    if (panel < 1 || panel > PanelCount)
        return {};
    return m_panels[panel - 1]->text();
}

void StatusBar::setPanelText(int panel, const QString &text)
{
    if (panel < 1 || panel > PanelCount || panel == 2)
        return;
    QLabel *label = m_panels[panel - 1];
    if (label->text() == text)
        return;
    label->setText(text);
    label->repaint();
    ++m_repaints[panel - 1];
}

void StatusBar::setStatus(const QString &text, bool normalPhase, bool quiet)
{
    m_status->set(text, normalPhase, quiet);
    // This counts every call, even with unchanged text and phase, while setPanelText counts only
    // real changes.
    ++m_repaints[1];
}

bool StatusBar::statusPhase() const
{
    return m_status->normalPhase();
}

void StatusBar::setStatusToolTip(const QString &tip)
{
    m_status->setToolTip(tip);
}

int StatusBar::repaintCount(int panel) const
{
    return (panel >= 1 && panel <= PanelCount) ? m_repaints[panel - 1] : 0;
}
