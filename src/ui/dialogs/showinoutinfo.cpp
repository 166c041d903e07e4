/*
 * Shows a port-information hint in a frameless, tooltip-coloured window that stays on top without
 * taking focus. setLines stores the lines, puts them in the label joined by newlines, and calls
 * fit, which sizes the label and the window from the font's metrics. Font and style changes call
 * fit again, and a click anywhere closes the window.
 */
#include "showinoutinfo.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

TfrmShowInOutInfo::TfrmShowInOutInfo(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("frmShowInOutInfo"));
    // The main window keeps the keyboard while the hint is up.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // Takes the tooltip colours of the current palette, so the window looks like a tooltip.
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    setPalette(pal);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setTextFormat(Qt::PlainText);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblInfo->setContentsMargins(0, 0, 0, 0);
    // The label lets mouse events through, so a click on the text reaches the window's
    // mousePressEvent and closes it.
    lblInfo->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TfrmShowInOutInfo::setLines(const QStringList &lines)
{
    m_lines = lines;
    lblInfo->setText(lines.join(QLatin1Char('\n')));
    fit();
}

QString TfrmShowInOutInfo::text() const
{
    // The label joins lines with '\n', but text() joins them with CR LF.
    return m_lines.join(QStringLiteral("\r\n"));
}

void TfrmShowInOutInfo::fit()
{
    const QFontMetrics fm(font());
    int width = 0;
    for (const QString &line : std::as_const(m_lines))
        width = std::max(width, fm.horizontalAdvance(line));
    // Three lines at a line spacing of 16 px give 48 px, so the window is 58 px high with the
    // label at (5, 5).
    const int height = fm.lineSpacing() * int(m_lines.size());
    lblInfo->setGeometry(Margin / 2, Margin / 2, width, height);
    setFixedSize(width + Margin, height + Margin);
}

void TfrmShowInOutInfo::mousePressEvent(QMouseEvent *)
{
    close();
}

void TfrmShowInOutInfo::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fit();
    QWidget::changeEvent(event);
}
