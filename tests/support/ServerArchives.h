#pragma once

// Archives on the test's own PostgreSQL server: each in a new database of its own, reached, as
// the user reaches it, through a connection file in the test's folder. Tests whose backend
// matters run on both kinds of archive, as the column "backend" of their table.

#include "PostgresServer.h"
#include "storage/ConnectionFile.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace archivetest {

class ServerArchives
{
public:
    // Empty text when the server accepts connections.
    QString start() { return m_server.start(); }
    PostgresServer &server() { return m_server; }

    ServerAddress address(const QString &database, const QString &user = QString()) const
    {
        ServerAddress a;
        a.host = m_server.socketFolder();
        a.port = m_server.port();
        a.database = database;
        a.user = user.isEmpty() ? m_server.userName() : user;
        return a;
    }

    // A new database with no table, named by a connection file at path; the database's name
    // in database. Empty text when both were made.
    QString emptyDatabase(const QString &path, QString *database = nullptr,
                          const QString &user = QString())
    {
        const QString name = QStringLiteral("archivio_%1").arg(++m_count);
        if (database)
            *database = name;
        const QString problem = m_server.createDatabase(name);
        if (!problem.isEmpty())
            return problem;
        return writeConnectionFile(path, address(name, user));
    }

    // Where a test's archive named name goes in folder: a file, or on the server an empty
    // database named by a connection file.
    QString place(const QDir &folder, const QString &name, bool onServer)
    {
        if (!onServer)
            return folder.filePath(name + QStringLiteral(".mdb"));
        const QString file = folder.filePath(name + QStringLiteral(".archivio"));
        const QString problem = emptyDatabase(file);
        if (!problem.isEmpty())
            qWarning("%s", qPrintable(problem));
        return file;
    }

    static QString writeConnectionFile(const QString &path, const ServerAddress &address)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(ConnectionFile::text(address)) < 0)
            return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return QString();
    }

    // A statement as the server's own user, on the maintenance database (roles, grants).
    QString asServerUser(const QString &statement, const QString &database = QString()) const
    {
        const QString name = QStringLiteral("pg-admin-%1").arg(m_server.socketFolder());
        QString problem;
        {
            QSqlDatabase db = m_server.addDatabase(
                name, database.isEmpty() ? m_server.maintenanceDatabase() : database);
            if (!db.open())
                problem = db.lastError().text();
            QSqlQuery query(db);
            if (problem.isEmpty() && !query.exec(statement))
                problem = statement + QStringLiteral(": ") + query.lastError().text();
        }
        QSqlDatabase::removeDatabase(name);
        return problem;
    }

private:
    PostgresServer m_server;
    int m_count = 0;
};

// The column "backend" and its two rows, for a test whose table has no other column.
inline void backendRows()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("file") << QStringLiteral("file");
    QTest::newRow("server") << QStringLiteral("server");
}

inline QStringList backends()
{
    return {QStringLiteral("file"), QStringLiteral("server")};
}

} // namespace archivetest
