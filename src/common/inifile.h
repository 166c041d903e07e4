#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// The settings file format: "[Section]" lines open sections, "key=value" lines
// follow. Section and key names compare without regard to case; sections and
// keys keep their file order. Writing an existing key replaces its value in
// place, a new key goes to the end of its section, a new section to the end of
// the file. A section or key that appears twice is one: later keys replace the
// values of earlier ones in place. Changes stay in memory until flush().
// Sections and keys are indexed by their case-folded names, so that reading a
// file and every look-up take time in proportion to the text, not its square.
class IniFile {
public:
    explicit IniFile(const QString &path = QString());

    // Reads the file; a missing or unreadable file leaves the contents empty.
    void load();
    void parse(const QByteArray &text);
    // Writes the contents back; false with a reason when the file cannot be written.
    bool flush(QString *failure = nullptr) const;
    QByteArray serialise() const;

    QString readString(const QString &section, const QString &key, const QString &fallback = QString()) const;
    // Integers: text that is not an integer gives the fallback.
    int readInteger(const QString &section, const QString &key, int fallback) const;
    bool readBool(const QString &section, const QString &key, bool fallback) const;
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeBool(const QString &section, const QString &key, bool value);

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList sectionKeys(const QString &section) const;
    QStringList sectionValues(const QString &section) const;
    void eraseSection(const QString &section);

    QString path() const { return m_path; }

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QVector<Entry> entries;
        QHash<QString, qsizetype> keyIndex; // folded key -> place in entries
        bool erased = false;

        const Entry *find(const QString &key) const;
        void set(const QString &key, const QString &value);
    };
    const Section *find(const QString &section) const;
    Section *find(const QString &section);
    Section &findOrAppend(const QString &section);
    void clear();

    QString m_path;
    // File order. An erased section stays as a gap until gaps make up half of
    // the list, so that erasing many sections is not quadratic either.
    QVector<Section> m_sections;
    QHash<QString, qsizetype> m_sectionIndex; // folded name -> place in m_sections
    qsizetype m_gaps = 0;
};
