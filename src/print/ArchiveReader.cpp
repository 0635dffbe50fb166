#include "ArchiveReader.h"

#include "ReadingsOutcome.h"

#include "core/Blanks.h"
#include "storage/ArchiveColumns.h"
#include "storage/ArchiveDialect.h"
#include "storage/ArchiveFile.h"
#include "storage/ConnectionFile.h"
#include "storage/SqliteArchive.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <cmath>
#include <optional>

namespace {

// The condition for the formula's column; the column name comes from the column table, the
// value is always the one bound parameter.
QString condition(const SelectionFormula &formula, const ArchiveColumn &column,
                  const ArchiveDialect &dialect)
{
    const QString name = dialect.name(column.name);
    if (!formula.comparesNumber())
        return QStringLiteral("rtrim(%1) = ?").arg(name);
    if (column.form == ArchiveColumn::Form::Counter)
        return QStringLiteral("%1 = ?").arg(name);
    // Numbers are stored as text in the sign-column form, some with a decimal comma.
    if (!dialect.isServer())
        return QStringLiteral("CAST(replace(trim(%1), ',', '.') AS REAL) = ?").arg(name);
    // The server refuses to cast a text that is not a number: its leading number is taken, 0
    // when there is none, as a file's engine reads it.
    return QStringLiteral("CASE WHEN %1 IS NULL THEN NULL ELSE CAST(COALESCE(substring(replace("
                          "trim(%1), ',', '.') FROM '^[-+]?(?:[0-9]+[.]?[0-9]*|[.][0-9]+)(?:[eE]"
                          "[-+]?[0-9]+)?'), '0') AS double precision) END = ?")
        .arg(name);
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
Esito cannotRead(const QSqlDatabase &db, const QString &file, const QSqlError &error)
{
    return cannotRead(file, ArchiveFile::problemFrom(db, file, error).text);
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

Esito selectRecords(QSqlDatabase &db, const QString &file, const SelectionFormula &formula,
                    QList<ArchiveRecord> &records)
{
    const ArchiveDialect dialect = ArchiveDialect::of(db);
    const ArchiveColumn *column = ArchiveColumns::byName(formula.column());
    if (!column)
        return Esito::rifiuto(
            QStringLiteral("La formula di selezione nomina una colonna che l'archivio non ha: %1")
                .arg(formula.column()));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(
            QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3")
                .arg(dialect.table(), condition(formula, *column, dialect), dialect.counter())))
        return cannotRead(db, file, query.lastError());
    query.addBindValue(boundValue(formula, *column));
    if (!query.exec())
        return cannotRead(db, file, query.lastError());
    QList<ArchiveRecord> found;
    while (query.next())
        found << recordOf(query.record());
    if (query.lastError().isValid())
        return cannotRead(db, file, query.lastError());
    records = found;
    return Esito::fatto();
}

// Opens the file and checks that it holds the table Provasta: what every read of a file needs
// first.
Esito openArchive(QSqlDatabase &db, const QString &file)
{
    if (!db.open())
        return cannotRead(db, file, db.lastError());
    bool table = false;
    if (const std::optional<QSqlError> error = lookForTable(db, table))
        return cannotRead(db, file, *error);
    if (!table)
        return cannotRead(file, ArchiveFile::problem(file, ArchiveProblem::NoTable).text);
    return Esito::fatto();
}

Esito countersWith(QSqlDatabase &db, const QString &file, QList<qint64> &counters)
{
    const ArchiveDialect dialect = ArchiveDialect::of(db);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1")
                           .arg(dialect.counter(), dialect.table())))
        return cannotRead(db, file, query.lastError());
    if (!query.exec())
        return cannotRead(db, file, query.lastError());
    QList<qint64> found;
    while (query.next())
        found << query.value(0).toLongLong();
    if (query.lastError().isValid())
        return cannotRead(db, file, query.lastError());
    counters = found;
    return Esito::fatto();
}

// Every statement that would change the file is refused on this connection.
Esito runNoWrite(QSqlDatabase &db, const QString &file)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA query_only = ON")))
        return cannotRead(db, file, query.lastError());
    return Esito::fatto();
}

// An archive on a server, through a connection of its own: the password the program's own
// connection was given, or libpq's password file. Only read.
template <typename Work> Esito withServer(const QString &file, Work work)
{
    ArchiveFile archive(file);
    const ArchiveProblem problem = archive.open();
    if (!problem.ok())
        return cannotRead(file, problem.text);
    QSqlDatabase db = archive.database();
    QSqlQuery readOnly(db);
    if (!readOnly.exec(QStringLiteral("SET default_transaction_read_only = on")))
        return cannotRead(db, file, readOnly.lastError());
    return work(db);
}

// Runs work on the archive opened read-only, on a connection of its own that is gone
// afterwards.
template <typename Work> Esito withArchive(const QString &file, Work work)
{
    if (file.trimmed().isEmpty())
        return Esito::rifiuto(QStringLiteral("Nessun archivio aperto: scegliere l'archivio con "
                                             "\"APRI ARCHIVIO\" e ripetere la stampa."));
    const QFileInfo info(file);
    if (!info.isFile())
        return Esito::rifiuto(QStringLiteral("L'archivio %1 non esiste.").arg(file));
    if (ConnectionFile::isConnectionFile(file))
        return withServer(file, work);

    const QString connection = QStringLiteral("provasta-stampa-") + QUuid::createUuid().toString();
    Esito esito;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        if (!db.isValid()) {
            esito = cannotRead(file, QStringLiteral("il driver SQLite di Qt non è installato "
                                                    "(pacchetto libqt6sql6-sqlite)"));
        } else {
            // Read-only and through a URI, so that opening can never create or change a file;
            // a WAL file nobody has open through a connection that runs no write, whose
            // closing takes away the -wal and -shm files its reading made.
            const bool walFiles = SqliteArchive::readOnlyLeavesFiles(info.absoluteFilePath());
            db.setConnectOptions(
                walFiles ? QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000")
                         : QStringLiteral(
                               "QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
            db.setDatabaseName(ArchiveFile::uri(info.absoluteFilePath(), !walFiles));
            esito = openArchive(db, file);
            if (esito.ok() && walFiles)
                esito = runNoWrite(db, file);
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
    const Esito esito = readWithoutOutcome(file, formula, records);
    if (esito.ok())
        ReadingsOutcome::attachFromArchive(file, records);
    return esito;
}

Esito ArchiveReader::readWithoutOutcome(const QString &file, const SelectionFormula &formula,
                                        QList<ArchiveRecord> &records)
{
    return withArchive(file,
                       [&](QSqlDatabase &db) { return selectRecords(db, file, formula, records); });
}

Esito ArchiveReader::counters(const QString &file, QList<qint64> &counters)
{
    return withArchive(file, [&](QSqlDatabase &db) { return countersWith(db, file, counters); });
}
