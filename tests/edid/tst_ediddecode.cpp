// The EDID decoder and compare: matrixcli edid decode against edid-decode on
// every fixture (skipped where it is not installed), the fields of the
// realistic fixtures, damaged and hostile blocks, and the compare of two EDIDs
// with its exit status.
#include "clisession.h"
#include "cmd_edid.h"
#include "edidfixtures.h"
#include "edidreport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Sample rates as a sorted list "32/44.1/48".
QString rateList(QStringList rates)
{
    // Sorted by numeric value, not as text, so {"48", "32", "44.1"} gives "32/44.1/48" and "192"
    // sorts after "96".
    std::sort(rates.begin(), rates.end(), [](const QString &a, const QString &b) { return a.toDouble() < b.toDouble(); });
    return rates.join(QLatin1Char('/'));
}

QString twoPlaces(const QString &number)
{
    // Brings edid-decode's numbers to two decimals as matrixcli prints them: "148.5" becomes
    // "148.50".
    return QString::number(number.toDouble(), 'f', 2);
}

// Audio format names of both programs to one code each.
int audioCode(const QString &name)
{
    // Names used by either program map to one shared code, so "E-AC-3" and "Enhanced AC-3 (DD+)"
    // both become 10. Any other name gives -1, which both parsers treat as unknown.
    static const QHash<QString, int> Codes{
        {"Linear PCM", 1}, {"AC-3", 2}, {"DTS", 7}, {"E-AC-3", 10}, {"Enhanced AC-3 (DD+)", 10},
        {"DTS-HD", 11},    {"MAT (Dolby TrueHD)", 12}, {"MAT (MLP)", 12}, {"AAC LC", 6}, {"MPEG 4 AAC LC", 6}};
    return Codes.value(name, -1);
}

// The facts that both programs state, from matrixcli's decoded text.
QStringList factsFromOurs(const QStringList &lines)
{
    // Turns each recognised line into a fact prefixed with the current block, such as "b0 name
    // SAMSUNG". Lines before the first block header get an empty prefix. Lines without ": " are
    // skipped.
    QStringList facts;
    QString block;
    const QRegularExpression blockLine(QStringLiteral("^Block (\\d+) \\(.*\\): checksum (valid|invalid)$"));
    const QRegularExpression timing(QStringLiteral("^(\\d+x\\d+[pi]) ([\\d.]+) Hz, ([\\d.]+) MHz$"));
    const QRegularExpression range(
        QStringLiteral("^(\\d+)-(\\d+) Hz vertical, (\\d+)-(\\d+) kHz horizontal, pixel clock up to (\\d+) MHz$"));
    const QRegularExpression vic(QStringLiteral("^VIC (\\d+)$"));
    const QRegularExpression audio(QStringLiteral("^(\\d+) channels, ([\\d./]+) kHz"));
    for (const QString &line : lines) {
        const QRegularExpressionMatch b = blockLine.match(line);
        if (b.hasMatch()) {
            // A block header both switches the prefix and records that block's checksum state.
            block = QLatin1Char('b') + b.captured(1);
            facts << block + QStringLiteral(" checksum ") + b.captured(2);
            continue;
        }
        // The label is everything before the first ": ". It is trimmed because field lines are
        // indented.
        const int colon = int(line.indexOf(QStringLiteral(": ")));
        if (colon < 0)
            continue;
        const QString label = line.left(colon).trimmed();
        const QString value = line.mid(colon + 2);
        auto fact = [&](const QString &text) { facts << block + QLatin1Char(' ') + text; };
        // The label picks the fact. For a product code only the first word is kept. Range limits
        // must match the range pattern, and any other label whose value looks like a timing gives
        // a timing fact. A label of the form "VIC n" gives "vic n resolution", plus " native" when
        // the value ends in "(native)". A known audio name whose value starts "N channels, rates
        // kHz" gives an audio fact.
        if (label == QLatin1String("Manufacturer"))
            fact(QStringLiteral("manufacturer ") + value);
        else if (label == QLatin1String("Product code"))
            fact(QStringLiteral("model ") + value.section(QLatin1Char(' '), 0, 0));
        else if (label == QLatin1String("Serial number"))
            fact(QStringLiteral("serial ") + value);
        else if (label == QLatin1String("Made in"))
            fact(QStringLiteral("made ") + value);
        else if (label == QLatin1String("Model year"))
            fact(QStringLiteral("model year ") + value);
        else if (label == QLatin1String("EDID version"))
            fact(QStringLiteral("version ") + value);
        else if (label == QLatin1String("Monitor name"))
            fact(QStringLiteral("name ") + value);
        else if (label == QLatin1String("Monitor serial"))
            fact(QStringLiteral("serial text ") + value);
        else if (label == QLatin1String("Text"))
            fact(QStringLiteral("text ") + value);
        else if (const auto r = range.match(value); label == QLatin1String("Range limits") && r.hasMatch())
            fact(QStringLiteral("range %1-%2 Hz %3-%4 kHz %5 MHz")
                     .arg(r.captured(1), r.captured(2), r.captured(3), r.captured(4), r.captured(5)));
        else if (const auto t = timing.match(value); t.hasMatch()) {
            // Example: "  Preferred timing: 1920x1080p 60.00 Hz, 148.50 MHz" gives "b0 timing
            // 1920x1080p 60.00 Hz 148.50 MHz" here and "b0 preferred 1920x1080p" below.
            fact(QStringLiteral("timing %1 %2 Hz %3 MHz").arg(t.captured(1), t.captured(2), t.captured(3)));
            if (label == QLatin1String("Preferred timing"))
                fact(QStringLiteral("preferred ") + t.captured(1));
        } else if (const auto v = vic.match(label); v.hasMatch())
            fact(QStringLiteral("vic %1 %2%3")
                     .arg(v.captured(1), value.section(QLatin1Char(' '), 0, 0),
                          value.endsWith(QLatin1String("(native)")) ? QStringLiteral(" native") : QString()));
        else if (const auto a = audio.match(value); a.hasMatch() && audioCode(label) > 0)
            fact(QStringLiteral("audio %1 %2 ch %3 kHz").arg(audioCode(label)).arg(a.captured(1), a.captured(2)));
        else if (label == QLatin1String("HDMI vendor block") && value.startsWith(QLatin1String("present")))
            fact(QStringLiteral("hdmi ") + value.section(QLatin1Char(' '), -1));
        else if (label == QLatin1String("HDMI Forum vendor block"))
            fact(QStringLiteral("hdmi forum"));
    }
    // Sorting makes the comparison ignore the order in which the two programs print things.
    facts.sort();
    return facts;
}

// The same facts from edid-decode's report.
QStringList factsFromEdidDecode(const QString &report)
{
    // Reads edid-decode's text into the same fact strings. `preferredFirst` and `timingSeen` make
    // only the first detailed timing of block 0 the preferred one. `inAudio`, `audioFormat` and
    // `channels` carry a format's name and channel count down to its sample-rate line, which emits
    // the fact.
    QStringList facts;
    QString block;
    bool preferredFirst = false;
    bool timingSeen = false;
    bool inAudio = false;
    int audioFormat = -1;
    QString channels;
    // Matched against the unindented raw line, so only top-level block headers switch the prefix.
    const QRegularExpression blockLine(QStringLiteral("^Block (\\d+), "));
    // Captures the resolution, an optional "i", the refresh rate and the clock. Both numbers are
    // later passed through `twoPlaces`.
    const QRegularExpression dtd(QStringLiteral("^DTD\\s+\\d+:\\s+(\\d+x\\d+)(i?)\\s+([\\d.]+) Hz.*\\s([\\d.]+) MHz"));
    const QRegularExpression vic(QStringLiteral("^VIC\\s+(\\d+):\\s+(\\d+x\\d+)(i?)\\s.*?( \\(native\\))?$"));
    const QRegularExpression range(QStringLiteral("(\\d+)-(\\d+) Hz V, (\\d+)-(\\d+) kHz H, max dotclock (\\d+) MHz"));
    auto fact = [&](const QString &text) { facts << block + QLatin1Char(' ') + text; };
    // Returns the text after "label: ", or an empty string. A label with an empty value therefore
    // counts as no match.
    auto field = [](const QString &line, const char *label) {
        const QString prefix = QLatin1String(label) + QStringLiteral(": ");
        return line.startsWith(prefix) ? line.mid(prefix.size()) : QString();
    };
    // Matching uses the trimmed line, while the raw line is kept to judge indentation in the audio
    // block.
    for (const QString &raw : report.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // Audio state ends at a block boundary, so a later block cannot pick up an earlier format.
        if (const auto b = blockLine.match(raw); b.hasMatch()) {
            block = QLatin1Char('b') + b.captured(1);
            inAudio = false;
            continue;
        }
        // An `else if` chain that tries each known label in turn. A checksum line saying "should
        // be" counts as invalid. The three text fields drop their first and last characters. The
        // last branches of the chain track the audio block by indentation: a 4-space line ending
        // in ':' names a format, and a 2-space line ends the block.
        if (line.startsWith(QLatin1String("Checksum: ")))
            fact(line.contains(QLatin1String("should be")) ? QStringLiteral("checksum invalid")
                                                           : QStringLiteral("checksum valid"));
        else if (QString v = field(line, "Manufacturer"); !v.isEmpty())
            fact(QStringLiteral("manufacturer ") + v);
        else if (QString v = field(line, "Model"); !v.isEmpty())
            fact(QStringLiteral("model ") + v);
        else if (QString v = field(line, "Serial Number"); !v.isEmpty())
            fact(QStringLiteral("serial ") + v);
        else if (QString v = field(line, "Made in"); !v.isEmpty())
            fact(QStringLiteral("made ") + v);
        else if (QString v = field(line, "Model year"); !v.isEmpty())
            fact(QStringLiteral("model year ") + v);
        else if (QString v = field(line, "EDID Structure Version & Revision"); !v.isEmpty())
            fact(QStringLiteral("version ") + v);
        else if (QString v = field(line, "Display Product Name"); !v.isEmpty())
            fact(QStringLiteral("name ") + v.mid(1, v.size() - 2));
        else if (QString v = field(line, "Display Product Serial Number"); !v.isEmpty())
            fact(QStringLiteral("serial text ") + v.mid(1, v.size() - 2));
        else if (QString v = field(line, "Alphanumeric Data String"); !v.isEmpty())
            fact(QStringLiteral("text ") + v.mid(1, v.size() - 2));
        else if (line.startsWith(QLatin1String("First detailed timing")) && line.contains(QLatin1String("preferred")))
            preferredFirst = true;
        else if (const auto r = range.match(line); line.startsWith(QLatin1String("Monitor ranges")) && r.hasMatch())
            fact(QStringLiteral("range %1-%2 Hz %3-%4 kHz %5 MHz")
                     .arg(r.captured(1), r.captured(2), r.captured(3), r.captured(4), r.captured(5)));
        else if (const auto d = dtd.match(line); d.hasMatch()) {
            // Appends "p" or "i" so the key matches matrixcli's "1920x1080i" form.
            const QString res = d.captured(1) + (d.captured(2).isEmpty() ? QLatin1Char('p') : QLatin1Char('i'));
            fact(QStringLiteral("timing %1 %2 Hz %3 MHz").arg(res, twoPlaces(d.captured(3)), twoPlaces(d.captured(4))));
            // A preferred timing needs the report's announcement, block 0 and the first detailed
            // timing seen. Extension timings give timing facts only.
            if (!timingSeen && preferredFirst && block == QLatin1String("b0"))
                fact(QStringLiteral("preferred ") + res);
            timingSeen = true;
        } else if (const auto v = vic.match(line); v.hasMatch())
            fact(QStringLiteral("vic %1 %2%3%4")
                     .arg(v.captured(1), v.captured(2), v.captured(3).isEmpty() ? QStringLiteral("p") : QStringLiteral("i"),
                          v.captured(4).isEmpty() ? QString() : QStringLiteral(" native")));
        else if (line == QLatin1String("Audio Data Block:"))
            inAudio = true;
        else if (inAudio && raw.startsWith(QLatin1String("    ")) && !raw.startsWith(QLatin1String("      "))
                 && line.endsWith(QLatin1Char(':')))
            audioFormat = audioCode(line.chopped(1));
        else if (QString v = field(line, "Max channels"); inAudio && !v.isEmpty())
            channels = v;
        else if (QString v = field(line, "Supported sample rates (kHz)"); inAudio && !v.isEmpty())
            fact(QStringLiteral("audio %1 %2 ch %3 kHz")
                     .arg(audioFormat)
                     .arg(channels, rateList(v.split(QLatin1Char(' '), Qt::SkipEmptyParts))));
        else if (raw.startsWith(QLatin1String("  ")) && !raw.startsWith(QLatin1String("    ")))
            inAudio = false;
        // Outside the `else` chain, so this runs on every line, including lines a branch above
        // already used.
        if (QString v = field(line, "Source physical address"); !v.isEmpty())
            fact(QStringLiteral("hdmi ") + v);
        if (line.startsWith(QLatin1String("Vendor-Specific Data Block (HDMI Forum)")))
            fact(QStringLiteral("hdmi forum"));
    }
    // Sorted like `factsFromOurs`, so the two lists compare element by element.
    facts.sort();
    return facts;
}

} // namespace

// Runs the decoder and compare both as library calls and through `runEdid`. No simulator and no
// `--tcp` option are involved, so any command that needs a matrix link cannot connect.
class TestEdidDecode : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void agreesWithEdidDecode_data();
    void agreesWithEdidDecode();
    void realisticFields();
    void damagedAndHostile_data();
    void damagedAndHostile();
    void compare();
    void cliDecodeAndCompare_data();
    void cliDecodeAndCompare();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);
    int runCli(const QStringList &args);

    QTemporaryDir *m_dir = nullptr;
    QString m_out;
    QString m_err;
};

void TestEdidDecode::init()
{
    m_dir = new QTemporaryDir;
    m_out.clear();
    m_err.clear();
}

void TestEdidDecode::cleanup()
{
    delete m_dir;
    // Reset so that a test run without `init()` would not delete the directory twice.
    m_dir = nullptr;
}

QString TestEdidDecode::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir->filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

// Clears the captured output on each call, so every check sees only this command's text.
int TestEdidDecode::runCli(const QStringList &args)
{
    m_out.clear();
    m_err.clear();
    CliSession session;
    session.out.setString(&m_out);
    session.err.setString(&m_err);
    return runEdid(session, args);
}

void TestEdidDecode::agreesWithEdidDecode_data()
{
    QTest::addColumn<QByteArray>("edid");
    QTest::addColumn<int>("status");
    for (const EdidFixtures::Named &n : EdidFixtures::realistic())
        QTest::newRow(qPrintable(n.name)) << n.bytes << (n.name.contains(QLatin1String("bad")) ? 1 : 0);
}

void TestEdidDecode::agreesWithEdidDecode()
{
    QFETCH(QByteArray, edid);
    QFETCH(int, status);
    const QString program = QStandardPaths::findExecutable(QStringLiteral("edid-decode"));
    if (program.isEmpty())
        QSKIP("edid-decode is not installed (scripts/deps.sh installs it); nothing to compare with");
    const QString file = writeFile(QStringLiteral("edid.bin"), edid);
    QCOMPARE(runCli({"decode", file}), status);
    const QStringList ours = factsFromOurs(m_out.split(QLatin1Char('\n')));

    QProcess p;
    p.start(program, {file});
    // Waits up to 10 seconds for edid-decode to finish.
    QVERIFY(p.waitForFinished(10000));
    const QStringList theirs = factsFromEdidDecode(QString::fromUtf8(p.readAllStandardOutput()));
    // Guards against a report that matched nothing. Two empty fact lists would otherwise compare
    // equal.
    QVERIFY2(theirs.size() > 5, "edid-decode's report was not understood");
    QCOMPARE(ours, theirs);
}

void TestEdidDecode::realisticFields()
{
    const EdidInfo tv = decodeEdid(EdidFixtures::television4k());
    QVERIFY(tv.problems.isEmpty() && tv.headerValid && tv.allChecksumsValid());
    QCOMPARE(tv.manufacturer, QStringLiteral("SAM"));
    QCOMPARE(tv.monitorName, QStringLiteral("SAMSUNG"));
    QCOMPARE(tv.preferredTiming()->summary(), QStringLiteral("3840x2160p 60.00 Hz, 594.00 MHz"));
    QCOMPARE(tv.cta.size(), 1);
    const EdidCtaBlock &cta = tv.cta.first();
    // One entry per byte of the 18-byte video payload in `television4k`.
    QCOMPARE(cta.video.size(), 18);
    QVERIFY(cta.video[2].vic == 16 && cta.video[2].native);
    QVERIFY(cta.video[0].vic == 97 && !cta.video[0].native); // bit 7 marks native only below VIC 65
    QCOMPARE(cta.audio.size(), 5);
    QCOMPARE(cta.audio[1].channels, 8);
    QVERIFY(cta.hdmiVendorBlock && cta.hdmiForumBlock);
    QCOMPARE(cta.hdmiPhysicalAddress, QStringLiteral("1.0.0.0"));
    // The first extension timing is `T1080i60`, the first timing given to `ctaBlock`.
    QCOMPARE(cta.timings.first().summary(), QStringLiteral("1920x1080i 60.00 Hz, 74.25 MHz"));

    const EdidInfo dvi = decodeEdid(EdidFixtures::dviMonitor());
    // `dviMonitor` announces no extension, so only the base block is decoded.
    QCOMPARE(dvi.blocks.size(), 1);
    QVERIFY(dvi.cta.isEmpty() && dvi.problems.isEmpty());
    QCOMPARE(dvi.monitorSerial, QStringLiteral("C592M4BQ0LKS"));

    const EdidInfo projector = decodeEdid(EdidFixtures::projector());
    // The projector's week is 0xFF, so its year is a model year, 2017 as stored from 2017 - 1990.
    QVERIFY(projector.modelYear);
    QCOMPARE(projector.year, 2017);
    QCOMPARE(projector.versionMinor, 4);
    QVERIFY(!projector.cta.first().hdmiVendorBlock);
    const QStringList report = edidReport(projector);
    // Report lines of a block's fields are indented two spaces.
    QVERIFY(report.contains(QStringLiteral("  HDMI vendor block: not present")));
    QVERIFY(report.contains(QStringLiteral("  Preferred timing: 1920x1080p 60.00 Hz, 148.50 MHz")));
}

void TestEdidDecode::damagedAndHostile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Number of whole 128-byte blocks the decoder must keep, whatever is wrong with the bytes.
    QTest::addColumn<int>("blocks");
    QTest::addColumn<QString>("problem"); // a problem text that must be reported; empty: none

    const QByteArray tv = EdidFixtures::television4k();
    QByteArray pastEnd = tv;
    // Byte 130 is byte 2 of block 1, the offset of its first detailed timing. 130 points past the
    // block's last byte, 127.
    pastEnd[130] = char(130); // timings announced beyond the checksum byte
    QByteArray longBlock = tv;
    // Byte 132 is block 1's first data block header. 0x5F unpacks as in `ctaBlock` to tag 2 with
    // length 31.
    longBlock[132] = char(0x5F); // a video data block of 31 bytes: past the timings
    QByteArray noTimings = tv;
    // An offset of 0 is expected to decode without any problem.
    noTimings[130] = 0;
    // 384 bytes of one value: three whole blocks with no header.
    QByteArray garbage(384, '\xA5');

    QTest::newRow("empty") << QByteArray() << 0 << "0 bytes: an EDID holds at least one block of 128";
    QTest::newRow("100 bytes") << tv.left(100) << 0 << "100 bytes";
    QTest::newRow("a byte over a block") << tv.left(129) << 1 << "1 bytes after the last whole block left out";
    QTest::newRow("extension announced, none follows") << tv.left(128) << 1
                                                       << "the base block announces 1 extension blocks, 0 follow";
    QTest::newRow("timings beyond the block") << pastEnd << 2 << "block 1: timings announced at byte 130";
    QTest::newRow("data block past its end") << longBlock << 2 << "runs past byte";
    QTest::newRow("no data blocks") << noTimings << 2 << "";
    QTest::newRow("garbage") << garbage << 3 << "does not start with the EDID header";
    // 256 valid bytes plus one extra, so two blocks are kept and one byte is reported as left
    // over.
    QTest::newRow("257 bytes as the page accepts") << tv + '\x00' << 2 << "1 bytes after the last whole block";
}

void TestEdidDecode::damagedAndHostile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, blocks);
    QFETCH(QString, problem);
    const EdidInfo info = decodeEdid(bytes);
    QCOMPARE(info.blocks.size(), blocks);
    if (problem.isEmpty())
        QVERIFY2(info.problems.isEmpty(), qPrintable(info.problems.join(QLatin1Char(';'))));
    else
        QVERIFY2(info.problems.join(QLatin1Char(';')).contains(problem), qPrintable(info.problems.join(';')));
    // Whatever came in, the report names each block's checksum and the problems.
    const QStringList report = edidReport(info);
    // Even garbage must get one checksum line per whole block in the report.
    QCOMPARE(report.filter(QRegularExpression(QStringLiteral("^Block \\d+ .*: checksum (valid|invalid)$"))).size(),
             blocks);
    if (!problem.isEmpty())
        QVERIFY(report.join(QLatin1Char('\n')).contains(problem));
}

void TestEdidDecode::compare()
{
    const QByteArray tv = EdidFixtures::television4k();
    EdidComparison same = compareEdids(tv, tv);
    // Identical input must give no field differences at all.
    QVERIFY(same.equal() && same.fields.isEmpty());

    // A new monitor name: its bytes and the checksum byte differ, and the
    // decoded fields say which.
    QByteArray renamed = tv;
    // 0x71 is 113 = 54 + 3 * 18 + 5, the first text byte of the fourth descriptor. The block is
    // not resealed, so this is the only byte that differs.
    renamed[0x71] = 'Z'; // first letter of the name in the fourth descriptor
    const EdidComparison c = compareEdids(tv, renamed);
    QVERIFY(!c.equal());
    QCOMPARE(c.differingBytes, (QList<int>{0x71}));
    QStringList keys;
    for (const EdidFieldDifference &d : c.fields)
        keys << d.key;
    QCOMPARE(keys, (QStringList{"Block 0", "Block 0/Monitor name"}));
    // `a` and `b` hold each side's decoded value for the field.
    QCOMPARE(c.fields[1].a, QStringLiteral("SAMSUNG"));
    QCOMPARE(c.fields[1].b, QStringLiteral("ZAMSUNG"));

    // A one-block EDID against the two-block one: the extension's fields are
    // B's alone.
    const EdidComparison shorter = compareEdids(EdidFixtures::dviMonitor(), tv);
    QVERIFY(!shorter.equal());
    bool extensionOnlyInB = false;
    for (const EdidFieldDifference &d : shorter.fields)
        if (d.key == QLatin1String("Block 1/HDMI vendor block"))
            extensionOnlyInB = d.a.isEmpty() && !d.b.isEmpty();
    QVERIFY(extensionOnlyInB);
    const QStringList lines = comparisonReport(shorter, QStringLiteral("a.bin"), QStringLiteral("b.bin"));
    // The report states both sizes: 128 bytes for the one-block EDID and 256 for the two-block
    // one.
    QVERIFY(lines.contains(QStringLiteral("Sizes differ: 128 and 256 bytes")));
    QCOMPARE(lines.last(), QStringLiteral("EDIDs differ"));
}

void TestEdidDecode::cliDecodeAndCompare_data()
{
    QTest::addColumn<QStringList>("args"); // %A and %B stand for the two files
    QTest::addColumn<int>("status");
    // Must equal a whole output line; an empty value skips the check.
    QTest::addColumn<QString>("line"); // a line the output must hold
    QTest::newRow("decode") << QStringList{"decode", "%A"} << 0
                            << "  Preferred timing: 3840x2160p 60.00 Hz, 594.00 MHz";
    QTest::newRow("decode names every block's checksum")
        << QStringList{"decode", "%A"} << 0 << "Block 1 (CTA-861 extension, revision 3): checksum valid";
    QTest::newRow("decode, bad checksum") << QStringList{"decode", "%B"} << 1
                                          << "Block 1 (CTA-861 extension, revision 3): checksum invalid";
    QTest::newRow("compare equal") << QStringList{"compare", "%A", "%A"} << 0 << "EDIDs are equal";
    // Files A and B differ only at byte 255, the extension checksum.
    QTest::newRow("compare different") << QStringList{"compare", "%A", "%B"} << 1 << "Bytes differing: 1: 0x0FF";
    QTest::newRow("decode, no file") << QStringList{"decode", "%A.missing"} << 1 << "";
    QTest::newRow("decode, two files") << QStringList{"decode", "%A", "%B"} << 2 << "";
    QTest::newRow("compare, one source") << QStringList{"compare", "%A"} << 2 << "";
    QTest::newRow("compare, output 9") << QStringList{"compare", "%A", "--output", "9"} << 2 << "";
    // `runCli` passes no connection options, so reading from an output fails with the usage status
    // 2.
    QTest::newRow("compare output, no link") << QStringList{"compare", "%A", "--output", "1"} << 2 << "";
}

void TestEdidDecode::cliDecodeAndCompare()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, line);
    // Both files are written again for every row, so rows do not depend on each other.
    const QString a = writeFile(QStringLiteral("a.bin"), EdidFixtures::television4k());
    const QString b = writeFile(QStringLiteral("b.bin"), EdidFixtures::televisionBadChecksum());
    for (QString &arg : args)
        arg.replace(QLatin1String("%A"), a).replace(QLatin1String("%B"), b);
    QCOMPARE(runCli(args), status);
    if (!line.isEmpty())
        QVERIFY2(m_out.split(QLatin1Char('\n')).contains(line), qPrintable(m_out));
    // Every status-2 row must print the usage text.
    if (status == 2)
        QVERIFY(m_err.contains(QLatin1String("usage: edid")));
}

QTEST_GUILESS_MAIN(TestEdidDecode)
#include "tst_ediddecode.moc"
