#pragma once

#include "Esito.h"
#include "LoadTest.h"
#include "Parsed.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The gauges and readings of a load test as a CSV file, as Italian spreadsheets and loggers
// write it: fields separated by ";" and never quoted, the decimal comma (a point is read too),
// UTF-8 with or without a byte order mark, lines beginning with "#" and empty lines ignored,
// LF or CRLF line ends:
//
//   comparatori;F1;A1;A2
//   posizioni;mezzeria;appoggio;appoggio
//   risoluzioni;0,01;0,01;0,01
//   gradino;fase;carico;ora;temperatura;F1;A1;A2
//   0;carico;0;12/03/2003 08:00;14,5;0,00;0,00;0,00
//   1;carico;219;08:40:00;14,8;1,05;0,03;0,03
//
// The three gauge lines may come in any order before the header, and each may be missing: the
// names are those of the header; a position or resolution not given is taken from the test's
// gauge of the same name, a resolution otherwise from the default. A time is "hh:mm",
// "gg/mm/aaaa hh:mm" or "aaaa-mm-gg hh:mm", with seconds or not (a spreadsheet saves "08:00" as
// "08:00:00"); a time earlier than the one before on the same date is refused. The settings
// (reference gauge, limits, tolerance, calculated deflection, test load, hold, temperature
// span) are not in the file: an import keeps the test's own. A file is read whole or not at
// all: the first bad line gives a message naming its line (and its column, when one field is
// at fault).
class LoadTestCsv
{
public:
    static constexpr qint64 maxFileSize = 16 * 1024 * 1024;

    struct Contents
    {
        QList<Gauge> gauges;
        QList<ReadingRow> rows;
    };

    // The contents of a file's bytes; `known`: the gauges the test has now.
    static Parsed<Contents> read(const QByteArray &bytes, const QList<Gauge> &known = {});
    // The file of the test's gauges and readings: LF line ends, no byte order mark, readings
    // with at least as many decimals as their gauge's resolution.
    static QByteArray write(const LoadTest &test);

    // The file's gauges and rows replace the test's; its settings stay. Nothing changes when
    // the file cannot be read or holds a bad line.
    static Esito importFile(const QString &path, LoadTest &test);
    // Written whole or not at all (the old file stays when writing fails); a symbolic link in
    // the way is refused.
    static Esito exportFile(const QString &path, const LoadTest &test);

    // A text field as written: one that a spreadsheet would take for a formula (it begins with
    // =, +, -, @, a tab or a carriage return), or that begins with an apostrophe, gets a leading
    // apostrophe, which unquotedText takes away again, so the round trip is exact.
    static QString quotedText(const QString &text);
    static QString unquotedText(const QString &field);

private:
    static bool startsAsFormula(const QString &text);
};
