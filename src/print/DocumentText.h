#pragma once

#include "ArchiveRecord.h"
#include "PrintedDocument.h"

#include <QString>

#include <memory>

class QTextDocument;

// What every document makes of a template's HTML and of its record: the text, the heading its
// later pages repeat and what its PDF says of it.
class DocumentText
{
public:
    // The HTML as a text in Liberation Sans 10 pt, a text longer than its place wrapping at a
    // break chance, or anywhere.
    static std::unique_ptr<QTextDocument> fromHtml(const QString &html);
    // "RELAZIONE DI COLLAUDO — scheda d'archivio n. 12 — Rossi Mario"; a record without a
    // counter (a job not yet archived) and without an owner leaves those parts out.
    static QString headingOf(const QString &title, const ArchiveRecord &record);
    // The document's name, the collaudatore, the building and its town.
    static DocumentMetadata metadataOf(const QString &title, const ArchiveRecord &record);
    // A record's text without its padding blanks.
    static QString stored(const ArchiveRecord &record, const char *column);
};
