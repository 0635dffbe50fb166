#pragma once

#include "LoadDeflectionData.h"

#include <QtGlobal>

class LoadTestAnalysis;

// What the load–deflection diagram shows of a load test's analysis: the branches of the first
// cycle, the later cycles, and the calculated line up to the load the analysis gives it; no
// title (each user gives its own). The readings window and the printed report draw the same.
// The series are the reference gauge's.
LoadDeflectionData diagramData(const LoadTestAnalysis &analysis);
// The same for one midspan gauge, an index into analysis.gauges(); the calculated line is the
// same for every gauge. An index out of range gives the reference gauge's.
LoadDeflectionData diagramData(const LoadTestAnalysis &analysis, qsizetype gauge);
