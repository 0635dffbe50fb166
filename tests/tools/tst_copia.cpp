// provasta-archivio copia as a user runs it, between archive files and a real PostgreSQL 15
// server: the example archive from a file to the server and back, identical column by column,
// records and readings; counters kept, and going on after the highest; destinations refused;
// a copy that fails leaving nothing behind. And the progress line the command shows on a
// terminal.

#include "ArchiveTestFiles.h"
#include "Progress.h"
#include "ServerArchives.h"
#include "ToolRun.h"
#include "archive/RecordBinding.h"
#include "core/ExampleJobs.h"
#include "storage/ArchiveCopy.h"
#include "storage/ReadingsArchive.h"
#include "storage/ReadingsSchema.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using archivetest::Peek;
using archivetest::record;

namespace {

// Every table of the archive, every row, every column as text ("-" for no value), in key
// order: what "identical column by column" compares. The names are the program's, whatever
// case the kind of archive keeps them in.
QStringList everything(const QString &file)
{
    // One Peek serves the whole dump: the dialect comes from its open database, so the same loop
    // reads a file or a server.
    Peek peek(file);
    const ArchiveDialect dialect = ArchiveDialect::of(peek.db());
    QStringList out = peek.rows();
    for (const ReadingsSchema::TableDef &table : ReadingsSchema::tables()) {
        QSqlQuery q(peek.db());
        // A table that cannot be read adds a line with its error instead of being passed over, so
        // a check that expects an empty list fails on it.
        if (!q.exec(ReadingsSchema::selectAllStatement(table, dialect))) {
            out << table.name + QStringLiteral(": ") + q.lastError().text();
            continue;
        }
        while (q.next()) {
            QStringList row{table.name};
            // An empty text stays empty between the bars, so it does not compare equal to a
            // missing value: a table T with 1, NULL and '' gives "T|1|-|".
            for (int c = 0; c < table.columns.size(); ++c)
                row << (q.value(c).isNull() ? QStringLiteral("-") : q.value(c).toString());
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}

// The next counter the archive gives, as SALVA meets it.
qint64 nextCounter(const QString &file)
{
    // The binding works on widgets, so a bare parent and one box for contatore take the place of
    // the archive's window. The parent is declared first and so destroyed last: the box on the
    // stack has left it by then, and it does not delete it a second time.
    QWidget parent;
    QLineEdit counter(&parent);
    RecordBinding binding(nullptr, &parent);
    binding.bindBox(&counter, *ArchiveColumns::byName(QStringLiteral("contatore")));
    binding.setDatabaseName(file);
    // -1 is no counter an archive gives, so an archive that does not open or refuses a new record
    // fails the caller's comparison.
    if (!binding.open() || !binding.addNew())
        return -1;
    // Read before remove(), which discards the new record the counter belongs to.
    const qint64 next = binding.currentCounter();
    binding.remove(); // never written
    return next;
}

} // namespace

// One server serves the whole run, while each test, and each row of a table, gets its own
// temporary folder. Qt Test calls a slot's _data function first and then the slot once per row.
// The tests of the command start the tool as a process; serverGoneAway calls ArchiveCopy directly,
// to stop the server at a chosen stage, and progressOnATerminal drives Progress with a clock of
// its own.
class TestCopia : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void exampleThereAndBack();
    void countersKeptAndGoneOn_data();
    void countersKeptAndGoneOn();
    void olderArchiveCopied_data();
    void olderArchiveCopied();
    void destinationsRefused_data();
    void destinationsRefused();
    void failedCopyLeavesNothing_data();
    void failedCopyLeavesNothing();
    void copyThatDiffersLeavesNothing();
    void rowsTheDestinationRefuses_data();
    void rowsTheDestinationRefuses();
    void serverGoneAway_data();
    void serverGoneAway();
    void progressOnATerminal_data();
    void progressOnATerminal();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // A connection file for a new, empty database on the server.
    QString emptyServer(const QString &name);
    // Where an archive of that kind goes: for "server" a new empty database is made and its
    // connection file returned; for another value just a path ending in .mdb, with nothing created
    // there.
    QString place(const QString &backend, const QString &name);

    // Started once in initTestCase; serverGoneAway stops it in mid copy and must start it again
    // for what follows.
    archivetest::ServerArchives m_servers;
    // Holds the archives, connection files and documents of the current row.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCopia::initTestCase()
{
    // start() returns the problem as text, so comparing with an empty string prints it on failure.
    // When initTestCase fails, Qt Test does not go on to the test functions.
    QCOMPARE(m_servers.start(), QString());
}

void TestCopia::init()
{
    // Qt Test calls this before each row too. Replacing the pointer deletes the previous folder
    // with its contents, so tests can use the same file names again.
    m_dir = std::make_unique<QTemporaryDir>();
}

QString TestCopia::emptyServer(const QString &name)
{
    const QString file = path(name + QStringLiteral(".archivio"));
    // The path is returned even when the database could not be made: QCOMPARE and QVERIFY leave a
    // function with a bare return, which one giving a QString cannot do. The warning puts the
    // cause in the log, ahead of the failure the caller meets.
    const QString problem = m_servers.emptyDatabase(file);
    if (!problem.isEmpty())
        qWarning("%s", qPrintable(problem));
    return file;
}

QString TestCopia::place(const QString &backend, const QString &name)
{
    return backend == QLatin1String("server") ? emptyServer(name)
                                              : path(name + QStringLiteral(".mdb"));
}

// Three runs in a chain, esempio, copia to the server and copia back to a file, each working on
// what the one before wrote. A value lost on either leg therefore still shows in the last dump.
void TestCopia::exampleThereAndBack()
{
    const QString example = path(QStringLiteral("esempio.mdb"));
    const QString server = emptyServer(QStringLiteral("studio"));
    const QString back = path(QStringLiteral("ritorno.mdb"));
    QCOMPARE(ToolRun::run({QStringLiteral("esempio"), example}).status, 0);

    // To an empty database: the tables are made as "nuovo" makes them.
    ToolRun there = ToolRun::run({QStringLiteral("copia"), example, server});
    QVERIFY2(there.status == 0, qPrintable(there.err));
    // The whole text is compared, so the paths, the two counts and the result of the check are all
    // fixed here.
    QCOMPARE(there.out, QStringLiteral("Copiati 2 lavori (e 64 righe di letture) da \"%1\" a "
                                       "\"%2\"; riletti e confrontati: 2 uguali, 0 diversi.\n")
                            .arg(example, server));
    QCOMPARE(there.err, QString()); // no terminal: no progress either
    // To a file that does not exist: made as "nuovo" makes it.
    ToolRun again = ToolRun::run({QStringLiteral("copia"), server, back});
    QVERIFY2(again.status == 0, qPrintable(again.err));

    const QStringList original = everything(example);
    // Without this count three empty dumps would compare equal. The 2 records and 64 rows of
    // readings are the numbers the command has just printed.
    QCOMPARE(original.size(), 2 + 64);
    QCOMPARE(everything(server), original);
    QCOMPARE(everything(back), original);
    // Even the bytes SQLite keeps beside the rows (the sequence, the index) come back the same.
    QCOMPARE(Peek(back).scalar(QStringLiteral("SELECT seq FROM sqlite_sequence")),
             Peek(example).scalar(QStringLiteral("SELECT seq FROM sqlite_sequence")));

    // The same readings, checks and documents from either kind.
    const QString share = QStringLiteral(PROVASTA_SOURCE_DIR "/share");
    // The example is compared with a second run on itself, which shows that verifica repeats its
    // own output; the pass on the server then shows that the kind of archive makes no difference
    // to it.
    for (const QString &archive : {example, server}) {
        const ToolRun checks =
            ToolRun::run({QStringLiteral("verifica"), archive, QStringLiteral("1")});
        QCOMPARE(checks.status, 0);
        QCOMPARE(checks.out,
                 ToolRun::run({QStringLiteral("verifica"), example, QStringLiteral("1")}).out);
        // Run with share as its working folder, where the sources keep the templates. Both passes
        // write to the same r.pdf.
        const ToolRun printed =
            ToolRun::run({QStringLiteral("stampa"), archive, QStringLiteral("2"),
                          QStringLiteral("RelCol"), path(QStringLiteral("r.pdf"))},
                         share);
        QVERIFY2(printed.status == 0, qPrintable(printed.err));
    }
}

// The values are the kinds of archive that place() takes. olderArchiveCopied uses the same rows,
// so a pair added here runs there too.
void TestCopia::countersKeptAndGoneOn_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("file to server") << "file"
                                    << "server";
    QTest::newRow("server to file") << "server"
                                    << "file";
    QTest::newRow("file to file") << "file"
                                  << "file";
}

void TestCopia::countersKeptAndGoneOn()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    const QString source = place(from, QStringLiteral("da"));
    // The three records get the counters 1, 2 and 3, which the statements below rely on.
    QCOMPARE(archivetest::makeArchive(source, {record(QStringLiteral("Primo")),
                                               record(QStringLiteral("Secondo")),
                                               record(QStringLiteral("Terzo"))}),
             QString());
    // Gaps, and a counter far above, written by another tool.
    QVERIFY(Peek(source).exec(QStringLiteral("DELETE FROM Provasta WHERE contatore = 2")));
    // Leaves 1, 3 and 90. A copy that numbered its records afresh would give 1, 2 and 3, and fail
    // the comparison of the counters.
    QVERIFY(Peek(source).exec(
        QStringLiteral("INSERT INTO Provasta (contatore, Proprietario) VALUES (90, 'Ultimo')")));
    const QString destination = place(to, QStringLiteral("a"));
    const ToolRun run = ToolRun::run({QStringLiteral("copia"), source, destination});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    QCOMPARE(Peek(destination).counters(), (QList<qint64>{1, 3, 90}));
    QCOMPARE(Peek(destination).rows(), Peek(source).rows());
    // 91, not 4: the copy must also bring the destination's own numbering past the highest
    // counter. On PostgreSQL a row inserted with an explicit number does not advance the sequence,
    // so without that step the next new record could meet a counter already taken.
    QCOMPARE(nextCounter(destination), 91);
}

void TestCopia::olderArchiveCopied_data()
{
    // Qt Test finds a table by the slot's name plus _data, so this slot needs its own function
    // even for the same rows.
    countersKeptAndGoneOn_data();
}

// An archive whose ProvastaVerifica was made before the test load, the later cycles' limit, the
// hold and the temperature span were stored: what it holds is copied and found the same, and
// the copy's new columns are empty, so its readings read and are judged as the original's.
void TestCopia::olderArchiveCopied()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    const QString example = path(QStringLiteral("esempio.mdb"));
    QCOMPARE(ToolRun::run({QStringLiteral("esempio"), example}).status, 0);
    // The example is always made as a file. For the server it is first copied there whole and
    // loses its columns afterwards, so in those rows copia runs twice and the second run is the
    // one under test.
    QString source = example;
    if (from == QLatin1String("server")) {
        source = emptyServer(QStringLiteral("da"));
        QCOMPARE(ToolRun::run({QStringLiteral("copia"), example, source}).status, 0);
    }
    // One statement for each column, since SQLite drops a single column per ALTER TABLE.
    for (const char *column :
         {"carico_di_prova", "limite_residuo_cicli", "durata_minima", "escursione_temperatura"})
        QVERIFY(Peek(source).exec(
            QStringLiteral("ALTER TABLE ProvastaVerifica DROP COLUMN %1").arg(column)));
    const QString destination = place(to, QStringLiteral("a"));
    const ToolRun run = ToolRun::run({QStringLiteral("copia"), source, destination});
    QVERIFY2(run.status == 0, qPrintable(run.err));
    // The destination has four columns that the source lacks. The check after the copy must take a
    // column missing there and an empty one here as equal, or it would report record 1 as
    // different.
    QVERIFY2(run.out.contains(QStringLiteral("2 uguali, 0 diversi")), qPrintable(run.out));
    // A query that names a missing column fails, so the count of 1 shows both that the copy has
    // the four columns and that its single row leaves them empty.
    QCOMPARE(Peek(destination)
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM ProvastaVerifica WHERE "
                                        "carico_di_prova IS NULL AND limite_residuo_cicli IS NULL "
                                        "AND durata_minima IS NULL AND escursione_temperatura IS "
                                        "NULL"))
                 .toInt(),
             1);
    // Compared through the program's own reader, not through everything(): the two tables no
    // longer have the same columns, so their dumps could not match.
    ReadingsArchive::RecordReadings original, copied;
    QVERIFY(ReadingsArchive::read(source, 1, original).ok());
    QVERIFY(ReadingsArchive::read(destination, 1, copied).ok());
    QCOMPARE(copied.readings, original.readings);
    const ToolRun checks = ToolRun::run({QStringLiteral("verifica"), destination, "1"});
    QCOMPARE(checks.err, QString());
    QCOMPARE(checks.out, ToolRun::run({QStringLiteral("verifica"), source, "1"}).out);
}

// "file" and "server" go to place(); "same" and "missing connection" are handled by the test
// itself. The last column is a part of the error, looked for inside it, not the whole text.
void TestCopia::destinationsRefused_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("statement"); // run on the destination first
    QTest::addColumn<QString>("said");
    QTest::newRow("a file with a record")
        << "file"
        << "INSERT INTO Provasta (Proprietario) VALUES ('Già qui')"
        << "non è vuoto (contiene 1 lavori): la copia si fa solo in un archivio vuoto";
    QTest::newRow("a server with a record")
        << "server"
        << "INSERT INTO Provasta (Proprietario) VALUES ('Già qui')"
        << "non è vuoto (contiene 1 lavori)";
    // Provasta holds no record here; the one row, for job 7, is in a table of readings. Counting
    // the records alone would take this archive for an empty one.
    QTest::newRow("a server with readings of no record")
        << "server"
        << "INSERT INTO ProvastaVerifica (contatore, limite_residuo, limite_linearita) VALUES "
           "(7, '0.2', '0.1')"
        << "non è vuoto (la tabella ProvastaVerifica contiene 1 righe)";
    QTest::newRow("the source itself") << "same"
                                       << ""
                                       << "La sorgente e la destinazione della copia sono lo "
                                          "stesso archivio";
    // Unlike a missing .mdb, which the copy creates, a missing .archivio cannot be made up:
    // without it nothing says which server to reach.
    QTest::newRow("a connection file not written yet")
        << "missing connection"
        << ""
        << "non esiste: un file .archivio dice su quale server sta l'archivio";
}

void TestCopia::destinationsRefused()
{
    QFETCH(QString, to);
    QFETCH(QString, statement);
    QFETCH(QString, said);
    const QString source = path(QStringLiteral("esempio.mdb"));
    QCOMPARE(ToolRun::run({QStringLiteral("esempio"), source}).status, 0);
    // The "same" row needs no branch of its own: the destination simply stays the source.
    QString destination = source;
    if (to == QLatin1String("missing connection")) {
        destination = path(QStringLiteral("nessuno.archivio"));
    } else if (to != QLatin1String("same")) {
        destination = place(to, QStringLiteral("occupato"));
        // Makes the archive with its tables and no record, so that the row's statement has a table
        // to insert into.
        QCOMPARE(archivetest::makeArchive(destination), QString());
        QVERIFY(Peek(destination).exec(statement));
    }
    // For the missing connection file there is nothing to dump, and the list stays empty.
    const QStringList before =
        QFileInfo::exists(destination) ? everything(destination) : QStringList();
    // Taken after the first dump and compared before the second. In the "same" row the dumps open
    // the source itself, and this order keeps the test's own reading out of the comparison.
    const QByteArray sourceBefore = archivetest::bytes(source);
    const ToolRun run = ToolRun::run({QStringLiteral("copia"), source, destination});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    QCOMPARE(archivetest::bytes(source), sourceBefore);
    // A destination may be absent only where it was absent from the start. In the other rows a
    // file that has disappeared fails the test, and one still there must hold just what it held.
    if (QFileInfo::exists(destination))
        QCOMPARE(everything(destination), before);
    else
        QVERIFY(to == QLatin1String("missing connection"));
}

void TestCopia::failedCopyLeavesNothing_data()
{
    QTest::addColumn<QString>("to");
    QTest::newRow("to a new file") << "file";
    QTest::newRow("to a server") << "server";
}

void TestCopia::failedCopyLeavesNothing()
{
    QFETCH(QString, to);
    // The records copy well, then a reading's place that is no whole number stops the copy.
    const QString source = path(QStringLiteral("esempio.mdb"));
    QCOMPARE(ToolRun::run({QStringLiteral("esempio"), source}).status, 0);
    // SQLite's flexible typing lets a word into a column meant for whole numbers, so such a value
    // can really be met in an archive file. The records in Provasta are left good, so the fault
    // comes up only among the readings.
    QVERIFY(Peek(source).exec(QStringLiteral(
        "UPDATE ProvastaLetture SET ordine = 'primo' WHERE riga = 2 AND ordine = 1")));
    const QString destination =
        to == QLatin1String("server") ? emptyServer(QStringLiteral("vuoto")) : path("nuovo.mdb");
    const ToolRun run = ToolRun::run({QStringLiteral("copia"), source, destination});
    QCOMPARE(run.status, 1);
    // The user is told the table, the job, the column and the value, enough to find the row.
    QVERIFY2(run.err.contains(QStringLiteral("nella tabella ProvastaLetture il lavoro numero 1 "
                                             "ha nella colonna ordine «primo», che non è un "
                                             "numero intero")),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("Nulla è stato copiato.")), qPrintable(run.err));
    if (to == QLatin1String("server")) {
        // The tables made for the copy stay, empty: the copy can be tried again.
        const QStringList left = everything(destination);
        // A missing table of readings would add its error to the list, so an empty list shows that
        // those tables are there and that no row stayed in them.
        QVERIFY2(left.isEmpty(), qPrintable(left.join('\n')));
    } else {
        // The file did not exist before the copy, so undoing the copy includes removing it, not
        // just emptying it.
        QVERIFY(!QFileInfo::exists(destination));
    }
}

// A trigger on the office server (put there by whoever looks after it) changes what is
// written: the copy is checked before it is confirmed, so nothing of it stays, and the user
// reads which record and column differ.
void TestCopia::copyThatDiffersLeavesNothing()
{
    const QString source = path(QStringLiteral("esempio.mdb"));
    QCOMPARE(ToolRun::run({QStringLiteral("esempio"), source}).status, 0);
    // The database's name on the server, filled in by emptyDatabase; asServerUser needs it to put
    // the trigger in the right one.
    QString database;
    const QString destination = path(QStringLiteral("cambia.archivio"));
    QCOMPARE(m_servers.emptyDatabase(destination, &database), QString());
    // The tables must exist before a trigger can be set on one of them, so they are made by
    // "nuovo" and not left to the copy.
    QCOMPARE(ToolRun::run({QStringLiteral("nuovo"), destination}).status, 0);
    // The insertion succeeds and the server reports no error: an owner "Rossi" is just stored as
    // "ROSSI". Only reading the rows back and comparing them can find the change.
    QCOMPARE(m_servers.asServerUser(
                 QStringLiteral("CREATE FUNCTION maiuscole() RETURNS trigger AS $$ BEGIN "
                                "NEW.proprietario := upper(NEW.proprietario); RETURN NEW; END $$ "
                                "LANGUAGE plpgsql; CREATE TRIGGER maiuscole BEFORE INSERT ON "
                                "provasta FOR EACH ROW EXECUTE FUNCTION maiuscole()"),
                 database),
             QString());
    // Read from the source, so the expected message follows the example's data: the capitals as
    // what was found, the original as what was wanted.
    const QString owner = Peek(source).value(1, QStringLiteral("Proprietario")).toString();
    const ToolRun run = ToolRun::run({QStringLiteral("copia"), source, destination});
    QCOMPARE(run.status, 1);
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.contains(QStringLiteral("la copia non è uguale all'originale (lavoro numero "
                                             "1: la colonna Proprietario è «%1» invece di «%2»)")
                                  .arg(owner.toUpper(), owner)),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("Nulla è stato copiato.")), qPrintable(run.err));
    const QStringList left = everything(destination);
    QVERIFY2(left.isEmpty(), qPrintable(left.join('\n')));
}

// A text in the last column that contains %1 receives the source's path; the others are used as
// they are.
void TestCopia::rowsTheDestinationRefuses_data()
{
    // Statements on the source (the example archive), the destination, and what is said.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("said");
    // SQLite joins the pieces into one text of six characters with the NUL as the fourth.
    // PostgreSQL's text types cannot hold that character, so the copy has to name the record and
    // the column.
    QTest::newRow("a NUL in a text, to the server")
        << "UPDATE Provasta SET Proprietario = 'Ros' || char(0) || 'si' WHERE contatore = 2"
        << "server"
        << "Impossibile copiare l'archivio \"%1\": il lavoro numero 2 ha nella colonna "
           "Proprietario un carattere nullo (NUL), che il server non può conservare in un testo. "
           "Nulla è stato copiato.";
    // The cast changes the type and not the bytes, so SQLite stores as text a byte, ff, that
    // cannot occur in UTF-8.
    QTest::newRow("a text that is not UTF-8, to the server")
        << "UPDATE ProvastaComparatori SET nome = CAST(x'46ff31' AS TEXT) WHERE contatore = 1 "
           "AND ordine = 2"
        << "server"
        << "nella tabella ProvastaComparatori il lavoro numero 1 ha nella colonna nome un testo "
           "che non è scritto in UTF-8 valido";
    // The statement is empty because the test prepares this source itself, through
    // ReadingsArchive::write.
    QTest::newRow("another job's gauges, to a table that replaces them")
        << ""
        << "replacing file"
        << "una regola della tabella, posta dal programma che l'ha creata, non accetta questi "
           "dati";
}

void TestCopia::rowsTheDestinationRefuses()
{
    QFETCH(QString, statement);
    QFETCH(QString, to);
    QFETCH(QString, said);
    const QString source = path(QStringLiteral("esempio.mdb"));
    QCOMPARE(ToolRun::run({QStringLiteral("esempio"), source}).status, 0);
    QString destination;
    if (to == QLatin1String("server")) {
        destination = emptyServer(QStringLiteral("rifiuta"));
        QCOMPARE(ToolRun::run({QStringLiteral("nuovo"), destination}).status, 0);
    } else {
        // Job 2 with job 1's gauges; the destination's gauges' table, made by another tool,
        // replaces a gauge of the same name.
        QVERIFY(ReadingsArchive::write(source, 2, ExampleJobs::firstReadings()).ok());
        destination = path(QStringLiteral("sostituisce.mdb"));
        QCOMPARE(ToolRun::run({QStringLiteral("nuovo"), destination}).status, 0);
        // "nuovo" makes the complete set of tables, then this one alone is replaced by a table
        // with a different rule; the rest stay as the program makes them.
        QVERIFY(Peek(destination).exec(QStringLiteral("DROP TABLE ProvastaComparatori")));
        // With ON CONFLICT REPLACE a second gauge of the same name raises no error: SQLite deletes
        // the earlier row and inserts the new one. Jobs 1 and 2 now have the same gauges, so
        // inserting job 2's would quietly take away job 1's. The copy must notice this and undo
        // everything.
        QVERIFY(Peek(destination)
                    .exec(QStringLiteral("CREATE TABLE ProvastaComparatori (contatore INTEGER NOT "
                                         "NULL, ordine INTEGER NOT NULL, nome TEXT NOT NULL "
                                         "UNIQUE ON CONFLICT REPLACE, posizione TEXT NOT NULL, "
                                         "risoluzione TEXT NOT NULL, PRIMARY KEY (contatore, "
                                         "ordine))")));
    }
    if (!statement.isEmpty())
        QVERIFY(Peek(source).exec(statement));
    // Taken once the destination is fully prepared, so the comparison at the end sees only what
    // the copy did.
    const QStringList before = everything(destination);
    const ToolRun run = ToolRun::run({QStringLiteral("copia"), source, destination});
    QCOMPARE(run.status, 1);
    // arg() is called only where there is a %1, since Qt prints a warning when a text has no place
    // for the argument.
    QVERIFY2(run.err.contains(said.contains(QLatin1String("%1")) ? said.arg(source) : said),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("Nulla è stato copiato.")), qPrintable(run.err));
    QVERIFY2(run.err.count(QLatin1Char('\n')) == 1, qPrintable(run.err)); // no driver's words
    QCOMPARE(everything(destination), before);
}

void TestCopia::serverGoneAway_data()
{
    // Which way the copy goes, and the moment the server stops.
    QTest::addColumn<bool>("toServer");
    // The stage is kept as an int, and the callback converts the stage it receives in the same way
    // to compare them.
    QTest::addColumn<int>("stage");
    QTest::newRow("to the server, while copying") << true << int(ArchiveCopy::Stage::Copying);
    QTest::newRow("to the server, while checking") << true << int(ArchiveCopy::Stage::Checking);
    QTest::newRow("from the server, while copying") << false << int(ArchiveCopy::Stage::Copying);
}

// The server stops in the middle of a copy: the user reads that the connection was lost, and
// nothing of the copy stays.
void TestCopia::serverGoneAway()
{
    QFETCH(bool, toServer);
    QFETCH(int, stage);
    const QString example = path(QStringLiteral("esempio.mdb"));
    QCOMPARE(ToolRun::run({QStringLiteral("esempio"), example}).status, 0);
    const QString server = emptyServer(QStringLiteral("via"));
    // To copy from the server there must be something on it, so the example is copied there first,
    // with the server still running.
    if (!toServer)
        QCOMPARE(ToolRun::run({QStringLiteral("copia"), example, server}).status, 0);
    const QString source = toServer ? example : server;
    const QString destination = toServer ? server : path(QStringLiteral("copia.mdb"));

    QString stopped;
    ArchiveCopy::Outcome outcome;
    // Run inside the test and not through the tool, because the callback reports the stage from
    // within the copy and so lets the server stop at a known moment. The callback can come many
    // times in a stage; once stopped has a text, "yes" or "failed", later calls leave the server
    // alone.
    const Esito esito =
        ArchiveCopy::run(source, destination, outcome, [&](ArchiveCopy::Stage now, qint64, qint64) {
            if (int(now) == stage && stopped.isEmpty())
                stopped = m_servers.server().stop().isEmpty() ? QStringLiteral("yes")
                                                              : QStringLiteral("failed");
        });
    // Checked first, since the rest means nothing otherwise: an empty text says that the stage was
    // not reported, "failed" that the server did not stop.
    QCOMPARE(stopped, QStringLiteral("yes"));
    // Started again before the remaining checks: the dump below has to reach it, and a check that
    // fails from here on leaves it running for the tests that follow.
    QCOMPARE(m_servers.start(), QString());
    QVERIFY(!esito.ok());
    // The message names the server's connection file in both directions, whether it is the source
    // or the destination.
    QVERIFY2(esito.errore.startsWith(QStringLiteral("Il collegamento con il server dell'archivio "
                                                    "\"%1\" si è interrotto")
                                         .arg(server)),
             qPrintable(esito.errore));
    QVERIFY2(esito.errore.endsWith(QStringLiteral("Nulla è stato copiato.")),
             qPrintable(esito.errore));
    // Records may have been written before the server stopped, but what was undone must not be
    // counted as copied.
    QCOMPARE(outcome.copied, 0);
    if (toServer) {
        // The database is reached again after the restart, so this reads what the server really
        // kept, not what the interrupted connection had seen.
        const QStringList left = everything(server);
        QVERIFY2(left.isEmpty(), qPrintable(left.join('\n')));
    } else {
        QVERIFY(!QFileInfo::exists(destination));
    }
}

// clock and done go in pairs: the first call is made at clock[0] with done[0] records, and so on,
// so the two lists of a row need the same length.
void TestCopia::progressOnATerminal_data()
{
    // The clock at each call (ms from the start), the records done, and what the terminal
    // receives in all.
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QList<int>>("clock");
    QTest::addColumn<QList<int>>("done");
    QTest::addColumn<QString>("shown");
    // The last call falls at exactly 1000 ms and still shows nothing: the limit has to be passed,
    // not just reached.
    QTest::newRow("within a second: nothing")
        << true << QList<int>{0, 400, 1000} << QList<int>{1, 2, 3} << QString();
    // At 1001 ms the limit is passed and 40 appears. 1050 is only 49 ms later, so 41 is left out;
    // 1101 is 100 ms after the first line, so 60 appears. 1200 is 99 ms after that, yet 100 of 100
    // is shown. At the end 17 spaces, the length of "Copia 100 di 100…", cover the last line, and
    // the return puts the cursor back at its start.
    QTest::newRow("beyond a second: the line, written over")
        << true << QList<int>{1001, 1050, 1101, 1200} << QList<int>{40, 41, 60, 100}
        << QStringLiteral("\rCopia 40 di 100…\rCopia 60 di 100…\rCopia 100 di 100…\r") +
               QString(17, QLatin1Char(' ')) + QLatin1Char('\r');
    // Both calls are well beyond a second, so it is the missing terminal alone that keeps the
    // output empty.
    QTest::newRow("not a terminal: nothing ever")
        << false << QList<int>{5000, 6000} << QList<int>{50, 100} << QString();
}

void TestCopia::progressOnATerminal()
{
    QFETCH(bool, terminal);
    QFETCH(QList<int>, clock);
    QFETCH(QList<int>, done);
    QFETCH(QString, shown);
    QString written;
    QTextStream err(&written);
    // The test's clock, read by Progress through the lambda. It stands at 0 when start() is
    // called, so the values in the table are times from the start.
    qint64 now = 0;
    {
        // The inner block ends Progress before the text is compared, because its end writes the
        // spaces that clear the line.
        Progress progress(err, terminal, 1000, [&now] { return now; });
        progress.start(QStringLiteral("Copia"), 100);
        for (qsizetype i = 0; i < clock.size(); ++i) {
            // Set before step(), which must find the time of this call and not of the one before.
            now = clock[i];
            progress.step(done[i]);
        }
    } // gone with its line
    err.flush();
    QCOMPARE(written, shown);
}

// Supplies main() and the application object, without which the widgets in nextCounter could not
// be made. The .moc is included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestCopia)
#include "tst_copia.moc"
