#include "statusbar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
constexpr int PanelWidths[StatusBar::PanelCount] = {185, 420, 280, 135, 50};
}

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
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 1, 0, 1);
    row->setSpacing(2);
    for (int i = 0; i < PanelCount; ++i) {
        QWidget *w = nullptr;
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
        w->setFixedWidth(PanelWidths[i]);
        row->addWidget(w, i == PanelCount - 1 ? 1 : 0);
    }
    setFixedHeight(fontMetrics().height() + 6);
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
