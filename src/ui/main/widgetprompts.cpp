#include "widgetprompts.h"

#include "constants.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

static QString titleOr(const QString &title)
{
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
    return QMessageBox::question(m_parent, titleOr(title), text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No)
        == QMessageBox::Yes;
}

QString WidgetPrompts::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // Qt reads the patterns from the brackets of the description.
        if (!description.contains(QLatin1Char('(')))
            description += QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
        out << description;
    }
    return out.join(QStringLiteral(";;"));
}

QString WidgetPrompts::startFolder(const QString &key, const QString &fallback) const
{
    const QString last = m_lastFolder.value(key);
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : fallback;
}

void WidgetPrompts::remember(const QString &key, const QString &chosen)
{
    if (!chosen.isEmpty())
        m_lastFolder.insert(key, QFileInfo(chosen).absolutePath());
}

QString WidgetPrompts::openFileName(const QString &title, const QString &filter, const QString &folder)
{
    const QString key = QStringLiteral("open|") + title + QLatin1Char('|') + filter;
    const QString name = QFileDialog::getOpenFileName(m_parent, title, startFolder(key, folder), qtFilter(filter));
    remember(key, name);
    return name;
}

QString WidgetPrompts::saveFileName(const QString &title, const QString &filter, const QString &folder,
                                    const QString &suggestedName)
{
    const QString key = QStringLiteral("save|") + title + QLatin1Char('|') + filter;
    const QString base = startFolder(key, folder);
    // The callers ask before overwriting, with their own words.
    const QString start = suggestedName.isEmpty() ? base : QDir(base).filePath(suggestedName);
    const QString name = QFileDialog::getSaveFileName(m_parent, title, start, qtFilter(filter), nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    remember(key, name);
    return name;
}
