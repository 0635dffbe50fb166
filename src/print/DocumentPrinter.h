#pragma once

#include "core/Esito.h"

#include <QString>

class QPagedPaintDevice;
class QPrinter;
class QTextDocument;

// Puts a finished document on A4 pages: on a printer, or into a PDF file.
class DocumentPrinter
{
public:
    // A4 portrait; the document keeps its own 2 cm margins inside the page.
    static void setUpA4(QPagedPaintDevice &device);
    // Writes the PDF file whole or not at all: an existing file is replaced only on success.
    static Esito toPdf(const QTextDocument &document, const QString &file);
    // Prints on the printer as it is set up (the caller chose it).
    static Esito toPrinter(const QTextDocument &document, QPrinter &printer);
};
