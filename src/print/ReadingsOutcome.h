#pragma once

#include "ArchiveRecord.h"
#include "core/Esito.h"

#include <QList>
#include <QMap>
#include <QString>

class LoadTest;
class LoadTestAnalysis;

// The outcome of a job's load test as every document sees it: {{esito_prova}}, the outcome text
// of the checks of its readings ("PROVA SUPERATA", ...), empty for a job without readings, and
// the flag {{#ha_letture}} for a sentence that only a job with readings has. It travels with
// the record under its name, which no archive column has: put there from the readings in
// memory, or read from the archive with the record. A record whose readings could not be read
// keeps the reason instead, and a template that shows the outcome is refused with it; one that
// does not still prints.
class ReadingsOutcome
{
public:
    static QString outcomeName() { return QStringLiteral("esito_prova"); }
    static QString flagName() { return QStringLiteral("ha_letture"); }

    // The outcome of the readings under the record's job; empty without readings.
    static QString of(const ArchiveRecord &record, const LoadTest &readings);
    // The record with the outcome of these readings in it.
    static void attach(ArchiveRecord &record, const LoadTest &readings);
    // The same from their analysis already made, for readings that make a report.
    static void attach(ArchiveRecord &record, const LoadTestAnalysis &analysis);
    // Each record with the outcome of the readings the archive holds for it.
    static void attachFromArchive(const QString &archive, QList<ArchiveRecord> &records);

    // What a template sees: the outcome text and the flag.
    static QString text(const ArchiveRecord &record);
    static bool hasReadings(const ArchiveRecord &record);
    // Refused, with the reason, when the record's readings could not be read.
    static Esito readable(const ArchiveRecord &record);
};
