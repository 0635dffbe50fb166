#include "ArchiveDialect.h"

#include "ArchiveColumns.h"

namespace {

const QString kServerDriver = QStringLiteral("QPSQL");

} // namespace

ArchiveDialect ArchiveDialect::of(const QSqlDatabase &db)
{
    return db.driverName() == kServerDriver ? server() : sqlite();
}

QString ArchiveDialect::name(const QString &identifier) const
{
    QString escaped = isServer() ? identifier.toLower() : identifier;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString ArchiveDialect::table() const
{
    return name(ArchiveColumns::tableName());
}

QString ArchiveDialect::counter() const
{
    return name(ArchiveColumns::byBox(ArchiveColumns::counterBox)->name);
}

QString ArchiveDialect::begin() const
{
    return isServer() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE");
}

QString ArchiveDialect::insertInto() const
{
    // OR ABORT: a conflict rule stored with a file's table (ON CONFLICT REPLACE) never removes
    // another record to make room for this one. The server has no such rule.
    return isServer() ? QStringLiteral("INSERT INTO") : QStringLiteral("INSERT OR ABORT INTO");
}

QString ArchiveDialect::update() const
{
    return isServer() ? QStringLiteral("UPDATE") : QStringLiteral("UPDATE OR ABORT");
}

QString ArchiveDialect::lockRead() const
{
    // A file's write transaction holds the whole file already.
    return isServer() ? QStringLiteral(" FOR UPDATE") : QString();
}

QString ArchiveDialect::subqueryName() const
{
    return isServer() ? QStringLiteral(" AS scelti") : QString();
}

QString ArchiveDialect::wholeType() const
{
    return isServer() ? QStringLiteral("bigint") : QStringLiteral("INTEGER");
}

QString ArchiveDialect::addColumn() const
{
    // Two programs may add the same column to an older office archive at once: the second,
    // once the first commits, finds it there.
    return isServer() ? QStringLiteral("ADD COLUMN IF NOT EXISTS") : QStringLiteral("ADD COLUMN");
}

QString ArchiveDialect::keyColumns() const
{
    return isServer() ? counter() : counter() + QStringLiteral(", rowid");
}

QString ArchiveDialect::keyOrder(bool descending) const
{
    if (isServer())
        return descending ? counter() + QStringLiteral(" DESC") : counter();
    return descending ? counter() + QStringLiteral(" DESC, rowid DESC")
                      : counter() + QStringLiteral(", rowid");
}

QString ArchiveDialect::keyIs(const QString &comparison) const
{
    if (isServer())
        return QStringLiteral("%1 %2 ?").arg(counter(), comparison);
    return QStringLiteral("(%1, rowid) %2 (?, ?)").arg(counter(), comparison);
}

QVariantList ArchiveDialect::keyValues(const QVariant &counter, qint64 rowid) const
{
    if (isServer())
        return {counter};
    return {counter, rowid};
}
