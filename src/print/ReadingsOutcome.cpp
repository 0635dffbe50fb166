/*
 * Keeps the outcome of a load test's readings inside the archive record, so that code holding only
 * the record can print it. Attaching stores either the outcome text or, under a second key, the
 * reason the readings could not be read; each path removes the other key, so a record attached
 * again never carries both. The reading functions then look only at the record and open no
 * archive.
 */
#include "ReadingsOutcome.h"

#include "SelectionFormula.h"
#include "VerbaleReport.h"
#include "VerbaleValues.h"
#include "core/LoadTest.h"
#include "core/LoadTestAnalysis.h"

namespace {

// Beside the outcome, under a name no template can write (a tag holds no blank): why the
// readings could not be read.
QString unreadableName()
{
    return QStringLiteral("esito_prova non letto");
}

} // namespace

QString ReadingsOutcome::of(const ArchiveRecord &record, const LoadTest &readings)
{
    // Without readings the analysis is not run, and the empty text returned is what hasReadings
    // later takes as "none".
    if (!VerbaleReport::hasReadings(readings))
        return {};
    return LoadTestAnalysis(readings, VerbaleValues::jobOf(record)).outcomeText();
}

void ReadingsOutcome::attach(ArchiveRecord &record, const LoadTest &readings)
{
    record.remove(unreadableName());
    record.insert(outcomeName(), of(record, readings));
}

void ReadingsOutcome::attach(ArchiveRecord &record, const LoadTestAnalysis &analysis)
{
    record.remove(unreadableName());
    record.insert(outcomeName(), analysis.outcomeText());
}

void ReadingsOutcome::attachFromArchive(const QString &archive, QList<ArchiveRecord> &records)
{
    const ReadingsOfRecord read = VerbaleReport::archiveReadings();
    for (ArchiveRecord &record : records) {
        const std::optional<qint64> counter =
            SelectionFormula::counterOf(record.value(QStringLiteral("contatore")));
        LoadTest readings;
        // A record without a usable counter is not looked up: it counts as read with no readings,
        // so its outcome is empty and not an error.
        const Esito esito = counter ? read(archive, *counter, readings) : Esito::fatto();
        if (esito.ok()) {
            attach(record, readings);
        } else {
            record.remove(outcomeName());
            record.insert(unreadableName(), esito.errore);
        }
    }
}

QString ReadingsOutcome::text(const ArchiveRecord &record)
{
    return record.value(outcomeName());
}

bool ReadingsOutcome::hasReadings(const ArchiveRecord &record)
{
    return !text(record).isEmpty();
}

Esito ReadingsOutcome::readable(const ArchiveRecord &record)
{
    const auto it = record.constFind(unreadableName());
    if (it == record.cend())
        return Esito::fatto();
    // Only a stored read failure refuses; a record to which nothing was attached passes as
    // readable.
    return Esito::rifiuto(QStringLiteral("L'esito della prova di carico non si può stampare:\n") +
                          *it);
}
