#pragma once

#include "prompts.h"

#include <QHash>

class QWidget;

// Real message boxes and file dialogs, parented to the main window.
class WidgetPrompts : public Prompts {
public:
    explicit WidgetPrompts(QWidget *parent)
        : m_parent(parent)
    {
    }

    void information(const QString &text, const QString &title = QString()) override;
    void warning(const QString &text, const QString &title = QString()) override;
    void error(const QString &text, const QString &title = QString()) override;
    bool confirm(const QString &text, const QString &title = QString()) override;
    QString openFileName(const QString &title, const QString &filter, const QString &folder) override;
    QString saveFileName(const QString &title, const QString &filter, const QString &folder,
                         const QString &suggestedName) override;

    // "Desc(*.a)|*.a|Other(*.b)|*.b" -> "Desc(*.a);;Other(*.b)"
    static QString qtFilter(const QString &filter);

private:
    // Each file dialog (told apart by kind, title and filter) starts in the
    // folder it was last used in, and in the caller's folder the first time.
    QString startFolder(const QString &key, const QString &fallback) const;
    void remember(const QString &key, const QString &chosen);

    QWidget *m_parent;
    QHash<QString, QString> m_lastFolder;
};
