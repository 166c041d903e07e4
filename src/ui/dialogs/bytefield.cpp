/*
 * A line edit for one byte of a dotted address. Its validator accepts up to three digits, and
 * TextUtil::clampByteText turns the text into its final form when focus leaves the field or when a
 * dialog calls normalise.
 */
#include "bytefield.h"

#include "textutil.h"

#include <QRegularExpressionValidator>

ByteField::ByteField(const QString &name, QWidget *parent)
    : QLineEdit(parent)
{
    setObjectName(name);
    setMaxLength(3);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this));
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ByteField::sizeHint() const
{
    const QSize base = QLineEdit::sizeHint();
    // The width is the advance of "0000" in the current font plus 14 pixels; the height stays the
    // line edit's own.
    return {fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 14, base.height()};
}

void ByteField::normalise()
{
    const QString normal = TextUtil::clampByteText(text());
    // The text is replaced only when clamping changed it, so a valid entry keeps its cursor and
    // edit state.
    if (normal != text())
        setText(normal);
}

void ByteField::focusOutEvent(QFocusEvent *event)
{
    normalise();
    QLineEdit::focusOutEvent(event);
}
