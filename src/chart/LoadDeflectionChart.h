#pragma once

#include "ChartAxis.h"
#include "ChartStyle.h"
#include "LoadDeflectionData.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

class QPainter;

// The load–deflection diagram of a load test: the net deflection f [mm] across, the load P
// [kg/m²] upwards; the loading and unloading branches of the first cycle, the later cycles and
// the calculated line, with axes, grid and legend. The readings window and the printed report
// both draw it through paint(), into any painter: a widget, a picture, a printer or a PDF page,
// where it stays lines and text.
class LoadDeflectionChart
{
public:
    // Where the diagram's parts fall in a rectangle, in the painter's units.
    struct Layout
    {
        // False when the rectangle is too small for axes (only the white ground is painted)
        // or not a rectangle of finite size (nothing is).
        bool valid = false;
        QRectF plot; // the area inside the axes
        ChartAxis x; // f [mm]
        ChartAxis y; // P [kg/m²]
        // The point of (f, P) in the painter's units; the plot's corners for the axes' ends.
        QPointF map(double f, double P) const;
    };

    // Lays out the diagram of data in rect for the painter's device and scale.
    static Layout layout(const QPainter &painter, const QRectF &rect,
                         const LoadDeflectionData &data);
    // Paints the diagram in rect, on a white ground, and nothing outside it. The painter's
    // state is as before afterwards.
    static void paint(QPainter &painter, const QRectF &rect, const LoadDeflectionData &data);
    // The end of the calculated line, (f_calcolata, P_max); empty when it is not drawn (no
    // calculated deflection, or it or P_max not above 0).
    static std::optional<LoadDeflectionPoint> calculatedEnd(const LoadDeflectionData &data);
    // The series data gives points for, in the legend's order.
    static QList<ChartSeries> seriesShown(const LoadDeflectionData &data);

    static QString xAxisTitle() { return QStringLiteral("Freccia netta f [mm]"); }
    static QString yAxisTitle() { return QStringLiteral("Carico applicato P [kg/m²]"); }
    static QString noReadingsText() { return QStringLiteral("Nessuna lettura"); }
};
