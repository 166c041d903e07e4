/*
 * Builds the firmware package page: a read-only path field with an open button, above a read-only,
 * unwrapped text pane with Save and Clear. Opening puts the chosen path in the field, accepts only
 * the .fw2 suffix, and fills the pane with the lines of packageReportForFile's report. Saving
 * writes the pane's lines to a chosen .txt file through writeReportFile, and reports cancel,
 * failure or success on the shell's message panel. The pane's text is the only state the three
 * handlers share.
 */
#include "firmwareinfopage.h"

#include "packagereport.h"
#include "prompts.h"
#include "shellservices.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

FirmwareInfoPage::FirmwareInfoPage(ShellServices &shell, QWidget *parent) : QWidget(parent), m_shell(shell)
{
    setObjectName(QStringLiteral("tsFWInfo"));

    auto *fileGroup = new QGroupBox(QStringLiteral("Firmware Package File"));
    m_file = new QLineEdit;
    m_file->setObjectName(QStringLiteral("edtFPF"));
    m_file->setReadOnly(true);
    auto *open = new QToolButton;
    open->setObjectName(QStringLiteral("bbOpenFPF"));
    open->setText(QStringLiteral("..."));
    open->setToolTip(QStringLiteral("Open Firmware Package File"));
    auto *fileRow = new QHBoxLayout(fileGroup);
    fileRow->addWidget(new QLabel(QStringLiteral("Open Firmware Package File")));
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(open);

    auto *infoGroup = new QGroupBox(QStringLiteral("Firmware Package Information"));
    m_info = new QPlainTextEdit;
    m_info->setObjectName(QStringLiteral("mmoInfoFPF"));
    m_info->setReadOnly(true);
    m_info->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *save = new QPushButton(QStringLiteral("&Save"));
    save->setObjectName(QStringLiteral("btnSaveInfoFPF"));
    auto *clear = new QPushButton(QStringLiteral("&Clear"));
    clear->setObjectName(QStringLiteral("btnClearInfoFPF"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(clear);
    auto *info = new QVBoxLayout(infoGroup);
    info->addWidget(m_info, 1);
    info->addLayout(buttons);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(4, 4, 4, 4);
    page->addWidget(fileGroup);
    page->addWidget(infoGroup, 1);

    connect(open, &QToolButton::clicked, this, &FirmwareInfoPage::bbOpenFPFClick);
    connect(save, &QPushButton::clicked, this, &FirmwareInfoPage::btnSaveInfoFPFClick);
    connect(clear, &QPushButton::clicked, this, &FirmwareInfoPage::btnClearInfoFPFClick);
}

void FirmwareInfoPage::bbOpenFPFClick()
{
    Prompts &prompts = m_shell.prompts();
    const QString path = prompts.openFileName(
        QStringLiteral("Open Firmware File"),
        QStringLiteral("Version Controlled Firmware(*.fw2)|*.fw2|Firmware File(*.fw)|*.fw"),
        m_shell.programFolder());
    if (path.isEmpty())
        return;
    m_file->setText(path);
    // The cursor goes to the end so the file name shows in a narrow field. The path is shown even
    // if it is refused below.
    m_file->setCursorPosition(int(path.size()));
    // Compared in lower case, so "PKG.FW2" passes while ".fw" gets the hint.
    if (QFileInfo(path).suffix().toLower() != QLatin1String("fw2")) {
        prompts.information(QStringLiteral("Please open [.fw2] firmware package file."));
        return;
    }
    const PackageReport report = packageReportForFile(path);
    if (!report.ok) {
        // The pane keeps the last good report.
        prompts.information(report.error);
        return;
    }
    m_info->setPlainText(report.lines.join(QLatin1Char('\n')));
}

void FirmwareInfoPage::btnSaveInfoFPFClick()
{
    // An empty pane saves nothing and shows no message.
    if (m_info->toPlainText().isEmpty())
        return;
    Prompts &prompts = m_shell.prompts();
    m_shell.ShowStatus(Panel::Message, QString());
    QString path = prompts.saveFileName(QStringLiteral("Save"), QStringLiteral("Text File(*.txt)|*.txt"),
                                        m_shell.programFolder(), QString());
    if (path.isEmpty()) {
        m_shell.ShowStatus(Panel::Message, QStringLiteral("Save cancelled"));
        return;
    }
    // The suffix is checked case-insensitively: "notes" becomes "notes.txt", "NOTES.TXT" is kept.
    // The overwrite check follows, so it tests the real target.
    if (!path.toUpper().endsWith(QStringLiteral(".TXT")))
        path += QStringLiteral(".txt");
    if (QFileInfo::exists(path)
        && !prompts.confirm(QStringLiteral("File: [") + path + QStringLiteral("] exists, overwrite it?"))) {
        m_shell.ShowStatus(Panel::Message, QStringLiteral("Save cancelled"));
        return;
    }
    // An empty result means success; otherwise it holds the reason shown in the error.
    const QString why = writeReportFile(path, m_info->toPlainText().split(QLatin1Char('\n')));
    if (!why.isEmpty()) {
        m_shell.ShowStatus(Panel::Message, QStringLiteral("Save failed"));
        prompts.error(QStringLiteral("File: [") + path + QStringLiteral("] could not be saved: ") + why);
        return;
    }
    m_shell.ShowStatus(Panel::Message, QStringLiteral("Saved Okay"));
}

void FirmwareInfoPage::btnClearInfoFPFClick()
{
    m_info->clear();
}
