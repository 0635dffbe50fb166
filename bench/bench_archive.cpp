// The archive window on archives of 1, 1,000, 10,000, 100,000 and 1,000,000 records, each
// figure taken in fresh processes, as a user meets it:
//   - window opened: from the click on "APRI ARCHIVIO" (its file dialog answers at once) to the
//     archive window painted; the floor is one first-row read through bare SQLite;
//   - data part: the record binding opening the file and showing its first record;
//   - go to the last: the navigation bar's last-record move, its record on show (the caption
//     "Record: …" while the records are counted in the background); the floor is one last-row
//     read through bare SQLite;
//   - its position known: from the same click until the caption reads "Record: n", the event
//     loop turning meanwhile;
//   - go to the last again, once the records are counted: record and position at once;
//   - 1,000 x next;
//   - memory growth: the peak resident memory while the window opens, over the memory before;
//   - the same for an archive without the counter index, as older archives are;
//   - saving: "SALVA" on the main window and "&Aggiorna" in the archive window together, against
//     one durable insert through bare SQLite;
//   - the first saving on an older archive, each round on a fresh copy of it;
//   - the same figures, but for the index, on an archive of 100,000 records on a PostgreSQL
//     server of the bench's own (a Unix socket, durable commits), reached through a connection
//     file as a user reaches it; the floors are one first-row read, and one durable insert,
//     through bare libpq.
// Each process is this executable started again with "--figli"; medians over the rounds.
//   bench_archive [--cartella DIR] [--giri N] [--dimensioni 1,1000,...] [--server N|0]
//     DIR keeps the archives between runs (made when missing); --server 0 leaves the server
//     out.
// Prints rows "figure<TAB>median<TAB>floor<TAB>unit".

#include "PostgresServer.h"
#include "Timing.h"
#include "app/MainWindow.h"
#include "archive/ArchiveWindow.h"
#include "archive/RecordBinding.h"
#include "core/ExampleJobs.h"
#include "core/StatoLavoro.h"
#include "storage/ArchiveColumns.h"
#include "storage/ArchiveFile.h"
#include "storage/ArchiveTexts.h"
#include "storage/ConnectionFile.h"
#include "storage/ReadingsArchive.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

using timing::median;
using timing::milliseconds;

// The file dialog answers with the archive at once; the rest is never asked in these rounds.
class BenchDialogs : public Dialogs
{
public:
    void message(QWidget *, const QString &text) override { messages << text; }
    QString inputBox(QWidget *, const QString &, const QString &, const QString &d) override
    {
        return d;
    }
    std::optional<QString> openFile(QWidget *, const QString &, int) override { return file; }
    void setPointer(Pointer) override {}
    QString file;
    QStringList messages;
};

Lavoro sampleJob(int n)
{
    Lavoro l = ExampleJobs::first();
    ExampleJobs::derive(l, QStringLiteral("C"));
    l.Proprietario = QStringLiteral("Proprietario %1").arg(n);
    l.Descrizione = QStringLiteral("Solaio del piano %1").arg(n % 7);
    return l;
}

// The columns a record is written with, the counter left out.
QStringList dataColumns()
{
    QStringList names;
    for (const ArchiveColumn &c : ArchiveColumns::all())
        if (c.form != ArchiveColumn::Form::Counter)
            names << ArchiveFile::quoted(c.name);
    return names;
}

// A bare SQLite connection with the durability the program uses.
class Bare
{
public:
    explicit Bare(const QString &file)
    {
        sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        exec("PRAGMA synchronous = FULL");
    }
    ~Bare() { sqlite3_close(m_db); }
    Bare(const Bare &) = delete;
    Bare &operator=(const Bare &) = delete;

    bool exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == 0; }
    sqlite3_stmt *prepare(const QString &sql)
    {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr);
        return statement;
    }

private:
    sqlite3 *m_db = nullptr;
};

// A bare libpq connection to the database of a connection file, with the durability the
// program asks for.
class BareServer
{
public:
    explicit BareServer(const QString &file)
    {
        ServerAddress a;
        ConnectionFile::read(file, a);
        const QByteArray host = a.host.toUtf8(), port = QByteArray::number(a.port),
                         db = a.database.toUtf8(), user = a.user.toUtf8();
        const char *keys[] = {"host", "port", "dbname", "user", nullptr};
        const char *values[] = {host.constData(), port.constData(), db.constData(),
                                user.constData(), nullptr};
        m_db = PQconnectdbParams(keys, values, 0);
        exec("SET synchronous_commit = on");
    }
    ~BareServer() { PQfinish(m_db); }
    BareServer(const BareServer &) = delete;
    BareServer &operator=(const BareServer &) = delete;

    bool exec(const QString &sql)
    {
        PGresult *r = PQexec(m_db, sql.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(r);
        PQclear(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            std::fprintf(stderr, "%s\n", PQerrorMessage(m_db));
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }
    PGconn *handle() { return m_db; }

private:
    PGconn *m_db = nullptr;
};

// The columns a record is written with on the server, the counter left out.
QStringList serverColumns()
{
    QStringList names;
    for (const ArchiveColumn &c : ArchiveColumns::all())
        if (c.form != ArchiveColumn::Form::Counter)
            names << ArchiveDialect::server().name(c.name);
    return names;
}

// The sample job written through the program as the archive's first record.
bool writeFirstRecord(const QString &file)
{
    ArchiveFile archive(file);
    return archive.open().ok() && archive.appendRecords({testiArchivio(sampleJob(1))}).ok();
}

// An archive on the server: one record through the program, the others copied by the server, then
// what its autovacuum would do on an office server.
bool fillServer(const QString &file, int records)
{
    if (!ReadingsArchive::create(file).ok() || !writeFirstRecord(file))
        return false;
    QStringList select = serverColumns();
    select.replaceInStrings(QStringLiteral("\"proprietario\""),
                            QStringLiteral("'Proprietario ' || g"));
    BareServer bare(file);
    return bare.exec(QStringLiteral("INSERT INTO provasta (%1) SELECT %2 FROM provasta, "
                                    "generate_series(2, %3) AS g WHERE contatore = 1")
                         .arg(serverColumns().join(QStringLiteral(", ")),
                              select.join(QStringLiteral(", ")))
                         .arg(records)) &&
           bare.exec(QStringLiteral("VACUUM ANALYZE"));
}

// One record written through the program, then multiplied inside SQLite, each copy with its
// own owner: filling 1,000,000 records takes seconds, not hours.
bool fill(const QString &file, int records, bool withIndex)
{
    if (!ArchiveFile::create(file).ok() || !writeFirstRecord(file))
        return false;
    QStringList select = dataColumns();
    select.replaceInStrings(QStringLiteral("\"Proprietario\""),
                            QStringLiteral("'Proprietario ' || n.i"));
    const QString sql =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 "
                       "FROM n WHERE i < %1) INSERT INTO Provasta (%2) SELECT %3 "
                       "FROM Provasta, n WHERE contatore = 1")
            .arg(records)
            .arg(dataColumns().join(QStringLiteral(", ")), select.join(QStringLiteral(", ")));
    Bare bare(file);
    if (records >= 2 && !bare.exec(sql.toUtf8().constData()))
        return false;
    return withIndex || bare.exec("DROP INDEX \"ProvastaContatore\"");
}

long statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').first().toLong();
    return -1;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

QString rowSql(const char *order)
{
    QStringList all = dataColumns();
    all.prepend(QStringLiteral("contatore"));
    return QStringLiteral("SELECT %1 FROM Provasta ORDER BY %2 LIMIT 1")
        .arg(all.join(QStringLiteral(", ")), QString::fromLatin1(order));
}

// The floor: one row, every column as text, on a connection of its own.
double bareRowRead(const QString &file, const char *order)
{
    return milliseconds([&] {
        Bare bare(file);
        sqlite3_stmt *row = bare.prepare(rowSql(order));
        if (sqlite3_step(row) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(row); ++c)
                sqlite3_column_text(row, c);
        sqlite3_finalize(row);
    });
}

// The server's floor: a connection of its own and one row, every column as text.
double bareServerRowRead(const QString &file, const char *order)
{
    QStringList all = serverColumns();
    all.prepend(QStringLiteral("contatore"));
    const QByteArray sql = QStringLiteral("SELECT %1 FROM provasta ORDER BY %2 LIMIT 1")
                               .arg(all.join(QStringLiteral(", ")), QString::fromLatin1(order))
                               .toUtf8();
    return milliseconds([&] {
        BareServer bare(file);
        PGresult *row = PQexec(bare.handle(), sql.constData());
        for (int c = 0; c < PQnfields(row); ++c)
            PQgetvalue(row, 0, c);
        PQclear(row);
    });
}

// The floor of the main window's archive line: the records counted once, on a connection of
// its own.
double bareCount(const QString &file)
{
    Bare bare(file);
    return milliseconds([&] {
        sqlite3_stmt *count = bare.prepare(QStringLiteral("SELECT COUNT(*) FROM Provasta"));
        sqlite3_step(count);
        sqlite3_finalize(count);
    });
}

double bareServerCount(const QString &file)
{
    BareServer bare(file);
    return milliseconds([&] { PQclear(PQexec(bare.handle(), "SELECT COUNT(*) FROM provasta")); });
}

// The server's floor of saving: one record inserted in a transaction of its own, committed
// durably.
double bareServerInsert(const QString &file)
{
    const ArchiveFile::Record texts = testiArchivio(sampleJob(7));
    QStringList marks;
    QList<QByteArray> values;
    for (const auto &pair : texts) {
        if (marks.size() == serverColumns().size())
            break;
        marks << QStringLiteral("$%1").arg(marks.size() + 1);
        values << pair.second.toUtf8();
    }
    BareServer bare(file);
    const QByteArray sql = QStringLiteral("INSERT INTO provasta (%1) VALUES (%2)")
                               .arg(serverColumns().mid(0, marks.size()).join(QStringLiteral(", ")),
                                    marks.join(QStringLiteral(", ")))
                               .toUtf8();
    PQclear(PQprepare(bare.handle(), "salva", sql.constData(), int(marks.size()), nullptr));
    std::vector<const char *> params;
    for (const QByteArray &v : values)
        params.push_back(v.constData());
    return milliseconds([&] {
        bare.exec(QStringLiteral("BEGIN"));
        PQclear(PQexecPrepared(bare.handle(), "salva", int(params.size()), params.data(), nullptr,
                               nullptr, 0));
        bare.exec(QStringLiteral("COMMIT"));
    });
}

// The floor of saving: one record inserted in a transaction of its own, synced.
double bareInsert(const QString &file)
{
    QStringList marks;
    for (int i = 0; i < dataColumns().size(); ++i)
        marks << QStringLiteral("?");
    const QString sql =
        QStringLiteral("INSERT INTO Provasta (%1) VALUES (%2)")
            .arg(dataColumns().join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    const ArchiveFile::Record texts = testiArchivio(sampleJob(7));
    Bare bare(file);
    sqlite3_stmt *insert = bare.prepare(sql);
    const double ms = milliseconds([&] {
        bare.exec("BEGIN IMMEDIATE");
        int i = 0;
        for (const auto &pair : texts)
            if (++i <= marks.size())
                sqlite3_bind_text16(insert, i, pair.second.utf16(), int(pair.second.size() * 2),
                                    SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        bare.exec("COMMIT");
    });
    sqlite3_finalize(insert);
    return ms;
}

// Runs work once widget has been painted, from inside the event loop that paints it.
class AfterPaint : public QObject
{
public:
    AfterPaint(QWidget *widget, std::function<void()> work) : m_work(std::move(work))
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_work) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, watched, std::move(m_work));
            m_work = nullptr;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_work;
};

void showPainted(QWidget &window)
{
    bool painted = false;
    AfterPaint after(&window, [&] { painted = true; });
    window.show();
    while (!painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void print(const char *key, double value)
{
    // QByteArray::number always writes the point, whatever the locale.
    std::printf("%s=%s\n", key, QByteArray::number(value, 'f', 4).constData());
}

// A fresh process on an archive: opening, the data part, the last, 1,000 x next, memory.
int childOpen(const QString &file, qint64 records)
{
    StatoLavoro stato;
    BenchDialogs dialogs;
    dialogs.file = file;
    MainWindow main(stato, dialogs);
    showPainted(main);

    QElapsedTimer clock;
    double opened = -1;
    ArchiveWindow *window = nullptr;
    QTimer watch; // finds the window as soon as it exists, to catch its first paint
    watch.setInterval(0);
    std::unique_ptr<AfterPaint> afterPaint;
    const long beforeKb = statusKb("VmRSS:");
    QObject::connect(&watch, &QTimer::timeout, [&] {
        window = main.loadedArchiveWindow();
        if (!window)
            return;
        watch.stop();
        afterPaint = std::make_unique<AfterPaint>(window, [&] {
            opened = clock.nsecsElapsed() / 1e6;
            print("memory", (statusKb("VmHWM:") - beforeKb) / 1024.0);
            // The binding again, from empty boxes: the file opened, the first record shown.
            RecordBinding *binding = window->binding();
            binding->discard();
            print("data", milliseconds([&] { binding->open(); }));
            QElapsedTimer sinceClick;
            sinceClick.start();
            print("last", milliseconds([&] { binding->moveLast(); }));
            if (!binding->isPositionKnown()) {
                QEventLoop loop;
                QObject::connect(binding, &RecordBinding::positionKnown, &loop, &QEventLoop::quit);
                QTimer::singleShot(60000, &loop, &QEventLoop::quit);
                loop.exec();
            }
            print("lastKnown", sinceClick.nsecsElapsed() / 1e6);
            if (window->recordCaption() != QStringLiteral("Record: %1").arg(records))
                std::fprintf(stderr, "caption at the last: %s\n",
                             qPrintable(window->recordCaption()));
            // Again, the count in: the position at once, as long as nobody else writes.
            binding->moveFirst();
            print("lastAgain", milliseconds([&] { binding->moveLast(); }));
            binding->moveFirst();
            print("next", milliseconds([&] {
                      for (int i = 0; i < 1000; ++i)
                          binding->moveNext();
                  }));
            // The main window's archive line after the window closes: the first count of a
            // freshly opened archive, then the count it already knows.
            binding->discard();
            binding->open();
            print("count", milliseconds([&] { window->recordCount(); }));
            print("countAgain", milliseconds([&] { window->recordCount(); }));
            window->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
        });
    });
    resetPeak();
    watch.start();
    clock.start();
    main.findChild<QPushButton *>(QStringLiteral("cmdarchivio"))->click();
    print("opened", opened);
    const bool server = ConnectionFile::isConnectionFile(file);
    print("floorFirst",
          server ? bareServerRowRead(file, "contatore") : bareRowRead(file, "contatore"));
    print("floorLast",
          server ? bareServerRowRead(file, "contatore DESC") : bareRowRead(file, "contatore DESC"));
    print("floorCount", server ? bareServerCount(file) : bareCount(file));
    if (!dialogs.messages.isEmpty())
        std::fprintf(stderr, "messages: %s\n", qPrintable(dialogs.messages.join(" / ")));
    return 0;
}

// A fresh process that saves: the window opened and closed on its first record beforehand,
// then "SALVA" and, in the window it shows, "&Aggiorna".
int childSave(const QString &file)
{
    StatoLavoro stato;
    BenchDialogs dialogs;
    dialogs.file = file;
    MainWindow main(stato, dialogs);
    showPainted(main);
    QTimer::singleShot(0, [&] {
        if (ArchiveWindow *w = main.loadedArchiveWindow())
            w->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
    });
    main.findChild<QPushButton *>(QStringLiteral("cmdarchivio"))->click();

    stato.lavoro() = sampleJob(99);
    for (int k = 0; k < 4; ++k)
        stato.segnaFatto(k);
    QElapsedTimer clock;
    double saved = -1;
    QTimer::singleShot(0, [&] {
        ArchiveWindow *w = main.loadedArchiveWindow();
        if (!w)
            return;
        w->findChild<QPushButton *>(QStringLiteral("cmdUpdate"))->click();
        saved = clock.nsecsElapsed() / 1e6;
        w->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
    });
    clock.start();
    main.findChild<QPushButton *>(QStringLiteral("CmdSalva"))->click();
    print("save", saved);
    print("floorInsert",
          ConnectionFile::isConnectionFile(file) ? bareServerInsert(file) : bareInsert(file));
    if (!dialogs.messages.isEmpty())
        std::fprintf(stderr, "messages: %s\n", qPrintable(dialogs.messages.join(" / ")));
    return 0;
}

using Readings = std::map<QString, std::vector<double>>;

// The children's environment, with a runtime folder of their own when the session has none
// (so Qt does not warn about it in every process).
QProcessEnvironment childEnvironment(const QString &runtime)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR"))) {
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    }
    return env;
}

bool runChild(const QProcessEnvironment &env, const QStringList &args, Readings &readings)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QStringLiteral("--figli")} + args);
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return false;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            readings[QString::fromLatin1(line.left(eq))].push_back(line.mid(eq + 1).toDouble());
    }
    return true;
}

void row(const QString &name, const Readings &r, const char *key, const char *floorKey,
         const char *unit)
{
    const auto value = r.find(QString::fromLatin1(key));
    if (value == r.end())
        return;
    double floor = 0;
    if (floorKey)
        if (const auto f = r.find(QString::fromLatin1(floorKey)); f != r.end())
            floor = median(f->second);
    std::printf("%s\t%s\t%s\t%s\n", qPrintable(name),
                QByteArray::number(median(value->second), 'f', 3).constData(),
                QByteArray::number(floor, 'f', 3).constData(), unit);
    std::fflush(stdout);
}

bool copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

// The rows of an archive on the bench's own server: made anew at each run.
int runServer(const QProcessEnvironment &env, const QString &folder, int records, int rounds)
{
    PostgresServer server;
    QString problem = server.start();
    if (problem.isEmpty())
        problem = server.createDatabase(QStringLiteral("banco"));
    const QString file = QDir(folder).filePath(QStringLiteral("studio.archivio"));
    ServerAddress address;
    address.host = server.socketFolder();
    address.port = server.port();
    address.database = QStringLiteral("banco");
    address.user = server.userName();
    QFile connection(file);
    if (problem.isEmpty() && (!connection.open(QIODevice::WriteOnly) ||
                              connection.write(ConnectionFile::text(address)) < 0))
        problem = connection.errorString();
    connection.close();
    if (problem.isEmpty() && !fillServer(file, records))
        problem = QStringLiteral("impossibile riempire l'archivio sul server");
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    // The openings first: the savings add records.
    Readings open, save;
    for (int round = 0; round < rounds; ++round)
        if (!runChild(env, {QStringLiteral("apri"), file, QString::number(records)}, open))
            return 1;
    for (int round = 0; round < rounds; ++round)
        if (!runChild(env, {QStringLiteral("salva"), file}, save))
            return 1;
    const QString a =
        QStringLiteral("server archive %1: ").arg(QLocale(QLocale::English).toString(records));
    row(a + QStringLiteral("window opened, fresh process"), open, "opened", "floorFirst", "ms");
    row(a + QStringLiteral("data part of opening"), open, "data", "floorFirst", "ms");
    row(a + QStringLiteral("go to the last"), open, "last", "floorLast", "ms");
    row(a + QStringLiteral("its position known"), open, "lastKnown", "floorLast", "ms");
    row(a + QStringLiteral("go to the last again, counted"), open, "lastAgain", "floorLast", "ms");
    row(a + QStringLiteral("1,000 x next"), open, "next", nullptr, "ms");
    row(a + QStringLiteral("archive line, first count"), open, "count", "floorCount", "ms");
    row(a + QStringLiteral("archive line, count known"), open, "countAgain", nullptr, "ms");
    row(a + QStringLiteral("memory growth"), open, "memory", nullptr, "MB");
    row(a + QStringLiteral("SALVA + &Aggiorna"), save, "save", "floorInsert", "ms");
    return 0;
}

int runParent(const QStringList &args)
{
    QString folder;
    int rounds = 7;
    int onServer = 100000;
    QList<int> sizes{1, 1000, 10000, 100000, 1000000};
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--cartella"))
            folder = args[i + 1];
        else if (args[i] == QLatin1String("--giri"))
            rounds = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--server"))
            onServer = std::max(0, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--dimensioni")) {
            sizes.clear();
            for (const QString &s : args[i + 1].split(QLatin1Char(',')))
                sizes << s.toInt();
        }
    }
    QTemporaryDir temporary;
    QTemporaryDir runtime;
    const QProcessEnvironment env = childEnvironment(runtime.path());
    if (folder.isEmpty())
        folder = temporary.path();
    QDir().mkpath(folder);

    for (const int records : sizes) {
        const QString n = QLocale(QLocale::English).toString(records);
        const QString indexed =
            QDir(folder).filePath(QStringLiteral("archivio-%1.mdb").arg(records));
        const QString older =
            QDir(folder).filePath(QStringLiteral("archivio-%1-senza-indice.mdb").arg(records));
        for (const auto &[file, withIndex] : {std::pair{indexed, true}, std::pair{older, false}})
            if (!QFile::exists(file) && !fill(file, records, withIndex)) {
                std::fprintf(stderr, "impossibile creare l'archivio di prova %s\n",
                             qPrintable(file));
                return 1;
            }
        // Saving adds records: each round starts from the same archive.
        const QString saving = QDir(folder).filePath(QStringLiteral("salvataggio.mdb"));

        Readings open, openOlder, save, firstSaveOlder;
        for (int round = 0; round < rounds; ++round) {
            const QString count = QString::number(records);
            if (!runChild(env, {QStringLiteral("apri"), indexed, count}, open) ||
                !runChild(env, {QStringLiteral("apri"), older, count}, openOlder))
                return 1;
            if (!copyFile(indexed, saving) ||
                !runChild(env, {QStringLiteral("salva"), saving}, save) ||
                !copyFile(older, saving) ||
                !runChild(env, {QStringLiteral("salva"), saving}, firstSaveOlder))
                return 1;
        }
        QFile::remove(saving);

        const QString a = QStringLiteral("archive %1: ").arg(n);
        const QString o = QStringLiteral("archive %1 without the counter index: ").arg(n);
        row(a + QStringLiteral("window opened, fresh process"), open, "opened", "floorFirst", "ms");
        row(a + QStringLiteral("data part of opening"), open, "data", "floorFirst", "ms");
        row(a + QStringLiteral("go to the last"), open, "last", "floorLast", "ms");
        row(a + QStringLiteral("its position known"), open, "lastKnown", "floorLast", "ms");
        row(a + QStringLiteral("go to the last again, counted"), open, "lastAgain", "floorLast",
            "ms");
        row(a + QStringLiteral("1,000 x next"), open, "next", nullptr, "ms");
        row(a + QStringLiteral("archive line, first count"), open, "count", "floorCount", "ms");
        row(a + QStringLiteral("archive line, count known"), open, "countAgain", nullptr, "ms");
        row(a + QStringLiteral("memory growth"), open, "memory", nullptr, "MB");
        row(a + QStringLiteral("SALVA + &Aggiorna"), save, "save", "floorInsert", "ms");
        row(o + QStringLiteral("window opened, fresh process"), openOlder, "opened", "floorFirst",
            "ms");
        row(o + QStringLiteral("data part of opening"), openOlder, "data", "floorFirst", "ms");
        row(o + QStringLiteral("go to the last"), openOlder, "last", "floorLast", "ms");
        row(o + QStringLiteral("its position known"), openOlder, "lastKnown", "floorLast", "ms");
        row(o + QStringLiteral("go to the last again, counted"), openOlder, "lastAgain",
            "floorLast", "ms");
        row(o + QStringLiteral("archive line, first count"), openOlder, "count", "floorCount",
            "ms");
        row(o + QStringLiteral("memory growth"), openOlder, "memory", nullptr, "MB");
        row(o + QStringLiteral("first SALVA + &Aggiorna"), firstSaveOlder, "save", "floorInsert",
            "ms");
    }
    return onServer > 0 ? runServer(env, temporary.path(), onServer, rounds) : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() >= 3 && args[0] == QLatin1String("--figli") && args[1] == QLatin1String("apri"))
        return childOpen(args[2], args.value(3).toLongLong());
    if (args.size() >= 3 && args[0] == QLatin1String("--figli") &&
        args[1] == QLatin1String("salva"))
        return childSave(args[2]);
    return runParent(args);
}
