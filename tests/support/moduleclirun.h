#pragma once

#include "clisession.h"
#include "cmd_module.h"

#include <QStringList>
#include <functional>

// matrixcli's search and module commands run in this process, so that the
// virtual matrices of the test answer meanwhile and the time limits are the
// test's. Header only: a test that includes it links matrix_cli itself.
struct CliRun {
    int code = -1;
    QString out;
    QString err;
};

// argv as after the program name; setup sees the session before the command
// runs (a test's own UDP addresses, say).
inline CliRun runModuleCli(const QStringList &argv, const std::function<void(CliSession &)> &setup = {})
{
    CliRun r;
    CliSession s;
    if (setup)
        setup(s);
    s.out.setString(&r.out);
    s.err.setString(&r.err);
    QStringList args = argv;
    QString error;
    if (!s.takeConnectionOptions(args, &error)) {
        r.err = error;
        r.code = 2;
        return r;
    }
    const QString command = args.takeFirst();
    r.code = command == QLatin1String("search") ? runSearch(s, args) : runModule(s, args);
    s.out.flush();
    s.err.flush();
    return r;
}
