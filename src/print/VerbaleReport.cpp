/*
 * Turns one job and the readings of its load test into a printable document, a preview window or a
 * PDF, leaving the layout to DocumentMaker. Readings held in memory go through produce, which
 * checks the job, loads the template and makes the pages in that order, stopping at the first
 * refusal; preview builds on it and shows a refusal to the user. Archived jobs go through
 * printArchived instead, where the readings come from a function the caller passes, such as the
 * one archiveReadings returns. No state is kept between calls: both roads build a DocumentMaker of
 * their own.
 */
#include "VerbaleReport.h"

#include "storage/ReadingsArchive.h"

#include "PrintCommand.h"
#include "ReportPreview.h"
#include "SelectionFormula.h"
#include "core/LoadTest.h"
#include "core/StatoLavoro.h"
#include "storage/ArchiveColumns.h"
#include "storage/ArchiveTexts.h"
#include "ui/Dialogs.h"
#include "ui/ProgramEnd.h"

#include <QApplication>
#include <QLocale>

#include <algorithm>

namespace {

// The test report's line of the table of documents.
const PrintableDocument &verbale()
{
    // The result of the lookup is dereferenced untested, so the table of documents must keep an
    // entry under exactly this name.
    return *PrintCommand::documentNamed(QStringLiteral("verbale"));
}

// Gives no number when the column is missing or blank, which lets noReadingsMessage speak of the
// current job instead of a numbered one.
std::optional<qint64> counterOf(const ArchiveRecord &record)
{
    const QString text = record.value(QStringLiteral("contatore"));
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return SelectionFormula::counterOf(text);
}

} // namespace

bool VerbaleReport::hasReadings(const LoadTest &readings)
{
    return !readings.gauges().isEmpty() && !readings.rows().isEmpty();
}

QString VerbaleReport::noReadingsMessage(std::optional<qint64> counter)
{
    if (!counter)
        return QStringLiteral("Il lavoro corrente non ha letture della prova di carico.");
    return QStringLiteral("Il lavoro numero %1 non ha letture della prova di carico.")
        .arg(*counter);
}

// The reports needed are the larger of two divisions rounded up, since either bound may be the one
// exceeded. 50000 rows of 50 gauges need 50 by readings and 10 by rows, so 50; 6000 rows of one
// gauge need 1 and 2, so 2.
QString VerbaleReport::tooManyMessage(qint64 rows, qint64 gauges)
{
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    const auto count = [&italian](qint64 n, const char *one, const char *many) {
        return QStringLiteral("%1 %2").arg(italian.toString(n),
                                           QString::fromUtf8(n == 1 ? one : many));
    };
    const qint64 readings = rows * gauges;
    const qint64 reports =
        std::max((readings + maxReadings - 1) / maxReadings, (rows + maxRows - 1) / maxRows);
    return QStringLiteral("Le letture della prova di carico sono troppe per un solo verbale: "
                          "%1 per %2 fanno %3, e un verbale ne stampa al massimo %4, in non più "
                          "di %5; per stamparle tutte servirebbero %6 verbali.")
        .arg(count(rows, "riga", "righe"), count(gauges, "comparatore", "comparatori"),
             count(readings, "lettura", "letture"), italian.toString(maxReadings),
             count(maxRows, "riga", "righe"), italian.toString(reports));
}

// A count equal to a bound passes: 2500 rows of 20 gauges make exactly 50000 readings, while 2501
// rows are refused. Both counts are qint64, so the product is worked out in 64 bits.
Esito VerbaleReport::check(const ArchiveRecord &record, const LoadTest &readings)
{
    if (!hasReadings(readings))
        return Esito::rifiuto(noReadingsMessage(counterOf(record)));
    const qint64 rows = readings.rows().size();
    const qint64 gauges = readings.gauges().size();
    if (rows > maxRows || rows * gauges > maxReadings)
        return Esito::rifiuto(tooManyMessage(rows, gauges));
    return Esito::fatto();
}

Esito VerbaleReport::produce(const ArchiveRecord &record, const LoadTest &readings,
                             PrintedDocument &document, const QString &templateName, QString *html)
{
    DocumentMaker maker(verbale());
    const RecordToPrint job{record, readings};
    Esito esito = maker.check(job);
    if (esito.ok())
        esito = maker.load(templateName);
    PrintedDocument made;
    QStringList pages;
    if (esito.ok())
        esito = maker.make({job}, made, &pages);
    if (!esito.ok())
        return esito;
    // The pages are made into locals and handed over only here, so after a refusal the caller's
    // document and html are as they were.
    document = std::move(made);
    if (html)
        *html = pages.first();
    return Esito::fatto();
}

ArchiveRecord VerbaleReport::recordOf(const Lavoro &job)
{
    ArchiveRecord record;
    // A box with no archive column is left out, so the record holds column names only.
    for (const auto &[box, text] : testiArchivio(job))
        if (const ArchiveColumn *column = ArchiveColumns::byBox(box))
            record.insert(column->name, text);
    return record;
}

ReportPreview *VerbaleReport::preview(const VerbaleHost &host, const StatoLavoro &job)
{
    return preview(host, recordOf(job.lavoro()), job.letture());
}

ReportPreview *VerbaleReport::preview(const VerbaleHost &host, const ArchiveRecord &record,
                                      const LoadTest &readings)
{
    PrintedDocument document;
    const Esito esito = produce(record, readings, document);
    if (!esito.ok()) {
        if (host.dialogs)
            host.dialogs->message(host.parent, esito.errore);
        return nullptr;
    }
    // A window of its own beside the one that asked, as the other documents' preview. While a
    // modal window runs (the readings window, when it is one) no other window takes input: the
    // preview is then that window's child, usable, and closes with it.
    ReportPreview *preview =
        ReportPreview::open(std::move(document), *host.dialogs, templateFile(),
                            ReportPreview::documentsPlace(), QApplication::activeModalWidget());
    // The preview is the receiver of the connection, so Qt drops it when the window is destroyed
    // before the program ends.
    if (host.programEnd)
        QObject::connect(host.programEnd, &ProgramEnd::ending, preview, &QWidget::close);
    return preview;
}

Esito VerbaleReport::printArchived(const QString &archive, qint64 counter,
                                   const ReadingsOfRecord &readings, const QString &pdf, int *pages,
                                   QString *title)
{
    DocumentMaker maker(verbale());
    return maker.printArchived(archive, counter, readings, pdf, pages, title);
}

ReadingsOfRecord VerbaleReport::archiveReadings()
{
    return [](const QString &archive, qint64 counter, LoadTest &readings) {
        ReadingsArchive::RecordReadings record;
        const Esito esito = ReadingsArchive::read(archive, counter, record);
        // Assigned whatever the result was: after a refusal too, readings no longer holds what the
        // caller had in it.
        readings = record.readings;
        return esito;
    };
}

Esito VerbaleReport::noReadings(const QString &, qint64, LoadTest &readings)
{
    readings = LoadTest();
    return Esito::fatto();
}
