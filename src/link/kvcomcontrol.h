#pragma once

#include "frame.h"
#include "linkevents.h"
#include "moduleprotocol.h"
#include "receivestate.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

class QEventLoop;
class QHostAddress;
class SerialTransport;
class TcpTransport;
class UdpTransport;

// A wire that is neither a port nor a socket (the fuzz targets' replay of
// recorded answers): while one is attached, frames go to it instead of the
// transport, its answers come back through TKvCOMControl::deliver, and the link
// counts as connected.
class LinkWire {
public:
    virtual ~LinkWire() = default;
    virtual bool write(const QByteArray &bytes) = 0;
};

// Result record of the board-information transfers.
struct BoardInfoResult {
    std::array<quint8, 8> answer{}; // reply bytes 4-11 of the last accepted reply
    ReplyRecord reply;              // the last accepted reply; reply.done = success
};

// A module frame's answer and whether it was taken.
struct ModuleAnswer {
    ModuleProtocol::ModuleFrame bytes{};
    bool done = false;
};

// The one link object: owns the transports, runs one command transaction at a
// time and reports every outcome as a numbered event to its sink.
class TKvCOMControl : public QObject {
    Q_OBJECT
public:
    enum TControlMode { cmLAN = 0, cmCOM = 1 };
    enum TUDPMode { umBROADCAST = 0, umNORMAL = 1 };
    // 0 is what a wait returns when the whole application leaves its loops.
    enum class WaitOutcome { Aborted = 0, Complete = 1, RanOut = 2, Lost = 3 };

    TKvCOMControl(LinkFlags *flags, LinkEventSink *sink, QObject *parent = nullptr);
    ~TKvCOMControl() override;

    // Published properties.
    QString ComPort() const;
    void setComPort(const QString &name);
    bool Connected() const;
    TControlMode ControlMode() const { return m_mode; }
    void setControlMode(TControlMode mode);
    QString DeviceIP() const { return m_deviceIp; }
    void setDeviceIP(const QString &ip) { m_deviceIp = ip; }
    TUDPMode UDPMode() const { return m_udpMode; }
    void setUDPMode(TUDPMode mode) { m_udpMode = mode; }
    qint32 baudRate() const;
    void setBaudRate(qint32 baud);
    // TCP port of the matrix's network module; 8000 except in tools that aim at
    // a peer on another port.
    void setTcpPort(quint16 port) { m_tcpPort = port; }
    quint16 tcpPort() const { return m_tcpPort; }

    QByteArray ReceivedData; // filled by block reads
    QByteArray DataToSend;   // filled by the caller before block writes

    // Activity flags read by the window's guards.
    bool isConnecting() const { return m_connecting; }
    bool isSearching() const { return m_searching; }
    bool isConfiguring() const { return m_configuring; }

    // Opens the serial port or connects the TCP client. On failure returns false
    // with the transport's failure text ("Connection Failed", "Connection Timed
    // out", the serial port's error, ...); the caller reports it.
    bool OpenLink(QString *failure = nullptr);
    // Closes the transport; on failure sends LinkCloseFailed and returns false.
    bool CloseLink();

    // One plain command: up to five attempts, events on failure.
    void Transact(const Frame::Bytes13 &frame, ReplyRecord &reply);
    ReplyRecord Transact(const CommandRecord &command);

    // n pauses of one tick that keep the window alive.
    void DelayTicks(int n);
    // Purges the transport's buffers and writes the bytes; false when the
    // transport failed.
    bool WriteFrame(const QByteArray &bytes);

    // Block transfers.
    void ReadBlockData(const Frame::Bytes13 &opening, ReplyRecord &reply);
    void WriteBlockData(const Frame::Bytes13 &opening, ReplyRecord &reply);
    void WritePartDirect(const Frame::Bytes13 &header, ReplyRecord &reply);
    void WritePartErased(const Frame::Bytes13 &header, ReplyRecord &reply);
    void WaitReboot(ReplyRecord &reply);
    void SendBoardInfoExt(const std::array<quint8, 8> &request, BoardInfoResult &result);
    void GetBoardInfoExt(const std::array<quint8, 8> &request, BoardInfoResult &result);

    // The network module (modulelink.cpp). A search sends "#" to port 30600 of
    // every module (umBROADCAST) or of DeviceIP (umNORMAL) and lists each module
    // that answers once; true when at least one answered.
    bool SearchModules();
    // Ends a running search or configuration early.
    void stopSearch();
    void stopConfigure();
    int ModuleCount() const { return int(m_modules.size() / ModuleFieldCount); }
    // Field 0-7 of module 1..ModuleCount; the defaults for any other number.
    QString ModuleField(int module, int field) const;
    void clearModules();
    QString LocalAddress() const;
    // Sends the record to every module and to DeviceIP; 0 accepted, 1 failed,
    // 2 address conflict. The module's answer stays in moduleRecord().
    int ConfigureModule(const ModuleProtocol::ConfigRecord &record);
    const ModuleProtocol::ConfigRecord &moduleRecord() const { return m_moduleRecord; }
    // One module frame over the serial line or TCP: up to five attempts.
    void ModuleTransact(const ModuleProtocol::ModuleFrame &frame, ModuleAnswer &answer);
    // What the UDP socket hands over for every datagram (public for tests).
    void handleDatagram(const QByteArray &bytes, const QString &sender, quint16 port);
    bool isListening() const { return m_listening; }
    // Opens the handler to datagrams without a search (tests, fuzzing).
    void setListening(bool on) { m_listening = on; }
    // Where the UDP socket binds (any address unless a test or tool sharing the
    // machine gives one) and where broadcasts go (255.255.255.255 unless a test
    // outside a private network namespace redirects them to a loopback address).
    void setUdpBindAddress(const QHostAddress &address);
    void setBroadcastAddress(const QString &address) { m_broadcastAddress = address; }
    QString broadcastAddress() const { return m_broadcastAddress; }
    // The last failure of the UDP socket (bind or send), empty when none.
    QString udpError() const { return m_udpError; }
    // Modules beyond this many in one list are not taken: a flood of replies
    // must not grow it without bound.
    static constexpr int MaxModules = 256;
    static constexpr int ModuleFieldCount = 8;
    // Attaches a wire (nullptr detaches it); the link does not own it.
    void attachWire(LinkWire *wire) { m_wire = wire; }
    // Bytes received from the attached wire, in any split.
    void deliver(const QByteArray &bytes) { onBytes(bytes, false); }

    // Receive state, exposed for the transports and tests.
    ReceiveState &receiveState() { return m_rx; }

    LinkFlags &flags() { return *m_flags; }
    void setSink(LinkEventSink *sink) { m_sink = sink; }

    // Sends an event to the sink (also used for events the window itself
    // raises on the link's behalf, such as a failed open).
    void post(LinkEventId id, qint64 wParam = 0, qint64 lParam = 0, const QString &text = {});
    bool tracing() const;

    // Waits for the frame in progress; clears TimedOut first.
    WaitOutcome waitForFrame(int tickMs, int ticks);

private:
    void onBytes(const QByteArray &bytes, bool fromSerial);
    void onTransportLost();
    void resetReceive(ReceiveState::Kind kind);
    void traceFrame(const QString &title, const quint8 *bytes, int rc);
    bool aborted() const { return m_flags->AbortRequested; }
    void pauseMs(int ms);

    // Block transfers (blocktransfer.cpp).
    bool sendFrame(const QByteArray &bytes, ReceiveState::Kind kind, ReplyRecord &reply);
    bool waitEnds(WaitOutcome outcome, ReplyRecord &reply);
    // One attempt of a chunk or request: send, then wait. Replied: the answer
    // is in the receive buffer. Retry: it ran out before the last attempt.
    // Stop: the transfer is over (aborted, transport lost, or the last attempt
    // ran out, reported with LinkTimeout).
    enum class Attempt { Replied, Retry, Stop };
    Attempt chunkAttempt(const QByteArray &frame, ReceiveState::Kind kind, int attempt, ReplyRecord &reply,
                         const std::function<void()> &afterSend = {});
    void writePart(const Frame::Bytes13 &header, ReplyRecord &reply, bool erased);
    bool prepareErasedPart(const Frame::Bytes13 &header, quint32 identity, quint32 version, ReplyRecord &reply);
    bool dataLengthFits(int length, const char *transfer);
    void traceData(const QString &title, const QString &prefix, const QByteArray &frame);
    void pumpFor(int ms);

    // Network module (modulelink.cpp).
    bool openUdp(quint16 port);
    bool sendUdp(const QByteArray &bytes, const QString &host);
    void moduleWait(int ms, const std::function<bool()> &done);
    void wakeModuleWait();
    void traceModuleFrame(const QString &title, const ModuleProtocol::ModuleFrame &frame);

    LinkFlags *m_flags;
    LinkEventSink *m_sink;
    SerialTransport *m_serial;
    TcpTransport *m_tcp;
    LinkWire *m_wire = nullptr;
    TControlMode m_mode = cmLAN;
    TUDPMode m_udpMode = umBROADCAST;
    QString m_deviceIp = QStringLiteral("0.0.0.0");
    quint16 m_tcpPort = 8000;
    bool m_connecting = false;
    bool m_searching = false;
    bool m_configuring = false;
    bool m_transportLost = false;
    ReceiveState m_rx;
    QEventLoop *m_waitLoop = nullptr;

    UdpTransport *m_udp;
    QString m_broadcastAddress = QStringLiteral("255.255.255.255");
    QString m_udpRemoteHost = QStringLiteral("255.255.255.255");
    QString m_udpError;
    bool m_listening = false;
    bool m_replyReceived = false;
    QStringList m_modules;      // eight texts per module
    QSet<QString> m_moduleMacs; // the MAC texts of the listed modules
    ModuleProtocol::ConfigRecord m_moduleRecord{};
    QEventLoop *m_moduleLoop = nullptr;
    int m_spinner = 0;
};
