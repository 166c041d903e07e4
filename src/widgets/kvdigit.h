#pragma once

#include <QColor>
#include <QWidget>

// A seven-segment display: shows a short text of digits (and a few letters)
// as lit segments on a dark face, one cell per character, right-aligned.
class TKvDigit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Value READ Value WRITE setValue)
    Q_PROPERTY(int Digits READ Digits WRITE setDigits)
    Q_PROPERTY(QColor OnColor READ OnColor WRITE setOnColor)
    Q_PROPERTY(QColor OffColor READ OffColor WRITE setOffColor)
    Q_PROPERTY(QColor BackColor READ BackColor WRITE setBackColor)
public:
    static constexpr int MaxDigits = 8;

    explicit TKvDigit(QWidget *parent = nullptr);

    QString Value() const { return m_value; }
    int Digits() const { return m_digits; }
    QColor OnColor() const { return m_onColor; }
    QColor OffColor() const { return m_offColor; }
    QColor BackColor() const { return m_backColor; }

    // A text longer than the cells shows its last characters.
    void setValue(const QString &value);
    void setValue(int value) { setValue(QString::number(value)); }
    // 1 to MaxDigits cells.
    void setDigits(int digits);
    void setOnColor(const QColor &c);
    void setOffColor(const QColor &c);
    void setBackColor(const QColor &c);

    // The lit segments of a character, bit 0 = a (top) ... bit 6 = g (middle);
    // 0 for a blank or a character the display cannot draw.
    static quint8 segments(QChar c);
    // The characters shown, one per cell (blanks where the value is shorter).
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintCell(class QPainter &p, const QRectF &cell, quint8 lit) const;

    QString m_value;
    int m_digits = 1;
    QColor m_onColor{255, 32, 32};
    QColor m_offColor{64, 0, 0};
    QColor m_backColor{Qt::black};
};
