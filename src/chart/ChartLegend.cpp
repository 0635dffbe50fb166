/*
 * Lays the legend out once, in the constructor, and paints it later from the stored figures. Each
 * entry keeps its row and its offset from the row's start; the rows' widths are kept apart, since
 * a row can be centred only when its full width is known. The style is held by reference and must
 * outlive the legend.
 */
#include "ChartLegend.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr double kSamplePoints = 26; // the length of a line's sample
constexpr double kSampleGapPoints = 4;
constexpr double kEntryGapPoints = 14;
constexpr double kFontPoints = 8;

} // namespace

ChartLegend::ChartLegend(const ChartStyle &style, const QList<ChartSeries> &series, double width)
    : m_style(style), m_font(style.font(kFontPoints))
{
    const QFontMetricsF metrics = style.metrics(m_font);
    m_rowHeight = std::max(metrics.height(), 2 * style.markerReach());
    const double sample = style.pt(kSamplePoints) + style.pt(kSampleGapPoints);
    const double gap = style.pt(kEntryGapPoints);
    double x = 0;
    int row = 0;
    for (ChartSeries one : series) {
        const double entryWidth = sample + metrics.horizontalAdvance(ChartStyle::legendText(one));
        // The first entry of a row is placed whatever its width, so no row stays empty. With room
        // for 200, a gap of 14 and entries of 90, 80 and 60, the second ends at 184; the third
        // would run from 198 to 258, so it opens row 1 and row 0 is 184 wide.
        if (x > 0 && x + entryWidth > width) {
            m_rowWidths.append(x - gap);
            x = 0;
            ++row;
        }
        m_entries.append({one, row, x, entryWidth});
        x += entryWidth + gap;
    }
    // The loop closes a row only when the next one begins, so the last is closed here.
    if (!m_entries.isEmpty())
        m_rowWidths.append(x - gap);
    m_height = m_rowWidths.size() * m_rowHeight;
}

void ChartLegend::paint(QPainter &painter, const QRectF &within, double centreLeft,
                        double centreRight) const
{
    painter.setFont(m_font);
    for (const Entry &entry : m_entries) {
        const double rowWidth = m_rowWidths.at(entry.row);
        double start = (centreLeft + centreRight - rowWidth) / 2;
        // The left limit is applied last and wins: a row wider than within starts at its left edge
        // and runs over on the right.
        start = std::max(within.left(), std::min(start, within.right() - rowWidth));
        paintEntry(painter, entry,
                   QRectF(start + entry.left, within.top() + entry.row * m_rowHeight, entry.width,
                          m_rowHeight));
    }
}

void ChartLegend::paintEntry(QPainter &painter, const Entry &entry, const QRectF &box) const
{
    const double middle = box.center().y();
    const QPointF start(box.left(), middle);
    const QPointF end(box.left() + m_style.pt(kSamplePoints), middle);
    painter.setPen(m_style.linePen(entry.series));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(start, end);
    m_style.drawMarker(painter, entry.series, (start + end) / 2);
    // Set again after the marker, which leaves the painter without a pen.
    painter.setPen(ChartStyle::textColour());
    const double textLeft = end.x() + m_style.pt(kSampleGapPoints);
    painter.drawText(QRectF(textLeft, box.top(), box.right() - textLeft, box.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, ChartStyle::legendText(entry.series));
}
