#pragma once

#include "core/Esito.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <utility>

class ArchiveSession;
class QSqlError;
class QSqlQuery;

// What went wrong with an archive file, with the Italian text the user reads.
struct ArchiveProblem
{
    enum Kind
    {
        None = 0,
        NoFile,        // no archive file chosen
        Missing,       // the file does not exist
        NotArchive,    // empty, a folder, or not an SQLite database
        NoTable,       // no table Provasta
        MissingColumn, // the table lacks a column the program needs
        ReadOnly,      // the file may only be read
        Locked,        // another program holds the file
        DiskFull,      // no room left for the write
        RecordGone,    // the record was removed by another program
        Other,
        Damaged,          // a page of the file cannot be read: never written again
        CountersUsedUp,   // the highest counter is taken: no record can be added
        CounterNotUnique, // more records share the counter a write would touch
        Changed,          // the record changed in the file after it was shown
        Unsafe,           // the file's triggers cannot be switched off: read only
    };

    Kind kind = None;
    QString text;

    bool ok() const { return kind == None; }
};

// One archive file opened through its own uniquely named connection. Opening never creates a
// file, nor changes one; a file marked read-only is opened for reading only. Triggers and
// views stored in the file never run. Every write runs in one transaction with a full sync, so
// a confirmed record survives a crash. A damaged page met while reading or writing ends every
// write to the file for the rest of the session.
class ArchiveFile
{
public:
    static constexpr int defaultBusyTimeoutMs = 2000;

    // The first write of a session checks the whole file first when its check costs little:
    // about 4 µs a page, so 512 pages (2 MB) take 2 ms, while 100,000 records take 110 ms.
    static constexpr qint64 quickCheckPages = 512;

    // session remembers damaged files and first writes beyond this object; may be null.
    explicit ArchiveFile(const QString &path, int busyTimeoutMs = defaultBusyTimeoutMs,
                         ArchiveSession *session = nullptr);
    ~ArchiveFile();
    ArchiveFile(const ArchiveFile &) = delete;
    ArchiveFile &operator=(const ArchiveFile &) = delete;

    // Opens the file and checks that it holds the table Provasta with every column. A file
    // that opens only for reading though it is not marked so says why in notice().
    ArchiveProblem open();
    void close();
    bool isOpen() const { return m_db.isOpen(); }
    bool isReadOnly() const { return m_readOnly; }
    bool isDamaged() const;
    const ArchiveProblem &notice() const { return m_notice; }
    const QString &path() const { return m_path; }
    QString connectionName() const { return m_connection; }
    QSqlDatabase database() const { return m_db; }
    // Whether the counters of the table come from the engine's sequence (AUTOINCREMENT); a
    // table without it has no place of the engine's own to reserve a counter in.
    bool countersFromSequence() const { return m_countersFromSequence; }

    // Runs work inside BEGIN IMMEDIATE ... COMMIT; rolls back when work or the commit fails.
    // work returns the failed query's error, or a default QSqlError when it succeeded; it may
    // run any further statements that belong to the same write. Refused on a file that is
    // read-only or damaged. The first write of a session may check the file before, and makes
    // the counter index after, when the file lacks it.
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

private:
    ArchiveProblem checkTable();
    bool namesEveryColumn();
    ArchiveProblem explainTable();
    ArchiveProblem applySettings();
    ArchiveProblem transaction(const std::function<QSqlError(QSqlDatabase &)> &work);
    ArchiveProblem checkBeforeFirstWrite();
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
    qint64 m_seenVersion = -1;
    bool m_readOnly = false;
    bool m_damaged = false;
    bool m_countersFromSequence = false;
    ArchiveProblem m_notice;
};
