#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class Prompts;

// A tool window beside the main window that shows the protocol trace (the
// logging category matrix.link.trace) while it is switched on, for support
// cases: every frame sent and received, with the link's own remarks.
class LinkTraceWindow : public QWidget {
    Q_OBJECT
public:
    explicit LinkTraceWindow(Prompts &prompts, QWidget *parent = nullptr);
    ~LinkTraceWindow() override;

    // Turns the category's debug level on (and shows the window) or restores
    // it as it was (and hides the window).
    void setCapturing(bool on);
    bool capturing() const { return m_capturing; }
    QString text() const;
    void append(const QString &text);

signals:
    void capturingChanged(bool on);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void save();

    Prompts &m_prompts;
    QPlainTextEdit *mmoLinkTrace;
    bool m_capturing = false;
    bool m_placed = false;
};
