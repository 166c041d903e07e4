#pragma once

#include <QString>

// Every message box and file choice of the tool goes through this interface: the
// window shows real dialogs, tests script the answers, the command line answers
// from its options.
class Prompts {
public:
    virtual ~Prompts() = default;

    virtual void information(const QString &text, const QString &title = QString()) = 0;
    virtual void warning(const QString &text, const QString &title = QString()) = 0;
    virtual void error(const QString &text, const QString &title = QString()) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool confirm(const QString &text, const QString &title = QString()) = 0;

    // File choices. The filter is written as "Description(*.ext)|*.ext|..."; an
    // empty result means the user cancelled.
    virtual QString openFileName(const QString &title, const QString &filter,
                                 const QString &folder) = 0;
    virtual QString saveFileName(const QString &title, const QString &filter,
                                 const QString &folder, const QString &suggestedName) = 0;
};
