#pragma once

#include "Esito.h"
#include "Lavoro.h"
#include "LoadTest.h"
#include "LoadTestJob.h"

#include <QList>

// The complete example jobs of the example archive, which the tool writes and the tests and
// benchmarks start from: what the engineer types, and what the windows compute from it.
namespace ExampleJobs {

// The strip L = 500, I = 50, B = 100, H = 24, s = 4, b0 = 8, restrained ends, works completed,
// load elements of 30 kg: the worked example (test load 438 kg/m², 73 elements, theoretical
// deflection 4,06 mm). Its read deflections (frecciamax, frecciafine: 2,35 and 2,35 mm) are
// those of its readings, firstReadings().
Lavoro first();
// The strip L = 420, I = 40, B = 100, H = 20, s = 4, b0 = 10, simply supported, in the rough.
Lavoro second();

// The load test of the first job as read on site: F1 at midspan, A1 and A2 at the supports
// (0,01 mm), four loading steps of 109,5 kg/m² up to its carprovamq of 438 kg/m², each held
// until the readings settle, three unloading steps and the residual at 0, held too (the step
// at 438 kg/m² three readings over an hour, the residual two). Net deflections 0,565, 1,145,
// 1,75 and 2,35 mm under load, 0,30 mm residual: against the deflection calculated for
// 438 kg/m², 2,91 mm, the test passes (residual 12,8 %, elastic 2,05 mm, linearity index
// 3,8 %, the first step its reference).
LoadTest firstReadings();

// What the checks of a load test take from the first job once complete: n 3, L 500, E 200000,
// J 36800, test load 438 kg/m², theoretical deflection 4,06 mm.
LoadTestJob firstTestJob();

// Both, with their section, test load, load elements, theoretical deflection and start date in
// words computed; a refusal of a calculation names the field at fault.
Esito complete(QList<Lavoro> &jobs);

// The section, the test load, the load elements and the theoretical deflection of a job, from
// its entered data and the state of the works avanz ("C" completed, "R" in the rough).
Esito derive(Lavoro &job, const QString &avanz);

} // namespace ExampleJobs
