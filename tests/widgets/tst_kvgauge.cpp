// The progress gauge: defaults, text, refused values, painting.
#include "kvgauge.h"
#include "scriptedprompts.h"

#include <QApplication>
#include <QTest>

// Counts the Paint events that reach the widget it watches. It returns false so that painting
// still takes place.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The pixel coordinates in these tests rely on the default 300 by 24 size and a one-pixel frame.
class TestKvGauge : public QObject {
    Q_OBJECT
private slots:
    void defaults();
    void text_data();
    void text();
    void refusals_data();
    void refusals();
    void repaintsOnlyOnChange();
    void paintsInvertedText();
    void frames_data();
    void frames();
    void frame3DTopIsTheDarkShadow();
    void nonZeroMinValue();
};

void TestKvGauge::defaults()
{
    TKvGauge g;
    QCOMPARE(g.OutLine(), TKvGauge::olFLAT);
    QCOMPARE(g.Transparent(), false);
    QCOMPARE(g.Caption(), QStringLiteral("Kavrel Component"));
    QCOMPARE(g.TxtAlign(), TKvGauge::ttaCENTER);
    QCOMPARE(g.ShowText(), true);
    QCOMPARE(g.ShowPercent(), true);
    QCOMPARE(g.Progress(), 0);
    QCOMPARE(g.FrontColor(), QColor(Qt::black));
    QCOMPARE(g.BackColor(), QColor(Qt::white));
    QCOMPARE(g.BorderColor(), QColor(Qt::black));
    QCOMPARE(g.Frame3DBottomColor(), QColor(Qt::white));
    QCOMPARE(g.MinValue(), 0);
    QCOMPARE(g.MaxValue(), 100);
    QCOMPARE(g.size(), QSize(300, 24));
    // Caption is also a Qt property; refusals sets Progress, MinValue and MaxValue the same way,
    // by name.
    QCOMPARE(g.property("Caption").toString(), QStringLiteral("Kavrel Component"));
}

// The caption and the percent are joined by a space. An empty caption gives the percent alone, and
// with ShowText off nothing is written whatever the other flags say.
void TestKvGauge::text_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("showText");
    QTest::addColumn<bool>("showPercent");
    QTest::addColumn<int>("progress");
    QTest::addColumn<QString>("text");
    QTest::newRow("defaults at 37") << "Kavrel Component" << true << true << 37 << "Kavrel Component 37%";
    QTest::newRow("upgrade at 0") << "Upgrade progress" << true << true << 0 << "Upgrade progress 0%";
    QTest::newRow("no caption") << "" << true << true << 100 << "100%";
    QTest::newRow("caption only") << "Preparing ..." << true << false << 50 << "Preparing ...";
    QTest::newRow("nothing to write") << "" << true << false << 50 << "";
    QTest::newRow("text off") << "Progress" << false << true << 50 << "";
}

void TestKvGauge::text()
{
    QFETCH(QString, caption);
    QFETCH(bool, showText);
    QFETCH(bool, showPercent);
    QFETCH(int, progress);
    QFETCH(QString, text);
    TKvGauge g;
    g.setCaption(caption);
    g.setShowText(showText);
    g.setShowPercent(showPercent);
    g.setProgress(progress);
    QCOMPARE(g.text(), text);
}

// A negative value is refused before any range check. So Progress -1 with a minimum of 0 gives
// "must be greater than 0" and not "less than MinValue". A minimum equal to the maximum, or a
// maximum equal to the minimum, is also refused.
void TestKvGauge::refusals_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("message"); // "" when accepted
    QTest::newRow("progress 101") << "Progress" << 0 << 100 << 101 << "Value is greater than MaxValue.";
    QTest::newRow("progress -1") << "Progress" << 0 << 100 << -1 << "Value must be greater than 0.";
    QTest::newRow("progress below min") << "Progress" << 10 << 100 << 5 << "Value is less than MinValue.";
    QTest::newRow("progress at max") << "Progress" << 0 << 100 << 100 << "";
    QTest::newRow("min -1") << "MinValue" << 0 << 100 << -1 << "Value must be greater than 0.";
    QTest::newRow("min at max") << "MinValue" << 0 << 100 << 100 << "Value is greater than or equal to MaxValue.";
    QTest::newRow("min 99") << "MinValue" << 0 << 100 << 99 << "";
    QTest::newRow("max -1") << "MaxValue" << 0 << 100 << -1 << "Value must be greater than 0.";
    QTest::newRow("max at min") << "MaxValue" << 10 << 100 << 10 << "Value is less than or equal to MinValue.";
    QTest::newRow("max 11") << "MaxValue" << 10 << 100 << 11 << "";
}

void TestKvGauge::refusals()
{
    QFETCH(QString, property);
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, value);
    QFETCH(QString, message);
    TKvGauge g;
    ScriptedPrompts prompts;
    g.setPrompts(&prompts);
    // The maximum is set before the minimum, so a minimum of 10 is checked against the new
    // maximum. Progress starts at the minimum, so the setup itself raises no box.
    g.setMaxValue(max);
    g.setMinValue(min);
    g.setProgress(min);
    QVERIFY(prompts.shown.isEmpty());
    // On a refusal there must be exactly one error box, titled "Error", and the property keeps its
    // old value.
    const int before = g.property(qPrintable(property)).toInt();
    g.setProperty(qPrintable(property), value);
    if (message.isEmpty()) {
        QVERIFY(prompts.shown.isEmpty());
        QCOMPARE(g.property(qPrintable(property)).toInt(), value);
    } else {
        QCOMPARE(prompts.shown.size(), 1);
        QCOMPARE(prompts.shown[0].kind, QStringLiteral("error"));
        QCOMPARE(prompts.shown[0].title, QStringLiteral("Error"));
        QCOMPARE(prompts.shown[0].text, message);
        QCOMPARE(g.property(qPrintable(property)).toInt(), before);
    }
}

// Setting the value it already has paints nothing. A change is painted at once, before the event
// loop runs again, so the count is 1 right after setProgress(37).
void TestKvGauge::repaintsOnlyOnChange()
{
    TKvGauge g;
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    PaintCounter counter;
    g.installEventFilter(&counter);
    g.setProgress(0);
    QCOMPARE(counter.paints, 0);
    g.setProgress(37); // at once, without going back to the event loop
    QCOMPARE(counter.paints, 1);
}

// Despite its name, this counts along row y: the pixels of exactly this colour for x from 'from'
// up to, but not including, 'to'.
static int columnOfColour(const QImage &img, int y, QColor colour, int from, int to)
{
    int count = 0;
    for (int x = from; x < to; ++x)
        count += img.pixelColor(x, y) == colour;
    return count;
}

// WindowText is set to black so the glyph colour is known. Inside a one-pixel border the inner
// width is 298, and 50% of it is a 149-pixel bar covering x 1 to 149.
void TestKvGauge::paintsInvertedText()
{
    TKvGauge g;
    g.setProgress(50);
    QPalette pal = g.palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    g.setPalette(pal);
    const QImage img = g.grab().toImage();
    const int inner = 298;
    QCOMPARE(g.barWidth(inner), 149);
    QCOMPARE(img.pixelColor(2, 2), QColor(Qt::black));   // bar
    QCOMPARE(img.pixelColor(296, 2), QColor(Qt::white)); // background
    // The text crosses the bar's end: white glyph pixels over the bar, black ones beside it.
    int whiteOnBar = 0, blackBeside = 0;
    // Rows 4 to 19 cover the text in a 24-pixel-high gauge. Glyph pixels over the black bar must
    // be white, and those beside it on the white background must be black.
    for (int y = 4; y < 20; ++y) {
        whiteOnBar += columnOfColour(img, y, Qt::white, 1, 150);
        blackBeside += columnOfColour(img, y, Qt::black, 150, 298);
    }
    QVERIFY(whiteOnBar > 0);
    QVERIFY(blackBeside > 0);
}

// A flat outline draws all four sides in BorderColor. A 3-D outline uses Frame3DTopColor for the
// top and left sides and Frame3DBottomColor for the bottom and right.
void TestKvGauge::frames_data()
{
    QTest::addColumn<int>("outline");
    QTest::addColumn<QColor>("topLeft");
    QTest::addColumn<QColor>("bottomRight");
    QTest::newRow("flat") << int(TKvGauge::olFLAT) << QColor(Qt::red) << QColor(Qt::red);
    QTest::newRow("3-D") << int(TKvGauge::ol3D) << QColor(Qt::blue) << QColor(Qt::green);
}

void TestKvGauge::frames()
{
    QFETCH(int, outline);
    QFETCH(QColor, topLeft);
    QFETCH(QColor, bottomRight);
    TKvGauge g;
    g.setShowText(false);
    g.setBorderColor(Qt::red);
    g.setFrame3DTopColor(Qt::blue);
    g.setFrame3DBottomColor(Qt::green);
    // The data column holds an int, so it is cast back to the outline enum here.
    g.setOutLine(TKvGauge::TKVOUTLINE(outline));
    const QImage img = g.grab().toImage();
    QCOMPARE(img.pixelColor(0, 0), topLeft);
    QCOMPARE(img.pixelColor(0, 12), topLeft);
    QCOMPARE(img.pixelColor(299, 23), bottomRight);
    QCOMPARE(img.pixelColor(299, 12), bottomRight);
    // With the text off and progress 0, the middle shows only the white background.
    QCOMPARE(img.pixelColor(150, 12), QColor(Qt::white));
}

void TestKvGauge::frame3DTopIsTheDarkShadow()
{
    // Out of the box the 3-D frame's top and left are the dark 3-D shadow of the
    // palette in force (the darkest bevel colour), not the lighter bevel shadow
    // or the face; bottom and right are white.
    const QPalette saved = QApplication::palette();
    QPalette pal = saved;
    // Each bevel role gets its own colour, so picking the wrong role would show a different pixel.
    pal.setColor(QPalette::Shadow, QColor(0x20, 0x30, 0x40));
    pal.setColor(QPalette::Dark, QColor(0x80, 0x80, 0x80));
    pal.setColor(QPalette::Mid, QColor(0xA0, 0xA0, 0xA0));
    pal.setColor(QPalette::Button, QColor(0xD0, 0xD0, 0xD0));
    // The palette is set just before construction and restored right after, so the gauge must read
    // the shadow colour when it is built.
    QApplication::setPalette(pal);
    TKvGauge g;
    QApplication::setPalette(saved);
    g.setShowText(false);
    g.setOutLine(TKvGauge::ol3D);
    const QImage img = g.grab().toImage();
    QCOMPARE(img.pixelColor(0, 0), QColor(0x20, 0x30, 0x40));
    QCOMPARE(img.pixelColor(0, 12), QColor(0x20, 0x30, 0x40));
    QCOMPARE(img.pixelColor(150, 0), QColor(0x20, 0x30, 0x40));
    QCOMPARE(img.pixelColor(299, 23), QColor(Qt::white));
}

// Progress 100 in the range 50 to 150 is (100-50)/(150-50), or 50%. A 200-pixel inner width
// therefore gives a 100-pixel bar.
void TestKvGauge::nonZeroMinValue()
{
    TKvGauge g;
    g.setMaxValue(150);
    g.setMinValue(50);
    g.setProgress(100);
    QCOMPARE(g.text(), QStringLiteral("Kavrel Component 50%"));
    QCOMPARE(g.barWidth(200), 100);
}

QTEST_MAIN(TestKvGauge)
#include "tst_kvgauge.moc"
