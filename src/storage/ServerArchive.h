#pragma once

#include "ArchiveProblem.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

struct ServerAddress;
class QSqlError;

// The parts of an archive that only a database on a PostgreSQL server has, in one place: the
// connection and libpq's own answer on why one is refused, the settings of a connection, the
// server's error codes, its catalog, its counter sequence and its change mark. Everything else
// the archive does is the same SQL as on a file (ArchiveDialect says where the words differ).
class ServerArchive
{
public:
    static QString driverName() { return QStringLiteral("QPSQL"); }

    // A connection to the address, set up but not opened. Without a password libpq looks in its
    // own password file (~/.pgpass, PGPASSFILE).
    static QSqlDatabase addDatabase(const QString &connection, const ServerAddress &address);

    enum class Refusal
    {
        Accepted,        // it connects now
        Unreachable,     // no server, no such database or user, or another cause: see words
        NeedsPassword,   // the server asks for a password and none was given or found
        PasswordRefused, // the password given or found was not accepted
    };
    // Why the server refuses a connection with password (empty: libpq's password file), as
    // libpq tells on a connection of its own; words receives libpq's message.
    static Refusal whyRefused(const ServerAddress &address, const QString &password,
                              QString &words);
    // The password typed for an open connection of this program to the same server, database
    // and user, if any: printing reads the archive through a connection of its own.
    static QString passwordInUse(const ServerAddress &address);

    // Every commit on disk before it is confirmed; a lock another user holds waited for at most
    // lockTimeoutMs; the server's notices kept off standard error.
    static QSqlError applySettings(QSqlDatabase &db, int lockTimeoutMs);
    // Asks the server to stop the statement running on the connection, from any thread
    // (PQcancel); valid while the connection stays open.
    static std::function<void()> interrupter(const QSqlDatabase &db);
    // The connection has broken off (the server went away, or ended it).
    static bool isLost(const QSqlDatabase &db);
    // The user's text for an error of a statement on the server archive at path.
    static ArchiveProblem problemFrom(const QString &path, const QSqlError &error, bool lost);
    // The server's first line and Qt's words.
    static QString engineWords(const QSqlError &error);

    // What the object of that name in the connection's schema is ("table", "view", "index",
    // "sequence", "other"; "" when there is none), and its columns, in lower case.
    static QSqlError describe(QSqlDatabase &db, const QString &name, QString &type,
                              QSet<QString> &columns);
    // The tables and views of the connection's schema; absent is true when the connection has
    // no schema to make tables in.
    static QSqlError objectsInSchema(QSqlDatabase &db, QStringList &names, bool &absent);
    // Whether the table's counter is the server's own: an identity (or serial) column that is
    // the table's key.
    static QSqlError counterIsServers(QSqlDatabase &db, bool &yes);
    // Whether the connection's user may add, change and remove records.
    static QSqlError mayWrite(QSqlDatabase &db, bool &yes);
    // The next counter from the table's sequence, above every counter in the table and above
    // above. Inside a write transaction: two programs never receive the same counter.
    static QSqlError reserveCounter(QSqlDatabase &db, qint64 above, qint64 &next);
    // The sequence goes on after highest, or after the counter it gives now when that is higher.
    static QSqlError continueAfter(QSqlDatabase &db, qint64 highest);
    // Changes whenever a transaction that writes starts or ends anywhere on the server: when it
    // stays the same, nobody has written since.
    static QString changeMarkStatement()
    {
        return QStringLiteral("SELECT pg_current_snapshot()::text");
    }
    // Inside a write transaction: its own transaction number, none when it has written nothing
    // that needs one.
    static QString ownTransactionStatement()
    {
        return QStringLiteral("SELECT pg_current_xact_id_if_assigned()::text");
    }
    // The mark after a write of the program's own, transaction xid (empty: none), when nobody
    // else wrote since the mark was before; empty when that cannot be told.
    static QString markAfterOwnWrite(const QString &before, const QString &xid);

    // The table Provasta as the server keeps it: the counter an identity column that is the
    // primary key (BY DEFAULT, so that a copy keeps its counters), every other column text.
    static QString createTableStatement();
    // Tables made by a user who belongs to the role owning the database are given to that role,
    // so that every member of the office's role may use them.
    static QSqlError giveToDatabaseOwner(QSqlDatabase &db, const QStringList &tables);
};
