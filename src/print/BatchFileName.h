#pragma once

#include <QString>
#include <QtGlobal>

// The name of each PDF a batch writes into its folder, "12-Rossi Mario.pdf": the counter, a
// dash and the owner without its leading and trailing blanks, its accents composed and kept,
// with "_" for what a file name cannot hold on the systems an office shares files on
// (/ \ < > : " | ? *, tabs, line breaks and other control characters, invisible marks), cut to
// ownerBytes of UTF-8 between whole characters; "12.pdf" for a job without an owner. The
// counter leads: no name starts with a dot or a dash, none is a name Windows keeps for itself
// (CON, NUL), and two owners that give the same text still give two files.
class BatchFileName
{
public:
    // 25 characters of the program's owner field fit whatever they are, and with the counter,
    // the dash and ".pdf" the name stays far below the 255 bytes of Linux file systems, the 143
    // of an encrypted home folder, and the 260 characters of a whole Windows path on an office's
    // shared folder.
    static constexpr qsizetype ownerBytes = 100;

    static QString of(qint64 counter, const QString &owner);
    // The longest start of text within bytes of UTF-8, cut between two characters as a reader
    // sees them (a letter stays with its accent), or between code points when the first one is
    // already longer.
    static QString cutToBytes(const QString &text, qsizetype bytes);
    // A line for a terminal, which what an archive holds could otherwise command: "_" for each
    // control or invisible character but the line feed.
    static QString forTerminal(const QString &line);
};
