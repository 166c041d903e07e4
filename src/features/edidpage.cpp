// The EDID page's handlers: read, open, save, download and clear, the hidden
// mode, copy and output-source controls, and the target lists.
#include "edidpage.h"

#include "commands.h"
#include "edidmodes.h"
#include "kvcomcontrol.h"
#include "portlabels.h"
#include "prompts.h"
#include "shellservices.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSaveFile>

namespace {

// Target codes put the port in the low byte over 0xF000: output 3 becomes 0xF003, and user memory
// 2 becomes 0xF000 + 2 * 0x100 = 0xF200.
constexpr quint16 TargetBase = 0xF000;      // + output or input number
constexpr quint16 TargetAllInputs = 0xF0FE;
constexpr quint16 TargetUserStep = 0x0100;  // user memory m: 0xF000 + m * 0x100
constexpr quint16 GuardValue = 0x00F0;
constexpr quint16 AllValue = 0x00FE;
constexpr quint16 SourceHdmi = 1;
constexpr quint16 SourceHdbt = 2;
constexpr int HdmiIndex = 1; // cbOutputEDIDn: 0 "HDBT", 1 "HDMI"
constexpr int HdbtIndex = 0;

const char *const FileFilter = "Binary file(*.bin)|*.bin";

const QString SelectFirst = QStringLiteral("Select list item first");
const QString PowerOffText = QStringLiteral(
    "System is Power Off, please turn it on first.\r\nOr click [Display Status] button on [General] page to "
    "refresh Power Status if unit is Power On.");
const QString ReadErrorText = QStringLiteral(
    "EDID content error. Please try to read again.\r\nCheck below items before reading again:\r\n1. A sink "
    "device is connected and it's power on.\r\n2. Priority port (HDMI/HDBT) from which EDID is being read is set "
    "correctly in Web GUI or Terminal Control.\r\n3. User EDID 1/2 Memory should be set before they can be "
    "read.");

// User memory m (1 or 2) as a target code.
quint16 userMemoryCode(int memory)
{
    return quint16(TargetBase + memory * TargetUserStep);
}

void fillList(QComboBox *box, const QStringList &items)
{
    // Signals are blocked while the list is cleared and refilled, so its change handlers do not
    // fire for the rebuild. The prompt item at index 0 ends up selected.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(0);
}

} // namespace

void EdidPage::showMessage(const QString &text)
{
    // An empty text clears the message panel; the handlers below do this once a command finishes.
    m_shell.ShowStatus(Panel::Message, text);
}

// --- the table --------------------------------------------------------------

void EdidPage::ClearEdidGrid()
{
    m_grid.ClearEdidGrid();
    showGrid();
}

bool EdidPage::ShowEdid(const QByteArray &stream)
{
    // The grid is redrawn whether or not the stream was accepted; the caller reports a rejected
    // one.
    const bool ok = m_grid.ShowEdid(stream);
    showGrid();
    return ok;
}

void EdidPage::btnClearEDIDContentClick()
{
    ClearEdidGrid();
}

// --- read -------------------------------------------------------------------

void EdidPage::btnReadEDIDDataClick()
{
    const int index = cbReadEDIDDataOutput->currentIndex();
    if (index <= 0) {
        showMessage(SelectFirst);
        return;
    }
    // Power is checked before the grid is cleared, so the EDID on show stays while the unit is
    // off.
    if (!m_shell.state().PowerOn) {
        m_shell.prompts().information(PowerOffText);
        return;
    }
    ClearEdidGrid();
    LinkFlags &flags = m_shell.flags();
    if (flags.AbortRequested || !m_shell.ensureConnected())
        return;
    // CommandReady lets one command run at a time. Once it is taken below, it is given back at the
    // end whether or not a reply came.
    if (!flags.CommandReady) {
        showMessage(QStringLiteral("In processing, command ignored"));
        return;
    }
    showMessage(QString());
    flags.CommandReady = false;
    m_shell.ShowStatus(Panel::Status, QStringLiteral("Reading..."));

    // The user memories are told by their place after the eight outputs, not
    // by their text: a port label may read "User" too.
    const quint16 source = index >= ReadUser1 ? userMemoryCode(index - ReadUser1 + 1) : quint16(TargetBase + index);
    // Example: with outputs at indexes 1-8, index 5 reads 0xF005, and the item at ReadUser1 + 1
    // reads 0xF200.
    TKvCOMControl &link = m_shell.link();
    ReplyRecord reply;
    // The EDID bytes arrive in link.ReceivedData. With no reply, the grid stays empty and no error
    // is shown.
    link.ReadBlockData(Frame::build(CmdReadEdidData.group, CmdReadEdidData.command, source, 0, 0, 0), reply);
    if (reply.done) {
        m_shell.ShowStatus(Panel::Status, QStringLiteral("Done"));
        if (!ShowEdid(link.ReceivedData))
            m_shell.prompts().information(ReadErrorText);
    }
    flags.CommandReady = true;
    showMessage(QString());
}

// --- files ------------------------------------------------------------------

void EdidPage::btnOpenEDIDClick()
{
    const QString name = m_shell.prompts().openFileName(QStringLiteral("Open"), QLatin1String(FileFilter),
                                                        m_shell.programFolder());
    if (name.isEmpty())
        return;
    // The path is shown before the file is opened, so it stays in the box even if opening fails.
    edtOpenEDID->setText(name);
    edtOpenEDID->setCursorPosition(int(name.size()));

    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        m_shell.prompts().error(QStringLiteral("Cannot open file \"%1\". %2").arg(name, file.errorString()));
        return;
    }
    // One byte past the longest accepted file is enough to refuse a longer one.
    TKvCOMControl &link = m_shell.link();
    link.DataToSend = file.read(EdidGrid::AcceptedLength + 1);
    // The bytes stay in link.DataToSend only when the grid accepts them; a rejected file leaves
    // the buffer empty.
    if (!ShowEdid(link.DataToSend)) {
        link.DataToSend.clear();
        m_shell.prompts().error(QStringLiteral("EDID content error."));
    }
}

void EdidPage::btnSaveEDIDClick()
{
    QByteArray edid;
    if (!GridToEdid(edid)) {
        showMessage(QStringLiteral("EDID Content empty"));
        return;
    }
    showMessage(QString());
    QString name = m_shell.prompts().saveFileName(QStringLiteral("Save"), QLatin1String(FileFilter),
                                                  m_shell.programFolder(), QString());
    if (name.isEmpty())
        return;
    // The extension test ignores case: "edid.Bin" is kept, and "edid" becomes "edid.bin".
    if (!name.toUpper().endsWith(QLatin1String(".BIN")))
        name += QStringLiteral(".bin");
    edtSaveEDID->setText(name);
    edtSaveEDID->setCursorPosition(int(name.size()));
    // The confirm is asked only for an existing file. Declining still leaves the new name in
    // edtSaveEDID.
    if (QFileInfo::exists(name) && !m_shell.prompts().confirm(name + QStringLiteral(" exists, overwrite it?")))
        return;

    // Written aside and moved into place: a failed write leaves no half file.
    QSaveFile file(name);
    // A short write counts as failure and skips commit(), so QSaveFile discards the temporary file
    // and the old one is kept.
    if (!file.open(QIODevice::WriteOnly) || file.write(edid) != edid.size() || !file.commit()) {
        m_shell.prompts().error(QStringLiteral("Cannot write file \"%1\". %2").arg(name, file.errorString()));
        return;
    }
    showMessage(QStringLiteral("EDID saved"));
}

// --- download ---------------------------------------------------------------

bool EdidPage::SendEdidGuard(const QString &status)
{
    // Sends the write guard value through SendPoweredCommand and reports only whether a reply
    // came. Download, mode set and copy each send it first, and stop when it returns false.
    return m_shell.SendPoweredCommand(status, CmdEdidWriteGuard, GuardValue).done;
}

void EdidPage::btnDownloadEDIDClick()
{
    const int index = cbDownloadEDIDInput->currentIndex();
    if (index <= 0) {
        showMessage(SelectFirst);
        return;
    }
    TKvCOMControl &link = m_shell.link();
    // GridToEdid fills link.DataToSend, the buffer that WriteBlockData sends below.
    if (!GridToEdid(link.DataToSend)) {
        showMessage(QStringLiteral("EDID Content empty, open EDID file first"));
        return;
    }
    showMessage(QString());
    const QString status = QStringLiteral("Downloading...");
    // A guard with no reply stops here, before CommandReady is taken.
    if (!SendEdidGuard(status))
        return;
    LinkFlags &flags = m_shell.flags();
    flags.CommandReady = false;
    m_shell.ShowStatus(Panel::Status, status);

    // The user memories are the two items after "All Inputs", whatever the
    // labels of the inputs say.
    CommandCode code = CmdWriteEdid;
    // With "Select Input", eight inputs and "All Inputs" ahead in the list, index 4 writes to
    // 0xF004. "All Inputs" uses the all-inputs command with 0xF0FE, and the memories map to 0xF100
    // and 0xF200.
    quint16 target = 0;
    if (index == DownloadAllInputs) {
        code = CmdWriteEdidAll;
        target = TargetAllInputs;
    } else if (index >= DownloadUser1) {
        target = userMemoryCode(index - DownloadUser1 + 1);
    } else {
        target = quint16(TargetBase + index);
    }
    ReplyRecord reply;
    link.WriteBlockData(Frame::build(code.group, code.command, target, 0, 0, 0), reply);
    if (reply.done)
        m_shell.ShowStatus(Panel::Status, QStringLiteral("Done"));
    // CommandReady is restored and the message cleared whether or not a reply came.
    flags.CommandReady = true;
    showMessage(QString());
}

// --- EDID mode and copy (hidden group box) ----------------------------------

void EdidPage::btnSetEDIDModeClick()
{
    const int input = cbSetEDIDModeInput->currentIndex();
    if (cbEDIDMode->currentIndex() <= 0 || input <= 0) {
        showMessage(SelectFirst);
        return;
    }
    showMessage(QString());
    const QString status = QStringLiteral("Setting...");
    if (!SendEdidGuard(status))
        return;
    // "All Inputs" is the last item; after the prompt and eight inputs, that is index 9.
    const bool all = input == cbSetEDIDModeInput->count() - 1;
    const QString mode = cbEDIDMode->currentText();
    // Default EDID is matched without regard to case and is sent by its own commands, with no mode
    // value.
    if (mode.toUpper() == QLatin1String("DEFAULT EDID")) {
        if (all)
            m_shell.SendPoweredCommand(status, CmdSetDefaultEdidAll, AllValue);
        else
            m_shell.SendPoweredCommand(status, CmdSetDefaultEdidInput, quint16(input));
        return;
    }
    quint16 value = 0;
    // The user memories are sent as memory codes 0xF100 and 0xF200, not as their table code.
    if (mode == QLatin1String("User EDID 1"))
        value = userMemoryCode(1);
    else if (mode == QLatin1String("User EDID 2"))
        value = userMemoryCode(2);
    else
        value = quint16(EdidModeBase + EdidModeCode(mode));
    if (all)
        m_shell.SendPoweredCommand(status, CmdSetEdidModeAll, value);
    else
        m_shell.SendPoweredCommand(status, CmdSetEdidModeInput, value, quint16(input));
}

bool EdidPage::QueryOutputLink(int output)
{
    // output is 1-based. The query command follows what that output's source list shows: HDMI, or
    // otherwise HDBT.
    const bool hdmi = cbOutputEDID[size_t(output - 1)]->currentText() == QLatin1String("HDMI");
    const QString source = hdmi ? QStringLiteral("HDMI") : QStringLiteral("HDBT");
    const ReplyRecord reply =
        m_shell.SendPoweredCommand(QStringLiteral("Getting Output%1 connection ...").arg(output),
                                   hdmi ? CmdGetOutputHdmiLink : CmdGetOutputHdbtLink, quint16(output));
    if (!reply.done)
        return false;
    // A nonzero byte 6 in the reply means the port has no link. A missing reply also gives false,
    // but without a prompt.
    if (reply.at(6) != 0) {
        m_shell.prompts().information(
            QStringLiteral("EDID can not be read because output not connected.\r\nOutput%1 = [%2]")
                .arg(output)
                .arg(source));
        return false;
    }
    return true;
}

void EdidPage::btnCopyEDIDClick()
{
    const int output = cbCopyEDIDOutput->currentIndex();
    const int input = cbCopyEDIDInput->currentIndex();
    if (output <= 0 || input <= 0) {
        showMessage(SelectFirst);
        return;
    }
    // The chosen output must report a link before the guard is sent.
    if (!QueryOutputLink(output))
        return;
    showMessage(QString());
    const QString status = QStringLiteral("Copying...");
    if (!SendEdidGuard(status))
        return;
    // InputListAll is the "All Inputs" item; any other index is sent as the input number.
    if (input == InputListAll)
        m_shell.SendPoweredCommand(status, CmdCopyEdidToAll, quint16(output));
    else
        m_shell.SendPoweredCommand(status, CmdCopyEdidToInput, quint16(output), quint16(input));
}

void EdidPage::cbEDIDModeChange()
{
    cbEDIDMode->setToolTip(cbEDIDMode->currentText());
}

// --- output EDID source (hidden group box) ----------------------------------

void EdidPage::cbOutputEDID1Change(int output)
{
    // ControlsLive is false while RefreshOutputEdidSource sets the list, so that programmatic
    // change sends nothing back. output must be 1-8 to index cbOutputEDID.
    if (!m_shell.state().ControlsLive || output < 1 || output > 8)
        return;
    QComboBox *box = cbOutputEDID[size_t(output - 1)];
    const quint16 source = box->currentText() == QLatin1String("HDBT") ? SourceHdbt : SourceHdmi;
    // The box's Tag property, not output, is sent as the port. The read-back after it shows what
    // the matrix holds.
    m_shell.SendPoweredCommand(QStringLiteral("Setting..."), CmdSetOutputEdidSource,
                               quint16(box->property("Tag").toInt()), source);
    RefreshOutputEdidSource(output);
}

void EdidPage::RefreshOutputEdidSource(int output)
{
    ShellState &state = m_shell.state();
    state.ControlsLive = false;
    const ReplyRecord reply = m_shell.SendPoweredCommand(QStringLiteral("Refreshing output EDID setting..."),
                                                         CmdGetOutputEdidSource, quint16(output));
    if (reply.done) {
        QComboBox *box = cbOutputEDID[size_t(output - 1)];
        // A word other than 1 or 2 leaves the box as it was, and so does a missing reply.
        if (reply.word(2) == SourceHdmi)
            box->setCurrentIndex(HdmiIndex);
        else if (reply.word(2) == SourceHdbt)
            box->setCurrentIndex(HdbtIndex);
    }
    state.ControlsLive = true;
}

// --- target lists -----------------------------------------------------------

QString EdidPage::portItem(bool input, int n) const
{
    return PortLabels::portItem(input, n, m_shell.portLabel(input, n));
}

void EdidPage::BuildPortLists()
{
    // The set-mode and copy input lists get the prompt, inputs 1-8 and "All Inputs" at indexes
    // 0-9. The download list adds the two memories at 10 and 11.
    QStringList inputs{QStringLiteral("Select Input")};
    for (int n = 1; n <= 8; ++n)
        inputs << portItem(true, n);
    inputs << QStringLiteral("All Inputs");
    fillList(cbSetEDIDModeInput, inputs);
    fillList(cbCopyEDIDInput, inputs);
    inputs << QStringLiteral("User EDID 1 Memory") << QStringLiteral("User EDID 2 Memory");
    fillList(cbDownloadEDIDInput, inputs);

    // The copy list holds the prompt and outputs 1-8. The compare list gets the eight outputs
    // alone, and the read list adds the memories at 9 and 10.
    QStringList outputs{QStringLiteral("Select Output")};
    for (int n = 1; n <= 8; ++n)
        outputs << portItem(false, n);
    fillList(cbCopyEDIDOutput, outputs);
    fillCompareList(outputs.mid(1));
    outputs << QStringLiteral("User EDID 1 Memory") << QStringLiteral("User EDID 2 Memory");
    fillList(cbReadEDIDDataOutput, outputs);
}

void EdidPage::RefreshPortLists()
{
    QComboBox *const lists[] = {cbSetEDIDModeInput, cbCopyEDIDInput, cbDownloadEDIDInput, cbCopyEDIDOutput,
                                cbReadEDIDDataOutput};
    // Selections are kept by index across the rebuild, so a port whose label changed stays chosen;
    // the item count does not change.
    int kept[5];
    for (int i = 0; i < 5; ++i)
        kept[i] = lists[i]->currentIndex();
    BuildPortLists();
    for (int i = 0; i < 5; ++i)
        lists[i]->setCurrentIndex(kept[i]);
}

void EdidPage::tsEDIDCtrlShow()
{
    if (m_shell.state().PowerOn)
        RefreshPortLists();
}

void EdidPage::fillEdidModes()
{
    // The list is filled once; later calls leave it, and its selection, as they are.
    if (cbEDIDMode->count() > 0)
        return;
    cbEDIDMode->addItem(QStringLiteral("Select EDID"));
    cbEDIDMode->addItems(edidModeItems());
    cbEDIDMode->setCurrentIndex(0);
}

void EdidPage::prepareOnShow()
{
    // Each show starts with an empty grid and both file paths scrolled to their ends.
    m_grid.ClearEdidGrid();
    showGrid();
    edtSaveEDID->setCursorPosition(int(edtSaveEDID->text().size()));
    edtOpenEDID->setCursorPosition(int(edtOpenEDID->text().size()));
    cbEDIDModeChange();
}
