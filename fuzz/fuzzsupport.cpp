/*
 * Shared setup for the fuzz targets: quietMessages and needApp prepare the process once, broken
 * reports a failed FUZZ_PROMISE and aborts, and Input::bytes reads a clamped slice.
 */
#include "fuzzsupport.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace Fuzz {

// Fatal messages still print and abort; all others vanish.
static void dropMessage(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "fatal: %s\n", qPrintable(text));
        std::abort();
    }
}

void quietMessages()
{
    // The lambda runs once per process; a nonzero MATRIX_FUZZ_VERBOSE keeps Qt's own handler.
    static const bool done = [] {
        if (qEnvironmentVariableIntValue("MATRIX_FUZZ_VERBOSE") == 0)
            qInstallMessageHandler(dropMessage);
        return true;
    }();
    Q_UNUSED(done);
}

void needApp()
{
    quietMessages();
    if (QCoreApplication::instance())
        return;
    // Static storage, because QCoreApplication keeps argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

void broken(const char *condition, const char *file, int line, const QString &detail)
{
    std::fprintf(stderr, "broken promise at %s:%d: %s\n  %s\n", file, line, condition, qPrintable(detail));
    std::fflush(stderr);
    std::abort();
}

QByteArray Input::bytes(qsizetype n)
{
    // A negative n takes nothing, and an n past the end takes the rest: with 10 bytes left, 1023
    // gives 10.
    const size_t take = std::min(size_t(std::max<qsizetype>(n, 0)), m_size - m_pos);
    const QByteArray out(reinterpret_cast<const char *>(m_data + m_pos), qsizetype(take));
    m_pos += take;
    return out;
}

} // namespace Fuzz
