/*
 * Carries the first cycle's two deflections from the analysis into the job, and words the
 * difference when the job holds other figures. Writing and comparing both go through
 * storedFigures, so with the decimals of riportaDecimals the job is compared with the very values
 * RIPORTA would write.
 */
#include "Riporta.h"

#include "core/LoadTest.h"
#include "core/LoadTestAnalysis.h"
#include "core/StatoLavoro.h"
#include "core/numeri.h"

#include <algorithm>

namespace {

// The deflection as its box would hold it once typed.
std::optional<double> asStored(double millimetres, int decimals)
{
    // With 2 decimals 3.14159 is written "3,14" and read back as 3.14. The result is empty when
    // the text cannot be read back as a number.
    return readNumber(VirgolaInPunto(fixedDecimalComma(millimetres, decimals)));
}

struct Stored
{
    std::optional<double> max, atMaxLoad;
};

// Both figures or neither come from the analysis, but each may still turn out empty in asStored,
// so callers test both.
Stored storedFigures(const LoadTestAnalysis &analysis, int decimals)
{
    const std::optional<double> largest = analysis.largestDeflection();
    const std::optional<double> atMaxLoad = analysis.finalDeflectionAtMaxLoad();
    if (!largest || !atMaxLoad)
        return {};
    return {asStored(*largest, decimals), asStored(*atMaxLoad, decimals)};
}

} // namespace

int riportaDecimals(const LoadTest &test, const LoadTestAnalysis &analysis)
{
    const LoadTestAnalysis::GaugeResult *governing = analysis.governing();
    if (!governing || governing->gauge < 0 || governing->gauge >= test.gauges().size())
        return 2;
    // A gauge read to 1 decimal still gives 2; one read to 3 gives 3.
    return std::max(2, test.gauges()[governing->gauge].decimals());
}

Esito riportaFrecce(StatoLavoro &stato, const LoadTestAnalysis &analysis, int decimals)
{
    if (!analysis.largestDeflection() || !analysis.finalDeflectionAtMaxLoad())
        return Esito::rifiuto(QStringLiteral(
            "Mancano le frecce del primo ciclo (servono un comparatore in mezzeria e le sue "
            "letture fino al carico massimo): nulla è stato riportato."));
    decimals = std::max(decimals, 2);
    const Stored stored = storedFigures(analysis, decimals);
    if (!stored.max || !stored.atMaxLoad)
        return Esito::rifiuto(QStringLiteral(
            "Le frecce lette sono troppo grandi per il lavoro: nulla è stato riportato."));
    // Judged after rounding: 0.004 at 2 decimals has become 0 and is refused. The negated form
    // refuses a NaN as well.
    if (!(*stored.max > 0))
        return Esito::rifiuto(
            QStringLiteral("La freccia massima letta non è maggiore di 0 (un comparatore montato "
                           "al contrario?): nulla è stato riportato."));
    // The job is touched only after the last refusal, so the two fields change together or not at
    // all.
    Lavoro &l = stato.lavoro();
    l.frecciamax = *stored.max;
    l.frecciafine = *stored.atMaxLoad;
    return Esito::fatto();
}

QString riportaMismatch(const Lavoro &lavoro, const LoadTest &test,
                        const LoadTestAnalysis &analysis)
{
    const int decimals = riportaDecimals(test, analysis);
    const Stored stored = storedFigures(analysis, decimals);
    if (!stored.max || !stored.atMaxLoad || !(*stored.max > 0))
        return {};
    QStringList differences;
    const auto text = [decimals](double value) { return fixedDecimalComma(value, decimals); };
    // An exact comparison works here because the job's value, once reported, came out of the same
    // rounding and reading.
    if (lavoro.frecciamax != *stored.max)
        differences << QStringLiteral("la freccia massima del lavoro (%1 mm) non è quella delle "
                                      "letture (%2 mm)")
                           .arg(text(lavoro.frecciamax), text(*stored.max));
    if (lavoro.frecciafine != *stored.atMaxLoad)
        differences << QStringLiteral("la freccia di fine carico del lavoro (%1 mm) non è quella "
                                      "delle letture (%2 mm)")
                           .arg(text(lavoro.frecciafine), text(*stored.atMaxLoad));
    if (differences.isEmpty())
        return {};
    QString line = differences.join(QStringLiteral("; ")) +
                   QStringLiteral(": premere RIPORTA per portarvi quelle del comparatore %1.")
                       .arg(analysis.governingName());
    // Either difference can open the line, so both are worded in lower case and the capital is set
    // here. The line cannot be empty at this point.
    line[0] = line[0].toUpper();
    return line;
}
