#include "core/numeri.h"

#include <QLocale>
#include <QTest>

#include <cmath>

class TestNumeri : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void tolerantReading_data();
    void tolerantReading();
    void tolerantReadingOverflowIsReported();
    void wholeNumber_data();
    void wholeNumber();
    void wholeNumberOutOfRange_data();
    void wholeNumberOutOfRange();
    void plainForm_data();
    void plainForm();
    void plainFormOfIntegers();
    void signColumnForm_data();
    void signColumnForm();
    void regionalReading_data();
    void regionalReading();
    void separatorConversions_data();
    void separatorConversions();
};

void TestNumeri::tolerantReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("letters after digits") << "12abc" << 12.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("blanks between digits") << " 1 2" << 12.0;
    QTest::newRow("comma stops") << "1,5" << 1.0;
    QTest::newRow("exponent") << "1.5E2" << 150.0;
    QTest::newRow("exponent D lower case") << "2d3" << 2000.0;
    QTest::newRow("negative exponent") << "25e-1" << 2.5;
    QTest::newRow("exponent without digits") << "1.5E" << 1.5;
    QTest::newRow("no zero before point") << "-.5" << -0.5;
    QTest::newRow("plus sign") << "+7" << 7.0;
    QTest::newRow("two points") << "1.2.3" << 1.2;
    QTest::newRow("tab and line feed") << "\t4\n5" << 45.0;
    QTest::newRow("only letters") << "abc" << 0.0;
    QTest::newRow("sign only") << "-" << 0.0;
    QTest::newRow("double sign") << "--5" << 0.0;
    QTest::newRow("hexadecimal") << "&HFF" << 255.0;
    QTest::newRow("hexadecimal lower case") << "&hff" << 255.0;
    QTest::newRow("octal") << "&O17" << 15.0;
    QTest::newRow("ampersand alone") << "&" << 0.0;
    QTest::newRow("sign column form") << " 2.35" << 2.35;
    QTest::newRow("accented letter") << "3è" << 3.0;
}

void TestNumeri::tolerantReading()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    const auto read = readNumber(text);
    QVERIFY(read.has_value());
    QCOMPARE(*read, value);
}

void TestNumeri::tolerantReadingOverflowIsReported()
{
    QVERIFY(!readNumber(u"1E999").has_value());
    QVERIFY(!readNumber(u"-1D400").has_value());
    QVERIFY(readNumber(QString(5000, QLatin1Char('9'))) == std::nullopt);
    QVERIFY(!readNumber(QStringLiteral("&H") + QString(300, QLatin1Char('F'))).has_value());
    QVERIFY(!readNumber(QStringLiteral("&O") + QString(400, QLatin1Char('7'))).has_value());
    QVERIFY(readNumber(QStringLiteral("&H") + QString(200, QLatin1Char('F'))).has_value());
}

void TestNumeri::wholeNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("integer");
    QTest::newRow("2.5 to even") << 2.5 << 2;
    QTest::newRow("3.5 to even") << 3.5 << 4;
    QTest::newRow("-2.5 to even") << -2.5 << -2;
    QTest::newRow("450.5") << 450.5 << 450;
    QTest::newRow("451.5") << 451.5 << 452;
    QTest::newRow("just below half") << 2.4999999 << 2;
    QTest::newRow("largest") << 32767.4 << 32767;
    QTest::newRow("smallest tie") << -32768.5 << -32768;
}

void TestNumeri::wholeNumber()
{
    QFETCH(double, value);
    QFETCH(int, integer);
    const auto i = toInteger(value);
    QVERIFY(i.has_value());
    QCOMPARE(int(*i), integer);
    QCOMPARE(*toLong(value), qint32(integer));
}

void TestNumeri::wholeNumberOutOfRange_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("fitsLong");
    QTest::newRow("span 40000") << 40000.0 << true;
    QTest::newRow("tie above the top") << 32767.5 << true;
    QTest::newRow("below the bottom") << -32769.0 << true;
    QTest::newRow("long overflow") << 3e9 << false;
    QTest::newRow("long tie above the top") << 2147483647.5 << false;
    QTest::newRow("infinity") << double(INFINITY) << false;
    QTest::newRow("not a number") << double(NAN) << false;
}

void TestNumeri::wholeNumberOutOfRange()
{
    QFETCH(double, value);
    QFETCH(bool, fitsLong);
    QVERIFY(!toInteger(value).has_value());
    QCOMPARE(toLong(value).has_value(), fitsLong);
}

void TestNumeri::plainForm_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("it 5") << "it_IT" << 5.0 << "5";
    QTest::newRow("it 0.5") << "it_IT" << 0.5 << "0,5";
    QTest::newRow("it -0.5") << "it_IT" << -0.5 << "-0,5";
    QTest::newRow("it 4.06") << "it_IT" << 4.06 << "4,06";
    QTest::newRow("it 12345.5 has no thousands dot") << "it_IT" << 12345.5 << "12345,5";
    QTest::newRow("it 15 digits") << "it_IT" << 0.1 + 0.2 << "0,3";
    QTest::newRow("it bb") << "it_IT" << 216.94375610351562 << "216,943756103516";
    QTest::newRow("C 0.5") << "C" << 0.5 << "0.5";
    QTest::newRow("C 218.96875") << "C" << 218.96875 << "218.96875";
    QTest::newRow("C zero") << "C" << 0.0 << "0";
    QTest::newRow("C negative zero") << "C" << -0.0 << "0";
    QTest::newRow("C large") << "C" << 1e20 << "1E+20";
}

void TestNumeri::plainForm()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(::plainForm(value), text);
}

void TestNumeri::plainFormOfIntegers()
{
    QLocale::setDefault(QLocale(QStringLiteral("it_IT")));
    QCOMPARE(::plainForm(qint32(400)), QStringLiteral("400"));
    QCOMPARE(::plainForm(qint32(-3)), QStringLiteral("-3"));
    QCOMPARE(::plainForm(qint32(200000)), QStringLiteral("200000"));
}

void TestNumeri::signColumnForm_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    for (const char *loc : {"it_IT", "C"}) {
        const QString l = QString::fromLatin1(loc);
        QTest::addRow("%s 5", loc) << l << 5.0 << " 5";
        QTest::addRow("%s -5", loc) << l << -5.0 << "-5";
        QTest::addRow("%s 0", loc) << l << 0.0 << " 0";
        QTest::addRow("%s 0.5", loc) << l << 0.5 << " .5";
        QTest::addRow("%s -0.5", loc) << l << -0.5 << "-.5";
        QTest::addRow("%s 12.5", loc) << l << 12.5 << " 12.5";
        QTest::addRow("%s 2.35", loc) << l << 2.35 << " 2.35";
    }
}

void TestNumeri::signColumnForm()
{
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(::signColumnForm(value), text);
    if (value == std::trunc(value))
        QCOMPARE(::signColumnForm(qint32(value)), text);
}

void TestNumeri::regionalReading_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<double>("value");
    QTest::newRow("it comma") << "it_IT"
                              << "4,53" << true << 4.53;
    QTest::newRow("it plain form back") << "it_IT"
                                        << "4,06" << true << 4.06;
    QTest::newRow("it blanks around") << "it_IT"
                                      << " 4,06 " << true << 4.06;
    QTest::newRow("it empty") << "it_IT"
                              << "" << false << 0.0;
    QTest::newRow("it letters") << "it_IT"
                                << "abc" << false << 0.0;
    QTest::newRow("it infinity is no number") << "it_IT"
                                              << "inf" << false << 0.0;
    QTest::newRow("it thousands point refused") << "it_IT"
                                                << "4.530" << false << 0.0;
    QTest::newRow("it thousands point in a large value") << "it_IT"
                                                         << "1.234,5" << false << 0.0;
    QTest::newRow("C point") << "C"
                             << "4.53" << true << 4.53;
    QTest::newRow("C thousands comma refused") << "C"
                                               << "4,530" << false << 0.0;
    QTest::newRow("C blanks only") << "C"
                                   << "   " << false << 0.0;
}

void TestNumeri::regionalReading()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QFETCH(double, value);
    QLocale::setDefault(QLocale(locale));
    const auto read = readRegional(text);
    QCOMPARE(read.has_value(), readable);
    if (readable)
        QCOMPARE(*read, value);
}

void TestNumeri::separatorConversions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toPoint");
    QTest::addColumn<QString>("toComma");
    QTest::newRow("12,5") << "12,5"
                          << "12.5"
                          << "12,5";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("1,2,3") << "1,2,3"
                           << "1.2.3"
                           << "1,2,3";
    QTest::newRow("sign column") << " .5"
                                 << " .5"
                                 << " ,5";
    QTest::newRow("thousands") << "1.234,5"
                               << "1.234.5"
                               << "1,234,5";
}

void TestNumeri::separatorConversions()
{
    QFETCH(QString, text);
    QFETCH(QString, toPoint);
    QFETCH(QString, toComma);
    QCOMPARE(VirgolaInPunto(text), toPoint);
    QCOMPARE(PuntoInVirgola(text), toComma);
    QCOMPARE(VirgolaInPunto(text).size(), text.size());
}

QTEST_GUILESS_MAIN(TestNumeri)
#include "tst_numeri.moc"
