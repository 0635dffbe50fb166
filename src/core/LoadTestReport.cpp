/*
 * Turns the results of a load test analysis into display text and gathers them as name and value
 * lines. Small formatters each handle one kind of figure, and verificaLines calls them on what the
 * analysis returns, without computing any check itself. A missing optional becomes an empty
 * string, so it stays distinct from a real zero or a failed check. Nothing is kept between calls.
 */
#include "LoadTestReport.h"

#include "numeri.h"

QString deflectionText(std::optional<double> millimetres)
{
    // A measured zero still gives "0,00"; just a missing value gives empty text.
    return millimetres ? fixedDecimalComma(*millimetres, 2) : QString();
}

QString percentText(std::optional<double> fraction)
{
    return fraction ? fixedDecimalComma(*fraction * 100, 1) : QString();
}

QString loadText(double value)
{
    QString text = fixedDecimalComma(value, 2);
    // Zeros are cut only after a comma, or "100" would shrink to "1". So "437,50" becomes "437,5",
    // and "438,00" loses both zeros and then the comma.
    if (text.contains(QLatin1Char(','))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char(',')))
            text.chop(1);
    }
    // A tiny negative load such as -0.001, rounded to "-0,00", is trimmed to "-0" above; the sign
    // is dropped here.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString checkText(std::optional<bool> passed)
{
    if (!passed)
        return {};
    return *passed ? QStringLiteral("sì") : QStringLiteral("no");
}

QString stepListText(const QList<int> &steps)
{
    QStringList numbers;
    for (const int step : steps)
        numbers << plainForm(qint32(step));
    return numbers.join(QLatin1Char(','));
}

namespace {

QString stepNumberText(const LoadTestAnalysis &a, std::optional<qsizetype> step)
{
    // The optional holds a position in steps(), not the number shown, and must be within that
    // list.
    return step ? QString::number(a.steps()[*step].number) : QString();
}

QString judgedNames(const LoadTestAnalysis &a)
{
    QStringList names;
    for (const LoadTestAnalysis::GaugeResult &g : a.gauges())
        names << g.name;
    return names.join(QStringLiteral(", "));
}

} // namespace

QStringList verificaLines(const LoadTestAnalysis &a)
{
    const std::optional<double> maxLoad = a.maxLoad();
    const std::optional<int> cycle = a.residualCycle();
    // The order of these entries is the order of the output. An empty value keeps its line, with
    // name and tab, so the number of lines is fixed. A test load of zero or less counts as not
    // given.
    const QList<std::pair<const char *, QString>> lines = {
        {"comparatore", a.governingName()},
        {"f_max", deflectionText(a.maxDeflection())},
        {"f_res", deflectionText(a.residualDeflection())},
        {"f_el", deflectionText(a.elasticDeflection())},
        {"f_calcolata", deflectionText(a.calculatedDeflection())},
        {"rapporto_residuo", percentText(a.residualRatio())},
        {"indice_linearita", percentText(a.linearityIndex())},
        {"isteresi", percentText(a.hysteresisRatio())},
        {"verifica_residuo", checkText(a.residualCheck())},
        {"verifica_elastica", checkText(a.elasticCheck())},
        {"verifica_linearita", checkText(a.linearityCheck())},
        {"gradini_non_stabilizzati", stepListText(a.unsettledSteps())},
        {"esito", a.outcomeText()},
        {"carico_massimo", maxLoad ? loadText(*maxLoad) : QString()},
        {"carico_di_prova", a.testLoad() > 0 ? loadText(a.testLoad()) : QString()},
        {"gradino_carico_massimo", stepNumberText(a, a.peakStep())},
        {"gradino_residuo", stepNumberText(a, a.endStep())},
        {"comparatori_giudicati", judgedNames(a)},
        {"ciclo_residuo", cycle ? QString::number(*cycle) : QString()},
        {"avvisi", a.warnings().join(QStringLiteral("; "))},
    };
    QStringList out;
    for (const auto &[name, value] : lines)
        out << QLatin1String(name) + QLatin1Char('\t') + value;
    return out;
}
