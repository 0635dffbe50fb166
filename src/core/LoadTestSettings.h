#pragma once

#include "Esito.h"

#include <QString>

#include <optional>

// What the collaudatore sets for judging a load test, stored with the job (not in the CSV
// files of the readings). Ratios are fractions: 0.25 is 25 %.
struct LoadTestSettings
{
    static constexpr double defaultResidualLimit = 0.25;  // ACI 318-19 §27.5
    static constexpr double defaultLinearityLimit = 0.25; // ACI 437.2
    // Δr ≤ Δ/5 of a repeated test, ACI 318-19 §27.5.6.
    static constexpr double defaultLaterCycleLimit = 0.20;
    static constexpr double defaultTemperatureSpan = 3.0; // °C

    // The gauge the deflection is read on. Empty, or a name that is no longer a midspan gauge
    // of the test: the first midspan gauge (LoadTest::referenceGauge()).
    QString referenceGauge;
    double residualLimit = defaultResidualLimit;   // largest residual ratio f_res / f_max
    double linearityLimit = defaultLinearityLimit; // largest deviation-from-linearity index
    // Largest difference of the last two deflections of a settled step, mm. Empty: the
    // resolution of the reference gauge.
    std::optional<double> settlingTolerance;
    // The deflection the elastic one is compared with, mm. Empty: the job's calculated
    // deflection for the largest load applied.
    std::optional<double> calculatedDeflection;
    // The load the test must reach, kg/m². Empty: the job's carprovamq.
    std::optional<double> testLoad;
    // Largest residual ratio of a later cycle, (f_res,k - f_start,k) / (f_max,k - f_start,k),
    // when the first cycle failed the residual check alone.
    double laterCycleLimit = defaultLaterCycleLimit;
    // Shortest hold at the largest load, hours; 0: not checked.
    double minimumHold = 0;
    // Largest span of the readings' temperatures without a witness gauge, °C.
    double temperatureSpan = defaultTemperatureSpan;

    bool operator==(const LoadTestSettings &other) const = default;

    // Limits above 0 and at most 100 %, a tolerance, a hold and a span from 0 up, a test load
    // above 0, finite figures.
    Esito check() const;
};
