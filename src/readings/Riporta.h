#pragma once

#include "core/Esito.h"

class LoadTestAnalysis;
class StatoLavoro;

// "RIPORTA": the largest net deflection of the first cycle goes into the job's frecciamax and
// the deflection of its last row at the maximum load into frecciafine, each written to the
// decimals of the reference gauge (at least 2) and read back by the rules the data-entry
// window stores those boxes by (commas as points, then the tolerant reading). Refused, with
// nothing changed, while either cannot be computed or the largest is not above 0.
Esito riportaFrecce(StatoLavoro &stato, const LoadTestAnalysis &analysis, int decimals);
