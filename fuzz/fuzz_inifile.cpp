// Settings.ini: any bytes parse; what is written back parses to the same
// contents; names stay unique without regard to case; a write and an erase
// change only what they name.
#include "fuzzsupport.h"
#include "inifile.h"

#include <QSet>

namespace {

QString describe(const IniFile &ini)
{
    return QString::fromUtf8(ini.serialise().left(400).toPercentEncoding(" =[]\r\n"));
}

void checkUnique(const QStringList &names, const IniFile &ini)
{
    QSet<QString> seen;
    for (const QString &n : names) {
        const QString folded = n.toCaseFolded();
        FUZZ_PROMISE(!seen.contains(folded), QStringLiteral("\"%1\" twice in %2").arg(n, describe(ini)));
        seen.insert(folded);
    }
}

// The name with its ASCII letters in the other case: still the same name.
QString otherCase(QString name)
{
    for (QChar &c : name)
        if (c.unicode() < 128 && c.isLetter())
            c = c.isUpper() ? c.toLower() : c.toUpper();
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Fuzz::quietMessages();
    Fuzz::Input in(data, size);
    const quint8 action = in.byte();
    const quint8 pick = in.byte();
    IniFile ini;
    ini.parse(in.rest());

    const QStringList sections = ini.sections();
    checkUnique(sections, ini);
    for (const QString &s : sections) {
        const QStringList keys = ini.sectionKeys(s);
        const QStringList values = ini.sectionValues(s);
        checkUnique(keys, ini);
        FUZZ_PROMISE(keys.size() == values.size(), s);
        for (int i = 0; i < keys.size(); ++i)
            FUZZ_PROMISE(ini.readString(otherCase(s), otherCase(keys[i])) == values[i],
                         QStringLiteral("[%1] %2").arg(s, keys[i]));
    }

    const QByteArray written = ini.serialise();
    IniFile back;
    back.parse(written);
    FUZZ_PROMISE(back.serialise() == written, describe(ini));

    if (sections.isEmpty())
        return 0;
    const QString section = sections[pick % sections.size()];
    const QStringList keys = ini.sectionKeys(section);
    if (action & 1) {
        // Replace a value in place (or append a key), then check nothing else moved.
        const QString key = keys.isEmpty() || (action & 2) ? QStringLiteral("Fuzz Key") : keys[pick % keys.size()];
        ini.writeString(section, key, QStringLiteral("v\r\nw"));
        FUZZ_PROMISE(ini.readString(section, key) == QStringLiteral("v  w"), key);
        FUZZ_PROMISE(ini.sections() == sections, describe(ini));
        QStringList expected = keys;
        bool present = false;
        for (const QString &k : keys)
            present |= k.compare(key, Qt::CaseInsensitive) == 0;
        if (!present)
            expected << key;
        FUZZ_PROMISE(ini.sectionKeys(section) == expected, describe(ini));
    } else {
        ini.eraseSection(section);
        QStringList expected = sections;
        expected.removeOne(section);
        FUZZ_PROMISE(ini.sections() == expected, describe(ini));
        FUZZ_PROMISE(!ini.sectionExists(section), section);
    }
    return 0;
}
