#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Dialogs;
class ProgramEnd;
class QWidget;

// What printing reads of the archive window: the record it has on show.
struct RecordOnShow
{
    QString
        caption; // of the navigation bar: "" before any record, else "Record: n" (or "Record: …")
    qint64 counter = -1;      // the record's counter, as the cursor holds it (-1 when none)
    QString archive;          // the archive file the window has open
    QWidget *owner = nullptr; // the archive window, which the report control belongs to
};

// What printing needs of the window that starts it.
struct PrintHost
{
    QWidget *window = nullptr; // the parent of the document choice and of the messages
    Dialogs *dialogs = nullptr;
    // The record on show in the archive window, loaded (which opens the chosen archive file)
    // when it is not; nothing when the window could not be loaded.
    std::function<std::optional<RecordOnShow>()> recordOnShow;
    // Unloads the archive window, writing what it holds pending.
    std::function<bool()> unloadArchiveWindow;
    // The preview, which has no parent, closes when this tells that the program ends.
    ProgramEnd *programEnd = nullptr;
};

// One printable document: its short name (the command line's), its line in the document
// choice (empty for a document that "SCEGLI" does not offer) and its template. The test report
// prints a job with the readings of its load test (VerbaleReport), not a record alone.
struct PrintableDocument
{
    QString name;
    QString choiceLine;
    QString templateFile;
    bool withReadings = false;
};

// "SCEGLI": prints one of the four documents for the record on show in the archive window.
class PrintCommand
{
public:
    // The printable documents: the four of the document choice in number order, then the test
    // report, which the readings window and the command line print. A new document joins here.
    static const QList<PrintableDocument> &documents();
    // The document of a short name ("RelCol", case not minded), nullptr when there is none.
    static const PrintableDocument *documentNamed(const QString &name);
    // The document choice, in number order: "1-  STAMPA DOCUMENTAZIONE PRELIMINARE", ...
    static QStringList choiceLines();
    // The template of each document of the choice, in the same order.
    static QStringList templateNames();
    // The prompt of the document choice: the four lines, each followed by a line feed.
    static QString choicePrompt();

    static void run(const PrintHost &host);
};
