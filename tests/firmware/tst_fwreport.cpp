// The package report of the viewer page and the two command-line commands.
#include "bifformat.h"
#include "boardtree.h"
#include "cmd_firmware.h"
#include "fwfixtures.h"
#include "packagereport.h"
#include "partformat.h"
#include "boardinfoblock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Qt Test case for the firmware package report and for the package-info and merge commands. Every
// test function runs against a fresh temporary folder that init creates.
class TestFwReport : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function, so files written by one test never reach the
    // next.
    void init();
    void reportOfFixture();
    void unsetLettersShowEmpty();
    void unreadablePackages_data();
    void unreadablePackages();
    void savedReportEndsLinesWithCrLf();
    void cliPackageInfo_data();
    void cliPackageInfo();
    void cliMerge();
    void cliMergeRefusals_data();
    void cliMergeRefusals();

private:
    // Outcome of one command run: the exit code plus everything written to standard output and
    // standard error.
    struct Run {
        int code;
        QString out;
        QString err;
    };
    // Calls a command entry point with the arguments and with two text streams bound to strings.
    // This lets the tests compare the output without touching the real console.
    template<typename Fn>
    Run run(Fn fn, const QStringList &args)
    {
        QString out, err;
        QTextStream o(&out), e(&err);
        const int code = fn(args, o, e);
        // QTextStream buffers its writes, so both streams are flushed before the strings are
        // copied into the result.
        o.flush();
        e.flush();
        return {code, out, err};
    }
    // Valid only after init has created the folder.
    QString path(const QString &name) const { return m_dir->path() + "/" + name; }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFwReport::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir, which removes its folder.
    m_dir = std::make_unique<QTemporaryDir>();
}

// Expected report lines for the two_parts.fw2 fixture, without the trailing timestamp and end
// marker. Each part's block ends with an empty line, and an empty special code leaves nothing
// after the colon.
static const QStringList FixtureReport{
    "Firmware Package File: two_parts.fw2", "Part Count: 2", "",
    "Part: 1", "Name: Main->ARM->Main", "PCB Type: 0", "MCU Type: 3", "Solution: 1A",
    "Quantity: 1", "PCB Version: B", "PCB Version From: A", "PCB Version To: C",
    "Include Board Info: 1", "Overwrite Special Code: 0", "Special Code: 00A1;1F00",
    "Default Firmware: 1", "Version: 1.07", "",
    "Part: 2", "Name: Input->MCU51->In_v2", "PCB Type: 5", "MCU Type: 2", "Solution: 03",
    "Quantity: 2", "PCB Version: A", "PCB Version From: A", "PCB Version To: A",
    "Include Board Info: 0", "Overwrite Special Code: 1", "Special Code: ",
    "Default Firmware: 0", "Version: 2.12", ""};

void TestFwReport::reportOfFixture()
{
    // A fixed time lets the timestamp line be compared exactly; it is formatted with the system
    // locale's short format.
    const QDateTime when(QDate(2024, 6, 5), QTime(9, 5));
    const PackageReport r = buildPackageReport("/some/folder/two_parts.fw2",
                                               fixtureBytes("two_parts.fw2.hex"), when);
    QVERIFY(r.ok);
    QCOMPARE(r.partCount, 2);
    QCOMPARE(r.lines.mid(0, FixtureReport.size()), FixtureReport);
    // Two lines follow the part blocks: the timestamp, then the end marker.
    QCOMPARE(r.lines.size(), FixtureReport.size() + 2);
    QCOMPARE(r.lines.at(r.lines.size() - 2), QLocale::system().toString(when, QLocale::ShortFormat));
    QCOMPARE(r.lines.last(), QStringLiteral("******End******"));
    // text() joins the lines with CRLF and puts no line break after the end marker.
    QVERIFY(r.text().endsWith("\r\n******End******"));
}

void TestFwReport::unsetLettersShowEmpty()
{
    PartSource p; // versions not set: character code 0
    p.block = buildBoardInfoBlock({BoardEntry{5, 1, "X"}}, {});
    // An unset letter must show as an empty value, never as a NUL character in the text.
    const PackageReport r = buildPackageReport("p.fw2", writePartBlock(p));
    QVERIFY(r.ok);
    QVERIFY(r.lines.contains("PCB Version: "));
    QVERIFY(r.lines.contains("PCB Version To: "));
    QVERIFY(!r.text().contains(QChar(0)));
}

void TestFwReport::unreadablePackages_data()
{
    const QByteArray pkg = fixtureBytes("two_parts.fw2.hex");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << QByteArray() << "Firmware package [p.fw2] holds no firmware part.";
    // Dropping the last 20 bytes leaves part 1 whole and cuts part 2, so the error names part 2.
    // The expected errors are prefixes only; whatever follows "part N " is not pinned.
    QTest::newRow("cut in the second part") << pkg.left(pkg.size() - 20)
                                            << "Firmware package [p.fw2] is unreadable: part 2 ";
    QTest::newRow("text file") << QByteArray("hello\n") << "Firmware package [p.fw2] is unreadable: part 1 ";
}

void TestFwReport::unreadablePackages()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const PackageReport r = buildPackageReport("p.fw2", bytes);
    QVERIFY(!r.ok);
    QVERIFY2(r.error.startsWith(error), qPrintable(r.error));
    // A failed report carries no lines at all, not a partial list.
    QVERIFY(r.lines.isEmpty());
}

void TestFwReport::savedReportEndsLinesWithCrLf()
{
    // An empty return means success. Every line, the last one included, is written with CRLF, so
    // an empty line becomes a bare CRLF.
    QVERIFY(writeReportFile(path("r.txt"), {"a", "", "******End******"}).isEmpty());
    QFile f(path("r.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("a\r\n\r\n******End******\r\n"));
    // The missing subfolder is not created, so the write fails and returns an error text.
    QVERIFY(!writeReportFile(path("missing/r.txt"), {"a"}).isEmpty());
}

void TestFwReport::cliPackageInfo_data()
{
    const QByteArray pkg = fixtureBytes("two_parts.fw2.hex");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");
    QTest::newRow("package") << "two_parts.fw2" << pkg << 0 << "";
    // The extension check ignores letter case.
    QTest::newRow("upper-case extension") << "two_parts.FW2" << pkg << 0 << "";
    QTest::newRow("not a package name") << "two_parts.fw" << pkg << 1 << "Please open [.fw2] firmware package file.";
    // An empty name makes the test skip writing, so the command is pointed at a file that does not
    // exist.
    QTest::newRow("missing") << "" << QByteArray() << 1 << "] cannot be read: ";
    // 700 bytes hold part 1 but cut part 2.
    QTest::newRow("truncated") << "cut.fw2" << pkg.left(700) << 1 << "is unreadable: part 2 ";
    QTest::newRow("empty") << "empty.fw2" << QByteArray() << 1 << "holds no firmware part";
}

void TestFwReport::cliPackageInfo()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    QFETCH(QString, err);
    const QString file = path(name.isEmpty() ? "missing.fw2" : name);
    if (!name.isEmpty())
        QVERIFY(writeFile(file, bytes));
    const Run r = run([](auto &a, auto &o, auto &e) { return runPackageInfo(a, o, e); }, {file});
    QCOMPARE(r.code, code);
    if (code == 0) {
        QVERIFY(r.err.isEmpty());
        const QStringList lines = r.out.split('\n');
        // The first line is skipped because it carries the opened file's name, which differs
        // between rows, for example with the upper-case extension. Splitting on '\n' alone works
        // because the console output ends its lines with LF, not CRLF.
        QCOMPARE(lines.mid(1, FixtureReport.size() - 1), FixtureReport.mid(1));
        QVERIFY(r.out.endsWith("******End******\n"));
    } else {
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        // A refused package prints nothing to standard output.
        QVERIFY(r.out.isEmpty());
    }
    // Calling with no arguments is a usage error with exit code 2, kept apart from code 1 for a
    // file that cannot be used.
    QCOMPARE(run([](auto &a, auto &o, auto &e) { return runPackageInfo(a, o, e); }, {}).code, 2);
}

void TestFwReport::cliMerge()
{
    BoardTree tree;
    buildSampleTree(tree, m_dir->path());
    QVERIFY(writeFile(path("boards.bif"), writeBif(tree).bytes));
    // The output folder must exist beforehand, because merge refuses a missing one.
    QDir().mkpath(path("out"));
    const auto merge = [](auto &a, auto &o, auto &e) { return runMerge(a, o, e); };

    const Run first = run(merge, {path("boards.bif"), "--out", path("out")});
    QCOMPARE(first.code, 0);
    const QStringList lines = first.out.trimmed().split('\n');
    // Each merged part gets its own line, in tree order. A label line follows, and the saved
    // file's full path is on the line after it.
    QCOMPARE(lines.mid(0, 3), QStringList({"Firmware part: [Main_AC_1.05] merged",
                                           "Firmware part: [Input_AA_2.12] merged",
                                           "Firmware saved to:"}));
    const QString package = lines.value(3);
    // The package name starts with the merged parts' names separated by spaces and ends in .fw2.
    QVERIFY(package.startsWith(path("out/Main_AC_1.05 Input_AA_2.12 ")));
    QVERIFY(package.endsWith(".fw2"));
    QVERIFY(QFile::exists(package));
    // The merged package must be readable by the package-info command.
    QCOMPARE(run([](auto &a, auto &o, auto &e) { return runPackageInfo(a, o, e); }, {package}).code, 0);

    // Running again into the same folder hits an existing file. Without --overwrite the command
    // asks on standard error, names the option, reports the cancel on standard output and exits
    // with 1.
    const Run again = run(merge, {path("boards.bif"), "--out", path("out")});
    QCOMPARE(again.code, 1);
    QVERIFY(again.err.contains("exists, overwrite it?"));
    QVERIFY(again.err.contains("--overwrite"));
    QVERIFY(again.out.contains("Firmware saving cancelled"));

    // With --overwrite the same run succeeds.
    QCOMPARE(run(merge, {path("boards.bif"), "--out", path("out"), "--overwrite"}).code, 0);
}

// setup picks how b.bif is prepared: "" writes nothing, "damaged" writes the first 100 bytes,
// "empty" writes a zero-length file, "unchecked" writes a tree with every node unchecked, and
// "good" writes the whole sample tree. Usage errors exit with 2, every other refusal with 1.
void TestFwReport::cliMergeRefusals_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("err");
    QTest::newRow("no arguments") << "" << QStringList{} << 2 << "usage:";
    QTest::newRow("unknown option") << "" << QStringList{"b.bif", "--fast"} << 2 << "usage:";
    QTest::newRow("missing file") << "" << QStringList{"none.bif"} << 1 << "cannot be read";
    QTest::newRow("damaged file") << "damaged" << QStringList{"b.bif"} << 1 << "is damaged: record 1";
    QTest::newRow("empty file") << "empty" << QStringList{"b.bif"} << 1 << "holds no board";
    QTest::newRow("nothing checked") << "unchecked" << QStringList{"b.bif"} << 1 << "No item selected.";
    QTest::newRow("missing output folder") << "good" << QStringList{"b.bif", "--out", "nowhere"} << 1
                                           << "does not exist";
}

void TestFwReport::cliMergeRefusals()
{
    QFETCH(QString, setup);
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, err);
    BoardTree tree;
    buildSampleTree(tree, m_dir->path());
    if (setup == "unchecked")
        for (BoardNode *n : tree.nodes())
            n->checked = false;
    const QByteArray bif = writeBif(tree).bytes;
    if (setup == "damaged")
        writeFile(path("b.bif"), bif.left(100));
    else if (setup == "empty")
        writeFile(path("b.bif"), {});
    else if (!setup.isEmpty())
        writeFile(path("b.bif"), bif);
    // File names become paths in the temporary folder, so "nowhere" becomes a folder that does not
    // exist; options are left as given.
    for (QString &a : args)
        if (!a.startsWith("--"))
            a = path(a);
    const Run r = run([](auto &a, auto &o, auto &e) { return runMerge(a, o, e); }, args);
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(err), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestFwReport)
#include "tst_fwreport.moc"
