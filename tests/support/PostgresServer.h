#pragma once

#include <QSqlDatabase>
#include <QString>

// A PostgreSQL 15 server of the test's own, in a fresh folder /tmp/provasta-pg-XXXXXX that holds
// its data (data/), its log (server.log) and its Unix socket; it listens on nothing else. It
// runs as the user running the test, or as the system user `postgres` when that is root.
//
// The server goes away with its object, and also when the test process dies any other way
// (failed check, abort, SIGKILL from CTest's timeout): a watchdog outside the test's process
// tree waits for the test process's end of a pipe to close, then stops the server at once and
// removes the folder. start() also clears folders left by runs whose test process and watchdog are
// both gone.
//
// The server's own user (userName()) needs no password; any other role logs in with its
// password (scram-sha-256), as on an office server.
class PostgresServer
{
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    // Makes the folder and the cluster the first time; later it starts the same cluster again
    // (after stop(), or after kill() with crash recovery). Empty text when the server accepts
    // connections, otherwise why it does not.
    QString start();
    // A clean shutdown that keeps the data.
    QString stop();
    // SIGKILL to the server and every process of it, as in a crash; returns once they are all
    // gone. The data stays for the next start().
    QString kill();
    // SIGKILL to one process of the server (a connection's backend: SELECT pg_backend_pid()).
    // The server then restarts its processes and recovers; this returns once it accepts
    // connections again.
    QString killServerProcess(qint64 pid);
    bool isRunning() const;

    // A new empty database, made through the maintenance database. The name must be a plain
    // lower-case identifier.
    QString createDatabase(const QString &name) const;
    // A QPSQL connection to database, set up (host = socket folder, port, user) but not opened.
    QSqlDatabase addDatabase(const QString &connectionName, const QString &database) const;

    QString socketFolder() const { return m_folder; }
    QString dataFolder() const;
    int port() const;
    QString userName() const;
    QString maintenanceDatabase() const;
    qint64 serverPid() const;
    qint64 watchdogPid() const;
    QString logText() const;

    // True while the process exists and is not a zombie.
    static bool isProcessRunning(qint64 pid);

private:
    QString prepare();
    QString makeCluster();
    QString startWatchdog();
    void stopWatchdog();
    QString waitUntilAccepting() const;
    void removeRemains() const;

    QString m_folder;
    int m_watchdogPipe = -1;
    qint64 m_watchdogPid = 0;
};
