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

    // The gauge the deflection is read on. Empty, or a name that is no longer a midspan gauge
    // of the test: the first midspan gauge (LoadTest::referenceGauge()).
    QString referenceGauge;
    double residualLimit = defaultResidualLimit;   // largest residual ratio f_res / f_max
    double linearityLimit = defaultLinearityLimit; // largest deviation-from-linearity index
    // Largest difference of the last two deflections of a settled step, mm. Empty: the
    // resolution of the reference gauge.
    std::optional<double> settlingTolerance;
    // The deflection the elastic one is compared with, mm. Empty: the job's frecciateor.
    std::optional<double> calculatedDeflection;

    bool operator==(const LoadTestSettings &other) const = default;

    // Limits above 0 and at most 100 %, a tolerance from 0 up, finite figures.
    Esito check() const;
};
