/*
 * Measures the painter's resolution and scale once, then derives pens, fonts and markers from
 * sizes in points through pt(). The result holds for the painter's state at construction: a
 * painter scaled afterwards needs a new style. Colours, dashes and markers are chosen per series
 * here, so the legend's samples and the plotted lines agree.
 */
#include "ChartStyle.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>

#include <algorithm>
#include <cmath>

ChartStyle::ChartStyle(const QPainter &painter) : m_device(painter.device())
{
    // Without a device, or with one that reports no resolution, the default of 96 stays.
    if (m_device && m_device->logicalDpiY() > 0)
        m_deviceDpi = m_device->logicalDpiY();
    // A scaled painter draws its units larger: the same points need fewer of them.
    const double scale = std::sqrt(std::abs(painter.combinedTransform().determinant()));
    // The square root of the determinant is the scale of a length, and a rotation leaves it
    // unchanged. At 96 dpi and a scale of 2 there are 48 units to the inch: 72 points give 48
    // units, drawn as 96 pixels. A scale near 0 or not finite counts as 1.
    m_unitsPerInch = m_deviceDpi / (std::isfinite(scale) && scale > 1e-6 ? scale : 1.0);
    m_unitsPerInch = std::clamp(m_unitsPerInch, 10.0, 100000.0);
}

QFont ChartStyle::font(double points, bool bold) const
{
    // A font's point size is drawn with the device's resolution before the painter's scale.
    QFont font(QStringLiteral("Liberation Sans"));
    // With the same scale of 2, 8 points become 4 here, and the painter draws them as 8.
    font.setPointSizeF(points * m_unitsPerInch / m_deviceDpi);
    font.setBold(bold);
    return font;
}

QFontMetricsF ChartStyle::metrics(const QFont &font) const
{
    // The metrics of a device that is not painting yet (a picture being recorded) are those
    // of the screen; the font's size already allows for the device.
    return m_device ? QFontMetricsF(font, m_device) : QFontMetricsF(font);
}

QColor ChartStyle::colour(ChartSeries series)
{
    switch (series) {
    case ChartSeries::Loading:
        return QColor(0x1a, 0x4f, 0x9c);
    case ChartSeries::Unloading:
        return QColor(0xc0, 0x39, 0x2b);
    case ChartSeries::LaterCycles:
        return QColor(0x8c, 0x9d, 0xb5);
    case ChartSeries::Calculated:
        return QColor(0x2e, 0x7d, 0x32);
    }
    // Reached only by a value outside the enumeration. With no default label, a compiler can warn
    // of a new series that has no case.
    return textColour();
}

QString ChartStyle::legendText(ChartSeries series)
{
    switch (series) {
    case ChartSeries::Loading:
        return QStringLiteral("Carico");
    case ChartSeries::Unloading:
        return QStringLiteral("Scarico");
    case ChartSeries::LaterCycles:
        return QStringLiteral("Cicli successivi");
    case ChartSeries::Calculated:
        return QStringLiteral("Freccia calcolata");
    }
    return QString();
}

QPen ChartStyle::linePen(ChartSeries series) const
{
    QPen pen(colour(series), pt(1.2), Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    switch (series) {
    case ChartSeries::Loading:
        break;
    case ChartSeries::Unloading:
        // Dash lengths count in pen widths: at 1.2 points this is a dash of 6 and a gap of 3.6
        // points. The flat cap keeps them so; a square or round one would lengthen each dash into
        // its gap.
        pen.setDashPattern({5, 3});
        break;
    case ChartSeries::LaterCycles:
        // Short dashes: round dots would cost a repaint several times as much.
        pen.setWidthF(pt(0.9));
        pen.setDashPattern({3, 2});
        break;
    case ChartSeries::Calculated:
        // One repeat is 13.5 widths, or 16.2 points, so the legend's sample of 26 points shows the
        // dot as well as the dash.
        pen.setDashPattern({7, 2.5, 1.5, 2.5});
        break;
    }
    return pen;
}

QPen ChartStyle::framePen() const
{
    return QPen(textColour(), pt(0.7), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
}

QPen ChartStyle::gridPen() const
{
    return QPen(gridColour(), pt(0.4), Qt::SolidLine, Qt::FlatCap);
}

void ChartStyle::drawMarker(QPainter &painter, ChartSeries series, const QPointF &centre) const
{
    const QColor colour = ChartStyle::colour(series);
    // The pen and the brush are left changed, so a caller sets its own before it draws anything
    // else. With no outline, a marker reaches no further than the sizes below.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    switch (series) {
    case ChartSeries::Loading:
        painter.drawEllipse(centre, pt(2.6), pt(2.6));
        break;
    case ChartSeries::Unloading: {
        const double half = pt(2.4);
        painter.drawRect(QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half));
        break;
    }
    case ChartSeries::LaterCycles:
        painter.drawEllipse(centre, pt(1.8), pt(1.8));
        break;
    case ChartSeries::Calculated: {
        // The largest of the markers. markerReach() must stay at least this, as the legend's row
        // height and the clip around the plot are taken from it.
        const double r = pt(3.1);
        QPainterPath diamond;
        diamond.moveTo(centre.x(), centre.y() - r);
        diamond.lineTo(centre.x() + r, centre.y());
        diamond.lineTo(centre.x(), centre.y() + r);
        diamond.lineTo(centre.x() - r, centre.y());
        diamond.closeSubpath();
        painter.drawPath(diamond);
        break;
    }
    }
}
