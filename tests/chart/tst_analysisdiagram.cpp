// What the diagram takes from the analysis of a load test: the reference gauge's series by
// default (as the printed report draws them), any other midspan gauge's on request, and the
// calculated line with the slope of the deflection calculated for the load.
#include "../core/LoadTestFixture.h"
#include "chart/AnalysisDiagram.h"
#include "core/ExampleJobs.h"
#include "core/LoadTestAnalysis.h"

#include <QTest>

namespace {

// F1 the reference gauge, F2 reading more: F2 governs, F1 stays the diagram's default.
LoadTest twoGauges()
{
    return loadtest::make(QStringLiteral("F1:mezzeria F2:mezzeria A1:appoggio"),
                          {"0;carico;0;0,00;0,00;0,00", "1;carico;219;1,00;1,50;0,00",
                           "1;carico;219;1,00;1,50;0,00", "2;carico;438;2,00;3,00;0,00",
                           "2;carico;438;2,00;3,00;0,00", "3;scarico;219;1,30;2,00;0,00",
                           "4;scarico;0;0,30;0,40;0,00", "4;scarico;0;0,30;0,40;0,00"});
}

QList<QPointF> pointsOf(const QList<LoadDeflectionPoint> &series)
{
    QList<QPointF> out;
    for (const LoadDeflectionPoint &p : series)
        out << QPointF(p.f, p.P);
    return out;
}

} // namespace

class TestAnalysisDiagram : public QObject
{
    Q_OBJECT
private slots:
    void seriesOfTheChosenGauge_data();
    void seriesOfTheChosenGauge();
    void calculatedLineForTheLoadApplied();
};

void TestAnalysisDiagram::seriesOfTheChosenGauge_data()
{
    QTest::addColumn<qsizetype>("gauge"); // -2: the overload without a gauge
    QTest::addColumn<QList<QPointF>>("loading");
    QTest::addColumn<QList<QPointF>>("unloading");
    const QList<QPointF> f1Loading = {{0, 0}, {1, 219}, {2, 438}};
    const QList<QPointF> f1Unloading = {{2, 438}, {1.3, 219}, {0.3, 0}};
    QTest::newRow("default: the reference gauge, not the governing one")
        << qsizetype(-2) << f1Loading << f1Unloading;
    QTest::newRow("the reference gauge chosen") << qsizetype(0) << f1Loading << f1Unloading;
    QTest::newRow("the second midspan gauge")
        << qsizetype(1) << QList<QPointF>{{0, 0}, {1.5, 219}, {3, 438}}
        << QList<QPointF>{{3, 438}, {2, 219}, {0.4, 0}};
    QTest::newRow("out of range: the reference gauge") << qsizetype(2) << f1Loading << f1Unloading;
}

void TestAnalysisDiagram::seriesOfTheChosenGauge()
{
    QFETCH(qsizetype, gauge);
    QFETCH(QList<QPointF>, loading);
    QFETCH(QList<QPointF>, unloading);
    const LoadTestAnalysis analysis(twoGauges(), ExampleJobs::firstTestJob());
    QCOMPARE(analysis.governingName(), QStringLiteral("F2"));
    const LoadDeflectionData data =
        gauge == -2 ? diagramData(analysis) : diagramData(analysis, gauge);
    QCOMPARE(pointsOf(data.loading), loading);
    QCOMPARE(pointsOf(data.unloading), unloading);
    QVERIFY(data.laterCycles.isEmpty());
    QVERIFY(data.title.isEmpty());
}

void TestAnalysisDiagram::calculatedLineForTheLoadApplied()
{
    // f_calc(438) = 3·4,38·500⁴ / (384·200000·36800) cm = 2,906 mm, the same for every gauge;
    // not the job's 4,06 mm for the whole load.
    const LoadTestAnalysis analysis(twoGauges(), ExampleJobs::firstTestJob());
    const double expected = 3 * 4.38 * 625e8 / (384 * 200000.0 * 36800) * 10;
    for (const LoadDeflectionData &data : {diagramData(analysis), diagramData(analysis, 1)}) {
        QVERIFY(data.calculatedDeflection);
        QCOMPARE(*data.calculatedDeflection, expected);
        QCOMPARE(data.maximumLoad, std::optional<double>(438));
    }
}

QTEST_MAIN(TestAnalysisDiagram)
#include "tst_analysisdiagram.moc"
