// The real matrixtool under an X server with a window manager: the caption the
// window manager shows and the size of the window it frames. The offscreen
// platform used by the other tests shows neither. Skipped where Xvfb, openbox
// or xprop are missing.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int StartLimitMs = 15000;

// Runs an X client of the display; its standard output, or empty on failure.
QString xQuery(const QString &display, const QString &program, const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(5000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Polls until check gives a non-empty text or the limit passes.
template <typename F>
QString waitFor(F check)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < StartLimitMs) {
        const QString text = check();
        if (!text.isEmpty())
            return text;
        QTest::qWait(100);
    }
    return {};
}

void stop(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(3000);
    }
}

} // namespace

class TestDesktop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void captionAndSizeAsTheWindowManagerSeesThem();

private:
    QProcess m_xvfb;
    QProcess m_wm;
    QString m_display;
};

void TestDesktop::initTestCase()
{
    for (const char *tool : {"Xvfb", "openbox", "xprop", "xwininfo"})
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed (scripts/deps.sh installs it)").arg(tool)));
    // Xvfb picks a free display itself and writes its number to stdout.
    m_xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                          QStringLiteral("-screen"), QStringLiteral("0"),
                                          QStringLiteral("1280x900x24"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp")});
    QVERIFY(m_xvfb.waitForStarted());
    QVERIFY2(m_xvfb.waitForReadyRead(StartLimitMs), "Xvfb gave no display number");
    m_display = QLatin1Char(':') + QString::fromLatin1(m_xvfb.readAllStandardOutput()).trimmed();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    m_wm.setProcessEnvironment(env);
    m_wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    QVERIFY(m_wm.waitForStarted());
    const QString wm = waitFor([this] {
        return xQuery(m_display, QStringLiteral("xprop"), {QStringLiteral("-root"),
                                                           QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
            .contains(QLatin1String("window id"))
            ? QStringLiteral("up")
            : QString();
    });
    QVERIFY2(!wm.isEmpty(), "the window manager did not start");
}

void TestDesktop::cleanupTestCase()
{
    stop(m_wm);
    stop(m_xvfb);
}

void TestDesktop::captionAndSizeAsTheWindowManagerSeesThem()
{
    // A copy of the program in a folder of its own: it writes Settings.ini
    // beside itself, and the build folder's must stay as the user left it.
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("matrixtool"));
    QVERIFY(QFile::copy(QStringLiteral(MATRIXTOOL_PATH), program));
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    tool.setProcessEnvironment(env);
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(program, {});
    QVERIFY(tool.waitForStarted());

    const QRegularExpression id(QStringLiteral("(0x[0-9a-f]+)"));
    const QString window = waitFor([&] {
        const QString list = xQuery(m_display, QStringLiteral("xprop"),
                                    {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST")});
        const QRegularExpressionMatch m = id.match(list);
        return m.hasMatch() ? m.captured(1) : QString();
    });
    QVERIFY2(!window.isEmpty(), "no window appeared");

    const QString title = xQuery(m_display, QStringLiteral("xprop"),
                                 {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_NAME")});
    const QString expected =
        QStringLiteral("Firmware upgrading w/ VC & EDID control tool - ver4.50 [MERGE] [FACTORY]");
    QCOMPARE(title.trimmed(), QStringLiteral("_NET_WM_NAME(UTF8_STRING) = \"%1\"").arg(expected));

    // The client area is 1018 x 578 below the menu bar, and the window manager
    // gives it no maximise button.
    const QString info = xQuery(m_display, QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    QVERIFY2(info.contains(QLatin1String("Width: 1018")), qPrintable(info));
    const int height = QRegularExpression(QStringLiteral("Height: (\\d+)")).match(info).captured(1).toInt();
    QVERIFY2(height > 578 && height < 578 + 60, qPrintable(info));
    const QString actions = xQuery(m_display, QStringLiteral("xprop"),
                                   {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_ALLOWED_ACTIONS")});
    QVERIFY2(!actions.contains(QLatin1String("MAXIMIZE")), qPrintable(actions));
    QVERIFY2(actions.contains(QLatin1String("_NET_WM_ACTION_MINIMIZE")), qPrintable(actions));
    stop(tool);
}

QTEST_GUILESS_MAIN(TestDesktop)
#include "tst_desktop.moc"
