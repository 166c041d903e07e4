/*
 * Implements the recording prompts. Every message box call appends a Shown entry with its kind.
 * confirm() and the two file dialogs take their answers off queues the test filled beforehand.
 * clear() resets the record and the counter but leaves any queued answers in place.
 */
#include "scriptedprompts.h"

void ScriptedPrompts::information(const QString &text, const QString &title)
{
    shown.append({QStringLiteral("information"), text, title});
}

void ScriptedPrompts::warning(const QString &text, const QString &title)
{
    shown.append({QStringLiteral("warning"), text, title});
}

void ScriptedPrompts::error(const QString &text, const QString &title)
{
    shown.append({QStringLiteral("error"), text, title});
}

bool ScriptedPrompts::confirm(const QString &text, const QString &title)
{
    shown.append({QStringLiteral("confirm"), text, title});
    // With no queued answer, confirm() counts the question as unexpected and answers false, so a
    // test can check that unexpectedQuestions stayed 0.
    if (answers.isEmpty()) {
        ++unexpectedQuestions;
        return false;
    }
    return answers.dequeue();
}

QString ScriptedPrompts::openFileName(const QString &title, const QString &, const QString &)
{
    fileTitles << title;
    // The title is recorded even when an empty queue makes the dialog return an empty string as a
    // cancel.
    return openNames.isEmpty() ? QString() : openNames.dequeue();
}

QString ScriptedPrompts::saveFileName(const QString &title, const QString &, const QString &,
                                      const QString &)
{
    fileTitles << title;
    return saveNames.isEmpty() ? QString() : saveNames.dequeue();
}

QStringList ScriptedPrompts::texts() const
{
    QStringList out;
    for (const Shown &s : shown)
        out << s.text;
    return out;
}

void ScriptedPrompts::clear()
{
    shown.clear();
    fileTitles.clear();
    unexpectedQuestions = 0;
}
