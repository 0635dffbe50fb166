// One archive for the whole office, on a real PostgreSQL 15 server: several programs adding
// records at once, a program killed in the middle of a write, the password from libpq's file or
// typed by the user and kept only in memory, a user who may only read, a connection that breaks
// off, the tables "nuovo" makes, and what the program refuses to open. Programs of their own are
// this executable started again with "--aggiungi".

#include "ArchiveTestFiles.h"
#include "BindingFixture.h"
#include "ScriptedDialogs.h"
#include "ServerArchives.h"
#include "ToolRun.h"
#include "archive/ArchiveWindow.h"
#include "archive/RecordBinding.h"
#include "core/ExampleJobs.h"
#include "core/StatoLavoro.h"
#include "print/ArchiveReader.h"
#include "storage/ArchiveSession.h"
#include "storage/ReadingsArchive.h"
#include "storage/ReadingsTables.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <map>
#include <memory>

using archivetest::Peek;
using archivetest::record;

namespace {

// Drives the record binding, the readings, printing and the command-line tool against one server
// that lives for the whole run. initTestCase() starts it and makes two roles; init() gives each
// row a new folder and no password file. A test usually gets a connection file from archive(),
// turns it into another user's with asUser(), works through a Fixture, and checks the database
// with Peek, beside the code under test. Where real concurrency or a real death is needed,
// addRecords() runs in a child process and reports on standard output, in lines that confirmed()
// reads back. main() decides between the two roles of the executable.
const QString kRossi = QStringLiteral("rossi");
const QString kRossiPassword = QStringLiteral("segreta-di-prova");
// The GRANT statements and the expected messages further down spell out rossi and lettore, so
// these names cannot be changed here alone.
const QString kReader = QStringLiteral("lettore");
const QString kReaderPassword = QStringLiteral("solo-lettura");

// The binding of these tests waits 200 ms for a lock, with the dialogs and session given.
class Fixture : public archivetest::BindingFixture
{
public:
    // Fixtures given the same session share a typed password while one of them is alive; one given
    // no session has to ask again, as typedPasswordKeptOnlyInMemory() checks. Dialogs are needed
    // only where a question is expected.
    explicit Fixture(const QString &file, Dialogs *dialogs = nullptr,
                     ArchiveSession *session = nullptr)
        : BindingFixture(file, 200, dialogs, session)
    {
    }
};

// A program of its own that adds records as SALVA and "&Aggiorna" do, through the record
// binding: "scrivo N" before each write, "confermato N OWNER" once it returned. Arguments: the
// connection file, how many, the owners' prefix, 1 to save the example's readings with each.
int addRecords(const QStringList &args)
{
    // Exit codes: 2 for a wrong number of arguments, 1 when the binding refuses something, 0 when
    // every record was written and the archive closed.
    if (args.size() != 4)
        return 2;
    QTextStream out(stdout);
    QWidget parent;
    QLineEdit owner(&parent);
    QLineEdit counter(&parent);
    RecordBinding binding(nullptr, &parent);
    binding.bindBox(&owner, *ArchiveColumns::byName(QStringLiteral("Proprietario")));
    binding.bindBox(&counter, *ArchiveColumns::byName(QStringLiteral("contatore")));
    binding.setDatabaseName(args[0]);
    // A minute instead of the 200 ms of Fixture: four of these programs compete for the same
    // table, and in the test that kills one the write has to stay waiting for the lock until it is
    // found there.
    binding.setBusyTimeout(60000);
    // Its errors on the output, every other answer the binding's own.
    struct Errors : RecordQuestions
    {
        explicit Errors(QTextStream &stream) : out(stream) {}
        // Errors share the stream with the progress lines, so the tail of the output that a
        // failing test prints holds the reason.
        bool showError(int, const QString &text) override
        {
            out << "errore " << text << Qt::endl;
            return true;
        }
        QTextStream &out;
    } answers(out);
    // Set before open(), so that a failure to connect is reported in the same way.
    binding.setQuestions(&answers);
    if (!binding.open())
        return 1;
    const int count = args[1].toInt();
    const LoadTest readings = ExampleJobs::firstReadings();
    // Counts from 1, so the prefix p1 and 250 records give the owners p1-1 to p1-250, each of them
    // different.
    for (int i = 1; i <= count; ++i) {
        if (!binding.addNew())
            return 1;
        owner.setText(QStringLiteral("%1-%2").arg(args[2]).arg(i));
        // Given after addNew() and before update(), so that the record and its readings go out in
        // one write. The test that kills the program depends on this to stop between the two.
        if (args[3] == QLatin1String("1"))
            binding.setNewRecordReadings(readings);
        // Qt::endl flushes, so the line has left the program before the write begins. With a plain
        // newline it could be lost in the buffer when the program is killed, and the test could
        // not tell which record was being written.
        out << "scrivo " << binding.currentCounter() << Qt::endl;
        if (!binding.update())
            return 1;
        // The counter is asked for again after update() rather than kept from the line before, so
        // this names the record as it was saved.
        out << "confermato " << binding.currentCounter() << ' ' << owner.text() << Qt::endl;
    }
    return binding.close() ? 0 : 1;
}

// The records a child program confirmed: counter -> owner.
std::map<qint64, QString> confirmed(const QByteArray &output)
{
    std::map<qint64, QString> records;
    // Needs exactly three words, which works because the owners hold no blanks: "confermato 7
    // p1-7" gives 7 -> "p1-7", while "scrivo 7" has two words and is passed over. Lines that begin
    // with another word are ignored too.
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 3 && words[0] == "confermato")
            records[words[1].toLongLong()] = QString::fromUtf8(words[2]);
    }
    return records;
}

// Returns at once, without waiting for the child, so that several can be started to run side by
// side.
void startAdding(QProcess &child, const QString &file, int count, const QString &prefix,
                 bool readings)
{
    // The child's standard error goes straight to that of the test, which leaves standard output
    // to the lines that confirmed() reads.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--aggiungi"), file, QString::number(count), prefix,
                 readings ? QStringLiteral("1") : QStringLiteral("0")});
}

// Every (counter, owner) in the archive.
std::map<qint64, QString> records(const QString &file)
{
    std::map<qint64, QString> out;
    Peek peek(file);
    QSqlQuery q(peek.db());
    // A query that fails leaves the map empty, which then differs from any set of confirmed
    // records.
    q.exec(QStringLiteral("SELECT contatore, Proprietario FROM Provasta ORDER BY contatore"));
    while (q.next())
        out[q.value(0).toLongLong()] = q.value(1).toString();
    return out;
}

} // namespace

class TestServerArchive : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void fourProgramsAddAThousandRecords();
    void programKilledInTheMiddleOfAWrite();
    void passwordSources_data();
    void passwordSources();
    void typedPasswordKeptOnlyInMemory();
    void toolNeverAsks_data();
    void toolNeverAsks();
    void userWhoMayOnlyRead();
    void brokenConnectionIsMadeAgain_data();
    void brokenConnectionIsMadeAgain();
    void newArchiveOnAnEmptyDatabase();
    void officeRoleOwnsTheTables();
    void countersWrittenByAnotherToolAreSteppedOver();
    void databasesTheProgramRefuses_data();
    void databasesTheProgramRefuses();
    void printingPicksTheSameRecords_data();
    void printingPicksTheSameRecords();

private:
    // Names a file in the folder of the current row; it does not create it.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // A new archive made by "nuovo" on the server, with records; its connection file.
    QString archive(const QString &name, const QList<ArchiveFile::Record> &records = {});
    // The connection file of the same database for another user.
    QString asUser(const QString &file, const QString &user);
    // libpq's password file: one line for user with password; none when password is empty.
    void usePasswordFile(const QString &user, const QString &password);

    archivetest::ServerArchives m_servers;
    // Replaced by init(), so connection files and the password file do not pass from one row to
    // the next, while the server goes on.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// QTest runs this once, before the first init(). Roles belong to the whole server and not to one
// database, so making them again for each row would fail.
void TestServerArchive::initTestCase()
{
    QCOMPARE(m_servers.start(), QString());
    // The role may log in but has no rights on any table yet; each test grants what it needs in
    // its own database.
    QCOMPARE(m_servers.asServerUser(
                 QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(kRossi, kRossiPassword)),
             QString());
    QCOMPARE(
        m_servers.asServerUser(
            QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(kReader, kReaderPassword)),
        QString());
}

void TestServerArchive::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Without a password no file is written, but PGPASSFILE still points into the new folder, so a
    // password of the row before is not found.
    usePasswordFile(QString(), QString());
}

QString TestServerArchive::archive(const QString &name, const QList<ArchiveFile::Record> &records)
{
    const QString file = path(name + QStringLiteral(".archivio"));
    // Writes the connection file as well as preparing the database, so it has to come before
    // makeArchive(), which opens the archive through that file.
    QString problem = m_servers.emptyDatabase(file);
    if (problem.isEmpty())
        problem = archivetest::makeArchive(file, records);
    // QVERIFY works only in functions that return nothing, so a failure is printed as a warning
    // here and the path is returned all the same; the caller's next check on the archive then
    // fails.
    if (!problem.isEmpty())
        qWarning("%s", qPrintable(problem));
    return file;
}

QString TestServerArchive::asUser(const QString &file, const QString &user)
{
    ServerAddress address;
    ConnectionFile::read(file, address);
    // Server, port and database stay the same. No password is involved: that comes from the
    // password file or from the dialogs.
    address.user = user;
    // For password.archivio and the user rossi this is password-rossi.archivio, beside the first
    // file, so a test can use both users at once.
    const QString other = path(QFileInfo(file).completeBaseName() + QLatin1Char('-') + user +
                               QStringLiteral(".archivio"));
    archivetest::ServerArchives::writeConnectionFile(other, address);
    return other;
}

void TestServerArchive::usePasswordFile(const QString &user, const QString &password)
{
    // Never the password file of whoever runs the tests.
    const QString file = m_dir->filePath(QStringLiteral("pgpass"));
    // Removed first, so that a call with an empty password really leaves no file.
    QFile::remove(file);
    if (!password.isEmpty()) {
        QFile pgpass(file);
        pgpass.open(QIODevice::WriteOnly);
        // For a socket folder that is not libpq's own, the host is the folder itself.
        pgpass.write(QStringLiteral("%1:%2:*:%3:%4\n")
                         .arg(m_servers.server().socketFolder())
                         .arg(m_servers.server().port())
                         .arg(user, password)
                         .toUtf8());
        pgpass.close();
        // libpq ignores a password file that its group or others can read, so without this the
        // password would not be used at all.
        pgpass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // Set even when there is no file, since libpq would otherwise turn to the one in the home
    // folder. Processes started later, such as the tool, inherit it.
    qputenv("PGPASSFILE", QFile::encodeName(file));
}

void TestServerArchive::fourProgramsAddAThousandRecords()
{
    const QString file = archive(QStringLiteral("studio"));
    QElapsedTimer clock;
    clock.start();
    // A QProcess can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QProcess>> programs;
    // All four are started before the first is waited for; waiting inside this loop would run them
    // one after another.
    for (int p = 1; p <= 4; ++p) {
        programs.push_back(std::make_unique<QProcess>());
        startAdding(*programs.back(), file, 250, QStringLiteral("p%1").arg(p), false);
    }
    std::map<qint64, QString> all;
    QList<QList<qint64>> byProgram;
    for (auto &program : programs) {
        QVERIFY(program->waitForFinished(240000));
        const QByteArray output = program->readAllStandardOutput();
        // The last 500 bytes are shown on failure, where a line beginning with "errore" would
        // stand.
        QVERIFY2(program->exitStatus() == QProcess::NormalExit && program->exitCode() == 0,
                 output.right(500).constData());
        const std::map<qint64, QString> mine = confirmed(output);
        // The map is keyed by counter, so a program that was given one counter twice would come
        // out with fewer than 250.
        QCOMPARE(mine.size(), size_t(250));
        QList<qint64> counters;
        for (const auto &[counter, owner] : mine) {
            // emplace() does not overwrite: its second value is false when another program already
            // confirmed that counter.
            QVERIFY2(all.emplace(counter, owner).second, "two programs were given one counter");
            counters << counter;
        }
        byProgram << counters;
    }
    // Every confirmed record is there with its owner, and nothing else.
    QCOMPARE(all.size(), size_t(1000));
    // Equality works both ways: a confirmed record that is missing fails it, and so does a stored
    // record that nobody confirmed.
    QCOMPARE(records(file), all);
    QCOMPARE(
        Peek(file).scalar(QStringLiteral("SELECT COUNT(DISTINCT contatore) FROM Provasta")).toInt(),
        1000);
    // How far the four ran at the same time: the counters of each are interleaved with the
    // others' (a program that ran alone would hold one block of 250).
    int blocks = 0;
    // Counts the gaps in each ascending list: 1, 2, 5, 6, 9 has two, after 2 and after 6. How the
    // programs are scheduled decides the number, so it is printed and not checked.
    for (const QList<qint64> &counters : std::as_const(byProgram))
        for (qsizetype i = 1; i < counters.size(); ++i)
            blocks += counters[i] != counters[i - 1] + 1;
    qInfo("4 programs x 250 records in %lld ms; a program's counters broken %d times by the "
          "others'",
          clock.elapsed(), blocks);
}

void TestServerArchive::programKilledInTheMiddleOfAWrite()
{
    const QString file = archive(QStringLiteral("interrotto"));
    QProcess program;
    // Far more records than can be needed, so that the program is still writing once five are
    // confirmed. They carry readings, since the lock below is on the readings table.
    startAdding(program, file, 1000, QStringLiteral("k"), true);
    QByteArray output;
    // Each attempt appends what has arrived since the last, because reading takes it out of the
    // process. The comma makes the comparison the value that is tested.
    QTRY_VERIFY_WITH_TIMEOUT(
        (output += program.readAllStandardOutput(), confirmed(output).size() >= 5), 60000);
    // The next write stops in the middle: its record is in, its readings wait for a lock.
    Peek locker(file);
    QVERIFY(locker.exec(QStringLiteral("BEGIN")));
    // ACCESS EXCLUSIVE conflicts with every other table lock, even that of an INSERT. It is held
    // until the transaction ends, hence the BEGIN before it.
    QVERIFY(locker.exec(QStringLiteral("LOCK TABLE ProvastaLetture IN ACCESS EXCLUSIVE MODE")));
    // A connection of its own: inside the open transaction of locker the server may go on showing
    // the same picture of its activity, and the waiting writer might not appear.
    Peek watcher(file);
    // Limited to this database, so that a wait elsewhere on the server is not taken for the
    // writer's.
    const QString waiting = QStringLiteral(
        "SELECT pid FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND datname = "
        "current_database()");
    QTRY_VERIFY_WITH_TIMEOUT(watcher.scalar(waiting).toLongLong() > 0, 30000);
    // The number of the server process working for the program, not that of the program. It is
    // kept to find out later when the server has let go.
    const qint64 writer = watcher.scalar(waiting).toLongLong();
    output += program.readAllStandardOutput();
    // Sends SIGKILL, so the program gets no chance to finish or undo its write.
    program.kill();
    QVERIFY(program.waitForFinished(30000));
    output += program.readAllStandardOutput();
    // Comes after the program's death on purpose: giving up the lock earlier would let the write
    // go through and be confirmed.
    QVERIFY(locker.exec(QStringLiteral("ROLLBACK")));

    const std::map<qint64, QString> kept = confirmed(output);
    qint64 inFlight = -1;
    // The last match stays: "scrivo " is seven characters long, so "scrivo 9" gives 9. This is the
    // record that was announced and stopped.
    for (const QByteArray &line : output.split('\n'))
        if (line.startsWith("scrivo "))
            inFlight = line.mid(7).toLongLong();
    QVERIFY(inFlight > 0);
    // Shows that the program really died between the announcement and the confirmation; otherwise
    // the checks below would prove nothing about an interrupted write.
    QVERIFY(!kept.count(inFlight));
    // The server lets the dead program's transaction go once it finds the program gone.
    const QString alive =
        QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = %1").arg(writer);
    // Once that server process has gone, its transaction is settled, and what is read from here on
    // cannot change any more.
    QTRY_COMPARE_WITH_TIMEOUT(watcher.scalar(alive).toInt(), 0, 30000);
    // The record in flight was already inserted when the program died, so its absence shows that
    // record and readings belong to one transaction.
    QCOMPARE(records(file), kept);
    QCOMPARE(Peek(file).readingsRows(inFlight), 0);
    // The first confirmed record sets the measure. It exists, since at least five were confirmed,
    // and the same readings were saved with each, so the number of rows has to be equal.
    const int perRecord = Peek(file).readingsRows(kept.begin()->first);
    QVERIFY(perRecord > 0);
    for (const auto &[counter, owner] : kept) {
        QCOMPARE(Peek(file).readingsRows(counter), perRecord);
        // Counting rows would not notice wrong values, so the readings are read back and compared
        // whole.
        ReadingsArchive::RecordReadings read;
        QVERIFY(ReadingsArchive::read(file, counter, read).ok());
        QCOMPARE(read.readings, ExampleJobs::firstReadings());
    }
    qInfo("killed while writing record %lld: the %zu records confirmed before are all there",
          inFlight, kept.size());
}

void TestServerArchive::passwordSources_data()
{
    // What libpq's password file holds for rossi (empty: no file), what the user types when
    // asked (an empty answer cancels), and what comes of it.
    QTest::addColumn<QString>("inFile");
    // Each entry answers one prompt, in order.
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QStringList>("prompts"); // how each prompt begins
    const QString asked = QStringLiteral("Password dell'utente \"rossi\" per il database");
    const QString again = QStringLiteral("La password non è stata accettata.");
    QTest::newRow("password file") << kRossiPassword << QStringList() << true << QStringList();
    // The password in the file is tried before anyone is asked. That is why the first prompt
    // already says that the password was not accepted.
    QTest::newRow("password file outdated: typed")
        << QStringLiteral("vecchia") << QStringList{kRossiPassword} << true << QStringList{again};
    QTest::newRow("no password file: typed")
        << QString() << QStringList{kRossiPassword} << true << QStringList{asked};
    QTest::newRow("typed wrong, then right")
        << QString() << QStringList{QStringLiteral("sbagliata"), kRossiPassword} << true
        << QStringList{asked, again};
    // The list holds one empty answer, which is different from an empty list: a question is
    // expected here, and it is cancelled.
    QTest::newRow("cancelled") << QString() << QStringList{QString()} << false
                               << QStringList{asked};
}

void TestServerArchive::passwordSources()
{
    QFETCH(QString, inFile);
    QFETCH(QStringList, typed);
    QFETCH(bool, opens);
    QFETCH(QStringList, prompts);
    // The archive is made by the server's user first, so that rossi does not own the tables and
    // depends on the rights granted below.
    const QString file =
        asUser(archive(QStringLiteral("password"), {record(QStringLiteral("Primo"))}), kRossi);
    ServerAddress address;
    QVERIFY(ConnectionFile::read(file, address).ok());
    // ON ALL TABLES covers the tables that exist at that moment, so the archive has to be complete
    // before this runs. The statement goes to the archive's own database, whose name comes from
    // the connection file.
    QCOMPARE(m_servers.asServerUser(
                 QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA "
                                "public TO rossi; GRANT USAGE ON ALL SEQUENCES IN SCHEMA public "
                                "TO rossi"),
                 address.database),
             QString());
    usePasswordFile(kRossi, inFile);
    ScriptedDialogs dialogs;
    // An empty text becomes nullopt, the answer of a user who cancels. An empty password typed by
    // the user therefore cannot be expressed in the table.
    for (const QString &answer : typed)
        dialogs.passwordAnswers.enqueue(answer.isEmpty() ? std::nullopt
                                                         : std::optional<QString>(answer));
    Fixture f(file, &dialogs);
    QCOMPARE(f.binding.open(), opens);
    // The number has to match exactly, so a question asked once too often fails as well.
    QCOMPARE(dialogs.passwordCalls.size(), prompts.size());
    for (qsizetype i = 0; i < prompts.size(); ++i) {
        QVERIFY2(dialogs.passwordCalls[i].prompt.startsWith(prompts[i]),
                 qPrintable(dialogs.passwordCalls[i].prompt));
        QCOMPARE(dialogs.passwordCalls[i].title, QStringLiteral("Password dell'archivio"));
    }
    if (opens) {
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
        QCOMPARE(f.text(QStringLiteral("Proprietario")), QStringLiteral("Primo"));
        // Checks that the rights were recognised: the same binding is read-only for a user with
        // SELECT alone, as in userWhoMayOnlyRead().
        QVERIFY(!f.binding.isReadOnly());
    } else {
        // Cancelling gives one message and no further question.
        QCOMPARE(f.errors.size(), 1);
        QVERIFY2(f.errors[0].contains(QStringLiteral("la password dell'utente \"rossi\" non è "
                                                     "stata data")),
                 qPrintable(f.errors[0]));
    }
}

void TestServerArchive::typedPasswordKeptOnlyInMemory()
{
    const QString owner = archive(QStringLiteral("memoria"), {record(QStringLiteral("Primo"))});
    ServerAddress address;
    QVERIFY(ConnectionFile::read(owner, address).ok());
    QCOMPARE(m_servers.asServerUser(
                 QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA "
                                "public TO rossi; GRANT USAGE ON ALL SEQUENCES IN SCHEMA public "
                                "TO rossi"),
                 address.database),
             QString());
    const QString file = asUser(owner, kRossi);
    // Taken after asUser() has written its file, so that this file belongs to the state before,
    // and before the password is typed.
    const QByteArray fileBefore = archivetest::bytes(file);
    const QStringList folderBefore = QDir(m_dir->path()).entryList(QDir::Files);
    ScriptedDialogs dialogs;
    // One answer is queued for the whole test. A second question finds none, and the opening that
    // asked it fails.
    dialogs.passwordAnswers.enqueue(kRossiPassword);
    ArchiveSession session;
    SelectionFormula first;
    // Counter 1 is the single record of the archive, so one printed record is the full result.
    QVERIFY(SelectionFormula::parse(QStringLiteral("{contatore}= 1"), first).ok());
    QList<ArchiveRecord> printed;
    {
        // The inner block ends both windows while the session object lives on. The checks after it
        // thus show that the password goes with the last window and does not stay in the session.
        Fixture window(file, &dialogs, &session);
        QVERIFY(window.binding.open());
        // Printing reads through a connection of its own, with the password given.
        const Esito esito = ArchiveReader::read(file, first, printed);
        QVERIFY2(esito.ok(), qPrintable(esito.errore));
        QCOMPARE(printed.size(), 1);
        // The next window of the same program is not asked again.
        Fixture again(file, &dialogs, &session);
        QVERIFY(again.binding.open());
        // One question for two windows and one printing.
        QCOMPARE(dialogs.passwordCalls.size(), 1);
    }
    // Nothing holds it once the windows are gone: printing now finds none, and another program
    // (another session) asks again.
    const Esito without = ArchiveReader::read(file, first, printed);
    // The reader has no dialogs to ask with, so it fails and names the file where a password can
    // be written.
    QVERIFY(!without.ok());
    QVERIFY2(without.errore.contains(QStringLiteral("~/.pgpass")), qPrintable(without.errore));
    Fixture other(file, &dialogs, nullptr);
    QVERIFY(!other.binding.open());
    // The question was asked again, which means that the first answer was not remembered anywhere
    // this binding could find it.
    QCOMPARE(dialogs.passwordCalls.size(), 2);
    // It was never written anywhere.
    QCOMPARE(archivetest::bytes(file), fileBefore);
    // No file was added either, such as a password file.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), folderBefore);
}

void TestServerArchive::toolNeverAsks_data()
{
    QTest::addColumn<QString>("inFile");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");
    // The tool's exit status and a piece of its output: with the password it reports a result,
    // without it it ends with status 1 and a message instead of a prompt.
    QTest::newRow("password file") << kRossiPassword << 0 << "esito\t";
    QTest::newRow("none: told where to write it")
        << QString() << 1
        << "il server chiede la password dell'utente \"rossi\"; la si scrive nel file delle "
           "password ~/.pgpass";
}

void TestServerArchive::toolNeverAsks()
{
    QFETCH(QString, inFile);
    QFETCH(int, status);
    QFETCH(QString, said);
    const QString owner = path(QStringLiteral("esempio.archivio"));
    QString database;
    QCOMPARE(m_servers.emptyDatabase(owner, &database), QString());
    const QString tool = ToolRun::toolPath();
    const QString example = path(QStringLiteral("esempio.mdb"));
    // The order matters: the first call makes esempio.mdb, and the second copies it into the empty
    // database on the server.
    for (const QStringList &args : {QStringList{QStringLiteral("esempio"), example},
                                    QStringList{QStringLiteral("copia"), example, owner}}) {
        QProcess made;
        made.start(tool, args);
        QVERIFY(made.waitForFinished(60000));
        QVERIFY2(made.exitCode() == 0, made.readAllStandardError().constData());
    }
    // Reading rights are enough for "verifica". They come after the copy because the tables have
    // to exist.
    QCOMPARE(m_servers.asServerUser(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public "
                                                   "TO rossi"),
                                    database),
             QString());
    usePasswordFile(kRossi, inFile);
    QProcess run;
    // The connection file is rossi's, so the tool needs a password here; 1 is the counter of the
    // record to verify.
    run.start(tool, {QStringLiteral("verifica"), asUser(owner, kRossi), QStringLiteral("1")});
    QVERIFY(run.waitForFinished(30000)); // nothing waits for an answer on its input
    // Both streams are joined, since the row with a result and the row with an error are checked
    // by the same line.
    const QString out = QString::fromUtf8(run.readAllStandardOutput() + run.readAllStandardError());
    QCOMPARE(run.exitCode(), status);
    QVERIFY2(out.contains(said), qPrintable(out));
}

void TestServerArchive::userWhoMayOnlyRead()
{
    const QString owner = archive(QStringLiteral("lettura"), {record(QStringLiteral("Primo"))});
    ServerAddress address;
    QVERIFY(ConnectionFile::read(owner, address).ok());
    QCOMPARE(m_servers.asServerUser(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public "
                                                   "TO lettore"),
                                    address.database),
             QString());
    usePasswordFile(kReader, kReaderPassword);
    // Read through the owner's connection, so that the comparison at the end does not depend on
    // the restricted user.
    const QStringList before = Peek(owner).rows();
    Fixture f(asUser(owner, kReader));
    QVERIFY(f.binding.open());
    QVERIFY(f.binding.isReadOnly());
    QCOMPARE(f.text(QStringLiteral("Proprietario")), QStringLiteral("Primo"));
    f.setText(QStringLiteral("Provincia"), QStringLiteral("BO"));
    // Changing the record and beginning a new one are both refused, and the next lines check that
    // each error gives the missing right as the reason.
    QVERIFY(!f.binding.update());
    QVERIFY(!f.binding.addNew());
    // The loop below would pass on an empty list, so there has to be at least one error.
    QVERIFY(!f.errors.isEmpty());
    for (const QString &error : std::as_const(f.errors))
        QVERIFY2(error.contains(QStringLiteral("l'utente può solo leggere")), qPrintable(error));
    QCOMPARE(Peek(owner).rows(), before);
}

void TestServerArchive::brokenConnectionIsMadeAgain_data()
{
    QTest::addColumn<bool>("killed"); // the server process is killed, else the server ends it
    QTest::newRow("ended by the server") << false;
    QTest::newRow("server process killed") << true;
}

void TestServerArchive::brokenConnectionIsMadeAgain()
{
    QFETCH(bool, killed);
    const QString file = archive(QStringLiteral("rotto"), {record(QStringLiteral("Primo"))});
    Fixture f(file);
    QVERIFY(f.binding.open());
    // Leaves a new record typed in but not saved, the state in which a lost connection could cost
    // the user some work.
    QVERIFY(f.binding.addNew());
    f.setText(QStringLiteral("Proprietario"), QStringLiteral("In sospeso"));
    // The application name tells the program's connection from others to the same database.
    const QString pids = QStringLiteral("SELECT pid FROM pg_stat_activity WHERE application_name "
                                        "= 'provasta' AND datname = current_database()");
    {
        // The block closes this connection before the binding is used again. The later checks open
        // new ones, which they need after a kill: PostgreSQL then ends its other sessions too and
        // recovers before it accepts new ones.
        Peek peek(file);
        QSqlQuery q(peek.db());
        QVERIFY(q.exec(pids) && q.next());
        const qint64 pid = q.value(0).toLongLong();
        q.finish();
        // pg_terminate_backend() ends the one session in an orderly way; a killed server process
        // is a crash for the whole server. The program has to cope with both.
        if (killed)
            QCOMPARE(m_servers.server().killServerProcess(pid), QString());
        else
            QVERIFY(peek.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid)));
    }
    // The write that meets the broken connection is not confirmed; the record stays pending.
    QVERIFY(!f.binding.update());
    QCOMPARE(f.errors.size(), 1);
    QVERIFY2(f.errors[0].contains(QStringLiteral("si è interrotto")), qPrintable(f.errors[0]));
    QVERIFY(f.binding.isOpen());
    // The record is still new and unsaved, so the user can simply save once more without typing it
    // again.
    QVERIFY(f.binding.isNewRecord());
    // The next one connects again.
    QVERIFY(f.binding.update());
    // Exactly two records: the write that failed left nothing behind, and the repeated one did not
    // add the record twice.
    QCOMPARE(Peek(file).counters(), (QList<qint64>{1, 2}));
    QCOMPARE(Peek(file).value(2, QStringLiteral("Proprietario")).toString(),
             QStringLiteral("In sospeso"));
    QVERIFY(f.binding.moveFirst());
    QCOMPARE(f.text(QStringLiteral("Proprietario")), QStringLiteral("Primo"));
    // Still the one error from the broken write, so connecting again raised no further message.
    QCOMPARE(f.errors.size(), 1);
}

void TestServerArchive::newArchiveOnAnEmptyDatabase()
{
    const QString file = path(QStringLiteral("nuovo.archivio"));
    QCOMPARE(m_servers.emptyDatabase(file), QString());
    QVERIFY(ReadingsArchive::create(file).ok());
    Peek peek(file);
    // Names in lower case, so that they are written in any case without quotes, as in a file.
    QSqlQuery q(peek.db());
    QVERIFY(q.exec(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                  "table_schema = 'public' ORDER BY 1")));
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    // Compared as a whole list, so an additional table would fail too. The query sorts the names,
    // and they are listed here in that order.
    QCOMPARE(tables, (QStringList{"provasta", "provastacomparatori", "provastaletture",
                                  "provastarighe", "provastaverifica"}));
    // PostgreSQL turns names without quotes into lower case: Provasta, PROVASTA and provasta are
    // one table, and DirLav finds the column dirlav. With tables made under quoted mixed-case
    // names these statements would fail.
    QVERIFY(peek.exec(QStringLiteral("INSERT INTO Provasta (Proprietario, DirLav) VALUES "
                                     "('Rossi', 'Bianchi')")));
    QCOMPARE(peek.scalar(QStringLiteral("SELECT DirLav FROM PROVASTA WHERE Contatore = 1")),
             QVariant(QStringLiteral("Bianchi")));
    // The counter: the server's, given BY DEFAULT so that a copy keeps its counters.
    QCOMPARE(peek.scalar(QStringLiteral("SELECT identity_generation FROM "
                                        "information_schema.columns WHERE table_name = "
                                        "'provasta' AND column_name = 'contatore'"))
                 .toString(),
             QStringLiteral("BY DEFAULT"));
    // The column holds text although it is compared as a number when printing: values are kept as
    // typed, with their leading blank, as in " 500".
    QCOMPARE(peek.scalar(QStringLiteral("SELECT data_type FROM information_schema.columns WHERE "
                                        "table_name = 'provasta' AND column_name = 'luce'"))
                 .toString(),
             QStringLiteral("text"));
    // A database that holds anything is never used for a new archive.
    const Esito again = ReadingsArchive::create(file);
    QVERIFY(!again.ok());
    QVERIFY2(again.errore.contains(QStringLiteral("non è vuoto (contiene provasta, "
                                                  "provastacomparatori")),
             qPrintable(again.errore));
    // The record inserted above is still the only one, so the refused attempt changed nothing.
    QCOMPARE(Peek(file).counters(), QList<qint64>{1});
}

void TestServerArchive::officeRoleOwnsTheTables()
{
    // As the README sets up an office: a role of the office owns the database, each engineer
    // belongs to it; whoever makes the archive, every member may use it.
    for (const QString &statement :
         {QStringLiteral("CREATE ROLE studio NOLOGIN"),
          QStringLiteral("CREATE ROLE verdi LOGIN PASSWORD 'v' IN ROLE studio"),
          QStringLiteral("CREATE ROLE neri LOGIN PASSWORD 'n' IN ROLE studio")})
        QCOMPARE(m_servers.asServerUser(statement), QString());
    // From here on the archive is made as verdi and used as neri, to show that it does not matter
    // which member made it.
    const QString made = path(QStringLiteral("ufficio.archivio"));
    QString database;
    QCOMPARE(m_servers.emptyDatabase(made, &database, QStringLiteral("verdi")), QString());
    // Ownership moves to the role before the archive is created, because create() is expected to
    // hand the tables to the owner of the database.
    QCOMPARE(
        m_servers.asServerUser(QStringLiteral("ALTER DATABASE %1 OWNER TO studio").arg(database)),
        QString());
    // Written by hand because usePasswordFile() holds one user and this test needs two. The path
    // is the one that init() has already put into PGPASSFILE.
    QFile pgpass(path(QStringLiteral("pgpass")));
    QVERIFY(pgpass.open(QIODevice::WriteOnly));
    pgpass.write(QStringLiteral("%1:*:*:verdi:v\n%1:*:*:neri:n\n")
                     .arg(m_servers.server().socketFolder())
                     .toUtf8());
    pgpass.close();
    pgpass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const Esito created = ReadingsArchive::create(made);
    QVERIFY2(created.ok(), qPrintable(created.errore));
    // Joins the different owners of the tables: "studio" when they all agree, and something like
    // "studio,verdi" when a single table stayed with the member who made it.
    QCOMPARE(Peek(made)
                 .scalar(QStringLiteral("SELECT string_agg(DISTINCT tableowner, ',') FROM "
                                        "pg_tables WHERE schemaname = 'public'"))
                 .toString(),
             QStringLiteral("studio"));
    Fixture other(asUser(made, QStringLiteral("neri")));
    QVERIFY(other.binding.open());
    // No GRANT was given to neri; the right to write comes from belonging to the role that owns
    // the tables.
    QVERIFY(!other.binding.isReadOnly());
    QVERIFY(other.binding.addNew());
    other.setText(QStringLiteral("Proprietario"), QStringLiteral("Di Neri"));
    QVERIFY(other.binding.update());
    QVERIFY2(other.errors.isEmpty(), qPrintable(other.errors.join('\n')));

    // Made before the test load, the later cycles' limit, the hold and the temperature span
    // were stored: a member who did not make the archive saves the first readings since, and
    // the table gets its columns, still the office's.
    for (const char *column :
         {"carico_di_prova", "limite_residuo_cicli", "durata_minima", "escursione_temperatura"})
        QCOMPARE(m_servers.asServerUser(
                     QStringLiteral("ALTER TABLE provastaverifica DROP COLUMN %1").arg(column),
                     database),
                 QString());
    const qint64 counter = other.binding.currentCounter();
    // Adding a column takes the rights of the table's owner, which neri has through the role. Had
    // the tables stayed with verdi, this write would fail.
    const Esito written = ReadingsArchive::write(asUser(made, QStringLiteral("neri")), counter,
                                                 ExampleJobs::firstReadings());
    QVERIFY2(written.ok(), qPrintable(written.errore));
    ReadingsArchive::RecordReadings read;
    // Read as the other member, so the readings and the columns just added are shown to be open to
    // both.
    QVERIFY(ReadingsArchive::read(asUser(made, QStringLiteral("verdi")), counter, read).ok());
    QCOMPARE(read.readings, ExampleJobs::firstReadings());
    // Four columns were dropped and have to be back beside the six that stayed, 6 + 4 = 10. One
    // that was not added again would give 9.
    QCOMPARE(Peek(made)
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE "
                                        "table_name = 'provastaverifica'"))
                 .toInt(),
             10);
}

void TestServerArchive::countersWrittenByAnotherToolAreSteppedOver()
{
    const QString file = archive(QStringLiteral("altri"), {record(QStringLiteral("Primo"))});
    // A counter given in the INSERT does not move the server's own numbering, which would still go
    // on from 2 after this.
    QVERIFY(Peek(file).exec(QStringLiteral("INSERT INTO Provasta (contatore, Proprietario) VALUES "
                                           "(40, 'Da un altro strumento')")));
    Fixture f(file);
    QVERIFY(f.binding.open());
    QVERIFY(f.binding.addNew());
    // One more than the highest counter in the table, 40, and not the next number of the server.
    QCOMPARE(f.binding.currentCounter(), 41);
    QVERIFY(f.binding.update());
    // The server's own numbering goes on from there too.
    QVERIFY(Peek(file).exec(QStringLiteral("INSERT INTO Provasta (Proprietario) VALUES ('Poi')")));
    // The last record got 42 from the server itself, so saving 41 also moved the server's
    // numbering past it. Otherwise the server would later give out numbers already in use.
    QCOMPARE(Peek(file).counters(), (QList<qint64>{1, 40, 41, 42}));
    QVERIFY(f.errors.isEmpty());
}

void TestServerArchive::databasesTheProgramRefuses_data()
{
    // Statements on a new database first; what opening it says.
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("database"); // another database name in the connection file
    QTest::addColumn<QString>("said");
    // The statement the program itself uses for the table, so that a row spoils one thing and
    // leaves the rest correct.
    const QString all = ServerArchive::createTableStatement();
    QTest::newRow("an empty database")
        << QStringList() << QString()
        << "non c'è la tabella Provasta: un archivio nuovo si crea con \"provasta-archivio "
           "nuovo\"";
    // The name exists but belongs to a view, so looking for the name alone would not be enough.
    QTest::newRow("a view of the name")
        << QStringList{QStringLiteral("CREATE VIEW provasta AS SELECT 1 AS contatore")} << QString()
        << "non c'è la tabella Provasta";
    QTest::newRow("a column missing")
        << QStringList{all, QStringLiteral("ALTER TABLE provasta DROP COLUMN provincia")}
        << QString() << "Nella tabella Provasta dell'archivio";
    // Cuts the identity and primary key out of the statement. It depends on this exact wording: if
    // the statement were written differently, nothing would be replaced and the database would
    // open.
    QTest::newRow("a counter that is not the server's")
        << QStringList{QString(all).replace(
               QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"), QString())}
        << QString()
        << "la colonna contatore della tabella Provasta non è un contatore del server con "
           "chiave primaria";
    // Said in Italian, without the server's English.
    QTest::newRow("no such database")
        << QStringList() << QStringLiteral("nessuno")
        << "Impossibile collegarsi all'archivio \"%1\": il server \"%2\" (porta %3) non ha il "
           "database \"nessuno\".";
}

void TestServerArchive::databasesTheProgramRefuses()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, database);
    QFETCH(QString, said);
    QString file = path(QStringLiteral("rifiutato.archivio"));
    QString made;
    // Also writes the connection file, which at this point names the database just made.
    QCOMPARE(m_servers.emptyDatabase(file, &made), QString());
    for (const QString &statement : statements)
        QCOMPARE(m_servers.asServerUser(statement, made), QString());
    // Writes the file again with a database that does not exist, so the refusal comes from
    // connecting and not from looking at the tables.
    if (!database.isEmpty())
        QVERIFY(archivetest::ServerArchives::writeConnectionFile(file, m_servers.address(database))
                    .isEmpty());
    // The file, the folder of the server's socket and the port are known only while the test runs,
    // so the table holds %1, %2 and %3 for them. The first call fills two at once and the second
    // the one that remains.
    if (said.contains(QLatin1String("%1")))
        said = said.arg(QDir::toNativeSeparators(file), m_servers.server().socketFolder())
                   .arg(m_servers.server().port());
    Fixture f(file);
    QVERIFY(!f.binding.open());
    QVERIFY(!f.binding.isOpen());
    // A single message, so the user is not told twice about one refusal.
    QCOMPARE(f.errors.size(), 1);
    QVERIFY2(f.errors[0].contains(said), qPrintable(f.errors[0]));
    // Expected in every row, also where the text in the table does not mention it: the message has
    // to tell which archive was refused.
    QVERIFY2(f.errors[0].contains(QDir::toNativeSeparators(file)), qPrintable(f.errors[0]));
}

void TestServerArchive::printingPicksTheSameRecords_data()
{
    // A formula, and the owners of the records it picks, on a file and on a server alike: a
    // number column is read as a file's engine reads it (its leading number, 0 when none).
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QStringList>("owners");
    QTest::newRow("the counter") << "{contatore}= 2" << QStringList{"Due"};
    // 5000000000 is above 4294967295, the largest value of 32 bits, so a counter cut down to an
    // int anywhere on the way would not be found.
    QTest::newRow("a counter above 32 bits") << "{contatore}= 5000000000" << QStringList{"Alto"};
    // Due holds the name with blanks after it, and the comparison has to ignore them.
    QTest::newRow("padded text") << "{Comune} = 'Bologna'" << QStringList{"Uno", "Due"};
    QTest::newRow("sign-column number") << "{luce}= 500" << QStringList{"Uno"};
    // The stored text is " ,5", with a decimal comma and no leading zero, while the formula writes
    // 0.5.
    QTest::newRow("a number with its comma") << "{tipsol}= 0.5" << QStringList{"Due"};
    QTest::newRow("a number followed by text") << "{luce}= 12" << QStringList{"Tre"};
    QTest::newRow("no number: 0, an empty text too") << "{carut}= 0" << QStringList{"Due", "Tre"};
    // Tre holds a blank in this column, which counts as 0. The other records have no value there,
    // and a missing value must not be taken for 0.
    QTest::newRow("no value is no number") << "{altsol}= 0" << QStringList{"Tre"};
    // The text " 1.2e3" is 1.2 x 1000 = 1200.
    QTest::newRow("an exponent") << "{distpar}= 1200" << QStringList{"Alto"};
    // Two quotes inside the text stand for one, so the owner looked for is x' OR '1'='1. Nobody is
    // called that, and the list stays empty; were it to reach the database as a condition, every
    // record would be picked.
    QTest::newRow("quote trick is only a text")
        << "{Proprietario} = 'x'' OR ''1''=''1'" << QStringList{};
}

void TestServerArchive::printingPicksTheSameRecords()
{
    QFETCH(QString, formula);
    QFETCH(QStringList, owners);
    // The keys are column numbers: 5 is Comune, 14 luce, 17 altsol and 22 tipsol. A column that is
    // not listed gets no value.
    const QList<ArchiveFile::Record> records{
        record(QStringLiteral("Uno"), {{5, QStringLiteral("Bologna")},
                                       {14, QStringLiteral(" 500")},
                                       {22, QStringLiteral(" 1")},
                                       {26, QStringLiteral(" 3")},
                                       {27, QStringLiteral(" 7")}}),
        record(QStringLiteral("Due"), {{5, QStringLiteral("Bologna                  ")},
                                       {14, QStringLiteral(" 420")},
                                       {22, QStringLiteral(" ,5")},
                                       {26, QStringLiteral("-")},
                                       {27, QStringLiteral("abc")}}),
        record(QStringLiteral("Tre"), {{14, QStringLiteral("12abc")},
                                       {17, QStringLiteral(" ")},
                                       {26, QStringLiteral(" 0")},
                                       {27, QStringLiteral(" ")}}),
    };
    const QString file = path(QStringLiteral("stampa.mdb"));
    // The same records go into a file and into a server database, so a difference in the result
    // comes from the engine and not from the data.
    QCOMPARE(archivetest::makeArchive(file, records), QString());
    const QString server = archive(QStringLiteral("stampa"), records);
    // Inserted with SQL because its counter is chosen here and not given out by the archive.
    const QString high = QStringLiteral("INSERT INTO Provasta (contatore, Proprietario, distpar, "
                                        "carmat, carut) VALUES (5000000000, 'Alto', ' 1.2e3', "
                                        "'1', '2')");
    for (const QString &archive : {file, server}) {
        QVERIFY(Peek(archive).exec(high));
        SelectionFormula parsed;
        QVERIFY(SelectionFormula::parse(formula, parsed).ok());
        QList<ArchiveRecord> picked;
        const Esito esito = ArchiveReader::read(archive, parsed, picked);
        QVERIFY2(esito.ok(), qPrintable(esito.errore));
        QStringList found;
        for (const ArchiveRecord &r : std::as_const(picked))
            found << r.value(QStringLiteral("Proprietario"));
        // The order counts as well, so {"Uno", "Due"} also asks for the records as they follow by
        // counter. QVERIFY2 is used to name the archive that differs, which a plain comparison
        // would not do.
        QVERIFY2(found == owners, qPrintable(archive + QStringLiteral(": ") + found.join(',')));
    }
}

int main(int argc, char *argv[])
{
    // A full QApplication in both roles: the child process makes line edits for the binding as
    // well.
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Looked at before QTest, which would reject an option it does not know. Removing the
    // program's name and the option leaves the four arguments that addRecords() expects.
    if (args.size() >= 2 && args[1] == QLatin1String("--aggiungi"))
        return addRecords(args.mid(2));
    TestServerArchive test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_serverarchive.moc"
