#pragma once

#include "fakeshell.h"
#include "virtualmatrix.h"

#include <QHostAddress>
#include <QStringList>

// A settings page's surroundings in a test: the virtual matrix on a loopback
// address, a window stand-in connected to it with the matrix known to be on.
class SimBench {
public:
    explicit SimBench(const QString &address);

    bool ready() const { return m_ready; }
    QString error() const { return m_error; }

    // The command frames the matrix received since the last clear, as
    // "04/07 FF00 FB00 FF00 0000" (group/command, then p1-p4).
    QStringList sent();
    // The same, with the link's repeats of a frame (retries) counted once.
    QStringList sentOnce();
    // Only those of one group/command, e.g. "04/07".
    QStringList sent(const QString &code);
    void clear() { sim.frameLog().clear(); }

    VirtualMatrix sim;
    FakeShell shell;
    SimSettings &held() { return sim.model().settings; }

private:
    bool m_ready = false;
    QString m_error;
};

// "04/07 FF00 FB00 FF00 0000" from numbers, for expected values.
QString frameText(quint8 group, quint8 command, quint16 p1 = 0, quint16 p2 = 0, quint16 p3 = 0, quint16 p4 = 0);
