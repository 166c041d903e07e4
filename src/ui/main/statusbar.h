#pragma once

#include <QWidget>

class QLabel;
class StatusPanel;

// The window's status bar `sb`: connection (185 px), status (420 px, drawn by
// the window itself, may blink), message (280 px), clock (135 px, centred), and
// a last panel that is never written.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int PanelCount = 5;

    explicit StatusBar(QWidget *parent = nullptr);

    QString text(int panel) const;
    // Sets the text of panel 1, 3, 4 or 5 and repaints at once; the same text
    // again changes nothing.
    void setPanelText(int panel, const QString &text);
    // Writes the status panel (2) with the colour phase and repaints at once.
    void setStatus(const QString &text, bool normalPhase, bool quiet);
    bool statusPhase() const;
    void setStatusToolTip(const QString &tip);

    // Repaints of the panels so far (the status panel counts its own).
    int repaintCount(int panel) const;
    // Where panel 1-5 sits in the bar; empty when it has no room.
    QRect panelRect(int panel) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutPanels();

    QWidget *m_widgets[PanelCount] = {};
    QLabel *m_panels[PanelCount] = {};
    StatusPanel *m_status = nullptr;
    int m_repaints[PanelCount] = {};
};

// The owner-drawn status panel: button face with black text, or in the blink
// phase pure red with white text; always plain while the window is quiet.
class StatusPanel : public QWidget {
    Q_OBJECT
public:
    explicit StatusPanel(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void set(const QString &text, bool normalPhase, bool quiet);
    bool normalPhase() const { return m_phase; }
    // Colours as drawn now (for tests and screenshots).
    QColor backgroundColour() const;
    QColor textColour() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    bool m_phase = true;
    bool m_quiet = false;
};
