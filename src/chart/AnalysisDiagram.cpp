/*
 * Copies a load test's analysis into the plain points that the chart draws. Both overloads go
 * through dataOf and differ only in the series they hand to it, so the calculated line is taken
 * from the analysis in the same way for each.
 */
#include "AnalysisDiagram.h"

#include "core/LoadTestAnalysis.h"

namespace {

QList<LoadDeflectionPoint> points(const QList<QPointF> &series)
{
    QList<LoadDeflectionPoint> out;
    out.reserve(series.size());
    for (const QPointF &p : series)
        out.append({p.x(), p.y()});
    return out;
}

LoadDeflectionData dataOf(const LoadTestAnalysis &analysis, const QList<QPointF> &loading,
                          const QList<QPointF> &unloading, const QList<QList<QPointF>> &later)
{
    LoadDeflectionData data;
    data.loading = points(loading);
    data.unloading = points(unloading);
    for (const QList<QPointF> &cycle : later)
        data.laterCycles.append(points(cycle));
    // The line's far end gives the deflection as its x and the load as its y; without a line both
    // fields stay as a new LoadDeflectionData has them.
    if (const std::optional<QLineF> line = analysis.calculatedLine()) {
        data.calculatedDeflection = line->p2().x();
        data.maximumLoad = line->p2().y();
    }
    return data;
}

} // namespace

LoadDeflectionData diagramData(const LoadTestAnalysis &analysis)
{
    return dataOf(analysis, analysis.loadingSeries(), analysis.unloadingSeries(),
                  analysis.laterCycles());
}

LoadDeflectionData diagramData(const LoadTestAnalysis &analysis, qsizetype gauge)
{
    // Checked before the list is indexed: with 3 gauges, both -1 and 3 turn back here.
    if (gauge < 0 || gauge >= analysis.gauges().size())
        return diagramData(analysis);
    const LoadTestAnalysis::GaugeResult &g = analysis.gauges()[gauge];
    return dataOf(analysis, g.loadingSeries, g.unloadingSeries, g.laterSeries);
}
