/*
 * Keeps undo and redo in one list of steps, cut in two by m_done: steps before it can be undone,
 * steps from it on can be redone. record() stores the older side of a change as a difference,
 * drops the redoable steps and trims the list. undo() and redo() move m_done and swap the step's
 * content with the current readings, so the same step then leads the other way. m_bytes has to
 * follow along as the sum of the bytes of the steps kept.
 */
#include "ReadingsHistory.h"

#include <algorithm>
#include <utility>

ReadingsHistory::ReadingsHistory(int maxSteps, qint64 maxBytes)
    : m_maxSteps(std::max(maxSteps, 1)), m_maxBytes(maxBytes)
{
}

ReadingsHistory::Step ReadingsHistory::difference(const LoadTest &from, const LoadTest &to)
{
    const QList<ReadingRow> &a = from.rows();
    const QList<ReadingRow> &b = to.rows();
    const qsizetype shorter = std::min(a.size(), b.size());
    qsizetype head = 0;
    while (head < shorter && a[head] == b[head])
        ++head;
    qsizetype tail = 0;
    // The tail may not reach into the head, or rows would be counted twice. From [A, A] to [A, A,
    // A] the head is 2, so the tail stays 0 and replaced is 1; without the bound the tail would be
    // 2 and replaced -1.
    while (tail < shorter - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail])
        ++tail;
    Step step;
    step.first = head;
    step.replaced = b.size() - head - tail;
    step.rows = a.mid(head, a.size() - head - tail);
    if (from.gauges() != to.gauges())
        step.gauges = from.gauges();
    if (from.settings() != to.settings())
        step.settings = from.settings();
    step.bytes = estimate(step);
    return step;
}

qint64 ReadingsHistory::estimate(const Step &step)
{
    qint64 bytes = sizeof(Step);
    for (const ReadingRow &row : step.rows)
        bytes += qint64(sizeof(ReadingRow)) + row.time.size() * qint64(sizeof(QChar)) +
                 row.readings.size() * qint64(sizeof(std::optional<double>));
    if (step.gauges) {
        for (const Gauge &gauge : *step.gauges)
            bytes += qint64(sizeof(Gauge)) + gauge.name.size() * qint64(sizeof(QChar));
    }
    if (step.settings)
        bytes += sizeof(LoadTestSettings) + step.settings->referenceGauge.size() * sizeof(QChar);
    return bytes;
}

void ReadingsHistory::record(const LoadTest &before, const LoadTest &after)
{
    if (m_showing)
        return;
    Step step = difference(before, after);
    if (step.rows.isEmpty() && step.replaced == 0 && !step.gauges && !step.settings)
        return;
    while (m_steps.size() > m_done)
        m_bytes -= m_steps.takeLast().bytes;
    m_bytes += step.bytes;
    m_steps.append(std::move(step));
    m_done = m_steps.size();
    trim();
}

void ReadingsHistory::trim()
{
    // Called when m_done equals the size of the list, so a step dropped from the front is a done
    // one and m_done goes down with it.
    while (m_steps.size() > m_maxSteps || (m_bytes > m_maxBytes && m_steps.size() > 1)) {
        m_bytes -= m_steps.takeFirst().bytes;
        --m_done;
    }
}

LoadTest ReadingsHistory::take(Step &step, const LoadTest &current, ReadingsChange &change)
{
    const QList<ReadingRow> &rows = current.rows();
    const qsizetype back = step.rows.size();
    QList<ReadingRow> otherRows = rows.first(step.first);
    otherRows += step.rows;
    otherRows += rows.sliced(step.first + step.replaced);
    // The other side is built by now, so step.rows can be overwritten with the rows leaving
    // current. Undoing an insertion finds no rows and replaced 1, and leaves that one row and
    // replaced 0, ready for redo.
    step.rows = rows.mid(step.first, step.replaced);
    step.replaced = back;

    LoadTest other = current;
    QList<Gauge> gauges = current.gauges();
    if (step.gauges)
        std::swap(gauges, *step.gauges);
    // Both sides were readings the window held, so they pass the checks again.
    other.setReadings(gauges, otherRows);
    if (step.settings) {
        const LoadTestSettings settings = *step.settings;
        step.settings = current.settings();
        other.setSettings(settings);
    }

    // Here back counts the rows that came in and forth those that went out: 1 and 0 is an
    // insertion, 0 and 1 a removal. Longer runs stay a whole change.
    const qsizetype forth = step.rows.size();
    change = ReadingsChange::whole();
    if (!step.gauges && !step.settings) {
        if (back == 1 && forth == 1)
            change = ReadingsChange::row(step.first);
        else if (back == 1 && forth == 0)
            change = ReadingsChange::insertedRow(step.first);
        else if (back == 0 && forth == 1)
            change = ReadingsChange::removedRow(step.first);
    } else if (!step.gauges && back == 0 && forth == 0) {
        change = ReadingsChange::settings();
    }
    return other;
}

void ReadingsHistory::show(Step &step, const LoadTest &current, const ApplyReadings &show)
{
    ReadingsChange change;
    const LoadTest other = take(step, current, change);
    m_bytes -= step.bytes;
    step.bytes = estimate(step);
    m_bytes += step.bytes;
    // The flag makes record() ignore the change if show leads back to it; otherwise an undo would
    // be stored as a new step and erase the redoable ones.
    m_showing = true;
    show(other, change);
    m_showing = false;
}

bool ReadingsHistory::undo(const LoadTest &current, const ApplyReadings &show)
{
    if (!canUndo())
        return false;
    --m_done;
    this->show(m_steps[m_done], current, show);
    return true;
}

bool ReadingsHistory::redo(const LoadTest &current, const ApplyReadings &show)
{
    if (!canRedo())
        return false;
    ++m_done;
    this->show(m_steps[m_done - 1], current, show);
    return true;
}

void ReadingsHistory::clear()
{
    m_steps.clear();
    m_done = 0;
    m_bytes = 0;
}
