#pragma once

#include <QGroupBox>
#include <array>

class QLabel;
class QToolButton;

// A source group of the multi-view and video-wall pages: numbered two-state
// buttons (one down at a time), previous and next, and a display of the
// current source's number.
class SourceSelector : public QGroupBox {
    Q_OBJECT
public:
    static constexpr int Sources = 4;

    // prefix names the buttons (prefix + n, prefix + "Pre", prefix + "Nxt");
    // withA adds button 0 "A" before the numbered ones.
    SourceSelector(const QString &caption, const QString &prefix, const QString &displayName, int previousTag,
                   bool withA, QWidget *parent = nullptr);

    // Button n (0 "A" when there is one, 1..4); null for any other n.
    QToolButton *button(int n) const;
    QToolButton *previous() const { return m_previous; }
    QToolButton *next() const { return m_next; }
    QLabel *display() const { return m_display; }

    // Presses button n and shows its number ("A" for 0).
    void select(int n);
    // The number the display shows: 1..4, 0 for "A", -1 for anything else.
    int shown() const;
    // The source before or after n within 1..4, wrapping around.
    static int before(int n) { return n <= 1 ? Sources : n - 1; }
    static int after(int n) { return n >= Sources ? 1 : n + 1; }

signals:
    // A source, previous or next button was clicked.
    void clicked(QToolButton *sender);

private:
    std::array<QToolButton *, Sources + 1> m_buttons{};
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QLabel *m_display = nullptr;
};
