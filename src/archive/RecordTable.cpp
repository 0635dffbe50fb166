/*
 * Turns requests about records, each named by its counter, into SQL on the archive's table. Names
 * are quoted into the statements, while texts and counters are bound as values. Reads run directly
 * on the connection of the ArchiveFile, and the statement that fetches one row stays prepared
 * between calls. Whatever changes the file is a function handed to ArchiveFile::write, which
 * learns of a failure from the QSqlError returned. For a new record, reserveCounter picks the
 * number first and insert takes it later, in a write of its own.
 */
#include "RecordTable.h"

#include "ArchiveColumns.h"
#include "ReadingsTables.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <charconv>
#include <optional>

namespace {

// The counters of a comma-separated list; nothing when one is not a whole number.
std::optional<QList<qint64>> parseCounters(QByteArrayView text)
{
    QList<qint64> counters;
    // Only a first guess at the size: "1,2,5" has 5 bytes, which gives 5 / 4 + 1 = 2 places, and
    // the list grows for the third counter.
    counters.reserve(text.size() / 4 + 1);
    const char *at = text.data();
    const char *const end = at + text.size();
    while (at < end) {
        qint64 value = 0;
        const auto [next, error] = std::from_chars(at, end, value);
        // A number must end at a comma or at the end of the text: "1.5" stops at the point and is
        // refused, as are an empty item and a value too large for qint64.
        if (error != std::errc() || (next != end && *next != ','))
            return std::nullopt;
        counters.append(value);
        at = next + 1;
    }
    return counters;
}

QSqlError failure(const QString &what)
{
    return QSqlError(QString(), what, QSqlError::StatementError);
}

QString table()
{
    return ArchiveFile::quoted(ArchiveColumns::tableName());
}

} // namespace

RecordTable::RecordTable(ArchiveFile &file, const QStringList &columns)
    : m_file(file), m_columns(columns)
{
}

RecordTable::~RecordTable() = default;

// Takes the first column whose form is Counter, and gives an empty name when there is none.
QString RecordTable::counterColumn()
{
    for (const ArchiveColumn &c : ArchiveColumns::all())
        if (c.form == ArchiveColumn::Form::Counter)
            return c.name;
    return QString();
}

ArchiveProblem RecordTable::readCounters(QList<qint64> &counters)
{
    // Every counter in one value, "1,2,5,...": on a large archive the driver's cost for each
    // row would be most of the time the window takes to open.
    QSqlQuery query(m_file.database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT CAST(group_concat(%1) AS BLOB) FROM %2")
                        .arg(ArchiveFile::quoted(counterColumn()), table())) ||
        !query.next())
        return m_file.problemFrom(query.lastError());
    // An empty table makes group_concat give NULL, which becomes an empty byte array and so an
    // empty list, not a problem.
    std::optional<QList<qint64>> parsed = parseCounters(query.value(0).toByteArray());
    if (!parsed)
        return m_file.problem(ArchiveProblem::NotArchive,
                              QStringLiteral("un contatore non è un numero intero"));
    // The table is read in the order of its counters; sorting is only a safeguard.
    if (!std::is_sorted(parsed->cbegin(), parsed->cend()))
        std::sort(parsed->begin(), parsed->end());
    // Assigned last, so that a failed read leaves the caller's list as it was.
    counters = std::move(*parsed);
    return ArchiveProblem();
}

// The query returned still belongs to m_rowQuery. On failure the result is null and problem says
// why.
QSqlQuery *RecordTable::rowQuery(ArchiveProblem &problem)
{
    // Prepared once for the file that is open: moving costs one bound read, not a parse.
    if (m_rowQuery)
        return m_rowQuery.get();
    QStringList quoted;
    for (const QString &column : m_columns)
        quoted << ArchiveFile::quoted(column);
    auto query = std::make_unique<QSqlQuery>(m_file.database());
    query->setForwardOnly(true);
    if (!query->prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                            .arg(quoted.join(QStringLiteral(", ")), table(),
                                 ArchiveFile::quoted(counterColumn())))) {
        problem = m_file.problemFrom(query->lastError());
        return nullptr;
    }
    // Kept only once it is prepared: after a failure m_rowQuery stays empty and the next call
    // tries again.
    m_rowQuery = std::move(query);
    return m_rowQuery.get();
}

// A counter with no row is not a problem: found becomes false and texts is left empty. Both are
// set only once the statement has run, so look at the returned problem first.
ArchiveProblem RecordTable::readRow(qint64 counter, QList<QString> &texts, bool &found)
{
    ArchiveProblem problem;
    QSqlQuery *query = rowQuery(problem);
    if (!query)
        return problem;
    query->addBindValue(counter);
    if (!query->exec())
        return m_file.problemFrom(query->lastError());
    texts.clear();
    found = query->next();
    // The texts follow the order of m_columns, which is also the order of the SELECT; a NULL
    // becomes a null QString.
    if (found)
        for (int i = 0; i < m_columns.size(); ++i)
            texts << (query->value(i).isNull() ? QString() : query->value(i).toString());
    // Done with the row: a statement left open would keep the file locked for others.
    query->finish();
    return ArchiveProblem();
}

// Adds the row under a counter chosen beforehand. alsoInside, when given, runs on the same
// connection once the row is in, and its error becomes the result of the whole write.
ArchiveProblem RecordTable::insert(qint64 counter, const Values &values,
                                   const AlsoInside &alsoInside)
{
    QStringList columns{ArchiveFile::quoted(counterColumn())};
    QStringList marks{QStringLiteral("?")};
    for (const auto &[column, text] : values) {
        columns << ArchiveFile::quoted(column);
        marks << QStringLiteral("?");
    }
    const QString statement =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table(), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    return m_file.write([&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (!query.prepare(statement))
            return query.lastError();
        query.addBindValue(counter);
        // Bound in the order in which the columns were listed above, the counter first: two values
        // make three marks.
        for (const auto &[column, text] : values)
            query.addBindValue(ArchiveFile::storedValue(text));
        if (!query.exec())
            return query.lastError();
        return alsoInside ? alsoInside(db, counter) : QSqlError();
    });
}

// Writes only the columns in changes, which must name at least one, because SET with nothing after
// it is not valid SQL. When gone is true the problem returned means that no row has this counter.
ArchiveProblem RecordTable::update(qint64 counter, const Values &changes, bool &gone)
{
    QStringList assignments;
    for (const auto &[column, text] : changes)
        assignments << ArchiveFile::quoted(column) + QStringLiteral(" = ?");
    const QString statement = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                  .arg(table(), assignments.join(QStringLiteral(", ")),
                                       ArchiveFile::quoted(counterColumn()));
    gone = false;
    return m_file.write([&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (!query.prepare(statement))
            return query.lastError();
        for (const auto &[column, text] : changes)
            query.addBindValue(ArchiveFile::storedValue(text));
        // The counter is bound last because its mark, in the WHERE, comes after those of the SET.
        query.addBindValue(counter);
        if (!query.exec())
            return query.lastError();
        // SQLite counts a matched row even when its values stay the same, so 0 means that the
        // record is missing, not that nothing differed.
        if (query.numRowsAffected() == 0) {
            gone = true;
            return failure(QStringLiteral("record gone"));
        }
        return QSqlError();
    });
}

// Deletes the record and then the readings kept under the same counter, within one write. Unlike
// update, it does not treat a missing row as an error.
ArchiveProblem RecordTable::remove(qint64 counter)
{
    return m_file.write([&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (!query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                               .arg(table(), ArchiveFile::quoted(counterColumn()))))
            return query.lastError();
        query.addBindValue(counter);
        if (!query.exec())
            return query.lastError();
        return ReadingsTables(db, m_file.path()).remove(counter);
    });
}

ArchiveProblem RecordTable::reserveCounter(qint64 lastReserved, qint64 &next)
{
    // Left unquoted, because sqlite_sequence holds the table's name as a value to compare, not as
    // an identifier.
    const QString name = ArchiveColumns::tableName();
    return m_file.write([&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                                       "name = 'sqlite_sequence'")))
            return query.lastError();
        const bool hasSequence = query.next();
        qint64 seq = 0;
        if (hasSequence) {
            if (!query.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?")))
                return query.lastError();
            query.addBindValue(name);
            if (!query.exec())
                return query.lastError();
            if (query.next())
                seq = query.value(0).toLongLong();
        }
        if (!query.exec(QStringLiteral("SELECT MAX(%1) FROM %2")
                            .arg(ArchiveFile::quoted(counterColumn()), table())))
            return query.lastError();
        const qint64 highest = query.next() ? query.value(0).toLongLong() : 0;
        // Goes above the stored sequence, the highest counter in the table and the caller's last
        // reservation: with 7, 5 and 9 the result is 10. In an empty table MAX gives NULL, read as
        // 0, so with no sequence and lastReserved at -1 the first counter is 1.
        next = std::max({seq, highest, lastReserved}) + 1;
        if (!hasSequence)
            return QSqlError(); // a table made without AUTOINCREMENT: the highest one decides
        if (!query.prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?")))
            return query.lastError();
        // Storing the number makes the reservation last in the file before any record uses it: the
        // next call finds it in seq even if the table has not changed.
        query.addBindValue(next);
        query.addBindValue(name);
        if (!query.exec())
            return query.lastError();
        // SQLite adds a table's row to sqlite_sequence at its first insert, so until then the
        // UPDATE finds nothing and the row is made here.
        if (query.numRowsAffected() == 0) {
            if (!query.prepare(
                    QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)")))
                return query.lastError();
            query.addBindValue(name);
            query.addBindValue(next);
            if (!query.exec())
                return query.lastError();
        }
        return QSqlError();
    });
}
