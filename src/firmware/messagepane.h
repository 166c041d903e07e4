#pragma once

#include <QString>
#include <QStringList>

// A page's message pane as the long procedures see it: lines are appended. A line
// may hold "\r\n" breaks; each piece shows as a line of its own.
class MessagePane {
public:
    virtual ~MessagePane() = default;
    virtual void addLine(const QString &line) = 0;
};

// A pane that keeps its lines, for tests and the command line.
class StringListPane : public MessagePane {
public:
    void addLine(const QString &line) override
    {
        lines << line.split(QStringLiteral("\r\n"));
    }
    QStringList lines;
};
