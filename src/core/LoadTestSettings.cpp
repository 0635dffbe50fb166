#include "LoadTestSettings.h"

#include <cmath>

namespace {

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
    if (calculatedDeflection && !std::isfinite(*calculatedDeflection))
        return Esito::rifiuto(QStringLiteral("La freccia calcolata non è un numero."));
    return Esito::fatto();
}
