#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class ArchiveWindow;
class Dialogs;
class ProgramEnd;
class QWidget;

// What printing needs of the window that starts it.
struct PrintHost
{
    QWidget *window = nullptr; // the parent of the document choice and of the messages
    Dialogs *dialogs = nullptr;
    // The archive window, loaded (which opens the chosen archive file) when it is not.
    std::function<ArchiveWindow *()> archiveWindow;
    // Unloads the archive window, writing what it holds pending.
    std::function<bool()> unloadArchiveWindow;
    // The preview, which has no parent, closes when this tells that the program ends.
    ProgramEnd *programEnd = nullptr;
};

// "SCEGLI": prints one of the four documents for the record on show in the archive window.
class PrintCommand
{
public:
    // The document choice, in number order: "1-  STAMPA DOCUMENTAZIONE PRELIMINARE", ...
    static QStringList choiceLines();
    // The template of each document, in the same order.
    static QStringList templateNames();
    // The prompt of the document choice: the four lines, each followed by a line feed.
    static QString choicePrompt();

    static void run(const PrintHost &host);
};
