// Settings-file semantics, device-list entries, text helpers, folder probe.
#include "folder.h"
#include "inifile.h"
#include "textutil.h"

#include <QTemporaryDir>
#include <QTest>

class TestCommon : public QObject {
    Q_OBJECT
private slots:
    void iniReadsWithoutCase();
    void iniWritesInPlaceAndAppends();
    void iniSurvivesDamage_data();
    void iniSurvivesDamage();
    void deviceEntryField_data();
    void deviceEntryField();
    void textHelpers_data();
    void textHelpers();
    void folderProbe();
};

void TestCommon::iniReadsWithoutCase()
{
    IniFile ini;
    ini.parse("[Control Mode]\r\nmode = 0\r\n[TCP control device list]\r\nDevice No.2=b\r\nDevice No.1=a\r\n");
    QCOMPARE(ini.readBool(QStringLiteral("control mode"), QStringLiteral("MODE"), true), false);
    QCOMPARE(ini.sectionValues(QStringLiteral("tcp CONTROL device list")), (QStringList{"b", "a"}));
    QCOMPARE(ini.readString(QStringLiteral("Nope"), QStringLiteral("x"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    QCOMPARE(ini.readInteger(QStringLiteral("Control Mode"), QStringLiteral("Missing"), 7), 7);
}

void TestCommon::iniWritesInPlaceAndAppends()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("Settings.ini")));
    ini.parse("[A]\r\nk1=1\r\nk2=2\r\n[B]\r\nx=y\r\n");
    ini.writeString(QStringLiteral("a"), QStringLiteral("K1"), QStringLiteral("one"));
    ini.writeString(QStringLiteral("A"), QStringLiteral("k3"), QStringLiteral("3"));
    ini.writeString(QStringLiteral("In  device name"), QStringLiteral("Device1"), QStringLiteral("two\r\nlines"));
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
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe[\x01=\x02\n=\n[", 12);
    QTest::newRow("keys before any section") << QByteArray("Mode=0\n[Control mode]\nMode=abc\n");
    QTest::newRow("unclosed section") << QByteArray("[Control mode\nMode=0\n");
    QTest::newRow("latin-1 text") << QByteArray("[TCP control device list]\nDevice No.1=[Salle \xe9t\xe9]\n");
}

void TestCommon::iniSurvivesDamage()
{
    QFETCH(QByteArray, text);
    IniFile ini;
    ini.parse(text);
    // Whatever the file holds, reading gives values or the defaults.
    const bool mode = ini.readBool(QStringLiteral("Control mode"), QStringLiteral("Mode"), true);
    Q_UNUSED(mode);
    QVERIFY(!ini.serialise().isNull() || ini.sections().isEmpty());
    if (QTest::currentDataTag() == QByteArray("keys before any section"))
        QCOMPARE(ini.readBool(QStringLiteral("Control mode"), QStringLiteral("Mode"), true), true);
    if (QTest::currentDataTag() == QByteArray("latin-1 text"))
        QCOMPARE(ini.sectionValues(QStringLiteral("TCP control device list")).value(0),
                 QString::fromUtf8("[Salle été]"));
}

void TestCommon::deviceEntryField_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("expected");
    const QString full = QStringLiteral(
        "[Room 1] - [Static IP] - [127.0.0.1] - [0.0.0.0] - [255.0.0.0] - [00-1C-91-03-A2-11] - [Same Subnet]");
    QTest::newRow("tag") << full << 0 << "Room 1";
    QTest::newRow("ip") << full << 2 << "127.0.0.1";
    QTest::newRow("mac") << full << 5 << "00-1C-91-03-A2-11";
    QTest::newRow("subnet") << full << 6 << "Same Subnet";
    QTest::newRow("no field 7") << full << 7 << "";
    QTest::newRow("MAC without closing bracket") << "[a] - [b] - [1.2.3.4] - [c] - [d] - [00-11-22" << 5 << "00-11-22";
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
    QTest::newRow("ip clamps parts") << "ip" << "192.168.300.01" << "192.168.255.1";
    QTest::newRow("ip two dots") << "ip" << "10.0.1" << "";
    QTest::newRow("ip letters") << "ip" << "10.0.1.a" << "";
    QTest::newRow("mac pads and upper-cases") << "mac" << "0-1c-91-3-a2-11" << "00-1C-91-03-A2-11";
    QTest::newRow("mac four dashes") << "mac" << "00-1C-91-03-A211" << "";
    QTest::newRow("clamp empty") << "clamp" << "" << "0";
    QTest::newRow("clamp high") << "clamp" << "300" << "255";
    QTest::newRow("clamp 254") << "clamp" << "254" << "254";
    QTest::newRow("clamp keeps leading zeros") << "clamp" << "007" << "007";
    QTest::newRow("clamp 000") << "clamp" << "000" << "0";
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
    QCOMPARE(writableProbeName(dir.path()).size(), 244);
    const QString longFolder = QStringLiteral("/") + QString(250, QLatin1Char('x'));
    QCOMPARE(writableProbeName(longFolder), longFolder + QStringLiteral("/.tmp"));
    QVERIFY(!FolderIsWritable(dir.filePath(QStringLiteral("no/such/folder"))));
}

QTEST_GUILESS_MAIN(TestCommon)
#include "tst_common.moc"
