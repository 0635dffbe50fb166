#pragma once

#include "core/Esito.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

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
        Damaged,       // an SQLite file whose content is damaged
        Other,
    };

    Kind kind = None;
    QString text;

    bool ok() const { return kind == None; }
};

// One archive file opened through its own uniquely named connection. Opening never creates a
// file; a file marked read-only is opened for reading only. Every write runs in one
// transaction with a full sync, so a confirmed record survives a crash.
class ArchiveFile
{
public:
    static constexpr int defaultBusyTimeoutMs = 2000;

    explicit ArchiveFile(const QString &path, int busyTimeoutMs = defaultBusyTimeoutMs);
    ~ArchiveFile();
    ArchiveFile(const ArchiveFile &) = delete;
    ArchiveFile &operator=(const ArchiveFile &) = delete;

    // Opens the file and checks that it holds the table Provasta with every column.
    ArchiveProblem open();
    void close();
    bool isOpen() const { return m_db.isOpen(); }
    bool isReadOnly() const { return m_readOnly; }
    const QString &path() const { return m_path; }
    QString connectionName() const { return m_connection; }
    QSqlDatabase database() const { return m_db; }

    // Runs work inside BEGIN IMMEDIATE ... COMMIT; rolls back when work or the commit fails.
    // work returns the failed query's error, or a default QSqlError when it succeeded.
    ArchiveProblem write(const std::function<QSqlError(QSqlDatabase &)> &work);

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
    ArchiveProblem applySettings();

    QString m_path;
    QString m_connection;
    QSqlDatabase m_db;
    int m_busyTimeoutMs;
    bool m_readOnly = false;
};
