#include "PostgresServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kBinFolder = QStringLiteral("/usr/lib/postgresql/15/bin");
// Short, so that the socket path stays far below the 107 bytes a Unix socket address holds.
const QString kFolderPrefix = QStringLiteral("/tmp/provasta-pg-");
// Not the usual 5432, so that a connection that misses the socket folder reaches nothing.
const int kPort = 55432;
const QString kUser = QStringLiteral("provasta");
const QString kMaintenanceDatabase = QStringLiteral("postgres");
// PostgreSQL refuses to run as root; then the user the Debian package makes runs it.
const char kServerUserAsRoot[] = "postgres";
const int kCommandTimeoutMs = 120000;

// Tells its pid through the folder, waits for EOF on stdin, that is for the test process to
// close its end of the pipe or to die, then stops the server at once and removes the folder.
// Arguments: pg_ctl, the folder, then the command prefix that runs as the server's user. The pid
// in postmaster.pid is used only while it is still that server (its command line names the data
// folder) and not a zombie: nobody may reap the processes of a server whose test has gone.
const QString kWatchdogScript = QStringLiteral(R"sh(pgctl=$1; folder=$2; shift 2
echo $$ >"$folder/watchdog.pid"
cat >/dev/null
data=$folder/data
pid=$(head -n 1 "$data/postmaster.pid" 2>/dev/null)
if [ -n "$pid" ] && grep -qaF -- "$data" "/proc/$pid/cmdline" 2>/dev/null &&
   [ "$(sed 's/.*) //' "/proc/$pid/stat" | cut -c1)" != Z ]; then
  "$@" "$pgctl" stop -D "$data" -m immediate -t 20 -s >/dev/null 2>&1 || {
    kill -9 "$pid"
    ipcrm -m "$(sed -n 7p "$data/postmaster.pid" | awk '{print $2}')" 2>/dev/null
  }
fi
case $folder in /tmp/provasta-pg-?*) rm -rf -- "$folder" ;; esac
)sh");

QString binary(const QString &name)
{
    return kBinFolder + QLatin1Char('/') + name;
}

bool runsAsRoot()
{
    return ::geteuid() == 0;
}

QString runuserPath()
{
    QString path = QStandardPaths::findExecutable(QStringLiteral("runuser"));
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(
            QStringLiteral("runuser"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return path;
}

// What goes before a server command so that it runs as the server's user.
QStringList asServerUser()
{
    if (!runsAsRoot())
        return {};
    return {runuserPath(), QStringLiteral("-u"), QString::fromLatin1(kServerUserAsRoot),
            QStringLiteral("--")};
}

QString lastLines(const QString &text, int count)
{
    QStringList lines = text.trimmed().split(QLatin1Char('\n'));
    if (lines.size() > count)
        lines = lines.mid(lines.size() - count);
    return lines.join(QLatin1Char('\n'));
}

// Runs command (program first) in folder; empty text when it ended with status 0.
QString run(const QStringList &command, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.first(), command.mid(1));
    if (!process.waitForStarted())
        return QStringLiteral("cannot run %1: %2").arg(command.first(), process.errorString());
    if (!process.waitForFinished(kCommandTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return QStringLiteral("%1 did not end within %2 s")
            .arg(command.join(QLatin1Char(' ')))
            .arg(kCommandTimeoutMs / 1000);
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return QString();
    return QStringLiteral("%1 failed (exit %2): %3")
        .arg(command.join(QLatin1Char(' ')))
        .arg(process.exitCode())
        .arg(lastLines(QString::fromLocal8Bit(process.readAll()), 15));
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString writeText(const QString &path, const QString &text, QIODevice::OpenMode mode)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | mode) || file.write(text.toUtf8()) < 0 || !file.flush())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return QString();
}

qint64 readPid(const QString &path)
{
    return readText(path).section(QLatin1Char('\n'), 0, 0).trimmed().toLongLong();
}

// The fields of /proc/PID/stat after the command name: state, ppid, ... ({} when gone).
QStringList procStat(qint64 pid)
{
    const QString stat = readText(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype end = stat.lastIndexOf(QLatin1Char(')'));
    if (end < 0)
        return {};
    return stat.mid(end + 2).split(QLatin1Char(' '));
}

QList<qint64> childrenOf(qint64 parent)
{
    QList<qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        const QStringList fields = procStat(pid);
        if (fields.size() > 1 && fields.at(1).toLongLong() == parent)
            children << pid;
    }
    return children;
}

// Polls condition (external processes give no signal to wait on) until it holds or ms pass.
bool waitFor(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(10);
    }
    return true;
}

bool ownerGone(const QString &folder, const QString &file)
{
    const qint64 pid = readPid(folder + QLatin1Char('/') + file);
    return pid <= 0 || !PostgresServer::isProcessRunning(pid);
}

QStringList watchdogArguments(const QString &folder)
{
    return QStringList{QStringLiteral("-c"), kWatchdogScript,
                       QStringLiteral("provasta-pg-watchdog"), binary(QStringLiteral("pg_ctl")),
                       folder} +
           asServerUser();
}

// Starts the watchdog of folder outside this process's tree (CTest's timeout kills a test and
// every process under it) and in a session of its own (a ^C to the test's process group does
// not reach it). Its stdin is the read end of a pipe whose write end only this process holds
// (close-on-exec): returns that end, or -1.
int startWatchdogProcess(const QString &folder)
{
    QList<QByteArray> arguments{QByteArrayLiteral("/bin/sh")};
    for (const QString &argument : watchdogArguments(folder))
        arguments << QFile::encodeName(argument);
    std::vector<char *> argv;
    for (QByteArray &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    // Between fork and exec only async-signal-safe calls: this process has threads.
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        if (::fork() != 0)
            ::_exit(0);
        ::dup2(ends[0], 0);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        if (::chdir("/") == 0)
            ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(ends[0]);
    ::close(devNull);
    if (child < 0) {
        ::close(ends[1]);
        return -1;
    }
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return ends[1];
}

// Stops the server and removes folder at once, as its watchdog does.
void clearFolder(const QString &folder)
{
    QProcess cleaner;
    cleaner.setWorkingDirectory(QStringLiteral("/"));
    cleaner.setStandardOutputFile(QProcess::nullDevice());
    cleaner.setStandardErrorFile(QProcess::nullDevice());
    cleaner.start(QStringLiteral("/bin/sh"), watchdogArguments(folder));
    cleaner.closeWriteChannel();
    cleaner.waitForFinished(kCommandTimeoutMs);
}

// Folders of earlier runs whose test process and watchdog both died (a watchdog killed with
// its test, a machine stopped hard): their servers would hold memory for nothing.
void clearAbandonedFolders()
{
    const QFileInfo prefix(kFolderPrefix);
    const QStringList names = QDir(prefix.path())
                                  .entryList({prefix.fileName() + QLatin1Char('*')},
                                             QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : names) {
        const QString folder = prefix.path() + QLatin1Char('/') + name;
        if (!QFile::exists(folder + QStringLiteral("/owner.pid")))
            continue; // being made right now, or not ours
        if (!ownerGone(folder, QStringLiteral("owner.pid")) ||
            !ownerGone(folder, QStringLiteral("watchdog.pid")))
            continue;
        clearFolder(folder);
    }
}

QString missingTools()
{
    for (const QString &tool :
         {QStringLiteral("initdb"), QStringLiteral("pg_ctl"), QStringLiteral("pg_isready")}) {
        if (!QFileInfo(binary(tool)).isExecutable())
            return QStringLiteral("PostgreSQL 15 is not installed: %1 is missing (Debian "
                                  "package postgresql; scripts/setup installs it)")
                .arg(binary(tool));
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return QStringLiteral("Qt's QPSQL driver is missing (Debian package libqt6sql6-psql; "
                              "scripts/setup installs it)");
    if (!runsAsRoot())
        return QString();
    if (!::getpwnam(kServerUserAsRoot))
        return QStringLiteral("the tests run as root, which PostgreSQL refuses, and the system "
                              "user '%1' to run it instead is missing (Debian package "
                              "postgresql-common makes it)")
            .arg(QString::fromLatin1(kServerUserAsRoot));
    if (runuserPath().isEmpty())
        return QStringLiteral("the tests run as root and runuser is missing (Debian package "
                              "util-linux)");
    return QString();
}

// A new folder under /tmp, given to the server's user.
QString makeFolder(QString *folder)
{
    QByteArray path = QFile::encodeName(kFolderPrefix + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(path.data()))
        return QStringLiteral("cannot make a folder %1XXXXXX: %2")
            .arg(kFolderPrefix, QString::fromLocal8Bit(::strerror(errno)));
    *folder = QFile::decodeName(path);
    const QString problem =
        writeText(*folder + QStringLiteral("/owner.pid"),
                  QString::number(QCoreApplication::applicationPid()), QIODevice::Truncate);
    if (!problem.isEmpty())
        return problem;
    if (runsAsRoot()) {
        const passwd *user = ::getpwnam(kServerUserAsRoot);
        if (::chown(path.constData(), user->pw_uid, user->pw_gid) != 0)
            return QStringLiteral("cannot give %1 to %2: %3")
                .arg(*folder, QString::fromLatin1(kServerUserAsRoot),
                     QString::fromLocal8Bit(::strerror(errno)));
    }
    return QString();
}

QString serverSettings(const QString &folder)
{
    return QStringLiteral("\n# The test server: only the socket in its folder, durable, small.\n"
                          "listen_addresses = ''\n"
                          "unix_socket_directories = '%1'\n"
                          "port = %2\n"
                          "fsync = on\n"
                          "synchronous_commit = on\n"
                          "full_page_writes = on\n"
                          "wal_level = minimal\n"
                          "max_wal_senders = 0\n"
                          "shared_buffers = 32MB\n"
                          "huge_pages = off\n"
                          "max_connections = 40\n"
                          "autovacuum = off\n")
        .arg(folder)
        .arg(kPort);
}

const QString kClientAuthentication =
    QStringLiteral("# The test's own user needs no password; every other role gives its own.\n"
                   "local all %1 trust\n"
                   "local all all scram-sha-256\n")
        .arg(kUser);

} // namespace

PostgresServer::PostgresServer() = default;

PostgresServer::~PostgresServer()
{
    stopWatchdog();
}

void PostgresServer::stopWatchdog()
{
    if (m_watchdogPipe < 0)
        return;
    // The watchdog stops the server and removes the folder once its stdin closes.
    ::close(m_watchdogPipe);
    m_watchdogPipe = -1;
    if (!waitFor([&] { return !isProcessRunning(m_watchdogPid); }, kCommandTimeoutMs))
        qWarning("the PostgreSQL watchdog of %s did not end", qPrintable(m_folder));
    m_watchdogPid = 0;
    // Someone killed the watchdog: do its work here.
    if (QFileInfo::exists(m_folder))
        clearFolder(m_folder);
}

QString PostgresServer::start()
{
    if (isRunning())
        return QString();
    if (m_watchdogPipe < 0) {
        const QString problem = prepare();
        if (!problem.isEmpty())
            return problem;
    }
    const QString problem =
        run(asServerUser() + QStringList{binary(QStringLiteral("pg_ctl")), QStringLiteral("start"),
                                         QStringLiteral("-D"), dataFolder(), QStringLiteral("-l"),
                                         m_folder + QStringLiteral("/server.log"),
                                         QStringLiteral("-w"), QStringLiteral("-t"),
                                         QStringLiteral("60"), QStringLiteral("-s")},
            m_folder);
    if (problem.isEmpty())
        return QString();
    return QStringLiteral("the PostgreSQL server in %1 did not start: %2\nserver log:\n%3")
        .arg(m_folder, problem, lastLines(logText(), 15));
}

QString PostgresServer::prepare()
{
    QString problem = missingTools();
    if (!problem.isEmpty())
        return problem;
    clearAbandonedFolders();
    problem = makeFolder(&m_folder);
    if (problem.isEmpty())
        problem = startWatchdog();
    if (problem.isEmpty())
        problem = makeCluster();
    if (problem.isEmpty())
        return QString();
    if (m_watchdogPipe >= 0)
        stopWatchdog();
    else if (!m_folder.isEmpty())
        QDir(m_folder).removeRecursively();
    m_folder.clear();
    return problem;
}

QString PostgresServer::startWatchdog()
{
    m_watchdogPipe = startWatchdogProcess(m_folder);
    if (m_watchdogPipe < 0)
        return QStringLiteral("cannot start the watchdog: %1")
            .arg(QString::fromLocal8Bit(::strerror(errno)));
    const QString pidFile = m_folder + QStringLiteral("/watchdog.pid");
    if (!waitFor([&] { return readPid(pidFile) > 0; }, 10000))
        return QStringLiteral("the watchdog of %1 did not start").arg(m_folder);
    m_watchdogPid = readPid(pidFile);
    return QString();
}

QString PostgresServer::makeCluster()
{
    // Without initdb's own sync: the server syncs everything it writes from then on (fsync is
    // on), and a cluster made for a test need not survive a power cut of the machine.
    QString problem =
        run(asServerUser() +
                QStringList{binary(QStringLiteral("initdb")), QStringLiteral("-D"), dataFolder(),
                            QStringLiteral("-U"), kUser, QStringLiteral("-A"),
                            QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                            QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-instructions"),
                            QStringLiteral("--no-sync")},
            m_folder);
    if (!problem.isEmpty())
        return problem;
    problem = writeText(dataFolder() + QStringLiteral("/postgresql.conf"), serverSettings(m_folder),
                        QIODevice::Append);
    if (!problem.isEmpty())
        return problem;
    return writeText(dataFolder() + QStringLiteral("/pg_hba.conf"), kClientAuthentication,
                     QIODevice::Truncate);
}

QString PostgresServer::stop()
{
    if (!isRunning())
        return QStringLiteral("the PostgreSQL server is not running");
    return run(asServerUser() + QStringList{binary(QStringLiteral("pg_ctl")),
                                            QStringLiteral("stop"), QStringLiteral("-D"),
                                            dataFolder(), QStringLiteral("-m"),
                                            QStringLiteral("fast"), QStringLiteral("-t"),
                                            QStringLiteral("60"), QStringLiteral("-s")},
               m_folder);
}

QString PostgresServer::kill()
{
    const qint64 postmaster = serverPid();
    if (postmaster <= 0 || !isProcessRunning(postmaster))
        return QStringLiteral("the PostgreSQL server is not running");
    // Stopped, it starts no new process while its children are gathered and killed.
    ::kill(pid_t(postmaster), SIGSTOP);
    QList<qint64> processes = childrenOf(postmaster);
    processes << postmaster;
    for (const qint64 pid : processes)
        ::kill(pid_t(pid), SIGKILL);
    const bool gone = waitFor(
        [&] { return std::none_of(processes.cbegin(), processes.cend(), isProcessRunning); },
        10000);
    if (!gone)
        return QStringLiteral("the processes of the PostgreSQL server survived SIGKILL");
    removeRemains();
    return QString();
}

void PostgresServer::removeRemains() const
{
    // A server killed this way cannot remove its System V shared memory segment (line 7 of its
    // lock file: key and id); nobody would, once the folder has gone.
    const QString lockFile = dataFolder() + QStringLiteral("/postmaster.pid");
    const QStringList memory =
        readText(lockFile).section(QLatin1Char('\n'), 6, 6).simplified().split(QLatin1Char(' '));
    bool number = false;
    const int id = memory.value(1).toInt(&number);
    if (number)
        ::shmctl(id, IPC_RMID, nullptr);
    // Its lock files name its pid; left unreaped as a zombie, that pid would still look alive to
    // the next start.
    QFile::remove(lockFile);
    QFile::remove(m_folder + QStringLiteral("/.s.PGSQL.%1.lock").arg(kPort));
}

QString PostgresServer::killServerProcess(qint64 pid)
{
    const QStringList fields = procStat(pid);
    if (fields.size() < 2 || fields.at(1).toLongLong() != serverPid() || serverPid() <= 0)
        return QStringLiteral("process %1 is not one of the PostgreSQL server's").arg(pid);
    ::kill(pid_t(pid), SIGKILL);
    // Gone from /proc once the server has reaped it, and so begun its crash recovery.
    if (!waitFor([&] { return procStat(pid).isEmpty(); }, 10000))
        return QStringLiteral("process %1 of the PostgreSQL server survived SIGKILL").arg(pid);
    return waitUntilAccepting();
}

QString PostgresServer::waitUntilAccepting() const
{
    const QStringList probe{binary(QStringLiteral("pg_isready")),
                            QStringLiteral("-q"),
                            QStringLiteral("-h"),
                            m_folder,
                            QStringLiteral("-p"),
                            QString::number(kPort),
                            QStringLiteral("-U"),
                            kUser,
                            QStringLiteral("-d"),
                            kMaintenanceDatabase};
    if (waitFor([&] { return run(probe, m_folder).isEmpty(); }, 60000))
        return QString();
    return QStringLiteral("the PostgreSQL server in %1 does not accept connections again\n%2")
        .arg(m_folder, lastLines(logText(), 15));
}

bool PostgresServer::isRunning() const
{
    const qint64 pid = serverPid();
    return pid > 0 && isProcessRunning(pid);
}

QString PostgresServer::createDatabase(const QString &name) const
{
    static const QRegularExpression plainName(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!plainName.match(name).hasMatch())
        return QStringLiteral("'%1' is not a plain lower-case database name").arg(name);
    if (!isRunning())
        return QStringLiteral("the PostgreSQL server is not running");
    const QString connection = QStringLiteral("provasta-pg-maintenance:") + m_folder;
    QString problem;
    {
        QSqlDatabase db = addDatabase(connection, kMaintenanceDatabase);
        if (!db.open()) {
            problem = db.lastError().text();
        } else {
            // An identifier cannot be bound; the name was checked above.
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(name)))
                problem = query.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return problem;
}

QSqlDatabase PostgresServer::addDatabase(const QString &connectionName,
                                         const QString &database) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    db.setHostName(m_folder);
    db.setPort(kPort);
    db.setDatabaseName(database);
    db.setUserName(kUser);
    return db;
}

QString PostgresServer::dataFolder() const
{
    return m_folder.isEmpty() ? QString() : m_folder + QStringLiteral("/data");
}

int PostgresServer::port() const
{
    return kPort;
}

QString PostgresServer::userName() const
{
    return kUser;
}

QString PostgresServer::maintenanceDatabase() const
{
    return kMaintenanceDatabase;
}

qint64 PostgresServer::serverPid() const
{
    return m_folder.isEmpty() ? 0 : readPid(dataFolder() + QStringLiteral("/postmaster.pid"));
}

qint64 PostgresServer::watchdogPid() const
{
    return m_watchdogPid;
}

QString PostgresServer::logText() const
{
    return m_folder.isEmpty() ? QString() : readText(m_folder + QStringLiteral("/server.log"));
}

bool PostgresServer::isProcessRunning(qint64 pid)
{
    const QStringList fields = procStat(pid);
    return !fields.isEmpty() && fields.first() != QLatin1String("Z") &&
           fields.first() != QLatin1String("X");
}
