// The number rules of the load test readings: what a reading typed or read from a file may
// look like, and how figures print. Each table runs under the C, Italian, German and American
// regional settings, of the C library and of Qt.
#include "LocaleScope.h"
#include "core/numeri.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

const char *const kLocales[] = {"C.UTF-8", "it_IT.UTF-8", "de_DE.UTF-8", "en_US.UTF-8"};

// Adds the rows of one case once per locale.
template <typename... Values> void rowPerLocale(const char *name, Values... values)
{
    // The fold appends the values from left to right after the locale, so arguments must follow
    // the order and exact types of the columns declared with addColumn. The locale goes into the
    // row name too: "comma [it_IT.UTF-8]".
    for (const char *locale : kLocales)
        ((QTest::newRow(
              qPrintable(QStringLiteral("%1 [%2]").arg(QLatin1String(name), QLatin1String(locale))))
          << QByteArray(locale))
         << ... << values);
}

} // namespace

// The three functions tested here write or read the same text under any of the four locales, so
// the expected column does not depend on the locale column.
class TestReadingNumbers : public QObject
{
    Q_OBJECT
private slots:
    void decimalReading_data();
    void decimalReading();
    void fixedForm_data();
    void fixedForm();
    void shortestForm_data();
    void shortestForm();
    void shortestFormReadsBack();
};

void TestReadingNumbers::decimalReading_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("text");
    // An empty optional, written D(), stands for text that must be refused.
    QTest::addColumn<std::optional<double>>("value");
    using D = std::optional<double>;

    // Comma and point are both taken as the decimal sign in every locale, but only one separator
    // may occur: 1.000,5 and 1,2,3 below are refused.
    rowPerLocale("comma", QStringLiteral("2,15"), D(2.15));
    rowPerLocale("point", QStringLiteral("2.15"), D(2.15));
    rowPerLocale("blanks around", QStringLiteral(" \t-0,02 "), D(-0.02));
    rowPerLocale("plus sign", QStringLiteral("+1,5"), D(1.5));
    rowPerLocale("no digit before the comma", QStringLiteral(",5"), D(0.5));
    rowPerLocale("no digit after the comma", QStringLiteral("7,"), D(7.0));
    rowPerLocale("whole number", QStringLiteral("150"), D(150.0));
    rowPerLocale("thousands and decimals", QStringLiteral("1.000,5"), D());
    rowPerLocale("two commas", QStringLiteral("1,2,3"), D());
    // Nothing is skipped or cut off here, in contrast to readNumber, which joins digits across a
    // blank and stops quietly at a letter.
    rowPerLocale("blank inside", QStringLiteral("1 000"), D());
    rowPerLocale("exponent", QStringLiteral("1e3"), D());
    rowPerLocale("infinity", QStringLiteral("inf"), D());
    rowPerLocale("unit after", QStringLiteral("2,15mm"), D());
    rowPerLocale("sign inside", QStringLiteral("2-1"), D());
    rowPerLocale("sign only", QStringLiteral("-"), D());
    rowPerLocale("comma only", QStringLiteral(","), D());
    rowPerLocale("empty", QString(), D());
    // 400 nines are close to 1e400, above the largest real of about 1.8e308, so the text is
    // refused rather than read as infinity.
    rowPerLocale("too large for a real", QString(400, QLatin1Char('9')), D());
}

void TestReadingNumbers::decimalReading()
{
    QFETCH(QByteArray, locale);
    QFETCH(QString, text);
    QFETCH(std::optional<double>, value);
    // Named, so that it lives until the function returns and covers the comparison.
    const LocaleScope scope(locale.constData());
    // Skips only the current row; the rows of the locales that are installed still run.
    if (!scope.ok())
        QSKIP("locale not generated on this machine");
    // Compares the optionals themselves: two empty ones are equal, and a refusal where a value is
    // expected fails without a dereference.
    QCOMPARE(readDecimal(text), value);
}

void TestReadingNumbers::fixedForm_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");

    // 2.15 - 0.10 / 2 = 2.10, with the closing zero kept because two decimals are asked for.
    rowPerLocale("worked example f_max", 2.15 - (0.04 + 0.06) / 2, 2, QStringLiteral("2,10"));
    rowPerLocale("ratio as a percentage", 0.24 / 2.10 * 100, 1, QStringLiteral("11,4"));
    // 0.125 is exact in binary, so this is a true tie and goes away from zero; half to even would
    // give 0,12.
    rowPerLocale("half rounds up", 0.125, 2, QStringLiteral("0,13"));
    // The real nearest 1.005 lies slightly below it, so rounding the binary value would give 1,00.
    // The rule rounds the decimal digits as typed.
    rowPerLocale("half as typed, below in binary", 1.005, 2, QStringLiteral("1,01"));
    rowPerLocale("carry through nines", 9.995, 2, QStringLiteral("10,00"));
    rowPerLocale("negative", -2.0, 2, QStringLiteral("-2,00"));
    rowPerLocale("negative half", -0.125, 2, QStringLiteral("-0,13"));
    // The sign goes once the digits left are all zero, so no -0,00 is printed.
    rowPerLocale("rounds to zero, no sign", -0.004, 2, QStringLiteral("0,00"));
    rowPerLocale("negative zero", -0.0, 1, QStringLiteral("0,0"));
    // With no decimals the comma goes too. The half rounds up to 3, where toInteger gives 2 for
    // the same value.
    rowPerLocale("no decimals", 2.5, 0, QStringLiteral("3"));
    rowPerLocale("large", 123456789.0, 2, QStringLiteral("123456789,00"));
    rowPerLocale("tiny", 1e-9, 2, QStringLiteral("0,00"));
    rowPerLocale("not finite", std::numeric_limits<double>::infinity(), 2, QString());
}

void TestReadingNumbers::fixedForm()
{
    QFETCH(QByteArray, locale);
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    const LocaleScope scope(locale.constData());
    if (!scope.ok())
        QSKIP("locale not generated on this machine");
    QCOMPARE(fixedDecimalComma(value, decimals), text);
}

void TestReadingNumbers::shortestForm_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("minDecimals");
    QTest::addColumn<QString>("text");

    // minDecimals only pads: 0 becomes 0,00, while 1.045 further down keeps its third decimal.
    rowPerLocale("reading at the resolution", 0.0, 2, QStringLiteral("0,00"));
    rowPerLocale("reading", 1.04, 2, QStringLiteral("1,04"));
    rowPerLocale("more decimals than the resolution", 1.045, 2, QStringLiteral("1,045"));
    rowPerLocale("load", 150.0, 0, QStringLiteral("150"));
    rowPerLocale("planned load", 83.33, 0, QStringLiteral("83,33"));
    rowPerLocale("temperature", -3.5, 0, QStringLiteral("-3,5"));
    // The zeros are written out, since readDecimal refuses an exponent and could not read one
    // back.
    rowPerLocale("never an exponent", 1e-7, 0, QStringLiteral("0,0000001"));
    // The difference rounds to the same real as 2.1, so one decimal is enough to identify it.
    rowPerLocale("computed value", 2.15 - 0.05, 0, QStringLiteral("2,1"));
    rowPerLocale("not finite", std::nan(""), 2, QString());
}

void TestReadingNumbers::shortestForm()
{
    QFETCH(QByteArray, locale);
    QFETCH(double, value);
    QFETCH(int, minDecimals);
    QFETCH(QString, text);
    const LocaleScope scope(locale.constData());
    if (!scope.ok())
        QSKIP("locale not generated on this machine");
    QCOMPARE(shortestDecimalComma(value, minDecimals), text);
}

// Files and the recovery journal keep figures as this text: it must give the same bits back.
void TestReadingNumbers::shortestFormReadsBack()
{
    const LocaleScope scope("it_IT.UTF-8");
    if (!scope.ok())
        QSKIP("locale not generated on this machine");
    // Chosen to need many digits: 2.0999999999999996 is the real just below 2.1, and 5e-324, the
    // smallest real, needs over 300 zeros when written without an exponent.
    const double values[] = {0.1,        2.0999999999999996, 1.0 / 3, -1e-5,
                             123456.789, 1e15 + 1,           5e-324,  0.30000000000000004};
    for (const double value : values) {
        const std::optional<double> back = readDecimal(shortestDecimalComma(value, 2));
        QVERIFY(back);
        // QCOMPARE on doubles allows a small difference; 17 significant digits tell any two
        // different reals apart.
        QCOMPARE(QByteArray::number(*back, 'g', 17), QByteArray::number(value, 'g', 17));
    }
}

QTEST_GUILESS_MAIN(TestReadingNumbers)
#include "tst_readingnumbers.moc"
