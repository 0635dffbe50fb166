/*
 * Delivers a finished document either as a PDF file or to a printer, with DocumentPages laying it
 * out in both cases. toPdf() builds the whole PDF in memory before it touches the disk, then
 * replaces the target in one step. toPrinter() paints straight onto the device and learns of some
 * failures only when the job has ended.
 */
#include "DocumentPrinter.h"

#include "DocumentPages.h"
#include "PdfA.h"
#include "core/FileCause.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>

namespace {

// The message adds the final full stop, so cause comes without one.
Esito cannotWrite(const QString &file, const QString &cause)
{
    return Esito::rifiuto(
        QStringLiteral("Impossibile scrivere il file PDF %1:\n%2.").arg(file, cause));
}

// Why the file could not be written, in Italian, Qt's own words following in brackets.
QString fileProblem(const QFileDevice &device, const QString &file)
{
    return whyNotWritten(file, device.errorString());
}

} // namespace

// No margins are asked of the device because the layout already has its own 2 cm inside the page.
void DocumentPrinter::setUpA4(QPagedPaintDevice &device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

Esito DocumentPrinter::toPdf(const PrintedDocument &document, const QString &file, int *pages)
{
    // Outlives the inner block, which frees the laid-out pages before writing starts.
    QByteArray pdf;
    {
        const DocumentPages laidOut(document);
        const Esito esito = PdfA::write(laidOut, document.metadata, pdf);
        if (!esito.ok())
            return cannotWrite(file, esito.errore);
        if (pages)
            *pages = laidOut.pageCount();
    }
    // A file replaced through a link would land wherever the link points: an archive, or a
    // folder the user never chose. A link in the way is refused, whatever it points to.
    if (QFileInfo(file).isSymLink())
        return cannotWrite(file, QStringLiteral("al suo posto c'è un collegamento simbolico, che "
                                                "non viene seguito né sostituito"));
    // QSaveFile writes to a temporary file and renames it on commit(), so until then an existing
    // PDF keeps its content.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return cannotWrite(file, fileProblem(out, file));
    // Catches an error, reported as -1, as well as a write that took fewer bytes than given.
    if (out.write(pdf) != pdf.size()) {
        // The cause is read before cancelWriting(), so it describes the failed write.
        const QString problem = fileProblem(out, file);
        out.cancelWriting();
        return cannotWrite(file, problem);
    }
    if (!out.commit())
        return cannotWrite(file, fileProblem(out, file));
    return Esito::fatto();
}

Esito DocumentPrinter::toPrinter(const PrintedDocument &document, QPrinter &printer)
{
    if (!printer.isValid())
        return Esito::rifiuto(
            QStringLiteral("La stampante %1 non è disponibile.").arg(printer.printerName()));
    const DocumentPages pages(document);
    QPainter painter;
    if (!painter.begin(&printer))
        return Esito::rifiuto(
            QStringLiteral("Stampa non riuscita sulla stampante %1.").arg(printer.printerName()));
    pages.paint(painter, printer);
    // Ends the job before the state is read, so that an error in closing it is seen too.
    painter.end();
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        return Esito::rifiuto(
            QStringLiteral("Stampa non riuscita sulla stampante %1.").arg(printer.printerName()));
    return Esito::fatto();
}
