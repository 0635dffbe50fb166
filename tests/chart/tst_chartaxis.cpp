/*
 * Checks the axis that ChartAxis::fit makes from two limits, a narrowest span and the number of
 * intervals there is room for. One test compares the exact tick labels for chosen cases, under
 * several regional settings. The other runs over many sizes of value and checks rules instead of
 * labels: the range holds the values, the ticks keep to the room given and the labels read back as
 * the ticks. Qt Test calls the function ending in _data first and then runs the test once for each
 * row.
 */
#include "chart/ChartAxis.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>

class TestChartAxis : public QObject
{
    Q_OBJECT

private slots:
    void ticksAndLabels_data();
    void ticksAndLabels();
    void rangeHoldsTheValues_data();
    void rangeHoldsTheValues();
};

void TestChartAxis::ticksAndLabels_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<double>("minimumSpan");
    QTest::addColumn<int>("maxIntervals");
    QTest::addColumn<QStringList>("labels");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A step of 0,2 would need 11 intervals to pass 2,10, and there is room for 7; a step of 0,5
    // needs 5 and ends at 2,5.
    QTest::newRow("deflections of the worked example")
        << 0.0 << 2.10 << 0.1 << 7 << QStringList{"0,0", "0,5", "1,0", "1,5", "2,0", "2,5"};
    QTest::newRow("loads of the worked example")
        << 0.0 << 400.0 << 10.0 << 6 << QStringList{"0", "100", "200", "300", "400"};
    // The ticks have to stop at 0,6: one more interval to 0,7 would be the seventh, with room for
    // six.
    QTest::newRow("a value on a tick in decimal, a hair past it in binary")
        << 0.0 << 0.6 << 0.1 << 6 << QStringList{"0,0", "0,1", "0,2", "0,3", "0,4", "0,5", "0,6"};
    // The span of 0 is widened to the narrowest one, 0,1, in five steps of 0,02; the step also
    // decides the two decimals.
    QTest::newRow("all zero: the narrowest range, upwards")
        << 0.0 << 0.0 << 0.1 << 5 << QStringList{"0,00", "0,02", "0,04", "0,06", "0,08", "0,10"};
    QTest::newRow("a reversed gauge: below 0, never -0")
        << -2.1 << -0.3 << 0.1 << 7 << QStringList{"-2,5", "-2,0", "-1,5", "-1,0", "-0,5", "0,0"};
    QTest::newRow("a small negative settling: widened downwards")
        << -0.02 << 0.0 << 0.1 << 5
        << QStringList{"-0,10", "-0,08", "-0,06", "-0,04", "-0,02", "0,00"};
    QTest::newRow("across 0") << -0.3 << 1.2 << 0.1 << 5
                              << QStringList{"-0,5", "0,0", "0,5", "1,0", "1,5"};
    // One interval from 0 has to reach 3,7, so the step goes up to 5.
    QTest::newRow("room for one interval") << 0.0 << 3.7 << 0.1 << 1 << QStringList{"0", "5"};
    QTest::newRow("no room: one interval all the same")
        << 0.0 << 3.7 << 0.1 << 0 << QStringList{"0", "5"};
    QTest::newRow("limits given the wrong way round")
        << 400.0 << 0.0 << 10.0 << 4 << QStringList{"0", "100", "200", "300", "400"};
    // Limits that are not numbers give the same axis as two zeros. Infinite ones, in the next row,
    // likewise fall back to 0 and the narrowest span, here 10.
    QTest::newRow("not a number") << nan << nan << 0.1 << 5
                                  << QStringList{"0,00", "0,02", "0,04", "0,06", "0,08", "0,10"};
    QTest::newRow("infinite") << -inf << inf << 10.0 << 2 << QStringList{"0", "5", "10"};
    // Here the axis does not hold the limits given: it ends far short of 1e300, at values that can
    // still be written out in full.
    QTest::newRow("past the largest") << -1e300 << 1e300 << 10.0 << 2
                                      << QStringList{"-1000000000000000", "0", "1000000000000000"};
    // 0 stays a tick, so a range across it takes two intervals even with room for one.
    QTest::newRow("across 0 with room for one interval")
        << -0.3 << 1.2 << 0.1 << 1 << QStringList{"-2", "0", "2"};
    QTest::newRow("a load of thousands")
        << 0.0 << 12500.0 << 10.0 << 5 << QStringList{"0", "5000", "10000", "15000"};
}

void TestChartAxis::ticksAndLabels()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(double, minimumSpan);
    QFETCH(int, maxIntervals);
    QFETCH(QStringList, labels);

    const ChartAxis axis = ChartAxis::fit(low, high, minimumSpan, maxIntervals);
    // The same labels whatever the regional settings: never "0.5", never "12.500".
    for (const QLocale &locale : {QLocale(QLocale::Italian, QLocale::Italy), QLocale::c(),
                                  QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        QStringList shown;
        for (double tick : axis.ticks())
            shown.append(axis.label(tick));
        QCOMPARE(shown, labels);
    }
    // The loop leaves the German settings as the default; the next row starts from the C ones
    // again.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(axis.fraction(axis.minimum()), 0.0);
    QCOMPARE(axis.fraction(axis.maximum()), 1.0);
}

void TestChartAxis::rangeHoldsTheValues_data()
{
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("maxIntervals");

    // Deflections and loads as tests give them, and a few sizes past them.
    const QList<double> highs = {0.01, 0.07,  0.1,   0.33,  0.999, 1.0,    1.01,
                                 2.15, 4.06,  9.99,  10.01, 51.0,  480.0,  999.9,
                                 1e3,  2.5e4, 3.3e6, 7e9,   1e12,  1.5e12, 123.456};
    // 21 sizes by 6 numbers of intervals, from 0 and from a third below it, make 252 rows.
    for (double high : highs) {
        for (int intervals : {1, 2, 3, 5, 7, 10}) {
            QTest::addRow("0 to %g in %d", high, intervals) << 0.0 << high << intervals;
            QTest::addRow("-%g/3 to %g in %d", high, high, intervals)
                << -high / 3 << high << intervals;
        }
    }
}

void TestChartAxis::rangeHoldsTheValues()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, maxIntervals);

    // The narrowest span equals the smallest size in the rows, so it widens none of them.
    const ChartAxis axis = ChartAxis::fit(low, high, 0.01, maxIntervals);
    QVERIFY(axis.minimum() <= low);
    QVERIFY(axis.maximum() >= high);
    const QList<double> ticks = axis.ticks();
    QVERIFY(ticks.size() >= 2);
    // There is one tick more than intervals. Below 0 at least two intervals are allowed: with room
    // for 1, a range from -0,33 to 1 may have three ticks, one from 0 to 1 only two.
    QVERIFY(ticks.size() <= std::max(maxIntervals, low < 0 ? 2 : 1) + 1);
    QCOMPARE(ticks.first(), axis.minimum());
    QCOMPARE(ticks.last(), axis.maximum());
    // No wasted room: the range is not wider than two steps past the values.
    QVERIFY(axis.maximum() - axis.minimum() <= std::max(high - low, 0.01) + 2 * axis.step());
    // Every tick has a label of its own, and the label reads back as the tick.
    QStringList labels;
    for (double tick : ticks) {
        const QString label = axis.label(tick);
        // Labels with too few decimals would repeat: steps of 0,5 written as whole numbers could
        // not be told apart.
        QVERIFY2(!labels.contains(label), qPrintable(label));
        labels.append(label);
        QString asRead = label;
        asRead.replace(QLatin1Char(','), QLatin1Char('.'));
        QVERIFY(std::abs(asRead.toDouble() - tick) <= axis.step() * 1e-6);
    }
}

// Nothing here needs an application object.
QTEST_APPLESS_MAIN(TestChartAxis)
#include "tst_chartaxis.moc"
