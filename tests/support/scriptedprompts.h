#pragma once

#include "prompts.h"

#include <QQueue>
#include <QStringList>

// Prompts for tests: records every message and answers questions and file
// choices from queues the test fills. An unexpected question fails loudly.
class ScriptedPrompts : public Prompts {
public:
    struct Shown {
        QString kind; // "information", "warning", "error", "confirm"
        QString text;
        QString title;
    };

    void information(const QString &text, const QString &title = QString()) override;
    void warning(const QString &text, const QString &title = QString()) override;
    void error(const QString &text, const QString &title = QString()) override;
    bool confirm(const QString &text, const QString &title = QString()) override;
    QString openFileName(const QString &title, const QString &filter, const QString &folder) override;
    QString saveFileName(const QString &title, const QString &filter, const QString &folder,
                         const QString &suggestedName) override;

    QList<Shown> shown;          // every box, in order
    QQueue<bool> answers;        // answers to confirm(); empty queue answers No
    QQueue<QString> openNames;   // answers to openFileName(); empty queue cancels
    QQueue<QString> saveNames;   // answers to saveFileName(); empty queue cancels
    QStringList fileTitles;      // titles of the file dialogs asked for
    int unexpectedQuestions = 0; // confirm() calls with an empty answer queue

    QStringList texts() const;
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
    void clear();
};
