#pragma once

#include "ArchiveRecord.h"

#include <QMap>
#include <QString>

// What the documents print for one archive record, as plain text (escaping is the renderer's
// business):
// - texts without their padding blanks;
// - numbers to the precision an engineer writes each quantity, with the decimal comma;
// - the start date in words worked out now from datainizio, in correct Italian (dataInParole:
//   "ventitré", "duemilatré"), whatever the record holds in Anno, Mese and Giorno, which the
//   archive keeps as they were written, cut to 25 characters;
// - an empty field as a line of underscores to fill in by pen: N for a field of N characters,
//   never more than a line;
// - very long unbroken texts with a break chance every few characters, so that a text longer
//   than its place on the page wraps anywhere and is laid out in linear time; a value longer
//   than any field can be (from a file made elsewhere) is cut, saying so;
// - "esito", the outcome of the test by the verdict rule, and "datainlettere", the whole date;
// - "esito_prova", the outcome of the checks of the readings, empty for a job without
//   readings (ReadingsOutcome).
class DocumentValues
{
public:
    // The longest fill-in line: it fits the narrowest place a field has on the page.
    static constexpr int longestFillLine = 50;
    // Unbroken runs get an invisible break chance (U+200B) after this many characters.
    static constexpr int longestUnbrokenRun = 40;
    // What an archive from elsewhere may hold beyond any field's width is printed up to these
    // lengths, then cut with a note that says so: the description (500 characters in the job)
    // in full up to 300,000, every other value up to 1,000 characters. So no value takes
    // longer than a second to print.
    static constexpr qsizetype longestDescription = 300000;
    static constexpr qsizetype longestValue = 1000;

    static QMap<QString, QString> of(const ArchiveRecord &record);

    // Decimals printed for a number column; -1 for a column that is not a number.
    static int decimalsOf(const QString &column);
    // The fill-in line of a field: its width in underscores, at most longestFillLine.
    static QString fillLine(const QString &field);
    // Stored number text to printed text ("216,943756103516" with 2 decimals: "216,94").
    static QString number(const QString &stored, int decimals);
    // The start date in words ("dodici marzo duemilatré"); empty when it cannot be read.
    struct DateInWords
    {
        QString giorno, mese, anno;
        bool ok() const { return !giorno.isEmpty(); }
    };
    static DateInWords dateInWords(const QString &datainizio);
    // The text with a break chance after every longestUnbrokenRun characters without one.
    static QString breakable(const QString &text);
    // The text cut to at most limit characters, with a note of its full length when cut.
    static QString bounded(const QString &text, qsizetype limit);
};
