/*
 * Paints the connection lamp and the power button icons as fresh antialiased pixmaps of the
 * requested size on a transparent background. The lamp is green or grey; the power symbol is
 * green, red or grey, with a question mark when the state is undetermined.
 */
#include "glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace Glyphs {

QPixmap lamp(bool connected, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor core = connected ? QColor(40, 200, 60) : QColor(150, 150, 150);
    // Centring the gradient at 35% of the size puts the highlight to the upper left; at size 28
    // the centre is (9.8, 9.8) and the radius 16.8.
    QRadialGradient g(size * 0.35, size * 0.35, size * 0.6);
    g.setColorAt(0, core.lighter(170));
    g.setColorAt(1, core.darker(130));
    p.setBrush(g);
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.drawEllipse(QRectF(2, 2, size - 4, size - 4));
    return pm;
}

QPixmap power(Power state, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QColor c;
    switch (state) {
    case Power::On:
        c = QColor(30, 170, 50);
        break;
    case Power::Off:
        c = QColor(200, 40, 40);
        break;
    case Power::Undetermined:
        c = QColor(140, 140, 140);
        break;
    }
    const qreal m = size * 0.18;
    const QRectF ring(m, m, size - 2 * m, size - 2 * m);
    QPen pen(c, size * 0.09, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // The familiar power symbol: an open ring with a bar through its gap.
    p.drawArc(ring, 120 * 16, 300 * 16);
    p.drawLine(QPointF(size / 2.0, size * 0.1), QPointF(size / 2.0, size * 0.48));
    if (state == Power::Undetermined) {
        QFont f;
        f.setPixelSize(int(size * 0.28));
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(0, size * 0.5, size, size * 0.4), Qt::AlignCenter, QStringLiteral("?"));
    }
    return pm;
}

} // namespace Glyphs
