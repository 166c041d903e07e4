#include "porttagpage.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

PortTagPage::PortTagPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tsPortTag"));
    auto *row = new QHBoxLayout(this);
    auto *inputs = new QFormLayout;
    auto *outputs = new QFormLayout;
    row->addLayout(inputs);
    row->addLayout(outputs);
    for (int i = 0; i < 8; ++i) {
        leInputTag[i] = new QLineEdit(this);
        leInputTag[i]->setObjectName(QStringLiteral("leInput%1Tag").arg(i + 1));
        leInputTag[i]->setProperty("tag", i + 1);
        leInputTag[i]->setReadOnly(true);
        leOutputTag[i] = new QLineEdit(this);
        leOutputTag[i]->setObjectName(QStringLiteral("leOutput%1Tag").arg(i + 1));
        leOutputTag[i]->setProperty("tag", 41 + i);
        leOutputTag[i]->setReadOnly(true);
        inputs->addRow(QStringLiteral("Input %1 Label").arg(i + 1), leInputTag[i]);
        outputs->addRow(QStringLiteral("Output %1 Label").arg(i + 1), leOutputTag[i]);
        // Ports 5-8 are not shown in this edition.
        if (i >= 4) {
            inputs->setRowVisible(leInputTag[i], false);
            outputs->setRowVisible(leOutputTag[i], false);
        }
    }
}

QString PortTagPage::label(bool input, int n) const
{
    if (n < 1 || n > 8)
        return {};
    return (input ? leInputTag : leOutputTag)[n - 1]->text();
}

void PortTagPage::setLabel(bool input, int n, const QString &text)
{
    if (n >= 1 && n <= 8)
        (input ? leInputTag : leOutputTag)[n - 1]->setText(text);
}

void PortTagPage::clear()
{
    for (int i = 0; i < 8; ++i) {
        leInputTag[i]->clear();
        leOutputTag[i]->clear();
    }
}
