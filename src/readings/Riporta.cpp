#include "Riporta.h"

#include "core/LoadTestAnalysis.h"
#include "core/StatoLavoro.h"
#include "core/numeri.h"

#include <algorithm>

namespace {

// The deflection as its box would hold it once typed.
std::optional<double> asStored(double millimetres, int decimals)
{
    return readNumber(VirgolaInPunto(fixedDecimalComma(millimetres, decimals)));
}

} // namespace

Esito riportaFrecce(StatoLavoro &stato, const LoadTestAnalysis &analysis, int decimals)
{
    const std::optional<double> largest = analysis.largestDeflection();
    const std::optional<double> atMaxLoad = analysis.finalDeflectionAtMaxLoad();
    if (!largest || !atMaxLoad)
        return Esito::rifiuto(QStringLiteral(
            "Mancano le frecce del primo ciclo (servono il comparatore di riferimento in "
            "mezzeria e le letture fino al carico massimo): nulla è stato riportato."));
    decimals = std::max(decimals, 2);
    const std::optional<double> fMax = asStored(*largest, decimals);
    const std::optional<double> fFine = asStored(*atMaxLoad, decimals);
    if (!fMax || !fFine)
        return Esito::rifiuto(QStringLiteral(
            "Le frecce lette sono troppo grandi per il lavoro: nulla è stato riportato."));
    if (!(*fMax > 0))
        return Esito::rifiuto(
            QStringLiteral("La freccia massima letta non è maggiore di 0 (un comparatore montato "
                           "al contrario?): nulla è stato riportato."));
    Lavoro &l = stato.lavoro();
    l.frecciamax = *fMax;
    l.frecciafine = *fFine;
    return Esito::fatto();
}
