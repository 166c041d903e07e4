/*
 * Turns received frames into text lines and keeps them in a bounded list that tests and the
 * program query. toLine writes one line per LoggedFrame and decodes header fields only for command
 * and data frames. FrameLog::append drops the oldest entry once MaxEntries are held. count,
 * matching and lastFrame scan that list in order.
 */
#include "framelog.h"

#include "simcatalogue.h"

static QString kindText(StreamDecoder::Kind kind)
{
    switch (kind) {
    case StreamDecoder::Kind::Command:
        return QStringLiteral("cmd  ");
    case StreamDecoder::Kind::Data:
        return QStringLiteral("data ");
    case StreamDecoder::Kind::Module:
        return QStringLiteral("module");
    case StreamDecoder::Kind::Noise:
        return QStringLiteral("noise");
    }
    return {};
}

static QString hex4(quint16 v)
{
    // Pads to four upper-case hex digits, so 0x1a3 becomes "01A3".
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
}

QString LoggedFrame::toLine() const
{
    QString line = QStringLiteral("%1 %2 %3 ").arg(time.toString(QStringLiteral("HH:mm:ss.zzz")), endpoint,
                                                   kindText(kind));
    if (isFrame()) {
        const char *name = SimCatalogue::name(header.code());
        // A dot goes after the code's first two hex digits, so code 0x1203 prints as "12.03".
        line += hex4(header.code()).insert(2, QLatin1Char('.'))
              + QStringLiteral(" p1=%1 p2=%2 p3=%3 p4=%4 ")
                    .arg(hex4(header.p1), hex4(header.p2), hex4(header.p3), hex4(header.p4));
        if (name)
            line += QString::fromLatin1(name) + QLatin1Char(' ');
        if (chunk >= 0)
            line += QStringLiteral("chunk %1 ").arg(chunk);
    }
    // The byte count goes in brackets, then every byte as upper-case hex with spaces between, such
    // as "[3] 0A 1B FF".
    line += QStringLiteral("[%1] %2").arg(bytes.size()).arg(QString::fromLatin1(bytes.toHex(' ').toUpper()));
    if (!note.isEmpty())
        line += QStringLiteral(" -- ") + note;
    return line;
}

void FrameLog::append(const LoggedFrame &frame)
{
    // The front is removed before appending, so the size never goes past MaxEntries and a full log
    // holds the newest entries.
    if (m_frames.size() >= MaxEntries)
        m_frames.removeFirst();
    m_frames.append(frame);
}

int FrameLog::count(quint8 group, quint8 command) const
{
    return count([group, command](const LoggedFrame &f) { return f.is(group, command); });
}

int FrameLog::count(const std::function<bool(const LoggedFrame &)> &predicate) const
{
    int n = 0;
    for (const LoggedFrame &f : m_frames)
        if (predicate(f))
            ++n;
    return n;
}

QList<LoggedFrame> FrameLog::matching(quint8 group, quint8 command) const
{
    QList<LoggedFrame> out;
    for (const LoggedFrame &f : m_frames)
        if (f.is(group, command))
            out.append(f);
    return out;
}

const LoggedFrame *FrameLog::lastFrame() const
{
    // Walks back from the newest entry and skips module and noise entries. The pointer refers into
    // m_frames, so a later append, removal or clear can invalidate it.
    for (auto it = m_frames.crbegin(); it != m_frames.crend(); ++it)
        if (it->isFrame())
            return &*it;
    return nullptr;
}
