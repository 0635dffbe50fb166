#pragma once

#include <QString>
#include <QStringList>

class MainWindow;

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

    static void run(MainWindow &mainWindow);
};
