#pragma once

#include "PrintedDocument.h"
#include "core/Esito.h"

#include <QByteArray>
#include <QDateTime>

class DocumentPages;

// PDF/A-1b, the form Italian public offices take for filing: every font embedded (Qt does it for
// this version), an sRGB output intent, and XMP metadata that identifies the version and carries
// the title, the author, the subject and the dates. Qt puts its own XMP in place of ours unless
// we give one, and writes the creation date into the document information itself: ours carries
// the same second, to the same offset from UTC.
class PdfA
{
public:
    // The whole file in memory; nothing is written anywhere.
    static Esito write(const DocumentPages &pages, const DocumentMetadata &metadata,
                       QByteArray &pdf);
    // The XMP packet for a document created at the given time (whole seconds, local time).
    static QByteArray xmp(const DocumentMetadata &metadata, const QDateTime &created);
    // "2024-03-12T09:30:00+01:00", or with "Z" at UTC, as the document information has it.
    static QString xmpDate(const QDateTime &time);
};
