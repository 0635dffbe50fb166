#include "DocumentPrinter.h"

#include "core/FileCause.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextDocument>

void DocumentPrinter::setUpA4(QPagedPaintDevice &device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

namespace {

Esito cannotWrite(const QString &file, const QString &qtWords)
{
    return Esito::rifiuto(QStringLiteral("Impossibile scrivere il file PDF %1:\n%2.")
                              .arg(file, whyNotWritten(file, qtWords)));
}

} // namespace

Esito DocumentPrinter::toPdf(const QTextDocument &document, const QString &file)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return cannotWrite(file, out.errorString());
    {
        QPdfWriter writer(&out);
        setUpA4(writer);
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("Provasta"));
        writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
        document.print(&writer);
    }
    if (!out.commit())
        return cannotWrite(file, out.errorString());
    return Esito::fatto();
}

Esito DocumentPrinter::toPrinter(const QTextDocument &document, QPrinter &printer)
{
    if (!printer.isValid())
        return Esito::rifiuto(
            QStringLiteral("La stampante %1 non è disponibile.").arg(printer.printerName()));
    document.print(&printer);
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        return Esito::rifiuto(
            QStringLiteral("Stampa non riuscita sulla stampante %1.").arg(printer.printerName()));
    return Esito::fatto();
}
