#pragma once

#include "ArchiveRecord.h"
#include "PrintCommand.h"
#include "PrintedDocument.h"
#include "core/Esito.h"
#include "core/LoadTest.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TemplateRenderer;

// The readings of an archived job: from the archive file and the record's counter, the job's
// LoadTest (gauges, rows and settings), left empty when the job has none. A refusal says why in
// Italian (the archive cannot be read, ...).
using ReadingsOfRecord =
    std::function<Esito(const QString &archive, qint64 counter, LoadTest &readings)>;

// What one record of a document prints: the archive's texts of the job and, for a document that
// prints them (the test report), the readings of its load test.
struct RecordToPrint
{
    ArchiveRecord record;
    LoadTest readings;
};

// The one road to a printed document, whoever asks ("SCEGLI" through the report control,
// "STAMPA VERBALE", `stampa`, `stampa … tutti`): a printable document, its records and their
// readings make a PrintedDocument, which DocumentPrinter puts on a printer or into a PDF/A file
// and ReportPreview shows. The template is read once, for every document made after; each
// record goes through it (TemplateRenderer), each from a new page with its heading and the
// PDF's metadata (DocumentText); a document with readings adds their figures, lists and
// diagram (VerbaleReport). Every failure is an Italian refusal; nothing is shown from here.
class DocumentMaker
{
public:
    explicit DocumentMaker(PrintableDocument document);
    ~DocumentMaker();
    DocumentMaker(const DocumentMaker &) = delete;
    DocumentMaker &operator=(const DocumentMaker &) = delete;

    // A document of a template alone, which prints the archive's columns of its records: the
    // report control's, which knows templates and not documents.
    static PrintableDocument ofTemplate(const QString &templateFile);

    const PrintableDocument &document() const { return m_document; }

    // Finds, reads and checks the document's template, or templateFile in its place (a path,
    // or a name looked for as every template is). A refusal names the file and its fault.
    Esito load(const QString &templateFile = QString());
    // The full name of the template loaded.
    QString templatePath() const;

    // The record of counter, read only from the archive, with the outcome of its readings; for
    // a document that prints them, with the readings from readings instead, read once (their
    // outcome comes from the analysis that makes the document). found is false when the
    // archive has no such record; when only the readings are refused, record holds the
    // archive's texts.
    Esito readArchived(const QString &archive, qint64 counter, const ReadingsOfRecord &readings,
                       RecordToPrint &record, bool &found) const;

    // What refuses a record before any template sees it: for a document with readings, none
    // ("Il lavoro numero 12 non ha letture…"), or more of them than one report prints.
    Esito check(const RecordToPrint &record) const;

    // The printed document of the records, in their order, each from a new page, through the
    // template loaded. html, when given, receives what the template rendered for each.
    Esito make(const QList<RecordToPrint> &records, PrintedDocument &printed,
               QStringList *html = nullptr);

    // The whole road of the command line for one record of an archive: read, checked, made
    // and written into a PDF/A file whole or not at all. pages and title, when given, receive
    // the pages written and the document's name.
    Esito printArchived(const QString &archive, qint64 counter, const ReadingsOfRecord &readings,
                        const QString &pdf, int *pages = nullptr, QString *title = nullptr);

private:
    struct Page;
    Esito render(const RecordToPrint &record, Page &page);

    PrintableDocument m_document;
    std::unique_ptr<TemplateRenderer> m_renderer;
    bool m_loaded = false;
};
