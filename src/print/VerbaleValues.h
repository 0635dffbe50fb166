#pragma once

#include "core/LoadTestJob.h"

#include "ArchiveRecord.h"
#include "TemplateData.h"

#include <QString>

class LoadTest;
class LoadTestAnalysis;

// What the test report (verbale.rpt) sees of a load test beside its job's record: the gauges, a
// row for each reading row with one cell per gauge and the net deflection of every midspan
// gauge, the steps with those deflections, f_calc at their load, their hold and settling, every
// midspan gauge's figures and checks, every cycle, the loads and both calculated deflections
// with the load each is for, the sentence on holding the steps as the readings show it, and
// the governing gauge's checks with their figures, limits and results, the warnings, the
// causes of an incomplete verdict and the failed checks. Figures are those of
// `provasta-archivio verifica` (LoadTestReport's texts); readings show their gauge's decimals;
// a value not read or not computable prints as a dash or "n.c.", never as an empty place.
class VerbaleValues
{
public:
    // "–": a reading, a time or a temperature not taken.
    static QString notRead() { return QStringLiteral("\u2013"); }
    // "n.c.": a figure that cannot be computed (a row without the reference reading).
    static QString notComputed() { return QStringLiteral("n.c."); }

    static TemplateData of(const ArchiveRecord &record, const LoadTest &test,
                           const LoadTestAnalysis &analysis);

    // What the checks take from the job of the record.
    static LoadTestJob jobOf(const ArchiveRecord &record);

    // A load in kg/m² as typed: "200", "437,5"; at most 2 decimals.
    static QString loadText(double load);
    // A reading in mm with at least the gauge's decimals: 0,5 with resolution 0,01 is "0,50".
    static QString readingText(double millimetres, int decimals);
};
