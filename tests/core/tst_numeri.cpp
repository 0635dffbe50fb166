/*
 * Exercises the number rules of core/numeri.h: tolerant reading of text, rounding to whole
 * numbers, two printed forms, reading under the regional settings and swapping of separators. Qt
 * Test calls a slot once per row of the table built by its _data partner; where a table has a
 * locale column, the slot switches to that locale before it calls the rule under test. Readings
 * are compared as bit patterns, so a result one step off in the last binary digit fails. Qt's
 * default locale is put back to C after a row, and the last test moves the C library's locale
 * while Qt's stays fixed.
 */
#include "RowLocale.h"
#include "core/numeri.h"

#include <QLocale>
#include <QTest>

#include <bit>
#include <clocale>
#include <cmath>

class TestNumeri : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tables; a failure here makes Qt Test leave out the test functions, so a
    // machine without the needed locales gives one clear message.
    void initTestCase();
    // Qt calls this after a row even when the row failed. QLocale::setDefault holds for the whole
    // process, and cLibraryLocaleChangesNothing leaves it_IT set, relying on this slot to undo it.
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
    void plainFormOfIntegers_data();
    void plainFormOfIntegers();
    void signColumnForm_data();
    void signColumnForm();
    void regionalReading_data();
    void regionalReading();
    void separatorConversions_data();
    void separatorConversions();
    void cLibraryLocaleChangesNothing_data();
    void cLibraryLocaleChangesNothing();
};

namespace {

// The exact bits of a real: QCOMPARE on doubles forgives the last digits, a reading must not.
QByteArray bits(double value)
{
    // The hexadecimal bits decide the comparison: 0.0 gives 0 and -0.0 gives 8000000000000000,
    // though == calls them equal. The 17 digits in brackets are there for whoever reads a failure
    // message.
    return QByteArray::number(std::bit_cast<quint64>(value), 16) + " (" +
           QByteArray::number(value, 'g', 17) + ')';
}

// Every row of a table once under each locale of the suite.
template <typename Rows> void underEachLocale(Rows rows)
{
    // The callback gets a reference to an element of the list, so a row has to take its own copy,
    // as << l does.
    for (const QByteArray &locale : RowLocale::all())
        rows(locale);
}

} // namespace

void TestNumeri::initTestCase()
{
    // An empty text means nothing is wrong. The named variable keeps the bytes alive while QFAIL
    // reads them through constData().
    const QByteArray problem = RowLocale::environmentProblem();
    if (!problem.isEmpty())
        QFAIL(problem.constData());
}

void TestNumeri::tolerantReading_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    // The expected values do not vary with the locale: the point is the decimal sign everywhere,
    // blanks are skipped, and reading stops at the first character that cannot continue the
    // number.
    underEachLocale([](const QByteArray &l) {
        const char *n = l.constData();
        QTest::addRow("%s letters after digits", n) << l << "12abc" << 12.0;
        QTest::addRow("%s empty", n) << l << "" << 0.0;
        // Blanks do not end the number but are dropped, so the digits join: 12, not 1.
        QTest::addRow("%s blanks between digits", n) << l << " 1 2" << 12.0;
        // The comma ends the reading even where it is the regional decimal sign, so 1,5 gives 1
        // under Italian settings too.
        QTest::addRow("%s comma stops", n) << l << "1,5" << 1.0;
        QTest::addRow("%s decimal point", n) << l << "0.5" << 0.5;
        QTest::addRow("%s exponent", n) << l << "1.5E2" << 150.0;
        // D marks an exponent just as E does: 2d3 is 2 times 1000.
        QTest::addRow("%s exponent D lower case", n) << l << "2d3" << 2000.0;
        QTest::addRow("%s negative exponent", n) << l << "25e-1" << 2.5;
        // An exponent letter with no digits after it is dropped and the number before it kept.
        QTest::addRow("%s exponent without digits", n) << l << "1.5E" << 1.5;
        QTest::addRow("%s no zero before point", n) << l << "-.5" << -0.5;
        QTest::addRow("%s plus sign", n) << l << "+7" << 7.0;
        QTest::addRow("%s two points", n) << l << "1.2.3" << 1.2;
        QTest::addRow("%s tab and line feed", n) << l << "\t4\n5" << 45.0;
        QTest::addRow("%s only letters", n) << l << "abc" << 0.0;
        QTest::addRow("%s sign only", n) << l << "-" << 0.0;
        // Text that does not start a number reads as 0; it is not a failure.
        QTest::addRow("%s double sign", n) << l << "--5" << 0.0;
        // &H starts base 16: 15 * 16 + 15 = 255. &O starts base 8: 1 * 8 + 7 = 15.
        QTest::addRow("%s hexadecimal", n) << l << "&HFF" << 255.0;
        QTest::addRow("%s hexadecimal lower case", n) << l << "&hff" << 255.0;
        QTest::addRow("%s octal", n) << l << "&O17" << 15.0;
        QTest::addRow("%s ampersand alone", n) << l << "&" << 0.0;
        QTest::addRow("%s sign column form", n) << l << " 2.35" << 2.35;
        QTest::addRow("%s accented letter", n) << l << "3è" << 3.0;
        // The nearest real, to the last bit, as the C library reads under "C".
        QTest::addRow("%s tenth", n) << l << "0.1" << 0.1;
        QTest::addRow("%s 17 digits", n) << l << "216.94375610351562" << 216.94375610351562;
        QTest::addRow("%s 30 digits", n)
            << l << "123456789012345678901234567890" << 123456789012345678901234567890.0;
        // The text is 2^53 + 1, exactly midway between the reals 2^53 and 2^53 + 2; the tie goes
        // to the even one, 9007199254740992.
        QTest::addRow("%s halfway rounds to even", n)
            << l << "9007199254740993" << 9007199254740992.0;
        QTest::addRow("%s largest real", n)
            << l << "1.7976931348623157e308" << 1.7976931348623157e308;
        QTest::addRow("%s subnormal", n) << l << "1e-310" << 1e-310;
        // The nearest real is 2^-1074, the smallest above zero, so the reading must not collapse
        // to 0.
        QTest::addRow("%s smallest subnormal", n) << l << "4.9e-324" << 4.9e-324;
        // Too small is not an error as too large is: the reading gives a zero that keeps its sign,
        // which the next row can check only because the bits are compared.
        QTest::addRow("%s below the smallest: zero", n) << l << "1e-400" << 0.0;
        QTest::addRow("%s below the smallest, negative", n) << l << "-1D-400" << -0.0;
        QTest::addRow("%s negative zero", n) << l << "-0" << -0.0;
        // This exponent is itself beyond a 64-bit integer, so it must not wrap round while its
        // digits are gathered.
        QTest::addRow("%s huge negative exponent", n) << l << "5e-99999999999999999999" << 0.0;
    });
}

void TestNumeri::tolerantReading()
{
    QFETCH(QByteArray, locale);
    ROW_LOCALE(locale);
    QFETCH(QString, text);
    QFETCH(double, value);
    const auto read = readNumber(text);
    // Even the empty text and plain letters must give a value here. An empty optional is the
    // answer for overflow, tested apart.
    QVERIFY(read.has_value());
    QCOMPARE(bits(*read), bits(value));
}

void TestNumeri::tolerantReadingOverflowIsReported()
{
    // Overflow gives an empty optional rather than infinity, for either sign and for decimal,
    // hexadecimal and octal text.
    QVERIFY(!readNumber(u"1E999").has_value());
    QVERIFY(!readNumber(u"-1D400").has_value());
    QVERIFY(readNumber(QString(5000, QLatin1Char('9'))) == std::nullopt);
    // 300 digits F come to almost 2^1200, past the 2^1024 where reals end; so do 400 octal sevens,
    // at three bits a digit. The 200 digits F below, almost 2^800, still fit.
    QVERIFY(!readNumber(QStringLiteral("&H") + QString(300, QLatin1Char('F'))).has_value());
    QVERIFY(!readNumber(QStringLiteral("&O") + QString(400, QLatin1Char('7'))).has_value());
    QVERIFY(readNumber(QStringLiteral("&H") + QString(200, QLatin1Char('F'))).has_value());
    // Just above the largest real, by more than half a step, so it may not be rounded down to it.
    QVERIFY(!readNumber(u"1.7976931348623159e308").has_value());
    // The small figure in front does not rescue an exponent this large.
    QVERIFY(!readNumber(u"0.001e99999999999999999999").has_value());
}

void TestNumeri::wholeNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("integer");
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Adding a half and cutting would
    // give 3 for the first.
    QTest::newRow("2.5 to even") << 2.5 << 2;
    QTest::newRow("3.5 to even") << 3.5 << 4;
    QTest::newRow("-2.5 to even") << -2.5 << -2;
    QTest::newRow("450.5") << 450.5 << 450;
    QTest::newRow("451.5") << 451.5 << 452;
    QTest::newRow("just below half") << 2.4999999 << 2;
    // Rounding comes before the range check: 32767.4 is above the top of 16 bits, yet it rounds to
    // 32767 and fits.
    QTest::newRow("largest") << 32767.4 << 32767;
    // A tie between -32769 and -32768; the even one is the bottom of the range, so the value is
    // accepted.
    QTest::newRow("smallest tie") << -32768.5 << -32768;
}

void TestNumeri::wholeNumber()
{
    QFETCH(double, value);
    QFETCH(int, integer);
    const auto i = toInteger(value);
    QVERIFY(i.has_value());
    // QCOMPARE wants one type on both sides, hence the conversion to int.
    QCOMPARE(int(*i), integer);
    // What fits the narrower range fits the wider one, so toLong must give the same number for
    // these rows.
    QCOMPARE(*toLong(value), qint32(integer));
}

void TestNumeri::wholeNumberOutOfRange_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("fitsLong");
    QTest::newRow("span 40000") << 40000.0 << true;
    // The even neighbour of this tie is 32768, one above the 16-bit top, though well within 32
    // bits.
    QTest::newRow("tie above the top") << 32767.5 << true;
    QTest::newRow("below the bottom") << -32769.0 << true;
    QTest::newRow("long overflow") << 3e9 << false;
    // The same edge for 32 bits: the tie goes to 2147483648, one too many.
    QTest::newRow("long tie above the top") << 2147483647.5 << false;
    QTest::newRow("infinity") << double(INFINITY) << false;
    QTest::newRow("not a number") << double(NAN) << false;
}

void TestNumeri::wholeNumberOutOfRange()
{
    QFETCH(double, value);
    QFETCH(bool, fitsLong);
    QVERIFY(!toInteger(value).has_value());
    // The two ranges are tested apart: a value refused by toInteger may still suit toLong, as
    // 40000 does.
    QCOMPARE(toLong(value).has_value(), fitsLong);
}

void TestNumeri::plainForm_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // The regional separator: a comma under Italian and German settings, a point under C and
    // American ones.
    for (const QByteArray &l : {QByteArray("it_IT.UTF-8"), QByteArray("de_DE.UTF-8")}) {
        const char *n = l.constData();
        QTest::addRow("%s 5", n) << l << 5.0 << "5";
        QTest::addRow("%s 0.5", n) << l << 0.5 << "0,5";
        QTest::addRow("%s -0.5", n) << l << -0.5 << "-0,5";
        QTest::addRow("%s 4.06", n) << l << 4.06 << "4,06";
        // The form uses the regional decimal sign but no grouping, so 12345.5 is not 12.345,5.
        QTest::addRow("%s 12345.5 has no thousands point", n) << l << 12345.5 << "12345,5";
        // The sum is really 0.30000000000000004. The form keeps at most 15 significant digits,
        // which hides that tail.
        QTest::addRow("%s 15 digits", n) << l << 0.1 + 0.2 << "0,3";
        // Three digits before the comma leave twelve after it, and the last is rounded up:
        // ...51562 becomes ...516.
        QTest::addRow("%s bb", n) << l << 216.94375610351562 << "216,943756103516";
        QTest::addRow("%s large", n) << l << 1.5e20 << "1,5E+20";
    }
    for (const QByteArray &l : {QByteArray("C.UTF-8"), QByteArray("en_US.UTF-8")}) {
        const char *n = l.constData();
        QTest::addRow("%s 0.5", n) << l << 0.5 << "0.5";
        QTest::addRow("%s 218.96875", n) << l << 218.96875 << "218.96875";
        QTest::addRow("%s 12345.5 has no thousands comma", n) << l << 12345.5 << "12345.5";
        QTest::addRow("%s zero", n) << l << 0.0 << "0";
        // The sign of a negative zero is not shown.
        QTest::addRow("%s negative zero", n) << l << -0.0 << "0";
        QTest::addRow("%s large", n) << l << 1e20 << "1E+20";
    }
}

void TestNumeri::plainForm()
{
    QFETCH(QByteArray, locale);
    ROW_LOCALE(locale);
    QFETCH(double, value);
    QFETCH(QString, text);
    // The slot has the same name as the function under test, so without :: the call would find the
    // slot.
    QCOMPARE(::plainForm(value), text);
}

void TestNumeri::plainFormOfIntegers_data()
{
    QTest::addColumn<QByteArray>("locale");
    underEachLocale([](const QByteArray &l) { QTest::newRow(l.constData()) << l; });
}

void TestNumeri::plainFormOfIntegers()
{
    QFETCH(QByteArray, locale);
    ROW_LOCALE(locale);
    // Whole numbers carry no decimal sign, so the text must not vary with the locale, and 200000
    // gets no grouping.
    QCOMPARE(::plainForm(qint32(400)), QStringLiteral("400"));
    QCOMPARE(::plainForm(qint32(-3)), QStringLiteral("-3"));
    QCOMPARE(::plainForm(qint32(200000)), QStringLiteral("200000"));
}

void TestNumeri::signColumnForm_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // The first place is kept for the sign: a blank for zero and above, a minus below. The zero
    // before the point is dropped, and the point stays in every locale, so 0.5 gives a blank and
    // then .5.
    underEachLocale([](const QByteArray &l) {
        const char *n = l.constData();
        QTest::addRow("%s 5", n) << l << 5.0 << " 5";
        QTest::addRow("%s -5", n) << l << -5.0 << "-5";
        QTest::addRow("%s 0", n) << l << 0.0 << " 0";
        QTest::addRow("%s 0.5", n) << l << 0.5 << " .5";
        QTest::addRow("%s -0.5", n) << l << -0.5 << "-.5";
        QTest::addRow("%s 12.5", n) << l << 12.5 << " 12.5";
        QTest::addRow("%s 2.35", n) << l << 2.35 << " 2.35";
        QTest::addRow("%s 12345.5", n) << l << 12345.5 << " 12345.5";
        QTest::addRow("%s 200000", n) << l << 200000.0 << " 200000";
    });
}

void TestNumeri::signColumnForm()
{
    QFETCH(QByteArray, locale);
    ROW_LOCALE(locale);
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(::signColumnForm(value), text);
    // A whole value is also passed as qint32 and must print the same; 0.5 is left out because the
    // conversion would cut it to 0.
    if (value == std::trunc(value))
        QCOMPARE(::signColumnForm(qint32(value)), text);
}

void TestNumeri::regionalReading_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<double>("value");
    for (const QByteArray &l : {QByteArray("it_IT.UTF-8"), QByteArray("de_DE.UTF-8")}) {
        const char *n = l.constData();
        QTest::addRow("%s comma", n) << l << "4,53" << true << 4.53;
        QTest::addRow("%s plain form back", n) << l << "4,06" << true << 4.06;
        // Blanks round the number are allowed, unlike a text of blanks alone, which has no value.
        QTest::addRow("%s blanks around", n) << l << " 4,06 " << true << 4.06;
        QTest::addRow("%s no zero before comma", n) << l << ",5" << true << 0.5;
        QTest::addRow("%s empty", n) << l << "" << false << 0.0;
        QTest::addRow("%s letters", n) << l << "abc" << false << 0.0;
        QTest::addRow("%s infinity is no number", n) << l << "inf" << false << 0.0;
        // Under a comma locale 4.530 could be meant as 4530 or as 4.53, so it is refused rather
        // than guessed. The rows with a point as decimal sign refuse 4,530 likewise.
        QTest::addRow("%s thousands point refused", n) << l << "4.530" << false << 0.0;
        QTest::addRow("%s thousands point in a large value", n) << l << "1.234,5" << false << 0.0;
    }
    for (const QByteArray &l : {QByteArray("C.UTF-8"), QByteArray("en_US.UTF-8")}) {
        const char *n = l.constData();
        QTest::addRow("%s point", n) << l << "4.53" << true << 4.53;
        QTest::addRow("%s plain form back", n) << l << "4.06" << true << 4.06;
        QTest::addRow("%s thousands comma refused", n) << l << "4,530" << false << 0.0;
        QTest::addRow("%s blanks only", n) << l << "   " << false << 0.0;
    }
}

void TestNumeri::regionalReading()
{
    QFETCH(QByteArray, locale);
    ROW_LOCALE(locale);
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QFETCH(double, value);
    const auto read = readRegional(text);
    QCOMPARE(read.has_value(), readable);
    // Unreadable rows carry 0.0 only to fill the column; it is not compared, and the empty
    // optional is not dereferenced.
    if (readable)
        QCOMPARE(bits(*read), bits(value));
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
    // The swap goes by character and does not understand numbers: every comma becomes a point, or
    // the reverse, even when the result, such as 1.234.5, is no longer a number.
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

void TestNumeri::cLibraryLocaleChangesNothing_data()
{
    QTest::addColumn<QByteArray>("locale");
    underEachLocale([](const QByteArray &l) { QTest::newRow(l.constData()) << l; });
}

// The C library alone under another locale, as after a caller's setlocale(LC_ALL, ...): with
// Qt's settings unchanged every rule gives what it gives under "C", to the last bit.
void TestNumeri::cLibraryLocaleChangesNothing()
{
    const QStringList texts = {"2.35", " 4.06", "1.5E2", "-.5", "0,5", "216.94375610351562"};
    const QList<double> values = {0.5, -0.5, 4.06, 216.94375610351562, 12345.5};
    // Gathers all results as one list of texts, so two runs compare in one step. A refused text
    // shows as the bits of -1, which no text in the list stands for, so a refusal cannot pass for
    // a reading.
    const auto results = [&] {
        QStringList out;
        for (const QString &t : texts)
            out << QString::fromLatin1(bits(readNumber(t).value_or(-1)))
                << QString::fromLatin1(bits(readRegional(t).value_or(-1)));
        for (double v : values)
            out << ::plainForm(v) << ::signColumnForm(v);
        return out;
    };
    // Fixes Qt's side to a comma locale for both runs, leaving the C library's locale as the one
    // thing that differs.
    QLocale::setDefault(QLocale(QStringLiteral("it_IT")));
    // setlocale returns a pointer to storage that a later call may overwrite; the QByteArray
    // copies the name before that.
    const QByteArray saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    const QStringList underC = results();
    QFETCH(QByteArray, locale);
    // setlocale returns null for an unknown locale and changes nothing, so under would then simply
    // repeat the C results; hence the flag.
    const bool switched = std::setlocale(LC_ALL, locale.constData()) != nullptr;
    const QStringList under = results();
    // Restored before the checks, because a failing QVERIFY2 returns at once and would leave the
    // process in the row's locale.
    std::setlocale(LC_ALL, saved.constData());
    QVERIFY2(switched, "the locale " + locale + " is not generated: run scripts/setup");
    QCOMPARE(under, underC);
}

QTEST_GUILESS_MAIN(TestNumeri)
#include "tst_numeri.moc"
