#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// The few words in which the SQL of the two kinds of archive differs: an SQLite file, and a
// database on the office's PostgreSQL server. Every statement of the program is built from the
// column table and these words, so both kinds run the same statements otherwise.
//
// Names. SQLite compares names without regard to case; PostgreSQL folds a name written without
// quotes to lower case. The server therefore keeps every name of the archive in lower case
// ("provasta", "proprietario"), and the program quotes them so: anyone may still write
// SELECT Proprietario FROM Provasta on either kind, in any case, as the names are given.
//
// Keys. A file is browsed by (contatore, rowid), so that rows sharing a counter (a table made by
// another tool) are still met one by one. On the server the counter is the table's primary key
// and the whole key; a row read from it gives its counter as its rowid too.
class ArchiveDialect
{
public:
    enum class Engine
    {
        Sqlite,
        Server,
    };

    static ArchiveDialect sqlite() { return ArchiveDialect(Engine::Sqlite); }
    static ArchiveDialect server() { return ArchiveDialect(Engine::Server); }
    // The dialect of an open connection, by its driver.
    static ArchiveDialect of(const QSqlDatabase &db);

    Engine engine() const { return m_engine; }
    bool isServer() const { return m_engine == Engine::Server; }

    // A name of the archive (column table, readings' tables) as a quoted identifier.
    QString name(const QString &identifier) const;
    QString table() const;   // Provasta
    QString counter() const; // its counter column

    // A write transaction; in a file it takes the write lock at once.
    QString begin() const;
    // INSERT and UPDATE that never replace another row on a conflict.
    QString insertInto() const;
    QString update() const;
    // After a SELECT whose rows are then written in the same transaction: nobody else writes them
    // in between.
    QString lockRead() const;
    // A subquery in FROM needs a name on the server.
    QString subqueryName() const;
    // The type of a whole-number column of the readings' tables (counters are 64-bit).
    QString wholeType() const;
    // The words of ALTER TABLE that add a column to a table of an older archive.
    QString addColumn() const;

    // After the columns of a SELECT: the key of the row.
    QString keyColumns() const;
    QString keyOrder(bool descending) const;
    // A comparison of the key with bound values: "<", ">", "=", ">=".
    QString keyIs(const QString &comparison) const;
    QVariantList keyValues(const QVariant &counter, qint64 rowid) const;

private:
    explicit ArchiveDialect(Engine engine) : m_engine(engine) {}

    Engine m_engine;
};
