// matrixcli's route and preset commands in-process against the virtual
// matrix: what it prints, what the matrix then holds, the status text and exit
// status of each failure, and the presets of a settings file.
#include "clisession.h"
#include "cmd_routing.h"
#include "timing.h"
#include "virtualmatrix.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString SimAddress = QStringLiteral("127.0.10.3");

// Result of one in-process command. `code` stays -1 when `takeConnectionOptions` rejects the
// arguments, because `run` then returns before any command runs.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

} // namespace

// Each slot gets a fresh virtual matrix and temporary folder from `init`, and `cleanup` deletes
// them, so routes, faults, the frame log and `Settings.ini` never carry over from one test to the
// next.
class TestRouteCli : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readRoutes_data();
    void readRoutes();
    void route_data();
    void route();
    void usage_data();
    void usage();
    void presetList();
    void presetApply();
    void asAProgram();

private:
    Run run(const QStringList &args, bool connect = true);
    QString routes() const;
    QString writeSettings(const QByteArray &text);

    VirtualMatrix *m_sim = nullptr;
    QTemporaryDir *m_dir = nullptr;
};

void TestRouteCli::init()
{
    // Every test starts from the shrunk timing profile, so a profile changed by one test is reset
    // before the next.
    TimingProfile::current() = TimingProfile::shrunk();
    m_dir = new QTemporaryDir;
    m_sim = new VirtualMatrix;
    // If the matrix cannot listen on `SimAddress`, the test fails here with the matrix's own error
    // text rather than later with a connection error.
    QVERIFY2(m_sim->listenTcp(QHostAddress(SimAddress)), qPrintable(m_sim->errorString()));
}

void TestRouteCli::cleanup()
{
    delete m_sim;
    delete m_dir;
}

// Runs one `route` or `preset` command in-process. The session's `out` and `err` streams write
// into `r`'s strings. With `connect`, `--tcp SimAddress` is put in front so this test's matrix is
// the target. `takeConnectionOptions` must leave the command name as the first argument. Any
// command other than `route` goes to `runPreset`.
Run TestRouteCli::run(const QStringList &arguments, bool connect)
{
    Run r;
    CliSession s;
    s.out.setString(&r.out);
    s.err.setString(&r.err);
    QStringList args = connect ? QStringList{QStringLiteral("--tcp"), SimAddress} + arguments : arguments;
    QString error;
    if (!s.takeConnectionOptions(args, &error))
        return r;
    const QString command = args.takeFirst();
    r.code = command == QLatin1String("route") ? runRoute(s, args) : runPreset(s, args);
    // Flushes both streams so text still buffered in the session reaches `r.out` and `r.err`
    // before `r` is returned.
    s.out.flush();
    s.err.flush();
    return r;
}

// Lists the matrix's route for outputs 1 to 8 as a comma list. From the default `1,2,3,4,5,6,7,8`,
// routing output 3 to input 5 gives `1,2,5,4,5,6,7,8`.
QString TestRouteCli::routes() const
{
    QStringList out;
    for (int o = 0; o < 8; ++o)
        out << QString::number(m_sim->model().routes[size_t(o)]);
    return out.join(QLatin1Char(','));
}

QString TestRouteCli::writeSettings(const QByteArray &text)
{
    // Always the same file name, so a second call in one test overwrites the first file. An empty
    // string comes back if the file cannot be opened or is only partly written.
    const QString path = m_dir->filePath(QStringLiteral("Settings.ini"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return QString();
    return path;
}

void TestRouteCli::readRoutes_data()
{
    QTest::addColumn<QString>("matrix");
    QTest::addColumn<int>("outputs"); // outputs the matrix answers for
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");

    QTest::newRow("all eight") << "4,3,2,1,8,7,6,5" << 8 << 0
                               << "Output 1: Input 4\nOutput 2: Input 3\nOutput 3: Input 2\nOutput 4: Input 1\n"
                                  "Output 5: Input 8\nOutput 6: Input 7\nOutput 7: Input 6\nOutput 8: Input 5\n"
                               << "";
    // The matrix answers 12 for output 4. That output's line goes to `err`, the other seven still
    // print, and the exit status is 1.
    QTest::newRow("an answer out of range") << "1,2,3,12,5,6,7,8" << 8 << 1
                                            << "Output 1: Input 1\nOutput 2: Input 2\nOutput 3: Input 3\n"
                                               "Output 5: Input 5\nOutput 6: Input 6\nOutput 7: Input 7\n"
                                               "Output 8: Input 8\n"
                                            << "Output 4: the matrix answered input 12, which is no input 1-8\n";
    // The matrix answers for only two outputs. Both lines print, then the read of output 3 fails
    // with "Send data failed!" and the exit status is 1.
    QTest::newRow("no answer") << "1,2,3,4,5,6,7,8" << 2 << 1 << "Output 1: Input 1\nOutput 2: Input 2\n"
                               << "Send data failed!\n";
}

void TestRouteCli::readRoutes()
{
    QFETCH(QString, matrix);
    const QStringList values = matrix.split(QLatin1Char(','));
    for (int o = 0; o < 8; ++o)
        m_sim->model().routes[size_t(o)] = quint8(values[o].toInt());
    // The output count is chosen by the data tag: 2 for "no answer" and 8 for every other row.
    m_sim->model().outputs = QTest::currentDataTag() == QByteArray("no answer") ? 2 : 8;
    // `route` with no further arguments reads and prints every output's route.
    const Run r = run({QStringLiteral("route")});
    QTEST(r.code, "code");
    QTEST(r.out, "out");
    QTEST(r.err, "err");
}

void TestRouteCli::route_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("setup"); // "mode=N", "outputs=N", "power off", or a fault
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addColumn<QString>("after");

    QTest::newRow("one output") << QStringList{"route", "3", "5"} << "" << 0 << "Output 3: Input 5\n" << ""
                                << "1,2,5,4,5,6,7,8";
    QTest::newRow("one output in video-wall mode") << QStringList{"route", "8", "1"} << "mode=2" << 0
                                                   << "Output 8: Input 1\n" << "" << "1,2,3,4,5,6,7,1";
    QTest::newRow("all outputs") << QStringList{"route", "all", "4"} << "" << 0
                                 << "Output 1: Input 4\nOutput 2: Input 4\nOutput 3: Input 4\nOutput 4: Input 4\n"
                                    "Output 5: Input 4\nOutput 6: Input 4\nOutput 7: Input 4\nOutput 8: Input 4\n"
                                 << "" << "4,4,4,4,4,4,4,4";
    // The fault text goes to `Fault::parse`. In both fault rows the matrix ends with its default
    // routes and the message names output 2.
    QTest::newRow("refused") << QStringList{"route", "2", "7"} << "refuse:always@02.03" << 1 << ""
                             << "Output 2 was not routed: Send data failed!\n" << "1,2,3,4,5,6,7,8";
    QTest::newRow("dropped") << QStringList{"route", "2", "7"} << "silence:always@02.03" << 1 << ""
                             << "Output 2 was not routed: Time out!\n" << "1,2,3,4,5,6,7,8";
    // With five outputs, routing all to input 6 sets outputs 1 to 5, then fails at output 6 and
    // stops. The after list shows six 6s only because output 6 already held input 6 by default.
    QTest::newRow("all outputs stop at the first refusal")
        << QStringList{"route", "all", "6"} << "outputs=5" << 1
        << "Output 1: Input 6\nOutput 2: Input 6\nOutput 3: Input 6\nOutput 4: Input 6\nOutput 5: Input 6\n"
        << "Output 6 was not routed: Send data failed!\n" << "6,6,6,6,6,6,7,8";
    // With the power off nothing is routed, the routes stay at their defaults, and the exit status
    // is 1.
    QTest::newRow("power off") << QStringList{"route", "1", "2"} << "power off" << 1 << ""
                               << "System is Power Off, please turn it on first.\n" << "1,2,3,4,5,6,7,8";
}

void TestRouteCli::route()
{
    QFETCH(QStringList, args);
    QFETCH(QString, setup);
    // The setup is applied before the run. A fault row's text is dereferenced straight from
    // `Fault::parse`, so each such row must hold text that parses.
    if (setup.startsWith(QLatin1String("mode=")))
        m_sim->model().workMode = quint16(setup.mid(5).toInt());
    else if (setup.startsWith(QLatin1String("outputs=")))
        m_sim->model().outputs = setup.mid(8).toInt();
    else if (setup == QLatin1String("power off"))
        m_sim->model().power = false;
    else if (!setup.isEmpty())
        m_sim->faults().add(*Fault::parse(setup));

    const Run r = run(args);
    QTEST(r.code, "code");
    QTEST(r.out, "out");
    QTEST(r.err, "err");
    QTEST(routes(), "after");
    // After a mode row the matrix must be back in work mode 0. For example, "mode=2" before
    // routing output 8 must read as 0 afterwards.
    if (setup.startsWith(QLatin1String("mode=")))
        QCOMPARE(m_sim->model().workMode, quint16(0));
}

void TestRouteCli::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("why");
    // Each row is a usage error, which must give exit status 2 with the reason at the start of
    // `err`.
    QTest::newRow("no output 9") << QStringList{"route", "9", "1"} << "route: no output 9";
    QTest::newRow("no input 0") << QStringList{"route", "1", "0"} << "route: no input 0";
    QTest::newRow("all needs an input") << QStringList{"route", "all", "x"} << "route: no input x";
    QTest::newRow("one argument") << QStringList{"route", "3"} << "usage: route";
    QTest::newRow("three arguments") << QStringList{"route", "1", "2", "3"} << "usage: route";
    QTest::newRow("preset what?") << QStringList{"preset", "show"} << "usage: preset list";
    QTest::newRow("no preset 9") << QStringList{"preset", "apply", "9"} << "preset: no preset 9";
    QTest::newRow("settings without a file") << QStringList{"preset", "list", "--settings"}
                                             << "--settings needs a file";
}

void TestRouteCli::usage()
{
    QFETCH(QStringList, args);
    const Run r = run(args);
    // Checks that usage errors send nothing to the matrix: the frame log must hold no frame
    // counted under 0x02, 0x03. `startsWith` lets usage text follow the reason.
    QCOMPARE(r.code, 2);
    QFETCH(QString, why);
    QVERIFY2(r.err.startsWith(why), qPrintable(r.err));
    QCOMPARE(m_sim->frameLog().count(0x02, 0x03), 0);
}

void TestRouteCli::presetList()
{
    // The file's lines end in CRLF. Preset 1 has a name with brackets and only two values, which
    // list as `3,4` followed by `1..6`. The empty name of preset 2 stays empty while unnamed
    // presets show "Settings N". Preset 2's non-numeric values list as the defaults. Preset 3's
    // ninth value is dropped. Preset 4's `2,9,2` lists as `2,2,2,1,2,3,4,5`.
    const QString file = writeSettings("[Pre-Setting name]\r\nSetting1=Lobby [day]\r\nSetting2=\r\n"
                                       "[Pre-Setting value]\r\nvalue1=3,4\r\nvalue2=x,y\r\n"
                                       "value3=8,7,6,5,4,3,2,1,9\r\nvalue4=2,9,2\r\n");
    // Listing runs without `--tcp`, and the empty frame log afterwards shows it never touched the
    // matrix.
    const Run r = run({QStringLiteral("preset"), QStringLiteral("list"), QStringLiteral("--settings"), file}, false);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("Preset 1 [Lobby [day]]: 3,4,1,2,3,4,5,6\n"
                                   "Preset 2 []: 1,2,3,4,5,6,7,8\n"
                                   "Preset 3 [Settings 3]: 8,7,6,5,4,3,2,1\n"
                                   "Preset 4 [Settings 4]: 2,2,2,1,2,3,4,5\n"
                                   "Preset 5 [Settings 5]: 1,2,3,4,5,6,7,8\n"
                                   "Preset 6 [Settings 6]: 1,2,3,4,5,6,7,8\n"
                                   "Preset 7 [Settings 7]: 1,2,3,4,5,6,7,8\n"
                                   "Preset 8 [Settings 8]: 1,2,3,4,5,6,7,8\n"));
    QCOMPARE(m_sim->frameLog().size(), 0);

    // A settings file that does not exist gives exit status 1 and names the path in `err`.
    const Run missing = run({QStringLiteral("preset"), QStringLiteral("list"), QStringLiteral("--settings"),
                             m_dir->filePath(QStringLiteral("none.ini"))},
                            false);
    QCOMPARE(missing.code, 1);
    QCOMPARE(missing.err, QStringLiteral("Cannot read %1\n").arg(m_dir->filePath(QStringLiteral("none.ini"))));
}

void TestRouteCli::presetApply()
{
    const QString file = writeSettings("[Pre-Setting name]\r\nSetting3=Night\r\n"
                                       "[Pre-Setting value]\r\nvalue3=8,7,6,5,4,3,2,1\r\n");
    const QStringList args{QStringLiteral("preset"), QStringLiteral("apply"), QStringLiteral("3"),
                           QStringLiteral("--settings"), file};
    // The preset's heading line prints first, then one line per output as it is routed.
    Run r = run(args);
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("Preset 3 [Night]\nOutput 1: Input 8\nOutput 2: Input 7\nOutput 3: Input 6\n"
                                   "Output 4: Input 5\nOutput 5: Input 4\nOutput 6: Input 3\nOutput 7: Input 2\n"
                                   "Output 8: Input 1\n"));
    QCOMPARE(routes(), QStringLiteral("8,7,6,5,4,3,2,1"));

    // Stops at the first output the matrix refuses.
    m_sim->model().inputs = 6;
    // With six inputs, output 1's route to input 8 is refused. Only the heading prints and routing
    // stops at output 1.
    r = run(args);
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QStringLiteral("Preset 3 [Night]\n"));
    QCOMPARE(r.err, QStringLiteral("Output 1 was not routed: Send data failed!\n"));

    // Applying needs a matrix.
    r = run(args, false);
    // Applying without a connection is a usage error (exit status 2), unlike listing.
    QCOMPARE(r.code, 2);
    QCOMPARE(r.err, QStringLiteral("preset apply needs --serial PORT or --tcp HOST\n"));
}

void TestRouteCli::asAProgram()
{
    QProcess p;
    // Runs the built `matrixcli` binary from `MATRIX_BIN_DIR`, waiting up to 20 seconds for it to
    // finish.
    p.start(QStringLiteral(MATRIX_BIN_DIR "/matrixcli"), {QStringLiteral("--help")});
    QVERIFY(p.waitForFinished(20000));
    const QString help = QString::fromLocal8Bit(p.readAllStandardOutput());
    // The help output must name each of the three command forms.
    for (const char *line : {"route OUTPUT INPUT", "preset apply N [--settings FILE]", "preset list [--settings FILE]"})
        QVERIFY2(help.contains(QLatin1String(line)), line);

    // Only preset 8 is named and no values are given. Its line therefore shows the name with the
    // default routes, and `endsWith` skips the seven preset lines printed before it.
    const QString file = writeSettings("[Pre-Setting name]\r\nSetting8=Eight\r\n");
    p.start(QStringLiteral(MATRIX_BIN_DIR "/matrixcli"),
            {QStringLiteral("preset"), QStringLiteral("list"), QStringLiteral("--settings"), file});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(QString::fromLocal8Bit(p.readAllStandardOutput()).endsWith(QLatin1String("Preset 8 [Eight]: 1,2,3,4,5,6,7,8\n")));
}

QTEST_MAIN(TestRouteCli)
#include "tst_routecli.moc"
