#pragma once

#include "LoadTest.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

// The checks of a load test, computed from its readings: the net deflection of every row, the
// load steps and their settling, the first cycle, the figures of the standard and the outcome.
// Built once from a LoadTest and the job's calculated deflection; every figure is unrounded
// (only printing rounds). A figure that cannot be computed is empty.
//
// Net deflection f of a row: for each gauge d = reading - its reading in the first row; f =
// d(reference) - the mean d of the support gauges read in that row. A step is a run of
// consecutive rows with the same step number; its value is its last row that has an f.
// The first cycle follows the loads alone: the loading branch runs from the first step while
// the load does not fall, its last step m holds P_max; the unloading branch runs from m while
// the load does not rise and ends at the first step e at load 0. Later steps are shown, not
// judged.
class LoadTestAnalysis
{
public:
    // Added to the settling tolerance for the noise of decimal readings in binary.
    static constexpr double settlingNoise = 0.0005;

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
        Loading,
        Unloading,
        Later // after the first cycle (or after a rise that left it incomplete)
    };

    struct Step
    {
        int number = 0;         // the step number as typed
        qsizetype firstRow = 0; // the run of rows, indexes into LoadTest::rows()
        qsizetype lastRow = 0;
        qsizetype valueRow = 0; // the row whose f is the step's value
        double load = 0;        // of the value row, kg/m²
        double deflection = 0;  // f of the value row, mm
        Settling settling = Settling::NotJudged;
        Branch branch = Branch::Later;
    };

    // A step none of whose rows has an f: left out of everything.
    struct SkippedStep
    {
        int number = 0;
        qsizetype firstRow = 0;
        qsizetype lastRow = 0;
    };

    // jobDeflection: the job's frecciateor, used unless the settings hold a typed one.
    LoadTestAnalysis(const LoadTest &test, double jobDeflection);

    // Index of the reference gauge in the test, -1 without a midspan gauge; its name.
    qsizetype referenceGauge() const { return m_reference; }
    const QString &referenceName() const { return m_referenceName; }

    // Net deflection of each row (empty: the row has no reference reading, or the first row
    // has none); rows without one, indexes into LoadTest::rows().
    const QList<std::optional<double>> &rowDeflections() const { return m_rowDeflections; }
    const QList<qsizetype> &rowsWithoutDeflection() const { return m_rowsWithoutDeflection; }

    // The steps that have a value, in order, and the steps left out.
    const QList<Step> &steps() const { return m_steps; }
    const QList<SkippedStep> &skippedSteps() const { return m_skipped; }
    // Indexes into steps(): m (known once the loading branch has a load above 0; while the
    // load has not yet fallen, the last step so far) and e (once the first cycle is complete).
    std::optional<qsizetype> peakStep() const { return m_peak; }
    std::optional<qsizetype> endStep() const { return m_end; }
    bool firstCycleComplete() const { return m_end.has_value(); }
    // P_max, the load of step m.
    std::optional<double> maxLoad() const;

    // The figures, mm and fractions (0.114 is 11,4 %).
    std::optional<double> maxDeflection() const { return m_fMax; }      // f_max
    std::optional<double> residualDeflection() const { return m_fRes; } // f_res
    std::optional<double> elasticDeflection() const { return m_fEl; }   // f_el = f_max - f_res
    std::optional<double> residualRatio() const { return m_ratio; }     // f_res / f_max
    std::optional<double> linearityIndex() const { return m_linearity; }
    std::optional<double> hysteresisRatio() const { return m_hysteresis; }
    // What the index and the ratio are made of, for a report that shows its working: the
    // indexes into steps() of the reference step of the linearity index (the first loading step
    // after step 0 with P > 0 and f > 0) and of the step that governs it (none while no step is
    // less stiff than the reference); the area of the first cycle's closed polygon and the area
    // under its loading branch (mm · kg/m²).
    std::optional<qsizetype> linearityReferenceStep() const { return m_linearityReference; }
    std::optional<qsizetype> linearityGoverningStep() const { return m_linearityGoverning; }
    std::optional<double> cycleArea() const { return m_cycleArea; }
    std::optional<double> areaUnderLoading() const { return m_areaUnderLoading; }
    double calculatedDeflection() const { return m_calculated; }
    double settlingTolerance() const { return m_tolerance; }
    double residualLimit() const { return m_residualLimit; }
    double linearityLimit() const { return m_linearityLimit; }

    // The three checks: empty when their figure cannot be computed (the elastic one also
    // while f_max or the calculated deflection is not above 0).
    std::optional<bool> residualCheck() const { return m_residualCheck; }
    std::optional<bool> elasticCheck() const { return m_elasticCheck; }
    std::optional<bool> linearityCheck() const { return m_linearityCheck; }

    // Step numbers of the unsettled steps, each number once, in order of reading. A warning,
    // not a failed check.
    QList<int> unsettledSteps() const;

    Outcome outcome() const;
    // The failed checks ("rapporto residuo oltre il limite", ...) and the causes of an
    // incomplete verdict ("primo ciclo incompleto (manca lo scarico)", ...), in Italian.
    const QStringList &failedChecks() const { return m_failed; }
    const QStringList &incompleteCauses() const { return m_causes; }
    // "PROVA SUPERATA", "PROVA NON SUPERATA: " + failed checks joined by ", ", or
    // "VERIFICA INCOMPLETA: " + causes joined by "; ".
    QString outcomeText() const;

    // For the diagram, points (f mm, load kg/m²): the loading branch (from the first step to
    // m), the unloading branch (from m to e, or as far as it goes) and each later cycle (each
    // starting at the point the previous series ended).
    const QList<QPointF> &loadingSeries() const { return m_loadingSeries; }
    const QList<QPointF> &unloadingSeries() const { return m_unloadingSeries; }
    const QList<QList<QPointF>> &laterCycles() const { return m_laterCycles; }
    // The calculated line from (0, 0) to (calculated deflection, P): P is P_max once the
    // unloading has begun, before that the largest load of any row (so a planned test shows
    // its line from the start). Empty when either is not above 0.
    std::optional<QLineF> calculatedLine() const { return m_calculatedLine; }

    // RIPORTA: the largest f of any row of the first cycle (for frecciamax) and the f of its
    // last row at P_max (for frecciafine). The first cycle runs to e, or as far as it goes.
    std::optional<double> largestDeflection() const { return m_largest; }
    std::optional<double> finalDeflectionAtMaxLoad() const { return m_atMaxLoad; }

private:
    void computeRowDeflections(const LoadTest &test);
    void checkFirstRow(const LoadTest &test);
    void buildSteps(const LoadTest &test);
    void followFirstCycle();
    void computeFigures();
    void computeChecks();
    void buildSeries(const LoadTest &test);
    void computeRiporta(const LoadTest &test);

    qsizetype m_reference = -1;
    QString m_referenceName;
    double m_calculated = 0;
    double m_tolerance = 0;
    double m_residualLimit = 0;
    double m_linearityLimit = 0;

    QList<std::optional<double>> m_rowDeflections;
    QList<qsizetype> m_rowsWithoutDeflection;
    QList<Step> m_steps;
    QList<SkippedStep> m_skipped;
    std::optional<qsizetype> m_peak;
    std::optional<qsizetype> m_end;
    bool m_unloadingBegun = false;

    std::optional<double> m_fMax, m_fRes, m_fEl, m_ratio, m_linearity, m_hysteresis;
    std::optional<qsizetype> m_linearityReference, m_linearityGoverning;
    std::optional<double> m_cycleArea, m_areaUnderLoading;
    std::optional<bool> m_residualCheck, m_elasticCheck, m_linearityCheck;
    QStringList m_failed;
    QStringList m_causes;
    QString m_cycleCause;

    QList<QPointF> m_loadingSeries;
    QList<QPointF> m_unloadingSeries;
    QList<QList<QPointF>> m_laterCycles;
    std::optional<QLineF> m_calculatedLine;
    std::optional<double> m_largest;
    std::optional<double> m_atMaxLoad;
};
