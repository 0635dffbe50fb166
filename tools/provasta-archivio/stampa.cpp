/*
 * Prints archived records to PDF from the command line, either one record into a named file or
 * every record into a folder. Arguments are checked first, and the word "tutti" sends control to
 * the batch, which loads the template, lists the counters and then takes the records one by one. A
 * record's result comes back as a value and is counted and written in one place, so a failed
 * record does not stop those after it. The exit status is 2 for a wrong number of arguments, 1 for
 * a failure and 0 otherwise.
 */
#include "Commands.h"

#include "Progress.h"

#include "core/LoadTest.h"
#include "print/ArchiveReader.h"
#include "print/BatchFileName.h"
#include "print/DocumentMaker.h"
#include "print/DocumentPrinter.h"
#include "print/DocumentText.h"
#include "print/PrintCommand.h"
#include "print/SelectionFormula.h"
#include "print/VerbaleReport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

QString documentNames()
{
    QStringList names;
    for (const PrintableDocument &document : PrintCommand::documents())
        names << document.name;
    return names.join(QStringLiteral(", "));
}

// Returns the failure status as well as writing the message, so that a caller can end with "return
// fail(...)".
int fail(ToolStreams io, const QString &message)
{
    io.err << message << Qt::endl;
    return 1;
}

QString printedLine(const QString &pdf, const QString &title, const PrintableDocument &document,
                    qint64 counter, int pages)
{
    // One arg() call with all the values fills the places in a single pass, so a "%2" inside a
    // file name or title stays as text. With chained calls it would be taken for a place to fill.
    return QStringLiteral("Stampato \"%1\": %2 (%3) del lavoro numero %4, %5.")
        .arg(pdf, title, document.templateFile, QString::number(counter),
             pages == 1 ? QStringLiteral("1 pagina") : QStringLiteral("%1 pagine").arg(pages));
}

int printed(ToolStreams io, const QString &pdf, const QString &title,
            const PrintableDocument &document, qint64 counter, int pages)
{
    io.out << printedLine(pdf, title, document, counter, pages) << Qt::endl;
    return 0;
}

// The batch: one PDF per record of the archive, each named after its record.

struct Batch
{
    ToolStreams io;
    QString archive;
    // A reference, not a copy: the document must outlive the batch.
    const PrintableDocument &document;
    QDir folder;
    DocumentMaker maker; // with the template, read once for the whole batch
    // The three totals are raised in tell() alone; failed also decides the exit status of the
    // batch.
    qint64 printed = 0;
    qint64 skipped = 0;
    qint64 failed = 0;
};

enum class Outcome
{
    Printed,
    Skipped,
    Failed
};

// What became of one record, and the line that says it.
struct RecordOutcome
{
    Outcome outcome;
    QString line;
};

// "Lavoro numero 12 (Rossi Mario)", the owner cut as in the file name.
QString recordName(qint64 counter, const QString &owner)
{
    // The owner is empty when the record was not found, so the line then names the counter alone.
    if (owner.isEmpty())
        return QStringLiteral("Lavoro numero %1").arg(counter);
    const QString shown = BatchFileName::cutToBytes(owner, BatchFileName::ownerBytes);
    // The ellipsis appears only if the cut took something away: an owner that fits is shown whole,
    // without it.
    return QStringLiteral("Lavoro numero %1 (%2%3)")
        .arg(QString::number(counter), shown,
             shown.size() < owner.size() ? QStringLiteral("\u2026") : QString());
}

RecordOutcome notPrinted(qint64 counter, const QString &owner, const QString &why)
{
    return {Outcome::Failed,
            QStringLiteral("%1 non stampato: %2").arg(recordName(counter, owner), why)};
}

// The record as it is now, with its readings for a document that prints them: read when its
// turn comes, so that one deleted by another program since the batch began is told as such.
RecordOutcome printRecord(Batch &batch, qint64 counter)
{
    // found and esito answer different questions: not found with esito ok means the record is
    // gone, not found with an error means the reading failed, and found with an error still leaves
    // an owner to name in the message. That is why found is tested first and the owner is taken
    // before esito is tested.
    RecordToPrint record;
    bool found = false;
    Esito esito = batch.maker.readArchived(batch.archive, counter, VerbaleReport::archiveReadings(),
                                           record, found);
    if (!found)
        return notPrinted(counter, QString(),
                          esito.ok() ? QStringLiteral("nell'archivio \"%1\" non c'è più: è stato "
                                                      "eliminato durante la stampa.")
                                           .arg(batch.archive)
                                     : esito.errore);
    const QString owner = DocumentText::stored(record.record, "Proprietario");
    if (!esito.ok())
        return notPrinted(counter, owner, esito.errore);
    // Tested before the document is made, so a record without readings leaves no PDF and counts as
    // skipped, not failed.
    if (batch.document.withReadings && !VerbaleReport::hasReadings(record.readings))
        return {Outcome::Skipped,
                QStringLiteral("%1 saltato: non ha letture della prova di carico.")
                    .arg(recordName(counter, owner))};
    PrintedDocument document;
    esito = batch.maker.make({record}, document);
    if (!esito.ok())
        return notPrinted(counter, owner, esito.errore);
    const QString pdf = batch.folder.filePath(BatchFileName::of(counter, owner));
    int pages = 0;
    esito = DocumentPrinter::toPdf(document, pdf, &pages);
    if (!esito.ok())
        return notPrinted(counter, owner, esito.errore);
    return {Outcome::Printed,
            printedLine(pdf, document.metadata.title, batch.document, counter, pages)};
}

// Adds the result to its total and writes its line: printed and skipped records go to the output
// stream, failures to the error stream.
void tell(Batch &batch, const RecordOutcome &result)
{
    const QString line = BatchFileName::forTerminal(result.line);
    switch (result.outcome) {
    case Outcome::Printed:
        ++batch.printed;
        batch.io.out << line << Qt::endl;
        break;
    case Outcome::Skipped:
        ++batch.skipped;
        batch.io.out << line << Qt::endl;
        break;
    case Outcome::Failed:
        ++batch.failed;
        batch.io.err << line << Qt::endl;
        break;
    }
}

// Picks the word by number: 1 gives "1 stampato", while 0 and 2 give "0 stampati" and "2
// stampati".
QString counted(qint64 count, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(QString::number(count),
                                       QString::fromUtf8(count == 1 ? one : many));
}

QString lastLine(const Batch &batch)
{
    return QStringLiteral("Fine della stampa: %1, %2, %3.")
        .arg(counted(batch.printed, "stampato", "stampati"),
             counted(batch.skipped, "saltato", "saltati"),
             counted(batch.failed, "non riuscito", "non riusciti"));
}

// stampa ARCHIVIO tutti DOCUMENTO CARTELLA
int printAll(ToolStreams io, const QString &archive, const PrintableDocument &document,
             const QString &folderName)
{
    const QFileInfo folder(folderName);
    if (!folder.isDir())
        return fail(io, folder.exists()
                            ? QStringLiteral("\"%1\" non è una cartella: i documenti si "
                                             "scrivono in una cartella.")
                                  .arg(folderName)
                            : QStringLiteral("La cartella \"%1\" non esiste: crearla e "
                                             "ripetere la stampa.")
                                  .arg(folderName));
    // The values follow the order of the fields in Batch; moving a field there means moving its
    // value here.
    Batch batch{io, archive, document, QDir(folderName), DocumentMaker(document)};
    // Loaded before any record is read, so a template that cannot be used ends the command with
    // one message instead of one failure per record.
    Esito esito = batch.maker.load();
    if (!esito.ok())
        return fail(io, esito.errore);
    // The list is taken once: a record added while the batch runs is not printed, and one deleted
    // meanwhile is reported by printRecord().
    QList<qint64> counters;
    esito = ArchiveReader::counters(archive, counters);
    if (!esito.ok())
        return fail(io, esito.errore);
    // An empty archive is not an error: the loop does nothing, the last line shows three zeros and
    // the status is 0.
    if (counters.isEmpty())
        io.out << QStringLiteral("L'archivio \"%1\" non ha lavori.").arg(archive) << Qt::endl;

    // Progress goes to the error stream, which keeps it out of the output when that is redirected
    // to a file.
    Progress progress(io.err, Progress::isTerminal(io.err));
    progress.start(QStringLiteral("Stampa"), counters.size());
    progress.step(0);
    for (qsizetype i = 0; i < counters.size(); ++i) {
        const RecordOutcome result = printRecord(batch, counters[i]);
        // The progress display is cleared before the record's line is written and drawn again
        // after it, so the two do not mix on a terminal.
        progress.clear();
        tell(batch, result);
        progress.step(i + 1, batch.failed);
    }
    progress.finish();
    io.out << lastLine(batch) << Qt::endl;
    // Skipped records do not count against the batch: 5 printed and 2 skipped give 0, a single
    // failure gives 1.
    return batch.failed == 0 ? 0 : 1;
}

} // namespace

// stampa ARCHIVIO CONTATORE DOCUMENTO FILE.pdf: one document of one record into a PDF/A file,
// without the program's windows; stampa ARCHIVIO tutti DOCUMENTO CARTELLA: one for every record,
// in counter order, into the folder. The archive is only read; a PDF is written whole or not at
// all, replacing an existing file only once complete.
int runStampa(const QStringList &args, ToolStreams io)
{
    if (args.size() != 4)
        return 2;
    const QString &archive = args[0];
    const QString &counterText = args[1];
    const QString &pdf = args[3];
    const PrintableDocument *document = PrintCommand::documentNamed(args[2]);
    if (!document)
        return fail(io, QStringLiteral("Documento sconosciuto: \"%1\". I documenti sono: %2.")
                            .arg(args[2], documentNames()));
    // Must come before the checks on the counter and the .pdf extension, since "tutti" is not a
    // number and the last argument is then a folder.
    if (counterText.compare(QLatin1String("tutti"), Qt::CaseInsensitive) == 0)
        return printAll(io, archive, *document, args[3]);
    // Accepts digits with optional spaces around them, so " 12 " passes while "-3", "12a" and an
    // empty text are refused before counterOf() sees them.
    static const QRegularExpression digits(QStringLiteral(R"(^\s*\d+\s*$)"));
    const std::optional<qint64> counter = digits.match(counterText).hasMatch()
                                              ? SelectionFormula::counterOf(counterText)
                                              : std::nullopt;
    if (!counter)
        return fail(io, QStringLiteral("Contatore non valido: \"%1\". Il contatore è il numero "
                                       "del lavoro nell'archivio, per esempio 12.")
                            .arg(counterText));
    // The suffix is what follows the last dot, in either case: "a.PDF" passes, "a.pdf.txt" and a
    // bare "pdf" do not.
    if (QFileInfo(pdf).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        return fail(
            io,
            QStringLiteral("Il file da scrivere deve avere l'estensione .pdf: \"%1\".").arg(pdf));

    DocumentMaker maker(*document);
    int pages = 0;
    QString title;
    const Esito esito = maker.printArchived(archive, *counter, VerbaleReport::archiveReadings(),
                                            pdf, &pages, &title);
    if (!esito.ok())
        return fail(io, esito.errore);
    return printed(io, pdf, title, *document, *counter, pages);
}
