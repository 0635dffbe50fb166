/*
 * Turns the texts of a row of readings into values, with a message for each refusal, and puts the
 * rows' times in order on a clock. Times go through whenOf, which both parseTime and momentsOf
 * use, so one set of rules decides what a time is. parseTime writes it back in a single form, and
 * check() accepts a stored time only in that form. momentsOf gives one entry per row and timesBack
 * works on that list, so the indexes it returns are row indexes.
 */
#include "ReadingRow.h"

#include "numeri.h"

#include <cmath>

namespace {

// An empty value passes, since a missing temperature or a gauge not read is allowed; only NaN and
// infinities fail.
bool isFinite(const std::optional<double> &value)
{
    return !value || std::isfinite(*value);
}

// The whole number written by digits only (at most maxDigits of them), or -1.
int digitsValue(QStringView text, int maxDigits)
{
    // The cap on the length keeps the value small enough for the cast to int below. Callers pass 2
    // or 4, so the result is at most 9999.
    if (text.isEmpty() || text.size() > maxDigits)
        return -1;
    // Signs, decimal separators and inner blanks are refused here, before readDecimal sees the
    // text.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    }
    return int(readDecimal(text).value_or(-1));
}

} // namespace

QString ReadingRow::phaseText(Phase phase)
{
    return phase == Phase::Unloading ? QStringLiteral("scarico") : QStringLiteral("carico");
}

Parsed<int> ReadingRow::parseStep(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    // Leading zeros are allowed, so the length alone does not bound the value.
    QStringView digits = trimmed;
    // One digit is always left, so "000" becomes "0" and is step 0, while "00012" becomes "12" and
    // passes the four-digit cap.
    while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        digits = digits.mid(1);
    // The 4 is the number of digits of maxStep: a larger maxStep would need a larger cap here.
    const int value = digitsValue(digits, 4);
    if (value < 0 || value > maxStep)
        return Parsed<int>::rifiuto(
            QStringLiteral("Il gradino «%1» non è un numero intero da 0 a %2.")
                .arg(trimmed, QString::number(maxStep)));
    return Parsed<int>::fatto(value);
}

Parsed<Phase> ReadingRow::parsePhase(QStringView text)
{
    // The text is lowered and then compared with phaseText, so the words phaseText gives must stay
    // in lower case to be recognised.
    const QString word = text.trimmed().toString().toLower();
    if (word == phaseText(Phase::Loading))
        return Parsed<Phase>::fatto(Phase::Loading);
    if (word == phaseText(Phase::Unloading))
        return Parsed<Phase>::fatto(Phase::Unloading);
    return Parsed<Phase>::rifiuto(
        QStringLiteral("La fase «%1» non è ammessa: scrivere carico o scarico.")
            .arg(text.trimmed()));
}

Parsed<double> ReadingRow::parseLoad(QStringView text)
{
    const std::optional<double> value = readDecimal(text);
    if (!value || *value < 0)
        return Parsed<double>::rifiuto(
            QStringLiteral("Il carico «%1» non è un numero da 0 in su (in kg/m²).")
                .arg(text.trimmed()));
    return Parsed<double>::fatto(*value == 0 ? 0.0 : *value); // no -0
}

Parsed<QString> ReadingRow::parseTime(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Parsed<QString>::fatto(QString());
    const std::optional<When> when = whenOf(trimmed);
    if (!when)
        return Parsed<QString>::rifiuto(
            QStringLiteral("L'ora «%1» non è valida: scrivere hh:mm, gg/mm/aaaa hh:mm o "
                           "aaaa-mm-gg hh:mm (anche con i secondi).")
                .arg(trimmed));
    // Whole minutes read alike however written: a spreadsheet gives "08:20:00" for "08:20".
    const bool seconds = when->time.second() != 0;
    // "2024-03-05 8:20:00" comes out as "05/03/2024 08:20". Reading that result again gives the
    // same text, which check() relies on.
    QString out =
        when->time.toString(seconds ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
    if (when->date.isValid())
        out = when->date.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + out;
    return Parsed<QString>::fatto(out);
}

namespace {

// "h:mm", "hh:mm", "h:mm:ss" or "hh:mm:ss".
std::optional<QTime> clockOf(QStringView text)
{
    const QList<QStringView> parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3 || parts[0].isEmpty())
        return std::nullopt;
    const int hours = digitsValue(parts[0], 2);
    // Minutes and seconds need exactly two digits, hours one or two: "8:05" is taken, "8:5" is
    // not.
    const int minutes = parts[1].size() == 2 ? digitsValue(parts[1], 2) : -1;
    const int seconds = parts.size() < 3 ? 0 : parts[2].size() == 2 ? digitsValue(parts[2], 2) : -1;
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
        return std::nullopt;
    return QTime(hours, minutes, seconds);
}

// "gg/mm/aaaa" (day and month also of one digit) or "aaaa-mm-gg"; an invalid date otherwise.
QDate dateOf(QStringView text)
{
    // A hyphen anywhere selects the year-first order, so "05-03-2024" is refused because its first
    // part does not have four characters.
    const bool iso = text.contains(QLatin1Char('-'));
    const QList<QStringView> parts = text.split(iso ? QLatin1Char('-') : QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    const QStringView year = iso ? parts[0] : parts[2];
    const QStringView day = iso ? parts[2] : parts[0];
    if (year.size() != 4 || (iso && (parts[1].size() != 2 || day.size() != 2)))
        return {};
    const int d = digitsValue(day, 2);
    const int m = digitsValue(parts[1], 2);
    const int y = digitsValue(year, 4);
    if (d < 1 || m < 1 || y < 1)
        return {};
    // A day the month does not have, such as 31/02, gives an invalid QDate, which whenOf refuses.
    return QDate(y, m, d);
}

} // namespace

// The date is carried forward but never advanced at midnight: "23:50" followed by an undated
// "00:10" falls on the same day, and timesBack then reports the second row.
QList<std::optional<QDateTime>> ReadingRow::momentsOf(const QList<ReadingRow> &rows, QDate start)
{
    QDate date = start;
    QList<std::optional<QDateTime>> moments(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const std::optional<When> when = whenOf(rows[i].time);
        // A row without a readable time keeps its empty entry and leaves the carried date alone.
        if (rows[i].time.isEmpty() || !when)
            continue;
        if (when->date.isValid())
            date = when->date;
        // As read on the site's clock: no daylight-saving hour gained or lost within a hold,
        // and no time zone looked up for every row.
        moments[i] = QDateTime(date, when->time, Qt::UTC);
    }
    return moments;
}

// Each moment is compared with the timed row just before it, not with the latest so far: for
// 10:00, 09:00, 09:30 only the second is listed. Equal moments are not listed.
QList<qsizetype> ReadingRow::timesBack(const QList<std::optional<QDateTime>> &moments)
{
    QList<qsizetype> back;
    std::optional<QDateTime> previous;
    for (qsizetype i = 0; i < moments.size(); ++i) {
        if (!moments[i])
            continue;
        if (previous && *moments[i] < *previous)
            back << i;
        previous = moments[i];
    }
    return back;
}

std::optional<ReadingRow::When> ReadingRow::whenOf(QStringView time)
{
    const QStringView trimmed = time.trimmed();
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    When when;
    if (blank >= 0) {
        when.date = dateOf(trimmed.left(blank));
        if (!when.date.isValid())
            return std::nullopt;
    }
    // Without a blank the index is -1, so mid(0) takes the whole text as the clock and the date
    // stays invalid. Further blanks after a date are trimmed.
    const std::optional<QTime> clock = clockOf(trimmed.mid(blank + 1).trimmed());
    if (!clock)
        return std::nullopt;
    when.time = *clock;
    return when;
}

Parsed<std::optional<double>> ReadingRow::parseTemperature(QStringView text)
{
    // An empty text is a success holding no value, distinct from a refusal, so callers must look
    // at ok() before the value.
    if (text.trimmed().isEmpty())
        return Parsed<std::optional<double>>::fatto(std::nullopt);
    const std::optional<double> value = readDecimal(text);
    if (!value)
        return Parsed<std::optional<double>>::rifiuto(
            QStringLiteral("La temperatura «%1» non è un numero (in °C).").arg(text.trimmed()));
    return Parsed<std::optional<double>>::fatto(value);
}

Parsed<std::optional<double>> ReadingRow::parseReading(QStringView text)
{
    if (text.trimmed().isEmpty())
        return Parsed<std::optional<double>>::fatto(std::nullopt);
    const std::optional<double> value = readDecimal(text);
    if (!value)
        return Parsed<std::optional<double>>::rifiuto(
            QStringLiteral("La lettura «%1» non è un numero (in mm).").arg(text.trimmed()));
    return Parsed<std::optional<double>>::fatto(value);
}

Esito ReadingRow::check(qsizetype gaugeCount) const
{
    if (step < 0 || step > maxStep)
        return Esito::rifiuto(
            QStringLiteral("il gradino deve essere un numero intero da 0 a %1.").arg(maxStep));
    if (!std::isfinite(load) || load < 0)
        return Esito::rifiuto(QStringLiteral("il carico deve essere un numero da 0 in su."));
    // Stricter than parseTime: "8:20" can be parsed but is refused here, because the stored form
    // is "08:20".
    if (!time.isEmpty()) {
        const Parsed<QString> t = parseTime(time);
        if (!t.ok() || t.value != time)
            return Esito::rifiuto(
                QStringLiteral("l'ora «%1» non è nella forma [gg/mm/aaaa ]hh:mm[:ss].").arg(time));
    }
    if (!isFinite(temperature))
        return Esito::rifiuto(QStringLiteral("la temperatura non è un numero."));
    if (readings.size() != gaugeCount)
        return Esito::rifiuto(QStringLiteral("le letture sono %1 per %2 comparatori.")
                                  .arg(readings.size())
                                  .arg(gaugeCount));
    for (qsizetype g = 0; g < readings.size(); ++g) {
        if (!isFinite(readings[g]))
            return Esito::rifiuto(
                QStringLiteral("la lettura del comparatore n. %1 non è un numero.").arg(g + 1));
    }
    return Esito::fatto();
}
