#include "receivestate.h"

#include <cstring>

void ReceiveState::reset(Kind kind)
{
    m_kind = kind;
    m_pos = 0;
    m_complete = false;
    m_buffer.fill(0);
}

int ReceiveState::expectedLength() const
{
    switch (m_kind) {
    case Kind::DataBlock:
        return Frame::DataFrameLength;
    case Kind::ModuleFrame:
        return Frame::ModuleFrameLength;
    case Kind::Reply:
        break;
    }
    return Frame::CommandLength;
}

QByteArray ReceiveState::feed(const char *data, int count)
{
    // Once a frame is complete it stays as received until the next send resets
    // the state: a late or doubled frame must not overwrite it.
    if (m_complete || count <= 0)
        return {};
    const int length = expectedLength();
    const int take = qMin(count, length - m_pos);
    std::memcpy(m_buffer.data() + m_pos, data, size_t(take));
    m_pos += take;
    if (m_pos >= length) {
        m_complete = true;
        m_pos = 0;
    }
    return QByteArray(data, take);
}
