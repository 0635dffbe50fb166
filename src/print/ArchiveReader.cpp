#include "ArchiveReader.h"

#include "archive/ArchiveColumns.h"
#include "archive/ArchiveFile.h"
#include "core/Blanks.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <cmath>
#include <optional>

namespace {

QString quoted(const QString &column)
{
    return QLatin1Char('"') + column + QLatin1Char('"');
}

// The condition for the formula's column; the column name comes from the column table, the
// value is always the one bound parameter.
QString condition(const SelectionFormula &formula, const ArchiveColumn &column)
{
    const QString name = quoted(column.name);
    if (!formula.comparesNumber())
        return QStringLiteral("rtrim(%1) = ?").arg(name);
    if (column.form == ArchiveColumn::Form::Counter)
        return QStringLiteral("%1 = ?").arg(name);
    // Numbers are stored as text in the sign-column form, some with a decimal comma.
    return QStringLiteral("CAST(replace(trim(%1), ',', '.') AS REAL) = ?").arg(name);
}

QVariant boundValue(const SelectionFormula &formula, const ArchiveColumn &column)
{
    if (!formula.comparesNumber()) {
        return Blanks::withoutTrailing(formula.text()).toString();
    }
    const double value = formula.number();
    if (column.form == ArchiveColumn::Form::Counter) {
        // Counters are compared as 64-bit whole numbers, exactly.
        if (const std::optional<qint64> whole = formula.wholeNumber())
            return *whole;
        if (std::trunc(value) == value && std::abs(value) < 9.0e15)
            return static_cast<qint64>(value);
    }
    return value;
}

ArchiveRecord recordOf(const QSqlRecord &row)
{
    ArchiveRecord record;
    for (const ArchiveColumn &column : ArchiveColumns::all()) {
        const int index = row.indexOf(column.name);
        if (index >= 0 && !row.isNull(index))
            record.insert(column.name, row.value(index).toString());
    }
    return record;
}

Esito cannotRead(const QString &file, const QString &cause)
{
    return Esito::rifiuto(
        QStringLiteral("Impossibile leggere l'archivio %1 per la stampa:\n%2").arg(file, cause));
}

// The cause in Italian, the engine's words after it in brackets.
Esito cannotRead(const QString &file, const QSqlError &error)
{
    return cannotRead(file, ArchiveFile::problemFrom(file, error).text);
}

// Whether the file holds the table Provasta; the first read of the file, so a file that is not
// SQLite fails here with the engine's error.
std::optional<QSqlError> lookForTable(QSqlDatabase &db, bool &found)
{
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                      "name = ? COLLATE NOCASE")))
        return query.lastError();
    query.addBindValue(ArchiveColumns::tableName());
    if (!query.exec())
        return query.lastError();
    found = query.next();
    if (query.lastError().isValid())
        return query.lastError();
    return std::nullopt;
}

// Opens the file and checks that it holds the table Provasta: what every read needs first.
Esito openArchive(QSqlDatabase &db, const QString &file)
{
    if (!db.open())
        return cannotRead(file, db.lastError());
    bool table = false;
    if (const std::optional<QSqlError> error = lookForTable(db, table))
        return cannotRead(file, *error);
    if (!table)
        return cannotRead(file, ArchiveFile::problem(file, ArchiveProblem::NoTable).text);
    return Esito::fatto();
}

Esito readWith(QSqlDatabase &db, const QString &file, const SelectionFormula &formula,
               QList<ArchiveRecord> &records)
{
    const ArchiveColumn *column = ArchiveColumns::byName(formula.column());
    if (!column)
        return Esito::rifiuto(
            QStringLiteral("La formula di selezione nomina una colonna che l'archivio non ha: %1")
                .arg(formula.column()));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY contatore")
                           .arg(quoted(ArchiveColumns::tableName()), condition(formula, *column))))
        return cannotRead(file, query.lastError());
    query.addBindValue(boundValue(formula, *column));
    if (!query.exec())
        return cannotRead(file, query.lastError());
    QList<ArchiveRecord> found;
    while (query.next())
        found << recordOf(query.record());
    if (query.lastError().isValid())
        return cannotRead(file, query.lastError());
    records = found;
    return Esito::fatto();
}

Esito countersWith(QSqlDatabase &db, const QString &file, QList<qint64> &counters)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT contatore FROM %1 ORDER BY contatore")
                           .arg(quoted(ArchiveColumns::tableName()))))
        return cannotRead(file, query.lastError());
    if (!query.exec())
        return cannotRead(file, query.lastError());
    QList<qint64> found;
    while (query.next())
        found << query.value(0).toLongLong();
    if (query.lastError().isValid())
        return cannotRead(file, query.lastError());
    counters = found;
    return Esito::fatto();
}

// Runs work on the file opened read-only, on a connection of its own that is gone afterwards.
template <typename Work> Esito withArchive(const QString &file, Work work)
{
    if (file.trimmed().isEmpty())
        return Esito::rifiuto(QStringLiteral("Nessun archivio aperto: scegliere l'archivio con "
                                             "\"APRI ARCHIVIO\" e ripetere la stampa."));
    const QFileInfo info(file);
    if (!info.isFile())
        return Esito::rifiuto(QStringLiteral("L'archivio %1 non esiste.").arg(file));

    const QString connection = QStringLiteral("provasta-stampa-") + QUuid::createUuid().toString();
    Esito esito;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        if (!db.isValid()) {
            esito = cannotRead(file, QStringLiteral("il driver SQLite di Qt non è installato "
                                                    "(pacchetto libqt6sql6-sqlite)"));
        } else {
            // Read-only and through a URI, so that opening can never create or change a file.
            db.setConnectOptions(
                QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
            db.setDatabaseName(ArchiveFile::uri(info.absoluteFilePath(), true));
            esito = openArchive(db, file);
            if (esito.ok())
                esito = work(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return esito;
}

} // namespace

Esito ArchiveReader::read(const QString &file, const SelectionFormula &formula,
                          QList<ArchiveRecord> &records)
{
    return withArchive(file,
                       [&](QSqlDatabase &db) { return readWith(db, file, formula, records); });
}

Esito ArchiveReader::counters(const QString &file, QList<qint64> &counters)
{
    return withArchive(file, [&](QSqlDatabase &db) { return countersWith(db, file, counters); });
}
