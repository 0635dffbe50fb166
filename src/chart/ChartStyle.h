#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPen>
#include <QString>

class QPainter;
class QPaintDevice;
class QPointF;

// The lines of the load–deflection diagram. Each differs from the others by its dash and its
// marker as well as by its colour, so that the diagram reads in black-and-white print too.
enum class ChartSeries
{
    Loading,     // solid, filled circles
    Unloading,   // dashed, filled squares
    LaterCycles, // thin short dashes, lighter, small circles
    Calculated,  // dash-dot, a small diamond at its end
};

// Sizes in points turned into the painter's own units, so that the diagram has the same
// physical size in a window at 96 dpi, in a picture and on a page at 1200 dpi, also when the
// painter is scaled (a text document prints its objects through a scaled painter). Every
// colour is opaque: PDF/A-1b has no transparency.
class ChartStyle
{
public:
    explicit ChartStyle(const QPainter &painter);

    // The painter's units in one inch.
    double unitsPerInch() const { return m_unitsPerInch; }
    // points (1/72 inch) in the painter's units.
    double pt(double points) const { return points * m_unitsPerInch / 72; }
    QFont font(double points, bool bold = false) const;
    QFontMetricsF metrics(const QFont &font) const;

    static QColor colour(ChartSeries series);
    static QString legendText(ChartSeries series);
    static QColor textColour() { return QColor(0, 0, 0); }
    static QColor gridColour() { return QColor(0xd0, 0xd0, 0xd0); }
    static QColor zeroLineColour() { return QColor(0x80, 0x80, 0x80); }

    QPen linePen(ChartSeries series) const;
    QPen framePen() const;
    QPen gridPen() const;
    // The series' marker centred at centre.
    void drawMarker(QPainter &painter, ChartSeries series, const QPointF &centre) const;
    // Half the width of the largest marker: how far a marker reaches past its point.
    double markerReach() const { return pt(3.2); }

private:
    const QPaintDevice *m_device = nullptr;
    double m_deviceDpi = 96;
    double m_unitsPerInch = 96;
};
