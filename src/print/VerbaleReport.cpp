#include "VerbaleReport.h"

#include "storage/ReadingsArchive.h"

#include "ArchiveReader.h"
#include "DiagramObject.h"
#include "DocumentPrinter.h"
#include "DocumentText.h"
#include "ReadingsOutcome.h"
#include "ReportPreview.h"
#include "SelectionFormula.h"
#include "TemplateRenderer.h"
#include "VerbaleValues.h"
#include "core/LoadTest.h"
#include "core/LoadTestAnalysis.h"
#include "core/StatoLavoro.h"
#include "storage/ArchiveColumns.h"
#include "storage/ArchiveTexts.h"
#include "ui/Dialogs.h"
#include "ui/ProgramEnd.h"

#include <QApplication>
#include <QTextDocument>

namespace {

// Where the other documents' preview opens.
constexpr int kPreviewLeft = 70;
constexpr int kPreviewTop = 50;
constexpr int kPreviewWidth = 850;
constexpr int kPreviewHeight = 700;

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

Esito VerbaleReport::produce(const ArchiveRecord &record, const LoadTest &readings,
                             PrintedDocument &document, const QString &templateName, QString *html)
{
    if (!hasReadings(readings))
        return Esito::rifiuto(noReadingsMessage(counterOf(record)));
    TemplateRenderer renderer;
    Esito esito = renderer.load(templateName);
    if (!esito.ok())
        return esito;
    const LoadTestAnalysis analysis(readings, VerbaleValues::jobOf(record));
    // The outcome of these readings, wherever the record comes from.
    ArchiveRecord withOutcome = record;
    ReadingsOutcome::attach(withOutcome, readings);
    QString rendered;
    esito =
        renderer.render(withOutcome, rendered, {{diagramInsert(), DiagramObject::placeholder()}},
                        VerbaleValues::of(record, readings, analysis));
    if (!esito.ok())
        return esito;

    std::unique_ptr<QTextDocument> text = DocumentText::fromHtml(rendered);
    DiagramObject::embed(*text);
    const QString title = text->metaInformation(QTextDocument::DocumentTitle);
    PrintedDocument printed;
    printed.parts << DocumentPart{0, DocumentText::headingOf(title, record)};
    printed.objects << DocumentObject{
        DiagramObject::objectType,
        std::make_shared<DiagramObject>(DiagramObject::dataOf(analysis))};
    printed.metadata = DocumentText::metadataOf(title, record);
    printed.text = std::move(text);
    document = std::move(printed);
    if (html)
        *html = rendered;
    return Esito::fatto();
}

ArchiveRecord VerbaleReport::recordOf(const Lavoro &job)
{
    ArchiveRecord record;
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
    auto *preview = new ReportPreview(std::move(document), *host.dialogs, templateFile(),
                                      QApplication::activeModalWidget());
    preview->setGeometry(kPreviewLeft, kPreviewTop, kPreviewWidth, kPreviewHeight);
    preview->show();
    if (host.programEnd)
        QObject::connect(host.programEnd, &ProgramEnd::ending, preview, &QWidget::close);
    return preview;
}

Esito VerbaleReport::printArchived(const QString &archive, qint64 counter,
                                   const ReadingsOfRecord &readings, const QString &pdf, int *pages,
                                   QString *title)
{
    SelectionFormula formula;
    Esito esito = SelectionFormula::parse(SelectionFormula::forCounter(counter), formula);
    if (!esito.ok())
        return esito;
    QList<ArchiveRecord> records;
    esito = ArchiveReader::read(archive, formula, records);
    if (!esito.ok())
        return esito;
    if (records.isEmpty())
        return Esito::rifiuto(QStringLiteral("Nell'archivio \"%1\" non c'è il lavoro numero %2.")
                                  .arg(archive)
                                  .arg(counter));
    LoadTest test;
    esito = readings ? readings(archive, counter, test) : noReadings(archive, counter, test);
    if (!esito.ok())
        return esito;
    if (!hasReadings(test))
        return Esito::rifiuto(noReadingsMessage(counter));
    PrintedDocument document;
    esito = produce(records.first(), test, document);
    if (!esito.ok())
        return esito;
    esito = DocumentPrinter::toPdf(document, pdf, pages);
    if (esito.ok() && title)
        *title = document.metadata.title;
    return esito;
}

ReadingsOfRecord VerbaleReport::archiveReadings()
{
    return [](const QString &archive, qint64 counter, LoadTest &readings) {
        ReadingsArchive::RecordReadings record;
        const Esito esito = ReadingsArchive::read(archive, counter, record);
        readings = record.readings;
        return esito;
    };
}

Esito VerbaleReport::noReadings(const QString &, qint64, LoadTest &readings)
{
    readings = LoadTest();
    return Esito::fatto();
}
