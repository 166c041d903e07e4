#pragma once

#include <QSpinBox>

// A video-wall border box, 0-100, typed as at most three digits. A typed value
// above 100 stays visible until the key is released, then becomes 100; an
// emptied box becomes 0.
class BorderSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    static constexpr int Max = 100;
    static constexpr int MaxDigits = 3;

    explicit BorderSpinEdit(QWidget *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
};
