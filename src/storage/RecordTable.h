#pragma once

#include "ArchiveFile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

class QSqlError;
class QSqlQuery;

// The statements the record binding runs on the table Provasta of an open archive file: one
// row at a time by its key, the counts that give a row's position, and the writes, each in a
// transaction of its own. Column names come only from the column table; every value is bound.
class RecordTable
{
public:
    // A column and the text it is written with.
    using Values = QList<std::pair<QString, QString>>;

    // Where a row stands in the order the table is browsed in: by its counter, then by its
    // rowid, so that rows sharing a counter (a table made by another tool) are still met one by
    // one. The counter is kept as the file holds it, to be bound back unchanged. On a server the
    // counter is the key, and the rowid repeats it.
    struct Key
    {
        QVariant counter;
        qint64 rowid = 0;
        bool operator==(const Key &other) const
        {
            return rowid == other.rowid && counter == other.counter;
        }
    };
    struct Row
    {
        Key key;
        QList<QString> texts; // the columns, in the order given; "" where there is no value
    };
    enum class Written
    {
        Yes,
        Gone,    // no row has the counter any longer
        Changed, // the row no longer holds what was shown
    };

    // columns: the columns a row is read with, in the order of the texts returned.
    RecordTable(ArchiveFile &file, const QStringList &columns);
    ~RecordTable();

    // Each reads one row by key, or none.
    ArchiveProblem first(std::optional<Row> &row);
    ArchiveProblem last(std::optional<Row> &row);
    ArchiveProblem after(const Key &key, std::optional<Row> &row);
    ArchiveProblem before(const Key &key, std::optional<Row> &row);
    // The row with that key, or the first after it when it is gone.
    ArchiveProblem atOrAfter(const Key &key, std::optional<Row> &row);
    // The first row with that counter.
    ArchiveProblem withCounter(qint64 counter, std::optional<Row> &row);
    // The row at a 0-based position; reads every row before it, so for short jumps only.
    ArchiveProblem atPosition(qint64 position, std::optional<Row> &row);
    ArchiveProblem count(qint64 &records);
    // How many rows stand before the key: the 0-based position of its row.
    ArchiveProblem countBefore(const Key &key, qint64 &records);
    // The same two counts for a connection of another thread (BackgroundRead), in one statement
    // so that both see the table at one moment: the rows, then those before the key (-1
    // without one).
    BackgroundRead::Work countWork(const std::optional<Key> &key) const;

    // More work on the new record's counter inside the write's transaction (its readings):
    // when it fails, the record is not written either.
    using AlsoInside = std::function<QSqlError(QSqlDatabase &, qint64 counter)>;
    ArchiveProblem insert(qint64 counter, const Values &values, qint64 &rowid,
                          const AlsoInside &alsoInside = {});
    // Fills the row reserved for counter (see reserveCounter); writes it anew when another
    // program removed it meanwhile.
    ArchiveProblem fill(const Key &reserved, const Values &values, qint64 &rowid,
                        const AlsoInside &alsoInside = {});
    // Writes changes into the row with that counter. Refused when more rows share the counter;
    // unless overwrite, not written (Changed) when the row no longer holds shown, the texts of
    // every column as they were read. now receives the texts the file held before the write.
    ArchiveProblem update(const QVariant &counter, const QList<QString> &shown,
                          const Values &changes, bool overwrite, Written &written,
                          QList<QString> &now);
    // Refused when more rows share the counter. The record's readings go with it, in the same
    // transaction. Unless overwrite, not removed (Changed) when the row no longer holds shown;
    // now receives the texts the file held. Gone when no row has the counter.
    ArchiveProblem remove(const QVariant &counter, const QList<QString> &shown, bool overwrite,
                          Written &written, QList<QString> &now);
    // The next counter, above every one used, reserved at once: a counter once given is never
    // given again, as an AutoNumber is consumed when a record is added. A table whose counters
    // come from the engine's sequence reserves it there; any other table gets an empty row with
    // the counter, written at once (its key in placeholder), since it has no place of its own
    // for a counter given but not yet written.
    ArchiveProblem reserveCounter(qint64 lastReserved, qint64 &next,
                                  std::optional<Key> &placeholder);
    // Removes an empty row written by reserveCounter, when it is still empty.
    ArchiveProblem dropPlaceholder(const Key &placeholder);

    static QString counterColumn();

private:
    enum class Read
    {
        First,
        Last,
        After,
        Before,
        AtOrAfter,
        WithCounter,
        AtPosition,
    };
    QSqlQuery *prepared(Read kind, ArchiveProblem &problem);
    ArchiveProblem readRow(Read kind, const QVariantList &values, std::optional<Row> &row);
    ArchiveProblem countWhere(const QString &condition, const QVariantList &values,
                              qint64 &records);
    ArchiveProblem outcome(const ArchiveProblem &written, const ArchiveProblem &refused) const;
    // Inside a write's transaction: reads the row with that counter into now, and refuses the
    // write when no row has it (Gone), more rows share it (refused) or, unless overwrite, it no
    // longer holds shown (Changed).
    QSqlError readBeforeWriting(QSqlDatabase &db, const QVariant &counter,
                                const QList<QString> &shown, bool overwrite, Written &written,
                                QList<QString> &now, ArchiveProblem &refused) const;
    ArchiveProblem connected();
    QString table() const;
    QString counter() const;
    QString columnList() const;

    ArchiveFile &m_file;
    QStringList m_columns;
    ArchiveDialect m_dialect;
    int m_generation;
    std::map<Read, std::unique_ptr<QSqlQuery>> m_reads;
};
