#pragma once

#include "PrintedDocument.h"
#include "core/Esito.h"

#include <QString>

class QPagedPaintDevice;
class QPrinter;

// Puts a finished document on A4 pages (DocumentPages): on a printer, or into a PDF/A file.
class DocumentPrinter
{
public:
    // A4 portrait without device margins; the pages keep their own 2 cm margins.
    static void setUpA4(QPagedPaintDevice &device);
    // The program, as PDF files name their creator.
    static QString creator() { return QStringLiteral("Provasta"); }
    // Writes the PDF/A file whole or not at all: it is made in memory, then written to a
    // temporary file in the same folder that replaces an existing file only once complete.
    // pages, when given, receives the number of pages written.
    static Esito toPdf(const PrintedDocument &document, const QString &file, int *pages = nullptr);
    // Prints on the printer as it is set up (the caller chose it).
    static Esito toPrinter(const PrintedDocument &document, QPrinter &printer);
};
