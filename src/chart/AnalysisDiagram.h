#pragma once

#include "LoadDeflectionData.h"

class LoadTestAnalysis;

// What the load–deflection diagram shows of a load test's analysis: the branches of the first
// cycle, the later cycles, and the calculated line up to the load the analysis gives it; no
// title (each user gives its own). The readings window and the printed report draw the same.
LoadDeflectionData diagramData(const LoadTestAnalysis &analysis);
