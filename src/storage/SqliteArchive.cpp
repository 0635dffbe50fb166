/*
 * Gathers what depends on SQLite itself, as static functions that keep no state between calls and
 * work on a path or on a connection given to them. uri() and connectOptions() describe how to open
 * the file, and both must be given the same readOnly; harden() and applySettings() then act on the
 * open connection. Functions that need the C library go through handleOf() and fall back to false
 * or to doing nothing without a handle. The queries return a QSqlError, with the result in a
 * reference argument, and problemFrom() turns such an error into the user's message.
 */
#include "SqliteArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QVariant>

#include <sqlite3.h>

namespace {

// Borrows the driver's handle: the connection still owns it, so it must not be closed here or used
// after the connection closes.
sqlite3 *handleOf(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    // The type name is checked because the cast below is blind: another driver's handle would be
    // read as an SQLite one.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // constData() points at the variant's content, which is itself a pointer, hence the two stars.
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// Success means that the option now has the value, not merely that the call was accepted. SQLite
// writes the resulting state to now; the -1 it starts from matches neither 0 nor 1.
bool setFlag(sqlite3 *db, int option, int value)
{
    int now = -1;
    return sqlite3_db_config(db, option, value, &now) == SQLITE_OK && now == value;
}

// The permission bits count even for a user the system would let write anyway (root).
bool nobodyWrites(const QFileInfo &info)
{
    return !info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner);
}

// Header bytes 18 and 19 are 2 in a file kept in WAL mode.
bool keptInWal(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Twenty bytes reach just past byte 19. An empty or shorter file gives fewer and counts as not
    // in WAL mode.
    const QByteArray header = file.read(20);
    return header.size() == 20 && header.startsWith("SQLite format 3") && header.at(18) == 2 &&
           header.at(19) == 2;
}

// SQLite's primary result code, -1 when there is none.
int primaryCode(const QSqlError &error)
{
    bool ok = false;
    // The driver gives the code as text, possibly an extended one with the primary code in its low
    // byte: 2067, a broken unique rule, is 8 * 256 + 19, and gives 19, SQLITE_CONSTRAINT.
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

// The engine's own words: SQLite's message and Qt's, as "database is locked - Unable to
// fetch row".
QString engineWords(const QSqlError &error)
{
    // An empty text is left out and a repeated one appears once, so no stray " - " is shown.
    QStringList words;
    for (const QString &text : {error.databaseText().trimmed(), error.driverText().trimmed()})
        if (!text.isEmpty() && !words.contains(text))
            words << text;
    return words.join(QStringLiteral(" - "));
}

} // namespace

ArchiveProblem SqliteArchive::problemFrom(const QString &path, const QSqlError &error)
{
    const QString words = engineWords(error);
    // Attaches the engine's words whatever the kind, so that the cases below cannot forget them.
    const auto told = [&](ArchiveProblem::Kind kind, const QString &detail = QString()) {
        return ArchiveProblem::ofFile(path, kind, detail).withWords(words);
    };
    switch (primaryCode(error)) {
    // BUSY comes from another connection's lock, LOCKED from a conflict within the same connection
    // or a shared cache; the user gets one message for both.
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return told(ArchiveProblem::Locked);
    case SQLITE_READONLY:
        return told(ArchiveProblem::ReadOnly);
    case SQLITE_FULL:
        return told(ArchiveProblem::DiskFull);
    case SQLITE_CORRUPT:
        return told(ArchiveProblem::Damaged);
    case SQLITE_NOTADB:
        return told(ArchiveProblem::NotArchive);
    case SQLITE_PERM:
        return told(ArchiveProblem::Other,
                    QStringLiteral("il sistema non concede i permessi per usare il file"));
    case SQLITE_NOMEM:
        return told(ArchiveProblem::Other, QStringLiteral("la memoria non è sufficiente"));
    case SQLITE_IOERR:
        return told(ArchiveProblem::Other,
                    QStringLiteral("errore di lettura o di scrittura sul disco"));
    case SQLITE_CONSTRAINT:
        // A rule of a table made by another tool: a required column, a unique value, a check.
        return told(ArchiveProblem::Other,
                    QStringLiteral("una regola della tabella, posta dal programma che l'ha "
                                   "creata, non accetta questi dati"));
    // SQLite gives this code both for a file that is not there and for one it cannot open, so the
    // disk is asked which it is.
    case SQLITE_CANTOPEN:
        if (!QFileInfo::exists(path))
            return told(ArchiveProblem::Missing);
        return told(ArchiveProblem::Other, QStringLiteral("il file non si può aprire"));
    // Also takes the -1 of an error that carries no SQLite code.
    default:
        return told(ArchiveProblem::Other,
                    QStringLiteral("l'operazione sull'archivio non è riuscita"));
    }
}

QString SqliteArchive::uri(const QString &path, bool readOnly)
{
    // '?', '#' and '%' would end or change the path inside a URI; everything but letters,
    // digits, "-._~" and the separators is written as %HH of its UTF-8 bytes.
    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    const QByteArray encoded = QUrl::toPercentEncoding(absolute, "/");
    // Unlike SQLite's "rwc", "rw" does not create a missing file: opening a wrong path fails
    // instead of leaving an empty archive there.
    QString options = readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw");
    // A reader of a WAL file makes its -wal and -shm files and cannot remove them. A file that
    // nobody may write and that has no WAL file cannot change while it is read: it is read
    // without them.
    if (readOnly && nobodyWrites(info) && !QFileInfo::exists(absolute + QStringLiteral("-wal")) &&
        keptInWal(absolute))
        options += QStringLiteral("&immutable=1");
    return QStringLiteral("file://") + QString::fromLatin1(encoded) + options;
}

bool SqliteArchive::readOnlyLeavesFiles(const QString &path)
{
    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    // The same test as for immutable in uri(), with the write permission reversed: a WAL file
    // without its -wal is either read as immutable or reported here.
    return !nobodyWrites(info) && !QFileInfo::exists(absolute + QStringLiteral("-wal")) &&
           keptInWal(absolute);
}

QString SqliteArchive::connectOptions(int busyTimeoutMs, bool readOnly)
{
    // Without QSQLITE_OPEN_URI the text from uri() would be taken as a plain file name. The driver
    // splits the options at the semicolons.
    QString options = QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs);
    // Must agree with the mode in uri(): SQLite refuses "mode=rw" on a connection opened
    // read-only.
    if (readOnly)
        options += QStringLiteral(";QSQLITE_OPEN_READONLY");
    return options;
}

void SqliteArchive::configureProcess()
{
    // sqlite3_config may not run beside another thread's SQLite: once, from the first archive
    // file, before any read of the program starts its thread.
    static const bool configured = [] {
        // The static's initialiser runs once even if several threads arrive together. SQLite
        // refuses this call once it is initialised, and the program then goes on with the
        // statistics left on.
        return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    }();
    Q_UNUSED(configured);
}

// The chain stops at the first option refused, and those before it stay set; false therefore means
// a connection that is partly configured, not one left as it was.
bool SqliteArchive::harden(const QSqlDatabase &db)
{
    sqlite3 *handle = handleOf(db);
    if (!handle)
        return false;
    // A name in double quotes that names no column is an error, never a text.
    return setFlag(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0) &&
           setFlag(handle, SQLITE_DBCONFIG_ENABLE_VIEW, 0) &&
           setFlag(handle, SQLITE_DBCONFIG_DQS_DML, 0) &&
           setFlag(handle, SQLITE_DBCONFIG_DQS_DDL, 0) &&
           setFlag(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0) &&
           setFlag(handle, SQLITE_DBCONFIG_DEFENSIVE, 1);
}

std::function<void()> SqliteArchive::interrupter(const QSqlDatabase &db)
{
    sqlite3 *handle = handleOf(db);
    // A function that does nothing, rather than an empty one, can be called without a test.
    if (!handle)
        return [] {};
    // Captures the bare handle and not db, since a QSqlDatabase may be used only in its own thread
    // while sqlite3_interrupt may come from another.
    return [handle] { sqlite3_interrupt(handle); };
}

QSqlError SqliteArchive::applySettings(QSqlDatabase &db)
{
    QSqlQuery query(db);
    // This setting belongs to the connection and is not stored in the file, so a new connection
    // needs it again.
    if (!query.exec(QStringLiteral("PRAGMA synchronous = FULL")))
        return query.lastError();
    return QSqlError();
}

bool SqliteArchive::isDamage(const QSqlError &error)
{
    bool ok = false;
    // The mask brings extended codes down to their primary one: 267 gives 11, SQLITE_CORRUPT. A
    // code that is not a number gives 0 and is ruled out by ok.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == SQLITE_CORRUPT || code == SQLITE_NOTADB);
}

bool SqliteArchive::autoIncrement(const QSqlDatabase &db, const QString &table,
                                  const QString &column)
{
    sqlite3 *handle = handleOf(db);
    if (!handle)
        return false;
    int autoinc = 0;
    // The null arguments are column details not wanted here. A table or column that does not exist
    // makes the call fail, which reads as not AUTOINCREMENT.
    const int rc = sqlite3_table_column_metadata(handle, "main", table.toUtf8().constData(),
                                                 column.toUtf8().constData(), nullptr, nullptr,
                                                 nullptr, nullptr, &autoinc);
    return rc == SQLITE_OK && autoinc != 0;
}

QSqlError SqliteArchive::sequence(QSqlDatabase &db, const QString &table, qint64 &value)
{
    // Set first, so that a missing sqlite_sequence and a table without a row in it both give 0.
    value = 0;
    QSqlQuery query(db);
    // SQLite creates sqlite_sequence with the first AUTOINCREMENT table; naming it in a file that
    // has none would be an error, so its presence is checked first.
    if (!query.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                                   "name = 'sqlite_sequence'")))
        return query.lastError();
    if (!query.next())
        return QSqlError();
    if (!query.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?")))
        return query.lastError();
    query.addBindValue(table);
    if (!query.exec())
        return query.lastError();
    if (query.next())
        value = query.value(0).toLongLong();
    return QSqlError();
}

// Needs sqlite_sequence to exist: without it the first prepare fails and that error is returned.
QSqlError SqliteArchive::setSequence(QSqlDatabase &db, const QString &table, qint64 value)
{
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?")))
        return query.lastError();
    query.addBindValue(value);
    query.addBindValue(table);
    if (!query.exec())
        return query.lastError();
    // SQLite counts the rows matched, even when seq already had this value, so a zero really means
    // that the table has no row yet.
    if (query.numRowsAffected() > 0)
        return QSqlError();
    // An update followed by an insert, because sqlite_sequence has no unique rule on name: a plain
    // INSERT OR REPLACE would add a second row for the table.
    if (!query.prepare(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)")))
        return query.lastError();
    query.addBindValue(table);
    query.addBindValue(value);
    return query.exec() ? QSqlError() : query.lastError();
}

QSqlError SqliteArchive::hasIndexOn(QSqlDatabase &db, const QString &table, const QString &column,
                                    bool &found)
{
    QSqlQuery query(db);
    // seqno 0 is the index's first column: an index on (Anno, Numero) is found for "anno", not for
    // "Numero". Partial indexes are left out because they cover just some of the rows. An INTEGER
    // PRIMARY KEY has no index of its own in this list, so it gives false.
    if (!query.prepare(QStringLiteral("SELECT 1 FROM pragma_index_list(?) AS l, "
                                      "pragma_index_info(l.name) AS i WHERE i.seqno = 0 AND "
                                      "i.name = ? COLLATE NOCASE AND l.partial = 0")))
        return query.lastError();
    query.addBindValue(table);
    query.addBindValue(column);
    if (!query.exec())
        return query.lastError();
    // One row is enough. On the error returns above, found keeps the caller's value.
    found = query.next();
    return QSqlError();
}

QSqlError SqliteArchive::pageCount(QSqlDatabase &db, qint64 &pages)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA page_count")) || !query.next())
        return query.lastError();
    // Assigned once a row has been read; on failure pages keeps the caller's value.
    pages = query.value(0).toLongLong();
    return QSqlError();
}

QSqlError SqliteArchive::quickCheck(QSqlDatabase &db, bool &whole)
{
    QSqlQuery query(db);
    // The rows are read once and in order, so the driver need not keep them.
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("PRAGMA quick_check")))
        return query.lastError();
    // A sound file gives exactly one row, "ok"; damage gives rows describing it. The last next()
    // also runs the check to its end.
    whole = query.next() && query.value(0).toString() == QLatin1String("ok") && !query.next();
    // An error while reading the rows also leaves whole false, so the returned error must be
    // looked at before whole is taken as a verdict on the file.
    return query.lastError().type() == QSqlError::NoError ? QSqlError() : query.lastError();
}
