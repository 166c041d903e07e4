#pragma once

#include "simframe.h"

#include <QByteArray>
#include <optional>

// Cuts the byte stream from the tool into frames: 13-byte command frames, the
// data frames of a running block write, 32-byte network-module frames, and runs
// of bytes that belong to none of them (noise). It resynchronises on the lead
// bytes: a 13-byte candidate whose checksum fails gives up only its first byte.
class StreamDecoder {
public:
    enum class Kind { Command, Data, Module, Noise };

    struct Item {
        Kind kind = Kind::Noise;
        QByteArray bytes;
    };

    // How the data frames of a block write tell their length.
    enum class ChunkLayout {
        Padded270,       // always 270 bytes on the wire
        DirectLength,    // 14 + p2
        BoardInfoLength, // 14 + (p3 high byte | p4 low byte << 8)
    };

    // Which frames count as data frames while a block write runs: those that
    // repeat the opening's group and command and carry a chunk mark.
    struct DataExpectation {
        quint8 group = 0;
        quint8 command = 0;
        ChunkLayout layout = ChunkLayout::Padded270;
    };

    void expectData(const DataExpectation &expectation) { m_expect = expectation; }
    void clearExpectation() { m_expect.reset(); }
    const std::optional<DataExpectation> &expectation() const { return m_expect; }

    void append(const QByteArray &bytes) { m_buffer.append(bytes); }
    // The next complete item, or nothing while a frame is still incomplete.
    std::optional<Item> next();

    // Bytes held for a frame that has not completed yet.
    qsizetype pendingBytes() const { return m_buffer.size(); }
    // Gives up an incomplete frame (the line went quiet in the middle of it).
    QByteArray takePending();

    // Length on the wire of the data frame this header opens; 0 when the header
    // is not a chunk of the expected transfer or announces more than one chunk
    // can carry.
    static int dataFrameLength(const SimFrame::Header &header, const DataExpectation &expectation);

private:
    Item take(Kind kind, qsizetype length);
    Item takeNoise(qsizetype atLeast);

    QByteArray m_buffer;
    std::optional<DataExpectation> m_expect;
};
