#pragma once

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

// Protocol traces, off by default: QT_LOGGING_RULES="matrix.link.trace.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcLinkTrace)

namespace Trace {

// F1: a 13-byte frame with its parameter words bracketed.
QString frameDump(const QString &title, const quint8 *frame, int rc);
// F2: bytes received from the serial port.
QString serialDump(const QByteArray &bytes);
// F3: bytes received over TCP, each with its character.
QString lanDump(const QByteArray &bytes);
// F4: a data frame; the prefix names the transfer step.
QString dataFrameDump(const QString &title, const QString &prefix, const QByteArray &bytes);

// A 32-byte network-module frame, field by field.
QString moduleFrameDump(const QString &title, const quint8 *frame);

} // namespace Trace
