#pragma once

// Load tests written as the collaudatore reads them: gauges as "F1:mezzeria A1:appoggio" and
// rows as "step;phase;load;reading;reading;..." (decimal comma, empty: not read). Built through
// the model's own field readers, so a typo in a table fails loudly.

#include "core/LoadTest.h"
#include "core/LoadTestCsv.h"

#include <QStringList>
#include <QTest>

namespace loadtest {

inline LoadTest make(const QString &gauges, const QStringList &rows)
{
    LoadTest test;
    for (const QString &item : gauges.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        Gauge gauge;
        gauge.name = parts.value(0);
        gauge.position = Gauge::parsePosition(parts.value(1)).value;
        if (parts.size() > 2)
            gauge.resolution = Gauge::parseResolution(parts.value(2)).value;
        const Esito added = test.insertGauge(test.gauges().size(), gauge);
        if (!added.ok())
            qFatal("gauge %s: %s", qPrintable(item), qPrintable(added.errore));
    }
    for (const QString &line : rows) {
        const QStringList f = line.split(QLatin1Char(';'));
        if (f.size() != 3 + test.gauges().size())
            qFatal("row %s: wrong number of fields", qPrintable(line));
        ReadingRow row;
        row.step = ReadingRow::parseStep(f[0]).value;
        row.phase = ReadingRow::parsePhase(f[1]).value;
        row.load = ReadingRow::parseLoad(f[2]).value;
        for (qsizetype g = 3; g < f.size(); ++g) {
            const auto reading = ReadingRow::parseReading(f[g]);
            if (!reading.ok())
                qFatal("row %s: %s", qPrintable(line), qPrintable(reading.errore));
            row.readings << reading.value;
        }
        const Esito added = test.insertRow(test.rows().size(), row);
        if (!added.ok())
            qFatal("row %s: %s", qPrintable(line), qPrintable(added.errore));
    }
    return test;
}

// Rows as a CSV file of the readings holds them: "step;phase;load;time;temperature;readings..."
// (empty time or temperature: not written).
inline LoadTest makeTimed(const QString &gauges, const QStringList &rows)
{
    LoadTest test = make(gauges, {});
    for (const QString &line : rows) {
        const QStringList f = line.split(QLatin1Char(';'));
        if (f.size() != 5 + test.gauges().size())
            qFatal("row %s: wrong number of fields", qPrintable(line));
        ReadingRow row = test.blankRow();
        row.step = ReadingRow::parseStep(f[0]).value;
        row.phase = ReadingRow::parsePhase(f[1]).value;
        row.load = ReadingRow::parseLoad(f[2]).value;
        const auto time = ReadingRow::parseTime(f[3]);
        if (!time.ok())
            qFatal("row %s: %s", qPrintable(line), qPrintable(time.errore));
        row.time = time.value;
        row.temperature = ReadingRow::parseTemperature(f[4]).value;
        for (qsizetype g = 5; g < f.size(); ++g)
            row.readings[g - 5] = ReadingRow::parseReading(f[g]).value;
        const Esito added = test.insertRow(test.rows().size(), row);
        if (!added.ok())
            qFatal("row %s: %s", qPrintable(line), qPrintable(added.errore));
    }
    return test;
}

// A witness gauge of a finer resolution, read over midnight with dates and seconds.
inline LoadTest overnightWithWitness()
{
    LoadTest overnight =
        make(QStringLiteral("F1:mezzeria T1:testimone:0,005"),
             {QStringLiteral("0;carico;0;0,00;0,000"), QStringLiteral("1;carico;200;1,10;0,015"),
              QStringLiteral("2;scarico;0;0,20;0,010")});
    const QStringList times = {QStringLiteral("12/03/2003 23:50"), QStringLiteral("23:59:30"),
                               QStringLiteral("13/03/2003 00:10")};
    for (qsizetype r = 0; r < times.size(); ++r) {
        ReadingRow row = overnight.rows()[r];
        row.time = times[r];
        if (!overnight.setRow(r, row).ok())
            qFatal("overnight row");
    }
    return overnight;
}

// The example of a sound test, as a readings file: two gauges at midspan, two at the supports
// and a witness, two loading steps up to the job's 438 kg/m², each held until it settles, the
// residual held too. On job 1 of the example archive (n 3, L 500, E 200000, J 36800): zero at
// 08:20; F1 governs (f_max 2,09 against F2's 1,93) and f_calc(438) = 2,906 mm.
inline QByteArray soundExampleCsv()
{
    return "comparatori;F1;F2;A1;A2;T1\n"
           "posizioni;mezzeria;mezzeria;appoggio;appoggio;testimone\n"
           "risoluzioni;0,01;0,01;0,01;0,01;0,01\n"
           "gradino;fase;carico;ora;temperatura;F1;F2;A1;A2;T1\n"
           "0;carico;0;12/03/2003 08:00;14,5;0,00;0,00;0,00;0,00;0,00\n"
           "0;carico;0;08:20;14,6;0,02;0,01;0,00;0,00;0,01\n"
           "1;carico;219;08:40;14,8;1,05;0,96;0,03;0,03;0,01\n"
           "1;carico;219;09:00;15,0;1,06;0,97;0,03;0,03;0,01\n"
           "2;carico;438;09:20;15,3;2,12;1,95;0,05;0,05;0,02\n"
           "2;carico;438;09:40;15,5;2,16;1,99;0,06;0,06;0,02\n"
           "2;carico;438;10:00;15,6;2,17;2,00;0,06;0,06;0,02\n"
           "3;scarico;219;10:20;15,8;1,40;1,30;0,04;0,04;0,02\n"
           "4;scarico;0;10:40;16,0;0,35;0,33;0,02;0,02;0,02\n"
           "4;scarico;0;11:00;16,1;0,34;0,32;0,02;0,02;0,02\n";
}

inline LoadTest soundExample()
{
    const Parsed<LoadTestCsv::Contents> read = LoadTestCsv::read(soundExampleCsv());
    LoadTest test;
    if (!read.ok() || !test.setReadings(read.value.gauges, read.value.rows).ok())
        qFatal("sound example: %s", qPrintable(read.errore));
    return test;
}

// The worked example of the readings: F1 at midspan, A1 and A2 at the supports.
inline LoadTest workedExample()
{
    return make(QStringLiteral("F1:mezzeria A1:appoggio A2:appoggio"),
                {QStringLiteral("0;carico;0;0,00;0,00;0,00"),
                 QStringLiteral("1;carico;200;1,04;0,02;0,02"),
                 QStringLiteral("2;carico;400;2,12;0,04;0,04"),
                 QStringLiteral("2;carico;400;2,15;0,04;0,06"),
                 QStringLiteral("3;scarico;200;1,35;0,03;0,03"),
                 QStringLiteral("4;scarico;0;0,25;0,01;0,01")});
}

} // namespace loadtest
