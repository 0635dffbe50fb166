/*
 * Keeps the gauges, the reading rows and the settings of a load test consistent while they are
 * edited, filled from a plan or replaced as a whole. A method that edits one gauge or row tests
 * its index first, then has any new value checked, and only then touches the members. Gauges and
 * readings are matched by position: readings[i] of a row belongs to m_gauges[i], which is why
 * inserting or removing a gauge also goes through the rows.
 */
#include "LoadTest.h"

#include <QDateTime>

#include <cmath>

namespace {

// Turns the refusal of a single item into one that says where it is. The first letter is lowered
// because the text now follows a prefix: "Il carico..." becomes "Riga 3: il carico...". An
// accepted result passes through unchanged.
Esito named(const QString &prefix, const Esito &esito)
{
    if (esito.ok())
        return esito;
    QString text = esito.errore;
    // text[0] needs at least one character, so an empty message keeps the prefix alone.
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return Esito::rifiuto(prefix + text);
}

QString rowPrefix(qsizetype index)
{
    return QStringLiteral("Riga %1: ").arg(index + 1);
}

QString outOfRange()
{
    return QStringLiteral("La posizione indicata non esiste nella tabella delle letture.");
}

} // namespace

Esito LoadTest::checkGauges(const QList<Gauge> &gauges)
{
    for (qsizetype i = 0; i < gauges.size(); ++i) {
        const Esito gauge = gauges[i].check();
        if (!gauge.ok())
            return gauge;
        // Looking only at the gauges before this one compares each pair once, and the later of two
        // equal names is the one refused.
        for (qsizetype j = 0; j < i; ++j) {
            if (Gauge::sameName(gauges[j].name, gauges[i].name))
                return Esito::rifiuto(
                    QStringLiteral("Il comparatore %1 è già presente.").arg(gauges[i].name));
        }
    }
    return Esito::fatto();
}

Esito LoadTest::checkRow(const ReadingRow &row, qsizetype index, qsizetype gaugeCount)
{
    return named(rowPrefix(index), row.check(gaugeCount));
}

Esito LoadTest::check(const QList<Gauge> &gauges, const QList<ReadingRow> &rows)
{
    // The gauges come first because each row is then checked against their number. The first
    // refusal ends the check, so the user sees one message at a time.
    const Esito g = checkGauges(gauges);
    if (!g.ok())
        return g;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Esito r = checkRow(rows[i], i, gauges.size());
        if (!r.ok())
            return r;
    }
    return Esito::fatto();
}

QList<qsizetype> LoadTest::rowsBackInTime(const QList<ReadingRow> &rows)
{
    // Before any date, one day of its own: the order alone counts here.
    return ReadingRow::timesBack(ReadingRow::momentsOf(rows, QDate(2000, 1, 1)));
}

Esito LoadTest::timeBackRefusal(const QList<ReadingRow> &rows, qsizetype row)
{
    // Finds the row to compare with by going back over rows without a time. If row is 4 and
    // rows[3] has no time, the message names rows[2] as "riga 3". The row must be at least 1,
    // since its predecessor is read.
    qsizetype before = row - 1;
    while (before > 0 && rows[before].time.isEmpty())
        --before;
    return Esito::rifiuto(
        rowPrefix(row) +
        QStringLiteral("l'ora %1 è precedente a quella della riga %2 (%3): se la prova è passata "
                       "al giorno dopo, scrivere la data (gg/mm/aaaa hh:mm).")
            .arg(rows[row].time, QString::number(before + 1), rows[before].time));
}

Esito LoadTest::checkTimeOrder(const QList<ReadingRow> &rows)
{
    const QList<qsizetype> back = rowsBackInTime(rows);
    return back.isEmpty() ? Esito::fatto() : timeBackRefusal(rows, back.front());
}

Esito LoadTest::setReadings(const QList<Gauge> &gauges, const QList<ReadingRow> &rows)
{
    const Esito esito = check(gauges, rows);
    if (!esito.ok())
        return esito;
    // Both lists are replaced together, after the check, because the readings have a meaning only
    // next to the gauges they were checked with.
    m_gauges = gauges;
    m_rows = rows;
    return esito;
}

Esito LoadTest::setSettings(const LoadTestSettings &settings)
{
    const Esito esito = settings.check();
    if (esito.ok())
        m_settings = settings;
    return esito;
}

void LoadTest::clear()
{
    *this = LoadTest();
}

Esito LoadTest::checkNewName(const Gauge &gauge, qsizetype replacing) const
{
    const Esito esito = gauge.check();
    if (!esito.ok())
        return esito;
    for (qsizetype i = 0; i < m_gauges.size(); ++i) {
        // The gauge being replaced is skipped so that it may keep its own name. insertGauge()
        // passes -1, which matches no index, so there every gauge is compared.
        if (i != replacing && Gauge::sameName(m_gauges[i].name, gauge.name))
            return Esito::rifiuto(
                QStringLiteral("Il comparatore %1 è già presente.").arg(m_gauges[i].name));
    }
    return Esito::fatto();
}

Esito LoadTest::insertGauge(qsizetype index, const Gauge &gauge)
{
    if (index < 0 || index > m_gauges.size())
        return Esito::rifiuto(outOfRange());
    const Esito esito = checkNewName(gauge, -1);
    if (!esito.ok())
        return esito;
    m_gauges.insert(index, gauge);
    // The empty slot goes in at the same index in each row. Without it the readings after that
    // position would pass to the wrong gauge.
    for (ReadingRow &row : m_rows)
        row.readings.insert(index, std::nullopt);
    return esito;
}

Esito LoadTest::setGauge(qsizetype index, const Gauge &gauge)
{
    if (index < 0 || index >= m_gauges.size())
        return Esito::rifiuto(outOfRange());
    const Esito esito = checkNewName(gauge, index);
    if (!esito.ok())
        return esito;
    // A renamed reference gauge stays the reference.
    if (m_gauges[index].name == m_settings.referenceGauge)
        m_settings.referenceGauge = gauge.name;
    // Overwritten last: the comparison above needs the old name.
    m_gauges[index] = gauge;
    return esito;
}

Esito LoadTest::removeGauge(qsizetype index)
{
    if (index < 0 || index >= m_gauges.size())
        return Esito::rifiuto(outOfRange());
    // The reference name in the settings stays as it is. If it was this gauge's, referenceGauge()
    // falls back to the first midspan gauge left.
    m_gauges.removeAt(index);
    for (ReadingRow &row : m_rows)
        row.readings.removeAt(index);
    return Esito::fatto();
}

Esito LoadTest::insertRow(qsizetype index, const ReadingRow &row)
{
    if (index < 0 || index > m_rows.size())
        return Esito::rifiuto(outOfRange());
    const Esito esito = checkRow(row, index, m_gauges.size());
    if (esito.ok())
        m_rows.insert(index, row);
    return esito;
}

Esito LoadTest::setRow(qsizetype index, const ReadingRow &row)
{
    if (index < 0 || index >= m_rows.size())
        return Esito::rifiuto(outOfRange());
    const Esito esito = checkRow(row, index, m_gauges.size());
    if (esito.ok())
        m_rows[index] = row;
    return esito;
}

Esito LoadTest::removeRow(qsizetype index)
{
    if (index < 0 || index >= m_rows.size())
        return Esito::rifiuto(outOfRange());
    m_rows.removeAt(index);
    return Esito::fatto();
}

Esito LoadTest::setReading(qsizetype row, qsizetype gauge, std::optional<double> value)
{
    if (row < 0 || row >= m_rows.size() || gauge < 0 || gauge >= m_gauges.size())
        return Esito::rifiuto(outOfRange());
    // Only a value that is present is tested; an empty one is accepted and clears the reading.
    if (value && !std::isfinite(*value))
        return Esito::rifiuto(rowPrefix(row) + QStringLiteral("la lettura del comparatore %1 "
                                                              "non è un numero.")
                                                   .arg(m_gauges[gauge].name));
    m_rows[row].readings[gauge] = value;
    return Esito::fatto();
}

ReadingRow LoadTest::blankRow() const
{
    ReadingRow row;
    row.readings.resize(m_gauges.size());
    return row;
}

Esito LoadTest::planSteps(double maxLoad, int loadingSteps)
{
    if (!std::isfinite(maxLoad) || !(maxLoad > 0))
        return Esito::rifiuto(QStringLiteral(
            "Il carico di prova del lavoro non è maggiore di 0: calcolare prima la prova."));
    if (loadingSteps < 1 || loadingSteps > maxLoadingSteps)
        return Esito::rifiuto(
            QStringLiteral("Il numero dei gradini di carico deve essere un intero da 1 a %1.")
                .arg(maxLoadingSteps));
    // The top step returns maxLoad itself, unrounded: 100.004 would otherwise become 100.00 and
    // fall short of the load to be reached. With maxLoad 500 and 3 steps the loads are 166.67,
    // 333.33 and 500.
    const auto loadAt = [&](int k) {
        return k == loadingSteps ? maxLoad : std::round(maxLoad * k / loadingSteps * 100) / 100;
    };
    QList<ReadingRow> rows;
    // Going down, the step is mirrored around the top. With 3 steps there are 7 rows, and step 4
    // takes loadAt(2), the same load as step 2.
    for (int step = 0; step <= 2 * loadingSteps; ++step) {
        ReadingRow row = blankRow();
        row.step = step;
        row.phase = step <= loadingSteps ? Phase::Loading : Phase::Unloading;
        row.load = loadAt(step <= loadingSteps ? step : 2 * loadingSteps - step);
        rows.append(row);
    }
    m_rows = rows;
    return Esito::fatto();
}

qsizetype LoadTest::referenceGauge() const
{
    qsizetype first = -1;
    for (qsizetype i = 0; i < m_gauges.size(); ++i) {
        if (m_gauges[i].position != GaugePosition::Midspan)
            continue;
        // The stored name wins wherever it stands in the list, so the first midspan gauge is only
        // remembered and the search goes on.
        if (Gauge::sameName(m_gauges[i].name, m_settings.referenceGauge))
            return i;
        if (first < 0)
            first = i;
    }
    return first;
}

double LoadTest::settlingTolerance() const
{
    if (m_settings.settlingTolerance)
        return *m_settings.settlingTolerance;
    const qsizetype reference = referenceGauge();
    return reference < 0 ? Gauge::defaultResolution : m_gauges[reference].resolution;
}
