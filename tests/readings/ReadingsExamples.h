#pragma once

// Jobs and readings for the readings window's checks: the example archive's first job (n 3,
// L 500, E 200000, J 36800, test load 438 kg/m², theoretical deflection 4,06 mm) and load tests
// written as the CSV files the program reads, times and witness gauge included.

#include "core/ExampleJobs.h"
#include "core/LoadTestCsv.h"

#include <QTest>

namespace readingsexamples {

inline Lavoro firstJob()
{
    QList<Lavoro> jobs;
    const Esito esito = ExampleJobs::complete(jobs);
    if (!esito.ok())
        qFatal("example jobs: %s", qPrintable(esito.errore));
    return jobs.value(0);
}

inline LoadTest fromCsv(const QByteArray &csv)
{
    const auto read = LoadTestCsv::read(csv);
    if (!read.ok())
        qFatal("csv: %s", qPrintable(read.errore));
    LoadTest test;
    const Esito esito = test.setReadings(read.value.gauges, read.value.rows);
    if (!esito.ok())
        qFatal("csv: %s", qPrintable(esito.errore));
    return test;
}

// The rows of the worked example with F2's column given: F1 and F2 at midspan, A1 and A2 at
// the supports, T1 a witness gauge.
inline LoadTest twoGauges(const QStringList &f2)
{
    const QStringList rows = {
        "0;carico;0;12/03/2003 08:00;14,5;0,00;%1;0,00;0,00;0,00",
        "0;carico;0;08:20;14,6;0,02;%1;0,00;0,00;0,01",
        "1;carico;219;08:40;14,8;1,05;%1;0,03;0,03;0,01",
        "1;carico;219;09:00;15,0;1,06;%1;0,03;0,03;0,01",
        "2;carico;438;09:20;15,3;2,12;%1;0,05;0,05;0,02",
        "2;carico;438;09:40;15,5;2,16;%1;0,06;0,06;0,02",
        "2;carico;438;10:00;15,6;2,17;%1;0,06;0,06;0,02",
        "3;scarico;219;10:20;15,8;1,40;%1;0,04;0,04;0,02",
        "4;scarico;0;10:40;16,0;0,35;%1;0,02;0,02;0,02",
        "4;scarico;0;11:00;16,1;0,34;%1;0,02;0,02;0,02",
    };
    QByteArray csv = "comparatori;F1;F2;A1;A2;T1\n"
                     "posizioni;mezzeria;mezzeria;appoggio;appoggio;testimone\n"
                     "risoluzioni;0,01;0,01;0,01;0,01;0,01\n"
                     "gradino;fase;carico;ora;temperatura;F1;F2;A1;A2;T1\n";
    for (qsizetype i = 0; i < rows.size(); ++i)
        csv += rows[i].arg(f2.value(i)).toUtf8() + '\n';
    return fromCsv(csv);
}

// The worked example: F1 governs (f_max 2,09, f_res 0,30), F2 passes too; PROVA SUPERATA.
inline LoadTest workedExample()
{
    return twoGauges(
        {"0,00", "0,01", "0,96", "0,97", "1,95", "1,99", "2,00", "1,30", "0,33", "0,32"});
}

// F2 reads more than F1 and its elastic deflection, 3,37 - 0,18 = 3,19 mm, is above the
// calculated 2,91 mm: F2 governs and fails.
inline LoadTest secondGaugeFails()
{
    return twoGauges(
        {"0,00", "0,01", "1,71", "1,72", "3,40", "3,43", "3,44", "2,00", "0,22", "0,21"});
}

} // namespace readingsexamples
