#pragma once

#include "ArchiveFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>

class QSqlQuery;

// The statements the record binding runs on the table Provasta of an open archive file: the
// list of counters, one row by its counter, and the writes, each in a transaction of its own.
// Column names come only from the column table; every value is bound.
class RecordTable
{
public:
    // A column and the text it is written with.
    using Values = QList<std::pair<QString, QString>>;

    // columns: the columns a row is read with, in the order of the texts returned.
    RecordTable(ArchiveFile &file, const QStringList &columns);
    ~RecordTable();

    // Every counter of the table, in order.
    ArchiveProblem readCounters(QList<qint64> &counters);
    // The texts of the row with that counter (an empty text where the column holds no value);
    // found is false when there is no such row.
    ArchiveProblem readRow(qint64 counter, QList<QString> &texts, bool &found);
    // More work on the new record's counter inside the insert's transaction (its readings):
    // when it fails, the record is not added either.
    using AlsoInside = std::function<QSqlError(QSqlDatabase &, qint64 counter)>;
    ArchiveProblem insert(qint64 counter, const Values &values, const AlsoInside &alsoInside = {});
    // gone is true when no row has that counter any longer.
    ArchiveProblem update(qint64 counter, const Values &changes, bool &gone);
    // The record's readings go with it, in the same transaction.
    ArchiveProblem remove(qint64 counter);
    // The next counter, above every one used, reserved: a counter once given is never given
    // again, as an AutoNumber is consumed when a record is added.
    ArchiveProblem reserveCounter(qint64 lastReserved, qint64 &next);

    static QString counterColumn();

private:
    QSqlQuery *rowQuery(ArchiveProblem &problem);

    ArchiveFile &m_file;
    QStringList m_columns;
    std::unique_ptr<QSqlQuery> m_rowQuery;
};
