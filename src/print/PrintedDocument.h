#pragma once

#include <QList>
#include <QString>

#include <memory>

class QObject;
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

// An object the program draws inside the text (the load–deflection diagram): the object type its
// characters carry and the handler (a QTextObjectInterface) that sizes and paints it. Every
// layout of the text registers it.
struct DocumentObject
{
    int type = 0;
    std::shared_ptr<QObject> handler;
};

// A finished document: its text laid out by the templates, one part per record (each from a new
// page), the objects drawn in it, and what the PDF says of it.
struct PrintedDocument
{
    std::shared_ptr<const QTextDocument> text;
    QList<DocumentPart> parts;
    QList<DocumentObject> objects;
    DocumentMetadata metadata;
};
