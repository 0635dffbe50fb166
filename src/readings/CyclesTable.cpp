/*
 * Fills a table with one row for each pair of cycle and gauge, grouped by cycle. The first cycle's
 * figures come from the gauge's main results, those of later cycles from its laterCycles entry
 * with the same number, and the two have separate residual limits. Wording and colours of the
 * check are borrowed from ChecksPanel, so both views speak alike.
 */
#include "CyclesTable.h"

#include "ChecksPanel.h"
#include "core/LoadTestAnalysis.h"
#include "core/LoadTestReport.h"

namespace {

using Analysis = LoadTestAnalysis;

// The first cycle sets the load the later ones must reach, so it is never compared with it. With a
// first maximum of 200, a complete later cycle up to 150 gives "no: sotto 200 kg/m²" and one up to
// exactly 200 gives "sì". This is only the text: whether the check is judged comes from
// LaterCycle::counts in display, so the two rules have to be kept in step.
QString countsText(const Analysis &a, const Analysis::Cycle &cycle)
{
    if (cycle.number == 1)
        return cycle.endStep ? QStringLiteral("primo ciclo") : QStringLiteral("incompleto");
    if (!cycle.endStep)
        return QStringLiteral("no: incompleto");
    const std::optional<double> firstMax = a.maxLoad();
    if (firstMax && cycle.maxLoad < *firstMax)
        return QStringLiteral("no: sotto %1 kg/m²").arg(loadText(*firstMax));
    return QStringLiteral("sì");
}

} // namespace

CyclesTable::CyclesTable(QWidget *parent) : ResultsTable(parent)
{
    setObjectName(QStringLiteral("GrdCicli"));
    setShape({QStringLiteral("Ciclo"), QStringLiteral("Carico massimo\n[kg/m²]"),
              QStringLiteral("Conta"), QStringLiteral("Comparatore"),
              QStringLiteral("f iniziale\n[mm]"), QStringLiteral("f_max\n[mm]"),
              QStringLiteral("f_res\n[mm]"), QStringLiteral("ρ\n[%]"),
              QStringLiteral("Freccia residua")},
             0);
}

void CyclesTable::display(const LoadTestAnalysis &a)
{
    const qsizetype gauges = a.gauges().size();
    // Three cycles and two gauges make 6 rows, and the second gauge of the second cycle is row 3.
    // Without gauges the table is emptied.
    setRowCount(int(a.cycles().size() * gauges));
    int row = 0;
    for (qsizetype c = 0; c < a.cycles().size(); ++c) {
        const Analysis::Cycle &cycle = a.cycles()[c];
        for (qsizetype g = 0; g < gauges; ++g, ++row) {
            const Analysis::GaugeResult &gauge = a.gauges()[g];
            // These stay empty when a gauge has no entry for a later cycle; the row is still
            // written, as not judged.
            std::optional<double> start, max, residual, ratio;
            std::optional<bool> check;
            bool judged = cycle.number == 1;
            QString limit = percentText(a.residualLimit());
            if (cycle.number == 1) {
                // The first cycle starts from zero deflection, while a later one starts from the f
                // left at its beginning.
                start = 0.0;
                max = gauge.maxDeflection;
                residual = gauge.residualDeflection;
                ratio = gauge.residualRatio;
                check = gauge.residualCheck;
            } else {
                limit = percentText(a.laterCycleLimit());
                for (const Analysis::LaterCycle &later : gauge.laterCycles) {
                    if (later.number != cycle.number)
                        continue;
                    start = later.start;
                    max = later.max;
                    residual = later.residual;
                    ratio = later.ratio;
                    // The result of a cycle that does not count is dropped, so its row is grey and
                    // not green or red. A cycle that counts but has no result reads "non
                    // calcolabile" with its limit, which differs from "non giudicata".
                    check = later.counts ? later.residualCheck : std::nullopt;
                    judged = later.counts;
                }
            }
            const bool governing = g == a.governingIndex();
            const QColor plain;
            setCell(row, CycleColumn, QString::number(cycle.number), plain, {}, governing);
            setCell(row, MaxLoadColumn, loadText(cycle.maxLoad), plain, {}, governing);
            setCell(row, CountsColumn, countsText(a, cycle), plain, {}, governing);
            setCell(row, GaugeColumn, gauge.name, plain, {}, governing);
            setCell(row, StartColumn, deflectionText(start), plain, {}, governing);
            setCell(row, MaxColumn, deflectionText(max), plain, {}, governing);
            setCell(row, ResidualColumn, deflectionText(residual), plain, {}, governing);
            setCell(row, RatioColumn, percentText(ratio), plain, {}, governing);
            setCell(
                row, CheckColumn,
                judged
                    ? QStringLiteral("%1 (limite %2 %)").arg(ChecksPanel::checkText(check), limit)
                    : QStringLiteral("non giudicata"),
                ChecksPanel::colourOf(check), {}, governing);
        }
    }
    fitColumns();
}
