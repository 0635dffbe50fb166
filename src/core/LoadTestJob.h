#pragma once

#include "Lavoro.h"

#include <QDate>

#include <optional>

// What the checks of a load test take from its job: the beam the calculated deflection is worked
// out on, the test load the readings must reach, the whole-load deflection the job itself holds
// (mode 4's "Freccia teorica", shown beside the readings' own) and the day the test began.
struct LoadTestJob
{
    int deflectionCoefficient = 0;    // n of the restraint: 5, 3, 1 or 0
    double span = 0;                  // L, cm
    double elasticModulus = 0;        // E, kg/cm²
    double inertia = 0;               // J, cm⁴
    double testLoad = 0;              // carprovamq, kg/m²
    double theoreticalDeflection = 0; // frecciateor, mm, under the whole load
    double theoreticalLoad = 0;       // the whole load it is worked out for, kg/m²
    QDate startDate;                  // datainizio; invalid when it holds no date

    static LoadTestJob of(const Lavoro &lavoro);

    // The deflection at midspan under a uniform load of load kg/m² alone, in mm and unrounded:
    // n·(P / 100)·L⁴ / (384·E·J) cm, as the job's own deflection is worked out. Empty when n, E
    // or J is 0.
    std::optional<double> deflectionAt(double load) const;
};
