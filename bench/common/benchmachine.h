#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QThread>

#include <algorithm>

// How often this machine oversleeps a 1 ms sleep by more than 10 ms: such
// stalls land in single chunks and raise a mean over its median. Printed
// beside serial figures so that a busy machine shows as one.
inline QString sleepJitter(int runMs = 3000)
{
    QElapsedTimer run;
    run.start();
    int sleeps = 0, stalls = 0;
    qint64 worst = 0;
    while (run.elapsed() < runMs) {
        QElapsedTimer one;
        one.start();
        QThread::msleep(1);
        const qint64 ns = one.nsecsElapsed();
        worst = std::max(worst, ns);
        stalls += ns > 10'000'000;
        ++sleeps;
    }
    return QStringLiteral("%1 of %2 sleeps of 1 ms took over 10 ms in %3 s, the longest %4 ms")
        .arg(stalls)
        .arg(sleeps)
        .arg(runMs / 1000)
        .arg(worst / 1e6, 0, 'f', 1);
}
