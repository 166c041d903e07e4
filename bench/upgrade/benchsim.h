#pragma once

#include "virtualmatrix.h"

#include <QSemaphore>
#include <QThread>
#include <functional>

// The virtual matrix in a thread of its own, as a real device is a separate
// machine: its line pacing does not wait for the tool's event loop. call()
// runs a function in its thread and waits for it.
class BenchSim : public QThread {
public:
    // serial: a paced pseudo-terminal line at baud; otherwise TCP on address.
    BenchSim(bool serial, int baud, const QString &address) : m_serial(serial), m_baud(baud), m_address(address) {}
    ~BenchSim() override
    {
        quit();
        wait();
    }

    // Starts the thread; the serial line's path or the TCP address, or empty with error.
    QString begin(QString *error)
    {
        start();
        m_ready.acquire();
        *error = m_error;
        return m_error.isEmpty() ? m_endpoint : QString();
    }

    void call(const std::function<void(VirtualMatrix &)> &f)
    {
        QMetaObject::invokeMethod(m_sim, [this, &f] { f(*m_sim); }, Qt::BlockingQueuedConnection);
    }

protected:
    void run() override
    {
        VirtualMatrix sim;
        m_sim = &sim;
        if (m_serial) {
            m_endpoint = sim.openSerialLine(QStringLiteral("ttyVMbenchupgrade"));
            sim.setBaud(m_baud);
        } else if (sim.listenTcp(QHostAddress(m_address))) {
            m_endpoint = m_address;
        }
        if (m_endpoint.isEmpty())
            m_error = sim.errorString();
        m_ready.release();
        if (m_error.isEmpty())
            exec();
        m_sim = nullptr;
    }

private:
    bool m_serial;
    int m_baud;
    QString m_address;
    QSemaphore m_ready;
    QString m_endpoint;
    QString m_error;
    VirtualMatrix *m_sim = nullptr;
};

// The part the virtual matrix last received for a board (main board:
// erase-first form, part 1; others: direct form, their type, instance + 1).
inline const ReceivedPart *partHeldBy(const DeviceModel &model, const SimBoard &b)
{
    const bool main = b.pcbType == 0;
    return model.part(0x20, main ? 1 : 2, main ? 1 : b.pcbType, quint16(b.subIndex + 1));
}
