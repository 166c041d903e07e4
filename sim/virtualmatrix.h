#pragma once

#include "devicemodel.h"
#include "faults.h"
#include "framelog.h"
#include "netmodule.h"
#include "randomfaults.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

class ModuleEndpoint;
class SerialLine;
class TcpEndpoint;

// A device that speaks the matrix's protocol, for trying, testing and measuring
// the tool without hardware. Everything runs on the event loop of its thread:
// it can live in the tool's own thread (whose waits pump events) or in a
// thread or process of its own. Create it, and use it, in one thread.
//
//   VirtualMatrix sim;
//   sim.listenTcp(QHostAddress("127.0.0.5"));
//   const QString port = sim.openSerialLine();
//   sim.model().power = false;
//   sim.faults().add(Fault(FaultKind::Silence).on(0x10, 0x01).times(3));
//   sim.frameLog().count(0x10, 0x01);
class VirtualMatrix : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 DefaultTcpPort = 8000;
    static constexpr int AutoBaud = 0;

    explicit VirtualMatrix(QObject *parent = nullptr);
    ~VirtualMatrix() override;

    // Listens for the tool on a loopback address. False with errorString() set
    // when the address is not loopback or is taken.
    bool listenTcp(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost),
                   quint16 port = DefaultTcpPort);
    void closeTcp();
    QString tcpEndpoint() const; // "127.0.0.5:8000", empty when not listening

    // Opens a serial line on a pseudo-terminal and publishes it in the virtual
    // port folder under name (empty: the first free ttyVM<n>). Returns the
    // published path, or empty with errorString() set.
    QString openSerialLine(const QString &name = QString());
    void closeSerialLine();
    QString serialLinkPath() const;
    QString serialDevicePath() const;
    // AutoBaud follows the rate the tool set; a fixed rate takes a tool at
    // another rate for line noise.
    void setBaud(int baud);
    int baud() const { return m_baud; }

    QString errorString() const { return m_error; }

    DeviceModel &model() { return m_model; }
    FaultPlan &faults() { return m_faults; }
    // Faults by chance; they leave alone a frame that a planned fault hits.
    RandomFaults &randomFaults() { return m_random; }
    FrameLog &frameLog() { return m_log; }

    // Goes silent for ms (negative: the model's outage), as the matrix does
    // while it restarts. Connections stay up.
    void reboot(int ms = -1);
    bool isRebooting() const { return m_rebooting; }
    // Drops the TCP client and hangs up the serial line.
    void hangUp();

    // The network module: its state and faults, its UDP endpoint (search and
    // configuration at a loopback address other than 127.0.0.1), and its
    // answers to module frames over the serial line and TCP.
    NetModule &module() { return m_module; }
    ModuleFaultPlan &moduleFaults() { return m_moduleFaults; }
    // Opens the UDP endpoint at address; the module takes the address as its
    // own (and, unless a MAC was set, its MAC from it).
    bool openModule(const QHostAddress &address);
    void closeModule();
    QString moduleEndpoint() const; // "127.0.12.5 udp 30600/30601", empty when closed
    struct ModuleSend {
        QByteArray bytes;
        int delayMs = 0;
    };
    QList<ModuleSend> moduleFrameReplies(const QByteArray &frame, QString *note);
    // After the module's address changed: a loopback address takes the TCP and
    // UDP endpoints along, as a real module moves to its new address.
    void followModuleAddress();
    bool moduleMacSet = false; // a MAC given by option stays

    // For the endpoints: stamps and keeps a received frame; passes on a notice.
    void record(LoggedFrame frame);
    void notify(const QString &text);

signals:
    void frameLogged(const LoggedFrame &frame);
    // Connections, hang-ups, line noise: what a console user wants to see.
    void notice(const QString &text);
    void rebootStarted(int ms);
    void rebootFinished();

private:
    void onRebootDone();

    DeviceModel m_model;
    FaultPlan m_faults;
    NetModule m_module;
    ModuleFaultPlan m_moduleFaults;
    ModuleEndpoint *m_moduleEndpoint = nullptr;
    RandomFaults m_random;
    FrameLog m_log;
    QElapsedTimer m_clock;
    QTimer m_rebootTimer;
    bool m_rebooting = false;
    int m_baud = AutoBaud;
    TcpEndpoint *m_tcp = nullptr;
    SerialLine *m_serial = nullptr;
    QString m_error;
};
