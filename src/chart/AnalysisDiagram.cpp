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

} // namespace

LoadDeflectionData diagramData(const LoadTestAnalysis &analysis)
{
    LoadDeflectionData data;
    data.loading = points(analysis.loadingSeries());
    data.unloading = points(analysis.unloadingSeries());
    for (const QList<QPointF> &cycle : analysis.laterCycles())
        data.laterCycles.append(points(cycle));
    if (const std::optional<QLineF> line = analysis.calculatedLine()) {
        data.calculatedDeflection = line->p2().x();
        data.maximumLoad = line->p2().y();
    }
    return data;
}
