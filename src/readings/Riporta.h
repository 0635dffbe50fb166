#pragma once

#include "core/Esito.h"

#include <QString>

class LoadTest;
class LoadTestAnalysis;
class StatoLavoro;
struct Lavoro;

// "RIPORTA": the governing gauge's largest net deflection of the first cycle (its f_max) goes
// into the job's frecciamax and its deflection at the last row of the maximum-load step into
// frecciafine, each written to the decimals of the governing gauge (at least 2) and read back
// by the rules the data-entry window stores those boxes by (commas as points, then the
// tolerant reading). Refused, with nothing changed, while either cannot be computed or the
// largest is not above 0.
Esito riportaFrecce(StatoLavoro &stato, const LoadTestAnalysis &analysis, int decimals);

// The decimals RIPORTA writes the deflections with: the governing gauge's, at least 2.
int riportaDecimals(const LoadTest &test, const LoadTestAnalysis &analysis);

// When the readings give deflections (as RIPORTA would write them) that differ from the job's
// frecciamax or frecciafine, the line that says so; empty when they agree or the readings give
// none.
QString riportaMismatch(const Lavoro &lavoro, const LoadTest &test,
                        const LoadTestAnalysis &analysis);
