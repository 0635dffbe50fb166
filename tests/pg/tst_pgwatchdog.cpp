// The PostgreSQL server of a test goes away with its folder however the test process ends, and
// a server left by a run whose watchdog died too is cleared by the next one. The test starts
// this same executable as a test process of its own ("--server-figlio MODE"): it starts a
// server, prints its folder and pids, then dies as MODE says.

#include "PostgresServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// What the child test process prints once its server runs.
struct ChildServer
{
    QString folder;
    qint64 serverPid = 0;
    qint64 watchdogPid = 0;
};

int runServerChild(const QString &mode)
{
    PostgresServer server;
    const QString problem = server.start();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 2;
    }
    std::printf("%s %lld %lld\n", qPrintable(server.socketFolder()), qlonglong(server.serverPid()),
                qlonglong(server.watchdogPid()));
    std::fflush(stdout);
    if (mode == QLatin1String("abort")) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        std::abort();
    }
    if (mode == QLatin1String("exit"))
        std::_Exit(0);
    for (;;)
        ::pause();
}

// Starts the child test process; false (with the child's complaint as a warning) when its
// server did not come up.
bool startChild(QProcess &child, const QString &mode, bool ownGroup, ChildServer *server)
{
    if (ownGroup)
        child.setChildProcessModifier([] { ::setpgid(0, 0); });
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--server-figlio"), mode});
    QByteArray line;
    while (!line.contains('\n')) {
        if (!child.waitForReadyRead(60000)) {
            qWarning("child: %s", child.readAllStandardError().constData());
            return false;
        }
        line += child.readAllStandardOutput();
    }
    const QStringList fields = QString::fromLocal8Bit(line).trimmed().split(QLatin1Char(' '));
    if (fields.size() != 3)
        return false;
    *server = {fields.at(0), fields.at(1).toLongLong(), fields.at(2).toLongLong()};
    return true;
}

// The child and every process under it, as CTest finds them when a test runs out of time.
QList<pid_t> processTree(pid_t child)
{
    QList<pid_t> tree{child};
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (qsizetype i = 0; i < tree.size(); ++i) {
        for (const QString &entry : entries) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = stat.readAll();
            const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && fields.at(1).toInt() == tree.at(i))
                tree << pid_t(entry.toInt());
        }
    }
    return tree;
}

// How the test process dies.
enum class Death
{
    Kill,
    KillGroup,
    KillTree,
    Abort,
    Exit
};

} // namespace

class TestPgWatchdog : public QObject
{
    Q_OBJECT
private slots:
    void watchdogRemovesServerOfDeadTest_data();
    void watchdogRemovesServerOfDeadTest();
    void serverOfCrashedRunIsCleared();
};

void TestPgWatchdog::watchdogRemovesServerOfDeadTest_data()
{
    QTest::addColumn<Death>("death");
    QTest::newRow("SIGKILL") << Death::Kill;
    QTest::newRow("SIGKILL to its process group, as for a ^C") << Death::KillGroup;
    QTest::newRow("SIGSTOP and SIGKILL to its whole tree, as CTest's timeout") << Death::KillTree;
    QTest::newRow("abort") << Death::Abort;
    QTest::newRow("exit without destructors") << Death::Exit;
}

void TestPgWatchdog::watchdogRemovesServerOfDeadTest()
{
    QFETCH(Death, death);
    const QString mode = death == Death::Abort  ? QStringLiteral("abort")
                         : death == Death::Exit ? QStringLiteral("exit")
                                                : QStringLiteral("attesa");
    QProcess child;
    ChildServer server;
    QVERIFY(startChild(child, mode, death == Death::KillGroup, &server));
    const pid_t pid = pid_t(child.processId());
    if (death == Death::Kill) {
        child.kill();
    } else if (death == Death::KillGroup) {
        ::kill(-pid, SIGKILL);
    } else if (death == Death::KillTree) {
        const QList<pid_t> tree = processTree(pid);
        for (const pid_t member : tree)
            ::kill(member, SIGSTOP);
        for (const pid_t member : tree)
            ::kill(member, SIGKILL);
    }
    QVERIFY(child.waitForFinished());
    QTRY_VERIFY2_WITH_TIMEOUT(!QFileInfo::exists(server.folder), qPrintable(server.folder), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!PostgresServer::isProcessRunning(server.serverPid), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!PostgresServer::isProcessRunning(server.watchdogPid), 10000);
}

void TestPgWatchdog::serverOfCrashedRunIsCleared()
{
    // A run whose watchdog died with it leaves its server running.
    QProcess child;
    ChildServer stale;
    QVERIFY(startChild(child, QStringLiteral("attesa"), false, &stale));
    ::kill(pid_t(stale.watchdogPid), SIGKILL);
    QTRY_VERIFY(!PostgresServer::isProcessRunning(stale.watchdogPid));
    child.kill();
    QVERIFY(child.waitForFinished());
    QVERIFY(PostgresServer::isProcessRunning(stale.serverPid));

    PostgresServer next;
    QCOMPARE(next.start(), QString());
    QVERIFY(!QFileInfo::exists(stale.folder));
    QVERIFY(!PostgresServer::isProcessRunning(stale.serverPid));
    QCOMPARE(next.createDatabase(QStringLiteral("prova")), QString());
}
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--server-figlio") == 0)
        return runServerChild(QString::fromLocal8Bit(argv[2]));
    TestPgWatchdog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pgwatchdog.moc"
