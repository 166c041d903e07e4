#pragma once

#include "frame.h"

#include <QByteArray>
#include <array>

// Collects the bytes of the frame in progress. The expected kind fixes the
// length: a data block is 270 bytes, a module frame 32, anything else 13.
// Bytes beyond the expected length in one block are dropped.
class ReceiveState {
public:
    enum class Kind { Reply, DataBlock, ModuleFrame };

    void reset(Kind kind);
    // Stores a received block; returns the bytes taken (for the trace).
    QByteArray feed(const char *data, int count);

    Kind kind() const { return m_kind; }
    int expectedLength() const;
    int writePosition() const { return m_pos; }
    bool complete() const { return m_complete; }
    const quint8 *buffer() const { return m_buffer.data(); }

private:
    Kind m_kind = Kind::Reply;
    int m_pos = 0;
    bool m_complete = false;
    std::array<quint8, Frame::DataFrameLength> m_buffer{};
};
