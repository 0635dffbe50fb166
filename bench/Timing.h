#pragma once

// How the benchmarks time their work.

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace timing {

inline double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

// 0 for no figures.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of runs, after one run that loads fonts and plugins once.
inline double medianMs(const std::function<void()> &work, int runs)
{
    work();
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(milliseconds(work));
    return median(times);
}

} // namespace timing
