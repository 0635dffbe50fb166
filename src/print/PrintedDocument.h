#pragma once

#include <QList>
#include <QString>

#include <memory>

class QTextDocument;

// What a PDF says of the document it holds.
struct DocumentMetadata
{
    QString title;   // the document's name: "RELAZIONE DI COLLAUDO"
    QString author;  // the collaudatore
    QString subject; // the building and its town
};

// One record's pages: where its text starts and the heading its later pages repeat.
struct DocumentPart
{
    int firstBlock = 0;
    QString heading;
};

// A finished document: its text laid out by the templates, one part per record (each from a new
// page), and what the PDF says of it.
struct PrintedDocument
{
    std::shared_ptr<const QTextDocument> text;
    QList<DocumentPart> parts;
    DocumentMetadata metadata;
};
