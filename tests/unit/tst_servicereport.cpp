// The service report and the two commands of matrixcli that read a whole
// unit: the report's JSON against its schema, the problems it finds, its text
// form, the EDID fields it decodes, and product-info's output and files.
#include "boardreads.h"
#include "clisession.h"
#include "cmd_unit.h"
#include "edidsummary.h"
#include "jsonschemasubset.h"
#include "servicereport.h"
#include "shellunithost.h"
#include "timing.h"
#include "unitfixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Outcome of one command-line run. code stays -1 when the connection options are refused, so a
// comparison against 0, 1 or 2 fails. out and err hold everything the session wrote.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

// Wires the session's out and err streams into a fresh Run and puts "--tcp address" in front of
// the given arguments. The session picks its connection from that list, and the command is then
// called with the same list, exactly as the command line would run it.
Run runCli(const QString &address, const QStringList &args,
           const std::function<int(CliSession &, const QStringList &)> &command)
{
    Run r;
    CliSession s;
    // From here on, whatever the command prints to out lands in r.out rather than on the console.
    s.out.setString(&r.out);
    s.err.setString(&r.err);
    QStringList all{QStringLiteral("--tcp"), address};
    all += args;
    QString error;
    // Refused connection options return the Run untouched, with code -1 and both texts empty.
    if (!s.takeConnectionOptions(all, &error))
        return r;
    r.code = command(s, all);
    // QTextStream buffers its writes. Without these flushes the last text could still be in the
    // stream when r is returned by value.
    s.out.flush();
    s.err.flush();
    return r;
}

// Reads the schema from the path compiled in as SCHEMA_FILE and checks the report against it with
// JsonSchemaSubset. An unreadable schema file gives a one-line error list, so a caller's isEmpty
// check fails instead of passing with nothing checked.
QStringList schemaErrors(const QJsonObject &report)
{
    QFile f(QStringLiteral(SCHEMA_FILE));
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("schema file missing")};
    return JsonSchemaSubset(QJsonDocument::fromJson(f.readAll()).object()).validate(report);
}

// A base block (and an extension block) with the given vendor fields and
// both checksums right.
QByteArray edid(quint16 vendor, quint16 product, quint32 serial, const QByteArray &name, bool extension = true)
{
    // 256 bytes are two 128-byte blocks (base plus extension); 128 bytes are the base block alone.
    // Every byte not set below stays zero.
    QByteArray e(extension ? 256 : 128, '\0');
    // The fixed eight-byte header that starts every EDID base block.
    e.replace(0, 8, QByteArray::fromHex("00FFFFFFFFFFFF00"));
    // The manufacturer ID is stored big-endian in bytes 8-9, three 5-bit letters in EDID's
    // packing. For 0x10AC the letters are 4, 5 and 12, which is "DEL" in the expected rows.
    e[8] = char(vendor >> 8);
    e[9] = char(vendor & 0xFF);
    // The product code is little-endian: 0x4321 is stored as 0x21 then 0x43.
    e[10] = char(product & 0xFF);
    e[11] = char(product >> 8);
    // The serial number is little-endian over bytes 12-15. For 70000 = 0x00011170 the bytes are
    // 0x70, 0x11, 0x01, 0x00.
    for (int i = 0; i < 4; ++i)
        e[12 + i] = char((serial >> (8 * i)) & 0xFF);
    // Byte 16 is the week (12). Byte 17 counts years from 1990 in EDID, so 34 gives 2024. Bytes
    // 18-19 give version 1.4. edidFields checks all three.
    e[16] = 12;
    e[17] = 34; // 2024
    e[18] = 1;
    e[19] = 4;
    // A display descriptor at 72 whose tag byte is 0xFC holds the monitor name. The 13 text bytes
    // at 77 are the name, a newline, then blanks up to 13.
    e.replace(72, 5, QByteArray::fromHex("000000FC00"));
    e.replace(77, 13, (name + '\n').leftJustified(13, ' '));
    // Each block's byte 127 is set so that all 128 bytes sum to 0 mod 256. For example, if the
    // first 127 bytes sum to 0x37, byte 127 becomes 0xC9. The extension block is all zero, so its
    // checksum byte stays 0.
    for (int block = 0; block < e.size() / 128; ++block) {
        quint8 sum = 0;
        for (int i = 0; i < 127; ++i)
            sum = quint8(sum + quint8(e[block * 128 + i]));
        e[block * 128 + 127] = char(quint8(-sum));
    }
    return e;
}

} // namespace

class TstServiceReport : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function, so any timing read through TimingProfile::current() uses
    // the shrunk profile in each case.
    void init() { TimingProfile::current() = TimingProfile::shrunk(); }

    void jsonFollowsItsSchema_data();
    void jsonFollowsItsSchema();
    void schemaCatchesDeviations();
    void upgradeAndNetworkModule();
    void textAndFiles();
    void productInfoCommand();
    void edidFields_data();
    void edidFields();
    void blockFaults_data();
    void blockFaults();
};

// Columns: the unit JSON (empty for the default unit), a setup keyword the test acts on, the
// expected power text, parts of problem lines that must appear, and the number of boards in the
// product information.
void TstServiceReport::jsonFollowsItsSchema_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("power");
    QTest::addColumn<QStringList>("problems"); // each a part of one problem line
    QTest::addColumn<int>("boards");

    QTest::newRow("default unit") << "" << "" << "on" << QStringList{} << 21;
    // The board count follows the JSON: types 0, 2 and 4 once each, and type 6 with two instances,
    // giving 1 + 1 + 1 + 2 = 5.
    QTest::newRow("wrong socket, no board information, a silent board, a bad EDID")
        << R"({"boards": [{"type": 0}, {"type": 2, "boardInfo": "none"}, {"type": 4, "answers": false},
             {"type": 6, "instances": 2, "overrides": [{"subIndex": 1, "answeredType": 5}]}]})"
        << "bad user EDID" << "on"
        << QStringList{"Board 4.0 (IDIR Board => VC not support) does not answer",
                       "Board 6.1 (Output Card2 => Input Card [Failed]) answers type 5: not installed in its right socket",
                       "EDID of User EDID 2: wrong in block 0",
                       "Product information ended with: Data Not Matched, Read Product Information Failed"}
        << 1 + 1 + 1 + 2;
    // With the power off only the main board is read, hence one board.
    QTest::newRow("unit off") << "" << "off" << "off"
                              << QStringList{"The unit is off: only the main board was read, no EDID"} << 1;
    // No simulator is started for this row, so neither the power nor any board is read.
    QTest::newRow("nothing listening") << "" << "no matrix" << "no reply"
                                       << QStringList{"The power state was not answered"} << 0;
}

void TstServiceReport::jsonFollowsItsSchema()
{
    QFETCH(QString, unit);
    QFETCH(QString, setup);
    QFETCH(QStringList, problems);
    const QString address = QStringLiteral("127.0.9.30");
    UnitFixture fixture;
    // For "no matrix" nothing listens at the address, and the command line's connection attempt
    // has nothing to reach.
    if (setup != "no matrix") {
        QVERIFY2(fixture.start(QHostAddress(address), unit), qPrintable(fixture.error));
        fixture.shell.reset(); // the command line connects on its own
        fixture.sim->model().power = setup != "off";
        // Bumping byte 10 of the second user EDID breaks only block 0's sum, which gives the
        // "wrong in block 0" problem line.
        if (setup == "bad user EDID")
            fixture.sim->model().userEdid[1][10] = char(fixture.sim->model().userEdid[1][10] + 1);
    }

    const Run r = runCli(address, {"--format", "json"}, runReport);
    // The exit code is 0 with no problems and 1 when any are expected.
    QCOMPARE(r.code, problems.isEmpty() ? 0 : 1);
    const QJsonObject report = QJsonDocument::fromJson(r.out.toUtf8()).object();
    const QStringList errors = schemaErrors(report);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));

    QTEST(report["power"].toString(), "power");
    QTEST(int(report["productInformation"]["boards"].toArray().size()), "boards");
    // Only the address was given to the command, yet the expected link text carries port 8000.
    QCOMPARE(report["link"]["text"].toString(), "TCP " + address + ":8000");
    QStringList found;
    for (const QJsonValue &p : report["problems"].toArray())
        found << p.toString();
    // Each expected line must be found exactly in the list, but the report may list further
    // problems beyond them.
    for (const QString &p : problems)
        QVERIFY2(found.contains(p), qPrintable(p + "\n  in\n" + found.join('\n')));
    // The stderr summary counts every problem found, not only the expected ones.
    if (!problems.isEmpty())
        QVERIFY(r.err.contains(QStringLiteral("%1 problem(s) found").arg(found.size())));
    // Every section is there whatever failed before it.
    QCOMPARE(report["edid"].toArray().size(), 8 + 2);
    QCOMPARE(report["lastUpgrade"]["text"].toString(), QStringLiteral("no upgrade in this session"));
    // The module answers over the unit's own link, whatever the unit's power.
    const QJsonValue module = report["networkModule"];
    QVERIFY(module["available"].toBool());
    // The module is reported available in every row, but answered only when a simulator was
    // running.
    QCOMPARE(module["answered"].toBool(), setup != "no matrix");
    if (setup != "no matrix") {
        QVERIFY2(module["version"].toString().startsWith("Ver"), qPrintable(module["version"].toString()));
        QVERIFY(!module["address"].toString().isEmpty());
    } else {
        QVERIFY(found.contains("The network module does not answer"));
    }
}

void TstServiceReport::schemaCatchesDeviations()
{
    // The check above is worth something only if a deviation fails it.
    ServiceReport report;
    // Only the time taken and the link are set; every other field keeps its default, and that
    // default report must already pass the schema.
    report.taken = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    report.link = {QStringLiteral("tcp"), QStringLiteral("127.0.0.1"), 8000};
    const QJsonObject good = report.toJson();
    QVERIFY2(schemaErrors(good).isEmpty(), qPrintable(schemaErrors(good).join('\n')));

    QJsonObject missing = good;
    missing.remove("power");
    QJsonObject extra = good;
    extra.insert("powr", "on");
    QJsonObject badEnum = good;
    badEnum.insert("power", "maybe");
    QJsonObject badTime = good;
    badTime.insert("taken", "yesterday");
    // The four copies are: a required key removed, an unknown key added, a value outside the
    // allowed set, and a time that is not a date-time. Each must give at least one error.
    for (const QJsonObject &bad : {missing, extra, badEnum, badTime})
        QVERIFY(!schemaErrors(bad).isEmpty());
}

// Builds the report in-process on the fixture's FakeShell, wrapped as a UnitHost. It supplies a
// hand-made upgrade record and a module query in place of a real one, so their fields can be
// traced into JSON, text and problems.
void TstServiceReport::upgradeAndNetworkModule()
{
    UnitFixture fixture;
    QVERIFY2(fixture.start(QHostAddress(QStringLiteral("127.0.9.31"))), qPrintable(fixture.error));
    FakeShell &shell = *fixture.shell;
    ShellUnitHost host(shell, {});
    ServiceReportContext context;
    context.tool = QStringLiteral("test");
    UpgradeRecord record;
    record.ran = true;
    record.finished = QDateTime(QDate(2026, 5, 4), QTime(10, 11, 12));
    record.packageFile = QStringLiteral("/tmp/unit.fw2");
    record.verdict = QStringLiteral("Firmware upgrade failed");
    record.marks = QStringList{QStringLiteral("Input Card 3 ->FMFail")};
    // The context keeps only the address of record, which lives until the end of this function.
    context.upgrade = &record;
    // This query ignores the host and returns fixed values, which the JSON and text checks below
    // look for.
    context.moduleQuery = [](UnitHost &) {
        NetworkModuleReport m;
        m.available = m.answered = true;
        m.version = QStringLiteral("V2.1");
        m.address = QStringLiteral("192.168.0.100");
        return m;
    };
    // rising stays true only while every reported value is at least the previous one. last ends on
    // the final value, which must be 100.
    int last = -1;
    bool rising = true;
    const ServiceReport report = TakeServiceReport(host, describeLink(shell.link()), context, [&](int p) {
        rising = rising && p >= last;
        last = p;
    });
    QVERIFY(rising);
    QCOMPARE(last, 100);

    const QJsonObject json = report.toJson();
    QVERIFY2(schemaErrors(json).isEmpty(), qPrintable(schemaErrors(json).join('\n')));
    QCOMPARE(json["lastUpgrade"]["verdict"].toString(), record.verdict);
    QCOMPARE(json["lastUpgrade"]["marks"].toArray().first().toString(), record.marks.first());
    QCOMPARE(json["networkModule"]["version"].toString(), QStringLiteral("V2.1"));
    // A recorded verdict becomes a problem line with the prefix "The last upgrade ended with: ".
    QVERIFY(report.problems.contains(QStringLiteral("The last upgrade ended with: Firmware upgrade failed")));
    const QStringList text = report.toText();
    QVERIFY(text.contains(QStringLiteral("Network module: version V2.1, address 192.168.0.100")));
    // In the text form each upgrade mark sits on its own line, indented by two blanks.
    QVERIFY(text.contains(QStringLiteral("  Input Card 3 ->FMFail")));
    // The window's PowerOn is the General page's business, not the report's.
    QVERIFY(!shell.state().PowerOn);
    QVERIFY(!shell.state().QuietStatus); // held for the report only
}

void TstServiceReport::textAndFiles()
{
    UnitFixture fixture;
    QVERIFY2(fixture.start(QHostAddress(QStringLiteral("127.0.9.32"))), qPrintable(fixture.error));
    // Drops the fixture's own connection so that each runCli below connects to the simulator
    // alone.
    fixture.shell.reset();
    const QString address = QStringLiteral("127.0.9.32");
    QTemporaryDir dir;
    const QString file = dir.filePath("unit.txt");

    const Run text = runCli(address, {}, runReport);
    QCOMPARE(text.code, 0);
    // With no --format given, the output is the text form.
    QVERIFY(text.out.startsWith("Service report\n==============\n"));
    QVERIFY(text.out.contains("\nProblems:\n  none\n"));
    QVERIFY(text.out.contains("\n  Out 3: checksum ok, VMX product 0203 serial 515, 2024 week 1, \"VM Output 3\"\n"));
    QVERIFY(text.out.contains("\n  6.2  Output Card3 => Output Card: read, MCU 7, solution $01, PCB A, boot code 16, running\n"));

    QCOMPARE(runCli(address, {"--out", file}, runReport).code, 0);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file uses CRLF line ends, while the same report on stdout uses LF.
    QVERIFY(f.readAll().startsWith("Service report\r\n"));
    // A second write to the same path without --overwrite is refused with exit code 1 and a
    // message on stderr.
    const Run again = runCli(address, {"--out", file}, runReport);
    QCOMPARE(again.code, 1);
    QVERIFY(again.err.contains("exists; give --overwrite"));
    QCOMPARE(runCli(address, {"--out", file, "--overwrite", "--format", "json"}, runReport).code, 0);
    // An unknown format value gives exit code 2, the same code as an unknown option in
    // productInfoCommand.
    QCOMPARE(runCli(address, {"--format", "xml"}, runReport).code, 2);
}

void TstServiceReport::productInfoCommand()
{
    const QString address = QStringLiteral("127.0.9.33");
    UnitFixture fixture;
    QVERIFY2(fixture.start(QHostAddress(address)), qPrintable(fixture.error));
    fixture.shell.reset();
    QTemporaryDir dir;

    // The --out path has no extension, and the file appears as pi.txt, so ".txt" is added.
    const Run r = runCli(address, {"--out", dir.filePath("pi")}, runProductInfo);
    QCOMPARE(r.code, 0);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.first(), QStringLiteral("Firmware Version: 1.05"));
    QCOMPARE(lines.last(), QStringLiteral("=====================End====================="));
    QVERIFY(lines.contains("Output Card: Output Card8 => Output Card"));
    QVERIFY(r.err.contains("Reading, please wait ...\nDone\n"));
    QFile f(dir.filePath("pi.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file holds exactly the stdout text, read as Latin-1, with each LF turned into CRLF.
    QCOMPARE(QString::fromLatin1(f.readAll()), QString(r.out).replace("\n", "\r\n"));

    const Run refused = runCli(address, {"--out", dir.filePath("pi.txt")}, runProductInfo);
    QCOMPARE(refused.code, 1);
    QVERIFY(refused.out.isEmpty());
    QVERIFY(refused.err.contains("exists; give --overwrite"));
    // "pi.TXT" is used as given: the upper-case extension is taken as present, so no ".txt" is
    // appended.
    QCOMPARE(runCli(address, {"--out", dir.filePath("pi.TXT"), "--overwrite"}, runProductInfo).code, 0);
    QVERIFY(QFile::exists(dir.filePath("pi.TXT")) && !QFile::exists(dir.filePath("pi.TXT.txt")));
    // An unknown option gives exit code 2.
    QCOMPARE(runCli(address, {"--bogus"}, runProductInfo).code, 2);

    // What was read is printed, and the status texts end the run.
    fixture.sim->faults().add(*Fault::parse("silence:always@10.01"));
    // With the fault added, the run fails with exit code 1. Nothing is printed to stdout, and
    // stderr ends with the two failure status lines.
    const Run failed = runCli(address, {}, runProductInfo);
    QCOMPARE(failed.code, 1);
    QVERIFY(failed.out.isEmpty()); // nothing was read: Display All does nothing
    QVERIFY(failed.err.endsWith("Get Power Status Failed\nRead Product Information Failed\n"));
    QVERIFY(failed.err.contains("Please make sure the unit is running normally."));
}

void TstServiceReport::edidFields_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("checksum");
    QTest::addColumn<QString>("vendor"); // manufacturer product serial "name", or empty

    // Two blocks, each with a correct checksum; the rows below derive damaged copies from this
    // one.
    const QByteArray good = edid(0x10AC, 0x4321, 70000, "DELL U2720Q");
    QTest::newRow("two blocks") << good << "ok" << "DEL 4321 70000 \"DELL U2720Q\"";
    QTest::newRow("base block only") << good.left(128) << "ok" << "DEL 4321 70000 \"DELL U2720Q\"";
    QByteArray ext = good;
    // Byte 200 lies in the extension block, so only block 1's sum is off and the base fields still
    // decode normally.
    ext[200] = char(ext[200] + 1);
    QTest::newRow("extension checksum wrong") << ext << "wrong in block 1" << "DEL 4321 70000 \"DELL U2720Q\"";
    QByteArray base = good;
    // Byte 10 is the product code's low byte. The decoded code becomes 4322 while the checksum
    // reports block 0, so fields are still decoded from a block whose checksum is wrong.
    base[10] = char(base[10] + 1);
    QTest::newRow("base checksum wrong, fields still read")
        << base << "wrong in block 0" << "DEL 4322 70000 \"DELL U2720Q\"";
    // With vendor 0x7FFF each 5-bit letter is 31, outside the A-Z range of 1-26, and is shown as
    // '?'. An empty name gives an empty quoted string.
    QTest::newRow("letters out of range") << edid(0x7FFF, 1, 1, "") << "ok" << "??? 0001 1 \"\"";
    QByteArray noHeader = good;
    noHeader[0] = 1;
    // The header's first byte goes from 0 to 1 and the checksum byte drops by 1, so the sum still
    // holds and only the missing header is reported.
    noHeader[127] = char(noHeader[127] - 1);
    QTest::newRow("no header") << noHeader << "no EDID header" << "";
    QTest::newRow("empty") << QByteArray() << "empty" << "";
    // 100 bytes is not a multiple of 128, so nothing is decoded.
    QTest::newRow("not whole blocks") << good.left(100) << "100 bytes, not whole blocks" << "";
}

void TstServiceReport::edidFields()
{
    QFETCH(QByteArray, bytes);
    const EdidSummary s = summariseEdid(bytes);
    QTEST(s.checksumStatus(), "checksum");
    // The product code is printed as four zero-padded hex digits (1 becomes "0001", 0x4321 becomes
    // "4321") and the serial in decimal. Rows that do not decode must expect an empty string.
    const QString vendor = s.decoded() ? QStringLiteral("%1 %2 %3 \"%4\"")
                                             .arg(s.manufacturer)
                                             .arg(s.productCode, 4, 16, QLatin1Char('0'))
                                             .arg(s.serialNumber)
                                             .arg(s.monitorName)
                                       : QString();
    QTEST(vendor, "vendor");
    // These values come from bytes 16-19 as edid() always writes them.
    if (s.decoded()) {
        QCOMPARE(s.year, 2024);
        QCOMPARE(s.week, 12);
        QCOMPARE(s.version, QStringLiteral("1.4"));
    }
}

void TstServiceReport::blockFaults_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("announced");
    QTest::addColumn<QString>("fault"); // empty: the block is shown

    // A block built from one entry and a two-byte code. Rows differ from it either in the bytes
    // received or in the length announced for it.
    const QByteArray sound = buildBoardInfoBlock({{5, 8, "Input Card"}}, QByteArray::fromHex("00A1"));
    QTest::newRow("sound") << sound << int(sound.size()) << "";
    // The same bytes, but 2 fewer are announced. The fault text gives both counts.
    QTest::newRow("longer than announced") << sound << int(sound.size()) - 2
                                           << QStringLiteral("%1 bytes received, %2 announced").arg(sound.size()).arg(sound.size() - 2);
    // Only the first five bytes arrive, while the full length is announced.
    QTest::newRow("shorter than announced") << sound.left(5) << int(sound.size())
                                            << QStringLiteral("5 bytes received, %1 announced").arg(sound.size());
    QTest::newRow("nothing") << QByteArray() << 0 << "0 bytes, shorter than a block header";
    QByteArray wrong = sound;
    // Changing byte 1 breaks the block's checksum.
    wrong[1] = char(wrong[1] + 1);
    QTest::newRow("checksum") << wrong << int(wrong.size()) << "checksum wrong";
    const QByteArray cut = QByteArray::fromHex("01000901010103");
    // The expected fault places the entry that overruns the block at offset 2.
    QTest::newRow("entry past the end") << cut << int(cut.size()) << "entry at offset 2 runs past the end of the block";
    const QByteArray codeOnly = buildBoardInfoBlock({}, QByteArray());
    QTest::newRow("no board entry") << codeOnly << int(codeOnly.size()) << "no board entry";
    const QByteArray none = buildBoardInfoBlock({{5, 0, "In"}}, QByteArray());
    // An entry with quantity 0 is a fault. Entries are counted from 1 in the text.
    QTest::newRow("quantity 0") << none << int(none.size()) << "board entry 1 names type 5, quantity 0";
    const QByteArray many = buildBoardInfoBlock({{0, 1, "M"}, {40, 2, "X"}}, QByteArray());
    // A second entry naming type 40 is refused even though its quantity is 2.
    QTest::newRow("type 40") << many << int(many.size()) << "board entry 2 names type 40, quantity 2";
}

void TstServiceReport::blockFaults()
{
    QFETCH(QByteArray, block);
    QFETCH(int, announced);
    // blockFault returns an empty string when the block is fine, and otherwise one line naming its
    // first fault.
    QTEST(BoardReads::blockFault(block, announced), "fault");
}

QTEST_GUILESS_MAIN(TstServiceReport)
#include "tst_servicereport.moc"
