/*
 * Declares a progress gauge whose look and range are Qt properties, so they can be read and
 * written by name through the meta-object system. Simple setters go through store, which repaints
 * only on a real change. Progress and the range pass validation, and refusals are routed through
 * refuse. text and barWidth expose the values that painting derives from the progress.
 */
#pragma once

#include <QColor>
#include <QWidget>

class Prompts;

// A horizontal bar that fills from the left with the progress, with an optional
// caption and percentage drawn over it, inverted where the bar covers it.
class TKvGauge : public QWidget {
    Q_OBJECT
public:
    // ol3D draws a two-colour bevel; olFLAT draws one rectangle in BorderColor.
    enum TKVOUTLINE { ol3D, olFLAT };
    // Registering the enums lets the enum properties travel as their names through the meta-object
    // system.
    Q_ENUM(TKVOUTLINE)
    enum TKVTXTALIGN { ttaLEFT, ttaCENTER, ttaRIGHT };
    Q_ENUM(TKVTXTALIGN)

    Q_PROPERTY(TKVOUTLINE OutLine READ OutLine WRITE setOutLine)
    Q_PROPERTY(bool Transparent READ Transparent WRITE setTransparent)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(TKVTXTALIGN TxtAlign READ TxtAlign WRITE setTxtAlign)
    Q_PROPERTY(bool ShowText READ ShowText WRITE setShowText)
    Q_PROPERTY(bool ShowPercent READ ShowPercent WRITE setShowPercent)
    Q_PROPERTY(int Progress READ Progress WRITE setProgress)
    Q_PROPERTY(QColor FrontColor READ FrontColor WRITE setFrontColor)
    Q_PROPERTY(QColor BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(QColor BorderColor READ BorderColor WRITE setBorderColor)
    Q_PROPERTY(QColor Frame3DTopColor READ Frame3DTopColor WRITE setFrame3DTopColor)
    Q_PROPERTY(QColor Frame3DBottomColor READ Frame3DBottomColor WRITE setFrame3DBottomColor)
    Q_PROPERTY(int MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE setMaxValue)

    static constexpr int DefaultWidth = 300;
    // These defaults serve both the constructor's initial size and sizeHint.
    static constexpr int DefaultHeight = 24;

    explicit TKvGauge(QWidget *parent = nullptr);

    // Refused values are reported here in a box titled "Error"; without prompts
    // a message box is shown.
    void setPrompts(Prompts *prompts) { m_prompts = prompts; }

    TKVOUTLINE OutLine() const { return m_outLine; }
    bool Transparent() const { return m_transparent; }
    QString Caption() const { return m_caption; }
    TKVTXTALIGN TxtAlign() const { return m_txtAlign; }
    bool ShowText() const { return m_showText; }
    bool ShowPercent() const { return m_showPercent; }
    int Progress() const { return m_progress; }
    QColor FrontColor() const { return m_frontColor; }
    QColor BackColor() const { return m_backColor; }
    QColor BorderColor() const { return m_borderColor; }
    QColor Frame3DTopColor() const { return m_frame3DTopColor; }
    QColor Frame3DBottomColor() const { return m_frame3DBottomColor; }
    int MinValue() const { return m_minValue; }
    int MaxValue() const { return m_maxValue; }

    void setOutLine(TKVOUTLINE v);
    void setTransparent(bool v);
    void setCaption(const QString &v);
    void setTxtAlign(TKVTXTALIGN v);
    void setShowText(bool v);
    void setShowPercent(bool v);
    void setProgress(int v);
    void setFrontColor(const QColor &v);
    void setBackColor(const QColor &v);
    void setBorderColor(const QColor &v);
    void setFrame3DTopColor(const QColor &v);
    void setFrame3DBottomColor(const QColor &v);
    void setMinValue(int v);
    void setMaxValue(int v);

    // The text drawn over the bar ("" when none), and the width of the bar for
    // an inner width w.
    QString text() const;
    int barWidth(int innerWidth) const;

    // The hint stays at the default size whatever the caption or font.
    QSize sizeHint() const override { return {DefaultWidth, DefaultHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refuse(const QString &message);
    template<typename T>
    void store(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        update();
    }

    // Null until setPrompts is called; refuse falls back to a message box while it is null.
    Prompts *m_prompts = nullptr;
    TKVOUTLINE m_outLine = olFLAT;
    bool m_transparent = false;
    QString m_caption = QStringLiteral("Kavrel Component");
    TKVTXTALIGN m_txtAlign = ttaCENTER;
    bool m_showText = true;
    bool m_showPercent = true;
    // Starts at the default minimum, inside the default 0..100 range.
    int m_progress = 0;
    QColor m_frontColor = Qt::black;
    QColor m_backColor = Qt::white;
    QColor m_borderColor = Qt::black;
    // Left unset here; the constructor fills it from the palette's shadow colour.
    QColor m_frame3DTopColor;
    QColor m_frame3DBottomColor = Qt::white;
    // The range setters keep MinValue strictly below MaxValue, both at least 0.
    int m_minValue = 0;
    int m_maxValue = 100;
};
