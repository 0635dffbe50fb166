#pragma once

#include "LoadTest.h"
#include "LoadTestJob.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

// The checks of a load test, computed from its readings: the net deflection of every row for
// every midspan gauge, the load steps and their settling, the cycles, the figures of the
// standard for each midspan gauge and the outcome. Built once from a LoadTest and its job; every
// figure is unrounded (only printing rounds). A figure that cannot be computed is empty.
//
// Zero: the rows at the start with step 0 and load 0 are step 0; each gauge's zero is its last
// reading there. d of a gauge in a row = its reading - its zero, less the mean d of the witness
// gauges read in that row. Net deflection f of a midspan gauge = its d - the mean d of the
// support gauges read in that row. A step is a run of consecutive rows with the same step
// number, and its load is its last row's; a gauge's value at a step is its last row there with
// an f. The cycles follow the loads of every step, read or not: the first one's loading branch
// runs from step 0 while the load does not fall, its last step m holds P_max; the unloading
// branch runs from m while the load does not rise and ends at the first step e at load 0 (the
// residual step). Each later cycle rises from the last step at load 0 before it and falls back
// to load 0.
class LoadTestAnalysis
{
public:
    // Added to the settling tolerance for the noise of decimal readings in binary.
    static constexpr double settlingNoise = 0.0005;
    // The reference step of the linearity index reads at least this many divisions.
    static constexpr int linearityDivisions = 10;

    enum class Outcome
    {
        Passed,    // "PROVA SUPERATA"
        Failed,    // "PROVA NON SUPERATA"
        Incomplete // "VERIFICA INCOMPLETA"
    };
    enum class Settling
    {
        NotJudged, // fewer than two rows with an f
        Settled,
        Unsettled
    };
    enum class Branch
    {
        Zero,      // step 0: the zero of the gauges
        Loading,   // the first cycle up to m
        Unloading, // the first cycle after m, down to e
        Later      // after the first cycle (or after a rise that left it incomplete)
    };

    // A load step, the same for every gauge.
    struct Step
    {
        int number = 0;         // the step number as typed
        qsizetype firstRow = 0; // the run of rows, indexes into LoadTest::rows()
        qsizetype lastRow = 0;
        double load = 0; // of the last row, kg/m²
        Branch branch = Branch::Later;
        int cycle = 0; // 1, 2, ... for the steps of a cycle; 0 for step 0 and the rest
        // The time from its first to its last row with a time, minutes; empty without two.
        std::optional<double> holdMinutes;
        QString firstTime, lastTime;      // as typed, empty without a time
        std::optional<double> calculated; // f_calc at its load, mm
    };

    // A gauge's value at a step.
    struct GaugeStep
    {
        std::optional<double> deflection; // f of the value row, mm
        std::optional<qsizetype> valueRow;
        std::optional<double> previous; // f of the row before it that has one
        int rowsRead = 0;               // rows of the step with an f
        Settling settling = Settling::NotJudged;
    };

    // A cycle, from the loads alone: indexes into steps().
    struct Cycle
    {
        int number = 1;
        qsizetype startStep = 0;
        std::optional<qsizetype> peakStep; // once a load above 0 is reached
        std::optional<qsizetype> endStep;  // the step back at load 0: the cycle is complete
        double maxLoad = 0;
    };

    // A gauge's figures over a later cycle k: f at its start, f_max,k, f_res,k and
    // ρ_k = (f_res,k - f_start,k) / (f_max,k - f_start,k).
    struct LaterCycle
    {
        int number = 2;
        std::optional<double> start, max, residual, ratio;
        // The cycle reaches the first cycle's P_max and is complete: it may meet the residual.
        bool counts = false;
        std::optional<bool> residualCheck; // ρ_k within the later cycles' limit
    };

    // The figures and checks of one midspan gauge.
    struct GaugeResult
    {
        qsizetype gauge = -1; // index into LoadTest::gauges()
        QString name;
        bool reference = false;
        double tolerance = 0; // of its settling, mm: the typed one or its resolution
        QList<std::optional<double>> rowDeflections; // f of every row
        QList<GaugeStep> steps;                      // one per steps()

        std::optional<double> maxDeflection;      // f_max: its value at m
        std::optional<double> residualDeflection; // f_res: its value at e
        std::optional<double> elasticDeflection;  // f_el = f_max - f_res
        std::optional<double> residualRatio;      // f_res / f_max
        std::optional<double> linearityIndex;
        std::optional<double> hysteresisRatio;
        // Indexes into steps(): the reference step of the linearity index (the first loading
        // step after step 0 whose f is at least linearityDivisions of the gauge's divisions)
        // and the step that governs it (none while no step is less stiff than the reference).
        std::optional<qsizetype> linearityReference, linearityGoverning;
        // A loading step before m read too little to be the reference.
        bool linearitySmall = false;
        // The area of the first cycle's closed polygon and the area under its loading branch
        // (mm · kg/m²).
        std::optional<double> cycleArea, areaUnderLoading;

        std::optional<bool> residualCheck, elasticCheck, linearityCheck;
        // The cycle at which the residual check was met: 1, a later cycle, or empty.
        std::optional<int> residualCycle;
        QList<LaterCycle> laterCycles;
        // The failed checks in short ("freccia elastica"), and the step numbers of the
        // unsettled steps after step 0, each once, in order of reading.
        QStringList failed;
        QList<int> unsettledSteps;

        // For the diagram, points (f mm, load kg/m²): the loading branch (from step 0 to m), the
        // unloading branch (from m to e, or as far as it goes) and each later cycle (each
        // starting at the point the previous series ended).
        QList<QPointF> loadingSeries, unloadingSeries;
        QList<QList<QPointF>> laterSeries;
    };

    LoadTestAnalysis(const LoadTest &test, const LoadTestJob &job);

    // The midspan gauges, each judged, in table order; the reference gauge's and the governing
    // gauge's indexes into them (-1 without a midspan gauge). The governing gauge has the
    // largest f_max (ties: the reference gauge, then table order).
    const QList<GaugeResult> &gauges() const { return m_gauges; }
    qsizetype referenceIndex() const { return m_referenceIndex; }
    qsizetype governingIndex() const { return m_governingIndex; }
    const GaugeResult *governing() const;
    const GaugeResult *reference() const;
    // The governing gauge's name, empty without a midspan gauge.
    QString governingName() const;
    QString referenceName() const;

    // Net deflection of each row on the reference gauge (the window's column).
    QList<std::optional<double>> rowDeflections() const;

    const QList<Step> &steps() const { return m_steps; }
    const QList<Cycle> &cycles() const { return m_cycles; }
    // Indexes into steps(): m (known once the loading branch has a load above 0; while the load
    // has not yet fallen, the last step so far) and e (once the first cycle is complete).
    std::optional<qsizetype> peakStep() const { return m_peak; }
    std::optional<qsizetype> endStep() const { return m_end; }
    bool firstCycleComplete() const { return m_end.has_value(); }
    // P_max, the load of step m, and the test load it must reach (settings, or the job's).
    std::optional<double> maxLoad() const;
    double testLoad() const { return m_testLoad; }

    // The governing gauge's figures, mm and fractions (0.114 is 11,4 %).
    std::optional<double> maxDeflection() const;
    std::optional<double> residualDeflection() const;
    std::optional<double> elasticDeflection() const;
    std::optional<double> residualRatio() const;
    std::optional<double> linearityIndex() const;
    std::optional<double> hysteresisRatio() const;
    std::optional<bool> residualCheck() const;
    std::optional<bool> elasticCheck() const;
    std::optional<bool> linearityCheck() const;

    // The deflection the elastic one is compared with: the typed one, or f_calc(P_max); empty
    // when neither is known. Whether it was typed, and the job's whole-load deflection.
    std::optional<double> calculatedDeflection() const { return m_calculated; }
    bool calculatedTyped() const { return m_calculatedTyped; }
    double theoreticalDeflection() const { return m_job.theoreticalDeflection; }
    double theoreticalLoad() const { return m_job.theoreticalLoad; }
    // f_calc at a load, from the job; empty when its geometry gives none.
    std::optional<double> calculatedAt(double load) const { return m_job.deflectionAt(load); }

    double settlingTolerance() const { return m_tolerance; }
    double residualLimit() const { return m_settings.residualLimit; }
    double linearityLimit() const { return m_settings.linearityLimit; }
    double laterCycleLimit() const { return m_settings.laterCycleLimit; }
    double minimumHold() const { return m_settings.minimumHold; }
    // The span of the readings' temperatures, °C; empty without two.
    std::optional<double> temperatureSpan() const { return m_temperatureSpan; }
    bool hasWitness() const { return m_hasWitness; }

    // The cycle at which every midspan gauge met the residual check: 1, a later one, or empty.
    std::optional<int> residualCycle() const;

    // Step numbers of the governing gauge's unsettled steps (warnings, not failed checks).
    QList<int> unsettledSteps() const;
    // The steps that settled and those that did not, on every midspan gauge; step 0 left out.
    QList<int> settledStepNumbers() const;
    QList<int> unsettledStepNumbers() const;

    Outcome outcome() const;
    // The failed checks, each gauge with its own ("F2: freccia elastica"), the causes of an
    // incomplete verdict ("primo ciclo incompleto (manca lo scarico)", ...) and the warnings,
    // in Italian.
    QStringList failedChecks() const;
    const QStringList &incompleteCauses() const { return m_causes; }
    const QStringList &warnings() const { return m_warnings; }
    // "PROVA SUPERATA" (with the later cycle that met the residual, when one did),
    // "PROVA NON SUPERATA: " + each gauge's failed checks joined by "; ", or
    // "VERIFICA INCOMPLETA: " + causes joined by "; ".
    QString outcomeText() const;

    // The reference gauge's series for the diagram.
    const QList<QPointF> &loadingSeries() const;
    const QList<QPointF> &unloadingSeries() const;
    const QList<QList<QPointF>> &laterCycles() const;
    // The calculated line from (0, 0) to (f_calc(P), P): P is P_max once the unloading has
    // begun, before that the largest load of any row (so a planned test shows its line from the
    // start); a typed calculated deflection is drawn at P_max. Empty when either is not above 0.
    std::optional<QLineF> calculatedLine() const { return m_calculatedLine; }

    // RIPORTA: the governing gauge's f_max (for frecciamax) and its f at the last row of the
    // P_max step (for frecciafine).
    std::optional<double> largestDeflection() const;
    std::optional<double> finalDeflectionAtMaxLoad() const;

private:
    void findZero(const LoadTest &test);
    void buildSteps(const LoadTest &test);
    void followCycles();
    void readTimes(const LoadTest &test);
    void judgeSupports(const LoadTest &test);
    void analyseGauges(const LoadTest &test);
    GaugeResult analyseGauge(const LoadTest &test, qsizetype gauge) const;
    void computeFigures(GaugeResult &result, double resolution) const;
    void judgeLaterCycles(GaugeResult &result) const;
    void judgeGauge(GaugeResult &result);
    QString settlingCause(const GaugeResult &result, qsizetype step, const QString &what) const;
    template <typename T>
    std::optional<T> governingFigure(std::optional<T> GaugeResult::*field) const;
    void buildSeries(GaugeResult &result) const;
    void chooseGoverning();
    void checkLoadAndHold();
    void checkTemperatures(const LoadTest &test);
    void buildCalculatedLine(const LoadTest &test);
    std::optional<double> gaugeD(const LoadTest &test, qsizetype row, qsizetype gauge) const;

    LoadTestJob m_job;
    LoadTestSettings m_settings;
    double m_tolerance = 0;
    double m_testLoad = 0;
    qsizetype m_rowCount = 0;
    bool m_hasMidspan = false;
    std::optional<double> m_calculated;
    bool m_calculatedTyped = false;

    qsizetype m_zeroRows = 0;            // rows [0, m_zeroRows) are step 0
    bool m_zeroFound = false;            // the test starts with step 0 at load 0
    QList<std::optional<double>> m_zero; // per gauge
    QList<qsizetype> m_supports, m_witnesses;
    bool m_hasWitness = false;
    QList<std::optional<double>> m_rowWitness; // mean d of the witnesses, per row

    QList<Step> m_steps;
    QList<Cycle> m_cycles;
    std::optional<qsizetype> m_peak;
    std::optional<qsizetype> m_end;
    bool m_unloadingBegun = false;
    QString m_cycleCause;

    QList<GaugeResult> m_gauges;
    qsizetype m_referenceIndex = -1;
    qsizetype m_governingIndex = -1;
    std::optional<double> m_temperatureSpan;

    QStringList m_causes;
    QStringList m_warnings;
    std::optional<QLineF> m_calculatedLine;
};
