/*
 * Moves one record's load test between memory and the four tables, over the connection it is
 * given. Writing goes from replace() through create() and deleteRows() to the inserts and stops at
 * the first QSqlError; no transaction is begun here, so the caller must hold one and roll it back
 * on an error. Reading takes settings, gauges, rows and readings in that order, because a reading
 * is placed by the stored numbers of its row and gauge, and then hands the whole to LoadTest,
 * which may still refuse it. Measures are kept as decimal text. Rows and gauges are numbered from
 * 1 when written, while reading accepts gaps in the numbers.
 */
#include "ReadingsTables.h"

#include "ArchiveFile.h"
#include "core/numeri.h"

#include <QDir>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

using Schema = ReadingsSchema;

QString tableName(Schema::Table table)
{
    return Schema::table(table).name;
}

// Gives a refusal of the program's own the shape of an engine error, so that callers need a single
// test, type() against NoError, to know whether to go on.
QSqlError failure(const QString &text)
{
    return QSqlError(QString(), text, QSqlError::StatementError);
}

// The error that rolls a write back on a malformed table; the user reads its text.
QSqlError malformedFailure(const QString &detail)
{
    return failure(QStringLiteral("le tabelle delle letture non sono quelle di Provasta: ") +
                   detail);
}

// A number as the tables hold it: the point, no exponent, as short as reads back exactly.
QString pointForm(double value)
{
    return VirgolaInPunto(shortestDecimalComma(value));
}

QVariant text(const QString &value)
{
    return value;
}

// Empty text is stored as NULL, with the type of a string; valueText() turns it back into an empty
// string.
QVariant optionalText(const QString &value)
{
    return value.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value);
}

// Only a missing value becomes NULL. A zero that was given is written as a number, so the two stay
// distinct when read back.
QVariant optionalNumber(const std::optional<double> &value)
{
    return value ? QVariant(pointForm(*value)) : QVariant(QMetaType::fromType<QString>());
}

// NULL and empty text come out alike, so the code that reads a value has one case of "left empty"
// to deal with.
QString valueText(const QSqlQuery &query, int index)
{
    const QVariant value = query.value(index);
    return value.isNull() ? QString() : value.toString();
}

std::optional<qint64> wholeValue(const QSqlQuery &query, int index)
{
    bool ok = false;
    const qint64 value = query.value(index).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The place of a row or gauge among places (sorted), -1 when there is none.
qsizetype indexOf(const QList<qint64> &places, qint64 place)
{
    // A binary search, valid only because the read methods refuse places that do not strictly
    // grow. Among 1, 3, 7 the place 3 gives index 1, while 4 stops at 7, is not equal and gives
    // -1.
    const auto at = std::lower_bound(places.cbegin(), places.cend(), place);
    return at != places.cend() && *at == place ? at - places.cbegin() : -1;
}

} // namespace

QStringList ReadingsTables::tableNames()
{
    QStringList names;
    for (const Schema::TableDef &table : Schema::tables())
        names << table.name;
    return names;
}

// The dialect is taken from m_db because db has been moved from by then; m_db must stay declared
// before m_dialect for this to hold.
ReadingsTables::ReadingsTables(QSqlDatabase db, const QString &path)
    : m_db(std::move(db)), m_path(path), m_dialect(ArchiveDialect::of(m_db))
{
}

// Tables that are absent, or that lack only later columns, pass. Only an engine failure or a table
// that is not the program's is refused.
Esito ReadingsTables::check() const
{
    const Inspection inspection = inspect();
    if (inspection.error.type() != QSqlError::NoError)
        return engineProblem(inspection.error);
    if (inspection.malformed.isEmpty())
        return Esito::fatto();
    // The archive's words are written for the middle of a sentence; here they open it, so the
    // first letter is raised.
    QString where = archiveWord();
    where[0] = where[0].toUpper();
    return Esito::rifiuto(QStringLiteral("%1 \"%2\" le tabelle delle letture della prova di "
                                         "carico non sono quelle di Provasta (%3): le letture non "
                                         "si possono usare.")
                              .arg(where, QDir::toNativeSeparators(m_path), inspection.malformed));
}

// A view or an index with one of the names counts as well, so true does not mean the readings can
// be used; check() tells that.
bool ReadingsTables::present() const
{
    return inspect().any();
}

// Can be run on an archive in any state: missing tables are made, older ones completed, complete
// ones left alone. Malformed tables are refused before the first statement, so another program's
// table is not altered.
QSqlError ReadingsTables::create()
{
    const Inspection inspection = inspect();
    if (inspection.error.type() != QSqlError::NoError)
        return inspection.error;
    if (!inspection.malformed.isEmpty())
        return malformedFailure(inspection.malformed);
    QSqlQuery query(m_db);
    for (qsizetype t = 0; t < Schema::tables().size(); ++t) {
        const Schema::TableDef &table = Schema::tables()[t];
        if (!inspection.present[t]) {
            if (!query.exec(Schema::createStatement(table, m_dialect)))
                return query.lastError();
            continue;
        }
        // An older archive's table gets the columns added since; what it holds stays.
        for (const Schema::Column &column : table.columns) {
            // The lacking list holds only columns marked as later, which can be NULL, so they can
            // be added to a table that already has rows.
            if (inspection.lacking[t].contains(column.name) &&
                !query.exec(Schema::addColumnStatement(table, column, m_dialect)))
                return query.lastError();
        }
    }
    return QSqlError();
}

// The inspection must describe the archive as it is now: it decides which tables get a DELETE, and
// one on an absent table would fail. A counter without rows is no error.
QSqlError ReadingsTables::deleteRows(const Inspection &inspection, qint64 counter)
{
    QSqlQuery query(m_db);
    for (qsizetype t = 0; t < Schema::tables().size(); ++t) {
        if (!inspection.present[t])
            continue;
        if (!query.prepare(Schema::deleteStatement(Schema::tables()[t], m_dialect)))
            return query.lastError();
        query.bindValue(0, counter);
        if (!query.exec())
            return query.lastError();
    }
    return QSqlError();
}

// An empty test only deletes and makes no tables, so an archive that never had readings stays
// without them.
QSqlError ReadingsTables::replace(qint64 counter, const LoadTest &test)
{
    const Inspection inspection = inspect();
    if (inspection.error.type() != QSqlError::NoError)
        return inspection.error;
    if (test.isEmpty()) {
        // A job without readings touches no readings' table that is not the program's own.
        if (!inspection.malformed.isEmpty() || !inspection.any())
            return QSqlError();
        return deleteRows(inspection, counter);
    }
    if (!inspection.malformed.isEmpty())
        return malformedFailure(inspection.malformed);
    // Checked before anything is written. readGauges() and readRows() apply the same limits, so a
    // larger test would be stored and then refused at every reading.
    if (test.gauges().size() > maxGauges || test.rows().size() > maxRows)
        return failure(QStringLiteral("l'archivio tiene al più %1 comparatori e %2 righe di "
                                      "letture per lavoro")
                           .arg(maxGauges)
                           .arg(maxRows));
    // The old rows must go before the new ones arrive, as both use the same keys: row 1 of the
    // record is there before and after. Each step runs only if the one before it succeeded, and
    // the first error is the one returned.
    QSqlError error = create();
    if (error.type() == QSqlError::NoError)
        error = deleteRows(inspect(), counter);
    if (error.type() == QSqlError::NoError)
        error = insertSettings(counter, test.settings());
    if (error.type() == QSqlError::NoError)
        error = insertGauges(counter, test.gauges());
    if (error.type() == QSqlError::NoError)
        error = insertRows(counter, test.rows());
    if (error.type() == QSqlError::NoError)
        error = insertReadings(counter, test.rows());
    return error;
}

// Unlike replace() with an empty test, which leaves malformed tables alone and succeeds, this
// reports them as an error.
QSqlError ReadingsTables::remove(qint64 counter)
{
    const Inspection inspection = inspect();
    if (inspection.error.type() != QSqlError::NoError)
        return inspection.error;
    if (!inspection.any())
        return QSqlError();
    if (!inspection.malformed.isEmpty())
        return malformedFailure(inspection.malformed);
    return deleteRows(inspection, counter);
}

// The positions bound are those of the Settings columns, 0 for the counter to 9 for
// escursione_temperatura. A new column needs a value here and an entry in the list of
// readSettings(). Limits are always written out, even when equal to the defaults, so a later
// change of a default does not alter stored records.
QSqlError ReadingsTables::insertSettings(qint64 counter, const LoadTestSettings &settings)
{
    QSqlQuery query(m_db);
    if (!query.prepare(Schema::insertStatement(Schema::table(Schema::Settings), m_dialect)))
        return query.lastError();
    query.bindValue(0, counter);
    query.bindValue(1, optionalText(settings.referenceGauge));
    query.bindValue(2, text(pointForm(settings.residualLimit)));
    query.bindValue(3, text(pointForm(settings.linearityLimit)));
    query.bindValue(4, optionalNumber(settings.settlingTolerance));
    query.bindValue(5, optionalNumber(settings.calculatedDeflection));
    query.bindValue(6, optionalNumber(settings.testLoad));
    query.bindValue(7, text(pointForm(settings.laterCycleLimit)));
    query.bindValue(8, text(pointForm(settings.minimumHold)));
    query.bindValue(9, text(pointForm(settings.temperatureSpan)));
    return query.exec() ? QSqlError() : query.lastError();
}

QSqlError ReadingsTables::insertGauges(qint64 counter, const QList<Gauge> &gauges)
{
    QSqlQuery query(m_db);
    if (!query.prepare(Schema::insertStatement(Schema::table(Schema::Gauges), m_dialect)))
        return query.lastError();
    for (qsizetype g = 0; g < gauges.size(); ++g) {
        query.bindValue(0, counter);
        // The list's order becomes the stored one: the third gauge, g = 2, gets ordine 3.
        // insertReadings() numbers gauges the same way, and the two must agree.
        query.bindValue(1, qint64(g + 1));
        query.bindValue(2, text(gauges[g].name));
        query.bindValue(3, text(Gauge::positionText(gauges[g].position)));
        query.bindValue(4, text(pointForm(gauges[g].resolution)));
        if (!query.exec())
            return query.lastError();
    }
    return QSqlError();
}

// Writes the rows without their readings, which go to a table of their own under the same number,
// r + 1.
QSqlError ReadingsTables::insertRows(qint64 counter, const QList<ReadingRow> &rows)
{
    QSqlQuery query(m_db);
    if (!query.prepare(Schema::insertStatement(Schema::table(Schema::Rows), m_dialect)))
        return query.lastError();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const ReadingRow &row = rows[r];
        query.bindValue(0, counter);
        query.bindValue(1, qint64(r + 1));
        query.bindValue(2, text(plainForm(qint32(row.step))));
        query.bindValue(3, text(ReadingRow::phaseText(row.phase)));
        query.bindValue(4, text(pointForm(row.load)));
        query.bindValue(5, optionalText(row.time));
        query.bindValue(6, optionalNumber(row.temperature));
        if (!query.exec())
            return query.lastError();
    }
    return QSqlError();
}

// Makes one table row for each value read. If the second row has 1.5, nothing and 1.7, it stores
// (riga 2, ordine 1) and (riga 2, ordine 3); the gap at ordine 2 is what later reads as "not
// read".
QSqlError ReadingsTables::insertReadings(qint64 counter, const QList<ReadingRow> &rows)
{
    QSqlQuery query(m_db);
    if (!query.prepare(Schema::insertStatement(Schema::table(Schema::Readings), m_dialect)))
        return query.lastError();
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype g = 0; g < rows[r].readings.size(); ++g) {
            const std::optional<double> &reading = rows[r].readings[g];
            if (!reading)
                continue; // not read: no row
            query.bindValue(0, counter);
            query.bindValue(1, qint64(r + 1));
            query.bindValue(2, qint64(g + 1));
            query.bindValue(3, text(pointForm(*reading)));
            if (!query.exec())
                return query.lastError();
        }
    }
    return QSqlError();
}

QString ReadingsTables::archiveWord() const
{
    return m_dialect.isServer() ? QStringLiteral("nell'archivio")
                                : QStringLiteral("nel file archivio");
}

Esito ReadingsTables::engineProblem(const QSqlError &error) const
{
    return Esito::rifiuto(ArchiveFile::problemFrom(m_db, m_path, error).text);
}

// Says where the bad value is as closely as it is known. An empty table name means the fault lies
// in the readings as a whole, and a place of 0 that no single row can be named.
Esito ReadingsTables::badValue(qint64 counter, const QString &table, qint64 place,
                               const QString &what) const
{
    QString where = table.isEmpty() ? QStringLiteral("tabelle delle letture")
                                    : QStringLiteral("tabella %1").arg(table);
    // The place is labelled with the last key column of its table: "ordine 2" for a gauge, "riga
    // 4" for a row. Readings are labelled by their row too, since that is the place their callers
    // pass.
    if (place > 0)
        where += QStringLiteral(", %1 %2")
                     .arg(Schema::table(table == tableName(Schema::Gauges) ? Schema::Gauges
                                                                           : Schema::Rows)
                              .key.last())
                     .arg(place);
    // The five texts are put in by one arg() call, so a "%" in the path or in a stored value
    // quoted by the message is left as it is.
    return Esito::rifiuto(
        QStringLiteral("Le letture del lavoro numero %1 %2 \"%3\" non sono valide (%4): %5")
            .arg(QString::number(counter), archiveWord(), QDir::toNativeSeparators(m_path), where,
                 what));
}

// Both results are reset first and set again only at the end, so after a refusal the caller holds
// an empty test and found is false, not half a record.
Esito ReadingsTables::read(qint64 counter, LoadTest &test, bool &found) const
{
    test = LoadTest();
    found = false;
    const Inspection inspection = inspect();
    if (inspection.error.type() != QSqlError::NoError)
        return engineProblem(inspection.error);
    // An archive without any of the tables simply has no readings: that is a success with found
    // false.
    if (!inspection.any())
        return Esito::fatto();
    // check() inspects again and words the refusal, so the message is the same wherever malformed
    // tables are met.
    if (!inspection.malformed.isEmpty())
        return check();

    LoadTestSettings settings;
    QList<Gauge> gauges;
    QList<ReadingRow> rows;
    QList<qint64> gaugePlaces;
    QList<qint64> rowPlaces;
    bool hasSettings = false;
    Esito esito = Esito::fatto();
    // Only the settings have later columns, so only they are selected through found(); the other
    // tables are read with the full definition. A table that is absent adds nothing.
    if (inspection.present[Schema::Settings])
        esito = readSettings(counter, inspection.found(Schema::Settings), settings, hasSettings);
    if (esito.ok() && inspection.present[Schema::Gauges])
        esito = readGauges(counter, gauges, gaugePlaces);
    if (esito.ok() && inspection.present[Schema::Rows])
        esito = readRows(counter, rows, rowPlaces);
    if (esito.ok() && inspection.present[Schema::Readings])
        esito = readReadings(counter, gaugePlaces, rows, rowPlaces);
    if (!esito.ok())
        return esito;

    // The single values have been parsed by now; these calls can still refuse the settings, or the
    // gauges and rows taken together. That second refusal may concern more than one table, so its
    // message names none.
    LoadTest read;
    esito = read.setSettings(settings);
    if (!esito.ok())
        return badValue(counter, tableName(Schema::Settings), 0, esito.errore);
    esito = read.setReadings(gauges, rows);
    if (!esito.ok())
        return badValue(counter, QString(), 0, esito.errore);
    test = read;
    // Settings alone count as readings found, even with no gauge and no row.
    found = hasSettings || !gauges.isEmpty() || !rows.isEmpty();
    return Esito::fatto();
}

// Leaves the query before its first row, for the caller to step through with next(). Forward-only
// has to be set before the query runs to have effect, and it suits callers that pass over the rows
// once.
Esito ReadingsTables::select(const Schema::TableDef &table, qint64 counter, QSqlQuery &query) const
{
    query.setForwardOnly(true);
    if (!query.prepare(Schema::selectStatement(table, m_dialect)))
        return engineProblem(query.lastError());
    query.bindValue(0, counter);
    if (!query.exec())
        return engineProblem(query.lastError());
    return Esito::fatto();
}

// stored is the table as the archive has it and may be shorter than the program's, so values are
// looked up by column name and not by a fixed index.
Esito ReadingsTables::readSettings(qint64 counter, const Schema::TableDef &stored,
                                   LoadTestSettings &settings, bool &found) const
{
    const QString table = tableName(Schema::Settings);
    QSqlQuery query(m_db);
    if (const Esito selected = select(stored, counter, query); !selected.ok())
        return selected;
    found = query.next();
    if (!found)
        return Esito::fatto();
    // column: its place in the program's table. A limit left empty by another program, or a
    // later setting an older archive lacks, is the default one; a tolerance, a calculated
    // deflection or a test load left empty is the program's own "not given".
    const auto number = [&](int column, const QString &what,
                            std::optional<double> &value) -> Esito {
        const QString name = Schema::table(Schema::Settings).columns[column].name;
        QString text;
        // The result lacks the counter, so stored column c is value c - 1. In a table without
        // carico_di_prova, limite_residuo_cicli is column 7 for the program, 6 in stored and 5 in
        // the result. A column not found leaves the text empty, as if nothing had been entered.
        for (qsizetype c = 1; c < stored.columns.size(); ++c)
            if (stored.columns[c].name == name)
                text = valueText(query, int(c - 1)).trimmed();
        value.reset();
        if (text.isEmpty())
            return Esito::fatto();
        value = readDecimal(text);
        if (!value)
            return badValue(counter, table, 0,
                            QStringLiteral("%1 «%2» non è un numero.").arg(what, text));
        return Esito::fatto();
    };
    // The reference gauge is the first column after the counter and not a later one, so its index
    // is fixed.
    settings.referenceGauge = valueText(query, 0).trimmed();
    // These limits pass through optionals so that one left empty can be told from a zero that was
    // given; only the former takes the default below.
    std::optional<double> residual, linearity, laterCycles, hold, span;
    // In the order of the table's columns, after the counter and the reference gauge.
    const QList<std::pair<QString, std::optional<double> *>> numbers = {
        {QStringLiteral("Il limite del rapporto residuo"), &residual},
        {QStringLiteral("Il limite dell'indice di linearità"), &linearity},
        {QStringLiteral("La tolleranza di stabilizzazione"), &settings.settlingTolerance},
        {QStringLiteral("La freccia calcolata"), &settings.calculatedDeflection},
        {QStringLiteral("Il carico di prova"), &settings.testLoad},
        {QStringLiteral("Il limite del rapporto residuo dei cicli successivi"), &laterCycles},
        {QStringLiteral("La durata minima al carico massimo"), &hold},
        {QStringLiteral("L'escursione di temperatura ammessa"), &span},
    };
    // The list starts at column 2, limite_residuo, and its eighth entry is column 9,
    // escursione_temperatura. An entry out of order would put one setting's value into another.
    for (qsizetype n = 0; n < numbers.size(); ++n) {
        const Esito esito = number(int(n + 2), numbers[n].first, *numbers[n].second);
        if (!esito.ok())
            return esito;
    }
    settings.residualLimit = residual.value_or(LoadTestSettings::defaultResidualLimit);
    settings.linearityLimit = linearity.value_or(LoadTestSettings::defaultLinearityLimit);
    settings.laterCycleLimit = laterCycles.value_or(LoadTestSettings::defaultLaterCycleLimit);
    settings.minimumHold = hold.value_or(0);
    settings.temperatureSpan = span.value_or(LoadTestSettings::defaultTemperatureSpan);
    return Esito::fatto();
}

Esito ReadingsTables::readGauges(qint64 counter, QList<Gauge> &gauges, QList<qint64> &places) const
{
    const QString table = tableName(Schema::Gauges);
    QSqlQuery query(m_db);
    if (const Esito selected = select(Schema::table(Schema::Gauges), counter, query);
        !selected.ok())
        return selected;
    while (query.next()) {
        const std::optional<qint64> place = wholeValue(query, 0);
        // The rows arrive sorted by ordine, so a repeated number follows its twin and comparing
        // with the last one is enough. Gaps are fine: 1 and 3 become the gauges at index 0 and 1.
        // The check also keeps places sorted for indexOf().
        if (!place || (!places.isEmpty() && *place <= places.last()))
            return badValue(counter, table, 0,
                            QStringLiteral("l'ordine «%1» di un comparatore non è un numero "
                                           "intero o compare due volte.")
                                .arg(valueText(query, 0)));
        // Tested before the gauge is added, so exactly maxGauges are accepted and the next one is
        // refused.
        if (gauges.size() == maxGauges)
            return badValue(counter, table, 0,
                            QStringLiteral("i comparatori sono più di %1.").arg(maxGauges));
        const Parsed<QString> gaugeName = Gauge::parseName(valueText(query, 1));
        const Parsed<GaugePosition> position = Gauge::parsePosition(valueText(query, 2));
        const Parsed<double> resolution = Gauge::parseResolution(valueText(query, 3));
        // The first error in the order of the columns is reported, with the gauge's stored number.
        for (const QString &error : {gaugeName.errore, position.errore, resolution.errore})
            if (!error.isEmpty())
                return badValue(counter, table, *place, error);
        gauges.append(Gauge{gaugeName.value, position.value, resolution.value});
        places.append(*place);
    }
    return Esito::fatto();
}

// Fills all of a row but its readings, which readReadings() adds afterwards. The places go side by
// side with the rows: places[i] is the stored number of rows[i].
Esito ReadingsTables::readRows(qint64 counter, QList<ReadingRow> &rows, QList<qint64> &places) const
{
    const QString table = tableName(Schema::Rows);
    QSqlQuery query(m_db);
    if (const Esito selected = select(Schema::table(Schema::Rows), counter, query); !selected.ok())
        return selected;
    while (query.next()) {
        const std::optional<qint64> place = wholeValue(query, 0);
        // The same rule as for the gauges: strictly growing numbers, gaps allowed, so that a
        // reading can be matched to one row only.
        if (!place || (!places.isEmpty() && *place <= places.last()))
            return badValue(counter, table, 0,
                            QStringLiteral("il numero di riga «%1» non è un numero intero o "
                                           "compare due volte.")
                                .arg(valueText(query, 0)));
        if (rows.size() == maxRows)
            return badValue(counter, table, 0,
                            QStringLiteral("le righe sono più di %1.").arg(maxRows));
        const Parsed<int> step = ReadingRow::parseStep(valueText(query, 1));
        const Parsed<Phase> phase = ReadingRow::parsePhase(valueText(query, 2));
        const Parsed<double> load = ReadingRow::parseLoad(valueText(query, 3));
        const Parsed<QString> time = ReadingRow::parseTime(valueText(query, 4));
        const Parsed<std::optional<double>> temperature =
            ReadingRow::parseTemperature(valueText(query, 5));
        // Nothing is appended until every value of the row has been parsed, so rows and places
        // keep the same length.
        for (const QString &error :
             {step.errore, phase.errore, load.errore, time.errore, temperature.errore})
            if (!error.isEmpty())
                return badValue(counter, table, *place, error);
        ReadingRow row;
        row.step = step.value;
        row.phase = phase.value;
        row.load = load.value;
        row.time = time.value;
        row.temperature = temperature.value;
        rows.append(row);
        places.append(*place);
    }
    return Esito::fatto();
}

Esito ReadingsTables::readReadings(qint64 counter, const QList<qint64> &gaugePlaces,
                                   QList<ReadingRow> &rows, const QList<qint64> &rowPlaces) const
{
    const QString table = tableName(Schema::Readings);
    // Each row first gets one empty slot per gauge. Gauges without a stored reading thus stay "not
    // read", and the index g found below is always within the list.
    for (ReadingRow &row : rows)
        row.readings = QList<std::optional<double>>(gaugePlaces.size());
    QSqlQuery query(m_db);
    if (const Esito selected = select(Schema::table(Schema::Readings), counter, query);
        !selected.ok())
        return selected;
    while (query.next()) {
        const std::optional<qint64> rowPlace = wholeValue(query, 0);
        const std::optional<qint64> gaugePlace = wholeValue(query, 1);
        // Stored numbers are turned into list indexes: with gauges stored as 1 and 3, a reading of
        // ordine 3 goes to slot 1. A number that is not whole gets -1, like one that is not found.
        const qsizetype r = rowPlace ? indexOf(rowPlaces, *rowPlace) : -1;
        const qsizetype g = gaugePlace ? indexOf(gaugePlaces, *gaugePlace) : -1;
        // A reading without its row or gauge makes the whole record refused; dropping it would
        // hide that a measure was lost.
        if (r < 0 || g < 0)
            return badValue(counter, table, rowPlace.value_or(0),
                            QStringLiteral("una lettura è di una riga o di un comparatore che "
                                           "non esiste (riga «%1», ordine «%2»).")
                                .arg(valueText(query, 0), valueText(query, 1)));
        const Parsed<std::optional<double>> reading = ReadingRow::parseReading(valueText(query, 2));
        if (!reading.ok())
            return badValue(counter, table, *rowPlace, reading.errore);
        // The look at the table compares column names and not its key, so a repeated pair of row
        // and gauge is caught here, before the second value could overwrite the first.
        if (rows[r].readings[g])
            return badValue(
                counter, table, *rowPlace,
                QStringLiteral("il comparatore di ordine %1 ha due letture.").arg(*gaugePlace));
        rows[r].readings[g] = reading.value;
    }
    return Esito::fatto();
}
