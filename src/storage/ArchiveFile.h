#pragma once

#include "ArchiveDialect.h"
#include "ArchiveProblem.h"
#include "BackgroundRead.h"
#include "ConnectionFile.h"
#include "ServerLogin.h"
#include "core/Esito.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ArchiveSession;
class QSqlError;
class QSqlQuery;

// One archive file opened through its own uniquely named connection. Opening never creates a
// file, nor changes one; a file marked read-only is opened for reading only. Triggers and
// views stored in the file never run. Every write runs in one transaction with a full sync, so
// a confirmed record survives a crash. A damaged page met while reading or writing ends every
// write to the file for the rest of the session.
//
// The file may also be a connection file (ConnectionFile), told apart by its content: the
// archive is then the database it names on a PostgreSQL server, reached through Qt's QPSQL
// driver, with the same table and the same statements (ArchiveDialect says where their words
// differ). Every write is a transaction of its own there too, committed on the server's disk
// before it is confirmed. A connection that breaks off is made again at the next statement.
class ArchiveFile
{
public:
    // Asks the user for the password of a server archive; empty when the user declines.
    using PasswordSource = ServerLogin::PasswordSource;

    static constexpr int defaultBusyTimeoutMs = 2000;

    // session remembers damaged files and first writes beyond this object; may be null.
    explicit ArchiveFile(const QString &path, int busyTimeoutMs = defaultBusyTimeoutMs,
                         ArchiveSession *session = nullptr);
    ~ArchiveFile();
    ArchiveFile(const ArchiveFile &) = delete;
    ArchiveFile &operator=(const ArchiveFile &) = delete;

    // Where the password of a server archive comes from when libpq's password file has none;
    // without one, none is asked for.
    void setPasswordSource(PasswordSource source) { m_passwordSource = std::move(source); }

    // Opens the file and checks that it holds the table Provasta with every column. A file
    // that opens only for reading though it is not marked so says why in notice().
    ArchiveProblem open();
    void close();
    bool isOpen() const { return m_server ? m_serverOpen : m_db.isOpen(); }
    bool isServer() const { return m_server.has_value(); }
    const ArchiveDialect &dialect() const { return m_dialect; }
    // Before a statement: a server connection that broke off is made again (its prepared
    // statements are gone with it: connectionGeneration() then changes).
    ArchiveProblem ready();
    int connectionGeneration() const { return m_generation; }
    bool isReadOnly() const { return m_readOnly; }
    bool isDamaged() const;
    const ArchiveProblem &notice() const { return m_notice; }
    const QString &path() const { return m_path; }
    QString connectionName() const { return m_connection; }
    QSqlDatabase database() const { return m_db; }
    // Whether the counters of the table come from the engine's sequence (AUTOINCREMENT); a
    // table without it has no place of the engine's own to reserve a counter in.
    bool countersFromSequence() const { return m_countersFromSequence; }

    // Where a connection of another thread reaches the same archive (BackgroundRead).
    BackgroundRead::Source backgroundSource() const;
    // Starts the check that the first write of the session waits for, in the background, so
    // that a large file (about 1 s for 1,000,000 records) is checked while it is browsed: on a
    // file that may be written and has not been checked in this session.
    void startCheck();
    // Waits at most ms for a check in the background to end; true when none is left running.
    bool waitForCheck(int ms) { return !m_check || m_check->wait(ms); }
    // Runs work inside BEGIN IMMEDIATE ... COMMIT; rolls back when work or the commit fails.
    // work returns the failed query's error, or a default QSqlError when it succeeded; it may
    // run any further statements that belong to the same write. Refused on a file that is
    // read-only or damaged. The first write of a session checks the whole file before (it
    // waits for the check started in the background, or runs it), and makes the counter index
    // after, when the file lacks it.
    ArchiveProblem write(const std::function<QSqlError(QSqlDatabase &)> &work);
    // The user's text for a statement that failed on this open file; a damaged page also
    // marks the file damaged.
    ArchiveProblem failure(const QSqlError &error);
    // True when another program has written to the file since the last call (the first call
    // only starts counting).
    bool changedByOthers();

    // Adds whole records in one transaction; each record is a list of (box, text) pairs with
    // the boxes of the column table (the counter is left to the database).
    using Record = QList<std::pair<int, QString>>;
    ArchiveProblem appendRecords(const QList<Record> &records);

    // The user's text for an engine error met on this file: an Italian sentence on the cause,
    // then the engine's own words in brackets.
    ArchiveProblem problemFrom(const QSqlError &error) const;
    ArchiveProblem problem(ArchiveProblem::Kind kind, const QString &detail = QString()) const;
    // The same for a file opened through another connection (the print reader's).
    static ArchiveProblem problemFrom(const QString &path, const QSqlError &error);
    // The same on either kind of archive, told by the connection db.
    static ArchiveProblem problemFrom(const QSqlDatabase &db, const QString &path,
                                      const QSqlError &error);
    static ArchiveProblem problem(const QString &path, ArchiveProblem::Kind kind,
                                  const QString &detail = QString());

    // "file:" URI for a path, with every character SQLite would read as syntax escaped.
    static QString uri(const QString &path, bool readOnly);
    // The value a box's text is stored as: an empty box stores no value, as an untouched one.
    static QVariant storedValue(const QString &text);
    // An identifier in double quotes, for column names taken from the column table.
    static QString quoted(const QString &name);
    // The statement that creates the table with every column of the column table.
    static QString createTableStatement();
    // The index of the counters a new archive gets with its table.
    static QString createCounterIndexStatement();
    // A new, empty archive; refuses a file that already exists.
    static Esito create(const QString &path);
    // The table Provasta, and what alsoInside makes in the same transaction, in the empty
    // database a connection file names; refuses a database that holds any table.
    static Esito createOnServer(const QString &connectionFile,
                                const std::function<QSqlError(QSqlDatabase &)> &alsoInside);

private:
    ArchiveProblem openServer();
    ArchiveProblem connectServer();
    ArchiveProblem checkServerTable();
    ArchiveProblem checkTable();
    bool namesEveryColumn();
    ArchiveProblem explainTable();
    ArchiveProblem applySettings();
    ArchiveProblem transaction(const std::function<QSqlError(QSqlDatabase &)> &work);
    bool readChangeMark(QString &mark);
    ArchiveProblem checkBeforeFirstWrite();
    ArchiveProblem takeCheck(std::unique_ptr<BackgroundRead> read, bool inItsEvent);
    ArchiveProblem checked(const QSqlError &error, bool whole);
    void makeCounterIndex();
    void markDamaged();
    ArchiveSession &session();

    QString m_path;
    QString m_connection;
    QSqlDatabase m_db;
    int m_busyTimeoutMs;
    ArchiveSession *m_session;
    std::unique_ptr<ArchiveSession> m_ownSession;
    std::unique_ptr<QSqlQuery> m_versionQuery;
    QString m_seenVersion; // empty until the first look
    bool m_readOnly = false;
    ArchiveDialect m_dialect = ArchiveDialect::sqlite();
    std::optional<ServerAddress> m_server;
    bool m_serverOpen = false;
    int m_generation = 0;
    PasswordSource m_passwordSource;
    bool m_damaged = false;
    bool m_countersFromSequence = false;
    ArchiveProblem m_notice;
    std::unique_ptr<BackgroundRead> m_check;
};
