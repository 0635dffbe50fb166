#include "ChartAxis.h"

#include "core/numeri.h"

#include <algorithm>
#include <cmath>

namespace {

// A step of 1, 2 or 5 times a power of ten, at least raw.
double roundStep(double raw)
{
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double mantissa : {1.0, 2.0, 5.0}) {
        if (mantissa * power >= raw * (1 - 1e-9))
            return mantissa * power;
    }
    return 10 * power;
}

// Past this size a value is held at it, so that the span and the tick counts stay finite.
constexpr double kLargest = 1e15;

double held(double value)
{
    return std::isfinite(value) ? std::clamp(value, -kLargest, kLargest) : 0.0;
}

} // namespace

ChartAxis::ChartAxis(qint64 first, qint64 last, double step)
    : m_first(first), m_last(last), m_step(step), m_minimum(double(first) * step),
      m_maximum(double(last) * step),
      m_decimals(std::clamp(int(-std::floor(std::log10(step) + 1e-9)), 0, 12))
{
}

ChartAxis ChartAxis::fit(double low, double high, double minimumSpan, int maxIntervals)
{
    if (low > high)
        std::swap(low, high);
    low = std::min(0.0, held(low));
    high = std::max(0.0, held(high));
    if (!(minimumSpan > 0) || !std::isfinite(minimumSpan))
        minimumSpan = 1;
    minimumSpan = std::clamp(minimumSpan, 1e-12, kLargest);
    if (high - low < minimumSpan) {
        if (high <= 0 && low < 0)
            low = high - minimumSpan;
        else
            high = low + minimumSpan;
    }
    // Values on both sides of 0 need a tick at 0 between two others.
    const int intervals = std::max(low < 0 && high > 0 ? 2 : 1, maxIntervals);
    double step = roundStep((high - low) / intervals);
    for (;;) {
        // A value a hair past a tick in binary still ends on that tick.
        const qint64 first = qint64(std::floor(low / step + 1e-9));
        const qint64 last = qint64(std::ceil(high / step - 1e-9));
        if (last - first <= intervals)
            return ChartAxis(first, std::max(last, first + 1), step);
        step = roundStep(step * 1.5);
    }
}

QList<double> ChartAxis::ticks() const
{
    QList<double> values;
    for (qint64 i = m_first; i <= m_last; ++i)
        values.append(double(i) * m_step);
    return values;
}

QString ChartAxis::label(double value) const
{
    // Never "-0,0" for a tick that is 0 by rounding.
    if (std::abs(value) < m_step * 1e-6)
        value = 0;
    return PuntoInVirgola(QString::number(value, 'f', m_decimals));
}

double ChartAxis::fraction(double value) const
{
    return (value - m_minimum) / (m_maximum - m_minimum);
}
