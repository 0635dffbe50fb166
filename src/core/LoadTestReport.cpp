#include "LoadTestReport.h"

#include "numeri.h"

QString deflectionText(std::optional<double> millimetres)
{
    return millimetres ? fixedDecimalComma(*millimetres, 2) : QString();
}

QString percentText(std::optional<double> fraction)
{
    return fraction ? fixedDecimalComma(*fraction * 100, 1) : QString();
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

QStringList verificaLines(const LoadTestAnalysis &a)
{
    const QList<std::pair<const char *, QString>> lines = {
        {"comparatore", a.referenceName()},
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
    };
    QStringList out;
    for (const auto &[name, value] : lines)
        out << QLatin1String(name) + QLatin1Char('\t') + value;
    return out;
}
