#pragma once

#include "ReadingsChange.h"

#include <QList>

#include <optional>

// The steps back and forth through the readings window's changes ("Annulla", "Ripeti"). Each
// step keeps only what it changed: the run of rows between the rows both sides share, and the
// gauges and the settings when they changed, as they are on the side it does not stand on.
// A typed value costs one row, an import the rows it replaced. Bounded: past maxSteps or
// maxBytes the oldest steps go, the last one always stays.
class ReadingsHistory
{
public:
    static constexpr int defaultMaxSteps = 200;
    static constexpr qint64 defaultMaxBytes = 32 * 1024 * 1024;

    explicit ReadingsHistory(int maxSteps = defaultMaxSteps, qint64 maxBytes = defaultMaxBytes);

    // A confirmed change from before to after; what could be redone goes. Nothing while a
    // step back or forth is being shown, and nothing when nothing changed.
    void record(const LoadTest &before, const LoadTest &after);

    // Shows the readings one step back (forth) from current, which must be what the history
    // left on screen, through show (the window's funnel), with the change that takes current
    // there. False when there is no step to take.
    bool undo(const LoadTest &current, const ApplyReadings &show);
    bool redo(const LoadTest &current, const ApplyReadings &show);

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_steps.size(); }
    qsizetype undoCount() const { return m_done; }
    qsizetype redoCount() const { return m_steps.size() - m_done; }
    // What the steps kept hold, estimated.
    qint64 bytes() const { return m_bytes; }
    // The readings were replaced from outside the window (Leggi, AZZERA): no step leads there.
    void clear();

private:
    // The rows [first, first + rows.size()) of the side the step does not stand on replace
    // `replaced` rows of the side it stands on; gauges and settings likewise when set.
    struct Step
    {
        qsizetype first = 0;
        qsizetype replaced = 0;
        QList<ReadingRow> rows;
        std::optional<QList<Gauge>> gauges;
        std::optional<LoadTestSettings> settings;
        qint64 bytes = 0;
    };

    static Step difference(const LoadTest &from, const LoadTest &to);
    // Takes step from current: returns the other side, and leaves step standing on it.
    static LoadTest take(Step &step, const LoadTest &current, ReadingsChange &change);
    static qint64 estimate(const Step &step);
    void trim();
    void show(Step &step, const LoadTest &current, const ApplyReadings &show);

    QList<Step> m_steps;
    qsizetype m_done = 0; // steps before this one are done, the others undone
    int m_maxSteps;
    qint64 m_maxBytes;
    qint64 m_bytes = 0;
    bool m_showing = false;
};
