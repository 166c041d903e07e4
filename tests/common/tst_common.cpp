// Settings-file semantics, device-list entries, text helpers, folder probe.
#include "folder.h"
#include "inifile.h"
#include "textutil.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Each slot builds its own `IniFile`, folders and inputs, and shares no state with the others.
class TestCommon : public QObject {
    Q_OBJECT
private slots:
    void iniReadsWithoutCase();
    void iniWritesInPlaceAndAppends();
    void iniSurvivesDamage_data();
    void iniSurvivesDamage();
    void iniDuplicatesAndErasing();
    void deviceEntryField_data();
    void deviceEntryField();
    void textHelpers_data();
    void textHelpers();
    void folderProbe();
    void settingsFolderOfAnInstalledTool();
};

void TestCommon::iniReadsWithoutCase()
{
    IniFile ini;
    // Section and key names match regardless of case, and spaces around `=` do not stop "0"
    // reading as false. `sectionValues` keeps the file's order, so b comes before a.
    ini.parse("[Control Mode]\r\nmode = 0\r\n[TCP control device list]\r\nDevice No.2=b\r\nDevice No.1=a\r\n");
    QCOMPARE(ini.readBool(QStringLiteral("control mode"), QStringLiteral("MODE"), true), false);
    QCOMPARE(ini.sectionValues(QStringLiteral("tcp CONTROL device list")), (QStringList{"b", "a"}));
    // A missing section or key yields the default passed in.
    QCOMPARE(ini.readString(QStringLiteral("Nope"), QStringLiteral("x"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    QCOMPARE(ini.readInteger(QStringLiteral("Control Mode"), QStringLiteral("Missing"), 7), 7);
}

void TestCommon::iniWritesInPlaceAndAppends()
{
    QTemporaryDir dir;
    // The path given here is where `flush` writes. `parse` only fills the object from text, and
    // `back.load` reads the file again.
    IniFile ini(dir.filePath(QStringLiteral("Settings.ini")));
    ini.parse("[A]\r\nk1=1\r\nk2=2\r\n[B]\r\nx=y\r\n");
    ini.writeString(QStringLiteral("a"), QStringLiteral("K1"), QStringLiteral("one"));
    ini.writeString(QStringLiteral("A"), QStringLiteral("k3"), QStringLiteral("3"));
    // The section name keeps its double space as written. The CR LF inside the value reads back as
    // two spaces.
    ini.writeString(QStringLiteral("In  device name"), QStringLiteral("Device1"), QStringLiteral("two\r\nlines"));
    // Erasing matches the section name regardless of case, so "b" removes section B.
    ini.eraseSection(QStringLiteral("b"));
    QVERIFY(ini.flush());
    IniFile back(ini.path());
    back.load();
    QCOMPARE(back.sections(), (QStringList{"A", "In  device name"}));
    QCOMPARE(back.sectionKeys(QStringLiteral("A")), (QStringList{"k1", "k2", "k3"}));
    QCOMPARE(back.readString(QStringLiteral("A"), QStringLiteral("k1")), QStringLiteral("one"));
    QCOMPARE(back.readString(QStringLiteral("In  device name"), QStringLiteral("Device1")), QStringLiteral("two  lines"));
}

void TestCommon::iniSurvivesDamage_data()
{
    // What a damaged file reads as: its sections, "Control mode"/"Mode" read
    // with the default true, and the first device entry.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("sections");
    QTest::addColumn<bool>("mode");
    QTest::addColumn<QString>("device");
    // The last line is "[" and a zero byte: a section named by that byte.
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe[\x01=\x02\n=\n[", 12) << QStringList{QString(QChar(0))}
                            << true << "";
    // `Mode=0` before the first heading belongs to no section, and `Mode=abc` does not read as
    // false, so mode comes out as the default true.
    QTest::newRow("keys before any section")
        << QByteArray("Mode=0\n[Control mode]\nMode=abc\n") << QStringList{"Control mode"} << true << "";
    // A heading with no closing bracket still names the section, so `Mode=0` reads as false.
    QTest::newRow("unclosed section") << QByteArray("[Control mode\nMode=0\n") << QStringList{"Control mode"} << false
                                      << "";
    // The 0xE9 bytes are not UTF-8 and read back as é. Brackets inside the value are kept.
    QTest::newRow("latin-1 text") << QByteArray("[TCP control device list]\nDevice No.1=[Salle \xe9t\xe9]\n")
                                  << QStringList{"TCP control device list"} << true << QString::fromUtf8("[Salle été]");
    // A lone CR before CR LF does not break parsing, and the last line is read even without a line
    // break after it.
    QTest::newRow("no line break at the end, CR only lines")
        << QByteArray("[Control mode]\r\nMode=0\r\r\n[TCP control device list]\r\nDevice No.1=x")
        << QStringList{"Control mode", "TCP control device list"} << false << "x";
}

void TestCommon::iniSurvivesDamage()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, sections);
    QFETCH(bool, mode);
    QFETCH(QString, device);
    IniFile ini;
    ini.parse(text);
    QCOMPARE(ini.sections(), sections);
    QCOMPARE(ini.readBool(QStringLiteral("Control mode"), QStringLiteral("Mode"), true), mode);
    QCOMPARE(ini.readString(QStringLiteral("TCP control device list"), QStringLiteral("Device No.1")), device);
    // Written back in normal form, it reads back the same.
    IniFile back;
    // Parsing the serialised text again must give the same sections and the very same bytes.
    back.parse(ini.serialise());
    QCOMPARE(back.sections(), sections);
    QCOMPARE(back.serialise(), ini.serialise());
}

void TestCommon::iniDuplicatesAndErasing()
{
    IniFile ini;
    // `[a]` continues section A. `K=3` replaces k's value where k stood, and `i` is appended after
    // `j`.
    ini.parse("[A]\nk=1\nj=2\n[B]\nx=1\n[a]\nK=3\ni=4\n[C]\n[D]\n[E]\n");
    // A heading seen again goes on with the first one; a key seen again
    // replaces the value where the key first stood.
    QCOMPARE(ini.sections(), (QStringList{"A", "B", "C", "D", "E"}));
    QCOMPARE(ini.sectionKeys(QStringLiteral("A")), (QStringList{"k", "j", "i"}));
    QCOMPARE(ini.sectionValues(QStringLiteral("a")), (QStringList{"3", "2", "4"}));

    // Erasing keeps the order of the rest, also over many erasures; a section
    // written again after its erasure goes to the end, empty of its old keys.
    for (const char *name : {"b", "D", "nope", "c"})
        ini.eraseSection(QString::fromLatin1(name));
    QCOMPARE(ini.sections(), (QStringList{"A", "E"}));
    ini.writeString(QStringLiteral("B"), QStringLiteral("y"), QStringLiteral("2"));
    ini.writeString(QStringLiteral("e"), QStringLiteral("z"), QStringLiteral("3"));
    QCOMPARE(ini.sections(), (QStringList{"A", "E", "B"}));
    QVERIFY(!ini.valueExists(QStringLiteral("B"), QStringLiteral("x")));
    QCOMPARE(ini.readString(QStringLiteral("E"), QStringLiteral("Z")), QStringLiteral("3"));
    ini.eraseSection(QStringLiteral("A"));
    ini.eraseSection(QStringLiteral("E"));
    QCOMPARE(ini.sections(), QStringList{"B"});
    // The serialised form is a heading, then `key=value` lines ending in CR LF, then a blank line
    // after each section.
    QCOMPARE(ini.serialise(), QByteArray("[B]\r\ny=2\r\n\r\n"));
}

void TestCommon::deviceEntryField_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("expected");
    // Fields sit in brackets separated by " - " and are counted from 0: tag, addressing, IP, then
    // two more, then MAC and subnet.
    const QString full = QStringLiteral(
        "[Room 1] - [Static IP] - [127.0.0.1] - [0.0.0.0] - [255.0.0.0] - [00-1C-91-03-A2-11] - [Same Subnet]");
    QTest::newRow("tag") << full << 0 << "Room 1";
    QTest::newRow("ip") << full << 2 << "127.0.0.1";
    QTest::newRow("mac") << full << 5 << "00-1C-91-03-A2-11";
    QTest::newRow("subnet") << full << 6 << "Same Subnet";
    // A field past the last one reads as empty.
    QTest::newRow("no field 7") << full << 7 << "";
    // A last field with no closing bracket still yields its text up to the end.
    QTest::newRow("MAC without closing bracket") << "[a] - [b] - [1.2.3.4] - [c] - [d] - [00-11-22" << 5 << "00-11-22";
    // For an empty entry each field gets its own default instead of empty text.
    QTest::newRow("empty entry, ip") << "" << 2 << "0.0.0.0";
    QTest::newRow("empty entry, mac") << "" << 5 << "00-00-00-00-00-00";
    QTest::newRow("empty entry, addressing") << "" << 1 << "Static IP";
}

void TestCommon::deviceEntryField()
{
    QFETCH(QString, entry);
    QFETCH(int, field);
    QFETCH(QString, expected);
    QCOMPARE(DeviceEntryField(entry, field), expected);
}

void TestCommon::textHelpers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // Each IPv4 part is clamped to 255 and loses leading zeros: 300 becomes 255 and 01 becomes 1.
    // Three parts or a letter give empty text.
    QTest::newRow("ip clamps parts") << "ip" << "192.168.300.01" << "192.168.255.1";
    QTest::newRow("ip two dots") << "ip" << "10.0.1" << "";
    QTest::newRow("ip letters") << "ip" << "10.0.1.a" << "";
    // Each MAC part is padded to two digits and upper-cased. With only five parts the result is
    // empty.
    QTest::newRow("mac pads and upper-cases") << "mac" << "0-1c-91-3-a2-11" << "00-1C-91-03-A2-11";
    QTest::newRow("mac four dashes") << "mac" << "00-1C-91-03-A211" << "";
    // Empty text becomes "0" and values over 255 become "255". Other text is kept, leading zeros
    // included, except that "000" becomes "0".
    QTest::newRow("clamp empty") << "clamp" << "" << "0";
    QTest::newRow("clamp high") << "clamp" << "300" << "255";
    QTest::newRow("clamp 254") << "clamp" << "254" << "254";
    QTest::newRow("clamp keeps leading zeros") << "clamp" << "007" << "007";
    QTest::newRow("clamp 000") << "clamp" << "000" << "0";
    // The minor number is padded to two digits: 1 and 5 give "1.05", while 2 and 123 give "2.123".
    QTest::newRow("version 5") << "version" << "1,5" << "1.05";
    QTest::newRow("version 123") << "version" << "2,123" << "2.123";
}

void TestCommon::textHelpers()
{
    QFETCH(QString, kind);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QString got;
    if (kind == QLatin1String("ip"))
        got = TextUtil::normaliseIPv4(input);
    else if (kind == QLatin1String("mac"))
        got = TextUtil::normaliseMac(input);
    else if (kind == QLatin1String("clamp"))
        got = TextUtil::clampByteText(input);
    else
        got = TextUtil::versionText(input.section(QLatin1Char(','), 0, 0).toInt(),
                                    input.section(QLatin1Char(','), 1, 1).toInt());
    QCOMPARE(got, expected);
}

void TestCommon::folderProbe()
{
    QTemporaryDir dir;
    QVERIFY(FolderIsWritable(dir.path()));
    // In a temporary folder the probe name is 244 characters long. For the 251-character folder
    // path below, the name falls back to the folder plus "/.tmp".
    QCOMPARE(writableProbeName(dir.path()).size(), 244);
    const QString longFolder = QStringLiteral("/") + QString(250, QLatin1Char('x'));
    QCOMPARE(writableProbeName(longFolder), longFolder + QStringLiteral("/.tmp"));
    // A folder that does not exist is not writable.
    QVERIFY(!FolderIsWritable(dir.filePath(QStringLiteral("no/such/folder"))));
}

void TestCommon::settingsFolderOfAnInstalledTool()
{
    QTemporaryDir root;
    const QString built = root.filePath(QStringLiteral("build/bin"));
    const QString installed = root.filePath(QStringLiteral("usr/bin"));
    QVERIFY(QDir().mkpath(built) && QDir().mkpath(installed));
    // Only `usr/bin` has a `share/matrixtool` folder beside it. The two layouts differ in this
    // alone, and only `installed` is expected to map to the per-user folder.
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("usr/share/matrixtool"))));
    // The old value is saved so it can be restored at the end. `isNull` tells an unset variable
    // from one set to empty, so an unset one is unset again rather than left empty.
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("home/.data")).toUtf8());

    // Where it was built or copied to: beside the program, as always.
    QCOMPARE(settingsFolderFor(built), built);
    // Installed: the user's data folder, made on the way.
    const QString perUser = root.filePath(QStringLiteral("home/.data/matrixtool"));
    QCOMPARE(settingsFolderFor(installed), perUser);
    // `settingsFolderFor` must have created the per-user folder, and it must be writable.
    QVERIFY(QFileInfo(perUser).isDir() && FolderIsWritable(perUser));

    if (oldData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldData);
}

QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"
