#pragma once

#include "devicemodel.h"
#include "simframe.h"
#include "streamdecoder.h"
#include "transfer.h"

#include <QHash>
#include <QString>

// What the device does with one frame.
struct Outcome {
    QByteArray reply;      // empty: no reply
    bool dataReply = false; // a 270-byte data reply of a block read
    int rebootMs = -1;     // >= 0: after replying, go silent this long (a reboot)
    QString note;          // for the frame log

    static Outcome status(const Request &r, quint8 status, const QString &note = {})
    {
        return {SimFrame::statusReply(r.header, status), false, -1, note};
    }
    static Outcome accepted(const Request &r, const QString &note = {})
    {
        return status(r, SimFrame::StatusAccepted, note);
    }
    static Outcome refused(const Request &r, const QString &why) { return status(r, SimFrame::StatusRefused, why); }
    static Outcome silent(const QString &why) { return {{}, false, -1, why}; }
    static Outcome answer(const Request &r, std::initializer_list<quint8> bytes4to11, const QString &note = {})
    {
        return {SimFrame::reply(r.header, bytes4to11), false, -1, note};
    }
    static Outcome data(const QByteArray &header13, const QByteArray &chunk, const QString &note = {})
    {
        return {SimFrame::dataReply(header13, chunk), true, -1, note};
    }
};

// What a handler may touch: the device state and the connection's transfer.
struct HandlerContext {
    DeviceModel &model;
    Transfer &transfer;
    StreamDecoder &decoder;

    // Starts a transfer; a block write also tells the decoder its data frames.
    void begin(Transfer::Kind kind, const Request &opening);
    void beginWrite(Transfer::Kind kind, const Request &opening, StreamDecoder::ChunkLayout layout);
    void end();
};

using Handler = Outcome (*)(HandlerContext &, const Request &);

// Command code -> handler. Each area of the device adds its own commands; a
// catalogue command without a handler gets a plain accepted reply.
class HandlerTable {
public:
    static const HandlerTable &instance();
    Handler find(quint16 code) const { return m_handlers.value(code, nullptr); }
    void add(quint16 code, Handler handler) { m_handlers.insert(code, handler); }

private:
    HandlerTable();
    QHash<quint16, Handler> m_handlers;
};

void addDeviceHandlers(HandlerTable &table);
void addEdidHandlers(HandlerTable &table);
void addFirmwareHandlers(HandlerTable &table);
void addBoardHandlers(HandlerTable &table);
void addSettingHandlers(HandlerTable &table);
