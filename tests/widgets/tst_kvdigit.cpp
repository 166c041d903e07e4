// The seven-segment display: which segments a character lights, how a value
// fits the cells, and what is painted.
#include "kvdigit.h"

#include <QImage>
#include <QTest>

class TestKvDigit : public QObject {
    Q_OBJECT
private slots:
    void segments_data();
    void segments();
    void fitsTheCells_data();
    void fitsTheCells();
    void paintsLitSegments();
};

void TestKvDigit::segments_data()
{
    QTest::addColumn<QChar>("c");
    QTest::addColumn<int>("mask");
    // Bits: a top, b upper right, c lower right, d bottom, e lower left, f upper left, g middle.
    QTest::newRow("0") << QChar('0') << 0b0111111;
    QTest::newRow("1") << QChar('1') << 0b0000110;
    QTest::newRow("4") << QChar('4') << 0b1100110;
    QTest::newRow("7") << QChar('7') << 0b0000111;
    QTest::newRow("8") << QChar('8') << 0b1111111;
    QTest::newRow("minus") << QChar('-') << 0b1000000;
    QTest::newRow("lower-case e as E") << QChar('e') << 0b1111001;
    QTest::newRow("blank") << QChar(' ') << 0;
    QTest::newRow("undrawable") << QChar('?') << 0;
}

void TestKvDigit::segments()
{
    QFETCH(QChar, c);
    QTEST(int(TKvDigit::segments(c)), "mask");
}

void TestKvDigit::fitsTheCells_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one digit") << 1 << "5" << "5";
    QTest::newRow("empty") << 1 << "" << " ";
    QTest::newRow("too long keeps the last") << 1 << "12" << "2";
    QTest::newRow("right-aligned") << 3 << "7" << "  7";
    QTest::newRow("cells clamped below") << 0 << "34" << "4";
    QTest::newRow("cells clamped above") << 99 << "1" << "       1";
}

void TestKvDigit::fitsTheCells()
{
    QFETCH(int, digits);
    QFETCH(QString, value);
    TKvDigit d;
    d.setDigits(digits);
    d.setValue(value);
    QTEST(d.shownText(), "shown");
}

void TestKvDigit::paintsLitSegments()
{
    TKvDigit d;
    d.setValue(1);
    d.resize(26, 40); // the one-cell size: bars about 3 px thick
    const QImage image = d.grab().toImage();
    // "1": the right-hand bars are lit, the top bar and the left-hand bars are not.
    QCOMPARE(image.pixelColor(19, 12), d.OnColor());
    QCOMPARE(image.pixelColor(19, 28), d.OnColor());
    QCOMPARE(image.pixelColor(13, 6), d.OffColor());
    QCOMPARE(image.pixelColor(6, 12), d.OffColor());
    QCOMPARE(image.pixelColor(0, 0), d.BackColor());
}

QTEST_MAIN(TestKvDigit)
#include "tst_kvdigit.moc"
