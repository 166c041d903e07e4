#pragma once

#include <QLineEdit>

// One part of a dotted address: at most three digits, nothing but digits and
// backspace typed; on leaving it an empty text becomes "0", a value above 254
// "255" and 0 or less "0", and any other value stays as typed.
class ByteField : public QLineEdit {
    Q_OBJECT
public:
    explicit ByteField(const QString &name, QWidget *parent = nullptr);

    // The leave-field rule, also run by the dialogs before they take the text.
    void normalise();

    // Three digits wide in whatever font the dialog has.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void focusOutEvent(QFocusEvent *event) override;
};
