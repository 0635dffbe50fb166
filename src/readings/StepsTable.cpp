/*
 * Turns the results of a load-test analysis into rows of Italian text, one row per step in the
 * order the analysis holds them. display sets titles and shape from the gauges and steps it is
 * given, then fills each row, taking the branch, hold and tip texts from the helpers. Nothing of
 * the analysis is stored here, so a changed analysis shows only after another call to display.
 */
#include "StepsTable.h"

#include "ChecksPanel.h"
#include "core/LoadTestAnalysis.h"
#include "core/LoadTestReport.h"

#include <cmath>

namespace {

using Analysis = LoadTestAnalysis;

// Zero returns at once, so such a step carries no marks. The other branches can take both, maximum
// load first: "carico · carico massimo · residuo".
QString branchText(const Analysis &a, qsizetype k)
{
    const Analysis::Step &step = a.steps()[k];
    QString text;
    switch (step.branch) {
    case Analysis::Branch::Zero:
        return QStringLiteral("zero");
    case Analysis::Branch::Loading:
        text = QStringLiteral("carico");
        break;
    case Analysis::Branch::Unloading:
        text = QStringLiteral("scarico");
        break;
    case Analysis::Branch::Later:
        // The cycle is named only from 2 up: 2 gives "ciclo 2", while 1 or less gives "fuori
        // ciclo".
        text = step.cycle > 1 ? QStringLiteral("ciclo %1").arg(step.cycle)
                              : QStringLiteral("fuori ciclo");
        break;
    }
    if (a.peakStep() == k)
        text += QStringLiteral(" · carico massimo");
    if (a.endStep() == k)
        text += QStringLiteral(" · residuo");
    return text;
}

// Only Unsettled leaves the switch. A step not judged gets a tip just when one row was read; with
// any other count the tip is empty.
QString settlingTip(const Analysis::GaugeStep &value)
{
    switch (value.settling) {
    case Analysis::Settling::NotJudged:
        return value.rowsRead == 1
                   ? QStringLiteral("Una sola lettura: la stabilizzazione non è dimostrata.")
                   : QString();
    case Analysis::Settling::Settled:
        return QStringLiteral("Stabilizzato.");
    case Analysis::Settling::Unsettled:
        break;
    }
    return QStringLiteral("Non stabilizzato: ultime due frecce %1 e %2 mm.")
        .arg(deflectionText(value.previous), deflectionText(value.deflection));
}

} // namespace

StepsTable::StepsTable(QWidget *parent) : ResultsTable(parent)
{
    setObjectName(QStringLiteral("GrdGradini"));
}

QString StepsTable::holdText(std::optional<double> minutes)
{
    if (!minutes)
        return {};
    // Rounding comes before the split into hours, so 59.6 becomes 60 and reads "1 h 00 min", not
    // "60 min".
    const long long whole = std::llround(*minutes);
    if (whole < 60)
        return QStringLiteral("%1 min").arg(whole);
    return QStringLiteral("%1 h %2 min").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

void StepsTable::display(const LoadTestAnalysis &a)
{
    // Titles stand in the order of Column, seven before the gauges, so FirstGaugeColumn + g falls
    // under its gauge: index 2 goes to column 9.
    QStringList columns = {QStringLiteral("Gradino"),
                           QStringLiteral("Carico\n[kg/m²]"),
                           QStringLiteral("Ramo"),
                           QStringLiteral("Prima\nlettura"),
                           QStringLiteral("Ultima\nlettura"),
                           QStringLiteral("Durata"),
                           QStringLiteral("f_calc\n[mm]")};
    for (const Analysis::GaugeResult &g : a.gauges())
        columns << QStringLiteral("f %1\n[mm]").arg(g.name);
    setShape(columns, int(a.steps().size()));
    for (int k = 0; k < a.steps().size(); ++k) {
        const Analysis::Step &step = a.steps()[k];
        setCell(k, StepColumn, QString::number(step.number));
        setCell(k, LoadColumn, loadText(step.load));
        setCell(k, BranchColumn, branchText(a, k));
        setCell(k, FirstTimeColumn, step.firstTime);
        setCell(k, LastTimeColumn, step.lastTime);
        setCell(k, HoldColumn, holdText(step.holdMinutes));
        setCell(k, CalculatedColumn, deflectionText(step.calculated));
        for (int g = 0; g < a.gauges().size(); ++g) {
            const Analysis::GaugeStep &value = a.gauges()[g].steps.value(k);
            const bool unsettled = value.settling == Analysis::Settling::Unsettled;
            setCell(k, FirstGaugeColumn + g, deflectionText(value.deflection),
                    unsettled ? ChecksPanel::warningColour() : QColor(), settlingTip(value),
                    g == a.governingIndex());
        }
    }
    fitColumns();
}
