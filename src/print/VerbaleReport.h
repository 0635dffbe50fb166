#pragma once

#include "ArchiveRecord.h"
#include "DocumentMaker.h"
#include "PrintedDocument.h"
#include "core/Esito.h"

#include <QString>

#include <optional>

class Dialogs;
class LoadTest;
class ProgramEnd;
class QWidget;
class ReportPreview;
class StatoLavoro;
struct Lavoro;

// What the preview of the report needs of the window that asks for it.
struct VerbaleHost
{
    QWidget *parent = nullptr; // of the messages
    Dialogs *dialogs = nullptr;
    // The preview has no parent: it closes when this tells that the program ends (optional).
    ProgramEnd *programEnd = nullptr;
};

// The fifth document, "VERBALE DI PROVA DI CARICO": a job and the readings of its load test
// through the template verbale.rpt (looked up as every template is), with the load–deflection
// diagram drawn inside it, on the same road (DocumentMaker) to the same pages, preview, printer
// and PDF/A as the other four. It renders from a record's column texts and a LoadTest, wherever
// they come from: the job in memory (the readings window) or an archive (the command line). A
// job without readings is refused with a message that says so, and so are readings too many for
// one report, before anything is computed or laid out.
class VerbaleReport
{
public:
    static QString templateFile() { return QStringLiteral("verbale.rpt"); }
    // The name under which the template places the diagram: {{diagramma}}.
    static QString diagramInsert() { return QStringLiteral("diagramma"); }

    // "Il lavoro numero 12 non ha letture della prova di carico."; for a job not yet archived,
    // "Il lavoro corrente ...".
    static QString noReadingsMessage(std::optional<qint64> counter);

    // Whether a job's readings make a report: gauges and rows.
    static bool hasReadings(const LoadTest &readings);

    // What one report prints at most: readings (rows times gauges) and rows. A long day of a
    // logger on site (400 rows of 24 gauges) is a fifth of it; the table of readings past it
    // would run to hundreds of pages, and its text to gigabytes long before the template's
    // bound on what it renders could tell.
    static constexpr qint64 maxReadings = 50000;
    static constexpr qint64 maxRows = 5000;
    // "Le letture della prova di carico sono troppe per un solo verbale: 50.000 righe per 50
    // comparatori fanno 2.500.000 letture, …; per stamparle tutte servirebbero 50 verbali."
    static QString tooManyMessage(qint64 rows, qint64 gauges);
    // Refuses readings that make no report (none, or too many for one), with its message.
    static Esito check(const ArchiveRecord &record, const LoadTest &readings);

    // The finished document. html, when given, receives what the template rendered.
    static Esito produce(const ArchiveRecord &record, const LoadTest &readings,
                         PrintedDocument &document, const QString &templateName = templateFile(),
                         QString *html = nullptr);

    // The record of the job in memory as saving it would store it; no counter.
    static ArchiveRecord recordOf(const Lavoro &job);

    // "STAMPA VERBALE" of the readings window: the preview of the job in memory with its
    // readings, placed as the other documents' preview, with printing and PDF export. It has no
    // parent, or, while a modal window runs, that window as parent (so that it takes input). A
    // refusal is shown to the user and gives nullptr.
    static ReportPreview *preview(const VerbaleHost &host, const StatoLavoro &job);
    static ReportPreview *preview(const VerbaleHost &host, const ArchiveRecord &record,
                                  const LoadTest &readings);

    // `stampa ARCHIVIO CONTATORE verbale FILE.pdf`: the record read from the archive (read
    // only), its readings from readings, the PDF/A file written whole or not at all. pages and
    // title, when given, receive the pages written and the document's name.
    static Esito printArchived(const QString &archive, qint64 counter,
                               const ReadingsOfRecord &readings, const QString &pdf,
                               int *pages = nullptr, QString *title = nullptr);

    // Where printArchived finds the readings of an archived job when the command line prints:
    // noReadings until the archive keeps readings, its reader from then on.
    static ReadingsOfRecord archiveReadings();
    // The readings of a record while the archive keeps none: every job has none.
    static Esito noReadings(const QString &archive, qint64 counter, LoadTest &readings);
};
