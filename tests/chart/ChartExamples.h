#pragma once

#include "chart/LoadDeflectionData.h"

// The diagrams the chart tests draw.
namespace ChartExamples {

// The worked example of the readings: f per step 0; 1,02; 2,10 at 400 kg/m², back through
// 1,32 to the residual 0,24; calculated deflection 4,06 mm.
inline LoadDeflectionData workedExample()
{
    LoadDeflectionData data;
    data.loading = {{0, 0}, {1.02, 200}, {2.10, 400}};
    data.unloading = {{2.10, 400}, {1.32, 200}, {0.24, 0}};
    data.calculatedDeflection = 4.06;
    return data;
}

// The worked example and a second cycle in steps of 100 kg/m², nearly elastic.
inline LoadDeflectionData withSecondCycle()
{
    LoadDeflectionData data = workedExample();
    data.title = QStringLiteral("Solaio piano primo, campata A-B: comparatore F1");
    data.laterCycles = {
        {{0.24, 0}, {0.70, 100}, {1.15, 200}, {1.62, 300}, {2.14, 400}, {1.45, 200}, {0.30, 0}}};
    return data;
}

} // namespace ChartExamples
