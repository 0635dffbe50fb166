#pragma once

#include "Esito.h"
#include "Gauge.h"
#include "LoadTestSettings.h"
#include "ReadingRow.h"

#include <QList>

#include <optional>

// The readings of one load test: its gauges, its rows in the order read, and the settings the
// collaudatore judges it by. A plain value: the window, the archive, the CSV files and the
// recovery journal all build and read it. Every change is checked; a refused change returns
// an Italian message (rows counted from 1, as the user sees them) and changes nothing.
class LoadTest
{
public:
    static constexpr int maxLoadingSteps = 50;

    const QList<Gauge> &gauges() const { return m_gauges; }
    const QList<ReadingRow> &rows() const { return m_rows; }
    const LoadTestSettings &settings() const { return m_settings; }
    // No gauge and no row: a job without readings.
    bool isEmpty() const { return m_gauges.isEmpty() && m_rows.isEmpty(); }

    // Gauges and rows together (archive, CSV import, journal); the settings stay.
    Esito setReadings(const QList<Gauge> &gauges, const QList<ReadingRow> &rows);
    Esito setSettings(const LoadTestSettings &settings);
    // No gauges, no rows, the default settings (AZZERA).
    void clear();

    // A new gauge at index (gaugeCount() appends); every row gains an empty reading for it.
    Esito insertGauge(qsizetype index, const Gauge &gauge);
    Esito setGauge(qsizetype index, const Gauge &gauge);
    // The gauge goes with its readings.
    Esito removeGauge(qsizetype index);

    // A row at index (rows().size() appends); it must hold one reading per gauge.
    Esito insertRow(qsizetype index, const ReadingRow &row);
    Esito setRow(qsizetype index, const ReadingRow &row);
    Esito removeRow(qsizetype index);
    Esito setReading(qsizetype row, qsizetype gauge, std::optional<double> value);
    // A row of this test with nothing read: step 0, loading, load 0.
    ReadingRow blankRow() const;

    // "Riempi dal lavoro": replaces the rows by the plan of a test up to maxLoad (the job's
    // carprovamq) in loadingSteps equal steps: step 0 at load 0, steps 1..N up to maxLoad,
    // then N-1 unloading steps down and the residual at 0 (steps N+1..2N), nothing read.
    // Loads are rounded to 0,01 kg/m².
    Esito planSteps(double maxLoad, int loadingSteps);

    // Index of the reference gauge: the stored one (capitals not counting) while it is a
    // midspan gauge, otherwise the
    // first midspan gauge; -1 when there is no midspan gauge.
    qsizetype referenceGauge() const;
    // The stored tolerance, or the reference gauge's resolution (the default one without it).
    double settlingTolerance() const;

    // Gauges and rows that a test may hold: valid, unique names (capitals not counting), one
    // reading per gauge in every row.
    static Esito check(const QList<Gauge> &gauges, const QList<ReadingRow> &rows);
    // Times that follow one another: a row without a date has the date of the last row that had
    // one, and its time may not be earlier than the one before (a test past midnight writes the
    // date). What is typed or imported is held to it; what an archive already holds is judged
    // by the checks instead, so that no stored test is lost.
    static Esito checkTimeOrder(const QList<ReadingRow> &rows);
    // The rows whose time goes back so, and the refusal that names one of them.
    static QList<qsizetype> rowsBackInTime(const QList<ReadingRow> &rows);
    static Esito timeBackRefusal(const QList<ReadingRow> &rows, qsizetype row);

    bool operator==(const LoadTest &other) const = default;

private:
    static Esito checkGauges(const QList<Gauge> &gauges);
    static Esito checkRow(const ReadingRow &row, qsizetype index, qsizetype gaugeCount);
    Esito checkNewName(const Gauge &gauge, qsizetype replacing) const;

    QList<Gauge> m_gauges;
    QList<ReadingRow> m_rows;
    LoadTestSettings m_settings;
};
