/*
 * Implements the Prompts interface with modal Qt message boxes and file dialogs parented to the
 * stored widget, first turning the callers' pipe-separated filters into Qt's ";;" form.
 */
#include "widgetprompts.h"

#include "constants.h"

#include <QFileDialog>
#include <QMessageBox>

static QString titleOr(const QString &title)
{
    // An empty title falls back to Constants::ToolTitle, so every box carries a caption.
    return title.isEmpty() ? Constants::ToolTitle : title;
}

void WidgetPrompts::information(const QString &text, const QString &title)
{
    QMessageBox::information(m_parent, titleOr(title), text);
}

void WidgetPrompts::warning(const QString &text, const QString &title)
{
    QMessageBox::warning(m_parent, titleOr(title), text);
}

void WidgetPrompts::error(const QString &text, const QString &title)
{
    QMessageBox::critical(m_parent, titleOr(title), text);
}

bool WidgetPrompts::confirm(const QString &text, const QString &title)
{
    // No is the default button, and any answer other than Yes counts as a refusal.
    return QMessageBox::question(m_parent, titleOr(title), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
        == QMessageBox::Yes;
}

QString WidgetPrompts::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Reads description and pattern in pairs and drops a trailing unpaired part. Example:
    // "Text|*.txt" gives "Text (*.txt)", and an empty filter gives an empty string.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // Qt reads the patterns from the brackets of the description.
        if (!description.contains(QLatin1Char('(')))
            description += QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
        out << description;
    }
    return out.join(QStringLiteral(";;"));
}

QString WidgetPrompts::openFileName(const QString &title, const QString &filter, const QString &folder)
{
    return QFileDialog::getOpenFileName(m_parent, title, folder, qtFilter(filter));
}

QString WidgetPrompts::saveFileName(const QString &title, const QString &filter, const QString &folder,
                                    const QString &suggestedName)
{
    // The callers ask before overwriting, with their own words.
    const QString start = suggestedName.isEmpty() ? folder : folder + QLatin1Char('/') + suggestedName;
    // With a suggested name the dialog opens on folder/name, so the name is filled in; otherwise
    // it opens on the folder alone.
    return QFileDialog::getSaveFileName(m_parent, title, start, qtFilter(filter), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}
