// The checks of a load test, case by case as worked by hand: the figures, the verdict and the
// lines `verifica` prints.
#include "LoadTestFixture.h"
#include "LocaleScope.h"
#include "core/LoadTestAnalysis.h"
#include "core/LoadTestReport.h"

#include <QLocale>
#include <QTest>


namespace {

const QStringList kNames = {QStringLiteral("comparatore"),
                            QStringLiteral("f_max"),
                            QStringLiteral("f_res"),
                            QStringLiteral("f_el"),
                            QStringLiteral("f_calcolata"),
                            QStringLiteral("rapporto_residuo"),
                            QStringLiteral("indice_linearita"),
                            QStringLiteral("isteresi"),
                            QStringLiteral("verifica_residuo"),
                            QStringLiteral("verifica_elastica"),
                            QStringLiteral("verifica_linearita"),
                            QStringLiteral("gradini_non_stabilizzati"),
                            QStringLiteral("esito")};

// The value column of verifica's lines, checking the names and their order on the way.
QStringList values(const QStringList &lines)
{
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList parts = lines[i].split(QLatin1Char('\t'));
        if (parts.size() != 2 || parts[0] != kNames.value(i))
            return {QStringLiteral("bad line: ") + lines[i]};
        out << parts[1];
    }
    return out;
}

const QString kF1 = QStringLiteral("F1:mezzeria");
const QString kThree = QStringLiteral("F1:mezzeria A1:appoggio A2:appoggio");
const QString kPassed = QStringLiteral("PROVA SUPERATA");

QList<QPointF> points(std::initializer_list<std::pair<double, double>> list)
{
    QList<QPointF> out;
    for (const auto &[f, p] : list)
        out << QPointF(f, p);
    return out;
}

bool samePoints(const QList<QPointF> &a, const QList<QPointF> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (std::abs(a[i].x() - b[i].x()) > 1e-12 || a[i].y() != b[i].y())
            return false;
    }
    return true;
}

} // namespace

class TestLoadTestAnalysis : public QObject
{
    Q_OBJECT
private slots:
    void cases_data();
    void cases();
    void comparedUnrounded_data();
    void comparedUnrounded();
    void settling_data();
    void settling();
    void referenceGauge_data();
    void referenceGauge();
    void typedCalculatedDeflection();
    void diagramSeries();
    void calculatedLineOfAPlannedTest();
    void riporta_data();
    void riporta();
    void sameTextUnderEveryLocale_data();
    void sameTextUnderEveryLocale();
};

void TestLoadTestAnalysis::cases_data()
{
    QTest::addColumn<QString>("gauges");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<double>("calculated");
    QTest::addColumn<QList<double>>("stepDeflections");
    QTest::addColumn<QList<int>>("rowsWithout"); // counted from 1
    QTest::addColumn<QList<int>>("skippedSteps");
    // verifica's values from comparatore to gradini_non_stabilizzati, separated by "|".
    QTest::addColumn<QString>("figures");
    QTest::addColumn<QString>("esito");

    const QList<int> none;
    QTest::newRow("worked example")
        << kThree << QStringList{"0;carico;0;0,00;0,00;0,00",    "1;carico;200;1,04;0,02;0,02",
                                 "2;carico;400;2,12;0,04;0,04",  "2;carico;400;2,15;0,04;0,06",
                                 "3;scarico;200;1,35;0,03;0,03", "4;scarico;0;0,25;0,01;0,01"}
        << 4.06 << QList<double>{0, 1.02, 2.10, 1.32, 0.24} << none << none
        << "F1 | 2,10 | 0,24 | 1,86 | 4,06 | 11,4 | 2,9 | 19,7 | sì | sì | sì | 2" << kPassed;

    // Slopes 200, 200, 200; polygon 15 over 225 under the loading branch.
    const QStringList linear = {"0;carico;0;0,00",   "1;carico;100;0,50",  "2;carico;200;1,00",
                                "3;carico;300;1,50", "4;scarico;150;0,80", "5;scarico;0;0,10"};
    const QList<double> linearSteps{0, 0.5, 1, 1.5, 0.8, 0.1};
    QTest::newRow("linear elastic")
        << kF1 << linear << 3.0 << linearSteps << none << none
        << "F1 | 1,50 | 0,10 | 1,40 | 3,00 | 6,7 | 0,0 | 6,7 | sì | sì | sì |" << kPassed;

    // Slopes 250, 200, 150: I = 1 - 150/250; polygon 105 over 360.
    QTest::newRow("softening fails linearity")
        << kF1
        << QStringList{"0;carico;0;0,00", "1;carico;100;0,40", "2;carico;200;1,00",
                       "3;carico;300;2,00", "4;scarico;0;0,30"}
        << 5.0 << QList<double>{0, 0.4, 1, 2, 0.3} << none << none
        << "F1 | 2,00 | 0,30 | 1,70 | 5,00 | 15,0 | 40,0 | 29,2 | sì | sì | no |"
        << "PROVA NON SUPERATA: indice di linearità oltre il limite";

    // Polygon 200 over 400.
    const QStringList residual = {"0;carico;0;0,00", "1;carico;200;1,00", "2;carico;400;2,00",
                                  "3;scarico;200;1,70", "4;scarico;0;0,60"};
    const QList<double> residualSteps{0, 1, 2, 1.7, 0.6};
    QTest::newRow("residual fails")
        << kF1 << residual << 4.0 << residualSteps << none << none
        << "F1 | 2,00 | 0,60 | 1,40 | 4,00 | 30,0 | 0,0 | 50,0 | no | sì | sì |"
        << "PROVA NON SUPERATA: rapporto residuo oltre il limite";
    QTest::newRow("residual and elastic fail")
        << kF1 << residual << 1.0 << residualSteps << none << none
        << "F1 | 2,00 | 0,60 | 1,40 | 1,00 | 30,0 | 0,0 | 50,0 | no | no | sì |"
        << "PROVA NON SUPERATA: rapporto residuo oltre il limite, freccia elastica oltre la "
           "freccia calcolata";

    QTest::newRow("elastic above calculated")
        << kF1 << linear << 1.2 << linearSteps << none << none
        << "F1 | 1,50 | 0,10 | 1,40 | 1,20 | 6,7 | 0,0 | 6,7 | sì | no | sì |"
        << "PROVA NON SUPERATA: freccia elastica oltre la freccia calcolata";

    // Initial readings not at zero; the mean of both supports is subtracted. Slopes 250/1.1
    // and 500/2.3: I = 1 - 550/575; polygon 112.5 over 587.5.
    QTest::newRow("support settlement subtracted")
        << kThree
        << QStringList{"0;carico;0;10,00;5,00;7,00", "1;carico;250;11,30;5,10;7,30",
                       "2;carico;500;12,60;5,20;7,40", "3;scarico;0;10,50;5,10;7,10"}
        << 4.0 << QList<double>{0, 1.1, 2.3, 0.4} << none << none
        << "F1 | 2,30 | 0,40 | 1,90 | 4,00 | 17,4 | 4,3 | 19,1 | sì | sì | sì |" << kPassed;

    // Row 2: only A1 read, so only A1 is subtracted. Row 3: no reference reading, skipped,
    // so step 2 has one f and is not judged. Step 3: no f at all, left out. Row 6: no support
    // read, nothing subtracted. Polygon 56 over 426.
    QTest::newRow("missing readings")
        << kThree << QStringList{"0;carico;0;0,00;0,00;0,00", "1;carico;200;1,04;0,02;",
                                 "2;carico;400;;0,04;0,04",   "2;carico;400;2,15;0,04;0,06",
                                 "3;scarico;200;;0,03;0,03",  "4;scarico;0;0,25;;"}
        << 4.06 << QList<double>{0, 1.02, 2.10, 0.25} << QList<int>{3, 5} << QList<int>{3}
        << "F1 | 2,10 | 0,25 | 1,85 | 4,06 | 11,9 | 2,9 | 13,1 | sì | sì | sì |" << kPassed;

    QTest::newRow("loading not finished")
        << kF1 << QStringList{"0;carico;0;0,00", "1;carico;200;1,00", "2;carico;400;2,10"} << 4.0
        << QList<double>{0, 1, 2.1} << none << none << "F1 | 2,10 | | | 4,00 | | 4,8 | | | | sì |"
        << "VERIFICA INCOMPLETA: primo ciclo incompleto (manca lo scarico)";

    // Steps 1 and 2 planned, not read yet.
    QTest::newRow("nothing read under load")
        << kF1 << QStringList{"0;carico;0;0,00", "1;carico;200;", "2;scarico;0;"} << 4.0
        << QList<double>{0} << QList<int>{2, 3} << QList<int>{1, 2}
        << "F1 | | | | 4,00 | | | | | | |"
        << "VERIFICA INCOMPLETA: primo ciclo incompleto (nessun gradino sotto carico)";

    QTest::newRow("unloading stops above 0")
        << kF1
        << QStringList{"0;carico;0;0,00", "1;carico;200;1,00", "2;carico;400;2,00",
                       "3;scarico;200;1,20"}
        << 4.0 << QList<double>{0, 1, 2, 1.2} << none << none
        << "F1 | 2,00 | | | 4,00 | | 0,0 | | | | sì |"
        << "VERIFICA INCOMPLETA: primo ciclo incompleto (manca il gradino a carico 0)";

    // The phase column says "scarico" for step 4, but the load rises: the loads decide.
    QTest::newRow("load rises before 0")
        << kF1 << QStringList{"0;carico;0;0,00",    "1;carico;200;1,00",  "2;carico;400;2,00",
                              "3;scarico;200;1,20", "4;scarico;400;2,10", "5;scarico;0;0,30"}
        << 4.0 << QList<double>{0, 1, 2, 1.2, 2.1, 0.3} << none << none
        << "F1 | 2,00 | | | 4,00 | | 0,0 | | | | sì |"
        << "VERIFICA INCOMPLETA: primo ciclo incompleto (il carico risale prima di tornare a 0)";

    QTest::newRow("reversed gauge")
        << kF1
        << QStringList{"0;carico;0;0,00", "1;carico;200;-1,00", "2;carico;400;-2,00",
                       "3;scarico;0;-0,20"}
        << 4.0 << QList<double>{0, -1, -2, -0.2} << none << none
        << "F1 | -2,00 | -0,20 | -1,80 | 4,00 | | | | | | |"
        << "VERIFICA INCOMPLETA: freccia massima non maggiore di 0 (un comparatore è montato al "
           "rovescio)";

    // The second cycle would fail every check: it is not judged. Polygon 40 over 400.
    QTest::newRow("second cycle")
        << kF1 << QStringList{"0;carico;0;0,00",   "1;carico;200;1,00", "2;carico;400;2,00",
                              "3;scarico;0;0,20",  "4;carico;200;2,50", "5;carico;400;6,00",
                              "5;carico;400;6,50", "6;scarico;0;3,00"}
        << 4.0 << QList<double>{0, 1, 2, 0.2, 2.5, 6.5, 3} << none << none
        << "F1 | 2,00 | 0,20 | 1,80 | 4,00 | 10,0 | 0,0 | 10,0 | sì | sì | sì | 5" << kPassed;

    // The unloading goes back through steps 1 and 0: each run is a step of its own.
    // Slopes 200 and 400/2.05; polygon 80 over 415.
    QTest::newRow("unloading reuses step numbers")
        << kF1 << QStringList{"0;carico;0;0,00",   "1;carico;200;1,00",  "2;carico;400;2,00",
                              "2;carico;400;2,05", "1;scarico;200;1,30", "0;scarico;0;0,20"}
        << 4.0 << QList<double>{0, 1, 2.05, 1.3, 0.2} << none << none
        << "F1 | 2,05 | 0,20 | 1,85 | 4,00 | 9,8 | 2,4 | 19,3 | sì | sì | sì | 2" << kPassed;

    // Polygon 60 over 150: the figures are there, the verdict is not.
    QTest::newRow("first row under load")
        << kF1 << QStringList{"0;carico;100;0,00", "1;carico;200;1,00", "2;scarico;0;0,10"} << 4.0
        << QList<double>{0, 1, 0.1} << none << none
        << "F1 | 1,00 | 0,10 | 0,90 | 4,00 | 10,0 | 0,0 | 40,0 | sì | sì | sì |"
        << "VERIFICA INCOMPLETA: la prima riga non è il gradino 0 a carico 0";

    QTest::newRow("reversed gauge, no calculated deflection")
        << kF1
        << QStringList{"0;carico;0;0,00", "1;carico;200;-1,00", "2;carico;400;-2,00",
                       "3;scarico;0;-0,20"}
        << 0.0 << QList<double>{0, -1, -2, -0.2} << none << none
        << "F1 | -2,00 | -0,20 | -1,80 | 0,00 | | | | | | |"
        << "VERIFICA INCOMPLETA: freccia massima non maggiore di 0 (un comparatore è montato al "
           "rovescio); freccia calcolata non maggiore di 0";

    QTest::newRow("no midspan gauge")
        << QStringLiteral("A1:appoggio A2:altro")
        << QStringList{"0;carico;0;0,00;0,00", "1;carico;200;0,10;1,00", "2;scarico;0;0,00;0,10"}
        << 4.0 << QList<double>{} << none << QList<int>{0, 1, 2} << " | | | | 4,00 | | | | | | |"
        << "VERIFICA INCOMPLETA: nessun comparatore in mezzeria";

    QTest::newRow("calculated deflection 0")
        << kF1 << linear << 0.0 << linearSteps << none << none
        << "F1 | 1,50 | 0,10 | 1,40 | 0,00 | 6,7 | 0,0 | 6,7 | sì | | sì |"
        << "VERIFICA INCOMPLETA: freccia calcolata non maggiore di 0";

    // A2 has no zero: it cannot be subtracted anywhere, so the net deflection is in doubt.
    // Slopes 200/1.02 and 400/2.11; polygon 55 over 429.
    QTest::newRow("support without initial reading")
        << kThree
        << QStringList{"0;carico;0;0,00;0,00;", "1;carico;200;1,04;0,02;0,02",
                       "2;carico;400;2,15;0,04;0,06", "3;scarico;0;0,25;0,01;0,01"}
        << 4.06 << QList<double>{0, 1.02, 2.11, 0.24} << none << none
        << "F1 | 2,11 | 0,24 | 1,87 | 4,06 | 11,4 | 3,3 | 12,8 | sì | sì | sì |"
        << "VERIFICA INCOMPLETA: manca la lettura iniziale del comparatore A2";

    QTest::newRow("no rows") << kThree << QStringList{} << 4.06 << QList<double>{} << none << none
                             << "F1 | | | | 4,06 | | | | | | |"
                             << "VERIFICA INCOMPLETA: nessuna lettura";
}

void TestLoadTestAnalysis::cases()
{
    QFETCH(QString, gauges);
    QFETCH(QStringList, rows);
    QFETCH(double, calculated);
    QFETCH(QList<double>, stepDeflections);
    QFETCH(QList<int>, rowsWithout);
    QFETCH(QList<int>, skippedSteps);
    QFETCH(QString, figures);
    QFETCH(QString, esito);

    const LoadTestAnalysis analysis(loadtest::make(gauges, rows), calculated);
    QList<double> deflections;
    for (const LoadTestAnalysis::Step &step : analysis.steps())
        deflections << step.deflection;
    QCOMPARE(deflections.size(), stepDeflections.size());
    for (qsizetype i = 0; i < deflections.size(); ++i)
        QVERIFY2(std::abs(deflections[i] - stepDeflections[i]) < 1e-12,
                 qPrintable(QStringLiteral("step %1: %2").arg(i).arg(deflections[i], 0, 'g', 17)));
    QList<int> without;
    for (const qsizetype row : analysis.rowsWithoutDeflection())
        without << int(row + 1);
    QCOMPARE(without, rowsWithout);
    QList<int> skipped;
    for (const LoadTestAnalysis::SkippedStep &step : analysis.skippedSteps())
        skipped << step.number;
    QCOMPARE(skipped, skippedSteps);

    QStringList expected;
    for (const QString &figure : figures.split(QLatin1Char('|')))
        expected << figure.trimmed();
    QCOMPARE(values(verificaLines(analysis)), expected << esito);
}

// Figures and checks are compared unrounded: a ratio that prints as the limit may still fail.
void TestLoadTestAnalysis::comparedUnrounded_data()
{
    QTest::addColumn<QString>("residualReading");
    QTest::addColumn<double>("residualLimit");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("check");

    QTest::newRow("at the limit") << "0,50" << 0.25 << "25,0"
                                  << "sì";
    QTest::newRow("prints as the limit, above it") << "0,5008" << 0.25 << "25,0"
                                                   << "no";
    QTest::newRow("just below the limit") << "0,4992" << 0.25 << "25,0"
                                          << "sì";
    QTest::newRow("limit the collaudatore set") << "0,30" << 0.10 << "15,0"
                                                << "no";
}

void TestLoadTestAnalysis::comparedUnrounded()
{
    QFETCH(QString, residualReading);
    QFETCH(double, residualLimit);
    QFETCH(QString, printed);
    QFETCH(QString, check);

    LoadTest test = loadtest::make(kF1, {"0;carico;0;0,00", "1;carico;200;1,00",
                                         "2;carico;400;2,00", "3;scarico;0;" + residualReading});
    LoadTestSettings settings = test.settings();
    settings.residualLimit = residualLimit;
    QVERIFY(test.setSettings(settings).ok());
    const QStringList lines = values(verificaLines(LoadTestAnalysis(test, 4.0)));
    QCOMPARE(lines.value(5), printed);
    QCOMPARE(lines.value(8), check);
}

void TestLoadTestAnalysis::settling_data()
{
    QTest::addColumn<QString>("gauges");
    QTest::addColumn<QString>("holdReading"); // F1 of the first row of step 2
    QTest::addColumn<std::optional<double>>("tolerance");
    QTest::addColumn<QString>("unsettled");

    const std::optional<double> resolution;
    // The hold goes 2,09 -> 2,10: 0,01 apart, which is 0.010000000000000231 in binary.
    QTest::newRow("one resolution apart") << kThree << "2,13" << resolution << "";
    QTest::newRow("two resolutions apart") << kThree << "2,12" << resolution << "2";
    QTest::newRow("typed tolerance") << kThree << "2,12" << std::optional<double>(0.05) << "";
    QTest::newRow("tolerance 0, same reading") << kThree << "2,14" << std::optional(0.0) << "";
    QTest::newRow("finer reference gauge")
        << QStringLiteral("F1:mezzeria:0,001 A1:appoggio A2:appoggio") << "2,13" << resolution
        << "2";
}

void TestLoadTestAnalysis::settling()
{
    QFETCH(QString, gauges);
    QFETCH(QString, holdReading);
    QFETCH(std::optional<double>, tolerance);
    QFETCH(QString, unsettled);

    LoadTest test =
        loadtest::make(gauges, {"0;carico;0;0,00;0,00;0,00", "1;carico;200;1,04;0,02;0,02",
                                "2;carico;400;" + holdReading + ";0,04;0,04",
                                "2;carico;400;2,15;0,04;0,06", "3;scarico;0;0,25;0,01;0,01"});
    LoadTestSettings settings = test.settings();
    settings.settlingTolerance = tolerance;
    QVERIFY(test.setSettings(settings).ok());
    const LoadTestAnalysis analysis(test, 4.06);
    QCOMPARE(stepListText(analysis.unsettledSteps()), unsettled);
    // Steps with one row are neither settled nor unsettled; the verdict does not change.
    QCOMPARE(analysis.steps()[1].settling, LoadTestAnalysis::Settling::NotJudged);
    QCOMPARE(analysis.steps()[2].settling, unsettled.isEmpty()
                                               ? LoadTestAnalysis::Settling::Settled
                                               : LoadTestAnalysis::Settling::Unsettled);
    QCOMPARE(analysis.outcome(), LoadTestAnalysis::Outcome::Passed);
}

void TestLoadTestAnalysis::referenceGauge_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("maxDeflection");

    // Stored name, the reference, its f_max: each one's own row.
    QTest::newRow("default: first midspan gauge") << QString() << "F1"
                                                  << "2,00";
    QTest::newRow("the one chosen") << QStringLiteral("F2") << "F2"
                                    << "3,00";
    QTest::newRow("chosen, in small letters") << QStringLiteral("f2") << "F2"
                                              << "3,00";
    QTest::newRow("chosen one removed") << QStringLiteral("F9") << "F1"
                                        << "2,00";
    QTest::newRow("chosen one not at midspan") << QStringLiteral("A1") << "F1"
                                               << "2,00";
}

void TestLoadTestAnalysis::referenceGauge()
{
    QFETCH(QString, stored);
    QFETCH(QString, reference);
    QFETCH(QString, maxDeflection);

    LoadTest test = loadtest::make(
        QStringLiteral("A1:appoggio F1:mezzeria F2:mezzeria"),
        {"0;carico;0;0,00;0,00;0,00", "1;carico;400;0,00;2,00;3,00", "2;scarico;0;0,00;0,20;0,30"});
    LoadTestSettings settings;
    settings.referenceGauge = stored;
    QVERIFY(test.setSettings(settings).ok());
    const QStringList lines = values(verificaLines(LoadTestAnalysis(test, 4.0)));
    QCOMPARE(lines.value(0), reference);
    QCOMPARE(lines.value(1), maxDeflection);
}

void TestLoadTestAnalysis::typedCalculatedDeflection()
{
    LoadTest test = loadtest::workedExample();
    LoadTestSettings settings;
    settings.calculatedDeflection = 1.5;
    QVERIFY(test.setSettings(settings).ok());
    const LoadTestAnalysis analysis(test, 4.06);
    QCOMPARE(analysis.calculatedDeflection(), 1.5);
    QCOMPARE(analysis.elasticCheck(), std::optional<bool>(false));
}

void TestLoadTestAnalysis::diagramSeries()
{
    const LoadTestAnalysis example(loadtest::workedExample(), 4.06);
    QVERIFY(samePoints(example.loadingSeries(), points({{0, 0}, {1.02, 200}, {2.10, 400}})));
    QVERIFY(samePoints(example.unloadingSeries(), points({{2.10, 400}, {1.32, 200}, {0.24, 0}})));
    QVERIFY(example.laterCycles().isEmpty());
    QCOMPARE(example.calculatedLine(), std::optional<QLineF>(QLineF(0, 0, 4.06, 400)));

    // Two later cycles, each starting where the one before ended; the first cycle's line.
    const LoadTestAnalysis cycles(
        loadtest::make(kF1, {"0;carico;0;0,00", "1;carico;200;1,00", "2;scarico;0;0,10",
                             "3;carico;300;1,60", "4;scarico;0;0,20", "5;carico;300;1,70",
                             "6;scarico;100;0,60"}),
        2.0);
    QVERIFY(samePoints(cycles.loadingSeries(), points({{0, 0}, {1, 200}})));
    QVERIFY(samePoints(cycles.unloadingSeries(), points({{1, 200}, {0.1, 0}})));
    QCOMPARE(cycles.laterCycles().size(), 2);
    QVERIFY(samePoints(cycles.laterCycles()[0], points({{0.1, 0}, {1.6, 300}, {0.2, 0}})));
    QVERIFY(samePoints(cycles.laterCycles()[1], points({{0.2, 0}, {1.7, 300}, {0.6, 100}})));
    QCOMPARE(cycles.calculatedLine(), std::optional<QLineF>(QLineF(0, 0, 2.0, 200)));

    // A rise before load 0: what follows it is drawn as a later cycle.
    const LoadTestAnalysis rise(loadtest::make(kF1, {"0;carico;0;0,00", "1;carico;200;1,00",
                                                     "2;scarico;100;0,60", "3;carico;300;1,50"}),
                                2.0);
    QVERIFY(samePoints(rise.unloadingSeries(), points({{1, 200}, {0.6, 100}})));
    QCOMPARE(rise.laterCycles().size(), 1);
    QVERIFY(samePoints(rise.laterCycles()[0], points({{0.6, 100}, {1.5, 300}})));
}

// Before anything is read, the line already runs to the planned maximum load.
void TestLoadTestAnalysis::calculatedLineOfAPlannedTest()
{
    LoadTest test = loadtest::make(kThree, {});
    QVERIFY(test.planSteps(350, 4).ok());
    const LoadTestAnalysis planned(test, 4.06);
    QCOMPARE(planned.calculatedLine(), std::optional<QLineF>(QLineF(0, 0, 4.06, 350)));
    QVERIFY(planned.loadingSeries().isEmpty());
    QCOMPARE(planned.outcome(), LoadTestAnalysis::Outcome::Incomplete);
    QVERIFY(!LoadTestAnalysis(test, 0).calculatedLine());
}

void TestLoadTestAnalysis::riporta_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<std::optional<double>>("largest");
    QTest::addColumn<std::optional<double>>("atMaxLoad");

    using D = std::optional<double>;
    QTest::newRow("creep during the hold") << QStringList{"0;carico;0;0,00", "1;carico;400;2,08",
                                                          "1;carico;400;2,10", "2;scarico;0;0,24"}
                                           << D(2.10) << D(2.10);
    QTest::newRow("largest on a hold row, recovering")
        << QStringList{"0;carico;0;0,00", "1;carico;400;2,12", "1;carico;400;2,10",
                       "2;scarico;0;0,24"}
        << D(2.12) << D(2.10);
    QTest::newRow("second cycle not counted")
        << QStringList{"0;carico;0;0,00", "1;carico;400;2,00", "2;scarico;0;0,20",
                       "3;carico;400;2,50", "4;scarico;0;0,30"}
        << D(2.00) << D(2.00);
    QTest::newRow("still loading")
        << QStringList{"0;carico;0;0,00", "1;carico;200;1,00", "2;carico;400;2,00"} << D(2.00)
        << D(2.00);
    QTest::newRow("nothing under load") << QStringList{"0;carico;0;0,00"} << D(0.0) << D();
    QTest::newRow("nothing read") << QStringList{"0;carico;0;"} << D() << D();
}

void TestLoadTestAnalysis::riporta()
{
    QFETCH(QStringList, rows);
    QFETCH(std::optional<double>, largest);
    QFETCH(std::optional<double>, atMaxLoad);
    const LoadTestAnalysis analysis(loadtest::make(kF1, rows), 4.0);
    QCOMPARE(analysis.largestDeflection(), largest);
    QCOMPARE(analysis.finalDeflectionAtMaxLoad(), atMaxLoad);
}

void TestLoadTestAnalysis::sameTextUnderEveryLocale_data()
{
    QTest::addColumn<QByteArray>("locale");
    for (const char *name : {"C.UTF-8", "it_IT.UTF-8", "de_DE.UTF-8", "en_US.UTF-8"})
        QTest::newRow(name) << QByteArray(name);
}

void TestLoadTestAnalysis::sameTextUnderEveryLocale()
{
    QFETCH(QByteArray, locale);
    const QString before =
        verificaLines(LoadTestAnalysis(loadtest::workedExample(), 4.06)).join(QLatin1Char('\n'));
    QString under;
    {
        const LocaleScope scope(locale.constData());
        if (!scope.ok())
            QSKIP("locale not generated on this machine");
        under = verificaLines(LoadTestAnalysis(loadtest::workedExample(), 4.06))
                    .join(QLatin1Char('\n'));
    }
    QCOMPARE(under, before);
    QVERIFY(under.contains(QStringLiteral("f_max\t2,10\n")));
}

QTEST_GUILESS_MAIN(TestLoadTestAnalysis)
#include "tst_loadtestanalysis.moc"
