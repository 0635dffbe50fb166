#pragma once

#include "core/LoadTestJob.h"

#include "core/Esito.h"
#include "core/LoadTest.h"

#include <QString>
#include <QStringList>

// The readings of the records of an archive file, file by file: what provasta-archivio does
// with them, and what "Leggi" brings into the job. Every write is one transaction; messages are
// Italian and name the file.
namespace ReadingsArchive {

// "The record has no readings", for the commands that need some.
QString noReadingsMessage(const QString &archive, qint64 counter);

// A new archive with the table Provasta and the readings' tables. A file that exists is
// refused; a file that could not be made whole is removed. A connection file makes them in the
// empty database it names (ArchiveFile::createOnServer).
Esito create(const QString &path);

// What a record holds for the checks of its load test.
struct RecordReadings
{
    LoadTest readings;        // empty for a record without readings
    bool hasReadings = false; // the record has gauges or rows
    double frecciateor = 0;   // the theoretical deflection of its column, mm
    LoadTestJob job;          // what the checks take from the record's job
};

// The readings of record `counter`. Refused when the file is not an archive, the record does
// not exist, or its readings are malformed.
Esito read(const QString &archive, qint64 counter, RecordReadings &record);

// The readings of record `counter` become test's (an empty test removes them), in one
// transaction; the record must exist.
Esito write(const QString &archive, qint64 counter, const LoadTest &test);

// The gauges and rows of a CSV file replace the record's, in one transaction; its settings
// (reference gauge, limits, tolerance, calculated deflection) stay. Nothing changes when the
// file holds a bad line.
Esito importCsv(const QString &archive, qint64 counter, const QString &csv);
// The record's gauges and rows into a CSV file; a record without readings is refused.
Esito exportCsv(const QString &archive, qint64 counter, const QString &csv);

} // namespace ReadingsArchive
