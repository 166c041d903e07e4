#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace Fuzz {

// The application object the link and the virtual matrix need for their event
// loops; made once. Qt's messages are dropped (set MATRIX_FUZZ_VERBOSE=1 to see
// them), since readers warn about every damaged input.
void needApp();
void quietMessages();

// A broken promise: prints what and where, then aborts so that libFuzzer (or
// the replay's test) records the input.
[[noreturn]] void broken(const char *condition, const char *file, int line, const QString &detail);

// Takes the fuzz input apart front to back; past its end every read gives 0.
class Input {
public:
    Input(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    quint8 byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    quint16 word() { return quint16(byte() | byte() << 8); }
    QByteArray bytes(qsizetype n);
    QByteArray rest() { return bytes(qsizetype(m_size - m_pos)); }
    bool atEnd() const { return m_pos >= m_size; }
    size_t remaining() const { return m_size - m_pos; }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace Fuzz

// A promise of the code under test: what it must hold for every input.
#define FUZZ_PROMISE(condition, detail)                                                                    \
    do {                                                                                                   \
        if (!(condition))                                                                                  \
            Fuzz::broken(#condition, __FILE__, __LINE__, (detail));                                        \
    } while (false)
