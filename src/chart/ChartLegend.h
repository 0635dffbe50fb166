#pragma once

#include "ChartStyle.h"

#include <QList>
#include <QRectF>

class QPainter;

// The legend of the diagram: one entry per series shown (a sample of its line and marker and
// its Italian name), in rows no wider than the room given.
class ChartLegend
{
public:
    ChartLegend(const ChartStyle &style, const QList<ChartSeries> &series, double width);

    bool isEmpty() const { return m_entries.isEmpty(); }
    double height() const { return m_height; }
    // The rows from within's top down, each centred between centreLeft and centreRight as far
    // as within allows.
    void paint(QPainter &painter, const QRectF &within, double centreLeft,
               double centreRight) const;

private:
    struct Entry
    {
        ChartSeries series;
        int row;
        double left; // from the row's start
        double width;
    };

    void paintEntry(QPainter &painter, const Entry &entry, const QRectF &box) const;

    const ChartStyle &m_style;
    QFont m_font;
    QList<Entry> m_entries;
    QList<double> m_rowWidths;
    double m_rowHeight = 0;
    double m_height = 0;
};
