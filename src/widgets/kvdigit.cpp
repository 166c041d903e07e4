/*
 * Draws a right-aligned row of seven-segment cells. shownText trims or pads the value to exactly
 * m_digits characters, and segments turns each character into a seven-bit mask. paintCell then
 * builds one cell's seven bars and fills each in the on or off colour, according to its bit.
 * Setters store the value and schedule a repaint. setDigits also asks the layout to recompute the
 * size, since the size hint grows with the cell count.
 */
#include "kvdigit.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Segment bits: a top, b upper right, c lower right, d bottom, e lower left,
// f upper left, g middle.
constexpr quint8 A = 1, B = 2, C = 4, D = 8, E = 16, F = 32, G = 64;

constexpr quint8 DigitSegments[10] = {
    A | B | C | D | E | F,     // 0
    B | C,                     // 1
    A | B | D | E | G,         // 2
    A | B | C | D | G,         // 3
    B | C | F | G,             // 4
    A | C | D | F | G,         // 5
    A | C | D | E | F | G,     // 6
    A | B | C,                 // 7
    A | B | C | D | E | F | G, // 8
    A | B | C | D | F | G,     // 9
};

constexpr int CellWidth = 22;
constexpr int CellHeight = 36;

} // namespace

TKvDigit::TKvDigit(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TKvDigit::setValue(const QString &value)
{
    if (value == m_value)
        return;
    m_value = value;
    update();
}

void TKvDigit::setDigits(int digits)
{
    // Out-of-range counts are clamped: 0 becomes 1, and 20 becomes MaxDigits.
    digits = qBound(1, digits, MaxDigits);
    if (digits == m_digits)
        return;
    m_digits = digits;
    updateGeometry();
    update();
}

void TKvDigit::setOnColor(const QColor &c)
{
    m_onColor = c;
    update();
}

void TKvDigit::setOffColor(const QColor &c)
{
    m_offColor = c;
    update();
}

void TKvDigit::setBackColor(const QColor &c)
{
    m_backColor = c;
    update();
}

quint8 TKvDigit::segments(QChar c)
{
    // A digit indexes the table directly: '7' reads DigitSegments[7].
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return DigitSegments[c.unicode() - '0'];
    // Upper-casing lets lower-case letters share the shapes, so 'b' and 'B' both light c, d, e, f
    // and g.
    switch (c.toUpper().unicode()) {
    case '-': return G;
    case '_': return D;
    case 'A': return A | B | C | E | F | G;
    case 'B': return C | D | E | F | G;
    case 'C': return A | D | E | F;
    case 'D': return B | C | D | E | G;
    case 'E': return A | D | E | F | G;
    case 'F': return A | E | F | G;
    case 'H': return B | C | E | F | G;
    case 'L': return D | E | F;
    case 'P': return A | B | E | F | G;
    // A space or any other character lights nothing, so its cell shows only off-coloured bars.
    default: return 0;
    }
}

QString TKvDigit::shownText() const
{
    const QString tail = m_value.right(m_digits);
    // With 4 digits, "12" becomes "  12" and "123456" becomes "3456".
    return QString(m_digits - tail.size(), QLatin1Char(' ')) + tail;
}

QSize TKvDigit::sizeHint() const
{
    // Each cell is 22 px wide, plus 2 px of border on each side: 3 digits give 70 x 40.
    return {CellWidth * m_digits + 4, CellHeight + 4};
}

QSize TKvDigit::minimumSizeHint() const
{
    return sizeHint();
}

void TKvDigit::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), m_backColor);
    const QString text = shownText();
    // Cells share the real width, so a widget wider than its hint stretches every cell evenly.
    const qreal cellW = (width() - 4) / qreal(m_digits);
    const qreal cellH = height() - 4;
    for (int i = 0; i < m_digits; ++i)
        paintCell(p, QRectF(2 + i * cellW, 2, cellW, cellH), segments(text[i]));
}

void TKvDigit::paintCell(QPainter &p, const QRectF &cell, quint8 lit) const
{
    // Slim hexagonal bars inside a margin; the face stays readable from about
    // 10 x 16 pixels upwards.
    const qreal m = qMax<qreal>(2, cell.width() * 0.14);
    const QRectF r = cell.adjusted(m, m, -m, -m);
    // A 22 x 36 cell gives m = 3.08, r = 15.84 x 29.84, t = max(2, 2.85) = 2.85 and h = 1.43. gap
    // is then max(0.5, 0.43) = 0.5.
    const qreal t = qMax<qreal>(2, qMin(r.width(), r.height()) * 0.18); // bar thickness
    const qreal h = t / 2;
    const qreal gap = qMax<qreal>(0.5, t * 0.15);
    const qreal left = r.left(), right = r.right(), top = r.top(), bottom = r.bottom();
    const qreal mid = r.center().y();

    // Each bar is a hexagon pointed at both ends and centred on its line. It is shortened by gap
    // at each end, so neighbouring bars stay apart where they meet.
    auto horizontal = [&](qreal y) {
        QPainterPath path;
        path.moveTo(left + gap, y);
        path.lineTo(left + gap + h, y - h);
        path.lineTo(right - gap - h, y - h);
        path.lineTo(right - gap, y);
        path.lineTo(right - gap - h, y + h);
        path.lineTo(left + gap + h, y + h);
        path.closeSubpath();
        return path;
    };
    auto vertical = [&](qreal x, qreal y0, qreal y1) {
        QPainterPath path;
        path.moveTo(x, y0 + gap);
        path.lineTo(x + h, y0 + gap + h);
        path.lineTo(x + h, y1 - gap - h);
        path.lineTo(x, y1 - gap);
        path.lineTo(x - h, y1 - gap - h);
        path.lineTo(x - h, y0 + gap + h);
        path.closeSubpath();
        return path;
    };

    // The array follows the bit order, so bars[s] is lit exactly when bit s of lit is set.
    const QPainterPath bars[7] = {
        horizontal(top + h),           // a
        vertical(right - h, top + h, mid),    // b
        vertical(right - h, mid, bottom - h), // c
        horizontal(bottom - h),        // d
        vertical(left + h, mid, bottom - h),  // e
        vertical(left + h, top + h, mid),     // f
        horizontal(mid),               // g
    };
    p.setPen(Qt::NoPen);
    for (int s = 0; s < 7; ++s) {
        // Every bar is drawn; unlit ones take the off colour, so the dim unlit segments stay
        // visible.
        p.setBrush((lit >> s) & 1 ? m_onColor : m_offColor);
        p.drawPath(bars[s]);
    }
}
