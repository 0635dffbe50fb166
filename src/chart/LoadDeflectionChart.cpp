/*
 * Works in two stages, measuring and then drawing. frameOf stacks the title, the legend and the
 * texts below to find the plot's height, fits the load axis to it, and only then the deflection
 * axis, because the width left depends on the load labels. layout() and paint() share that
 * calculation, so for the same painter, rectangle and data the positions reported are those drawn.
 * The ranges, the legend and the lines all pass their points through placeable(), so a point left
 * out of one is left out of the others.
 */
#include "LoadDeflectionChart.h"

#include "ChartLegend.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// A reading past this size is no deflection or load: it is left out of the diagram.
constexpr double kLargest = 1e12;
// The narrowest ranges: ten steps of a gauge's 0,01 mm; a tenth of a usual load step. Before
// any point leaves the origin, ranges a test's first steps fit in.
constexpr double kMinimumDeflectionSpan = 0.1;
constexpr double kMinimumLoadSpan = 10;
constexpr double kFirstDeflectionSpan = 1;
constexpr double kFirstLoadSpan = 100;
// About one tick every 1,5 cm across and every 1,2 cm upwards.
constexpr double kTickSpacingXInches = 0.6;
constexpr double kTickSpacingYInches = 0.45;

constexpr double kPaddingPoints = 6;
constexpr double kTickPoints = 3;
constexpr double kTickFontPoints = 8;
constexpr double kAxisFontPoints = 9;
constexpr double kTitleFontPoints = 10;
// The smallest plot worth drawing.
constexpr double kSmallestPlotPoints = 24;

// The limit lies below the 1e15 at which ChartAxis holds a value, so a point accepted here is not
// moved by the axis.
bool placeable(const LoadDeflectionPoint &point)
{
    return std::isfinite(point.f) && std::isfinite(point.P) && std::abs(point.f) <= kLargest &&
           std::abs(point.P) <= kLargest;
}

bool anyPlaceable(const QList<LoadDeflectionPoint> &points)
{
    return std::any_of(points.begin(), points.end(), placeable);
}

// Starts from the first placeable point and not from 0, so that "no usable point" stays distinct
// from a largest load of 0 or below.
std::optional<double> largestLoad(const QList<LoadDeflectionPoint> &points)
{
    std::optional<double> largest;
    for (const LoadDeflectionPoint &point : points) {
        if (placeable(point) && (!largest || point.P > *largest))
            largest = point.P;
    }
    return largest;
}

// Visits the points unfiltered, so the visitor must test placeable() itself. The calculated line's
// end is not among them, as calculatedEnd uses this function to find it.
template <typename Visit> void forEachPoint(const LoadDeflectionData &data, Visit visit)
{
    for (const LoadDeflectionPoint &point : data.loading)
        visit(point);
    for (const LoadDeflectionPoint &point : data.unloading)
        visit(point);
    for (const QList<LoadDeflectionPoint> &cycle : data.laterCycles) {
        for (const LoadDeflectionPoint &point : cycle)
            visit(point);
    }
}

// The smallest box holding 0 and every point drawn.
struct Extent
{
    // Starting at 0 keeps the origin in the box: deflections from 2 to 5 give a range from 0 to 5.
    double fLow = 0;
    double fHigh = 0;
    double pLow = 0;
    double pHigh = 0;

    void add(const LoadDeflectionPoint &point)
    {
        // A single infinite value would otherwise stretch the range and flatten every other point.
        if (!placeable(point))
            return;
        fLow = std::min(fLow, point.f);
        fHigh = std::max(fHigh, point.f);
        pLow = std::min(pLow, point.P);
        pHigh = std::max(pHigh, point.P);
    }
    // Comparing exactly with 0 is enough, as these fields begin at 0 and change only to a point's
    // own value. A first reading of 0.02 therefore lowers the narrowest deflection range from 1 to
    // 0.1.
    bool atOrigin() const { return fLow == 0 && fHigh == 0 && pLow == 0 && pHigh == 0; }
    double deflectionSpan() const
    {
        return atOrigin() ? kFirstDeflectionSpan : kMinimumDeflectionSpan;
    }
    double loadSpan() const { return atOrigin() ? kFirstLoadSpan : kMinimumLoadSpan; }
};

Extent extentOf(const LoadDeflectionData &data)
{
    Extent extent;
    forEachPoint(data, [&extent](const LoadDeflectionPoint &point) { extent.add(point); });
    // The calculated line can reach beyond the readings, and the clip in paint() would cut it off
    // if the axes did not allow for it.
    if (const auto end = LoadDeflectionChart::calculatedEnd(data))
        extent.add(*end);
    return extent;
}

double widestLabel(const QFontMetricsF &metrics, const ChartAxis &axis)
{
    double widest = 0;
    // All the labels are measured, since the widest need not be the last: "-100" is wider than
    // "50".
    for (double tick : axis.ticks())
        widest = std::max(widest, metrics.horizontalAdvance(axis.label(tick)));
    return widest;
}

bool usable(const QRectF &rect)
{
    // isValid() asks for a width and height above 0, which an infinite size passes; hence the
    // tests that follow.
    return rect.isValid() && std::isfinite(rect.left()) && std::isfinite(rect.top()) &&
           std::isfinite(rect.width()) && std::isfinite(rect.height());
}

int intervalsFor(double length, double spacing)
{
    // Clamped before the conversion, because a double too large for an int has no defined result.
    // The fraction is dropped: a plot 3 inches high at 0.45 inches a tick gives 6.67, so 6
    // intervals.
    return int(std::clamp(length / spacing, 1.0, 20.0));
}

// The axis across a plot of this width, with no more ticks than their labels have room for
// (huge values have wide labels).
ChartAxis axisAcross(const Extent &extent, double width, const ChartStyle &style,
                     const QFontMetricsF &metrics)
{
    int intervals = intervalsFor(width, kTickSpacingXInches * style.unitsPerInch());
    ChartAxis axis = ChartAxis::fit(extent.fLow, extent.fHigh, extent.deflectionSpan(), intervals);
    // At one interval the axis is taken as it is, even if its labels are wider than their room.
    while (intervals > 1) {
        const qsizetype ticks = axis.ticks().size();
        // Neighbouring labels keep 6 points between them. An axis has at least two ticks, so the
        // divisor is at least 1.
        if (widestLabel(metrics, axis) + style.pt(6) <= width / double(ticks - 1))
            break;
        // One interval fewer than the axis really used, which can be well below the number
        // allowed. For a range from 0 to 5 with 9 allowed, the step is 1 and there are 6 ticks;
        // asking for 8 would give the same axis again, so 4 are asked for next. The number falls
        // on each pass, which ends the loop.
        intervals = std::min(intervals - 1, int(ticks) - 2);
        axis = ChartAxis::fit(extent.fLow, extent.fHigh, extent.deflectionSpan(), intervals);
    }
    return axis;
}

// Everything paint() places: the public layout, the title's and the legend's places.
struct Frame
{
    LoadDeflectionChart::Layout layout;
    QRectF title;
    QRectF legend;
};

Frame frameOf(const ChartStyle &style, const QRectF &rect, const LoadDeflectionData &data,
              const ChartLegend &legend)
{
    Frame frame;
    if (!usable(rect))
        return frame;
    // The drawing functions use the same font constants. A text drawn in another size than the one
    // measured here would not fit its place.
    const double padding = style.pt(kPaddingPoints);
    const QFontMetricsF tickMetrics = style.metrics(style.font(kTickFontPoints));
    const QFontMetricsF axisMetrics = style.metrics(style.font(kAxisFontPoints));
    const QFontMetricsF titleMetrics = style.metrics(style.font(kTitleFontPoints, true));

    double top = rect.top() + padding;
    if (!data.title.isEmpty()) {
        frame.title =
            QRectF(rect.left() + padding, top, rect.width() - 2 * padding, titleMetrics.height());
        top += titleMetrics.height() + style.pt(3);
    }
    frame.legend = QRectF(rect.left() + padding, top, rect.width() - 2 * padding, legend.height());
    top += legend.height();
    // Room for half of the top tick's label, which is centred on it.
    top += std::max(style.pt(4), tickMetrics.height() / 2 + style.pt(1));
    // From the bottom up: padding, axis title, 3 points, tick labels, 2 points and the tick
    // itself. drawAxes and drawAxisTitles place their texts by the same distances, so a change
    // here must be made there too.
    const double bottom = rect.bottom() - padding - axisMetrics.height() - style.pt(3) -
                          tickMetrics.height() - style.pt(2) - style.pt(kTickPoints);

    const Extent extent = extentOf(data);
    const double smallest = style.pt(kSmallestPlotPoints);
    // Written as a negation so that a result that is not a number also ends here. An early return
    // can leave an axis already fitted, so valid must be looked at before the rest of the layout.
    if (!(bottom - top >= smallest))
        return frame;
    ChartAxis &y = frame.layout.y;
    y = ChartAxis::fit(extent.pLow, extent.pHigh, extent.loadSpan(),
                       intervalsFor(bottom - top, kTickSpacingYInches * style.unitsPerInch()));
    // From the left edge inwards: padding, the height of the turned axis title, 4 points, the
    // widest load label, 2 points and the tick.
    const double left = rect.left() + padding + axisMetrics.height() + style.pt(4) +
                        widestLabel(tickMetrics, y) + style.pt(2) + style.pt(kTickPoints);

    // The last label across is centred on the plot's right edge: first a guess of its width,
    // then the axis for the room it leaves.
    ChartAxis &x = frame.layout.x;
    double right = rect.right() - padding - style.pt(10);
    // The first pass fits the axis to a guessed edge and measures its last label, the second fits
    // it again to the edge so found. In points, with the rectangle ending at 400, the guess is
    // 384; a last label 30 wide moves the edge to 400 - 6 - 15 = 379. The edge is set once more
    // after the second fit, as the new axis may end on another label.
    for (int pass = 0; pass < 2; ++pass) {
        if (!(right - left >= smallest))
            return frame;
        x = axisAcross(extent, right - left, style, tickMetrics);
        right = rect.right() - padding -
                std::max(style.pt(2), tickMetrics.horizontalAdvance(x.label(x.maximum())) / 2);
    }
    // The edge has moved since the check inside the loop, so the width is tested again.
    if (!(right - left >= smallest))
        return frame;
    frame.layout.plot = QRectF(QPointF(left, top), QPointF(right, bottom));
    frame.layout.valid = true;
    return frame;
}

void drawTitle(QPainter &painter, const ChartStyle &style, const Frame &frame, const QString &title)
{
    if (title.isEmpty())
        return;
    const QFont font = style.font(kTitleFontPoints, true);
    // Centred over the plot when it fits there, as the legend is.
    QRectF place = frame.title;
    // A title wider than the plot keeps the full width between the paddings and is centred there
    // instead.
    if (style.metrics(font).horizontalAdvance(title) <= frame.layout.plot.width())
        place = QRectF(frame.layout.plot.left(), place.top(), frame.layout.plot.width(),
                       place.height());
    painter.setFont(font);
    painter.setPen(ChartStyle::textColour());
    painter.drawText(place, Qt::AlignHCenter | Qt::AlignTop, title);
}

void drawGrid(QPainter &painter, const ChartStyle &style, const LoadDeflectionChart::Layout &at)
{
    const QRectF &plot = at.plot;
    painter.setPen(style.gridPen());
    for (double tick : at.x.ticks()) {
        // Only the x of the mapped point is used; the load is just any value on the axis.
        const double x = at.map(tick, at.y.minimum()).x();
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    for (double tick : at.y.ticks()) {
        const double y = at.map(at.x.minimum(), tick).y();
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    // A reversed gauge reads below 0: the line of no deflection shows where the slab was.
    painter.setPen(QPen(ChartStyle::zeroLineColour(), style.pt(0.7)));
    // Both ranges hold 0 and their ticks are multiples of the step, so a grid line already lies at
    // 0 and this one must be drawn after it to cover it. With a minimum of 0 the plot's frame
    // marks the place.
    if (at.x.minimum() < 0) {
        const double x = at.map(0, 0).x();
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
    }
    if (at.y.minimum() < 0) {
        const double y = at.map(0, 0).y();
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
}

void drawAxes(QPainter &painter, const ChartStyle &style, const LoadDeflectionChart::Layout &at)
{
    const QRectF &plot = at.plot;
    const double tick = style.pt(kTickPoints);
    const double gap = style.pt(2);
    const QFont tickFont = style.font(kTickFontPoints);
    const QFontMetricsF metrics = style.metrics(tickFont);
    painter.setPen(style.framePen());
    // The legend's last marker leaves its colour in the brush; without this the frame would be
    // filled with it and hide the grid.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);
    painter.setFont(tickFont);
    for (double value : at.x.ticks()) {
        const double x = at.map(value, at.y.minimum()).x();
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + tick));
        const QString text = at.x.label(value);
        const double width = metrics.horizontalAdvance(text) + gap;
        painter.drawText(QRectF(x - width / 2, plot.bottom() + tick + gap, width, metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, text);
    }
    for (double value : at.y.ticks()) {
        const double y = at.map(at.x.minimum(), value).y();
        painter.drawLine(QPointF(plot.left() - tick, y), QPointF(plot.left(), y));
        const QString text = at.y.label(value);
        const double width = metrics.horizontalAdvance(text) + gap;
        // The box ends 2 points short of the tick, which with the right alignment lines the labels
        // up in the room frameOf kept for them.
        painter.drawText(QRectF(plot.left() - tick - gap - width, y - metrics.height() / 2, width,
                                metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, text);
    }
}

void drawAxisTitles(QPainter &painter, const ChartStyle &style, const QRectF &rect,
                    const LoadDeflectionChart::Layout &at)
{
    const QFont font = style.font(kAxisFontPoints);
    const double height = style.metrics(font).height();
    const double padding = style.pt(kPaddingPoints);
    painter.setFont(font);
    painter.setPen(ChartStyle::textColour());
    painter.drawText(
        QRectF(at.plot.left(), rect.bottom() - padding - height, at.plot.width(), height),
        Qt::AlignHCenter | Qt::AlignBottom, LoadDeflectionChart::xAxisTitle());
    // Upwards along the left edge, centred on the plot.
    painter.save();
    // The origin moves to the left padding at the plot's middle. After the turn x runs up the page
    // and y to the right, so a box from -length / 2 to length / 2 is centred on the plot and its
    // height extends towards the labels.
    painter.translate(rect.left() + padding, at.plot.center().y());
    painter.rotate(-90);
    // The length allows for the room between the paddings, so a title longer than a low plot is
    // high still has space.
    const double length = std::max(at.plot.height(), rect.height() - 2 * padding);
    painter.drawText(QRectF(-length / 2, 0, length, height), Qt::AlignHCenter | Qt::AlignTop,
                     LoadDeflectionChart::yAxisTitle());
    // What is drawn next is placed in the rectangle's own coordinates, so the shift and the turn
    // must be undone.
    painter.restore();
}

void drawSeries(QPainter &painter, const ChartStyle &style, const LoadDeflectionChart::Layout &at,
                const QList<LoadDeflectionPoint> &points, ChartSeries series)
{
    QPolygonF line;
    for (const LoadDeflectionPoint &point : points) {
        // A point left out does not break the line: its neighbours are joined directly.
        if (placeable(point))
            line.append(at.map(point.f, point.P));
    }
    if (line.isEmpty())
        return;
    painter.setPen(style.linePen(series));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(line);
    // The markers come after the whole line, so that they lie on top of it and the pen they clear
    // is no longer needed. A single point has no line but still gets its marker.
    for (const QPointF &centre : line)
        style.drawMarker(painter, series, centre);
}

void drawCalculated(QPainter &painter, const ChartStyle &style,
                    const LoadDeflectionChart::Layout &at, const LoadDeflectionData &data)
{
    const auto end = LoadDeflectionChart::calculatedEnd(data);
    if (!end)
        return;
    const QPointF tip = at.map(end->f, end->P);
    painter.setPen(style.linePen(ChartSeries::Calculated));
    painter.setBrush(Qt::NoBrush);
    // The origin lies inside the plot, because both axes hold 0.
    painter.drawLine(at.map(0, 0), tip);
    style.drawMarker(painter, ChartSeries::Calculated, tip);
}

void drawNoReadings(QPainter &painter, const ChartStyle &style,
                    const LoadDeflectionChart::Layout &at)
{
    QFont font = style.font(kAxisFontPoints);
    font.setItalic(true);
    painter.setFont(font);
    painter.setPen(ChartStyle::zeroLineColour());
    painter.drawText(at.plot, Qt::AlignCenter, LoadDeflectionChart::noReadingsText());
}

} // namespace

QPointF LoadDeflectionChart::Layout::map(double f, double P) const
{
    // Loads grow upwards while the painter's y grows downwards, hence the subtraction. On a load
    // axis from 0 to 400, with the plot's bottom at 300 and a height of 200, a load of 100 falls
    // at 300 - 0.25 * 200 = 250.
    return QPointF(plot.left() + x.fraction(f) * plot.width(),
                   plot.bottom() - y.fraction(P) * plot.height());
}

std::optional<LoadDeflectionPoint>
LoadDeflectionChart::calculatedEnd(const LoadDeflectionData &data)
{
    if (!data.calculatedDeflection)
        return std::nullopt;
    // The load the line ends at comes from the first source that has one: the maximum given, the
    // largest of the first loading, then the largest of any point. With loading up to 200, a later
    // cycle up to 300 and no maximum given, the line ends at 200.
    std::optional<double> maximum = data.maximumLoad;
    if (!maximum)
        maximum = largestLoad(data.loading);
    if (!maximum) {
        forEachPoint(data, [&maximum](const LoadDeflectionPoint &point) {
            if (placeable(point) && (!maximum || point.P > *maximum))
                maximum = point.P;
        });
    }
    // With no load from any source the 0 fails the test below, so there is no line.
    const LoadDeflectionPoint end{*data.calculatedDeflection, maximum.value_or(0)};
    // An end on an axis or below 0 gives no line. extentOf, seriesShown and drawCalculated all ask
    // this function, so they agree on whether the line exists.
    if (!placeable(end) || !(end.f > 0) || !(end.P > 0))
        return std::nullopt;
    return end;
}

QList<ChartSeries> LoadDeflectionChart::seriesShown(const LoadDeflectionData &data)
{
    // The order here is the order of the legend's entries.
    QList<ChartSeries> shown;
    if (anyPlaceable(data.loading))
        shown.append(ChartSeries::Loading);
    if (anyPlaceable(data.unloading))
        shown.append(ChartSeries::Unloading);
    if (std::any_of(data.laterCycles.begin(), data.laterCycles.end(), anyPlaceable))
        shown.append(ChartSeries::LaterCycles);
    if (calculatedEnd(data))
        shown.append(ChartSeries::Calculated);
    return shown;
}

LoadDeflectionChart::Layout LoadDeflectionChart::layout(const QPainter &painter, const QRectF &rect,
                                                        const LoadDeflectionData &data)
{
    // Declared before the legend, which keeps a reference to it.
    const ChartStyle style(painter);
    const ChartLegend legend(style, seriesShown(data), rect.width() - 2 * style.pt(kPaddingPoints));
    return frameOf(style, rect, data, legend).layout;
}

void LoadDeflectionChart::paint(QPainter &painter, const QRectF &rect,
                                const LoadDeflectionData &data)
{
    // Tested before save(), so that this return leaves no saved state behind.
    if (!usable(rect))
        return;
    painter.save();
    // Intersected with the clip already set, so that a caller's narrower one still holds.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(rect, Qt::white);

    const ChartStyle style(painter);
    const QList<ChartSeries> shown = seriesShown(data);
    const ChartLegend legend(style, shown, rect.width() - 2 * style.pt(kPaddingPoints));
    const Frame frame = frameOf(style, rect, data, legend);
    // A rectangle too small for a plot is left as the white background.
    if (frame.layout.valid) {
        const Layout &at = frame.layout;
        drawTitle(painter, style, frame, data.title);
        legend.paint(painter, frame.legend, at.plot.left(), at.plot.right());
        drawGrid(painter, style, at);
        drawAxes(painter, style, at);
        drawAxisTitles(painter, style, rect, at);
        // A marker on the plot's edge shows whole; nothing else leaves the plot.
        const double reach = style.markerReach();
        painter.setClipRect(at.plot.adjusted(-reach, -reach, reach, reach), Qt::IntersectClip);
        // Later drawing covers earlier: the calculated line lies lowest, then the later cycles,
        // with the first cycle's branches on top.
        drawCalculated(painter, style, at, data);
        for (const QList<LoadDeflectionPoint> &cycle : data.laterCycles)
            drawSeries(painter, style, at, cycle, ChartSeries::LaterCycles);
        drawSeries(painter, style, at, data.loading, ChartSeries::Loading);
        drawSeries(painter, style, at, data.unloading, ChartSeries::Unloading);
        // The calculated line counts as shown, so the text does not appear when that line alone
        // can be drawn.
        if (shown.isEmpty())
            drawNoReadings(painter, style, at);
    }
    painter.restore();
}
