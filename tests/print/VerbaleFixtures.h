#pragma once

// The load tests the report is printed for: the worked example of the checks, two midspan
// gauges of which the second fails, and a long test of 60 rows and 8 gauges as a logger gives
// it on site (three midspan gauges, four at the supports, one elsewhere; ten loading steps held
// for three readings each, nine unloading steps, the residual read twice).

#include "../core/LoadTestFixture.h"
#include "core/LoadTest.h"
#include "core/LoadTestCsv.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace VerbaleFixtures {

// A test from the text of its CSV file, as the collaudatore imports it.
inline LoadTest fromCsv(const char *csv)
{
    const Parsed<LoadTestCsv::Contents> read = LoadTestCsv::read(QByteArray(csv));
    if (!read.ok())
        qFatal("fixture: %s", qPrintable(read.errore));
    LoadTest test;
    const Esito set = test.setReadings(read.value.gauges, read.value.rows);
    if (!set.ok())
        qFatal("fixture: %s", qPrintable(set.errore));
    return test;
}

// The worked example of the checks, on job 1 of the example archive (n 3, L 500, E 200000,
// J 36800, test load 438 kg/m²): zero at 08:20, a witness gauge, two midspan gauges. F1: f_max
// 2,09, f_res 0,30, ρ 14,4 %, f_el 1,79 against f_calc(438) 2,91, linearity 3,3 % (step 2
// against step 1), hysteresis 22,6 %; F2: f_max 1,93, f_res 0,29, ρ 15,0 %, f_el 1,64,
// linearity 3,6 %. F1 governs; PROVA SUPERATA.
inline LoadTest workedExample()
{
    return loadtest::soundExample();
}

// Two midspan gauges on the same job, the second one failing: F1 governs (f_max 3,10 mm) and
// passes every check (f_el 2,80 mm against f_calc(438) 2,91 mm); F2 (f_max 3,00 mm) recovers
// almost all of it, and its f_el of 2,95 mm is above the calculated one: PROVA NON SUPERATA:
// F2: freccia elastica. Step 3 is read once.
inline LoadTest twoGaugesFailed()
{
    return fromCsv("comparatori;F1;F2;A1\n"
                   "posizioni;mezzeria;mezzeria;appoggio\n"
                   "gradino;fase;carico;ora;temperatura;F1;F2;A1\n"
                   "0;carico;0;12/03/2003 08:00;14,5;0,00;0,00;0,00\n"
                   "0;carico;0;08:15;14,5;0,00;0,00;0,00\n"
                   "1;carico;219;08:35;14,8;1,52;1,48;0,00\n"
                   "1;carico;219;08:50;14,9;1,53;1,48;0,00\n"
                   "2;carico;438;09:10;15,1;3,08;2,98;0,00\n"
                   "2;carico;438;09:40;15,3;3,10;3,00;0,00\n"
                   "2;carico;438;10:10;15,4;3,10;3,00;0,00\n"
                   "3;scarico;219;10:30;15,6;1,80;1,60;0,00\n"
                   "4;scarico;0;10:50;15,8;0,31;0,06;0,00\n"
                   "4;scarico;0;11:20;15,9;0,30;0,05;0,00\n");
}

// A reading rounded to the gauge's 0,01 mm, as a dial shows it.
inline double dial(double millimetres)
{
    return std::round(millimetres * 100) / 100;
}

inline LoadTest longTest()
{
    LoadTest test;
    const QList<std::pair<const char *, GaugePosition>> gauges = {
        {"F1", GaugePosition::Midspan}, {"F2", GaugePosition::Midspan},
        {"F3", GaugePosition::Midspan}, {"A1", GaugePosition::Support},
        {"A2", GaugePosition::Support}, {"A3", GaugePosition::Support},
        {"A4", GaugePosition::Support}, {"T1", GaugePosition::Other}};
    for (const auto &[name, position] : gauges)
        test.insertGauge(test.gauges().size(), Gauge{QString::fromLatin1(name), position, 0.01});

    int minutes = 8 * 60;
    int rowIndex = 0;
    auto add = [&](int step, Phase phase, double load, double midspan, double support) {
        ReadingRow row;
        row.step = step;
        row.phase = phase;
        row.load = load;
        row.time = QStringLiteral("%1:%2")
                       .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                       .arg(minutes % 60, 2, 10, QLatin1Char('0'));
        row.temperature = std::round((14.2 + 0.05 * rowIndex) * 10) / 10;
        const double spread[] = {1.0, 0.93, 0.88};
        for (double share : spread)
            row.readings << dial(midspan * share);
        const double supports[] = {1.0, 0.8, 1.1, 0.9};
        for (double share : supports)
            row.readings << dial(support * share);
        row.readings << dial(0.3 * midspan);
        test.insertRow(test.rows().size(), row);
        minutes += 10;
        ++rowIndex;
    };
    // Loading: f ≈ 0,0052 mm per kg/m², softening a little towards the top, creeping while
    // held (at step 5 by more than a gauge division: not settled, a warning). Unloading: back
    // along a straight line to the residual, recovering while held.
    auto curve = [](double load) { return 0.0052 * load * (1 + load / 4000); };
    add(0, Phase::Loading, 0, 0, 0);
    for (int step = 1; step <= 10; ++step) {
        const double load = 50.0 * step;
        const double creep = step == 5 ? 0.02 : 0.004;
        for (int hold = 0; hold < 3; ++hold)
            add(step, Phase::Loading, load, curve(load) + creep * hold, 0.0002 * load);
    }
    const double top = curve(500) + 0.008;
    const double residual = 0.26;
    for (int step = 11; step <= 19; ++step) {
        const double load = 50.0 * (20 - step);
        const double f = residual + (top - residual) * load / 500;
        for (int hold = 0; hold < 3; ++hold)
            add(step, Phase::Unloading, load, f - 0.003 * hold, 0.0001 * load);
    }
    for (int hold = 0; hold < 2; ++hold)
        add(20, Phase::Unloading, 0, residual + 0.02 - 0.004 * hold, 0);
    return test;
}

// A test of the long test's eight gauges with as many rows as asked (at least 4): the load
// raised to 500 kg/m² in steps held for three readings over the first half of the rows, taken
// back to 0 in the same way, the last step holding whatever rows remain.
inline LoadTest testOfRows(int rows)
{
    LoadTest test;
    for (const char *name : {"F1", "F2", "F3", "A1", "A2", "A3", "A4", "T1"}) {
        const GaugePosition position = name[0] == 'F'   ? GaugePosition::Midspan
                                       : name[0] == 'A' ? GaugePosition::Support
                                                        : GaugePosition::Other;
        test.insertGauge(test.gauges().size(), Gauge{QString::fromLatin1(name), position, 0.01});
    }
    const int loadingSteps = std::max(1, (rows - 1) / 6);
    const int steps = std::max(2, (rows - 1 + 2) / 3);
    for (int r = 0; r < rows; ++r) {
        const int step = r == 0 ? 0 : std::min(steps, (r - 1) / 3 + 1);
        const bool loading = step <= loadingSteps;
        const int fromTop = loading ? step : std::max(0, 2 * loadingSteps - step);
        const double load = 500.0 * fromTop / loadingSteps;
        const auto curve = [](double q) { return 0.0052 * q * (1 + q / 4000); };
        const double midspan = loading ? curve(load) : 0.26 + (curve(500) - 0.26) * load / 500;
        ReadingRow row;
        row.step = step;
        row.phase = loading ? Phase::Loading : Phase::Unloading;
        row.load = load;
        const int minutes = 7 * 60 + 4 * r;
        row.time = QStringLiteral("%1:%2")
                       .arg(minutes / 60 % 24, 2, 10, QLatin1Char('0'))
                       .arg(minutes % 60, 2, 10, QLatin1Char('0'));
        row.temperature = std::round((14.2 + 0.01 * r) * 10) / 10;
        for (double share : {1.0, 0.93, 0.88})
            row.readings << dial(midspan * share);
        for (double share : {1.0, 0.8, 1.1, 0.9})
            row.readings << dial(0.0002 * load * share);
        row.readings << dial(0.3 * midspan);
        test.insertRow(test.rows().size(), row);
    }
    return test;
}

} // namespace VerbaleFixtures
