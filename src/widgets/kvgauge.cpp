/*
 * Implements the progress gauge. Plain setters store a value and schedule a repaint through store.
 * Progress and the range are validated first, and refused values are reported through refuse.
 * barWidth and text turn the progress into a pixel width and a percentage measured from MinValue.
 * paintEvent composes the border, background, bar and text in an off-screen image, then copies
 * that image to the widget.
 */
#include "kvgauge.h"

#include "prompts.h"

#include <QImage>
#include <QMessageBox>
#include <QPainter>

TKvGauge::TKvGauge(QWidget *parent) : QWidget(parent)
{
    // The dark 3-D shadow: the darkest of the palette's bevel colours.
    m_frame3DTopColor = palette().color(QPalette::Active, QPalette::Shadow);
    // An opaque gauge paints every pixel itself, so Qt need not clear its background first.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    resize(DefaultWidth, DefaultHeight);
}

void TKvGauge::refuse(const QString &message)
{
    if (m_prompts)
        m_prompts->error(message, QStringLiteral("Error"));
    else
        QMessageBox::critical(this, QStringLiteral("Error"), message);
}

void TKvGauge::setOutLine(TKVOUTLINE v)
{
    m_outLine = v;
    update();
}

void TKvGauge::setTransparent(bool v)
{
    m_transparent = v;
    // A transparent gauge must let its parent show through, so the opaque flag follows the inverse
    // of v.
    setAttribute(Qt::WA_OpaquePaintEvent, !v);
    update();
}

void TKvGauge::setCaption(const QString &v) { store(m_caption, v); }
void TKvGauge::setTxtAlign(TKVTXTALIGN v) { store(m_txtAlign, v); }
void TKvGauge::setShowText(bool v) { store(m_showText, v); }
void TKvGauge::setShowPercent(bool v) { store(m_showPercent, v); }
void TKvGauge::setFrontColor(const QColor &v) { store(m_frontColor, v); }
void TKvGauge::setBackColor(const QColor &v) { store(m_backColor, v); }
void TKvGauge::setBorderColor(const QColor &v) { store(m_borderColor, v); }
void TKvGauge::setFrame3DTopColor(const QColor &v) { store(m_frame3DTopColor, v); }
void TKvGauge::setFrame3DBottomColor(const QColor &v) { store(m_frame3DBottomColor, v); }

void TKvGauge::setProgress(int v)
{
    // A refused value leaves m_progress unchanged. The checks run before the equality test, so a
    // bad value is always reported.
    if (v < 0) {
        refuse(QStringLiteral("Value must be greater than 0."));
        return;
    }
    if (v < m_minValue) {
        refuse(QStringLiteral("Value is less than MinValue."));
        return;
    }
    if (v > m_maxValue) {
        refuse(QStringLiteral("Value is greater than MaxValue."));
        return;
    }
    if (v == m_progress)
        return;
    m_progress = v;
    // Callers set the progress from inside long loops: show it at once.
    repaint();
}

void TKvGauge::setMinValue(int v)
{
    if (v < 0) {
        refuse(QStringLiteral("Value must be greater than 0."));
        return;
    }
    // MinValue must stay strictly below MaxValue. To move from 0..100 to 200..300, set MaxValue
    // first, because setMinValue(200) is refused while the maximum is 100.
    if (v >= m_maxValue) {
        refuse(QStringLiteral("Value is greater than or equal to MaxValue."));
        return;
    }
    store(m_minValue, v);
}

void TKvGauge::setMaxValue(int v)
{
    if (v < 0) {
        refuse(QStringLiteral("Value must be greater than 0."));
        return;
    }
    if (v <= m_minValue) {
        refuse(QStringLiteral("Value is less than or equal to MinValue."));
        return;
    }
    store(m_maxValue, v);
}

// The range starts at MinValue: a gauge from 50 to 150 at 100 is half full.
int TKvGauge::barWidth(int innerWidth) const
{
    const qint64 range = qint64(m_maxValue) - m_minValue;
    // 64-bit arithmetic keeps width times offset from overflowing an int. With inner width 298,
    // range 0..100 and progress 37, the width is 11026 / 100 = 110.
    return range > 0 ? int(qint64(innerWidth) * (m_progress - m_minValue) / range) : 0;
}

QString TKvGauge::text() const
{
    if (!m_showText)
        return {};
    if (!m_showPercent)
        return m_caption;
    const qint64 range = qint64(m_maxValue) - m_minValue;
    // The percentage truncates: progress 2 in a 0..3 range gives 66.
    const qint64 percent = range > 0 ? qint64(m_progress - m_minValue) * 100 / range : 0;
    const QString p = QString::number(percent) + QLatin1Char('%');
    // An empty caption leaves only the percentage, such as "50%"; otherwise a space separates the
    // caption from the percentage.
    return m_caption.isEmpty() ? p : m_caption + QLatin1Char(' ') + p;
}

void TKvGauge::paintEvent(QPaintEvent *)
{
    // Drawn off screen first, then copied, so a progress step never flickers.
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    // Starting fully transparent lets a transparent gauge keep its unpainted pixels see-through
    // when the image is copied.
    image.fill(Qt::transparent);
    QPainter p(&image);
    QRect r = rect();
    const QBrush brush = m_transparent ? QBrush(Qt::NoBrush) : QBrush(m_backColor);

    // The 3-D outline draws top and left edges in the top colour and bottom and right edges in the
    // bottom colour. It then fills the one-pixel-inset interior.
    if (m_outLine == ol3D) {
        p.setPen(m_frame3DTopColor);
        p.drawLine(r.left(), r.top(), r.right(), r.top());
        p.drawLine(r.left(), r.top(), r.left(), r.bottom());
        p.setPen(m_frame3DBottomColor);
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        r.adjust(1, 1, -1, -1);
        p.fillRect(r, brush);
    } else {
        p.setPen(m_borderColor);
        p.setBrush(brush);
        // Shrinking the rectangle by one keeps the 1-px outline inside the widget, since a
        // rectangle's outline covers one pixel beyond its right and bottom edges.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        r.adjust(1, 1, -1, -1);
    }

    // The bar starts at the inner left edge, and its width comes from the inner width.
    const QRect bar(r.left(), r.top(), barWidth(r.width()), r.height());
    p.fillRect(bar, m_frontColor);

    const QString t = text();
    if (!t.isEmpty()) {
        const Qt::Alignment h = m_txtAlign == ttaLEFT    ? Qt::AlignLeft
                              : m_txtAlign == ttaRIGHT ? Qt::AlignRight
                                                       : Qt::AlignHCenter;
        const int flags = int(h | Qt::AlignVCenter) | Qt::TextSingleLine;
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        // The text is drawn twice. First it is drawn whole in the window text colour. Then it is
        // drawn again in the back colour, clipped to the bar, so the part over the bar appears
        // inverted.
        p.drawText(r, flags, t);
        p.setClipRect(bar);
        p.setPen(m_backColor);
        p.drawText(r, flags, t);
    }
    p.end();

    QPainter out(this);
    out.drawImage(0, 0, image);
}
