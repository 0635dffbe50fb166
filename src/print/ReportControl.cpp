/*
 * Runs one report from the values set beforehand: start() forgets the previous result, produce()
 * turns formula, template and archive into a finished document, and deliver() sends it to a
 * window, a PDF file or a printer. deliver() runs only after produce() has succeeded. Both hand a
 * refusal up as an Esito, which start() shows in one place and also returns.
 */
#include "ReportControl.h"

#include "ArchiveReader.h"
#include "DocumentMaker.h"
#include "DocumentPrinter.h"
#include "ReportPreview.h"
#include "SelectionFormula.h"
#include "ui/Dialogs.h"

#include <QFileInfo>
#include <QPrinter>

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
    // Only the pointer is dropped: a preview left open by an earlier start stays on screen, since
    // that window deletes itself when closed. Clearing the rest keeps the accessors from
    // describing the earlier run.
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

// The design's interface over the one road: the formula picks the records, the template is
// a document of its own.
Esito ReportControl::produce()
{
    SelectionFormula formula;
    Esito esito = SelectionFormula::parse(m_formula, formula);
    if (!esito.ok())
        return esito;
    // Loaded before the archive is read, so a template that fails to load is refused without
    // reading any record.
    DocumentMaker maker(DocumentMaker::ofTemplate(m_reportFileName));
    esito = maker.load();
    if (!esito.ok())
        return esito;
    QList<ArchiveRecord> records;
    esito = ArchiveReader::read(m_dataFile, formula, records);
    if (!esito.ok())
        return esito;
    // No match is a refusal, not an empty document, and the message quotes the formula.
    if (records.isEmpty())
        return Esito::rifiuto(noRecordMessage(m_formula));
    QList<RecordToPrint> toPrint;
    for (const ArchiveRecord &record : records)
        toPrint << RecordToPrint{record, LoadTest()};
    return maker.make(toPrint, m_printed, &m_html);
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
    ReportPreview *preview =
        ReportPreview::open(m_printed, m_dialogs, QFileInfo(m_reportFileName).fileName(),
                            QRect(m_left, m_top, m_width, m_height));
    // The QPointer turns null by itself once the closed window is deleted. It is set before the
    // signal, so a slot that calls preview() already finds the window.
    m_preview = preview;
    emit previewOpened(preview);
}
