#pragma once

#include "simframe.h"

#include <QByteArray>
#include <QList>

// A frame as the handlers see it.
struct Request {
    SimFrame::Header header;
    QByteArray bytes;    // the whole frame as received
    bool isData = false; // a data frame of a running block write

    // The data bytes of a data frame (from byte 14, as many as its header says).
    QByteArray data(int length) const { return bytes.mid(SimFrame::HeaderLength + 1, length); }
    bool dataChecksumOk(int length) const
    {
        return bytes.size() >= SimFrame::HeaderLength + 1 + length
            && quint8(bytes[SimFrame::HeaderLength]) == SimFrame::sumComplement(data(length));
    }
};

// The block transfer running on one connection. A transfer begins with its
// opening command and ends when a frame of another command arrives; it stays
// open after its last chunk so that a repeated last chunk (the tool did not hear
// the acknowledgement) is acknowledged again rather than taken for new data.
struct Transfer {
    enum class Kind { None, EdidRead, EdidWrite, PartDirect, PartErase, BoardInfoRead, BoardInfoWrite };

    Kind kind = Kind::None;
    SimFrame::Header opening;

    // Reads: what is being sent and where the last chunk started.
    QByteArray source;
    int offset = 0;
    int sentLength = 0;
    int sentIndex = -1; // index of the chunk last sent, -1 before the first

    // Writes: what arrived so far.
    QByteArray received;
    int acceptedChunks = 0;
    int prepared = 0; // erase-first form: preparation steps done (0-2)
    bool complete = false;
    QByteArray lastChunk; // the last accepted data frame, as received
    int announced = 0;    // board information: block length from the opening

    // Where the data goes or comes from.
    QList<int> inputs; // EDID write: input numbers
    int userMemory = 0; // EDID write: 1 or 2
    quint8 boardType = 0;
    quint8 boardSub = 0;

    bool active() const { return kind != Kind::None; }
    quint16 code() const { return opening.code(); }

    // A block-read request of this transfer: answered with a 270-byte data reply.
    bool isReadRequest(const SimFrame::Header &h) const;
    // The chunk index a frame of this transfer refers to (data frames of a
    // write, requests of a read); -1 for any other frame.
    int chunkOf(const Request &request) const;
    // True when the frame repeats the last accepted chunk of a finished write.
    bool repeatsLastChunk(const Request &request) const
    {
        return complete && request.isData && request.bytes == lastChunk;
    }
};
