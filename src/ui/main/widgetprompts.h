#pragma once

#include "prompts.h"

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
    QWidget *m_parent;
};
