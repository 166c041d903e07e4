#pragma once

#include "commands.h"
#include "frame.h"

#include <QString>

// Where procedures send their commands: the window (under its busy interlock,
// connecting on demand) or the command line.
class CommandChannel {
public:
    virtual ~CommandChannel() = default;

    virtual ReplyRecord SendCommand(const QString &progress, quint8 group, quint8 command, quint16 p1 = 0,
                                    quint16 p2 = 0, quint16 p3 = 0, quint16 p4 = 0) = 0;
    // Refused while the matrix is known to be off.
    virtual ReplyRecord SendPoweredCommand(const QString &progress, quint8 group, quint8 command,
                                           quint16 p1 = 0, quint16 p2 = 0, quint16 p3 = 0,
                                           quint16 p4 = 0) = 0;

    ReplyRecord SendCommand(const QString &progress, CommandCode code, quint16 p1 = 0, quint16 p2 = 0,
                            quint16 p3 = 0, quint16 p4 = 0)
    {
        return SendCommand(progress, code.group, code.command, p1, p2, p3, p4);
    }
    ReplyRecord SendPoweredCommand(const QString &progress, CommandCode code, quint16 p1 = 0,
                                   quint16 p2 = 0, quint16 p3 = 0, quint16 p4 = 0)
    {
        return SendPoweredCommand(progress, code.group, code.command, p1, p2, p3, p4);
    }
};
