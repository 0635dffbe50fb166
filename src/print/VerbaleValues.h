#pragma once

#include "core/LoadTestJob.h"

#include "ArchiveRecord.h"
#include "TemplateData.h"

#include <QString>

class LoadTest;
class LoadTestAnalysis;

// What the test report (verbale.rpt) sees of a load test beside its job's record: the gauges, a
// row for each reading row with one cell per gauge, the steps with their net deflection and
// settling, and each check with its figures, its limit and its result. Figures are those of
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

    // The job's theoretical deflection (frecciateor) as the archive holds it, read as reading a
    // record reads it; 0 when the record has none.
    // A number column of the record as the archive stores it; 0 when it reads as none.
    static double numberOf(const ArchiveRecord &record, const QString &name);
    // What the checks take from the job of the record.
    static LoadTestJob jobOf(const ArchiveRecord &record);

    // A load in kg/m² as typed: "200", "437,5"; at most 2 decimals.
    static QString loadText(double load);
    // A reading in mm with at least the gauge's decimals: 0,5 with resolution 0,01 is "0,50".
    static QString readingText(double millimetres, int decimals);
};
