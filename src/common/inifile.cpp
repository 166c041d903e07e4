/*
 * Keeps an INI file in memory as an ordered list of sections, each an ordered list of key/value
 * entries, with case-folded hash indexes for section names and keys. load or parse fills it; the
 * read and write methods find or change entries through those indexes; serialise and flush write
 * it back as UTF-8 with CRLF line ends. Erased sections leave marked gaps that are skipped
 * everywhere and compacted once they make up more than half the list.
 */
#include "inifile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

QString folded(const QString &name)
{
    return name.toCaseFolded();
}

// Pure ASCII is read as Latin-1, which gives the same text. Otherwise UTF-8 is tried, and a line
// that fails to decode is read as Latin-1 instead.
QString decode(const QByteArray &line)
{
    // Written as UTF-8; a hand edit in an 8-bit code page still reads.
    bool ascii = true;
    for (char c : line)
        if (quint8(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(line);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(line);
    return utf8.hasError() ? QString::fromLatin1(line) : text;
}

} // namespace

IniFile::IniFile(const QString &path)
    : m_path(path)
{
}

void IniFile::load()
{
    clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Settings files are small; anything past a few megabytes is not ours.
    constexpr qint64 MaxSize = 4 * 1024 * 1024;
    // At most the first 4 MiB are parsed; the rest of a larger file is ignored.
    parse(file.read(MaxSize));
}

void IniFile::clear()
{
    m_sections.clear();
    m_sectionIndex.clear();
    m_gaps = 0;
}

void IniFile::parse(const QByteArray &text)
{
    clear();
    Section *current = nullptr;
    qsizetype start = 0;
    // The <= also visits the text after the last newline, so a final line without a newline is
    // still read.
    while (start <= text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArray raw = text.mid(start, end - start);
        start = end + 1;
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = decode(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // A header without ']' takes the rest of the line as its name. A repeated section
            // name, compared case-folded, continues the earlier section instead of making a new
            // one.
            const QString name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
            current = &findOrAppend(name);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!current || eq <= 0)
            continue; // a line outside any section or without a key is not ours
        // Only the first '=' splits, so a value may contain '='. A line starting with '=' has no
        // key and is skipped.
        current->set(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
}

QByteArray IniFile::serialise() const
{
    QByteArray out;
    for (const Section &s : m_sections) {
        if (s.erased)
            continue;
        // Each section is followed by a blank line; erased sections are left out.
        out += '[' + s.name.toUtf8() + "]\r\n";
        for (const Entry &e : s.entries)
            out += e.key.toUtf8() + '=' + e.value.toUtf8() + "\r\n";
        out += "\r\n";
    }
    return out;
}

bool IniFile::flush(QString *failure) const
{
    QSaveFile file(m_path);
    // QSaveFile writes to a temporary file and only replaces the target on commit, so a failed
    // write leaves the old file intact.
    if (!file.open(QIODevice::WriteOnly) || file.write(serialise()) < 0 || !file.commit()) {
        if (failure)
            *failure = file.errorString();
        return false;
    }
    return true;
}

const IniFile::Entry *IniFile::Section::find(const QString &key) const
{
    const auto it = keyIndex.constFind(folded(key));
    return it == keyIndex.constEnd() ? nullptr : &entries[*it];
}

// Keys match case-insensitively. A repeated key updates the value in place and keeps the first
// spelling and position, so a later duplicate in the file wins.
void IniFile::Section::set(const QString &key, const QString &value)
{
    const QString k = folded(key);
    const auto it = keyIndex.constFind(k);
    if (it != keyIndex.constEnd()) {
        entries[*it].value = value;
        return;
    }
    keyIndex.insert(k, entries.size());
    entries.append(Entry{key, value});
}

const IniFile::Section *IniFile::find(const QString &section) const
{
    const auto it = m_sectionIndex.constFind(folded(section));
    return it == m_sectionIndex.constEnd() ? nullptr : &m_sections[*it];
}

IniFile::Section *IniFile::find(const QString &section)
{
    // Shares the const lookup; the cast is sound because this object is not const here.
    return const_cast<Section *>(std::as_const(*this).find(section));
}

IniFile::Section &IniFile::findOrAppend(const QString &section)
{
    if (Section *s = find(section))
        return *s;
    m_sectionIndex.insert(folded(section), m_sections.size());
    m_sections.append(Section{section, {}, {}, false});
    return m_sections.last();
}

QString IniFile::readString(const QString &section, const QString &key, const QString &fallback) const
{
    if (const Section *s = find(section))
        if (const Entry *e = s->find(key))
            return e->value;
    return fallback;
}

int IniFile::readInteger(const QString &section, const QString &key, int fallback) const
{
    const QString text = readString(section, key);
    bool ok = false;
    // Decimal is tried first; "0x1F" fails this and is caught below. Example: "$1F" and "0x1F"
    // both give 31. A missing key reads as an empty string, and any unparsable text gives
    // fallback.
    const int value = text.toInt(&ok, 10);
    if (ok)
        return value;
    // Hex written the Pascal way ("$1F") or the C way ("0x1F") is an integer too.
    if (text.startsWith(QLatin1Char('$'))) {
        const int hex = text.mid(1).toInt(&ok, 16);
        if (ok)
            return hex;
    }
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const int hex = text.mid(2).toInt(&ok, 16);
        if (ok)
            return hex;
    }
    return fallback;
}

bool IniFile::readBool(const QString &section, const QString &key, bool fallback) const
{
    // Any nonzero integer is true; text that is not an integer gives fallback.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // A value is one line: line breaks would split it into keys of their own.
    QString clean = value;
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    findOrAppend(section).set(key, clean);
}

void IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::sectionExists(const QString &section) const
{
    return find(section) != nullptr;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    const Section *s = find(section);
    return s && s->find(key);
}

QStringList IniFile::sections() const
{
    QStringList out;
    out.reserve(m_sections.size() - m_gaps);
    for (const Section &s : m_sections)
        if (!s.erased)
            out << s.name;
    return out;
}

QStringList IniFile::sectionKeys(const QString &section) const
{
    QStringList out;
    if (const Section *s = find(section))
        for (const Entry &e : s->entries)
            out << e.key;
    return out;
}

QStringList IniFile::sectionValues(const QString &section) const
{
    QStringList out;
    if (const Section *s = find(section))
        for (const Entry &e : s->entries)
            out << e.value;
    return out;
}

void IniFile::eraseSection(const QString &section)
{
    const auto it = m_sectionIndex.constFind(folded(section));
    if (it == m_sectionIndex.constEnd())
        return;
    Section &s = m_sections[*it];
    // The slot is blanked and marked rather than removed, so the indexes of the other sections
    // stay valid.
    s = Section{QString(), {}, {}, true};
    m_sectionIndex.erase(it);
    // Compacts only when gaps exceed half the list. Example: with 4 sections, the first and second
    // erases return here (2 <= 4, 4 <= 4), and the third (6 > 4) removes the gaps and rebuilds the
    // index.
    if (++m_gaps * 2 <= m_sections.size())
        return;
    // Close the gaps and renumber the index.
    m_sections.removeIf([](const Section &x) { return x.erased; });
    m_gaps = 0;
    m_sectionIndex.clear();
    for (qsizetype i = 0; i < m_sections.size(); ++i)
        m_sectionIndex.insert(folded(m_sections[i].name), i);
}
