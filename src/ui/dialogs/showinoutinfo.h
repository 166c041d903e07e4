#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;

// The routing information hint `TfrmShowInOutInfo`: a borderless window that
// stays on top and lists every port with its label. It sizes itself to its
// lines; a click anywhere on it closes it.
class TfrmShowInOutInfo : public QWidget {
    Q_OBJECT
public:
    static constexpr int Margin = 10;

    explicit TfrmShowInOutInfo(QWidget *parent = nullptr);

    // One line per port; the window takes the widest line + 10 px and the sum
    // of the line heights + 10 px.
    void setLines(const QStringList &lines);
    QStringList lines() const { return m_lines; }
    // The lines joined by CR LF, as the hint holds them.
    QString text() const;

    QLabel *lblInfo = nullptr;

protected:
    void mousePressEvent(class QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fit();

    QStringList m_lines;
};
