#pragma once

// The load tests the report is printed for: the worked example of the readings, and a long test
// of 60 rows and 8 gauges as a logger gives it on site (three midspan gauges, four at the
// supports, one elsewhere; ten loading steps held for three readings each, nine unloading
// steps, the residual read twice).

#include "core/LoadTest.h"

#include <QStringList>

#include <cmath>
#include <optional>

namespace VerbaleFixtures {

// The worked example of the readings: F1 at midspan, A1 and A2 at the supports; f per step 0;
// 1,02; 2,10 (after 2,08: not settled); 1,32; 0,24.
inline LoadTest workedExample()
{
    LoadTest test;
    test.insertGauge(0, Gauge{QStringLiteral("F1"), GaugePosition::Midspan, 0.01});
    test.insertGauge(1, Gauge{QStringLiteral("A1"), GaugePosition::Support, 0.01});
    test.insertGauge(2, Gauge{QStringLiteral("A2"), GaugePosition::Support, 0.01});
    const struct
    {
        int step;
        Phase phase;
        double load, f1, a1, a2;
    } rows[] = {
        {0, Phase::Loading, 0, 0.00, 0.00, 0.00},     {1, Phase::Loading, 200, 1.04, 0.02, 0.02},
        {2, Phase::Loading, 400, 2.12, 0.04, 0.04},   {2, Phase::Loading, 400, 2.15, 0.04, 0.06},
        {3, Phase::Unloading, 200, 1.35, 0.03, 0.03}, {4, Phase::Unloading, 0, 0.25, 0.01, 0.01}};
    for (const auto &r : rows) {
        ReadingRow row;
        row.step = r.step;
        row.phase = r.phase;
        row.load = r.load;
        row.readings = {r.f1, r.a1, r.a2};
        test.insertRow(test.rows().size(), row);
    }
    return test;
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
    // held (at the maximum load by more than a gauge division: not settled). Unloading: back
    // along a straight line to the residual, recovering while held.
    auto curve = [](double load) { return 0.0052 * load * (1 + load / 4000); };
    add(0, Phase::Loading, 0, 0, 0);
    for (int step = 1; step <= 10; ++step) {
        const double load = 50.0 * step;
        const double creep = step == 10 ? 0.02 : 0.004;
        for (int hold = 0; hold < 3; ++hold)
            add(step, Phase::Loading, load, curve(load) + creep * hold, 0.0002 * load);
    }
    const double top = curve(500) + 0.04;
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

} // namespace VerbaleFixtures
