#pragma once

#include "commandchannel.h"
#include "kvcomcontrol.h"
#include "linkevents.h"

#include <QStringList>
#include <QTextStream>

// One command-line run against a matrix: the connection options, the link,
// and the status text of the last failure, exactly as the window would show it.
class CliSession : public CommandChannel, public LinkEventSink {
public:
    CliSession();
    ~CliSession() override;

    // Takes --serial PORT, --baud RATE, --tcp HOST[:PORT] and --trace out of
    // args. False with a message when they are wrong or missing.
    bool takeConnectionOptions(QStringList &args, QString *error);
    bool hasConnection() const { return m_hasConnection; }

    // Opens the link; false with the status text (and the transport's reason).
    bool open();

    ReplyRecord SendCommand(const QString &progress, quint8 group, quint8 command, quint16 p1 = 0,
                            quint16 p2 = 0, quint16 p3 = 0, quint16 p4 = 0) override;
    ReplyRecord SendPoweredCommand(const QString &progress, quint8 group, quint8 command, quint16 p1 = 0,
                                   quint16 p2 = 0, quint16 p3 = 0, quint16 p4 = 0) override;
    using CommandChannel::SendCommand;
    using CommandChannel::SendPoweredCommand;

    void linkEvent(const LinkEvent &event) override;
    bool wantsTrace() const override { return m_trace; }

    TKvCOMControl &link() { return *m_link; }
    LinkFlags &flags() { return m_flags; }
    bool powerOn = false; // known power state; SendPoweredCommand refuses while false
    // The feature commands need the matrix on, as the pages do: reads the power
    // state; false (with the reason on stderr) when it is off or did not answer.
    bool requirePower();

    // The last failure as the status panel would show it, with the reason
    // when the transport gave one: "Connect 127.0.0.1 failed (Connection Failed)".
    QString failureText() const;
    // Prints the failure to stderr and returns the exit status for it.
    int fail(const QString &fallback = QString());

    QTextStream out;
    QTextStream err;

private:
    LinkFlags m_flags;
    TKvCOMControl *m_link;
    bool m_hasConnection = false;
    bool m_trace = false;
    QString m_status;
    QString m_reason;
};
