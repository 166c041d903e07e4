// The EDID page against the virtual matrix: EDID files and their checks, the
// save-name rule, reads and downloads with the frames the matrix received and
// what it then holds, targets told by place rather than by label text, the
// hidden mode and copy controls, and the refusals.
#include "edidfixtures.h"
#include "edidpage.h"
#include "edidmodes.h"
#include "fakeshell.h"
#include "timing.h"
#include "virtualmatrix.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>

namespace {
// Each test starts from a fresh bench built in init: the shrunk timing profile, a temporary
// folder, a virtual matrix listening on this loopback address, a fake shell connected to it with
// power marked on, and an EdidPage prepared as if shown. Tests queue file names and yes/no answers
// in the shell's prompt script, then drive the page through its combo boxes and buttons.
// Afterwards they check the table through GridToEdid, the matrix's frame log and model, and the
// shell's status history, panels and prompts. cleanup deletes everything, so no frames, files or
// selections carry over between tests.
const QHostAddress SimAddress(QStringLiteral("127.0.7.1"));

// Keeps the log's order but drops chunk follow-ups, so a chunked EDID read counts as a single
// 03/05 frame however many chunks the matrix sent.
QList<LoggedFrame> commandFrames(VirtualMatrix &sim)
{
    QList<LoggedFrame> out;
    for (const LoggedFrame &f : sim.frameLog().frames())
        if (f.kind == StreamDecoder::Kind::Command && f.chunk < 0) // not a read request
            out << f;
    return out;
}

// "03/08 00F0" per command frame, the way the tests read the traffic.
QStringList commandList(VirtualMatrix &sim)
{
    QStringList out;
    // Group and command print as two hex digits and p1 as four, zero-padded and upper-cased after
    // formatting; p2 to p4 are left out, so two frames that differ only there give equal lines.
    for (const LoggedFrame &f : commandFrames(sim))
        out << QStringLiteral("%1/%2 %3")
                   .arg(f.header.group, 2, 16, QLatin1Char('0'))
                   .arg(f.header.command, 2, 16, QLatin1Char('0'))
                   .arg(f.header.p1, 4, 16, QLatin1Char('0'))
                   .toUpper();
    return out;
}
} // namespace

// QTest runs each private slot in turn, wrapped by init and cleanup; each _data slot feeds rows to
// the slot of the same name.
class TestEdidPage : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openFile_data();
    void openFile();
    void gridToEdidNeedsEveryCell();
    void saveName_data();
    void saveName();
    void saveAsksBeforeOverwriting();
    void readUserEdid2();
    void readRefusesInvalidEdid();
    void readThatTimesOutReleasesInterlock();
    void readAfterLostFrames_data();
    void readAfterLostFrames();
    void downloadToAllInputs();
    void downloadEmptyTable();
    void labelsSayingUserDoNotMakeUserMemories();
    void defaultEdid_data();
    void defaultEdid();
    void setModeAndCopy();
    void refusals();
    void outputSourceFollowsReadBack();
    void modeListAndHeaders();

private:
    // setCurrentIndex emits currentIndexChanged but not activated, so the choice only takes effect
    // through the button click that follows.
    void selectAndClick(QComboBox *list, int index, QPushButton *button);
    // Returns an empty string when the file cannot be opened or the write is short, so a failed
    // write surfaces as a wrong path in a later comparison.
    QString writeFile(const QString &name, const QByteArray &bytes);

    // These four are owned by the test, made in init and deleted in cleanup.
    FakeShell *m_shell = nullptr;
    VirtualMatrix *m_sim = nullptr;
    EdidPage *m_page = nullptr;
    QTemporaryDir *m_dir = nullptr;
};

void TestEdidPage::init()
{
    // Set before the matrix and shell are built, so both use this profile from the start.
    TimingProfile::current() = TimingProfile::shrunk();
    m_dir = new QTemporaryDir;
    m_sim = new VirtualMatrix;
    // A failed QVERIFY2 in init fails the current test function and skips its body, with the
    // matrix's own error text as the message.
    QVERIFY2(m_sim->listenTcp(SimAddress), qPrintable(m_sim->errorString()));
    m_shell = new FakeShell;
    // A trailing separator is appended to the temporary folder's path.
    m_shell->folder = m_dir->path() + QLatin1Char('/');
    // Power is marked on before connecting; refusals() turns it off later to reach the power-off
    // prompt.
    m_shell->state().PowerOn = true;
    QVERIFY(m_shell->connectTcp(SimAddress.toString()));
    m_page = new EdidPage(*m_shell);
    // Runs what the page does on first show; modeListAndHeaders checks that the table is still
    // empty after it.
    m_page->prepareOnShow();
}

void TestEdidPage::cleanup()
{
    // Deleted in reverse order of creation: the page goes before the shell it was built on, and
    // the shell before the matrix it is connected to.
    delete m_page;
    delete m_shell;
    delete m_sim;
    delete m_dir;
}

void TestEdidPage::selectAndClick(QComboBox *list, int index, QPushButton *button)
{
    list->setCurrentIndex(index);
    button->click();
}

QString TestEdidPage::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir->filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

// --- files ------------------------------------------------------------------

void TestEdidPage::openFile_data()
{
    // Only exactly 256 bytes, or 257 with the extra byte dropped, pass the length check; shorter
    // files, the 128-byte base block alone, and 258 bytes are refused.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");

    const QByteArray edid = EdidFixtures::edid(QStringLiteral("FILE"));
    QTest::newRow("256") << edid << true;
    QTest::newRow("257, last byte ignored") << edid + '\x42' << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("128, base block only") << edid.left(128) << false;
    QTest::newRow("255") << edid.left(255) << false;
    QTest::newRow("258") << edid + QByteArray(2, '\0') << false;
    QTest::newRow("wrong header") << EdidFixtures::withHeaderByte(edid, 0x01) << false;
    // Byte 255 is the checksum of the second 128-byte block; raising it by one makes that block
    // sum to 1 instead of 0 modulo 256.
    QTest::newRow("sums to 1") << EdidFixtures::withByte(edid, 255, quint8(edid[255]) + 1) << false;
}

void TestEdidPage::openFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);

    // Something shown before: a refused file leaves it there.
    const QByteArray before = EdidFixtures::edid(QStringLiteral("BEFORE"));
    // A valid file is opened first so the table holds known bytes to compare against after a
    // refusal.
    m_shell->promptsScript.openNames << writeFile(QStringLiteral("before.bin"), before);
    m_page->BitBtn1->click();

    const QString path = writeFile(QStringLiteral("edid.bin"), bytes);
    // Clearing drops whatever the first open left in the script, so shown and texts hold only what
    // this open causes.
    m_shell->promptsScript.clear();
    m_shell->promptsScript.openNames << path;
    m_page->BitBtn1->click();
    // The edit shows the full path with the cursor at its end.
    QCOMPARE(m_page->edtOpenEDID->text(), path);
    QCOMPARE(m_page->edtOpenEDID->cursorPosition(), int(path.size()));

    QByteArray shown;
    // GridToEdid succeeds in both branches: a refused file leaves the earlier table in place.
    QVERIFY(m_page->GridToEdid(shown));
    if (accepted) {
        QVERIFY(m_shell->promptsScript.shown.isEmpty());
        QCOMPARE(shown, bytes.left(256));
        // Row 0 and column 0 hold headers, so cells (1,1) and (1,2) are bytes 0 and 1, which the
        // EDID header fixes as 00 and FF.
        QCOMPARE(m_page->sgEDIDContent->item(1, 1)->text(), QStringLiteral("00"));
        QCOMPARE(m_page->sgEDIDContent->item(1, 2)->text(), QStringLiteral("FF"));
        // DataToSend holds the file exactly as read, all 257 bytes in that row, while the table
        // and a saved copy hold only the first 256.
        QCOMPARE(m_shell->link().DataToSend, bytes);

        // Saving it again writes the 256 bytes of the table.
        const QString saved = m_dir->filePath(QStringLiteral("again.bin"));
        m_shell->promptsScript.saveNames << saved;
        m_page->btnSaveEDID->click();
        QFile f(saved);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes.left(256));
    } else {
        // A refusal shows exactly one prompt, of the error kind, with this text.
        QCOMPARE(m_shell->promptsScript.texts(), QStringList{QStringLiteral("EDID content error.")});
        QCOMPARE(m_shell->promptsScript.shown.first().kind, QStringLiteral("error"));
        QCOMPARE(shown, before);
        // A refused file stages nothing to send.
        QVERIFY(m_shell->link().DataToSend.isEmpty());
    }
}

// Cell (16,16) is byte 255, the last data cell: (16-1)*16 + (16-1) = 255. An empty or non-hex cell
// anywhere makes the whole conversion fail and leaves the output empty rather than partly filled.
void TestEdidPage::gridToEdidNeedsEveryCell()
{
    EdidGrid grid;
    QVERIFY(grid.ShowEdid(EdidFixtures::edid(QStringLiteral("GRID"))));
    QByteArray bytes;
    QVERIFY(grid.GridToEdid(bytes));
    grid.setCell(16, 16, QString());
    QVERIFY(!grid.GridToEdid(bytes));
    QVERIFY(bytes.isEmpty());
    grid.setCell(16, 16, QStringLiteral("ZZ"));
    QVERIFY(!grid.GridToEdid(bytes));
    QVERIFY(bytes.isEmpty());
}

void TestEdidPage::saveName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    // .bin is appended unless the typed name already ends in .bin in any letter case; another
    // extension is kept and .bin added after it.
    QTest::newRow("no extension") << "edid" << "edid.bin";
    QTest::newRow(".BIN") << "EDID.BIN" << "EDID.BIN";
    QTest::newRow(".Bin") << "edid.Bin" << "edid.Bin";
    QTest::newRow("other extension") << "edid.txt" << "edid.txt.bin";
}

void TestEdidPage::saveName()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    // With an empty table the save stops at the message panel and never opens the save prompt.
    m_page->btnSaveEDID->click();
    QCOMPARE(m_shell->panels[Panel::Message], QStringLiteral("EDID Content empty"));
    QVERIFY(m_shell->promptsScript.fileTitles.isEmpty());

    const QByteArray edid = EdidFixtures::edid(QStringLiteral("SAVE"));
    QVERIFY(m_page->ShowEdid(edid));
    m_shell->promptsScript.saveNames << m_dir->filePath(typed);
    m_page->btnSaveEDID->click();
    const QString path = m_dir->filePath(written);
    // The edit shows the final path, with .bin added where the rule requires it.
    QCOMPARE(m_page->edtSaveEDID->text(), path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), edid);
    QCOMPARE(m_shell->panels[Panel::Message], QStringLiteral("EDID saved"));
}

void TestEdidPage::saveAsksBeforeOverwriting()
{
    // Both clicks name the existing file. The first answer, no, keeps its three bytes; the second,
    // yes, replaces them with the 256-byte table.
    const QString path = writeFile(QStringLiteral("kept.bin"), "old");
    QVERIFY(m_page->ShowEdid(EdidFixtures::edid(QStringLiteral("NEW"))));
    m_shell->promptsScript.saveNames << path << path;
    m_shell->promptsScript.answers << false << true;
    m_page->btnSaveEDID->click();
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old"));
    f.close();
    m_page->btnSaveEDID->click();
    // The overwrite question is asked on both clicks, with identical text.
    QCOMPARE(m_shell->promptsScript.texts(),
             QStringList(2, path + QStringLiteral(" exists, overwrite it?")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll().size(), 256);
}

// --- read and download ------------------------------------------------------

void TestEdidPage::readUserEdid2()
{
    // In the read list, index n for outputs 1 to 8 sends p1 F00n, index 9 sends F100 and index 10
    // sends F200 (see the other tests here).
    selectAndClick(m_page->cbReadEDIDDataOutput, 10, m_page->btnReadEDIDData);
    QCOMPARE(m_page->cbReadEDIDDataOutput->currentText(), QStringLiteral("User EDID 2 Memory"));
    QCOMPARE(commandList(*m_sim).first(), QStringLiteral("03/05 F200"));
    QByteArray shown;
    QVERIFY(m_page->GridToEdid(shown));
    QCOMPARE(shown, m_sim->model().userEdid[1]);
    // The status line goes through exactly these two texts, with nothing in between.
    QCOMPARE(m_shell->statusHistory, (QStringList{"Reading...", "Done"}));
    // The interlock is released once the read ends.
    QVERIFY(m_shell->flags().CommandReady);
    QVERIFY(m_shell->promptsScript.shown.isEmpty());
}

void TestEdidPage::readRefusesInvalidEdid()
{
    // Output 2 is made to hold only its base block, which fails the 256-byte check when read.
    m_sim->model().outputEdid[1] = m_sim->model().outputEdid[1].left(128);
    QVERIFY(m_page->ShowEdid(EdidFixtures::edid(QStringLiteral("OLD"))));
    selectAndClick(m_page->cbReadEDIDDataOutput, 2, m_page->btnReadEDIDData);
    // The read itself goes out; the refusal comes only after the reply.
    QCOMPARE(commandList(*m_sim).first(), QStringLiteral("03/05 F002"));
    QCOMPARE(m_shell->promptsScript.shown.size(), 1);
    QVERIFY(m_shell->promptsScript.lastText().startsWith(
        QLatin1String("EDID content error. Please try to read again.\r\nCheck below items")));
    QByteArray shown;
    QVERIFY(!m_page->GridToEdid(shown)); // the table was cleared before the read
}

void TestEdidPage::readThatTimesOutReleasesInterlock()
{
    // Every 03/05 meets silence, so the read ends in a single timeout event, not a result.
    m_sim->faults().add(Fault(FaultKind::Silence).on(0x03, 0x05).always());
    QVERIFY(m_page->ShowEdid(EdidFixtures::edid(QStringLiteral("OLD"))));
    selectAndClick(m_page->cbReadEDIDDataOutput, 1, m_page->btnReadEDIDData);
    QCOMPARE(m_shell->events.outcomes(), QList<LinkEventId>{LinkEventId::LinkTimeout});
    QVERIFY(!m_shell->statusHistory.contains(QStringLiteral("Done")));
    // The interlock is released even though no reply came, and the table stays cleared.
    QVERIFY(m_shell->flags().CommandReady);
    QByteArray shown;
    QVERIFY(!m_page->GridToEdid(shown));
}

void TestEdidPage::readAfterLostFrames_data()
{
    // The matrix sends the EDID of output 1 in chunks; one request or reply
    // meets a fault. A fault on a read request is given by the chunk it asks
    // for. startsOver: how often the read must begin again because the chunk
    // after a failed request repeats the one taken last.
    QTest::addColumn<int>("chunkSize");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("startsOver");
    QTest::addColumn<bool>("done");
    const int lost = int(FaultKind::Silence), lostReply = int(FaultKind::LoseReply), refused = int(FaultKind::Refuse);
    // With 100-byte chunks the 256 bytes arrive as chunks 0, 1 and 2 of 100, 100 and 56 bytes, so
    // chunk 2 is the last. In every single-fault row, a lost reply alone causes no restart unless
    // the next chunk repeats its bytes.
    QTest::newRow("request for chunk 1 lost") << 100 << lost << 1 << 1 << 1 << true;
    QTest::newRow("reply with chunk 1 lost") << 100 << lostReply << 1 << 1 << 0 << true;
    QTest::newRow("request for chunk 1 refused") << 100 << refused << 1 << 1 << 1 << true;
    QTest::newRow("request for the last chunk lost") << 100 << lost << 2 << 1 << 1 << true;
    QTest::newRow("reply with the last chunk lost") << 100 << lostReply << 2 << 1 << 0 << true;
    // In 16-byte chunks there are 16 of them, and chunks 2 and 3 (bytes 32–47 and 48–63) are
    // equal, so a fault at chunk 3 cannot be told from a repeat of chunk 2, and the read starts
    // over once.
    QTest::newRow("reply lost, the next chunk holds the same bytes") << 16 << lostReply << 3 << 1 << 1 << true;
    QTest::newRow("request lost, the chunk before holds the same bytes") << 16 << lost << 3 << 1 << 1 << true;
    // When the request is lost on every try, the read starts over six times and then gives up.
    QTest::newRow("request for chunk 1 lost every time") << 100 << lost << 1 << Fault::Always << 6 << false;
}

void TestEdidPage::readAfterLostFrames()
{
    QFETCH(int, chunkSize);
    QFETCH(int, kind);
    QFETCH(int, chunk);
    QFETCH(int, count);
    QFETCH(int, startsOver);
    QFETCH(bool, done);
    const QByteArray edid = EdidFixtures::edid(QStringLiteral("LOST FRAMES"));
    QCOMPARE(edid.mid(32, 16), edid.mid(48, 16)); // in 16-byte chunks, chunks 2 and 3 are equal
    m_sim->model().outputEdid[0] = edid;
    m_sim->model().edidReadChunk = chunkSize;
    // The fault applies only to 03/05 frames at the given chunk, and only for count occurrences.
    m_sim->faults().add(Fault(static_cast<FaultKind>(kind)).on(0x03, 0x05).atChunk(chunk).times(count));
    // Every expected message must actually appear or the test fails, so this also checks the
    // restart count. Up to five restarts each log the start-over text; a sixth logs only the
    // give-up text, so a row with 6 expects five start-overs plus one give-up.
    for (int i = 1; i <= std::min(startsOver, 5); ++i)
        QTest::ignoreMessage(QtWarningMsg, "EDID read: after a failed request the matrix sent the chunk taken last "
                                           "again (or the next chunk holds the same bytes); read started over");
    if (startsOver > 5)
        QTest::ignoreMessage(QtWarningMsg, "EDID read: after a failed request the matrix sent the chunk taken last "
                                           "again 6 times; read given up");

    selectAndClick(m_page->cbReadEDIDDataOutput, 1, m_page->btnReadEDIDData);
    QByteArray shown;
    if (done) {
        QCOMPARE(m_shell->events.outcomes(), QList<LinkEventId>{LinkEventId::LinkTransferDone});
        // Exactly 256 bytes arrive: no repeated chunk is kept twice after a restart.
        QCOMPARE(m_shell->link().ReceivedData.size(), 256);
        QCOMPARE(m_shell->link().ReceivedData, edid);
        QVERIFY(m_page->GridToEdid(shown));
        QCOMPARE(shown, edid);
        QVERIFY(m_shell->promptsScript.shown.isEmpty());
    } else {
        QCOMPARE(m_shell->events.outcomes(), QList<LinkEventId>{LinkEventId::LinkSendFailed});
        QVERIFY(!m_shell->statusHistory.contains(QStringLiteral("Done")));
        QVERIFY(!m_page->GridToEdid(shown));
    }
    // The interlock is released whether the read finished or gave up.
    QVERIFY(m_shell->flags().CommandReady);
}

void TestEdidPage::downloadToAllInputs()
{
    const QByteArray edid = EdidFixtures::edid(QStringLiteral("ALL"));
    QVERIFY(m_page->ShowEdid(edid));
    // Index 9 of the download list is All Inputs; all eight inputs then hold the table.
    selectAndClick(m_page->cbDownloadEDIDInput, 9, m_page->btnDownloadEDID);
    QCOMPARE(m_page->cbDownloadEDIDInput->currentText(), QStringLiteral("All Inputs"));
    // In these tests a 03/08 00F0 frame precedes each download, default-EDID and copy command.
    QCOMPARE(commandList(*m_sim), (QStringList{"03/08 00F0", "03/06 F0FE"}));
    for (int i = 0; i < 8; ++i)
        QCOMPARE(m_sim->model().inputEdid[size_t(i)], edid);
    QCOMPARE(m_shell->statusHistory.last(), QStringLiteral("Done"));
    QVERIFY(m_shell->flags().CommandReady);
}

void TestEdidPage::downloadEmptyTable()
{
    QVERIFY(m_page->ShowEdid(EdidFixtures::edid(QStringLiteral("X"))));
    // The clear button empties the data cells only, so the download finds an empty table.
    m_page->btnClearEDIDContent->click();
    selectAndClick(m_page->cbDownloadEDIDInput, 3, m_page->btnDownloadEDID);
    QCOMPARE(m_shell->panels[Panel::Message], QStringLiteral("EDID Content empty, open EDID file first"));
    // Nothing at all is sent, not even the leading 03/08.
    QCOMPARE(m_sim->frameLog().size(), 0);
    // The headers stay when the data cells are cleared.
    QCOMPARE(m_page->sgEDIDContent->item(0, 16)->text(), QStringLiteral("F"));
}

void TestEdidPage::labelsSayingUserDoNotMakeUserMemories()
{
    m_shell->outputLabels[2] = QStringLiteral("User TV");
    m_shell->inputLabels[1] = QStringLiteral("USER desk");
    // Labels containing User, in any case, still count as ports: targets are taken by list
    // position, not by label text.
    m_page->BuildPortLists();
    QCOMPARE(m_page->cbReadEDIDDataOutput->itemText(3), QStringLiteral("Out 3 - [User TV]"));
    QCOMPARE(m_page->cbDownloadEDIDInput->itemText(2), QStringLiteral("In 2 - [USER desk]"));

    selectAndClick(m_page->cbReadEDIDDataOutput, 3, m_page->btnReadEDIDData);
    QByteArray shown;
    QVERIFY(m_page->GridToEdid(shown));
    QCOMPARE(shown, m_sim->model().outputEdid[2]);
    selectAndClick(m_page->cbDownloadEDIDInput, 2, m_page->btnDownloadEDID);
    QCOMPARE(m_sim->model().inputEdid[1], shown);
    // The download list has All Inputs at 9, so its user memories sit one place later than in the
    // read list: download index 10 reaches userEdid[0] as 03/07 F100, while read index 9 reads
    // that same memory as 03/05 F100.
    selectAndClick(m_page->cbDownloadEDIDInput, 10, m_page->btnDownloadEDID);
    QCOMPARE(m_sim->model().userEdid[0], shown);
    selectAndClick(m_page->cbReadEDIDDataOutput, 9, m_page->btnReadEDIDData);
    QCOMPARE(commandList(*m_sim), (QStringList{"03/05 F003", "03/08 00F0", "03/07 F002", "03/08 00F0",
                                               "03/07 F100", "03/05 F100"}));
}

void TestEdidPage::defaultEdid_data()
{
    QTest::addColumn<int>("input");
    QTest::addColumn<QStringList>("frames");
    // One input goes as 03/0A with the input number in p1; all inputs goes as 03/09 with p1 00FE.
    QTest::newRow("input 3") << 3 << QStringList{"03/08 00F0", "03/0A 0003"};
    QTest::newRow("all inputs") << 9 << QStringList{"03/08 00F0", "03/09 00FE"};
}

void TestEdidPage::defaultEdid()
{
    QFETCH(int, input);
    QFETCH(QStringList, frames);
    // The mode is picked by its text, so the test does not depend on its position in the list.
    m_page->cbEDIDMode->setCurrentIndex(m_page->cbEDIDMode->findText(QStringLiteral("Default EDID")));
    selectAndClick(m_page->cbSetEDIDModeInput, input, m_page->btnSetEDIDMode);
    QCOMPARE(commandList(*m_sim), frames);
}

void TestEdidPage::setModeAndCopy()
{
    // A mode from the table for input 5, the second user memory for all inputs.
    m_page->cbEDIDMode->setCurrentIndex(m_page->cbEDIDMode->findText(QStringLiteral("DVI 1920x1080, No Audio")));
    // A mode from the table goes as a single 03/02 frame, with the mode's code in p1 and the input
    // number in p2.
    selectAndClick(m_page->cbSetEDIDModeInput, 5, m_page->btnSetEDIDMode);
    m_page->cbEDIDMode->setCurrentIndex(m_page->cbEDIDMode->findText(QStringLiteral("User EDID 2")));
    selectAndClick(m_page->cbSetEDIDModeInput, 9, m_page->btnSetEDIDMode);
    // User EDID 2 sent to all inputs leaves input 1 holding the second user memory.
    QCOMPARE(m_sim->model().inputEdid[0], m_sim->model().userEdid[1]);
    const QList<LoggedFrame> input5 = m_sim->frameLog().matching(0x03, 0x02);
    QCOMPARE(input5.size(), 1);
    QCOMPARE(input5.first().header.p1, quint16(0xF00E));
    QCOMPARE(input5.first().header.p2, quint16(5));

    // Copy output 4 to input 6 over HDBT; then from an output without a sink.
    m_sim->frameLog().clear();
    m_page->cbOutputEDID[3]->setCurrentIndex(0);
    m_page->cbCopyEDIDOutput->setCurrentIndex(4);
    selectAndClick(m_page->cbCopyEDIDInput, 6, m_page->btnCopyEDID);
    // Output 4's connection is asked first with 01/09; only then do 03/08 and the 03/04 copy
    // follow.
    QCOMPARE(commandList(*m_sim), (QStringList{"01/09 0004", "03/08 00F0", "03/04 0004"}));
    QCOMPARE(m_sim->model().inputEdid[5], m_sim->model().outputEdid[3]);
    QVERIFY(m_shell->statusHistory.contains(QStringLiteral("Getting Output4 connection ...")));

    m_sim->frameLog().clear();
    // Output 7 (index 6) is given no sink.
    m_sim->model().outputSinkConnected[6] = false;
    m_page->cbCopyEDIDOutput->setCurrentIndex(7);
    // The copy's input list keeps its earlier choice of 6; only the output changes.
    m_page->btnCopyEDID->click();
    // Only the connection query goes out; the copy is refused before any EDID frame is sent.
    QCOMPARE(commandList(*m_sim), QStringList{"01/05 0007"});
    QCOMPARE(m_shell->promptsScript.lastText(),
             QStringLiteral("EDID can not be read because output not connected.\r\nOutput7 = [HDMI]"));
}

void TestEdidPage::refusals()
{
    // Nothing chosen.
    m_page->btnReadEDIDData->click();
    // With no list item chosen, read and download each stop at the message panel.
    QCOMPARE(m_shell->panels[Panel::Message], QStringLiteral("Select list item first"));
    m_page->btnDownloadEDID->click();
    QCOMPARE(m_shell->panels[Panel::Message], QStringLiteral("Select list item first"));

    // Busy: another command holds the interlock.
    m_shell->flags().CommandReady = false;
    selectAndClick(m_page->cbReadEDIDDataOutput, 1, m_page->btnReadEDIDData);
    // While another command holds the interlock the click is ignored, and the flag is neither
    // taken nor cleared by the page.
    QCOMPARE(m_shell->panels[Panel::Message], QStringLiteral("In processing, command ignored"));
    QVERIFY(!m_shell->flags().CommandReady);
    // Released again so the power check below is reached.
    m_shell->flags().CommandReady = true;

    // Matrix off.
    m_shell->state().PowerOn = false;
    // The read list still has index 1 chosen, so the power check is what stops this click.
    m_page->btnReadEDIDData->click();
    QVERIFY(m_page->ShowEdid(EdidFixtures::edid(QStringLiteral("OFF"))));
    selectAndClick(m_page->cbDownloadEDIDInput, 1, m_page->btnDownloadEDID);
    QCOMPARE(m_shell->promptsScript.texts(),
             QStringList(2, QStringLiteral("System is Power Off, please turn it on first.\r\nOr click [Display "
                                           "Status] button on [General] page to refresh Power Status if unit is "
                                           "Power On.")));
    // No frame reached the matrix anywhere in this test.
    QCOMPARE(m_sim->frameLog().size(), 0);
}

void TestEdidPage::outputSourceFollowsReadBack()
{
    // The matrix keeps HDBT for output 2 whatever is asked: the box shows it.
    m_sim->model().outputEdidSource[1] = 2;
    m_sim->faults().add(Fault(FaultKind::Refuse).on(0x03, 0x0C).always());
    // Found by object name because the test reaches it only as a child widget.
    QComboBox *box = m_page->findChild<QComboBox *>(QStringLiteral("cbOutputEDID2"));
    QVERIFY(box);
    QCOMPARE(box->currentText(), QStringLiteral("HDMI"));
    // The refused set is followed by a single 03/0D read-back, and the box then shows what the
    // matrix holds rather than what was asked.
    m_page->cbOutputEDID1Change(2);
    QCOMPARE(box->currentText(), QStringLiteral("HDBT"));
    QVERIFY(m_shell->state().ControlsLive);
    QCOMPARE(m_sim->frameLog().count(0x03, 0x0D), 1);

    // While a read-back fills controls, a change sends nothing.
    m_sim->frameLog().clear();
    // With ControlsLive off the change handler sends nothing.
    m_shell->state().ControlsLive = false;
    m_page->cbOutputEDID1Change(2);
    QCOMPARE(m_sim->frameLog().size(), 0);
}

void TestEdidPage::modeListAndHeaders()
{
    QComboBox *modes = m_page->cbEDIDMode;
    // 22 entries: a placeholder at 0 and Default EDID at 21.
    QCOMPARE(modes->count(), 22);
    QCOMPARE(modes->itemText(0), QStringLiteral("Select EDID"));
    QCOMPARE(modes->itemText(18), QStringLiteral("4K@60Hz 4:2:0, 7.1CH DTS/DOLBY/HD"));
    QCOMPARE(modes->itemText(21), QStringLiteral("Default EDID"));
    QCOMPARE(modes->findText(QStringLiteral("Auto EDID")), -1);
    // EdidModeCode gives 0xFF both for Auto EDID and for unknown text, so that code cannot tell
    // the two apart.
    QCOMPARE(EdidModeCode(QStringLiteral("Auto EDID")), quint8(0xFF));
    QCOMPARE(EdidModeCode(QStringLiteral("no such mode")), quint8(0xFF));

    // Empty at start, headers written with the first stream shown.
    QVERIFY(m_page->sgEDIDContent->item(0, 1)->text().isEmpty());
    // A 10-byte stream is refused, yet the headers are written anyway while the data cells stay
    // empty.
    QVERIFY(!m_page->ShowEdid(QByteArray(10, '\0')));
    QCOMPARE(m_page->sgEDIDContent->item(0, 1)->text(), QStringLiteral("0"));
    QCOMPARE(m_page->sgEDIDContent->item(0, 16)->text(), QStringLiteral("F"));
    // Row r shows (r-1)*16 in hex, so row 16 reads F0; columns 1 to 16 read 0 to F.
    QCOMPARE(m_page->sgEDIDContent->item(16, 0)->text(), QStringLiteral("F0"));
    QVERIFY(m_page->sgEDIDContent->item(1, 1)->text().isEmpty());

    // RefreshPortLists keeps the choices while the labels change.
    m_page->cbReadEDIDDataOutput->setCurrentIndex(4);
    m_page->cbDownloadEDIDInput->setCurrentIndex(11);
    m_shell->outputLabels[3] = QStringLiteral("Projector");
    m_page->tsEDIDCtrlShow();
    QCOMPARE(m_page->cbReadEDIDDataOutput->currentText(), QStringLiteral("Out 4 - [Projector]"));
    QCOMPARE(m_page->cbDownloadEDIDInput->currentText(), QStringLiteral("User EDID 2 Memory"));
}

// Generates main for this one test class; the moc include is needed because a Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(TestEdidPage)
#include "tst_edidpage.moc"
