#pragma once

#include "ArchiveProblem.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>

class QSqlError;

// The parts of an archive that only an SQLite file has, in one place: the driver's connection
// options and its C handle, the settings of a connection, its result codes and what they mean,
// the sequence table of AUTOINCREMENT counters, the change counter of the file, its index list
// and its check. Everything else the archive does is plain SQL on the table Provasta.
class SqliteArchive
{
public:
    static QString driverName() { return QStringLiteral("QSQLITE"); }
    // "file:" URI for a path, with every character SQLite would read as syntax escaped. A file
    // nobody may write, kept in WAL mode with no WAL file beside it, is read as it stands, so
    // that reading it never leaves a file beside it.
    static QString uri(const QString &path, bool readOnly);
    // Whether a read-only connection would leave -wal and -shm files beside the file: a file in
    // WAL mode that may be written and that no other program has open (no WAL file beside it).
    // A reader then uses a connection that may write, told to run no write (query_only): its
    // closing removes them, as a read-only one cannot.
    static bool readOnlyLeavesFiles(const QString &path);
    static QString connectOptions(int busyTimeoutMs, bool readOnly);
    // Once, before the program's first connection: SQLite keeps no statistics of its memory,
    // which take one lock of the whole process at every allocation of every connection, so that
    // a check or a count in the background would hold up the reads of the window. A connection
    // opened earlier by someone else only leaves them on.
    static void configureProcess();

    // On the driver's own handle: triggers and views stored in the file never run, functions
    // named by the file's schema run only when harmless, the schema cannot be written as
    // data, a quoted name that names no column is an error. False when the handle cannot be
    // reached or refuses.
    static bool harden(const QSqlDatabase &db);
    // Stops the statement running on the connection, from any thread (sqlite3_interrupt); valid
    // while the connection stays open.
    static std::function<void()> interrupter(const QSqlDatabase &db);
    // A full sync at every commit. The journal mode stays the one the file has (a WAL file
    // stays WAL, equally durable with a full sync).
    static QSqlError applySettings(QSqlDatabase &db);

    // The user's text for an SQLite error met on the file at path: an Italian sentence on the
    // cause, then the engine's own words in brackets.
    static ArchiveProblem problemFrom(const QString &path, const QSqlError &error);
    // SQLITE_CORRUPT or SQLITE_NOTADB: a page of the file cannot be read as it should.
    static bool isDamage(const QSqlError &error);

    // Whether the table's counter column is AUTOINCREMENT, so that its counters come from
    // sqlite_sequence; a table made without it has no place of SQLite's own for them.
    static bool autoIncrement(const QSqlDatabase &db, const QString &table, const QString &column);
    // The highest counter sqlite_sequence records for the table, 0 when none.
    static QSqlError sequence(QSqlDatabase &db, const QString &table, qint64 &value);
    static QSqlError setSequence(QSqlDatabase &db, const QString &table, qint64 value);

    // Changes whenever another connection commits to the file; -1 when it cannot be read.
    static QString dataVersionStatement() { return QStringLiteral("PRAGMA data_version"); }

    // Whether some index of the table starts with the column.
    static QSqlError hasIndexOn(QSqlDatabase &db, const QString &table, const QString &column,
                                bool &found);
    static QSqlError pageCount(QSqlDatabase &db, qint64 &pages);
    // PRAGMA quick_check: whole is false when it finds the file damaged.
    static QSqlError quickCheck(QSqlDatabase &db, bool &whole);
};
