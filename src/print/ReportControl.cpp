#include "ReportControl.h"

#include "ArchiveReader.h"
#include "DocumentPrinter.h"
#include "DocumentText.h"
#include "ReportPreview.h"
#include "SelectionFormula.h"
#include "TemplateRenderer.h"
#include "ui/Dialogs.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <memory>

namespace {

QString noRecordMessage(const QString &formula)
{
    return QStringLiteral("Nessun record dell'archivio corrisponde alla selezione %1.\n"
                          "Un lavoro appena salvato va prima scritto nell'archivio: "
                          "mostrarlo nella finestra dell'archivio, premere \"Aggiorna\" "
                          "e ripetere la stampa.")
        .arg(formula);
}

} // namespace

// Several records make one document, each record starting on a new page.
PrintedDocument ReportControl::documentOf(const QStringList &pages,
                                          const QList<ArchiveRecord> &records)
{
    PrintedDocument printed;
    auto document = pages.size() == 1 ? DocumentText::fromHtml(pages.first())
                                      : DocumentText::fromHtml(QString());
    QString title;
    if (pages.size() == 1) {
        title = document->metaInformation(QTextDocument::DocumentTitle);
        printed.parts << DocumentPart{0, DocumentText::headingOf(title, records.first())};
    } else {
        QTextCursor cursor(document.get());
        for (qsizetype i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                QTextBlockFormat pageBreak;
                pageBreak.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                cursor.insertBlock(pageBreak);
            }
            const std::unique_ptr<QTextDocument> page = DocumentText::fromHtml(pages[i]);
            if (i == 0) {
                title = page->metaInformation(QTextDocument::DocumentTitle);
                document->setMetaInformation(QTextDocument::DocumentTitle, title);
            }
            printed.parts << DocumentPart{cursor.block().blockNumber(),
                                          DocumentText::headingOf(title, records.at(i))};
            cursor.insertFragment(QTextDocumentFragment(page.get()));
        }
    }
    printed.metadata = DocumentText::metadataOf(title, records.first());
    printed.text = std::move(document);
    return printed;
}

ReportControl::ReportControl(Dialogs &dialogs, QObject *parent)
    : QObject(parent), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("CrystalReport1"));
}

ReportControl::~ReportControl() = default;

void ReportControl::setAction(int action)
{
    if (action == actionStart)
        start();
}

Esito ReportControl::start()
{
    m_preview = nullptr;
    m_html.clear();
    m_printed = PrintedDocument();
    m_pagesWritten = 0;
    Esito esito = produce();
    if (esito.ok())
        esito = deliver();
    if (!esito.ok())
        m_dialogs.message(nullptr, esito.errore);
    return esito;
}

Esito ReportControl::produce()
{
    SelectionFormula formula;
    Esito esito = SelectionFormula::parse(m_formula, formula);
    if (!esito.ok())
        return esito;
    TemplateRenderer renderer;
    esito = renderer.load(m_reportFileName);
    if (!esito.ok())
        return esito;
    QList<ArchiveRecord> records;
    esito = ArchiveReader::read(m_dataFile, formula, records);
    if (!esito.ok())
        return esito;
    if (records.isEmpty())
        return Esito::rifiuto(noRecordMessage(m_formula));
    QStringList pages;
    for (const ArchiveRecord &record : records) {
        QString html;
        esito = renderer.render(record, html);
        if (!esito.ok())
            return esito;
        pages << html;
    }
    m_html = pages;
    m_printed = documentOf(pages, records);
    return Esito::fatto();
}

Esito ReportControl::deliver()
{
    switch (m_destination) {
    case Destination::Window:
        showPreview();
        return Esito::fatto();
    case Destination::File:
        return DocumentPrinter::toPdf(m_printed, m_printFileName, &m_pagesWritten);
    case Destination::Printer: {
        QPrinter printer(QPrinter::HighResolution);
        DocumentPrinter::setUpA4(printer);
        printer.setDocName(m_reportFileName);
        return DocumentPrinter::toPrinter(m_printed, printer);
    }
    }
    return Esito::fatto();
}

void ReportControl::showPreview()
{
    // The preview is a window of its own: it must outlive the archive window that owns this
    // control, so it gets no parent and shares the finished document.
    auto *preview = new ReportPreview(m_printed, m_dialogs, QFileInfo(m_reportFileName).fileName());
    preview->setGeometry(m_left, m_top, m_width, m_height);
    preview->show();
    m_preview = preview;
    emit previewOpened(preview);
}
