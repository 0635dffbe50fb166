/*
 * Creates archives with readings tables, and reads, writes, imports and exports the load test
 * readings of one record. Every change to a record goes through writeRecord, which opens the
 * archive, checks that the record exists and runs the given work in one write transaction. read
 * opens the archive itself and also collects the job values that the checks of the readings need;
 * exportCsv is built on it. Failures come back as an Esito with a text for the user, whether from
 * the engine or from a rule.
 */
#include "ReadingsArchive.h"

#include "ArchiveColumns.h"
#include "ArchiveFile.h"
#include "ReadingsTables.h"
#include "RecordJob.h"
#include "core/LoadTestCsv.h"
#include "core/numeri.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <functional>

namespace {

QString fileName(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString noRecord(const QString &archive, qint64 counter)
{
    return QStringLiteral("Nell'archivio \"%1\" non c'è il lavoro numero %2.")
        .arg(fileName(archive), QString::number(counter));
}

const ArchiveColumn &theoreticalDeflection()
{
    // The pointer is followed at once, so the column table must keep an entry with this name.
    return *ArchiveColumns::byName(QStringLiteral("frecciateor"));
}

// The text of one column of the record; found is false when there is no such record.
QSqlError recordText(QSqlDatabase &db, qint64 counter, const ArchiveColumn &column, QString &text,
                     bool &found)
{
    const ArchiveDialect dialect = ArchiveDialect::of(db);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // SQL cannot bind the names of tables and columns, so these come from the dialect; the counter
    // is a value and is bound.
    if (!query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                           .arg(dialect.name(column.name), dialect.table(), dialect.counter())))
        return query.lastError();
    query.bindValue(0, counter);
    if (!query.exec())
        return query.lastError();
    found = query.next();
    // A NULL gives an empty text with found still true, so callers must tell a missing record by
    // found and not by the text.
    text = found && !query.value(0).isNull() ? query.value(0).toString() : QString();
    return QSqlError();
}

// The texts of the columns the checks of the readings take from the record's job, in one
// statement; found is false when there is no such record.
QSqlError jobTexts(QSqlDatabase &db, qint64 counter, QHash<QString, QString> &texts, bool &found)
{
    const ArchiveDialect dialect = ArchiveDialect::of(db);
    QStringList names;
    // The names are selected in the order of RecordJob::columns(), which is what lets the loop
    // below match value c with column c.
    for (const QString &column : RecordJob::columns())
        names << dialect.name(column);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                .arg(names.join(QStringLiteral(", ")), dialect.table(), dialect.counter())))
        return query.lastError();
    query.bindValue(0, counter);
    if (!query.exec())
        return query.lastError();
    found = query.next();
    for (qsizetype c = 0; found && c < RecordJob::columns().size(); ++c) {
        // A NULL column is left out of texts, so RecordJob::of meets it as a missing key and not
        // as an empty text.
        if (!query.value(int(c)).isNull())
            texts.insert(RecordJob::columns()[c], query.value(int(c)).toString());
    }
    return QSqlError();
}

Esito opened(ArchiveFile &file)
{
    const ArchiveProblem problem = file.open();
    return problem.ok() ? Esito::fatto() : Esito::rifiuto(problem.text);
}

// Runs work on the record in one write transaction: refused when the record does not exist.
// work says why it refuses through its Esito; its QSqlError is the engine's.
Esito writeRecord(const QString &archive, qint64 counter,
                  const std::function<QSqlError(QSqlDatabase &, Esito &)> &work)
{
    ArchiveFile file(archive);
    // Lives outside the lambda because it carries the reason of a refusal past file.write, whose
    // callback can return only a QSqlError.
    Esito refused = opened(file);
    if (!refused.ok())
        return refused;
    const ArchiveProblem problem = file.write([&](QSqlDatabase &db) {
        QString text;
        bool found = false;
        // Only found matters here: the column is just something to select, and its text is
        // dropped. The check runs in the same transaction as the work.
        const QSqlError error = recordText(db, counter, theoreticalDeflection(), text, found);
        if (error.type() != QSqlError::NoError)
            return error;
        if (!found)
            refused = Esito::rifiuto(noRecord(archive, counter));
        // The work runs only on a record that exists, and may still refuse by setting refused
        // itself.
        const QSqlError failed = refused.ok() ? work(db, refused) : QSqlError();
        // A refusal has to be returned as an error, because an empty QSqlError would tell
        // file.write that all went well and the changes could stay.
        if (!refused.ok())
            return QSqlError(QString(), refused.errore, QSqlError::StatementError);
        return failed;
    });
    // Looked at before problem, so the user gets the refusal in its own words and not as
    // file.write reports the error made from it.
    if (!refused.ok())
        return refused;
    return problem.ok() ? Esito::fatto() : Esito::rifiuto(problem.text);
}

} // namespace

namespace ReadingsArchive {

QString noReadingsMessage(const QString &archive, qint64 counter)
{
    return QStringLiteral("Il lavoro numero %2 dell'archivio \"%1\" non ha letture della prova "
                          "di carico.")
        .arg(fileName(archive), QString::number(counter));
}

Esito create(const QString &path)
{
    // An existing connection file means that the archive is on a server: the readings tables are
    // then made in the callback given to createOnServer, and no local file is created.
    if (QFileInfo(path).isFile() && ConnectionFile::isConnectionFile(path))
        return ArchiveFile::createOnServer(
            path, [&path](QSqlDatabase &db) { return ReadingsTables(db, path).create(); });
    // With no file to look into, isConnectionFile goes by the suffix. Without this test a mistyped
    // "studio.archivio" would become a new local archive with that name.
    if (!QFileInfo::exists(path) && ConnectionFile::isConnectionFile(path))
        return Esito::rifiuto(QStringLiteral("Il file di connessione \"%1\" non esiste: un file "
                                             ".archivio dice su quale server sta l'archivio, e "
                                             "va scritto prima.")
                                  .arg(fileName(path)));
    const Esito created = ArchiveFile::create(path);
    if (!created.ok())
        return created;
    ArchiveProblem problem;
    {
        // The inner scope ends the life of file before the removal below, since a file still open
        // cannot be deleted on Windows.
        ArchiveFile file(path);
        problem = file.open();
        if (problem.ok())
            problem =
                file.write([&path](QSqlDatabase &db) { return ReadingsTables(db, path).create(); });
    }
    if (problem.ok())
        return Esito::fatto();
    // The archive was made but its readings tables were not, so the file is removed and does not
    // stay behind half made.
    QFile::remove(path);
    return Esito::rifiuto(problem.text);
}

Esito read(const QString &archive, qint64 counter, RecordReadings &record)
{
    // Emptied first, so that an early refusal does not leave the caller with the data of a record
    // read before.
    record = RecordReadings();
    ArchiveFile file(archive);
    const Esito esito = opened(file);
    if (!esito.ok())
        return esito;
    QSqlDatabase db = file.database();
    QHash<QString, QString> texts;
    bool found = false;
    const QSqlError error = jobTexts(db, counter, texts, found);
    if (error.type() != QSqlError::NoError)
        return Esito::rifiuto(file.problemFrom(error).text);
    if (!found)
        return Esito::rifiuto(noRecord(archive, counter));
    record.job = RecordJob::of(texts);
    record.frecciateor = record.job.theoreticalDeflection;
    bool hasAny = false;
    const Esito readings = ReadingsTables(db, archive).read(counter, record.readings, hasAny);
    if (!readings.ok()) {
        // Drops readings that may have been filled in part. The job and its deflection stay, as
        // they were read correctly before the failure.
        record.readings = LoadTest();
        return readings;
    }
    // Set from the content, so a record whose readings turn out empty counts as having none, and
    // exportCsv refuses it.
    record.hasReadings = !record.readings.isEmpty();
    return Esito::fatto();
}

Esito write(const QString &archive, qint64 counter, const LoadTest &test)
{
    // Capturing by reference is enough, because writeRecord runs the lambda before it returns.
    return writeRecord(archive, counter, [&](QSqlDatabase &db, Esito &refused) {
        ReadingsTables tables(db, archive);
        // An empty test skips the check and goes straight to replace, so removing a record's
        // readings does not depend on what check finds.
        if (!test.isEmpty())
            refused = tables.check();
        return refused.ok() ? tables.replace(counter, test) : QSqlError();
    });
}

Esito importCsv(const QString &archive, qint64 counter, const QString &csv)
{
    return writeRecord(archive, counter, [&](QSqlDatabase &db, Esito &refused) {
        ReadingsTables tables(db, archive);
        LoadTest test;
        bool found = false;
        // The stored readings are loaded first, so importFile starts from them and not from an
        // empty test. If either step refuses, replace is not called and the record keeps what it
        // had.
        refused = tables.read(counter, test, found);
        if (refused.ok())
            refused = LoadTestCsv::importFile(csv, test);
        return refused.ok() ? tables.replace(counter, test) : QSqlError();
    });
}

Esito exportCsv(const QString &archive, qint64 counter, const QString &csv)
{
    RecordReadings record;
    const Esito esito = read(archive, counter, record);
    if (!esito.ok())
        return esito;
    // Refused before exportFile is called, so a record without readings does not touch the CSV
    // path.
    if (!record.hasReadings)
        return Esito::rifiuto(noReadingsMessage(archive, counter));
    return LoadTestCsv::exportFile(csv, record.readings);
}

} // namespace ReadingsArchive
