/*
 * Restricts typing in the spin box. keyPressEvent refuses non-digits and a fourth digit. validate
 * lets an over-range three-digit value stand as Intermediate. keyReleaseEvent then turns that
 * value into 100, and an emptied box into 0.
 */
#include "borderspinedit.h"

#include <QKeyEvent>
#include <QLineEdit>

BorderSpinEdit::BorderSpinEdit(QWidget *parent)
    : QSpinBox(parent)
{
    setRange(0, Max);
}

QValidator::State BorderSpinEdit::validate(QString &input, int &) const
{
    if (input.isEmpty())
        return QValidator::Intermediate;
    if (input.size() > MaxDigits)
        return QValidator::Invalid;
    for (QChar c : input)
        if (!c.isDigit())
            return QValidator::Invalid;
    // Above 100 may be typed; the key release brings it down to 100.
    return input.toInt() <= Max ? QValidator::Acceptable : QValidator::Intermediate;
}

void BorderSpinEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    // Only a single printable character counts as typing; arrows, Backspace and other keys go
    // straight to QSpinBox.
    const bool typed = text.size() == 1 && text[0].isPrint();
    if (typed) {
        // Digits only, and no fourth one unless it replaces a selection.
        if (!text[0].isDigit()
            || (lineEdit()->text().size() >= MaxDigits && !lineEdit()->hasSelectedText())) {
            event->accept();
            return;
        }
    }
    QSpinBox::keyPressEvent(event);
}

void BorderSpinEdit::keyReleaseEvent(QKeyEvent *event)
{
    // The base handler runs first, so the text checked is the one the key produced. Example:
    // typing "150" shows "150" until release, then "100".
    QSpinBox::keyReleaseEvent(event);
    QLineEdit *edit = lineEdit();
    if (edit->text().isEmpty()) {
        edit->setText(QStringLiteral("0"));
        edit->setCursorPosition(1);
    } else if (edit->text().size() >= MaxDigits && edit->text().toInt() > Max) {
        edit->setText(QString::number(Max));
        edit->setCursorPosition(edit->text().size());
    }
}
