#pragma once

#include <QList>
#include <QString>

// One axis of a diagram: a range that begins and ends on a tick, ticks at a round step (1, 2
// or 5 times a power of ten), and their labels with the Italian decimal comma.
class ChartAxis
{
public:
    ChartAxis() = default;
    // The axis for values from low to high. The range always holds 0; when it is narrower than
    // minimumSpan it is widened to minimumSpan, away from 0 on the side of the values (upwards
    // when all are 0). At most maxIntervals steps between the first and the last tick (at
    // least 1, and 2 for values on both sides of 0). Values that are not finite are treated as 0,
    // values beyond ±1e15 as ±1e15.
    static ChartAxis fit(double low, double high, double minimumSpan, int maxIntervals);

    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double step() const { return m_step; }
    // Decimals shown by every label: those of the step.
    int decimals() const { return m_decimals; }
    QList<double> ticks() const;
    // The value with the axis's decimals and a decimal comma ("0,50", "-1,5", "400").
    QString label(double value) const;
    // Where value falls between the minimum (0) and the maximum (1).
    double fraction(double value) const;

private:
    ChartAxis(qint64 first, qint64 last, double step);

    qint64 m_first = 0; // the first and the last tick as multiples of the step
    qint64 m_last = 1;
    double m_step = 1;
    double m_minimum = 0;
    double m_maximum = 1;
    int m_decimals = 0;
};
