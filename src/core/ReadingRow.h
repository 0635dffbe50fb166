#pragma once

#include "Esito.h"
#include "Parsed.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <QTime>

#include <optional>

// The phase the collaudatore writes on a row. The analysis follows the loads, not this column.
enum class Phase
{
    Loading,
    Unloading
};

// One row of readings, in the order read: the load step, its load, when and at what
// temperature it was read, and one reading per gauge (in the order of the test's gauges;
// empty: not read).
struct ReadingRow
{
    static constexpr int maxStep = 9999;

    int step = 0;
    Phase phase = Phase::Loading;
    double load = 0;                       // kg/m²
    QString time;                          // "[gg/mm/aaaa ]hh:mm[:ss]", or empty
    std::optional<double> temperature;     // °C
    QList<std::optional<double>> readings; // mm, one per gauge

    bool operator==(const ReadingRow &other) const = default;

    // "carico", "scarico".
    static QString phaseText(Phase phase);

    // The readers of what the user types or a file holds, blanks around the text ignored.
    // A step: a whole number from 0 to 9999.
    static Parsed<int> parseStep(QStringView text);
    // A phase: "carico" or "scarico", in capitals or not.
    static Parsed<Phase> parsePhase(QStringView text);
    // A load: a number from 0 up (decimal comma or point); it may not be empty.
    static Parsed<double> parseLoad(QStringView text);
    // A time: empty, or hours 0 to 23 and minutes 00 to 59 as "h:mm" or "hh:mm", with seconds
    // (":ss") or not, after a date ("gg/mm/aaaa " or "aaaa-mm-gg ") or not, as spreadsheets and
    // loggers write them. Given back as "hh:mm" (whole minutes) or "hh:mm:ss", after
    // "gg/mm/aaaa " when dated.
    static Parsed<QString> parseTime(QStringView text);
    // The date and the time of a time given back by parseTime (no date: an invalid QDate).
    struct When
    {
        QDate date;
        QTime time;
    };
    static std::optional<When> whenOf(QStringView time);
    // The moment of each row (empty without a time): a row without a date has the date of the
    // last row that had one, before any `start`.
    static QList<std::optional<QDateTime>> momentsOf(const QList<ReadingRow> &rows, QDate start);
    // The rows whose moment is earlier than the one of the row with a time before them.
    static QList<qsizetype> timesBack(const QList<std::optional<QDateTime>> &moments);
    // A temperature: empty, or a number (decimal comma or point).
    static Parsed<std::optional<double>> parseTemperature(QStringView text);
    // A reading: empty (not read), or a number (decimal comma or point).
    static Parsed<std::optional<double>> parseReading(QStringView text);

    // The row as a whole, for a test of gaugeCount gauges: every field within its rules and
    // one reading per gauge. The message does not name the row; the caller does.
    Esito check(qsizetype gaugeCount) const;
};
