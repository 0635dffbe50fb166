/*
 * Takes records to a PrintedDocument: each is checked, rendered to HTML by the loaded template and
 * joined into one text, to which the diagram's object and the metadata are added. make() refuses
 * to work until a load() has succeeded. printArchived() chains the whole path from archive to PDF,
 * loading the template itself when none is loaded. The first Esito that is not ok ends the work,
 * and make() assigns the caller's document only after every record has rendered.
 */
#include "DocumentMaker.h"

#include "ArchiveReader.h"
#include "DiagramObject.h"
#include "DocumentPrinter.h"
#include "DocumentText.h"
#include "ReadingsOutcome.h"
#include "SelectionFormula.h"
#include "TemplateRenderer.h"
#include "VerbaleReport.h"
#include "VerbaleValues.h"
#include "core/LoadTestAnalysis.h"

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

// One record through the template: its HTML, and the diagram drawn in it when it has one.
struct DocumentMaker::Page
{
    QString html;
    // Shared because the object must outlive this Page: make() hands it on to the printed
    // document. Null for a document without readings.
    std::shared_ptr<DiagramObject> diagram;
};

namespace {

// Several records make one text, each record starting on a new page; one record is its page's
// text as it is.
std::unique_ptr<QTextDocument>
joined(const QList<QString> &pages, const QList<RecordToPrint> &records, QList<DocumentPart> &parts)
{
    if (pages.size() == 1) {
        auto text = DocumentText::fromHtml(pages.first());
        parts << DocumentPart{
            0, DocumentText::headingOf(text->metaInformation(QTextDocument::DocumentTitle),
                                       records.first().record)};
        return text;
    }
    // Even an empty QTextDocument has one block, number 0. The first record goes into it, so only
    // the later ones open a block of their own, and no blank page comes first.
    auto text = DocumentText::fromHtml(QString());
    QTextCursor cursor(text.get());
    QString title;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            QTextBlockFormat pageBreak;
            pageBreak.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cursor.insertBlock(pageBreak);
        }
        const std::unique_ptr<QTextDocument> page = DocumentText::fromHtml(pages[i]);
        if (i == 0) {
            // The first page's title names the whole text and goes into the heading of every part;
            // titles of later pages are not read.
            title = page->metaInformation(QTextDocument::DocumentTitle);
            text->setMetaInformation(QTextDocument::DocumentTitle, title);
        }
        // The block number is taken after the page break's block is opened and before the insert,
        // which moves the cursor to the end of the new text. If the first record leaves the cursor
        // in block 11, insertBlock opens block 12 and the second part starts at 12.
        parts << DocumentPart{cursor.block().blockNumber(),
                              DocumentText::headingOf(title, records.at(i).record)};
        cursor.insertFragment(QTextDocumentFragment(page.get()));
    }
    return text;
}

} // namespace

DocumentMaker::DocumentMaker(PrintableDocument document)
    : m_document(std::move(document)), m_renderer(std::make_unique<TemplateRenderer>())
{
}

// Defined here, where TemplateRenderer is a complete type: the unique_ptr in the header could not
// delete it from the forward declaration alone.
DocumentMaker::~DocumentMaker() = default;

PrintableDocument DocumentMaker::ofTemplate(const QString &templateFile)
{
    return PrintableDocument{QString(), QString(), templateFile, false};
}

Esito DocumentMaker::load(const QString &templateFile)
{
    m_loaded = false;
    const Esito esito =
        m_renderer->load(templateFile.isEmpty() ? m_document.templateFile : templateFile);
    // A refused load also leaves the maker unloaded when an earlier template had been accepted, so
    // make() refuses until another load() succeeds.
    m_loaded = esito.ok();
    return esito;
}

QString DocumentMaker::templatePath() const
{
    return m_renderer->filePath();
}

Esito DocumentMaker::readArchived(const QString &archive, qint64 counter,
                                  const ReadingsOfRecord &readings, RecordToPrint &record,
                                  bool &found) const
{
    found = false;
    QList<ArchiveRecord> records;
    // A document with readings reads them here and takes their outcome from its own analysis.
    const SelectionFormula formula = SelectionFormula::ofCounter(counter);
    const Esito esito = m_document.withReadings
                            ? ArchiveReader::readWithoutOutcome(archive, formula, records)
                            : ArchiveReader::read(archive, formula, records);
    // Two cases leave here: a refusal, and a reading that went well but gave no record. The second
    // returns an ok Esito with found still false, so a caller must test both.
    if (!esito.ok() || records.isEmpty())
        return esito;
    // Set before the readings are asked for, so that a refusal of the readings can be told from a
    // missing record.
    found = true;
    record = RecordToPrint{records.first(), LoadTest()};
    if (!m_document.withReadings)
        return Esito::fatto();
    // Calling an empty std::function throws, so a caller that passed no reader gets noReadings()
    // instead.
    return readings ? readings(archive, counter, record.readings)
                    : VerbaleReport::noReadings(archive, counter, record.readings);
}

Esito DocumentMaker::check(const RecordToPrint &record) const
{
    if (!m_document.withReadings)
        return Esito::fatto();
    return VerbaleReport::check(record.record, record.readings);
}

Esito DocumentMaker::render(const RecordToPrint &record, Page &page)
{
    // Checked here too, since make() can be called with records that never passed through
    // printArchived().
    Esito esito = check(record);
    if (!esito.ok())
        return esito;
    if (!m_document.withReadings)
        return m_renderer->render(record.record, page.html);
    // One analysis feeds the outcome, the values and the diagram, so the three cannot disagree
    // within a document.
    const LoadTestAnalysis analysis(record.readings, VerbaleValues::jobOf(record.record));
    // The outcome of these readings, wherever the record comes from.
    ArchiveRecord withOutcome = record.record;
    ReadingsOutcome::attach(withOutcome, analysis);
    // HTML can hold only a placeholder for the diagram. make() turns it into the real object once
    // the HTML has become a text.
    esito = m_renderer->render(withOutcome, page.html,
                               {{VerbaleReport::diagramInsert(), DiagramObject::placeholder()}},
                               VerbaleValues::of(record.record, record.readings, analysis));
    if (esito.ok())
        page.diagram = std::make_shared<DiagramObject>(DiagramObject::dataOf(analysis));
    return esito;
}

Esito DocumentMaker::make(const QList<RecordToPrint> &records, PrintedDocument &printed,
                          QStringList *html)
{
    if (!m_loaded)
        return Esito::rifiuto(QStringLiteral("Nessun modello di stampa caricato."));
    if (records.isEmpty())
        return Esito::rifiuto(QStringLiteral("Nessun lavoro da stampare."));
    // The diagram is one object of the text: a document with readings holds one job.
    if (m_document.withReadings && records.size() > 1)
        return Esito::rifiuto(QStringLiteral("Il verbale di prova di carico si stampa per un "
                                             "lavoro alla volta."));
    QStringList pages;
    std::shared_ptr<DiagramObject> diagram;
    for (const RecordToPrint &record : records) {
        Page page;
        const Esito esito = render(record, page);
        if (!esito.ok())
            return esito;
        pages << page.html;
        // Keeps the last record's diagram, which loses nothing: with readings there is one record
        // at most, and without them the pointer is null.
        diagram = page.diagram;
    }
    PrintedDocument made;
    // Needs at least one record, and pages and records of equal length and order, since it pairs
    // them by index. The refusals and the loop above ensure both.
    std::unique_ptr<QTextDocument> text = joined(pages, records, made.parts);
    if (diagram) {
        DiagramObject::embed(*text);
        // The text holds only the object's type number; the handler that draws it travels beside
        // it, because each new layout must have it registered again.
        made.objects << DocumentObject{DiagramObject::objectType, diagram};
    }
    // Read while the text is still held here; the move below leaves the pointer null.
    made.metadata = DocumentText::metadataOf(text->metaInformation(QTextDocument::DocumentTitle),
                                             records.first().record);
    made.text = std::move(text);
    printed = std::move(made);
    if (html)
        *html = pages;
    return Esito::fatto();
}

Esito DocumentMaker::printArchived(const QString &archive, qint64 counter,
                                   const ReadingsOfRecord &readings, const QString &pdf, int *pages,
                                   QString *title)
{
    RecordToPrint record;
    bool found = false;
    Esito esito = readArchived(archive, counter, readings, record, found);
    if (!esito.ok())
        return esito;
    if (!found)
        return Esito::rifiuto(QStringLiteral("Nell'archivio \"%1\" non c'è il lavoro numero %2.")
                                  .arg(archive, QString::number(counter)));
    // Comes before the template is loaded, so a record that cannot be printed is refused without
    // reading a template file.
    esito = check(record);
    // A template the caller has already loaded is kept, even if it is not the document's own.
    if (esito.ok() && !m_loaded)
        esito = load();
    PrintedDocument document;
    if (esito.ok())
        esito = make({record}, document);
    if (esito.ok())
        esito = DocumentPrinter::toPdf(document, pdf, pages);
    if (esito.ok() && title)
        *title = document.metadata.title;
    return esito;
}
