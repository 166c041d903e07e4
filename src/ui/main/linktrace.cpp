/*
 * While capture is on, a logging filter turns on the debug level of the matrix.link.trace
 * category, and a message handler copies that category's messages into the window's pane. Both are
 * chained to the filter and handler in force at switch-on. Those are kept in file-scope globals
 * and put back at switch-off, so one window captures at a time. The handler passes other messages
 * on unchanged, and passes trace messages too, except debug ones that the rules had not already
 * enabled. The pane can be cleared or saved as a text file.
 */
#include "linktrace.h"

#include "prompts.h"
#include "trace.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

constexpr int KeptLines = 50000; // older lines go, so that a long session stays small

// A QPointer, so it reads null once the window is destroyed.
QPointer<LinkTraceWindow> g_capture;
QtMessageHandler g_previous = nullptr;
bool g_forwardDebug = false; // the trace was on before the window asked for it

QLoggingCategory::CategoryFilter g_previousFilter = nullptr;

// The rules in force, and the trace category's debug level on top of them.
void traceOnFilter(QLoggingCategory *category)
{
    if (g_previousFilter)
        g_previousFilter(category);
    if (qstrcmp(category->categoryName(), "matrix.link.trace") == 0)
        category->setEnabled(QtDebugMsg, true);
}

void captureHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Example: a qCDebug on the trace category whose debug level was off before capture reaches
    // only the pane; a warning on it reaches both the pane and the previous handler.
    const bool ours = context.category && qstrcmp(context.category, "matrix.link.trace") == 0;
    if (ours && g_capture) {
        // Posted: a message may come from any thread, the pane lives on the window's.
        QMetaObject::invokeMethod(g_capture.data(), [window = g_capture, message] {
            if (window)
                window->append(message);
        });
        if (type == QtDebugMsg && !g_forwardDebug)
            return;
    }
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

LinkTraceWindow::LinkTraceWindow(Prompts &prompts, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_prompts(prompts)
{
    setObjectName(QStringLiteral("frmLinkTrace"));
    setWindowTitle(QStringLiteral("Link trace"));
    mmoLinkTrace = new QPlainTextEdit(this);
    mmoLinkTrace->setObjectName(QStringLiteral("mmoLinkTrace"));
    mmoLinkTrace->setReadOnly(true);
    mmoLinkTrace->setMaximumBlockCount(KeptLines);
    mmoLinkTrace->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPixelSize(13);
    mmoLinkTrace->setFont(mono);
    auto *clear = new QPushButton(QStringLiteral("&Clear"), this);
    clear->setObjectName(QStringLiteral("btnClearTrace"));
    auto *save = new QPushButton(QStringLiteral("&Save ..."), this);
    save->setObjectName(QStringLiteral("btnSaveTrace"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(clear);
    buttons->addWidget(save);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mmoLinkTrace, 1);
    layout->addLayout(buttons);
    resize(640, 480);
    connect(clear, &QPushButton::clicked, mmoLinkTrace, &QPlainTextEdit::clear);
    connect(save, &QPushButton::clicked, this, &LinkTraceWindow::save);
}

LinkTraceWindow::~LinkTraceWindow()
{
    setCapturing(false);
}

void LinkTraceWindow::setCapturing(bool on)
{
    // A repeat of the current state does nothing and emits nothing, which ends the loop between
    // the menu, the About box check and capturingChanged.
    if (on == m_capturing)
        return;
    m_capturing = on;
    if (on) {
        // Read before the filter is installed, so it reflects the rules from before capture.
        g_forwardDebug = lcLinkTrace().isDebugEnabled();
        g_previousFilter = QLoggingCategory::installFilter(traceOnFilter);
        g_capture = this;
        g_previous = qInstallMessageHandler(captureHandler);
        if (!m_placed && parentWidget()) {
            // Beside the main window, where it hides none of it.
            m_placed = true;
            // Only on the first capture; later the window stays wherever it was left.
            move(parentWidget()->frameGeometry().topRight() + QPoint(8, 0));
        }
        show();
        raise();
    } else {
        QLoggingCategory::installFilter(g_previousFilter);
        g_previousFilter = nullptr;
        qInstallMessageHandler(g_previous);
        g_previous = nullptr;
        g_capture = nullptr;
        hide();
    }
    emit capturingChanged(on);
}

QString LinkTraceWindow::text() const
{
    return mmoLinkTrace->toPlainText();
}

void LinkTraceWindow::append(const QString &text)
{
    // The link writes Windows line ends; the pane wants plain lines.
    QString lines = text;
    // Example: a message ending in CR LF keeps only its text, because appendPlainText starts its
    // own line and a kept newline would add an empty one.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (lines.endsWith(QLatin1Char('\n')))
        lines.chop(1);
    mmoLinkTrace->appendPlainText(lines);
}

void LinkTraceWindow::closeEvent(QCloseEvent *event)
{
    // Closing the window ends the trace, as the switch does.
    setCapturing(false);
    event->accept();
}

void LinkTraceWindow::save()
{
    QString name = m_prompts.saveFileName(QStringLiteral("Save"), QStringLiteral("Text File(*.txt)|*.txt"),
                                          QDir::homePath(), QStringLiteral("link-trace.txt"));
    if (name.isEmpty())
        return;
    // Case-insensitive: "trace.TXT" is kept, while "trace" and "trace.log" get ".txt" appended;
    // the overwrite question is asked for the final name.
    if (!name.toUpper().endsWith(QLatin1String(".TXT")))
        name += QStringLiteral(".txt");
    if (QFileInfo::exists(name) && !m_prompts.confirm(name + QStringLiteral(" exists, overwrite it?")))
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile file(name);
    const QByteArray bytes = text().toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        m_prompts.error(QStringLiteral("Cannot write file \"%1\". %2").arg(name, file.errorString()));
}
