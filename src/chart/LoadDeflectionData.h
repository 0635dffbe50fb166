#pragma once

#include <QList>
#include <QString>

#include <optional>

// One point of the load–deflection diagram: a step's net deflection and the load on the slab.
struct LoadDeflectionPoint
{
    double f = 0; // net deflection [mm]
    double P = 0; // load applied [kg/m²]
};

// What the load–deflection diagram shows, filled by its user from the readings. The diagram
// draws exactly these points, in this order; a point with a coordinate that is not a finite
// number of at most 1e12 in size cannot be placed and is left out.
struct LoadDeflectionData
{
    // Drawn above the diagram when not empty.
    QString title;
    // The first cycle: the loading branch from step 0 to the step m of the maximum load, and
    // the unloading branch from m to the step e at load 0. The unloading branch begins with
    // the point of m, so that the two branches meet.
    QList<LoadDeflectionPoint> loading;
    QList<LoadDeflectionPoint> unloading;
    // Each later cycle, its steps in reading order: shown, not judged.
    QList<QList<LoadDeflectionPoint>> laterCycles;
    // f_calcolata [mm]: the calculated line runs from (0, 0) to (f_calcolata, P_max), the
    // elastic response the design expects. Not drawn when empty or not above 0.
    std::optional<double> calculatedDeflection;
    // P_max [kg/m²]; when empty, the largest load of the loading branch (of every point when
    // the loading branch has none).
    std::optional<double> maximumLoad;
};
