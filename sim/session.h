#pragma once

#include "framelog.h"
#include "streamdecoder.h"
#include "transfer.h"

#include <QObject>
#include <QTimer>
#include <functional>

class VirtualMatrix;
struct Outcome;

// The device's side of one connection: cuts the incoming bytes into frames,
// logs them, lets the faults on demand act, answers through the handlers and
// keeps the connection's block transfer.
class Session : public QObject {
    Q_OBJECT
public:
    using Writer = std::function<void(const QByteArray &)>;

    // An incomplete frame is given up after this much silence, so that a frame
    // that lost bytes does not swallow the start of the next one.
    static constexpr int PartialFrameTimeoutMs = 500;

    Session(VirtualMatrix *device, const QString &endpoint, Writer writer, std::function<void()> hangUp,
            QObject *parent = nullptr);

    // Bytes as they come off the wire, in any split.
    void receive(const QByteArray &bytes);
    // Bytes that reached the line but cannot be frames (a tool at another rate).
    void logNoise(const QByteArray &bytes, const QString &note);
    // Forgets the running transfer (after a reboot).
    void reset();

    const QString &endpoint() const { return m_endpoint; }

private:
    void handle(const StreamDecoder::Item &item);
    void handleFrame(const StreamDecoder::Item &item, LoggedFrame &entry);
    Outcome dispatch(const Request &request);
    void send(const QByteArray &reply, int delayMs);
    void onQuiet();
    LoggedFrame entryFor(StreamDecoder::Kind kind, const QByteArray &bytes) const;

    VirtualMatrix *m_device;
    QString m_endpoint;
    Writer m_write;
    std::function<void()> m_hangUp;
    StreamDecoder m_decoder;
    Transfer m_transfer;
    QTimer m_quiet;
    bool m_hungUp = false;
};
