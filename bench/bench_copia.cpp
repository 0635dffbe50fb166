// "provasta-archivio copia" of an archive of 100,000 records, each round a fresh process of the
// tool into a fresh destination, interleaved with its floor in the same run:
//   - file to file, against sqlite3's own INSERT ... SELECT from the source attached to a new,
//     empty archive (synchronous = FULL, as the program writes);
//   - file to the office server (a PostgreSQL server of the bench's own, on a Unix socket,
//     durable commits), into a database that already holds the archive's empty tables, against
//     psql's \copy of the same rows into the same tables;
//   - server to file, against psql's \copy of the same rows out to a file.
//   bench_copia [--giri N] [--lavori N]
// Prints rows "figure<TAB>median<TAB>floor<TAB>unit".

#include "PostgresServer.h"
#include "Timing.h"
#include "storage/ArchiveColumns.h"
#include "storage/ArchiveFile.h"
#include "storage/ConnectionFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

using timing::median;

// A whole process, as a user starts it; its wall time in ms, -1 when it failed.
double timed(const QString &program, const QStringList &args)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    double ms = -1;
    const double took = timing::milliseconds([&] {
        process.start(program, args);
        process.waitForFinished(600000);
    });
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        ms = took;
    else
        std::fprintf(stderr, "%s %s failed\n", qPrintable(program), qPrintable(args.join(' ')));
    return ms;
}

bool run(const QString &program, const QStringList &args)
{
    return timed(program, args) >= 0;
}

QString tool()
{
    return QStringLiteral(PROVASTA_TOOL);
}

// The example archive, its first record multiplied inside SQLite, each copy its own owner.
bool fill(const QString &file, int records)
{
    if (!run(tool(), {QStringLiteral("esempio"), file}))
        return false;
    QStringList columns;
    for (const ArchiveColumn &c : ArchiveColumns::all())
        if (c.form != ArchiveColumn::Form::Counter)
            columns << ArchiveFile::quoted(c.name);
    QStringList select = columns;
    select.replaceInStrings(QStringLiteral("\"Proprietario\""),
                            QStringLiteral("'Proprietario ' || n.i"));
    return run(
        QStringLiteral("sqlite3"),
        {file, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 "
                              "FROM n WHERE i < %1) INSERT INTO Provasta (%2) SELECT %3 "
                              "FROM Provasta, n WHERE contatore = 1")
                   .arg(records)
                   .arg(columns.join(QStringLiteral(", ")), select.join(QStringLiteral(", ")))});
}

class Bench
{
public:
    Bench(const QString &folder, int records) : m_dir(folder), m_records(records) {}

    int run(int rounds);

private:
    QString at(const QString &name) const { return m_dir.filePath(name); }
    // A new database holding the archive's empty tables, named by a connection file.
    QString newServerArchive(const QString &name, bool withTables);
    QString dropDatabase(const QString &name);
    QStringList psql(const QString &database, const QString &command) const;

    QDir m_dir;
    int m_records;
    PostgresServer m_server;
    int m_databases = 0;
};

QString Bench::newServerArchive(const QString &name, bool withTables)
{
    const QString database = QStringLiteral("banco_%1").arg(++m_databases);
    QString problem = m_server.createDatabase(database);
    ServerAddress address;
    address.host = m_server.socketFolder();
    address.port = m_server.port();
    address.database = database;
    address.user = m_server.userName();
    const QString file = at(name + QStringLiteral(".archivio"));
    QFile connection(file);
    if (problem.isEmpty() && (!connection.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                              connection.write(ConnectionFile::text(address)) < 0))
        problem = connection.errorString();
    connection.close();
    if (problem.isEmpty() && withTables && !::run(tool(), {QStringLiteral("nuovo"), file}))
        problem = QStringLiteral("nuovo failed");
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return QString();
    }
    return database;
}

QStringList Bench::psql(const QString &database, const QString &command) const
{
    return {QStringLiteral("-X"), QStringLiteral("-q"),
            QStringLiteral("-h"), m_server.socketFolder(),
            QStringLiteral("-p"), QString::number(m_server.port()),
            QStringLiteral("-U"), m_server.userName(),
            QStringLiteral("-d"), database,
            QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
            QStringLiteral("-c"), command};
}

QString Bench::dropDatabase(const QString &name)
{
    return ::run(QStringLiteral("psql"),
                 psql(m_server.maintenanceDatabase(), QStringLiteral("DROP DATABASE %1").arg(name)))
               ? QString()
               : QStringLiteral("drop failed");
}

int Bench::run(int rounds)
{
    const QString source = at(QStringLiteral("sorgente.mdb"));
    const QString empty = at(QStringLiteral("vuoto.mdb"));
    const QString rows = at(QStringLiteral("righe.txt"));
    QString problem = m_server.start();
    if (problem.isEmpty() && !fill(source, m_records))
        problem = QStringLiteral("cannot fill %1").arg(source);
    if (problem.isEmpty() && !::run(tool(), {QStringLiteral("nuovo"), empty}))
        problem = QStringLiteral("cannot make %1").arg(empty);
    // The rows as the server holds them, for psql's \copy: from a copy of the bench's own.
    const QString office = newServerArchive(QStringLiteral("ufficio"), false);
    if (problem.isEmpty() &&
        (office.isEmpty() ||
         !::run(tool(),
                {QStringLiteral("copia"), source, at(QStringLiteral("ufficio.archivio"))}) ||
         !::run(QStringLiteral("psql"),
                psql(office, QStringLiteral("\\copy provasta to '%1'").arg(rows)))))
        problem = QStringLiteral("cannot make the server's rows");
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    std::vector<double> fileToFile, sqliteFloor, toServer, copyFloor, fromServer, copyOutFloor;
    for (int round = 0; round < rounds; ++round) {
        const QString copy = at(QStringLiteral("copia.mdb"));
        QFile::remove(copy);
        fileToFile.push_back(timed(tool(), {QStringLiteral("copia"), source, copy}));
        QFile::remove(copy);
        QFile::copy(empty, copy);
        sqliteFloor.push_back(
            timed(QStringLiteral("sqlite3"),
                  {copy, QStringLiteral("PRAGMA synchronous = FULL; ATTACH '%1' AS s; INSERT INTO "
                                        "main.Provasta SELECT * FROM s.Provasta;")
                             .arg(source)}));
        QFile::remove(copy);

        const QString ours = newServerArchive(QStringLiteral("nostro"), true);
        const QString floor = newServerArchive(QStringLiteral("psql"), true);
        if (ours.isEmpty() || floor.isEmpty())
            return 1;
        toServer.push_back(timed(
            tool(), {QStringLiteral("copia"), source, at(QStringLiteral("nostro.archivio"))}));
        copyFloor.push_back(
            timed(QStringLiteral("psql"),
                  psql(floor, QStringLiteral("\\copy provasta from '%1'").arg(rows))));

        fromServer.push_back(
            timed(tool(), {QStringLiteral("copia"), at(QStringLiteral("nostro.archivio")), copy}));
        QFile::remove(copy);
        const QString out = at(QStringLiteral("fuori.txt"));
        copyOutFloor.push_back(
            timed(QStringLiteral("psql"),
                  psql(ours, QStringLiteral("\\copy provasta to '%1'").arg(out))));
        QFile::remove(out);
        dropDatabase(ours);
        dropDatabase(floor);
    }
    const QString n = QLocale(QLocale::English).toString(m_records);
    const auto row = [](const QString &name, const std::vector<double> &value,
                        const std::vector<double> &floor) {
        std::printf("%s\t%s\t%s\tms\n", qPrintable(name),
                    QByteArray::number(median(value), 'f', 1).constData(),
                    QByteArray::number(median(floor), 'f', 1).constData());
        std::fflush(stdout);
    };
    row(QStringLiteral("copia %1 records, file to file (floor: sqlite3 INSERT ... SELECT)").arg(n),
        fileToFile, sqliteFloor);
    row(QStringLiteral("copia %1 records, file to server (floor: psql \\copy from)").arg(n),
        toServer, copyFloor);
    row(QStringLiteral("copia %1 records, server to file (floor: psql \\copy to)").arg(n),
        fromServer, copyOutFloor);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    int rounds = 5;
    int records = 100000;
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--giri"))
            rounds = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--lavori"))
            records = std::max(3, args[i + 1].toInt());
    }
    QTemporaryDir folder;
    Bench bench(folder.path(), records);
    return bench.run(rounds);
}
