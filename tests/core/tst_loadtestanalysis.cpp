// The checks of a load test, case by case as worked by hand: the figures, the verdict and the
// lines `verifica` prints.
#include "LoadTestFixture.h"
#include "LocaleScope.h"
#include "core/ExampleJobs.h"
#include "core/LoadTestAnalysis.h"
#include "core/LoadTestReport.h"
#include "core/numeri.h"

#include <QLocale>
#include <QTest>

namespace {

// The names a line of `verifica` must carry, in printed order. values() checks them by position
// and then drops them, so the tests pick figures by index: 0 is the gauge, 1 its f_max, 5 the
// residual ratio, 8 the residual check, 12 the verdict and 17 the gauges judged. Inserting or
// moving a name shifts those indexes, and also the first 13 values that cases() compares.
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
                            QStringLiteral("esito"),
                            QStringLiteral("carico_massimo"),
                            QStringLiteral("carico_di_prova"),
                            QStringLiteral("gradino_carico_massimo"),
                            QStringLiteral("gradino_residuo"),
                            QStringLiteral("comparatori_giudicati"),
                            QStringLiteral("ciclo_residuo"),
                            QStringLiteral("avvisi")};

// The value column of verifica's lines, checking the names and their order on the way.
QStringList values(const QStringList &lines)
{
    // A wrong line makes the whole result a single "bad line" entry, so the caller's comparison
    // fails and shows the offending text. A line missing at the end is not noticed here: the list
    // just comes out shorter, which shows up where a test compares the full list or asks for a
    // later index.
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList parts = lines[i].split(QLatin1Char('\t'));
        // Each line must have exactly two tab-separated columns, even when the value is empty.
        // kNames.value(i) gives an empty string past the end of the list, so an extra line is
        // reported as bad instead of reading out of range.
        if (parts.size() != 2 || parts[0] != kNames.value(i))
            return {QStringLiteral("bad line: ") + lines[i]};
        out << parts[1];
    }
    return out;
}

// Gauges are written as name:role, separated by spaces, and the readings in a row follow the same
// order. A third field, used by the "finer midspan gauge" row of settling_data(), sets the gauge's
// resolution.
const QString kF1 = QStringLiteral("F1:mezzeria");
const QString kThree = QStringLiteral("F1:mezzeria A1:appoggio A2:appoggio");
const QString kPassed = QStringLiteral("PROVA SUPERATA");
constexpr double kFromJob = -1; // no typed calculated deflection: the job's for the load applied

// The test judged against the example job (n 3, L 500, E 200000, J 36800, test load 438), with
// the calculated deflection typed (unless kFromJob) and the test load typed (unless 0).
LoadTestAnalysis judged(LoadTest test, double calculated, double testLoad = 0)
{
    // Starts from the settings the test already has, so a residual limit or a settling tolerance
    // set by the caller survives. The test is taken by value, so the caller's own copy keeps its
    // settings.
    LoadTestSettings settings = test.settings();
    // An exact comparison is fine because -1 has an exact binary form. The marker cannot be 0: a
    // typed 0 is a case of its own, with its own reason in the verdict.
    if (calculated != kFromJob)
        settings.calculatedDeflection = calculated;
    // Here 0 can stand for "not typed", unlike for the calculated deflection, since no case needs
    // a test load of 0.
    if (testLoad > 0)
        settings.testLoad = testLoad;
    // QVERIFY cannot be used in a function that returns a value, because on failure it executes a
    // plain return. qFatal ends the whole run instead, so refused settings cannot pass for a
    // judged test.
    if (!test.setSettings(settings).ok())
        qFatal("settings refused");
    return LoadTestAnalysis(test, ExampleJobs::firstTestJob());
}

// Builds diagram points from pairs of deflection and load: the deflection in mm is x and the load
// in kg/m² is y, as in the analysis series.
QList<QPointF> points(std::initializer_list<std::pair<double, double>> list)
{
    QList<QPointF> out;
    for (const auto &[f, p] : list)
        out << QPointF(f, p);
    return out;
}

// Compares two series point by point, in order. The deflections come from subtracting decimal
// readings, so they get a tiny tolerance; the loads are taken as written and must be equal.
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

// Builds load tests from short text rows, has them judged against the example job and checks what
// comes out: the printed lines, the verdict, the warnings and the diagram series. The tests
// usually pass through judged(), which adds the typed values, and then either through values() for
// the text or through the accessors of the analysis for unrounded figures. Qt Test pairs a slot
// with the one of the same name ending in _data and runs it once per row. The slots share no
// state, so they can run alone or in another order.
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
    void calculatedForTheLoadApplied_data();
    void calculatedForTheLoadApplied();
    void noCalculatedDeflectionFromTheJob();
    void soundExample();
    void holds_data();
    void holds();
    void temperatureWarning_data();
    void temperatureWarning();
    void diagramSeries();
    void calculatedLineOfAPlannedTest();
    void riporta_data();
    void riporta();
    void sameTextUnderEveryLocale_data();
    void sameTextUnderEveryLocale();
};

// Each case worked by hand. The rows are doubled where a step must show it settled: the step at
// the largest load and the residual one must each have two readings within the tolerance.
void TestLoadTestAnalysis::cases_data()
{
    // The order of the columns is the order in which each row streams its values, and cases()
    // fetches them by name and type. A new column therefore has to be added to all the rows as
    // well.
    QTest::addColumn<QString>("gauges");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<double>("calculated"); // typed, or kFromJob
    QTest::addColumn<double>("testLoad");   // typed, or 0: the job's 438 kg/m²
    // The governing gauge's value at each step (NaN: not read there).
    QTest::addColumn<QList<double>>("stepDeflections");
    // verifica's values from comparatore to gradini_non_stabilizzati, separated by "|".
    QTest::addColumn<QString>("figures");
    QTest::addColumn<QString>("esito");

    // Stands for "no value expected at this step". The list holds plain doubles, so a missing
    // value needs a marker that no reading can equal.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Slopes 200, 200, 200; polygon 15 over 225 under the loading branch.
    const QStringList linear = {"0;carico;0;0,00",   "1;carico;100;0,50", "2;carico;200;1,00",
                                "3;carico;300;1,50", "3;carico;300;1,50", "4;scarico;150;0,80",
                                "5;scarico;0;0,10",  "5;scarico;0;0,10"};
    // One value per step, not per row: the eight rows make six steps, because consecutive rows of
    // the same step are one hold and its last reading counts.
    const QList<double> linearSteps{0, 0.5, 1, 1.5, 0.8, 0.1};
    // Residual ratio 0,10 / 1,50 = 6,7 %, and elastic deflection 1,50 - 0,10 = 1,40, below the
    // 3,00 typed. The area under the loading branch is 300·1,50/2 = 225 and under the unloading
    // one 157,5 + 52,5 = 210, so the hysteresis is 15/225 = 6,7 %. The empty field after the last
    // bar says that no step is unsettled.
    QTest::newRow("linear elastic")
        << kF1 << linear << 3.0 << 300.0 << linearSteps
        << "F1 | 1,50 | 0,10 | 1,40 | 3,00 | 6,7 | 0,0 | 6,7 | sì | sì | sì |" << kPassed;

    // Slopes 250, 200, 150: I = 1 - 150/250; polygon 105 over 360.
    QTest::newRow("softening fails linearity")
        << kF1 << QStringList{"0;carico;0;0,00",   "1;carico;100;0,40", "2;carico;200;1,00",
                              "3;carico;300;2,00", "3;carico;300;2,00", "4;scarico;0;0,30",
                              "4;scarico;0;0,30"}
        << 5.0 << 300.0 << QList<double>{0, 0.4, 1, 2, 0.3}
        << "F1 | 2,00 | 0,30 | 1,70 | 5,00 | 15,0 | 40,0 | 29,2 | sì | sì | no |"
        << "PROVA NON SUPERATA: F1: indice di linearità";

    // Polygon 200 over 400.
    const QStringList residual = {"0;carico;0;0,00",   "1;carico;200;1,00",  "2;carico;400;2,00",
                                  "2;carico;400;2,00", "3;scarico;200;1,70", "4;scarico;0;0,60",
                                  "4;scarico;0;0,60"};
    // The unloading branch covers 300·0,30 + 100·1,10 = 200 of the 400 under the loading one,
    // which gives the 50,0 % hysteresis of the two rows that follow.
    const QList<double> residualSteps{0, 1, 2, 1.7, 0.6};
    // Residual ratio 0,60 / 2,00 = 30 %, over the first cycle's 25 %. The hysteresis is far
    // larger, yet the verdict does not name it: it is printed as a figure and has no check of its
    // own.
    QTest::newRow("residual fails")
        << kF1 << residual << 4.0 << 400.0 << residualSteps
        << "F1 | 2,00 | 0,60 | 1,40 | 4,00 | 30,0 | 0,0 | 50,0 | no | sì | sì |"
        << "PROVA NON SUPERATA: F1: rapporto residuo";
    // The same readings with 1,00 typed: the elastic deflection of 1,40 is now too large as well.
    // The failed checks of one gauge are listed after its name, separated by commas, in the order
    // of the check columns.
    QTest::newRow("residual and elastic fail")
        << kF1 << residual << 1.0 << 400.0 << residualSteps
        << "F1 | 2,00 | 0,60 | 1,40 | 1,00 | 30,0 | 0,0 | 50,0 | no | no | sì |"
        << "PROVA NON SUPERATA: F1: rapporto residuo, freccia elastica";
    // The readings of "linear elastic" again, with a calculated deflection of 1,20 below the
    // elastic 1,40. Only the elastic check changes, which shows that the typed value does not
    // touch the ratios.
    QTest::newRow("elastic above calculated")
        << kF1 << linear << 1.2 << 300.0 << linearSteps
        << "F1 | 1,50 | 0,10 | 1,40 | 1,20 | 6,7 | 0,0 | 6,7 | sì | no | sì |"
        << "PROVA NON SUPERATA: F1: freccia elastica";

    // Initial readings not at zero; the mean of both supports is subtracted. Slopes 250/1.1
    // and 500/2.3: I = 1 - 550/575; polygon 112.5 over 587.5.
    QTest::newRow("support settlement subtracted")
        << kThree << QStringList{"0;carico;0;10,00;5,00;7,00",   "1;carico;250;11,30;5,10;7,30",
                                 "2;carico;500;12,60;5,20;7,40", "2;carico;500;12,60;5,20;7,40",
                                 "3;scarico;0;10,50;5,10;7,10",  "3;scarico;0;10,50;5,10;7,10"}
        << 4.0 << 500.0 << QList<double>{0, 1.1, 2.3, 0.4}
        << "F1 | 2,30 | 0,40 | 1,90 | 4,00 | 17,4 | 4,3 | 19,1 | sì | sì | sì |" << kPassed;

    // Without an unloading, f_res, f_el, the residual ratio and the hysteresis stay blank, and so
    // do their checks. What the loading branch alone can give is still worked out: the slopes are
    // 200/1,00 = 200 and 400/2,10 = 190,5, so the index is 1 - 190,5/200 = 4,8 %. The reasons are
    // joined with a semicolon, and a single reading at the largest load counts as settling not
    // shown, without entering the list of unsettled steps.
    QTest::newRow("loading not finished")
        << kF1 << QStringList{"0;carico;0;0,00", "1;carico;200;1,00", "2;carico;400;2,10"} << 4.0
        << 400.0 << QList<double>{0, 1, 2.1} << "F1 | 2,10 | | | 4,00 | | 4,8 | | | | sì |"
        << "VERIFICA INCOMPLETA: primo ciclo incompleto (manca lo scarico); F1, gradino 2 "
           "(carico massimo): una sola lettura: la stabilizzazione non è dimostrata";

    // Steps 1 and 2 planned, not read yet: the loads still make step 1 the largest.
    QTest::newRow("nothing read under load")
        << kF1 << QStringList{"0;carico;0;0,00", "1;carico;200;", "2;scarico;0;"} << 4.0 << 200.0
        << QList<double>{0, nan, nan} << "F1 | | | | 4,00 | | | | | | |"
        << "VERIFICA INCOMPLETA: manca la lettura del comparatore F1 al gradino 1 (carico "
           "massimo); manca la lettura del comparatore F1 al gradino 2 (residuo)";

    // The largest load was applied, but the reference gauge was not read there: the step is
    // still the maximum, never the unloading step at 200 after it.
    QTest::newRow("maximum step without the reference reading")
        << kThree << QStringList{"0;carico;0;0,00;0,00;0,00",    "0;carico;0;0,00;0,00;0,00",
                                 "1;carico;200;1,00;0,02;0,02",  "1;carico;200;1,00;0,02;0,02",
                                 "2;carico;400;;0,04;0,04",      "2;carico;400;;0,04;0,04",
                                 "3;scarico;200;1,20;0,02;0,02", "3;scarico;200;1,20;0,02;0,02",
                                 "4;scarico;0;0,20;0,01;0,01",   "4;scarico;0;0,20;0,01;0,01"}
        << 4.0 << 400.0 << QList<double>{0, 0.98, nan, 1.18, 0.19}
        << "F1 | | | | 4,00 | | | | | | |"
        << "VERIFICA INCOMPLETA: manca la lettura del comparatore F1 al gradino 2 (carico "
           "massimo)";

    // 200 of the job's 438 kg/m²: the calculated deflection is the one for 200 kg/m²,
    // 3·2·500⁴·10 / (384·200000·36800) = 1,327 mm; polygon 10 over 100.
    QTest::newRow("test load not reached")
        << kF1 << QStringList{"0;carico;0;0,00",   "0;carico;0;0,00",   "1;carico;100;0,50",
                              "1;carico;100;0,50", "2;carico;200;1,00", "2;carico;200;1,00",
                              "3;scarico;0;0,10",  "3;scarico;0;0,10"}
        << kFromJob << 0.0 << QList<double>{0, 0.5, 1, 0.1}
        << "F1 | 1,00 | 0,10 | 0,90 | 1,33 | 10,0 | 0,0 | 10,0 | sì | sì | sì |"
        << "VERIFICA INCOMPLETA: carico massimo applicato 200 kg/m² inferiore al carico di "
           "prova 438 kg/m²";
    // The same readings as the row above, judged against 200 kg/m² instead of the job's 438, so
    // the largest load now reaches the test load. The calculated deflection is 1,33 mm in both
    // rows because it follows the load applied, not the test load.
    QTest::newRow("lower test load typed by the collaudatore")
        << kF1 << QStringList{"0;carico;0;0,00",   "0;carico;0;0,00",   "1;carico;100;0,50",
                              "1;carico;100;0,50", "2;carico;200;1,00", "2;carico;200;1,00",
                              "3;scarico;0;0,10",  "3;scarico;0;0,10"}
        << kFromJob << 200.0 << QList<double>{0, 0.5, 1, 0.1}
        << "F1 | 1,00 | 0,10 | 0,90 | 1,33 | 10,0 | 0,0 | 10,0 | sì | sì | sì |" << kPassed;

    // Still moving 0,40 mm at the largest load and 0,10 mm at the residual. Slopes 200 and
    // 400/2,4; polygon 120 over 520.
    QTest::newRow("maximum and residual steps still moving")
        << kF1 << QStringList{"0;carico;0;0,00",   "0;carico;0;0,00",   "1;carico;200;1,00",
                              "1;carico;200;1,00", "2;carico;400;2,00", "2;carico;400;2,40",
                              "3;scarico;0;0,30",  "3;scarico;0;0,40"}
        << 4.0 << 400.0 << QList<double>{0, 1, 2.4, 0.4}
        << "F1 | 2,40 | 0,40 | 2,00 | 4,00 | 16,7 | 16,7 | 23,1 | sì | sì | sì | 2,3"
        << "VERIFICA INCOMPLETA: F1, gradino 2 (carico massimo): non stabilizzato: ultime due "
           "frecce 2,00 e 2,40 mm; F1, gradino 3 (residuo): non stabilizzato: ultime due frecce "
           "0,30 e 0,40 mm";

    // F2 reads more than F1 and governs; its elastic deflection 4,60 is above f_calc(438) =
    // 2,906 mm. F2's polygon 43,8 over 1051,2.
    QTest::newRow("second midspan gauge above the calculated deflection")
        << QStringLiteral("F1:mezzeria F2:mezzeria")
        << QStringList{"0;carico;0;0,00;0,00",   "0;carico;0;0,00;0,00",   "1;carico;219;1,00;2,40",
                       "1;carico;219;1,00;2,40", "2;carico;438;2,00;4,80", "2;carico;438;2,00;4,80",
                       "3;scarico;0;0,20;0,20",  "3;scarico;0;0,20;0,20"}
        << kFromJob << 0.0 << QList<double>{0, 2.4, 4.8, 0.2}
        << "F2 | 4,80 | 0,20 | 4,60 | 2,91 | 4,2 | 0,0 | 4,2 | sì | no | sì |"
        << "PROVA NON SUPERATA: F2: freccia elastica";

    // A1 rises 0,80 while A2 sinks 0,80: their mean hides 0,8 mm of settlement.
    QTest::newRow("support gauge mounted reversed")
        << kThree << QStringList{"0;carico;0;0,00;0,00;0,00",    "0;carico;0;0,00;0,00;0,00",
                                 "1;carico;200;1,00;-0,40;0,40", "1;carico;200;1,00;-0,40;0,40",
                                 "2;carico;400;2,00;-0,80;0,80", "2;carico;400;2,00;-0,80;0,80",
                                 "3;scarico;0;0,20;0,00;0,00",   "3;scarico;0;0,20;0,00;0,00"}
        << 4.0 << 400.0 << QList<double>{0, 1, 2, 0.2}
        << "F1 | 2,00 | 0,20 | 1,80 | 4,00 | 10,0 | 0,0 | 10,0 | sì | sì | sì |"
        << "VERIFICA INCOMPLETA: il comparatore d'appoggio A1 sale di 0,80 mm al carico "
           "massimo: è montato al rovescio";
    // Two divisions up is still a support that barely moved.
    QTest::newRow("support gauge two divisions up")
        << kThree << QStringList{"0;carico;0;0,00;0,00;0,00",    "0;carico;0;0,00;0,00;0,00",
                                 "1;carico;200;1,00;-0,01;0,01", "1;carico;200;1,00;-0,01;0,01",
                                 "2;carico;400;2,00;-0,02;0,02", "2;carico;400;2,00;-0,02;0,02",
                                 "3;scarico;0;0,20;0,00;0,00",   "3;scarico;0;0,20;0,00;0,00"}
        << 4.0 << 400.0 << QList<double>{0, 1, 2, 0.2}
        << "F1 | 2,00 | 0,20 | 1,80 | 4,00 | 10,0 | 0,0 | 10,0 | sì | sì | sì |" << kPassed;

    // T1 reads the frame's drift, 0,1 mm a step, taken off F1 before anything else.
    QTest::newRow("witness gauge")
        << QStringLiteral("F1:mezzeria T1:testimone")
        << QStringList{"0;carico;0;0,00;0,00",   "0;carico;0;0,00;0,00",   "1;carico;200;1,10;0,10",
                       "1;carico;200;1,10;0,10", "2;carico;400;2,20;0,20", "2;carico;400;2,20;0,20",
                       "3;scarico;0;0,50;0,30",  "3;scarico;0;0,50;0,30"}
        << 4.0 << 400.0 << QList<double>{0, 1, 2, 0.2}
        << "F1 | 2,00 | 0,20 | 1,80 | 4,00 | 10,0 | 0,0 | 10,0 | sì | sì | sì |" << kPassed;

    // First cycle: residual 30 % over 25 %, the rest met. Second cycle up to the same 400:
    // (0,80 - 0,60) / (2,40 - 0,60) = 11,1 % within 20 %. Polygon 120 over 400.
    const QStringList firstCycle = {"0;carico;0;0,00",   "0;carico;0;0,00",   "1;carico;200;1,00",
                                    "1;carico;200;1,00", "2;carico;400;2,00", "2;carico;400;2,00",
                                    "3;scarico;0;0,60",  "3;scarico;0;0,60"};
    // The figures stay those of the first cycle, so the line still prints 30,0 % next to a
    // residual check of "sì". The verdict names the cycle that met it, which explains the apparent
    // contradiction to the reader.
    QTest::newRow("later cycle meets the residual")
        << kF1
        << firstCycle + QStringList{"4;carico;200;1,50", "4;carico;200;1,50", "5;carico;400;2,40",
                                    "5;carico;400;2,40", "6;scarico;0;0,80",  "6;scarico;0;0,80"}
        << 4.0 << 400.0 << QList<double>{0, 1, 2, 0.6, 1.5, 2.4, 0.8}
        << "F1 | 2,00 | 0,60 | 1,40 | 4,00 | 30,0 | 0,0 | 30,0 | sì | sì | sì |"
        << "PROVA SUPERATA: freccia residua verificata al ciclo 2";
    // The second cycle alone would give (0,70 - 0,60) / (1,90 - 0,60) = 7,7 %, well within 20 %.
    // It stops at 300 kg/m², short of the first cycle's 400, so its residual cannot stand in for
    // the first one.
    QTest::newRow("later cycle below the first maximum does not count")
        << kF1
        << firstCycle + QStringList{"4;carico;150;1,20", "4;carico;150;1,20", "5;carico;300;1,90",
                                    "5;carico;300;1,90", "6;scarico;0;0,70",  "6;scarico;0;0,70"}
        << 4.0 << 400.0 << QList<double>{0, 1, 2, 0.6, 1.2, 1.9, 0.7}
        << "F1 | 2,00 | 0,60 | 1,40 | 4,00 | 30,0 | 0,0 | 30,0 | no | sì | sì |"
        << "PROVA NON SUPERATA: F1: rapporto residuo";
    // (1,00 - 0,60) / (2,40 - 0,60) = 22,2 %: over the later cycles' 20 %.
    QTest::newRow("later cycle over its limit")
        << kF1
        << firstCycle + QStringList{"4;carico;200;1,50", "4;carico;200;1,50", "5;carico;400;2,40",
                                    "5;carico;400;2,40", "6;scarico;0;1,00",  "6;scarico;0;1,00"}
        << 4.0 << 400.0 << QList<double>{0, 1, 2, 0.6, 1.5, 2.4, 1.0}
        << "F1 | 2,00 | 0,60 | 1,40 | 4,00 | 30,0 | 0,0 | 30,0 | no | sì | sì |"
        << "PROVA NON SUPERATA: F1: rapporto residuo";
    // Only a residual alone may be met later: the elastic check failed in the first cycle.
    QTest::newRow("later cycle does not mend another check")
        << kF1
        << firstCycle + QStringList{"4;carico;200;1,50", "4;carico;200;1,50", "5;carico;400;2,40",
                                    "5;carico;400;2,40", "6;scarico;0;0,80",  "6;scarico;0;0,80"}
        << 1.0 << 400.0 << QList<double>{0, 1, 2, 0.6, 1.5, 2.4, 0.8}
        << "F1 | 2,00 | 0,60 | 1,40 | 1,00 | 30,0 | 0,0 | 30,0 | no | no | sì |"
        << "PROVA NON SUPERATA: F1: rapporto residuo, freccia elastica";

    // The first step read 0,07 instead of 0,10: below ten divisions it is no reference, and the
    // slope of 400 kg/m² per mm of the others is a linear slab. Polygon 10,6 over 146,6.
    QTest::newRow("linear slab with a tiny first step")
        << kF1 << QStringList{"0;carico;0;0,00",   "0;carico;0;0,00",   "1;carico;40;0,07",
                              "1;carico;40;0,07",  "2;carico;140;0,35", "2;carico;140;0,35",
                              "3;carico;240;0,60", "3;carico;240;0,60", "4;carico;340;0,85",
                              "4;carico;340;0,85", "5;scarico;0;0,05",  "5;scarico;0;0,05"}
        << 4.0 << 340.0 << QList<double>{0, 0.07, 0.35, 0.6, 0.85, 0.05}
        << "F1 | 0,85 | 0,05 | 0,80 | 4,00 | 5,9 | 0,0 | 7,2 | sì | sì | sì |" << kPassed;
    // The loading step before the maximum reads 0,04 mm, under ten divisions of 0,01, so there is
    // no step to refer the index to. The index and its check stay blank and the verdict is
    // incomplete, while the residual ratio 0,01 / 0,08 = 12,5 % is still judged.
    QTest::newRow("deflections too small for the index")
        << kF1 << QStringList{"0;carico;0;0,00",   "0;carico;0;0,00",   "1;carico;100;0,04",
                              "1;carico;100;0,04", "2;carico;200;0,08", "2;carico;200;0,08",
                              "3;scarico;0;0,01",  "3;scarico;0;0,01"}
        << 4.0 << 200.0 << QList<double>{0, 0.04, 0.08, 0.01}
        << "F1 | 0,08 | 0,01 | 0,07 | 4,00 | 12,5 | | 12,5 | sì | sì | |"
        << "VERIFICA INCOMPLETA: F1: frecce troppo piccole per l'indice di linearità";

    // F1 crept 0,05 mm while the load was still 0: the zero is its last reading there.
    QTest::newRow("drift during the hold at load 0")
        << kF1 << QStringList{"0;carico;0;0,00",   "0;carico;0;0,05",   "1;carico;200;1,05",
                              "1;carico;200;1,05", "2;carico;400;2,05", "2;carico;400;2,05",
                              "3;scarico;0;0,25",  "3;scarico;0;0,25"}
        << 4.0 << 400.0 << QList<double>{0, 1, 2, 0.2}
        << "F1 | 2,00 | 0,20 | 1,80 | 4,00 | 10,0 | 0,0 | 10,0 | sì | sì | sì |" << kPassed;

    // The last step is at 200 kg/m², so its 1,20 mm appears among the step deflections but is not
    // taken as the residual. The residual, elastic and hysteresis figures stay blank; the
    // linearity check stands, as it needs the loading branch alone.
    QTest::newRow("unloading stops above 0")
        << kF1
        << QStringList{"0;carico;0;0,00", "1;carico;200;1,00", "2;carico;400;2,00",
                       "2;carico;400;2,00", "3;scarico;200;1,20"}
        << 4.0 << 400.0 << QList<double>{0, 1, 2, 1.2}
        << "F1 | 2,00 | | | 4,00 | | 0,0 | | | | sì |"
        << "VERIFICA INCOMPLETA: primo ciclo incompleto (manca il gradino a carico 0)";

    // The phase column says "scarico" for step 4, but the load rises: the loads decide.
    QTest::newRow("load rises before 0")
        << kF1 << QStringList{"0;carico;0;0,00",   "1;carico;200;1,00",  "2;carico;400;2,00",
                              "2;carico;400;2,00", "3;scarico;200;1,20", "4;scarico;400;2,10",
                              "5;scarico;0;0,30"}
        << 4.0 << 400.0 << QList<double>{0, 1, 2, 1.2, 2.1, 0.3}
        << "F1 | 2,00 | | | 4,00 | | 0,0 | | | | sì |"
        << "VERIFICA INCOMPLETA: primo ciclo incompleto (il carico risale prima di tornare a 0)";

    // With both signs turned, the ratio -0,20 / -2,00 would read as a good 10 % and -1,80 would be
    // below any calculated deflection, so a gauge mounted backwards could pass. A maximum not
    // above 0 therefore leaves the ratios and the checks blank, and the verdict asks about the
    // mounting.
    QTest::newRow("reversed gauge")
        << kF1 << QStringList{"0;carico;0;0,00",    "1;carico;200;-1,00", "2;carico;400;-2,00",
                              "2;carico;400;-2,00", "3;scarico;0;-0,20",  "3;scarico;0;-0,20"}
        << 4.0 << 400.0 << QList<double>{0, -1, -2, -0.2}
        << "F1 | -2,00 | -0,20 | -1,80 | 4,00 | | | | | | |"
        << "VERIFICA INCOMPLETA: F1: freccia massima non maggiore di 0 (il comparatore è montato "
           "al rovescio?)";

    // The second cycle would fail every check: with the first one met, it is shown, not
    // judged. Polygon 40 over 400.
    QTest::newRow("second cycle after a passed first one")
        << kF1 << QStringList{"0;carico;0;0,00",   "1;carico;200;1,00", "2;carico;400;2,00",
                              "2;carico;400;2,00", "3;scarico;0;0,20",  "3;scarico;0;0,20",
                              "4;carico;200;2,50", "5;carico;400;6,00", "5;carico;400;6,50",
                              "6;scarico;0;3,00"}
        << 4.0 << 400.0 << QList<double>{0, 1, 2, 0.2, 2.5, 6.5, 3}
        << "F1 | 2,00 | 0,20 | 1,80 | 4,00 | 10,0 | 0,0 | 10,0 | sì | sì | sì | 5" << kPassed;

    // The unloading goes back through steps 1 and 0: each run is a step of its own.
    // Slopes 200 and 400/2.05; polygon 80 over 415.
    QTest::newRow("unloading reuses step numbers")
        << kF1 << QStringList{"0;carico;0;0,00",   "1;carico;200;1,00",  "2;carico;400;2,04",
                              "2;carico;400;2,05", "1;scarico;200;1,30", "0;scarico;0;0,20",
                              "0;scarico;0;0,20"}
        << 4.0 << 400.0 << QList<double>{0, 1, 2.05, 1.3, 0.2}
        << "F1 | 2,05 | 0,20 | 1,85 | 4,00 | 9,8 | 2,4 | 19,3 | sì | sì | sì |" << kPassed;

    // Polygon 60 over 150; no loading step before the maximum to refer the index to.
    QTest::newRow("first row under load")
        << kF1
        << QStringList{"0;carico;100;0,00", "1;carico;200;1,00", "1;carico;200;1,00",
                       "2;scarico;0;0,10", "2;scarico;0;0,10"}
        << 4.0 << 200.0 << QList<double>{0, 1, 0.1}
        << "F1 | 1,00 | 0,10 | 0,90 | 4,00 | 10,0 | | 40,0 | sì | sì | |"
        << "VERIFICA INCOMPLETA: la prima riga non è il gradino 0 a carico 0; F1: nessun "
           "gradino di carico prima del carico massimo per l'indice di linearità";

    // Two reasons at once: the one about the whole test comes before the one about the gauge, and
    // neither hides the other.
    QTest::newRow("reversed gauge, no calculated deflection")
        << kF1 << QStringList{"0;carico;0;0,00",    "1;carico;200;-1,00", "2;carico;400;-2,00",
                              "2;carico;400;-2,00", "3;scarico;0;-0,20",  "3;scarico;0;-0,20"}
        << 0.0 << 400.0 << QList<double>{0, -1, -2, -0.2}
        << "F1 | -2,00 | -0,20 | -1,80 | 0,00 | | | | | | |"
        << "VERIFICA INCOMPLETA: freccia calcolata non maggiore di 0; F1: freccia massima non "
           "maggiore di 0 (il comparatore è montato al rovescio?)";

    // A2 moves 1,00 mm, but its role is not midspan, so nothing is judged and the governing gauge
    // is null: its name prints blank and the list of step deflections is empty. The calculated
    // deflection does not depend on a gauge and is still printed.
    QTest::newRow("no midspan gauge")
        << QStringLiteral("A1:appoggio A2:altro")
        << QStringList{"0;carico;0;0,00;0,00", "1;carico;200;0,10;1,00", "2;scarico;0;0,00;0,10"}
        << 4.0 << 200.0 << QList<double>{} << " | | | | 4,00 | | | | | | |"
        << "VERIFICA INCOMPLETA: nessun comparatore in mezzeria";

    // A typed 0 is kept and printed as 0,00, not replaced by the job's value. Only the elastic
    // check needs it, so that one is blank while the residual and linearity checks are still
    // given.
    QTest::newRow("calculated deflection 0")
        << kF1 << linear << 0.0 << 300.0 << linearSteps
        << "F1 | 1,50 | 0,10 | 1,40 | 0,00 | 6,7 | 0,0 | 6,7 | sì | | sì |"
        << "VERIFICA INCOMPLETA: freccia calcolata non maggiore di 0";

    // A2 has no zero: it cannot be subtracted anywhere, so the net deflection is in doubt.
    // Slopes 200/1.02 and 400/2.11; polygon 55 over 429.
    QTest::newRow("support without initial reading")
        << kThree << QStringList{"0;carico;0;0,00;0,00;",       "1;carico;200;1,04;0,02;0,02",
                                 "2;carico;400;2,15;0,04;0,06", "2;carico;400;2,15;0,04;0,06",
                                 "3;scarico;0;0,25;0,01;0,01",  "3;scarico;0;0,25;0,01;0,01"}
        << 4.06 << 400.0 << QList<double>{0, 1.02, 2.11, 0.24}
        << "F1 | 2,11 | 0,24 | 1,87 | 4,06 | 11,4 | 3,3 | 12,8 | sì | sì | sì |"
        << "VERIFICA INCOMPLETA: manca la lettura iniziale del comparatore A2";

    // F1 is still named, with no step to show. The verdict gives one reason for the empty table
    // instead of a missing reading for each gauge.
    QTest::newRow("no rows") << kThree << QStringList{} << 4.06 << 400.0 << QList<double>{}
                             << "F1 | | | | 4,06 | | | | | | |"
                             << "VERIFICA INCOMPLETA: nessuna lettura";
}

void TestLoadTestAnalysis::cases()
{
    QFETCH(QString, gauges);
    QFETCH(QStringList, rows);
    QFETCH(double, calculated);
    QFETCH(double, testLoad);
    QFETCH(QList<double>, stepDeflections);
    QFETCH(QString, figures);
    QFETCH(QString, esito);

    const LoadTestAnalysis analysis = judged(loadtest::make(gauges, rows), calculated, testLoad);
    // Null when the table has no midspan gauge. The list below then stays empty, which is what the
    // "no midspan gauge" row expects.
    const LoadTestAnalysis::GaugeResult *governing = analysis.governing();
    QList<std::optional<double>> deflections;
    if (governing) {
        for (const LoadTestAnalysis::GaugeStep &step : governing->steps)
            deflections << step.deflection;
    }
    // Comes before the loop because both lists are indexed together there; on a mismatch QCOMPARE
    // leaves the function.
    QCOMPARE(deflections.size(), stepDeflections.size());
    for (qsizetype i = 0; i < deflections.size(); ++i) {
        // NaN is not equal even to itself, so the marker has to be recognised with isnan. The step
        // must then have no value at all: a 0 would be wrong, since it would mean a reading that
        // did not move.
        if (std::isnan(stepDeflections[i])) {
            QVERIFY2(!deflections[i], qPrintable(QStringLiteral("step %1 has a value").arg(i)));
            continue;
        }
        // The value is tested before it is dereferenced. The tolerance covers the binary error of
        // the subtractions, as in 12,60 - 10,00 - 0,30 = 2,30 in the support settlement row.
        QVERIFY2(deflections[i] && std::abs(*deflections[i] - stepDeflections[i]) < 1e-12,
                 qPrintable(QStringLiteral("step %1").arg(i)));
    }

    // split keeps the empty parts, so a blank between two bars becomes an empty string once
    // trimmed, which is how `verifica` prints a figure it cannot give. Each row must therefore
    // have twelve fields, blanks included.
    QStringList expected;
    for (const QString &figure : figures.split(QLatin1Char('|')))
        expected << figure.trimmed();
    // The twelve figures and the verdict are the first thirteen lines. The rest, from the largest
    // load to the warnings, are checked in soundExample(). If values() met a bad line, its single
    // entry shows up here as the difference.
    QCOMPARE(values(verificaLines(analysis)).mid(0, 13), expected << esito);
}

// Figures and checks are compared unrounded: a ratio that prints as the limit may still fail.
void TestLoadTestAnalysis::comparedUnrounded_data()
{
    // The reading is text so that it can be pasted into a row, and may have more decimals than a
    // gauge division. The limit is a fraction, 0.25 for 25 %, while the printed ratio is a
    // percentage.
    QTest::addColumn<QString>("residualReading");
    QTest::addColumn<double>("residualLimit");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("check");

    // 0,50 / 2,00 is exactly 0.25, so the limit itself is accepted.
    QTest::newRow("at the limit") << "0,50" << 0.25 << "25,0"
                                  << "sì";
    // 0,5008 / 2,00 = 25,04 %: it rounds to 25,0 in print, but the check uses the unrounded ratio
    // and fails.
    QTest::newRow("prints as the limit, above it") << "0,5008" << 0.25 << "25,0"
                                                   << "no";
    // 0,4992 / 2,00 = 24,96 % prints the same 25,0 as the row above and passes, so the printed
    // figure alone cannot tell the two apart.
    QTest::newRow("just below the limit") << "0,4992" << 0.25 << "25,0"
                                          << "sì";
    // 0,30 / 2,00 = 15 % would pass under 25 %; it fails because the limit typed is 10 %. This
    // shows that the setting is used rather than a fixed limit.
    QTest::newRow("limit the collaudatore set") << "0,30" << 0.10 << "15,0"
                                                << "no";
}

void TestLoadTestAnalysis::comparedUnrounded()
{
    QFETCH(QString, residualReading);
    QFETCH(double, residualLimit);
    QFETCH(QString, printed);
    QFETCH(QString, check);

    // The residual reading is given twice, as is the one at the largest load, so that both steps
    // are settled.
    LoadTest test = loadtest::make(
        kF1, {"0;carico;0;0,00", "1;carico;200;1,00", "2;carico;400;2,00", "2;carico;400;2,00",
              "3;scarico;0;" + residualReading, "3;scarico;0;" + residualReading});
    // The limit is set before judged() is called. That function adds the typed deflection and test
    // load to these settings and leaves the limit in place.
    LoadTestSettings settings = test.settings();
    settings.residualLimit = residualLimit;
    QVERIFY(test.setSettings(settings).ok());
    const QStringList lines = values(verificaLines(judged(test, 4.0, 400)));
    QCOMPARE(lines.value(5), printed);
    QCOMPARE(lines.value(8), check);
}

// The settling of a step other than the maximum and the residual: a warning, never the verdict.
void TestLoadTestAnalysis::settling_data()
{
    // Only the first of the two rows of step 1 varies between cases. The second reads 1,04, so the
    // distance between the two is what gets compared with the tolerance.
    QTest::addColumn<QString>("gauges");
    QTest::addColumn<QString>("holdReading"); // F1 of the first row of step 1
    QTest::addColumn<std::optional<double>>("tolerance");
    QTest::addColumn<QString>("unsettled");

    // An empty optional means that no tolerance was typed, in which case the gauge's resolution is
    // used. It is a different thing from a typed tolerance of 0, which has a row below.
    const std::optional<double> resolution;
    // The hold goes 1,03 -> 1,04 net: 0,01 apart, which is not exactly 0,01 in binary.
    QTest::newRow("one resolution apart") << kThree << "1,03" << resolution << "";
    // 1,02 to 1,04 is 0,02 mm, twice the 0,01 resolution, so step 1 is listed as unsettled.
    QTest::newRow("two resolutions apart") << kThree << "1,02" << resolution << "1";
    // The same 0,02 mm is accepted once 0,05 is typed, so the typed value replaces the resolution.
    QTest::newRow("typed tolerance") << kThree << "1,02" << std::optional<double>(0.05) << "";
    // A tolerance of 0 is a valid setting and asks for two equal readings. Were it taken as "not
    // typed", this row could not show the difference, but it does show that equal readings meet
    // it.
    QTest::newRow("tolerance 0, same reading") << kThree << "1,04" << std::optional(0.0) << "";
    // With a resolution of 0,001 mm the same move from 1,03 to 1,04 is ten divisions. The
    // tolerance comes from the midspan gauge's own resolution, so the supports, which are left
    // without one here, do not loosen it.
    QTest::newRow("finer midspan gauge")
        << QStringLiteral("F1:mezzeria:0,001 A1:appoggio A2:appoggio") << "1,03" << resolution
        << "1";
}

void TestLoadTestAnalysis::settling()
{
    QFETCH(QString, gauges);
    QFETCH(QString, holdReading);
    QFETCH(std::optional<double>, tolerance);
    QFETCH(QString, unsettled);

    // The supports read 0,00 throughout step 1, so F1's net movement there is its own. The steps
    // at the largest load and at the residual repeat their readings exactly: they are settled, and
    // whatever the rows show comes from step 1.
    LoadTest test = loadtest::make(
        gauges, {"0;carico;0;0,00;0,00;0,00", "1;carico;200;" + holdReading + ";0,00;0,00",
                 "1;carico;200;1,04;0,00;0,00", "2;carico;400;2,15;0,04;0,06",
                 "2;carico;400;2,15;0,04;0,06", "3;scarico;0;0,25;0,01;0,01",
                 "3;scarico;0;0,25;0,01;0,01"});
    LoadTestSettings settings = test.settings();
    settings.settlingTolerance = tolerance;
    QVERIFY(test.setSettings(settings).ok());
    const LoadTestAnalysis analysis = judged(test, 4.06, 400);
    // The expected text serves twice: as the list of steps, and as a flag for the state, since an
    // empty list means that step 1 settled.
    QCOMPARE(stepListText(analysis.unsettledSteps()), unsettled);
    // F1 is the sole midspan gauge, so it is first among the results; the supports are subtracted
    // from it and have no result of their own.
    const LoadTestAnalysis::GaugeResult &f1 = analysis.gauges().front();
    QCOMPARE(f1.steps[1].settling, unsettled.isEmpty() ? LoadTestAnalysis::Settling::Settled
                                                       : LoadTestAnalysis::Settling::Unsettled);
    QCOMPARE(analysis.warnings(),
             unsettled.isEmpty() ? QStringList()
                                 : QStringList{QStringLiteral("F1: gradino 1 non stabilizzato")});
    // Holds for the unsettled rows too. Step 1 is neither the maximum nor the residual, so its
    // movement gives a warning and leaves the verdict alone.
    QCOMPARE(analysis.outcome(), LoadTestAnalysis::Outcome::Passed);
}

// verifica names the midspan gauge with the largest f_max; on a tie the reference gauge, then
// the first in the table. The reference gauge draws the diagram.
void TestLoadTestAnalysis::referenceGauge_data()
{
    // The gauge name as stored in the settings, which may be empty, spelt in other letters or no
    // longer match the table.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("f2Reading"); // at the largest load
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("governing");
    QTest::addColumn<QString>("maxDeflection");

    // Two different gauges can have the two roles: F1 is the reference by default, being the first
    // at midspan, while F2 governs with 3,00 against 2,00.
    QTest::newRow("default reference, F2 larger") << QString() << "3,00"
                                                  << "F1"
                                                  << "F2"
                                                  << "3,00";
    QTest::newRow("chosen reference, F2 larger") << QStringLiteral("F2") << "3,00"
                                                 << "F2"
                                                 << "F2"
                                                 << "3,00";
    // F2 ties with F1 at 2,00 and wins as the reference. The stored name is matched whatever its
    // case, and the name reported is spelt as in the table.
    QTest::newRow("chosen, in small letters") << QStringLiteral("f2") << "2,00"
                                              << "F2"
                                              << "F2"
                                              << "2,00";
    QTest::newRow("tie: the first in the table") << QString() << "2,00"
                                                 << "F1"
                                                 << "F1"
                                                 << "2,00";
    // The reverse split: F2 is chosen for the diagram but reads 1,50, so F1 governs with 2,00.
    // Choosing a reference cannot hide a gauge that reads more.
    QTest::newRow("F1 larger") << QStringLiteral("F2") << "1,50"
                               << "F2"
                               << "F1"
                               << "2,00";
    // A stored name that is not in the table falls back to the default and is not an error, so
    // removing a gauge leaves the test usable.
    QTest::newRow("chosen one removed") << QStringLiteral("F9") << "1,50"
                                        << "F1"
                                        << "F1"
                                        << "2,00";
    // A1 is in the table, but a support cannot be the reference, so the default F1 is used.
    QTest::newRow("chosen one not at midspan") << QStringLiteral("A1") << "3,00"
                                               << "F1"
                                               << "F2"
                                               << "3,00";
}

void TestLoadTestAnalysis::referenceGauge()
{
    QFETCH(QString, stored);
    QFETCH(QString, f2Reading);
    QFETCH(QString, reference);
    QFETCH(QString, governing);
    QFETCH(QString, maxDeflection);

    // The support is put first so that "the first in the table" has to mean the first at midspan.
    // It reads 0,00 throughout, so the net deflections equal the readings.
    LoadTest test = loadtest::make(QStringLiteral("A1:appoggio F1:mezzeria F2:mezzeria"),
                                   {"0;carico;0;0,00;0,00;0,00", "1;carico;200;0,00;1,00;1,00",
                                    "2;carico;400;0,00;2,00;" + f2Reading,
                                    "2;carico;400;0,00;2,00;" + f2Reading,
                                    "3;scarico;0;0,00;0,20;0,20", "3;scarico;0;0,00;0,20;0,20"});
    LoadTestSettings settings;
    settings.referenceGauge = stored;
    QVERIFY(test.setSettings(settings).ok());
    const LoadTestAnalysis analysis = judged(test, 4.0, 400);
    const QStringList lines = values(verificaLines(analysis));
    QCOMPARE(analysis.referenceName(), reference);
    QCOMPARE(lines.value(0), governing);
    QCOMPARE(lines.value(1), maxDeflection);
    // Both midspan gauges are judged whichever one is the reference, and the support is not in the
    // list.
    QCOMPARE(lines.value(17), QStringLiteral("F1, F2"));
    // The loading series is the reference gauge's, and its last point lies at the largest load.
    // For F1 that is 2,00 mm; for F2 it is the reading of this row, parsed with its decimal comma.
    // With the reference F2 and the governing F1, this is what tells the two apart.
    QCOMPARE(analysis.loadingSeries().back().x(),
             reference == QLatin1String("F1") ? 2.0 : readDecimal(f2Reading).value_or(0));
}

void TestLoadTestAnalysis::typedCalculatedDeflection()
{
    // Both elastic deflections of the example, 1,79 mm for F1 and 1,64 for F2, pass against the
    // job's 2,91 and exceed the 1,5 typed here. The verdict must therefore name both gauges, not
    // just the governing one.
    const LoadTestAnalysis analysis = judged(loadtest::soundExample(), 1.5);
    QCOMPARE(analysis.calculatedDeflection(), std::optional<double>(1.5));
    QVERIFY(analysis.calculatedTyped());
    QCOMPARE(analysis.elasticCheck(), std::optional<bool>(false));
    QCOMPARE(analysis.outcomeText(),
             QStringLiteral("PROVA NON SUPERATA: F1: freccia elastica; F2: freccia elastica"));
}

// The calculated deflection is the job's beam under the load applied: n·(P/100)·L⁴/(384·E·J)
// cm. Under the whole load of the example job, 612 kg/m², it is the job's own 4,06 mm (cut to
// hundredths); under the 438 kg/m² the gauges see, 2,906 mm.
void TestLoadTestAnalysis::calculatedForTheLoadApplied_data()
{
    QTest::addColumn<double>("load");
    QTest::addColumn<double>("millimetres");
    // 3·6,12·500⁴ / (384·200000·36800) = 0,40602 cm, that is 4,0602 mm.
    QTest::newRow("whole load of the job") << 612.0 << 4.0602;
    QTest::newRow("test load") << 438.0 << 2.9058;
    // The beam is linear in the load, so half of 438 gives half of 2,9058.
    QTest::newRow("half of it") << 219.0 << 1.4529;
    // No load gives a deflection of 0, which is a value. An empty optional is for a job that
    // cannot give a deflection at all.
    QTest::newRow("no load") << 0.0 << 0.0;
}

void TestLoadTestAnalysis::calculatedForTheLoadApplied()
{
    QFETCH(double, load);
    QFETCH(double, millimetres);
    const LoadTestJob job = ExampleJobs::firstTestJob();
    // The job's own figure is cut to 4,06, while deflectionAt() under the same 612 kg/m² must give
    // 4,0602. Scaling the cut figure down to a smaller load would carry its rounding along.
    QCOMPARE(job.theoreticalDeflection, 4.06);
    QCOMPARE(job.theoreticalLoad, 612.0);
    const std::optional<double> f = job.deflectionAt(load);
    QVERIFY(f);
    // Half a unit of the fourth decimal, the precision to which the expected values are written.
    QVERIFY2(std::abs(*f - millimetres) < 5e-5, qPrintable(QString::number(*f, 'f', 6)));
}

// A job whose restraint or section gives no deflection, and no value typed: nothing to compare
// the elastic deflection with.
void TestLoadTestAnalysis::noCalculatedDeflectionFromTheJob()
{
    LoadTestJob job = ExampleJobs::firstTestJob();
    // A coefficient of 0 would make the formula give 0 mm. It has to mean "no value" instead, so
    // the reason is "non disponibile" and not the "non maggiore di 0" used for a typed 0.
    job.deflectionCoefficient = 0;
    const LoadTestAnalysis analysis(loadtest::soundExample(), job);
    QVERIFY(!analysis.calculatedDeflection());
    QCOMPARE(analysis.outcomeText(),
             QStringLiteral("VERIFICA INCOMPLETA: freccia calcolata non disponibile"));
    // The inertia is in the denominator, so 0 there would be a division by zero. The coefficient
    // is put back to 3 so that this part depends on the inertia alone.
    job.inertia = 0;
    job.deflectionCoefficient = 3;
    QCOMPARE(LoadTestAnalysis(loadtest::soundExample(), job).outcomeText(),
             QStringLiteral("VERIFICA INCOMPLETA: freccia calcolata non disponibile"));
}

// The example of a sound test, worked by hand: zero at 08:20, the witness taken off every
// gauge, the supports' mean off the midspan ones.
void TestLoadTestAnalysis::soundExample()
{
    // Built without judged(), so the example's own settings are used as they are.
    const LoadTestAnalysis a(loadtest::soundExample(), ExampleJobs::firstTestJob());
    // The one place where all twenty lines are compared. The last ones say: largest load 438, test
    // load 438, maximum at step 2, residual at step 4, F1 and F2 judged, residual met in cycle 1,
    // no warnings. The ratios follow from the rounded figures too: 0,30 / 2,09 = 14,4 %.
    QCOMPARE(values(verificaLines(a)),
             (QStringList{"F1", "2,09",   "0,30", "1,79", "2,91",           "14,4", "3,3", "22,6",
                          "sì", "sì",     "sì",   "",     "PROVA SUPERATA", "438",  "438", "2",
                          "4",  "F1, F2", "1",    ""}));
    // Two results for a table that also has supports and a witness: those correct the midspan
    // gauges and are not judged.
    QCOMPARE(a.gauges().size(), 2);
    // F2 does not appear in the printed figures, because F1 reads more and governs. Its own
    // figures are checked here: 0,29 / 1,93 = 15,0 % and 1,93 - 0,29 = 1,64.
    const LoadTestAnalysis::GaugeResult &f2 = a.gauges()[1];
    QCOMPARE(f2.name, QStringLiteral("F2"));
    QCOMPARE(deflectionText(f2.maxDeflection), QStringLiteral("1,93"));
    QCOMPARE(deflectionText(f2.residualDeflection), QStringLiteral("0,29"));
    QCOMPARE(percentText(f2.residualRatio), QStringLiteral("15,0"));
    QCOMPARE(deflectionText(f2.elasticDeflection), QStringLiteral("1,64"));
    QCOMPARE(percentText(f2.linearityIndex), QStringLiteral("3,6"));
    // F1 by step: 1,01 after 1,00; 2,09 after 2,05 and 2,08; 1,34; 0,30 after 0,31.
    const QList<double> f1{0, 1.01, 2.09, 1.34, 0.30};
    for (qsizetype k = 0; k < f1.size(); ++k)
        QVERIFY(std::abs(*a.gauges()[0].steps[k].deflection - f1[k]) < 1e-9);
    // previous is the net reading just before the last one of the same step, the pair that the
    // settling compares. At step 2, which has three readings, it is the second, 2,08, not the
    // first, 2,05.
    QCOMPARE(a.gauges()[0].steps[1].previous.has_value(), true);
    QVERIFY(std::abs(*a.gauges()[0].steps[2].previous - 2.08) < 1e-9);
    // An index into the steps, not a step number: the index of linearity is referred to the first
    // loading step.
    QCOMPARE(a.gauges()[0].linearityReference, std::optional<qsizetype>(1));
    // Holds: 20 minutes at step 1, 40 at the largest load, 20 at the residual.
    QCOMPARE(a.steps()[2].holdMinutes, std::optional<double>(40));
    QCOMPARE(a.steps()[2].firstTime, QStringLiteral("09:20"));
    QCOMPARE(a.steps()[2].lastTime, QStringLiteral("10:00"));
    // A step read once has no second time to measure a hold to, so it has no duration rather than
    // one of 0 minutes.
    QCOMPARE(a.steps()[3].holdMinutes, std::nullopt);
    QCOMPARE(a.settledStepNumbers(), (QList<int>{1, 2, 4}));
    // Step 3 has a single reading, so it is not shown to be settled and is listed here, while the
    // printed line of unsettled steps stays empty and no warning is given. The two lists answer
    // different questions.
    QCOMPARE(a.unsettledStepNumbers(), (QList<int>{3}));
    QCOMPARE(a.theoreticalDeflection(), 4.06);
}

void TestLoadTestAnalysis::holds_data()
{
    QTest::addColumn<QStringList>("times"); // of the eight rows
    QTest::addColumn<double>("minimumHold");
    QTest::addColumn<std::optional<double>>("holdAtMaximum"); // minutes
    QTest::addColumn<QString>("esito");

    using M = std::optional<double>;
    // Two times for each of the four steps. The fifth and sixth belong to the largest load: 10:00
    // to 13:00 is a hold of 180 minutes.
    const QStringList day = {"08:00", "08:20", "09:00", "09:30",
                             "10:00", "13:00", "14:00", "14:30"};
    // A minimum hold of 0 turns the check off. The minimum is in hours while the hold found is in
    // minutes, hence 3.0 and 180 in the next row.
    QTest::newRow("not checked") << day << 0.0 << M(180) << kPassed;
    // 180 minutes are exactly the 3 hours asked for, and that is enough.
    QTest::newRow("held long enough") << day << 3.0 << M(180) << kPassed;
    QTest::newRow("too short")
        << day << 24.0 << M(180)
        << "VERIFICA INCOMPLETA: tenuta al carico massimo di 3 h inferiore alla durata minima di "
           "24 h";
    // Read through the night: the dated row carries its date to the rows after it.
    QTest::newRow("over midnight with dates") << QStringList{"12/03/2003 20:00",
                                                             "20:20",
                                                             "21:00",
                                                             "21:30",
                                                             "22:00",
                                                             "13/03/2003 22:00",
                                                             "23:00",
                                                             "2003-03-13 23:30:00"}
                                              << 24.0 << M(24 * 60) << kPassed;
    // 22:00 is followed by 06:00 with no date. The hold is not assumed to run into the next day:
    // the row is named and the date asked for, even though no minimum duration was set.
    QTest::newRow("over midnight without the date")
        << QStringList{"20:00", "20:20", "21:00", "21:30", "22:00", "06:00", "07:00", "07:30"}
        << 0.0 << M() // the hold's end reads before its start
        << "VERIFICA INCOMPLETA: l'ora della riga 6 (06:00) è precedente a quella di una riga "
           "prima: scrivere la data (gg/mm/aaaa hh:mm)";
    // The other steps have their times, but the hold at the largest load cannot be measured. With
    // a minimum set, a missing duration leaves the verdict incomplete; it is not taken as met.
    QTest::newRow("no times at the maximum")
        << QStringList{"08:00", "08:20", "09:00", "09:30", "", "", "14:00", "14:30"} << 1.0 << M()
        << "VERIFICA INCOMPLETA: mancano le ore delle letture al carico massimo: la durata della "
           "tenuta non è dimostrata";
}

void TestLoadTestAnalysis::holds()
{
    QFETCH(QStringList, times);
    QFETCH(double, minimumHold);
    QFETCH(std::optional<double>, holdAtMaximum);
    QFETCH(QString, esito);

    // Each line is put together as step, phase, load, time, temperature and reading, the column
    // order of makeTimed(). The temperature stays at 15 so that it cannot cause a warning.
    const QStringList rows = {"0;carico;0",   "0;carico;0",   "1;carico;200", "1;carico;200",
                              "2;carico;400", "2;carico;400", "3;scarico;0",  "3;scarico;0"};
    const QStringList f1 = {"0,00", "0,00", "1,00", "1,00", "2,00", "2,00", "0,20", "0,20"};
    QStringList lines;
    // Rows, times and readings are indexed together, so each data row has to give eight times,
    // with an empty string where one is missing.
    for (qsizetype i = 0; i < rows.size(); ++i)
        lines << rows[i] + QLatin1Char(';') + times[i] + QStringLiteral(";15;") + f1[i];
    LoadTest test = loadtest::makeTimed(kF1, lines);
    LoadTestSettings settings;
    settings.minimumHold = minimumHold;
    QVERIFY(test.setSettings(settings).ok());
    const LoadTestAnalysis analysis = judged(test, 4.0, 400);
    // An expected hold left empty means that the duration is not compared; in those rows the
    // verdict alone is checked.
    if (holdAtMaximum)
        QCOMPARE(analysis.steps()[2].holdMinutes, holdAtMaximum);
    QCOMPARE(analysis.outcomeText(), esito);
}

// Temperatures that wander more than the span set, with nothing to read the frame's drift:
// a warning in the window and the report, not a verdict.
void TestLoadTestAnalysis::temperatureWarning_data()
{
    QTest::addColumn<QString>("gauges");
    QTest::addColumn<QString>("lastTemperature");
    QTest::addColumn<QStringList>("warnings");

    const QString witness = QStringLiteral("F1:mezzeria T1:testimone");
    // From 15 to 18 is a span of exactly 3 °C, which is still accepted.
    QTest::newRow("within 3 °C") << kF1 << "18" << QStringList();
    // 18,5 - 15 = 3,5 °C. The span is taken over the whole test, between its lowest and highest
    // temperature; from one row to the next the change is at most 1 °C.
    QTest::newRow("over 3 °C") << kF1 << "18,5"
                               << QStringList{"le temperature variano di 3,5 °C (oltre 3 °C) e "
                                              "non c'è un comparatore testimone"};
    // The same span gives no warning when a witness gauge is there to take the frame's drift off
    // the others.
    QTest::newRow("over 3 °C with a witness") << witness << "18,5" << QStringList();
}

void TestLoadTestAnalysis::temperatureWarning()
{
    QFETCH(QString, gauges);
    QFETCH(QString, lastTemperature);
    QFETCH(QStringList, warnings);
    const bool withWitness = gauges.contains(QStringLiteral("testimone"));
    // A row needs one reading per gauge, so the witness adds a column. It reads 0,00 throughout,
    // which leaves F1's deflections the same in all the cases.
    const QString w = withWitness ? QStringLiteral(";0,00") : QString();
    const LoadTest test = loadtest::makeTimed(
        gauges,
        {"0;carico;0;08:00;15;0,00" + w, "0;carico;0;08:10;15;0,00" + w,
         "1;carico;200;08:30;16;1,00" + w, "1;carico;200;08:40;16;1,00" + w,
         "2;carico;400;09:00;17;2,00" + w, "2;carico;400;09:20;17;2,00" + w,
         "3;scarico;0;09:40;17,5;0,20" + w, "3;scarico;0;10:00;" + lastTemperature + ";0,20" + w});
    const LoadTestAnalysis analysis = judged(test, 4.0, 400);
    QCOMPARE(analysis.warnings(), warnings);
    // Holds for the row with the warning too: the temperatures do not change the verdict.
    QCOMPARE(analysis.outcome(), LoadTestAnalysis::Outcome::Passed);
}

void TestLoadTestAnalysis::diagramSeries()
{
    const LoadTestAnalysis example = judged(loadtest::workedExample(), kFromJob, 400);
    // The point at the largest load closes the loading series and opens the unloading one, so the
    // two branches meet in the diagram. The same rule joins the later cycles below.
    QVERIFY(samePoints(example.loadingSeries(), points({{0, 0}, {1.02, 200}, {2.10, 400}})));
    QVERIFY(samePoints(example.unloadingSeries(), points({{2.10, 400}, {1.32, 200}, {0.24, 0}})));
    QVERIFY(example.laterCycles().isEmpty());
    // The slope of the job's beam: f_calc(400) = 2,654 mm.
    const std::optional<QLineF> line = example.calculatedLine();
    QVERIFY(line);
    // The line ends at the largest load applied. The deflection there is 3·4·500⁴·10 /
    // (384·200000·36800) = 2,6537 mm.
    QCOMPARE(line->p2().y(), 400.0);
    QVERIFY(std::abs(line->p2().x() - 2.6537) < 1e-4);

    // Two later cycles, each starting where the one before ended; a typed value is drawn at
    // the first cycle's maximum.
    const LoadTestAnalysis cycles =
        judged(loadtest::make(kF1, {"0;carico;0;0,00", "1;carico;200;1,00", "2;scarico;0;0,10",
                                    "3;carico;300;1,60", "4;scarico;0;0,20", "5;carico;300;1,70",
                                    "6;scarico;100;0,60"}),
               2.0, 200);
    // The first cycle ends at the first return to 0, so its maximum is 200 even though the later
    // cycles reach 300.
    QVERIFY(samePoints(cycles.loadingSeries(), points({{0, 0}, {1, 200}})));
    QVERIFY(samePoints(cycles.unloadingSeries(), points({{1, 200}, {0.1, 0}})));
    QCOMPARE(cycles.laterCycles().size(), 2);
    QVERIFY(samePoints(cycles.laterCycles()[0], points({{0.1, 0}, {1.6, 300}, {0.2, 0}})));
    QVERIFY(samePoints(cycles.laterCycles()[1], points({{0.2, 0}, {1.7, 300}, {0.6, 100}})));
    // The 2,0 mm typed is placed at 200 kg/m², the first cycle's maximum, not at the 300 reached
    // later, which would give a stiffer line.
    QCOMPARE(cycles.calculatedLine(), std::optional<QLineF>(QLineF(0, 0, 2.0, 200)));
    QCOMPARE(cycles.cycles().size(), 3);
    // The second cycle gets back to load 0 and so has an end step. The third stops at 100 and has
    // none, though it is still counted and drawn.
    QVERIFY(cycles.cycles()[1].endStep);
    QVERIFY(!cycles.cycles()[2].endStep);

    // A rise before load 0: what follows it is drawn as a later cycle.
    const LoadTestAnalysis rise =
        judged(loadtest::make(kF1, {"0;carico;0;0,00", "1;carico;200;1,00", "2;scarico;100;0,60",
                                    "3;carico;300;1,50"}),
               2.0, 200);
    // The load goes from 100 up to 300, which ends the first cycle there: its unloading stops at
    // 100 and 300 does not become its maximum.
    QVERIFY(samePoints(rise.unloadingSeries(), points({{1, 200}, {0.6, 100}})));
    QCOMPARE(rise.laterCycles().size(), 1);
    QVERIFY(samePoints(rise.laterCycles()[0], points({{0.6, 100}, {1.5, 300}})));

    // Each midspan gauge has its own series.
    const LoadTestAnalysis two(loadtest::soundExample(), ExampleJobs::firstTestJob());
    // The steps up to the maximum are 0, 1 and 2, one point each. Repeated readings within a step
    // do not add points.
    QCOMPARE(two.gauges()[1].loadingSeries.size(), 3);
    QVERIFY(std::abs(two.gauges()[1].loadingSeries.back().x() - 1.93) < 1e-9);
}

// Before anything is read, the line already runs to the planned maximum load.
void TestLoadTestAnalysis::calculatedLineOfAPlannedTest()
{
    // No rows are given. planSteps() fills in the loads without readings, so the line can get its
    // end from the plan alone.
    LoadTest test = loadtest::make(kThree, {});
    QVERIFY(test.planSteps(438, 4).ok());
    const LoadTestAnalysis planned(test, ExampleJobs::firstTestJob());
    const std::optional<QLineF> line = planned.calculatedLine();
    QVERIFY(line);
    QCOMPARE(line->p2().y(), 438.0);
    // The job's deflection under 438 kg/m², the same figure as in calculatedForTheLoadApplied().
    QVERIFY(std::abs(line->p2().x() - 2.9058) < 1e-4);
    QVERIFY(planned.loadingSeries().isEmpty() || planned.loadingSeries().size() == 0);
    QCOMPARE(planned.outcome(), LoadTestAnalysis::Outcome::Incomplete);
    // The modulus is in the denominator of the deflection. With 0 there must be no line at all,
    // not one that runs to infinity.
    LoadTestJob flat = ExampleJobs::firstTestJob();
    flat.elasticModulus = 0;
    QVERIFY(!LoadTestAnalysis(test, flat).calculatedLine());
}

// RIPORTA takes the governing gauge's f_max and its f at the end of the step at P_max.
void TestLoadTestAnalysis::riporta_data()
{
    QTest::addColumn<QString>("gauges");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<std::optional<double>>("largest");
    QTest::addColumn<std::optional<double>>("atMaxLoad");

    using D = std::optional<double>;
    QTest::newRow("creep during the hold") << kF1
                                           << QStringList{"0;carico;0;0,00", "1;carico;400;2,08",
                                                          "1;carico;400;2,10", "2;scarico;0;0,24"}
                                           << D(2.10) << D(2.10);
    // The expected value is 2,10, although 2,12 was read earlier in the same step: the largest
    // deflection is taken among the values at the end of the steps, not among all the readings.
    QTest::newRow("recovering during the hold: the end of it")
        << kF1
        << QStringList{"0;carico;0;0,00", "1;carico;400;2,12", "1;carico;400;2,10",
                       "2;scarico;0;0,24"}
        << D(2.10) << D(2.10);
    // The second cycle reaches 2,50 mm under the same load, but the value carried over is the
    // first cycle's 2,00.
    QTest::newRow("second cycle not counted")
        << kF1
        << QStringList{"0;carico;0;0,00", "1;carico;400;2,00", "2;scarico;0;0,20",
                       "3;carico;400;2,50", "4;scarico;0;0,30"}
        << D(2.00) << D(2.00);
    // Each step is read once here, which would leave a verdict incomplete. The two deflections are
    // given all the same: they do not wait for the settling to be shown.
    QTest::newRow("the gauge that reads most")
        << QStringLiteral("F1:mezzeria F2:mezzeria")
        << QStringList{"0;carico;0;0,00;0,00", "1;carico;400;2,00;2,30", "2;scarico;0;0,20;0,20"}
        << D(2.30) << D(2.30);
    // No unloading is needed either: the largest load so far counts as P_max.
    QTest::newRow("still loading")
        << kF1 << QStringList{"0;carico;0;0,00", "1;carico;200;1,00", "2;carico;400;2,00"}
        << D(2.00) << D(2.00);
    // The reading at load 0 is the zero, not a result, so there must be no value instead of a
    // deflection of 0.
    QTest::newRow("nothing under load") << kF1 << QStringList{"0;carico;0;0,00"} << D() << D();
    QTest::newRow("nothing read") << kF1 << QStringList{"0;carico;0;"} << D() << D();
}

void TestLoadTestAnalysis::riporta()
{
    QFETCH(QString, gauges);
    QFETCH(QStringList, rows);
    QFETCH(std::optional<double>, largest);
    QFETCH(std::optional<double>, atMaxLoad);
    const LoadTestAnalysis analysis = judged(loadtest::make(gauges, rows), 4.0, 400);
    QCOMPARE(analysis.largestDeflection(), largest);
    QCOMPARE(analysis.finalDeflectionAtMaxLoad(), atMaxLoad);
}

void TestLoadTestAnalysis::sameTextUnderEveryLocale_data()
{
    QTest::addColumn<QByteArray>("locale");
    // C and en_US write decimals with a point, it_IT and de_DE with a comma, so both conventions
    // are tried for reading the rows as well as for printing the figures.
    for (const char *name : {"C.UTF-8", "it_IT.UTF-8", "de_DE.UTF-8", "en_US.UTF-8"})
        QTest::newRow(name) << QByteArray(name);
}

void TestLoadTestAnalysis::sameTextUnderEveryLocale()
{
    QFETCH(QByteArray, locale);
    // Builds the example and its analysis afresh at each call. The second call therefore also
    // parses the readings and times under the changed locale, instead of just printing figures
    // worked out earlier.
    const auto lines = [] {
        return verificaLines(
                   LoadTestAnalysis(loadtest::soundExample(), ExampleJobs::firstTestJob()))
            .join(QLatin1Char('\n'));
    };
    // Taken before the locale is changed, as the text to compare with.
    const QString before = lines();
    QString under;
    {
        const LocaleScope scope(locale.constData());
        // A locale the system does not have fails the test. Going on would compare the text with
        // itself under an unchanged locale and pass without testing anything.
        if (!scope.ok())
            QFAIL(qPrintable(QStringLiteral("locale %1 not generated").arg(locale)));
        under = lines();
    }
    QCOMPARE(under, before);
    // The comma is fixed by the output format and must be there under en_US too. Comparing the two
    // texts would not notice a decimal point that was wrong in both.
    QVERIFY(under.contains(QStringLiteral("f_max\t2,09\n")));
    QVERIFY(under.contains(QStringLiteral("f_calcolata\t2,91\n")));
    // The dated first row and the times after it read alike under every locale.
    QCOMPARE(LoadTestAnalysis(loadtest::soundExample(), ExampleJobs::firstTestJob())
                 .steps()[2]
                 .holdMinutes,
             std::optional<double>(40));
}

// The main function uses QCoreApplication, so the tests run without a display. The moc file is
// included after it because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestLoadTestAnalysis)
#include "tst_loadtestanalysis.moc"
