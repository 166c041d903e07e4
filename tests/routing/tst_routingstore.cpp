// Presets and port labels in Settings.ini: what a file with damaged, short or
// missing values loads as, and what one save writes for the next start to
// read, per interface and per network device. The virtual matrix's console
// view of its routes.
#include "inifile.h"
#include "portlabels.h"
#include "presetstore.h"
#include "simconsole.h"
#include "virtualmatrix.h"

#include <QTest>

namespace {
// Two device MACs, so labels can be checked as kept apart per device.
const QString MacA = QStringLiteral("00-1C-91-03-A2-11");
const QString MacB = QStringLiteral("00-1C-91-03-A2-22");

// What the next start reads: the file as written, parsed afresh.
IniFile reread(const IniFile &ini)
{
    // Serialising and parsing afresh drops anything held only in memory, so the checks see just
    // what the file carries.
    IniFile next;
    next.parse(ini.serialise());
    return next;
}
} // namespace

class TestRoutingStore : public QObject {
    Q_OBJECT
private slots:
    void presetValues_data();
    void presetValues();
    void damagedPresetsKeepTheOthers();
    void presetsAndNamesRoundTrip();
    void labelsPerInterfaceAndDevice();
    void awkwardLabelsReadBack_data();
    void awkwardLabelsReadBack();
    void simConsoleShowsAndSetsRoutes();
};

void TestRoutingStore::presetValues_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("inputs"); // what "Set" routes
    QTest::newRow("whole") << "8,7,6,5,4,3,2,1" << "8,7,6,5,4,3,2,1" << "8,7,6,5,4,3,2,1";
    // Missing positions are filled counting from 1. "3,4" keeps 3 and 4, then positions 3 to 8
    // take 1 to 6.
    QTest::newRow("short list completed 1, 2, 3, ...") << "3,4" << "3,4,1,2,3,4,5,6" << "3,4,1,2,3,4,5,6";
    QTest::newRow("empty gives the defaults") << "" << "1,2,3,4,5,6,7,8" << "1,2,3,4,5,6,7,8";
    // An entry that is not a whole number from 1 to 8 takes its own position, so "9,0,x,-1" at
    // positions 1 to 4 gives 1 to 4.
    QTest::newRow("no input 1-8 gives the output's own")
        << "9,0,x,-1, 5 ,,7,8" << "1,2,3,4,5,6,7,8" << "1,2,3,4,5,6,7,8";
    QTest::newRow("nothing usable gives the defaults") << "x,0,9,," << "1,2,3,4,5,6,7,8" << "1,2,3,4,5,6,7,8";
    // "3,x" gives 3, then x at position 2 becomes 2, then positions 3 to 8 are filled 1 to 6.
    QTest::newRow("damaged among good ones") << "3,x" << "3,2,1,2,3,4,5,6" << "3,2,1,2,3,4,5,6";
    QTest::newRow("hex and fractions are not inputs") << "0x2,2.5,3" << "1,2,3,1,2,3,4,5" << "1,2,3,1,2,3,4,5";
    // The text keeps every entry, even past eight, while inputs() gives only the first eight.
    QTest::newRow("more than eight kept") << "2,2,2,2,2,2,2,2,9,x" << "2,2,2,2,2,2,2,2,9,x" << "2,2,2,2,2,2,2,2";
}

void TestRoutingStore::presetValues()
{
    QFETCH(QString, stored);
    // parseValues keeps the stored entries, valueText joins them back with commas, and inputs()
    // applies the rules of the rows.
    RoutingPreset p{QStringLiteral("P"), PresetStore::parseValues(stored)};
    QTEST(p.valueText(), "loaded");
    QStringList inputs;
    for (int v : p.inputs())
        inputs << QString::number(v);
    QTEST(inputs.join(QLatin1Char(',')), "inputs");
}

void TestRoutingStore::damagedPresetsKeepTheOthers()
{
    IniFile ini;
    ini.parse("[Pre-Setting name]\r\nSetting1=Lobby\r\nSetting3=\r\nSetting8=Hall = [main]\r\n"
              "[Pre-Setting value]\r\nvalue1=2,2,2,2,2,2,2,2\r\nvalue2=garbage\r\nvalue4=\xff\xfe\r\n"
              "value8=5,6,7,8,1,2,3,4\r\nvalue9=1,1,1,1,1,1,1,1\r\n");
    const QList<RoutingPreset> presets = PresetStore::load(ini);
    // value9 lies past the eighth preset and is ignored; there are always eight presets.
    QCOMPARE(presets.size(), 8);
    QCOMPARE(presets[0].name, QStringLiteral("Lobby"));
    QCOMPARE(presets[0].valueText(), QStringLiteral("2,2,2,2,2,2,2,2"));
    // A missing name key gives "Settings N", while an empty one stays empty.
    QCOMPARE(presets[1].name, QStringLiteral("Settings 2"));
    QCOMPARE(presets[1].valueText(), QStringLiteral("1,2,3,4,5,6,7,8")); // damaged: its own inputs
    QCOMPARE(presets[2].name, QString());                                // an empty name stays empty
    QCOMPARE(presets[2].valueText(), QStringLiteral("1,2,3,4,5,6,7,8")); // missing
    QCOMPARE(presets[3].valueText(), QStringLiteral("1,2,3,4,5,6,7,8"));
    // The value keeps everything after the first '=', including further '=' signs and brackets.
    QCOMPARE(presets[7].name, QStringLiteral("Hall = [main]"));
    QCOMPARE(presets[7].valueText(), QStringLiteral("5,6,7,8,1,2,3,4"));
}

void TestRoutingStore::presetsAndNamesRoundTrip()
{
    // An empty file loads eight presets with default names and inputs.
    QList<RoutingPreset> presets = PresetStore::load(IniFile());
    presets[4] = {QStringLiteral("[Stage] left=right"), {"3", "3", "3", "3", "1", "1", "1", "1", "extra"}};
    IniFile ini;
    PresetStore::save(ini, presets);
    // The true call writes the input names, which go to the "In  device name" section checked
    // below.
    PresetStore::saveNames(ini, true, {QStringLiteral("DVD"), QStringLiteral("PC [rack 2]")});
    PresetStore::saveNames(ini, false, {QStringLiteral("Projector")});
    // A shorter list later leaves no stale keys behind.
    PresetStore::saveNames(ini, true, {QStringLiteral("PC [rack 2]")});

    const IniFile next = reread(ini);
    // All eight name keys are written, not only the changed one.
    QCOMPARE(next.sectionKeys(QStringLiteral("Pre-Setting name")).size(), 8);
    // The value text is stored as given, including the ninth entry "extra".
    QCOMPARE(next.readString(QStringLiteral("Pre-Setting value"), QStringLiteral("value5")),
             QStringLiteral("3,3,3,3,1,1,1,1,extra"));
    const QList<RoutingPreset> loaded = PresetStore::load(next);
    QCOMPARE(loaded[4].name, presets[4].name);
    QCOMPARE(loaded[4].values, presets[4].values);
    QCOMPARE(loaded[0].name, QStringLiteral("Settings 1"));
    QCOMPARE(next.sectionKeys(QStringLiteral("In  device name")), QStringList{"Device1"});
    QCOMPARE(PresetStore::loadNames(next, true), QStringList{"PC [rack 2]"});
    QCOMPARE(PresetStore::loadNames(next, false), QStringList{"Projector"});
}

void TestRoutingStore::labelsPerInterfaceAndDevice()
{
    IniFile ini;
    PortLabels com;
    com.setLabel(true, 1, QStringLiteral("DVD"));
    com.setLabel(false, 8, QStringLiteral("Bar"));
    PortLabels a;
    a.setLabel(true, 2, QStringLiteral("Camera"));
    PortLabels b;
    b.setLabel(false, 3, QStringLiteral("Screen"));
    // The COM interface has one label set, so its device key is empty.
    PortLabels::save(ini, true, QString(), com);
    PortLabels::save(ini, false, MacA, a);
    PortLabels::save(ini, false, MacB, b);
    PortLabels::save(ini, false, QStringLiteral("00-00-00-00-00-00"), a); // no device: nothing written

    IniFile next = reread(ini);
    // Only non-empty sides are written. a has only an input label and b only an output label,
    // which gives four sections in all.
    QCOMPARE(next.sections(), (QStringList{"Tag of Input - COM", "Tag of Output - COM", "Tag of Input - TCP:" + MacA,
                                           "Tag of Output - TCP:" + MacB}));
    QCOMPARE(PortLabels::load(next, true, QString()).label(true, 1), QStringLiteral("DVD"));
    QCOMPARE(PortLabels::load(next, true, QString()).label(false, 8), QStringLiteral("Bar"));
    QCOMPARE(PortLabels::load(next, false, MacA).label(true, 2), QStringLiteral("Camera"));
    // MacA's own labels come back without picking up MacB's output label.
    QCOMPARE(PortLabels::load(next, false, MacA).label(false, 3), QString());
    QCOMPARE(PortLabels::load(next, false, MacB).label(false, 3), QStringLiteral("Screen"));
    // A device with no sections loads as empty labels.
    QVERIFY(PortLabels::load(next, false, QStringLiteral("00-1C-91-03-A2-33")).isEmpty());

    // Emptying one device's labels removes its sections and no other.
    PortLabels::save(next, false, MacA, PortLabels());
    QVERIFY(!next.sectionExists("Tag of Input - TCP:" + MacA));
    QVERIFY(next.sectionExists("Tag of Output - TCP:" + MacB));
    QVERIFY(next.sectionExists(QStringLiteral("Tag of Input - COM")));
}

void TestRoutingStore::awkwardLabelsReadBack_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("brackets") << "[Rack] 2]" << "[Rack] 2]";
    QTest::newRow("section-like") << "[Tag of Input - COM]" << "[Tag of Input - COM]";
    QTest::newRow("equals") << "In 2=Camera" << "In 2=Camera";
    // Each CR and LF becomes a space, so "\r\n" leaves two spaces, and the label cannot start a
    // new line or section in the file.
    QTest::newRow("line breaks") << "Blu-ray\r\n[Control mode]\nMode=0" << "Blu-ray  [Control mode] Mode=0";
    // Leading and trailing spaces and tabs are trimmed.
    QTest::newRow("spaces around") << "  PC \t" << "PC";
    QTest::newRow("comment sign") << ";note" << ";note";
    QTest::newRow("not Latin-1") << "Проектор ✓" << "Проектор ✓";
}

void TestRoutingStore::awkwardLabelsReadBack()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    IniFile ini;
    // An unrelated entry written first must survive a label save, even when a label looks like its
    // section and key.
    ini.writeBool(QStringLiteral("Control mode"), QStringLiteral("Mode"), true);
    PortLabels labels;
    for (int n = 1; n <= 8; ++n) {
        labels.setLabel(true, n, typed);
        labels.setLabel(false, n, typed);
    }
    // setLabel normalises the text on entry, so what it returns is what a reload gives.
    QCOMPARE(labels.label(true, 1), kept); // shown as it will read back
    PortLabels::save(ini, true, QString(), labels);
    const IniFile next = reread(ini);
    const PortLabels loaded = PortLabels::load(next, true, QString());
    for (int n = 1; n <= 8; ++n) {
        QCOMPARE(loaded.label(true, n), kept);
        QCOMPARE(loaded.label(false, n), kept);
    }
    // Nothing else in the file changed.
    QCOMPARE(next.sections().size(), 3);
    QCOMPARE(next.readString(QStringLiteral("Control mode"), QStringLiteral("Mode")), QStringLiteral("1"));
}

void TestRoutingStore::simConsoleShowsAndSetsRoutes()
{
    VirtualMatrix sim;
    bool quit = false;
    QVERIFY(SimConsole::execute(sim, QStringLiteral("status"), &quit)
                .contains(QStringLiteral("routes (output<-input): 1<-1 2<-2 3<-3 4<-4 5<-5 6<-6 7<-7 8<-8")));
    QCOMPARE(SimConsole::execute(sim, QStringLiteral("route 3 12"), &quit), QStringLiteral("output 3 from input 12"));
    // Outputs are numbered from 1 on the console, so output 3 is routes[2]. Input 12 is accepted
    // as given.
    QCOMPARE(sim.model().routes[2], quint8(12));
    QVERIFY(SimConsole::execute(sim, QStringLiteral("status"), &quit).contains(QStringLiteral(" 3<-12 ")));
    // Output 9 is out of range, and the reply is the usage text.
    QVERIFY(SimConsole::execute(sim, QStringLiteral("route 9 1"), &quit).startsWith(QStringLiteral("route OUT IN")));
    QVERIFY(SimConsole::execute(sim, QStringLiteral("help"), &quit).contains(QStringLiteral("route OUT IN")));
}

QTEST_MAIN(TestRoutingStore)
#include "tst_routingstore.moc"
