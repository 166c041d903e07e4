// matrixcli's edid commands in-process against the virtual matrix: what the
// matrix receives and holds, the files written, the page's checks on the data,
// and the exit status and message of each failure.
#include "clisession.h"
#include "cmd_edid.h"
#include "edidfixtures.h"
#include "timing.h"
#include "virtualmatrix.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Loopback address that `init()` makes the simulator listen on and that `run()` passes with
// `--tcp`.
const QString SimAddress = QStringLiteral("127.0.7.2");
}

// Each test function gets a fresh simulator and temporary directory from `init()`, deleted in
// `cleanup()`. CLI output goes into `m_out` and `m_err`, which are cleared only in `init()`.
class TestEdidCli : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readThenWriteBack();
    void compareWithTheMatrix();
    void failures_data();
    void failures();
    void usage_data();
    void usage();

private:
    int run(const QStringList &args);
    QString writeFile(const QString &name, const QByteArray &bytes);

    VirtualMatrix *m_sim = nullptr;
    QTemporaryDir *m_dir = nullptr;
    QString m_out;
    QString m_err;
};

void TestEdidCli::init()
{
    // Set before the simulator is created, so it and every session that `run()` builds share the
    // shrunk profile.
    TimingProfile::current() = TimingProfile::shrunk();
    m_dir = new QTemporaryDir;
    m_sim = new VirtualMatrix;
    // A failed listen ends `init()` and fails the test before anything runs against the simulator.
    QVERIFY2(m_sim->listenTcp(QHostAddress(SimAddress)), qPrintable(m_sim->errorString()));
    m_out.clear();
    m_err.clear();
}

void TestEdidCli::cleanup()
{
    delete m_sim;
    delete m_dir;
}

// Runs one `edid` command in-process, with the connection options put in front of the arguments.
// The -1 for rejected options differs from the 0, 1 and 2 the tests expect, so such a failure
// shows as a mismatch. Output accumulates in `m_out`/`m_err` across calls within one test.
int TestEdidCli::run(const QStringList &args)
{
    CliSession session;
    session.out.setString(&m_out);
    session.err.setString(&m_err);
    QStringList all = QStringList{QStringLiteral("--tcp"), SimAddress} + args;
    QString error;
    if (!session.takeConnectionOptions(all, &error))
        return -1;
    return runEdid(session, all);
}

QString TestEdidCli::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir->filePath(name);
    QFile f(path);
    // An empty path signals that the file could not be opened or was written short.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

// CLI numbers are 1-based while the model arrays are 0-based, so `outputEdid[1]` is Out 2. The
// test reads a file, refuses to overwrite it without `--overwrite`, then writes it to one user
// slot and to all inputs while checking the frames sent.
void TestEdidCli::readThenWriteBack()
{
    const QString file = m_dir->filePath(QStringLiteral("out2.bin"));
    QCOMPARE(run({"read", "--output", "2", file}), 0);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray edid = f.readAll();
    QCOMPARE(edid, m_sim->model().outputEdid[1]);
    QCOMPARE(m_out.trimmed(), QStringLiteral("EDID of Out 2 saved to ") + file);

    // An existing file is replaced only when asked.
    QCOMPARE(run({"read", "--user", "1", file}), 1);
    QVERIFY(m_err.contains(QLatin1String("exists; give --overwrite")));
    QCOMPARE(run({"read", "--user", "1", file, "--overwrite"}), 0);

    // Cleared so that only the frames of the two writes below are collected.
    m_sim->frameLog().clear();
    QCOMPARE(run({"write", "--user", "2", file}), 0);
    // The file now holds user 1's EDID after the overwriting read, so writing it to user 2 makes
    // the two slots equal.
    QCOMPARE(m_sim->model().userEdid[1], m_sim->model().userEdid[0]);
    QCOMPARE(run({"write", "--all", file}), 0);
    // `--all` must have reached all 8 inputs.
    for (int i = 0; i < 8; ++i)
        QCOMPARE(m_sim->model().inputEdid[size_t(i)], m_sim->model().userEdid[0]);
    QStringList codes;
    for (const LoggedFrame &lf : m_sim->frameLog().frames())
        if (lf.kind == StreamDecoder::Kind::Command && lf.header.group == 0x03)
            codes << QStringLiteral("%1 %2").arg(lf.header.command).arg(lf.header.p1, 4, 16, QLatin1Char('0'));
    // Each write is preceded by a command 8 frame, the one `failures()` calls the guard. So two
    // writes give four group 0x03 frames in this order.
    QCOMPARE(codes, (QStringList{"8 00f0", "7 f200", "8 00f0", "6 f0fe"}));
}

void TestEdidCli::compareWithTheMatrix()
{
    // The file holds Out 2's own bytes, so the comparison has to come out equal.
    const QString file = writeFile(QStringLiteral("out2.bin"), m_sim->model().outputEdid[1]);
    QCOMPARE(run({"compare", file, "--output", "2"}), 0);
    QVERIFY2(m_out.trimmed().endsWith(QLatin1String("EDIDs are equal")), qPrintable(m_out));
    QVERIFY(m_out.contains(QLatin1String("B: Out 2 (256 bytes)")));

    m_out.clear();
    // `m_out` was cleared just before this, so the checks below see only the second compare. User
    // 1 now has a different monitor name from Out 2.
    m_sim->model().userEdid[0] = EdidFixtures::edid(QStringLiteral("Other name"));
    QCOMPARE(run({"compare", "--output", "2", "--user", "1"}), 1);
    QVERIFY2(m_out.contains(QLatin1String("Block 0 / Monitor name: ")), qPrintable(m_out));
    QVERIFY(m_out.trimmed().endsWith(QLatin1String("EDIDs differ")));

    // A matrix that is off is not read.
    m_sim->model().power = false;
    // Exit status is 1 even though one side is a file, because the matrix side cannot be read
    // while it is off.
    QCOMPARE(run({"compare", file, "--output", "2"}), 1);
    QVERIFY(m_err.startsWith(QLatin1String("System is Power Off")));
}

void TestEdidCli::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("fileBytes"); // written first when not empty
    QTest::addColumn<int>("setup");            // 0 none, 1 power off, 2 silent reads, 3 short EDID on output 1
    QTest::addColumn<QString>("message");

    // Two valid sealed blocks; each row damages them or sets up the matrix so that the command
    // fails.
    const QByteArray edid = EdidFixtures::edid(QStringLiteral("CLI"));
    // Only the base block remains, 128 bytes.
    QTest::newRow("128-byte file") << QStringList{"write", "--input", "3"} << "short.bin" << edid.left(128) << 0
                                   << "EDID content error: an EDID file holds 256 bytes";
    // Byte 20 is changed without resealing.
    QTest::newRow("wrong checksum") << QStringList{"write", "--input", "3"} << "sum.bin"
                                    << EdidFixtures::withByte(edid, 20, 0x77) << 0
                                    << "EDID content error: the EDID checksum is wrong";
    QTest::newRow("wrong header") << QStringList{"write", "--all"} << "head.bin"
                                  << EdidFixtures::withHeaderByte(edid, 0x00) << 0
                                  << "EDID content error: the EDID header is wrong";
    QTest::newRow("power off") << QStringList{"write", "--input", "1"} << "ok.bin" << edid << 1
                               << "System is Power Off, please turn it on first.";
    QTest::newRow("read times out") << QStringList{"read", "--output", "1"} << "none.bin" << QByteArray() << 2
                                    << "Time out!";
    // Setup 3 trims Out 1's stored EDID to 128 bytes, so the read returns a short EDID.
    QTest::newRow("read gives 128 bytes") << QStringList{"read", "--output", "1"} << "none.bin" << QByteArray()
                                          << 3 << "EDID content error: an EDID file holds 256 bytes";
}

// The file is appended as the last argument. Every row must exit with 1 and an error starting with
// its message, send no command 8 frame, and leave input 1 untouched. Read rows must also leave no
// file behind.
void TestEdidCli::failures()
{
    QFETCH(QStringList, args);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, fileBytes);
    QFETCH(int, setup);
    QFETCH(QString, message);
    // Rows with no bytes only name a path that does not exist yet; reads write to it.
    const QString path = fileBytes.isEmpty() ? m_dir->filePath(fileName) : writeFile(fileName, fileBytes);
    if (setup == 1)
        m_sim->model().power = false;
    // Every group 0x03 command 0x05 frame goes unanswered, which is what the "silent reads" setup
    // relies on to make the read time out.
    if (setup == 2)
        m_sim->faults().add(Fault(FaultKind::Silence).on(0x03, 0x05).always());
    if (setup == 3)
        m_sim->model().outputEdid[0] = m_sim->model().outputEdid[0].left(128);
    // Taken after the setup, so only the command's own effect is measured.
    const QByteArray inputBefore = m_sim->model().inputEdid[0];

    QCOMPARE(run(args << path), 1);
    QVERIFY2(m_err.startsWith(message), qPrintable(m_err));
    QCOMPARE(m_sim->frameLog().count(0x03, 0x08), 0); // the guard never went out
    QCOMPARE(m_sim->model().inputEdid[0], inputBefore);
    if (fileBytes.isEmpty())
        QVERIFY(!QFile::exists(path)); // nothing half-read was written
}

// Each row breaks an argument rule: a missing file, two targets, an out-of-range output or user
// number, or a target that `read` does not take.
void TestEdidCli::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("no file") << QStringList{"read", "--output", "1"};
    QTest::newRow("two targets") << QStringList{"write", "--all", "--input", "2", "f.bin"};
    QTest::newRow("output 9") << QStringList{"read", "--output", "9", "f.bin"};
    QTest::newRow("user 3") << QStringList{"write", "--user", "3", "f.bin"};
    QTest::newRow("read from all") << QStringList{"read", "--all", "f.bin"};
    QTest::newRow("input on read") << QStringList{"read", "--input", "1", "f.bin"};
}

void TestEdidCli::usage()
{
    QFETCH(QStringList, args);
    QCOMPARE(run(args), 2);
    QVERIFY(m_err.contains(QLatin1String("usage: edid read")));
    // Argument errors are caught before anything is sent: the simulator logs no frame at all.
    QCOMPARE(m_sim->frameLog().size(), 0);
}

QTEST_GUILESS_MAIN(TestEdidCli)
#include "tst_edidcli.moc"
