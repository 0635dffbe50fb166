/*
 * Checks the judging limits of a load test one after the other and stops at the first that breaks
 * its rule, so the caller gets one message even when several figures are bad. The optional figures
 * are looked at only when set, and an empty one passes.
 */
#include "LoadTestSettings.h"

#include <cmath>

namespace {

// A percentage has to arrive as a fraction: 0.25 passes, 25 is refused, and so is 0, while exactly
// 1 (100 %) is allowed.
bool isRatio(double value)
{
    return std::isfinite(value) && value > 0 && value <= 1;
}

} // namespace

Esito LoadTestSettings::check() const
{
    if (!isRatio(residualLimit))
        return Esito::rifiuto(QStringLiteral(
            "Il limite del rapporto residuo deve essere maggiore di 0 e non oltre il 100 %."));
    if (!isRatio(linearityLimit))
        return Esito::rifiuto(QStringLiteral(
            "Il limite dell'indice di linearità deve essere maggiore di 0 e non oltre il 100 %."));
    if (settlingTolerance && !(std::isfinite(*settlingTolerance) && *settlingTolerance >= 0))
        return Esito::rifiuto(QStringLiteral(
            "La tolleranza di stabilizzazione deve essere un numero da 0 in su (in mm)."));
    // Only finiteness is asked here, so zero and negative deflections pass, unlike the other
    // figures.
    if (calculatedDeflection && !std::isfinite(*calculatedDeflection))
        return Esito::rifiuto(QStringLiteral("La freccia calcolata non è un numero."));
    if (testLoad && !(std::isfinite(*testLoad) && *testLoad > 0))
        return Esito::rifiuto(
            QStringLiteral("Il carico di prova deve essere un numero maggiore di 0 (in kg/m²)."));
    if (!isRatio(laterCycleLimit))
        return Esito::rifiuto(QStringLiteral("Il limite del rapporto residuo dei cicli successivi "
                                             "deve essere maggiore di 0 e non oltre il 100 %."));
    if (!(std::isfinite(minimumHold) && minimumHold >= 0))
        return Esito::rifiuto(QStringLiteral(
            "La durata minima al carico massimo deve essere un numero da 0 in su (in ore)."));
    if (!(std::isfinite(temperatureSpan) && temperatureSpan >= 0))
        return Esito::rifiuto(QStringLiteral(
            "L'escursione di temperatura ammessa deve essere un numero da 0 in su (in °C)."));
    return Esito::fatto();
}
