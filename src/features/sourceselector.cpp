/*
 * Builds a row of source buttons, previous and next buttons and a digit label, and routes every
 * click through one clicked signal that carries the sender. m_buttons is indexed by source number,
 * so slot 0 is filled only when the A button exists. select and shown keep the checked button and
 * the label's text in step.
 */
#include "sourceselector.h"

#include "settingspagekit.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using namespace SettingsPageKit;

namespace {
constexpr int ButtonSize = 40;
constexpr int DisplayWidth = 48;
constexpr int DisplayHeight = 56;
} // namespace

SourceSelector::SourceSelector(const QString &caption, const QString &prefix, const QString &displayName,
                               int previousTag, bool withA, QWidget *parent)
    : QGroupBox(caption, parent)
{
    auto *row = new QHBoxLayout(this);
    auto *group = new QButtonGroup(this);
    auto make = [&](const QString &text, const QString &name, int tag) {
        auto *b = tagged(new QToolButton, name, tag);
        b->setText(text);
        b->setFixedSize(ButtonSize, ButtonSize);
        row->addWidget(b);
        // All buttons share one signal, and a handler tells them apart by their Tag: the source
        // number, previousTag or previousTag + 1.
        connect(b, &QToolButton::clicked, this, [this, b] { emit clicked(b); });
        return b;
    };
    for (int n = withA ? 0 : 1; n <= Sources; ++n) {
        QToolButton *b = make(n == 0 ? QStringLiteral("A") : QString::number(n), prefix + QString::number(n), n);
        b->setCheckable(true);
        // A QButtonGroup is exclusive by default, so checking one source unchecks the others.
        // Previous and next stay outside the group and are not checkable.
        group->addButton(b);
        m_buttons[size_t(n)] = b;
    }
    row->addSpacing(12);
    m_previous = make(QStringLiteral("<"), prefix + QStringLiteral("Pre"), previousTag);
    m_next = make(QStringLiteral(">"), prefix + QStringLiteral("Nxt"), previousTag + 1);
    m_previous->setToolTip(QStringLiteral("Previous source"));
    m_next->setToolTip(QStringLiteral("Next source"));
    row->addSpacing(12);
    // Stand-in for the seven-segment digit display: a short digit text.
    m_display = named(new QLabel, displayName);
    m_display->setAlignment(Qt::AlignCenter);
    m_display->setFixedSize(DisplayWidth, DisplayHeight);
    m_display->setFrameShape(QFrame::Panel);
    m_display->setFrameShadow(QFrame::Sunken);
    QFont big = m_display->font();
    big.setPixelSize(40);
    big.setBold(true);
    m_display->setFont(big);
    m_display->setStyleSheet(QStringLiteral("background: black; color: #3f3;"));
    row->addWidget(m_display);
    row->addStretch(1);
}

QToolButton *SourceSelector::button(int n) const
{
    // Slot 0 is null when there is no A button, so button(0) then returns null as well.
    return n >= 0 && n <= Sources ? m_buttons[size_t(n)] : nullptr;
}

void SourceSelector::select(int n)
{
    QToolButton *b = button(n);
    if (!b)
        return;
    b->setChecked(true);
    m_display->setText(n == 0 ? QStringLiteral("A") : QString::number(n));
}

int SourceSelector::shown() const
{
    const QString text = m_display->text();
    if (text == QLatin1String("A"))
        return m_buttons[0] ? 0 : -1;
    bool ok = false;
    const int n = text.toInt(&ok);
    return ok && n >= 1 && n <= Sources ? n : -1;
}
