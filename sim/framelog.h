#pragma once

#include "simframe.h"
#include "streamdecoder.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QTime>
#include <functional>

// One frame the virtual matrix received, as the log keeps it.
struct LoggedFrame {
    qint64 ms = 0;       // since the virtual matrix was created
    QTime time;          // wall clock
    QString endpoint;    // "tcp 127.0.0.5:8000", "serial ttyVM0"
    StreamDecoder::Kind kind = StreamDecoder::Kind::Command;
    QByteArray bytes;    // as received
    SimFrame::Header header; // decoded fields of command and data frames
    // Chunk index inside a transfer, -1 outside. Block-read requests are logged
    // as Command frames with the chunk they ask for (chunk >= 0).
    int chunk = -1;
    QString note;        // what the device made of it: faults, refusals, results

    bool isFrame() const { return kind == StreamDecoder::Kind::Command || kind == StreamDecoder::Kind::Data; }
    bool is(quint8 group, quint8 command) const
    {
        return isFrame() && header.group == group && header.command == command;
    }
    // One line: time, endpoint, kind, decoded fields, all bytes in hex, note.
    QString toLine() const;
};

Q_DECLARE_METATYPE(LoggedFrame)

// Every frame received, in order. Tests query it; matrixsim prints it.
class FrameLog {
public:
    // Oldest entries go when a long session passes this many.
    static constexpr int MaxEntries = 200000;

    void append(const LoggedFrame &frame);
    void clear() { m_frames.clear(); }
    const QList<LoggedFrame> &frames() const { return m_frames; }
    int size() const { return int(m_frames.size()); }

    int count(quint8 group, quint8 command) const;
    int count(const std::function<bool(const LoggedFrame &)> &predicate) const;
    QList<LoggedFrame> matching(quint8 group, quint8 command) const;
    // The last command or data frame, or nullptr.
    const LoggedFrame *lastFrame() const;

private:
    QList<LoggedFrame> m_frames;
};
