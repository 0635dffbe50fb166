#pragma once

#include "LoadTestAnalysis.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The checks of a load test as text, the same in the window, the printed report and the
// command line, under every regional setting: the Italian decimal comma, no unit, empty for a
// figure or check that cannot be computed.

// A deflection in mm to 2 decimals: "2,10".
QString deflectionText(std::optional<double> millimetres);
// A ratio as a percentage to 1 decimal, without "%": 0.114285 gives "11,4".
QString percentText(std::optional<double> fraction);
// A load in kg/m² (or any figure so written) to at most 2 decimals, no trailing zeros: "438",
// "437,94".
QString loadText(double value);
// "sì", "no", or empty.
QString checkText(std::optional<bool> passed);
// Step numbers separated by commas: "2,5".
QString stepListText(const QList<int> &steps);

// The lines of `verifica`, "name<TAB>value", in this order: comparatore (the governing gauge),
// f_max, f_res, f_el, f_calcolata (the one used), rapporto_residuo, indice_linearita, isteresi,
// verifica_residuo, verifica_elastica, verifica_linearita, gradini_non_stabilizzati, esito,
// carico_massimo, carico_di_prova, gradino_carico_massimo, gradino_residuo,
// comparatori_giudicati, ciclo_residuo, avvisi. The figures are the governing gauge's over the
// first cycle, also when a later cycle met the residual.
QStringList verificaLines(const LoadTestAnalysis &analysis);
