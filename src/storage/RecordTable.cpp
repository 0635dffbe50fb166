/*
 * Reads, counts and writes the rows of one archive table through SQL whose names and key
 * conditions come from the archive's dialect. Single-row reads go through readRow(), which checks
 * the connection and then takes a statement from a cache tied to that connection. Writes run as
 * closures inside ArchiveFile::write, where a returned error undoes the transaction; update() and
 * remove() first compare the stored row with what was shown. A new record takes a counter from
 * reserveCounter(), and is then written by insert() or, when an empty row was left as placeholder,
 * by fill() or removed by dropPlaceholder().
 */
#include "RecordTable.h"

#include "ArchiveColumns.h"
#include "ReadingsTables.h"
#include "ServerArchive.h"
#include "SqliteArchive.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <limits>

namespace {

// A failure of our own inside a write: the write rolls back, and the caller reports the
// problem it set instead of this text.
QSqlError refusal()
{
    // The type must differ from NoError, or the closure returning this would count as successful
    // and its transaction would be kept.
    return QSqlError(QString(), QStringLiteral("refused"), QSqlError::StatementError);
}

// NULL and empty text both come out as an empty string, so the comparison in readBeforeWriting()
// does not take a change from one to the other for a change of the row.
QString textOf(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

// The file is held by reference and must outlive this object. The order of columns fixes the index
// of each text in Row::texts, in shown and in now.
RecordTable::RecordTable(ArchiveFile &file, const QStringList &columns)
    : m_file(file), m_columns(columns), m_dialect(file.dialect()),
      m_generation(file.connectionGeneration())
{
}

QString RecordTable::table() const
{
    return m_dialect.table();
}

QString RecordTable::counter() const
{
    return m_dialect.counter();
}

QString RecordTable::columnList() const
{
    QStringList quoted;
    for (const QString &column : m_columns)
        quoted << m_dialect.name(column);
    return quoted.join(QStringLiteral(", "));
}

// Must run before prepared(), because a cached statement belongs to the connection it was prepared
// on. When the file is not ready the old generation is kept, so the comparison is made again on
// the next call that succeeds.
ArchiveProblem RecordTable::connected()
{
    const ArchiveProblem problem = m_file.ready();
    if (problem.ok() && m_generation != m_file.connectionGeneration()) {
        // Prepared on a connection that is gone.
        m_reads.clear();
        m_generation = m_file.connectionGeneration();
    }
    return problem;
}

// Defined here, where QSqlQuery is a complete type: the header only declares it, and the cache's
// unique_ptr needs the full type to delete its queries.
RecordTable::~RecordTable() = default;

// Gives the first column with the Counter form, or an empty string when there is none.
QString RecordTable::counterColumn()
{
    for (const ArchiveColumn &c : ArchiveColumns::all())
        if (c.form == ArchiveColumn::Form::Counter)
            return c.name;
    return QString();
}

// The returned pointer stays owned by m_reads and is valid until connected() clears the cache. A
// statement that fails to prepare is not stored, so the next call tries it again.
QSqlQuery *RecordTable::prepared(Read kind, ArchiveProblem &problem)
{
    // Each read is prepared once for the file that is open: a move costs one bound read of one
    // row by its key, whatever the size of the table.
    if (const auto found = m_reads.find(kind); found != m_reads.end())
        return found->second.get();
    // The key columns come after the requested ones, which is why readRow() finds them from index
    // n onwards.
    const QString select =
        QStringLiteral("SELECT %1, %2 FROM %3 ").arg(columnList(), m_dialect.keyColumns(), table());
    const QString up = QStringLiteral(" ORDER BY %1 LIMIT 1").arg(m_dialect.keyOrder(false));
    // Reading backwards needs the descending order, because LIMIT 1 keeps the row met first. With
    // counters 3, 5 and 8, the row before 8 is 5; the ascending order would give 3.
    const QString down = QStringLiteral(" ORDER BY %1 LIMIT 1").arg(m_dialect.keyOrder(true));
    QString statement;
    switch (kind) {
    case Read::First:
        statement = select + up;
        break;
    case Read::Last:
        statement = select + down;
        break;
    case Read::After:
        statement = select + QStringLiteral("WHERE ") + m_dialect.keyIs(QStringLiteral(">")) + up;
        break;
    case Read::Before:
        statement = select + QStringLiteral("WHERE ") + m_dialect.keyIs(QStringLiteral("<")) + down;
        break;
    case Read::AtOrAfter:
        statement = select + QStringLiteral("WHERE ") + m_dialect.keyIs(QStringLiteral(">=")) + up;
        break;
    case Read::WithCounter:
        // Several rows may share the counter; the key order then makes the choice repeatable
        // instead of leaving it to the engine.
        statement = select + QStringLiteral("WHERE %1 = ?").arg(counter()) + up;
        break;
    case Read::AtPosition:
        // The offset is applied before the limit: position 0 gives the first row, and a position
        // past the end gives no row and no error.
        statement = select + up + QStringLiteral(" OFFSET ?");
        break;
    }
    auto query = std::make_unique<QSqlQuery>(m_file.database());
    query->setForwardOnly(true);
    if (!query->prepare(statement)) {
        problem = m_file.failure(query->lastError());
        return nullptr;
    }
    return m_reads.emplace(kind, std::move(query)).first->second.get();
}

// An empty row together with an ok result means that no row matched; the caller has to test both.
// The values must be in the order of the statement's question marks, since they are bound by
// position.
ArchiveProblem RecordTable::readRow(Read kind, const QVariantList &values, std::optional<Row> &row)
{
    row.reset();
    ArchiveProblem problem = connected();
    if (!problem.ok())
        return problem;
    QSqlQuery *query = prepared(kind, problem);
    if (!query)
        return problem;
    for (const QVariant &value : values)
        query->addBindValue(value);
    if (!query->exec())
        return m_file.failure(query->lastError());
    if (query->next()) {
        Row read;
        const int n = int(m_columns.size());
        read.texts.reserve(n);
        for (int i = 0; i < n; ++i)
            read.texts << textOf(query->value(i));
        // A server's key is the counter alone, so it fills both halves of Key. Otherwise two
        // columns follow the texts: the counter, kept as the variant that was read, and the rowid.
        if (m_dialect.isServer()) {
            const qint64 counter = query->value(n).toLongLong();
            read.key = {QVariant(counter), counter};
        } else {
            read.key = {query->value(n), query->value(n + 1).toLongLong()};
        }
        // next() also returns false on a failure, so the last error is what tells the end of the
        // rows from a read that broke off.
        row = std::move(read);
    } else if (query->lastError().type() != QSqlError::NoError) {
        problem = m_file.failure(query->lastError());
    }
    // Done with the row: a statement left open would keep the file locked for others.
    query->finish();
    return problem;
}

ArchiveProblem RecordTable::first(std::optional<Row> &row)
{
    return readRow(Read::First, {}, row);
}

ArchiveProblem RecordTable::last(std::optional<Row> &row)
{
    return readRow(Read::Last, {}, row);
}

ArchiveProblem RecordTable::after(const Key &key, std::optional<Row> &row)
{
    return readRow(Read::After, m_dialect.keyValues(key.counter, key.rowid), row);
}

ArchiveProblem RecordTable::before(const Key &key, std::optional<Row> &row)
{
    return readRow(Read::Before, m_dialect.keyValues(key.counter, key.rowid), row);
}

ArchiveProblem RecordTable::atOrAfter(const Key &key, std::optional<Row> &row)
{
    return readRow(Read::AtOrAfter, m_dialect.keyValues(key.counter, key.rowid), row);
}

ArchiveProblem RecordTable::withCounter(qint64 value, std::optional<Row> &row)
{
    return readRow(Read::WithCounter, {value}, row);
}

ArchiveProblem RecordTable::atPosition(qint64 position, std::optional<Row> &row)
{
    return readRow(Read::AtPosition, {position}, row);
}

// The condition is joined directly to the table name, so it must be empty or begin with a space.
// On failure records keeps its earlier value.
ArchiveProblem RecordTable::countWhere(const QString &condition, const QVariantList &values,
                                       qint64 &records)
{
    const ArchiveProblem problem = connected();
    if (!problem.ok())
        return problem;
    QSqlQuery query(m_file.database());
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT COUNT(*) FROM %1%2").arg(table(), condition)))
        return m_file.failure(query.lastError());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec() || !query.next())
        return m_file.failure(query.lastError());
    records = query.value(0).toLongLong();
    return ArchiveProblem();
}

ArchiveProblem RecordTable::count(qint64 &records)
{
    return countWhere(QString(), {}, records);
}

// Nothing runs here: the statement and its values are built now and copied into the closure. The
// closure does not capture this object, so it uses only the connection handed to it on the other
// thread.
BackgroundRead::Work RecordTable::countWork(const std::optional<Key> &key) const
{
    const QString statement =
        key ? QStringLiteral("SELECT (SELECT COUNT(*) FROM %1), (SELECT COUNT(*) FROM %1 WHERE %2)")
                  .arg(table(), m_dialect.keyIs(QStringLiteral("<")))
            : QStringLiteral("SELECT COUNT(*), -1 FROM %1").arg(table());
    const QVariantList values =
        key ? m_dialect.keyValues(key->counter, key->rowid) : QVariantList();
    return [statement, values](QSqlDatabase &db, std::vector<qint64> &figures) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(statement))
            return query.lastError();
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (!query.exec() || !query.next())
            return query.lastError();
        // The order is total, then position: {120, 37} means 120 rows with 37 before the key,
        // whose row is therefore the 38th. Without a key the second figure is -1.
        figures = {query.value(0).toLongLong(), query.value(1).toLongLong()};
        return QSqlError();
    };
}

// Counts with the same strict comparison as before(), so the row of the key itself is left out and
// the first row gives 0.
ArchiveProblem RecordTable::countBefore(const Key &key, qint64 &records)
{
    return countWhere(QStringLiteral(" WHERE ") + m_dialect.keyIs(QStringLiteral("<")),
                      m_dialect.keyValues(key.counter, key.rowid), records);
}

// A refusal takes precedence, because written then carries only the placeholder error from
// refusal(), while refused holds the problem meant for the user.
ArchiveProblem RecordTable::outcome(const ArchiveProblem &written,
                                    const ArchiveProblem &refused) const
{
    return !refused.ok() ? refused : written;
}

// Use rowid only when the result is ok: it is set before alsoInside runs, and a failure there
// undoes the row it refers to.
ArchiveProblem RecordTable::insert(qint64 value, const Values &values, qint64 &rowid,
                                   const AlsoInside &alsoInside)
{
    // Columns and question marks grow together, with the counter first. Two values give three of
    // each, and the binding below must follow the same order.
    QStringList columns{counter()};
    QStringList marks{QStringLiteral("?")};
    for (const auto &[column, text] : values) {
        columns << m_dialect.name(column);
        marks << QStringLiteral("?");
    }
    const QString statement =
        QStringLiteral("%1 %2 (%3) VALUES (%4)")
            .arg(m_dialect.insertInto(), table(), columns.join(QStringLiteral(", ")),
                 marks.join(QStringLiteral(", ")));
    const bool server = m_dialect.isServer();
    return m_file.write([&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (!query.prepare(statement))
            return query.lastError();
        query.addBindValue(value);
        for (const auto &[column, text] : values)
            query.addBindValue(ArchiveFile::storedValue(text));
        if (!query.exec())
            return query.lastError();
        // On a server the counter itself serves as rowid, as in readRow(), so the engine is not
        // asked for the last inserted id.
        rowid = server ? value : query.lastInsertId().toLongLong();
        return alsoInside ? alsoInside(db, value) : QSqlError();
    });
}

ArchiveProblem RecordTable::fill(const Key &reserved, const Values &values, qint64 &rowid,
                                 const AlsoInside &alsoInside)
{
    QStringList assignments;
    for (const auto &[column, text] : values)
        assignments << m_dialect.name(column) + QStringLiteral(" = ?");
    const QString statement =
        QStringLiteral("%1 %2 SET %3 WHERE %4")
            .arg(m_dialect.update(), table(), assignments.join(QStringLiteral(", ")),
                 m_dialect.keyIs(QStringLiteral("=")));
    // Carries the outcome out of the closure: a statement that matches no row is not an SQL error,
    // so the write itself still ends well.
    bool gone = false;
    const ArchiveProblem written = m_file.write([&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (!query.prepare(statement))
            return query.lastError();
        for (const auto &[column, text] : values)
            query.addBindValue(ArchiveFile::storedValue(text));
        // The key values are bound after the column values, because WHERE follows SET in the
        // statement.
        for (const QVariant &key : m_dialect.keyValues(reserved.counter, reserved.rowid))
            query.addBindValue(key);
        if (!query.exec())
            return query.lastError();
        gone = query.numRowsAffected() == 0;
        rowid = reserved.rowid;
        // With the row gone, alsoInside is left to the insert() below, so the extra work is done
        // together with the row that is really written.
        if (gone || !alsoInside)
            return QSqlError();
        return alsoInside(db, reserved.counter.toLongLong());
    });
    // This second write is a transaction of its own, begun after the first has ended. It uses the
    // same counter but may get another rowid, which replaces the one set above.
    if (written.ok() && gone)
        return insert(reserved.counter.toLongLong(), values, rowid, alsoInside);
    return written;
}

// Each refusal leaves its reason in written or refused and returns an error only to stop the
// transaction. The order matters: a shared counter is refused even with overwrite, and only then
// is the content compared.
QSqlError RecordTable::readBeforeWriting(QSqlDatabase &db, const QVariant &value,
                                         const QList<QString> &shown, bool overwrite,
                                         Written &written, QList<QString> &now,
                                         ArchiveProblem &refused) const
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // LIMIT 2 is enough to learn whether the counter is unique without reading every row that
    // shares it.
    if (!query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? LIMIT 2%4")
                           .arg(columnList(), table(), counter(), m_dialect.lockRead())))
        return query.lastError();
    query.addBindValue(value);
    if (!query.exec())
        return query.lastError();
    if (!query.next()) {
        written = Written::Gone;
        return refusal();
    }
    // The texts must be taken before the next call to next(), which leaves this row. They also
    // reach the caller when the write is then refused as Changed, so the current content can be
    // shown.
    now.clear();
    for (int i = 0; i < m_columns.size(); ++i)
        now << textOf(query.value(i));
    if (query.next()) {
        refused = m_file.problem(ArchiveProblem::CounterNotUnique, textOf(value));
        return refusal();
    }
    if (!overwrite && now != shown) {
        written = Written::Changed;
        return refusal();
    }
    return QSqlError();
}

ArchiveProblem RecordTable::update(const QVariant &value, const QList<QString> &shown,
                                   const Values &changes, bool overwrite, Written &written,
                                   QList<QString> &now)
{
    QStringList assignments;
    for (const auto &[column, text] : changes)
        assignments << m_dialect.name(column) + QStringLiteral(" = ?");
    const QString statement =
        QStringLiteral("%1 %2 SET %3 WHERE %4 = ?")
            .arg(m_dialect.update(), table(), assignments.join(QStringLiteral(", ")), counter());
    // Assumed until readBeforeWriting() says otherwise. It stays Yes when the engine fails or the
    // counter is shared, so the returned problem must be checked as well.
    written = Written::Yes;
    ArchiveProblem refused;
    const ArchiveProblem result = m_file.write([&](QSqlDatabase &db) {
        // Read and written in the same transaction: nobody changes the row in between.
        const QSqlError error =
            readBeforeWriting(db, value, shown, overwrite, written, now, refused);
        // Without changes the SET list would be empty and the statement invalid, so it is not
        // prepared; the call then only checks the row and fills now.
        if (error.type() != QSqlError::NoError || changes.isEmpty())
            return error;
        QSqlQuery query(db);
        if (!query.prepare(statement))
            return query.lastError();
        for (const auto &[column, text] : changes)
            query.addBindValue(ArchiveFile::storedValue(text));
        query.addBindValue(value);
        return query.exec() ? QSqlError() : query.lastError();
    });
    // Gone and Changed are answers, not problems: the error that undid the transaction is dropped
    // and the caller reads written instead.
    if (written != Written::Yes)
        return ArchiveProblem();
    return outcome(result, refused);
}

ArchiveProblem RecordTable::remove(const QVariant &value, const QList<QString> &shown,
                                   bool overwrite, Written &written, QList<QString> &now)
{
    written = Written::Yes;
    ArchiveProblem refused;
    const ArchiveProblem result = m_file.write([&](QSqlDatabase &db) {
        // Read and removed in the same transaction: nobody changes the row in between.
        const QSqlError error =
            readBeforeWriting(db, value, shown, overwrite, written, now, refused);
        if (error.type() != QSqlError::NoError)
            return error;
        QSqlQuery query(db);
        if (!query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table(), counter())))
            return query.lastError();
        query.addBindValue(value);
        if (!query.exec())
            return query.lastError();
        bool whole = false;
        // Readings are keyed by whole numbers, so a counter that does not convert has none to
        // remove. An error in removing the readings also undoes the deletion of the record.
        const qint64 number = value.toLongLong(&whole);
        return whole ? ReadingsTables(db, m_file.path()).remove(number) : QSqlError();
    });
    if (written != Written::Yes)
        return ArchiveProblem();
    return outcome(result, refused);
}

// Call this before writing a new record. An empty placeholder on success means that no row was
// written, so the record goes in with insert(); a placeholder that is set names the row for fill()
// or dropPlaceholder().
ArchiveProblem RecordTable::reserveCounter(qint64 lastReserved, qint64 &next,
                                           std::optional<Key> &placeholder)
{
    const QString name = ArchiveColumns::tableName();
    const bool fromSequence = m_file.countersFromSequence();
    placeholder.reset();
    // A server reserves the counter by its own means and no row is written. A negative
    // lastReserved is raised to 0 first.
    if (m_dialect.isServer())
        return m_file.write([&](QSqlDatabase &db) {
            return ServerArchive::reserveCounter(db, std::max(lastReserved, qint64(0)), next);
        });
    ArchiveProblem refused;
    const ArchiveProblem result = m_file.write([&](QSqlDatabase &db) {
        qint64 sequence = 0;
        if (fromSequence) {
            const QSqlError error = SqliteArchive::sequence(db, name, sequence);
            if (error.type() != QSqlError::NoError)
                return error;
        }
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT MAX(%1) FROM %2").arg(counter(), table())))
            return query.lastError();
        // MAX over an empty table still returns one row, holding NULL, which converts to 0.
        const qint64 highest = query.next() ? query.value(0).toLongLong() : 0;
        query.finish();
        // Takes the highest of all sources, since each may lag behind the others: sequence 12,
        // highest stored 15 and last reserved 14 give top 15 and next 16. The 0 keeps negative
        // counters out, so an empty table starts at 1.
        const qint64 top = std::max({sequence, highest, lastReserved, qint64(0)});
        // Checked before adding 1, because going past the largest qint64 would overflow.
        if (top == std::numeric_limits<qint64>::max()) {
            refused = m_file.problem(ArchiveProblem::CountersUsedUp, QString::number(top));
            return refusal();
        }
        next = top + 1;
        // Storing next in the sequence is the whole reservation here; no row is added and
        // placeholder stays empty.
        if (fromSequence)
            return SqliteArchive::setSequence(db, name, next);
        if (!query.prepare(QStringLiteral("%1 %2 (%3) VALUES (?)")
                               .arg(m_dialect.insertInto(), table(), counter())))
            return query.lastError();
        query.addBindValue(next);
        if (!query.exec())
            return query.lastError();
        placeholder = Key{QVariant(next), query.lastInsertId().toLongLong()};
        return QSqlError();
    });
    // The closure sets the key before the transaction has ended, so a failure after that point
    // would leave a key to a row that does not exist.
    if (!result.ok() || !refused.ok())
        placeholder.reset();
    return outcome(result, refused);
}

// A row that has been filled meanwhile does not match the condition: nothing is deleted and the
// result is still ok. Only the columns given to the constructor are tested for emptiness.
ArchiveProblem RecordTable::dropPlaceholder(const Key &reserved)
{
    QStringList empty;
    // The counter is left out because the placeholder always holds one; requiring it to be NULL
    // would keep the row from ever matching.
    for (const QString &column : m_columns)
        if (column != counterColumn())
            empty << m_dialect.name(column) + QStringLiteral(" IS NULL");
    const QString statement =
        QStringLiteral("DELETE FROM %1 WHERE %2%3")
            .arg(table(), m_dialect.keyIs(QStringLiteral("=")),
                 empty.isEmpty() ? QString()
                                 : QStringLiteral(" AND ") + empty.join(QStringLiteral(" AND ")));
    return m_file.write([&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (!query.prepare(statement))
            return query.lastError();
        for (const QVariant &key : m_dialect.keyValues(reserved.counter, reserved.rowid))
            query.addBindValue(key);
        return query.exec() ? QSqlError() : query.lastError();
    });
}
