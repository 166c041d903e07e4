#pragma once

#include <QString>

// The exit status every command gives: done, failed (the reason on standard
// error), or a usage error.
constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// The tool's texts end their lines with CR LF, as the window's panes want; a
// terminal or a pipe wants LF.
inline QString plain(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
