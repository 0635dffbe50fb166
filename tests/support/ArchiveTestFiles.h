#pragma once

// Small helpers for tests on real archive files: make one, look into it with a connection of
// the test's own, compare bytes. A path may also be a connection file naming a database on the
// test's server (ServerArchives): the archive is then made there, and looked into there.

#include "storage/ArchiveColumns.h"
#include "storage/ArchiveDialect.h"
#include "storage/ArchiveFile.h"
#include "storage/ConnectionFile.h"
#include "storage/ReadingsArchive.h"
#include "storage/ReadingsTables.h"
#include "storage/ServerArchive.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace archivetest {

// A record whose box 0 (Proprietario) holds owner, plus any further boxes.
inline ArchiveFile::Record record(const QString &owner,
                                  const ArchiveFile::Record &more = ArchiveFile::Record())
{
    ArchiveFile::Record r{{0, owner}};
    r += more;
    return r;
}

inline bool onServer(const QString &path)
{
    return QFileInfo(path).isFile() && ConnectionFile::isConnectionFile(path);
}

// A new archive at path holding records; empty text when all went well. On a server the
// readings' tables are made too, as "nuovo" makes them there.
inline QString makeArchive(const QString &path, const QList<ArchiveFile::Record> &records = {})
{
    const Esito created =
        onServer(path) ? ReadingsArchive::create(path) : ArchiveFile::create(path);
    if (!created.ok())
        return created.errore;
    if (records.isEmpty())
        return QString();
    ArchiveFile file(path);
    ArchiveProblem p = file.open();
    if (p.ok())
        p = file.appendRecords(records);
    return p.text;
}

// A new archive at path with three records whose owners are Primo, Secondo and Terzo; it warns
// when it could not be made.
inline QString makeThreeRecords(const QString &path)
{
    const QString error =
        makeArchive(path, {record(QStringLiteral("Primo")), record(QStringLiteral("Secondo")),
                           record(QStringLiteral("Terzo"))});
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return path;
}

// A file made with the test's own statements on a new SQLite file, as another tool would make
// it; empty text when all went well.
inline QString craft(const QString &path, const QStringList &statements)
{
    const QString name = QStringLiteral("craft-") + QUuid::createUuid().toString();
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            error = db.lastError().text();
        QSqlQuery q(db);
        for (const QString &statement : statements)
            if (error.isEmpty() && !q.exec(statement))
                error = statement + QStringLiteral(": ") + q.lastError().text();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

// The statement that makes the table Provasta with its counter declared as declaration.
inline QString tableWithCounter(const QString &declaration)
{
    QString statement = ArchiveFile::createTableStatement();
    statement.replace(QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"), declaration);
    return statement;
}

// Writes data over the file at offset, as a failing disk would.
inline bool overwrite(const QString &path, qint64 offset, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.seek(offset) && f.write(data) == data.size();
}

inline QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A connection of the test's own on the file (so the program's connection is not involved).
class Peek
{
public:
    explicit Peek(const QString &path)
        : m_name(QStringLiteral("peek-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        ServerAddress address;
        if (onServer(path) && ConnectionFile::read(path, address).ok()) {
            QSqlDatabase db = ServerArchive::addDatabase(m_name, address);
            db.open();
            QSqlQuery(db).exec(QStringLiteral("SET client_min_messages = warning"));
            return;
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(ArchiveFile::uri(path, false));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=100"));
        db.open();
    }
    ~Peek()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    // The value of a column of the record with that counter; invalid when there is no such
    // record, null when the column holds no value.
    QVariant value(qint64 counter, const QString &column) const
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("SELECT %1 FROM Provasta WHERE contatore = ?")
                      .arg(ArchiveDialect::of(db()).name(column)));
        q.addBindValue(counter);
        if (!q.exec() || !q.next())
            return QVariant();
        return q.value(0);
    }
    QList<qint64> counters() const
    {
        QList<qint64> out;
        QSqlQuery q(db());
        q.exec(QStringLiteral("SELECT contatore FROM Provasta ORDER BY contatore"));
        while (q.next())
            out << q.value(0).toLongLong();
        return out;
    }
    // The rows of the readings' tables that belong to the record with that counter.
    int readingsRows(qint64 counter) const
    {
        int rows = 0;
        for (const QString &table : ReadingsTables::tableNames()) {
            QSqlQuery q(db());
            q.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE contatore = ?").arg(table));
            q.addBindValue(counter);
            if (q.exec() && q.next())
                rows += q.value(0).toInt();
        }
        return rows;
    }
    bool exec(const QString &statement) const
    {
        QSqlQuery q(db());
        if (q.exec(statement))
            return true;
        qWarning("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
        return false;
    }
    // The first column of the first row a query gives; invalid when it fails.
    QVariant scalar(const QString &statement) const
    {
        QSqlQuery q(db());
        if (!q.exec(statement) || !q.next())
            return QVariant();
        return q.value(0);
    }

    // Every row of the table Provasta, each column as text ("-" for no value): what the archive
    // holds, to compare before and after, on either kind.
    QStringList rows() const
    {
        QStringList names;
        for (const ArchiveColumn &c : ArchiveColumns::all())
            names << ArchiveDialect::of(db()).name(c.name);
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("SELECT %1 FROM Provasta ORDER BY contatore")
                        .arg(names.join(QStringLiteral(", ")))))
            return {q.lastError().text()};
        QStringList out;
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < names.size(); ++i)
                row << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }

private:
    QString m_name;
};

// What an archive holds, to compare before and after: a file's bytes, a server's rows.
inline QByteArray contents(const QString &path)
{
    return onServer(path) ? Peek(path).rows().join(QLatin1Char('\n')).toUtf8() : bytes(path);
}

} // namespace archivetest
