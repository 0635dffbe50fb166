// The readings of a load test travel with the job through the archive: SALVA writes them with
// the new record in one transaction, Leggi brings them back, "&Elimina" takes them with the
// record, and an archive made before the readings works as it did until a job with readings
// is first saved into it. On real files, through the real windows.
#include "../core/LoadTestFixture.h"
#include "ArchiveTestFiles.h"
#include "ArchiveWindowDriver.h"
#include "JobFixture.h"
#include "PositionFollows.h"
#include "ScriptedDialogs.h"
#include "ServerArchives.h"
#include "app/MainWindow.h"
#include "archive/ArchiveWindow.h"
#include "core/ExampleJobs.h"
#include "core/StatoLavoro.h"
#include "storage/ArchiveFile.h"
#include "storage/ArchiveTexts.h"
#include "storage/ReadingsArchive.h"
#include "storage/ReadingsSchema.h"
#include "storage/ReadingsTables.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using archivetest::click;
using archivetest::Peek;
using archivetest::pressWithArchive;

namespace {

// The example job's test with settings of its own and a reading not taken, so that every
// value and every empty one has to come back.
LoadTest savedReadings()
{
    // Starts from the example's gauges and rows, then changes the settings and empties one
    // reading. The tests call this again for the expected value, so it must give equal readings
    // each time.
    LoadTest test = ExampleJobs::firstReadings();
    LoadTestSettings settings;
    settings.referenceGauge = QStringLiteral("f1");
    settings.residualLimit = 0.2;
    settings.linearityLimit = 0.15;
    settings.settlingTolerance = 0.02;
    settings.calculatedDeflection = 3.8;
    settings.testLoad = 420;
    settings.laterCycleLimit = 0.15;
    settings.minimumHold = 0.75;
    settings.temperatureSpan = 2.5;
    // A plain function cannot fail a test with QVERIFY, so a refused value stops the program;
    // going on would compare against readings other than those intended.
    if (!test.setSettings(settings).ok() || !test.setReading(5, 2, std::nullopt).ok())
        qFatal("saved readings");
    return test;
}

// The readings of record counter as the file holds them, read through a connection of the
// test's own.
LoadTest fileReadings(const QString &file, qint64 counter, bool *found = nullptr)
{
    // peek has to outlive the ReadingsTables built on its connection.
    Peek peek(file);
    LoadTest test;
    bool has = false;
    // A read that fails is only logged. The caller then gets empty readings and found false, so a
    // comparison with real readings fails and the log gives the reason.
    const Esito esito = ReadingsTables(peek.db(), file).read(counter, test, has);
    if (!esito.ok())
        qWarning("%s", qPrintable(esito.errore));
    if (found)
        *found = has;
    return test;
}

// The readings' tables the archive holds, by name.
QStringList readingsTablesIn(const QString &file)
{
    Peek peek(file);
    const ReadingsSchema::Inspection tables = ReadingsSchema::inspect(peek.db());
    QStringList names;
    // present has one flag per table in the order of ReadingsSchema::tables(), so the same index
    // gives the flag and the name.
    for (qsizetype t = 0; t < tables.present.size(); ++t)
        if (tables.present[t])
            names << ReadingsSchema::tables()[t].name;
    // Sorting lets callers compare with a fixed list, whatever the order of the schema.
    names.sort();
    return names;
}

} // namespace

// Takes the readings of a load test into archives and back by two routes: the storage classes used
// directly, and the real windows driven by their buttons. Where rows come from the list of
// backends, init() sets m_onServer from the row's name, and place() turns a plain name into a file
// or a server database, so one test body serves both. Window tests must set the chosen archive
// before the window is used, which chosenArchive() does along with making it. Stored readings are
// then read on a separate connection by fileReadings(), so a comparison shows what was written and
// not what the window still holds.
class TestReadingsArchive : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void tablesRoundTrip_data();
    void tablesRoundTrip();
    void badValuesAreReported_data();
    void badValuesAreReported();
    void salvaStoresRecordAndReadingsTogether_data() { archivetest::backendRows(); }
    void salvaStoresRecordAndReadingsTogether();
    void readingsPartFailingKeepsTheRecordOut_data();
    void readingsPartFailingKeepsTheRecordOut();
    void anotherJobsReadingsAreNeverReplaced_data();
    void anotherJobsReadingsAreNeverReplaced();
    void leggiWithoutReadingsEmptiesThem_data();
    void leggiWithoutReadingsEmptiesThem();
    void leggiOfThePendingRecord_data() { archivetest::backendRows(); }
    void leggiOfThePendingRecord();
    void aggiornaLeavesTheReadings_data() { archivetest::backendRows(); }
    void aggiornaLeavesTheReadings();
    void eliminaTakesTheReadings_data() { archivetest::backendRows(); }
    void eliminaTakesTheReadings();
    void eliminaOnAMalformedTableDeletesNothing();
    void oldArchiveGetsTheTablesAtTheFirstReadings();
    void olderSettingsTableGetsItsColumnsWithReadings_data() { archivetest::backendRows(); }
    void olderSettingsTableGetsItsColumnsWithReadings();
    void aJobWithoutReadingsClearsLeftoverReadings_data() { archivetest::backendRows(); }
    void aJobWithoutReadingsClearsLeftoverReadings();

private:
    // First, so that it goes last: the windows' connections to the server close before it stops.
    archivetest::ServerArchives m_servers;
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Where a new archive of the row goes: a file, or, in a row whose name ends in "server", a
    // new database on the test's server, with the readings' tables.
    QString place(const QString &name);
    QString chosenArchive(const QString &name);
    // SALVA of the job with these readings, confirmed with "&Aggiorna"; the counter shown.
    QString salvaAndUpdate(const LoadTest &readings);

    // The window comes last of these pointers, so it is destroyed before the dialogs, the job and
    // the folder it works with.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StatoLavoro> m_stato;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<MainWindow> m_main;
    // Set by init() for each row, and false in tests without data rows.
    bool m_onServer = false;
};

void TestReadingsArchive::initTestCase()
{
    QCOMPARE(m_servers.start(), QString());
}

// For a file this only forms the path, and makeArchive creates the archive later. For a server the
// database is created here at the first call.
QString TestReadingsArchive::place(const QString &name)
{
    if (!m_onServer)
        return path(name + QStringLiteral(".mdb"));
    const QString file = path(name + QStringLiteral(".archivio"));
    // A second call with the same name in one test gets the database it already has instead of
    // asking for another.
    if (QFileInfo::exists(file))
        return file;
    const QString problem = m_servers.emptyDatabase(file);
    // A failure is only logged here, as this helper cannot fail the test; the caller still gets
    // the name.
    if (!problem.isEmpty())
        qWarning("%s", qPrintable(problem));
    return file;
}

void TestReadingsArchive::init()
{
    // This class has no cleanup(), so the previous window is still alive. It has to go before the
    // job and the dialogs it was built on are replaced below.
    m_main.reset();
    // Without data rows the tag is null, which gives an empty array and false. Rows that combine a
    // case with a backend must therefore put the backend last, as in "a negative load, " followed
    // by the backend's name.
    m_onServer = QByteArray(QTest::currentDataTag()).endsWith("server");
    m_dir = std::make_unique<QTemporaryDir>();
    m_stato = std::make_unique<StatoLavoro>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_main = std::make_unique<MainWindow>(*m_stato, *m_dialogs);
}

QString TestReadingsArchive::chosenArchive(const QString &name)
{
    // The suffix is dropped because place() adds the one the backend needs: "lavori.mdb" becomes
    // "lavori", then lavori.mdb or lavori.archivio.
    const QString base = QFileInfo(name).completeBaseName();
    // Looked up before place(), which on a server creates the .archivio file itself; asked
    // afterwards, a new database would pass for an archive already made.
    const bool made = QFileInfo::exists(path(base + QStringLiteral(".mdb"))) ||
                      QFileInfo::exists(path(base + QStringLiteral(".archivio")));
    const QString file = place(base);
    // Called without records, so a new archive starts empty and its first saved job gets counter
    // 1.
    if (!made)
        archivetest::makeArchive(file);
    m_stato->setArchivioScelto(file);
    return file;
}

// The archive must have been chosen beforehand. The result is empty if the archive window was
// never shown.
QString TestReadingsArchive::salvaAndUpdate(const LoadTest &readings)
{
    jobtest::makeComplete(*m_stato);
    m_stato->setLetture(readings);
    QString counter;
    pressWithArchive(*m_main, "CmdSalva", [&](ArchiveWindow &w) {
        // Box 53 shows the record's counter. It is read before the click, so a caller gets it even
        // when the write then fails, as readingsPartFailingKeepsTheRecordOut() expects.
        counter = w.fieldText(53);
        click(w, "cmdUpdate");
    });
    return counter;
}

void TestReadingsArchive::tablesRoundTrip_data()
{
    QTest::addColumn<LoadTest>("test");
    // The cases are collected first so that each can be crossed with every backend at the end.
    QList<std::pair<const char *, LoadTest>> tests;
    tests.append({"example job, settings, a reading not taken", savedReadings()});
    tests.append({"worked example, default settings", loadtest::workedExample()});

    // Comma decimals, resolutions from 0,001 to 1, and rows with an empty temperature, reading or
    // time side by side, so that an empty value and a zero must stay apart.
    LoadTest odd = loadtest::make(QStringLiteral("Mè:mezzeria:0,001 T:altro:1 A:appoggio:0,005"),
                                  {QStringLiteral("0;carico;0;0,000;12;-0,005"),
                                   QStringLiteral("12;scarico;83,33;1,2345;;0,1"),
                                   QStringLiteral("12;scarico;83,33;;-7;")});
    // A copy of the row is changed and put back through setRow(), which can refuse it.
    ReadingRow row = odd.rows()[1];
    // A third has no finite decimal form, and readings are stored as text, so it comes back equal
    // only if enough digits are written.
    row.readings[0] = 1.0 / 3;
    row.temperature = -0.1;
    row.time = QStringLiteral("23:59");
    if (!odd.setRow(1, row).ok())
        qFatal("odd row");
    tests.append({"fine resolutions, a third, negative values", odd});

    tests.append({"a witness gauge, over midnight with dates and seconds",
                  loadtest::overnightWithWitness()});

    LoadTest planned = loadtest::workedExample();
    if (!planned.planSteps(438, 4).ok())
        qFatal("plan");
    tests.append({"planned, nothing read", planned});
    // Gauges without rows still count as readings: the test expects them to be found again and not
    // reported as absent.
    tests.append({"gauges, no rows", loadtest::make(QStringLiteral("F1:mezzeria"), {})});
    for (const QString &backend : archivetest::backends())
        for (const auto &[name, test] : tests)
            QTest::addRow("%s, %s", name, qPrintable(backend)) << test;
}

// Writes with one connection and reads with another, so equality covers the whole way to text and
// back.
void TestReadingsArchive::tablesRoundTrip()
{
    QFETCH(LoadTest, test);
    const QString file = place(QStringLiteral("tabelle"));
    QVERIFY(
        archivetest::makeArchive(file, {archivetest::record(QStringLiteral("Primo"))}).isEmpty());
    {
        // The block closes this connection before the readings are compared, so they come from
        // what was committed.
        ArchiveFile archive(file);
        QVERIFY(archive.open().ok());
        // The callback works inside the write's transaction and returns a QSqlError; an error of
        // type NoError lets the write be kept.
        const ArchiveProblem written = archive.write(
            [&](QSqlDatabase &db) { return ReadingsTables(db, file).replace(1, test); });
        QVERIFY2(written.ok(), qPrintable(written.text));
    }
    bool found = false;
    // This call also sets found, so it has to come before the check on it.
    QCOMPARE(fileReadings(file, 1, &found), test);
    QVERIFY(found);
}

void TestReadingsArchive::badValuesAreReported_data()
{
    // A statement another program ran on the example's readings, and what reading them says.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("said");
    for (const QString &backend : archivetest::backends()) {
        QTest::addRow("%s, %s", "a reading that is no number", qPrintable(backend))
            << "UPDATE ProvastaLetture SET lettura = '0,5 mm' WHERE riga = 3 AND ordine = 1"
            << "(tabella ProvastaLetture, riga 3): La lettura «0,5 mm» non è un numero (in mm).";
        // There is no row 99 in the example, so this reading hangs on nothing. It has to be
        // reported, not dropped in silence.
        QTest::addRow("%s, %s", "a reading of no row", qPrintable(backend))
            << "INSERT INTO ProvastaLetture VALUES (1, 99, 1, '0.1')"
            << "(tabella ProvastaLetture, riga 99): una lettura è di una riga o di un comparatore "
               "che non esiste";
        QTest::addRow("%s, %s", "an unknown position", qPrintable(backend))
            << "UPDATE ProvastaComparatori SET posizione = 'sopra' WHERE ordine = 2"
            << "(tabella ProvastaComparatori, ordine 2): La posizione «sopra» non è ammessa";
        // The clash is between two rows, so the message names the readings' tables in general and
        // no single row.
        QTest::addRow("%s, %s", "two gauges of one name", qPrintable(backend))
            << "UPDATE ProvastaComparatori SET nome = 'F1' WHERE ordine = 3"
            << "(tabelle delle letture): Il comparatore F1 è già presente.";
        QTest::addRow("%s, %s", "a negative load", qPrintable(backend))
            << "UPDATE ProvastaRighe SET carico = '-5' WHERE riga = 2"
            << "(tabella ProvastaRighe, riga 2): Il carico «-5» non è "
               "un numero da 0 in su";
        // Limits are stored as fractions, so 1.5 stands for 150 %.
        QTest::addRow("%s, %s", "a limit above 100 %", qPrintable(backend))
            << "UPDATE ProvastaVerifica SET limite_residuo = '1.5'"
            << "(tabella ProvastaVerifica): Il limite del rapporto residuo deve essere maggiore di "
               "0";
        QTest::addRow("%s, %s", "a tolerance that is text", qPrintable(backend))
            << "UPDATE ProvastaVerifica SET tolleranza = 'poca'"
            << "(tabella ProvastaVerifica): La tolleranza di stabilizzazione «poca» non è un "
               "numero.";
        QTest::addRow("%s, %s", "a test load that is text", qPrintable(backend))
            << "UPDATE ProvastaVerifica SET carico_di_prova = 'tutto'"
            << "(tabella ProvastaVerifica): Il carico di prova «tutto» non è un numero.";
        QTest::addRow("%s, %s", "a later cycles' limit of 0", qPrintable(backend))
            << "UPDATE ProvastaVerifica SET limite_residuo_cicli = '0'"
            << "(tabella ProvastaVerifica): Il limite del rapporto residuo dei cicli successivi "
               "deve essere maggiore di 0";
        QTest::addRow("%s, %s", "a negative hold", qPrintable(backend))
            << "UPDATE ProvastaVerifica SET durata_minima = '-1'"
            << "(tabella ProvastaVerifica): La durata minima al carico massimo deve essere un "
               "numero da 0 in su";
    }
}

// Stores good readings, lets the statement spoil them as another program would, and checks that
// reading refuses the whole set with a message naming job, archive and place.
void TestReadingsArchive::badValuesAreReported()
{
    QFETCH(QString, statement);
    QFETCH(QString, said);
    const QString file = place(QStringLiteral("ritoccato"));
    QVERIFY(
        archivetest::makeArchive(file, {archivetest::record(QStringLiteral("Primo"))}).isEmpty());
    {
        ArchiveFile archive(file);
        QVERIFY(archive.open().ok());
        QVERIFY(archive
                    .write([&](QSqlDatabase &db) {
                        return ReadingsTables(db, file).replace(1, ExampleJobs::firstReadings());
                    })
                    .ok());
    }
    // The statement runs on a temporary connection of its own, closed before the one that reads is
    // opened.
    QVERIFY(Peek(file).exec(statement));
    Peek peek(file);
    // Both results start as the opposite of what is expected, so the checks at the end prove that
    // a failed read clears them.
    LoadTest test = loadtest::workedExample();
    bool found = true;
    const Esito esito = ReadingsTables(peek.db(), file).read(1, test, found);
    QVERIFY(!esito.ok());
    // The wording differs between a file and a server. Both values go into one arg() call, which
    // fills the places in one pass, so a percent sign in the path cannot be taken for a place.
    QVERIFY2(esito.errore.startsWith(
                 QStringLiteral("Le letture del lavoro numero 1 %1 \"%2\" non sono valide ")
                     .arg(m_onServer ? QStringLiteral("nell'archivio")
                                     : QStringLiteral("nel file archivio"),
                          file)),
             qPrintable(esito.errore));
    QVERIFY2(esito.errore.contains(said), qPrintable(esito.errore));
    QVERIFY(test.isEmpty());
    QVERIFY(!found);
}

// Follows one job all the way: pending in the window, confirmed, then read back into a job that
// has changed.
void TestReadingsArchive::salvaStoresRecordAndReadingsTogether()
{
    const QString file = chosenArchive(QStringLiteral("lavori.mdb"));
    const LoadTest readings = savedReadings();
    jobtest::makeComplete(*m_stato);
    m_stato->setLetture(readings);
    QString counter;
    QVERIFY(pressWithArchive(*m_main, "CmdSalva", [&](ArchiveWindow &w) {
        counter = w.fieldText(53);
        // Pending: neither the record nor its readings are in the file yet; a file gets the
        // readings' tables with its first readings, a server has them from the start.
        QVERIFY(Peek(file).counters().isEmpty());
        QCOMPARE(Peek(file).readingsRows(1), 0);
        QCOMPARE(readingsTablesIn(file).size(), m_onServer ? 4 : 0);
        // The spy is attached before the click, since the signal is sent during the write. It must
        // come once, with the counter of the record stored.
        QSignalSpy stored(w.binding(), &RecordBinding::readingsStored);
        click(w, "cmdUpdate");
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.at(0).at(0).toLongLong(), 1);
    }));
    QCOMPARE(counter, QStringLiteral("1"));
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.join('|')));
    QCOMPARE(Peek(file).counters(), QList<qint64>{1});
    // Compared on the file itself, before Leggi takes part, so a failure here points at the
    // writing and one further down at the reading.
    QCOMPARE(fileReadings(file, 1), readings);

    // Leggi into a job that was reset and given other readings meanwhile.
    QVERIFY(m_main->unloadArchiveWindow());
    AzzeraLavoro(*m_stato);
    // The job gets different readings first; with none or the same ones, a Leggi that did nothing
    // could pass unnoticed.
    m_stato->setLetture(loadtest::workedExample());
    ArchiveWindow *w = m_main->archiveWindow();
    // Attached after setLetture(), so the change just made by the test is not counted as Leggi's.
    QSignalSpy changed(m_stato.get(), &StatoLavoro::lettureCambiate);
    click(*w, "cmdleggi");
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.join('|')));
    QCOMPARE(m_stato->letture(), readings);
    QVERIFY(!changed.isEmpty());
}

void TestReadingsArchive::readingsPartFailingKeepsTheRecordOut_data()
{
    // A readings' table another program made before: its statement, and what the user reads.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("said");
    // The rule refuses a single value, so the failure comes in the middle of the writing, after
    // other rows have gone in.
    QTest::newRow("a reading the table refuses")
        << "CREATE TABLE ProvastaLetture (contatore INTEGER NOT NULL, riga INTEGER NOT NULL, "
           "ordine INTEGER NOT NULL, lettura TEXT NOT NULL CHECK (lettura <> '2.43'))"
        << "una regola della tabella, posta dal programma che l'ha creata, non accetta questi "
           "dati. (CHECK constraint failed";
    QTest::newRow("a table without a column")
        << "CREATE TABLE ProvastaLetture (contatore INTEGER, riga INTEGER, ordine INTEGER)"
        << "le tabelle delle letture non sono quelle di Provasta: nella tabella ProvastaLetture "
           "manca la colonna lettura";
    // A view holds the name a table needs, so the table can be neither written nor created.
    QTest::newRow("a view of the name")
        << "CREATE VIEW ProvastaRighe AS SELECT 0 AS contatore"
        << "le tabelle delle letture non sono quelle di Provasta: ProvastaRighe è una vista, non "
           "una tabella";
}

// The archive gets a readings' table that cannot take the job, then SALVA is confirmed: the record
// must stay out together with its readings.
void TestReadingsArchive::readingsPartFailingKeepsTheRecordOut()
{
    QFETCH(QString, table);
    QFETCH(QString, said);
    const QString file = chosenArchive(QStringLiteral("ostile.mdb"));
    QVERIFY(Peek(file).exec(table));
    // Taken after the foreign statement, so the comparison below shows whether the tables still
    // missing were created and then left behind by the failed write.
    const QStringList tablesBefore = readingsTablesIn(file);

    // The last row of step 4 holds the reading 2.43 the first table refuses.
    const QString counter = salvaAndUpdate(ExampleJobs::firstReadings());
    // The window had already given the new record its counter, though nothing reaches the file.
    QCOMPARE(counter, QStringLiteral("1"));
    // Two messages in this order: the data error with its cause, then the notice that record 1 is
    // not there.
    QCOMPARE(m_dialogs->messages.size(), 2);
    QVERIFY2(m_dialogs->messages[0].startsWith(QStringLiteral("Intercettato errore dei dati:")),
             qPrintable(m_dialogs->messages[0]));
    QVERIFY2(m_dialogs->messages[0].contains(said), qPrintable(m_dialogs->messages[0]));
    QCOMPARE(m_dialogs->messages[1], QStringLiteral("Manca il record numero 1"));

    // One transaction: no record, no readings, no table made for them.
    QVERIFY(Peek(file).counters().isEmpty());
    QCOMPARE(Peek(file).readingsRows(1), 0);
    QCOMPARE(readingsTablesIn(file), tablesBefore);
    // The record stays pending in the window, with the readings it was saved with.
    ArchiveWindow *w = m_main->loadedArchiveWindow();
    QVERIFY(w && w->binding()->isNewRecord());
    // The readings have to stay with the pending record, or a later attempt would store the job
    // without them.
    QCOMPARE(w->binding()->newRecordReadings(), ExampleJobs::firstReadings());
}

void TestReadingsArchive::anotherJobsReadingsAreNeverReplaced_data()
{
    // How job 2 gets the same gauges as job 1.
    QTest::addColumn<QString>("how");
    QTest::newRow("saved with the job") << "salva";
    QTest::newRow("imported from a CSV file") << "import";
}

// A gauges' table made by another tool, whose rule replaces a row with the same gauge name:
// job 2's gauges named as job 1's must not take job 1's away.
void TestReadingsArchive::anotherJobsReadingsAreNeverReplaced()
{
    QFETCH(QString, how);
    const QString file = path(QStringLiteral("altro.mdb"));
    QCOMPARE(archivetest::makeArchive(file, {archivetest::record(QStringLiteral("Primo")),
                                             archivetest::record(QStringLiteral("Secondo"))}),
             QString());
    // The uniqueness is on the name alone, not on name and counter. In SQLite such a rule deletes
    // the older row without an error, so storing F1 for job 2 would take F1 from job 1.
    QVERIFY(Peek(file).exec(QStringLiteral(
        "CREATE TABLE ProvastaComparatori (contatore INTEGER NOT NULL, ordine INTEGER NOT NULL, "
        "nome TEXT NOT NULL UNIQUE ON CONFLICT REPLACE, posizione TEXT NOT NULL, risoluzione "
        "TEXT NOT NULL, PRIMARY KEY (contatore, ordine))")));
    const LoadTest readings = ExampleJobs::firstReadings();
    // Job 1 is stored without trouble, because gauge names differ within one job.
    QVERIFY(ReadingsArchive::write(file, 1, readings).ok());
    const int before = Peek(file).readingsRows(1);

    Esito esito = Esito::fatto();
    if (how == QLatin1String("salva")) {
        esito = ReadingsArchive::write(file, 2, readings);
    } else {
        const QString csv = path(QStringLiteral("letture.csv"));
        QVERIFY(ReadingsArchive::exportCsv(file, 1, csv).ok());
        esito = ReadingsArchive::importCsv(file, 2, csv);
    }
    // The write has to be refused: carried out under this rule, it would have removed rows of job
    // 1 and reported success.
    QVERIFY(!esito.ok());
    QVERIFY2(esito.errore.contains(QStringLiteral("una regola della tabella, posta dal programma "
                                                  "che l'ha creata, non accetta questi dati")),
             qPrintable(esito.errore));
    // The count shows that no row of job 1 was lost, the comparison that none was altered, and the
    // last check that nothing of job 2 was left half written.
    QCOMPARE(Peek(file).readingsRows(1), before);
    QCOMPARE(fileReadings(file, 1), readings);
    QCOMPARE(Peek(file).readingsRows(2), 0);
}

void TestReadingsArchive::leggiWithoutReadingsEmptiesThem_data()
{
    // A missing set of tables is normal and silent, while a malformed one is told to the user. In
    // both cases the job ends without readings.
    QTest::addColumn<QString>("statement"); // run on the archive first; empty: none
    QTest::addColumn<QString>("said");      // the message, empty: none
    QTest::newRow("an archive made before the readings") << ""
                                                         << "";
    QTest::newRow("a malformed readings' table")
        << "CREATE TABLE ProvastaComparatori (contatore INTEGER, nome TEXT)"
        << "Nel file archivio \"%1\" le tabelle delle letture della prova di carico non sono "
           "quelle di Provasta (nella tabella ProvastaComparatori manca la colonna ordine): le "
           "letture non si possono usare. Il lavoro resta senza letture.";
}

void TestReadingsArchive::leggiWithoutReadingsEmptiesThem()
{
    QFETCH(QString, statement);
    QFETCH(QString, said);
    const QString file = path(QStringLiteral("senza.mdb"));
    Lavoro job;
    jobtest::fillExample(job);
    // A full example job goes into the record, so that the message list holds nothing about the
    // record's own boxes.
    QVERIFY(archivetest::makeArchive(file, {testiArchivio(job)}).isEmpty());
    if (!statement.isEmpty())
        QVERIFY(Peek(file).exec(statement));
    m_stato->setArchivioScelto(file);
    // The job holds readings beforehand, so finding none afterwards proves that Leggi removed
    // them.
    m_stato->setLetture(savedReadings());

    click(*m_main->archiveWindow(), "cmdleggi");
    QVERIFY(m_stato->letture().isEmpty());
    QCOMPARE(m_stato->letture(), LoadTest());
    // No message is expected when said is empty, which is not the same as one empty message. That
    // also keeps arg() from a text without %1.
    QCOMPARE(m_dialogs->messages, said.isEmpty() ? QStringList() : QStringList{said.arg(file)});
    QCOMPARE(m_stato->lavoro().Proprietario, job.Proprietario); // the rest is read as before
}

// Shows where Leggi takes the readings from: the set kept at SALVA for a pending record, the
// archive for a stored one.
void TestReadingsArchive::leggiOfThePendingRecord()
{
    // Beside a record without readings, in a file that has the tables.
    const QString file = chosenArchive(QStringLiteral("lavori.mdb"));
    // The first job brings the tables and record 2 has no readings, so below an empty result comes
    // from the record and not from missing tables.
    QCOMPARE(salvaAndUpdate(savedReadings()), QStringLiteral("1"));
    QCOMPARE(salvaAndUpdate(LoadTest()), QStringLiteral("2"));
    QCOMPARE(readingsTablesIn(file).size(), 4);

    // SALVA, not yet confirmed; the job's readings change while the window is open.
    const LoadTest atSalva = loadtest::workedExample();
    m_stato->setLetture(atSalva);
    QVERIFY(pressWithArchive(*m_main, "CmdSalva", [&](ArchiveWindow &w) {
        // The job now differs from what SALVA kept, and the file has nothing for the pending
        // record yet, so atSalva can only come from the copy kept with it.
        m_stato->setLetture(savedReadings());
        click(w, "cmdleggi");
        QCOMPARE(m_stato->letture(), atSalva);
        // Record 2 has none: Leggi empties them.
        QVERIFY(w.binding()->moveToCounter(2));
        QCOMPARE(w.fieldText(53), QStringLiteral("2"));
        click(w, "cmdleggi");
        QVERIFY(m_stato->letture().isEmpty());
    }));
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.join('|')));
    // Leaving the pending record wrote it with the readings it was saved with.
    QCOMPARE(Peek(file).counters(), (QList<qint64>{1, 2, 3}));
    QCOMPARE(fileReadings(file, 3), atSalva);
}

// An update of an existing record concerns its boxes alone, unlike SALVA, which carries the job's
// readings along.
void TestReadingsArchive::aggiornaLeavesTheReadings()
{
    const QString file = chosenArchive(QStringLiteral("lavori.mdb"));
    const LoadTest readings = savedReadings();
    QCOMPARE(salvaAndUpdate(readings), QStringLiteral("1"));
    // Other readings in the job, a box corrected in the window: only the box is written.
    m_stato->setLetture(loadtest::workedExample());
    ArchiveWindow *w = m_main->archiveWindow();
    QCOMPARE(w->fieldText(53), QStringLiteral("1"));
    w->setFieldText(60, QStringLiteral("BO"));
    click(*w, "cmdUpdate");
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.join('|')));
    QCOMPARE(Peek(file).value(1, QStringLiteral("Provincia")).toString(), QStringLiteral("BO"));
    // The job holds the worked example by now, so finding the first readings shows that the update
    // did not take the job's.
    QCOMPARE(fileReadings(file, 1), readings);
}

void TestReadingsArchive::eliminaTakesTheReadings()
{
    const QString file = chosenArchive(QStringLiteral("lavori.mdb"));
    // Two jobs with different readings, so that the deletion can be seen to touch one counter
    // only.
    QCOMPARE(salvaAndUpdate(savedReadings()), QStringLiteral("1"));
    QCOMPARE(salvaAndUpdate(ExampleJobs::firstReadings()), QStringLiteral("2"));
    // Makes the later count of 0 meaningful: there was something to delete.
    QVERIFY(Peek(file).readingsRows(1) > 0);

    ArchiveWindow *w = m_main->archiveWindow();
    // The window stands on the job saved last, so it has to go back to record 1 before deleting.
    QVERIFY(w->binding()->moveFirst());
    click(*w, "cmdDelete");
    // After the deletion the window shows the record that remains.
    QCOMPARE(w->fieldText(53), QStringLiteral("2"));
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.join('|')));
    QCOMPARE(Peek(file).counters(), QList<qint64>{2});
    QCOMPARE(Peek(file).readingsRows(1), 0);
    QCOMPARE(fileReadings(file, 2), ExampleJobs::firstReadings());
}

// Deleting a record includes deleting its readings, so a table in which they cannot be looked up
// stops the whole deletion.
void TestReadingsArchive::eliminaOnAMalformedTableDeletesNothing()
{
    const QString file = path(QStringLiteral("altrui.mdb"));
    QVERIFY(
        archivetest::makeArchive(file, {archivetest::record(QStringLiteral("Primo"))}).isEmpty());
    // The table has the right name and the counter but lacks the other columns, so it is
    // recognised as a readings' table and found malformed.
    QVERIFY(Peek(file).exec(QStringLiteral("CREATE TABLE ProvastaVerifica (contatore INTEGER)")));
    // Taken after the foreign table was made, so only what the window does can change the bytes.
    const QByteArray before = archivetest::bytes(file);
    m_stato->setArchivioScelto(file);
    ArchiveWindow *w = m_main->archiveWindow();
    click(*w, "cmdDelete");
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY2(m_dialogs->messages[0].contains(
                 QStringLiteral("nella tabella ProvastaVerifica manca la colonna riferimento")),
             qPrintable(m_dialogs->messages[0]));
    QCOMPARE(Peek(file).counters(), QList<qint64>{1});
    // Stricter than the count above: the refused deletion must not have rewritten anything in the
    // file.
    QCOMPARE(archivetest::bytes(file), before);
}

// Goes through the life of an archive without readings' tables: browsing, Leggi, a job without
// readings, and at last one with them.
void TestReadingsArchive::oldArchiveGetsTheTablesAtTheFirstReadings()
{
    const QString file = archivetest::makeThreeRecords(path(QStringLiteral("vecchio.mdb")));
    m_stato->setArchivioScelto(file);
    ArchiveWindow *w = m_main->archiveWindow();
    QCOMPARE(w->recordCaption(), QStringLiteral("Record: 1"));
    QVERIFY(w->binding()->moveLast());
    QCOMPARE(w->fieldText(0), QStringLiteral("Terzo"));
    // The caption shows the record's position, so it is compared only after positionFollows() has
    // confirmed that position.
    QVERIFY(archivetest::positionFollows(*w->binding()));
    QCOMPARE(w->recordCaption(), QStringLiteral("Record: 3"));
    // Gives Leggi something to remove, as the archive has no readings for the record.
    m_stato->setLetture(savedReadings());
    click(*w, "cmdleggi");
    QVERIFY(m_stato->letture().isEmpty());
    // The only message is the one on the record's empty start date.
    QCOMPARE(m_dialogs->messages,
             QStringList{QStringLiteral("errore data inizio prova di carico")});
    // Emptied so that the checks below see only messages from the saves that follow.
    m_dialogs->messages.clear();
    QVERIFY(m_main->unloadArchiveWindow());

    // A job without readings: the record, and no table.
    QCOMPARE(salvaAndUpdate(LoadTest()), QStringLiteral("4"));
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.join('|')));
    QCOMPARE(Peek(file).counters(), (QList<qint64>{1, 2, 3, 4}));
    // Saving without readings must leave the file in its old shape, so the tables are not created
    // just in case.
    QVERIFY(readingsTablesIn(file).isEmpty());

    // The first job with readings brings the tables.
    QCOMPARE(salvaAndUpdate(savedReadings()), QStringLiteral("5"));
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.join('|')));
    // All four tables arrive together with the first readings, even if one of them were to stay
    // without rows.
    QCOMPARE(readingsTablesIn(file),
             (QStringList{QStringLiteral("ProvastaComparatori"), QStringLiteral("ProvastaLetture"),
                          QStringLiteral("ProvastaRighe"), QStringLiteral("ProvastaVerifica")}));
    QCOMPARE(fileReadings(file, 5), savedReadings());
    // Starts as true, so the check proves that the read reported no readings for record 4, now
    // that the tables exist.
    bool found = true;
    fileReadings(file, 4, &found);
    QVERIFY(!found);
}

// An archive whose ProvastaVerifica was made before the test load, the later cycles' limit,
// the minimum hold and the temperature span were stored: its readings read with their
// defaults; a job without readings, or a write that fails, leaves the table as it was; the
// first job with readings written adds the columns, and what the table held stays.
void TestReadingsArchive::olderSettingsTableGetsItsColumnsWithReadings()
{
    const QString file = place(QStringLiteral("precedente"));
    QVERIFY(archivetest::makeArchive(file, {archivetest::record(QStringLiteral("Primo")),
                                            archivetest::record(QStringLiteral("Secondo"))})
                .isEmpty());
    // Returns true only when the archive opened and the write was kept. With failAfter the
    // readings are stored first and an error is returned afterwards, so the transaction has to
    // undo work already done, including columns just added.
    const auto write = [&](qint64 counter, const LoadTest &test, bool failAfter = false) {
        ArchiveFile archive(file);
        if (!archive.open().ok())
            return false;
        return archive
            .write([&](QSqlDatabase &db) {
                const QSqlError error = ReadingsTables(db, file).replace(counter, test);
                // A real error is passed on as it is; the made-up one below is used only after
                // replace() has succeeded.
                if (error.type() != QSqlError::NoError || !failAfter)
                    return error;
                return QSqlError(QString(), QStringLiteral("disco pieno"),
                                 QSqlError::StatementError);
            })
            .ok();
    };
    // A malformed table is returned as a one-item list, so that it fails the comparison instead of
    // looking like a table that lacks nothing.
    const auto lacking = [&] {
        Peek peek(file);
        const ReadingsSchema::Inspection tables = ReadingsSchema::inspect(peek.db());
        return tables.malformed.isEmpty() ? tables.lacking.value(ReadingsSchema::Settings)
                                          : QStringList{tables.malformed};
    };
    // The older shape is made from a current one: readings are stored complete, then four columns
    // are dropped and their values with them.
    QVERIFY(write(1, savedReadings()));
    for (const char *column :
         {"carico_di_prova", "limite_residuo_cicli", "durata_minima", "escursione_temperatura"})
        QVERIFY(Peek(file).exec(
            QStringLiteral("ALTER TABLE ProvastaVerifica DROP COLUMN %1").arg(column)));
    // Compared as a list, so the order must be the one in which the inspection names the columns.
    const QStringList later = {"carico_di_prova", "limite_residuo_cicli", "durata_minima",
                               "escursione_temperatura"};
    QCOMPARE(lacking(), later);
    // The expected readings: the four settings whose columns are gone take their defaults, with no
    // test load and a hold of 0, while the other settings and all rows stay as stored.
    LoadTest before = savedReadings();
    LoadTestSettings settings = before.settings();
    settings.testLoad.reset();
    settings.laterCycleLimit = LoadTestSettings::defaultLaterCycleLimit;
    settings.minimumHold = 0;
    settings.temperatureSpan = LoadTestSettings::defaultTemperatureSpan;
    QVERIFY(before.setSettings(settings).ok());
    QCOMPARE(fileReadings(file, 1), before);

    // Neither of these two writes may alter the table: the first has no readings that would need
    // the columns, the second fails after storing.
    QVERIFY(write(2, LoadTest()));
    QVERIFY(!write(2, loadtest::workedExample(), true));
    QCOMPARE(lacking(), later);
    bool found = true;
    fileReadings(file, 2, &found);
    // The failed write left no readings under counter 2 either.
    QVERIFY(!found);

    // The same readings as in the failed attempt, this time kept, so the columns appear because of
    // the commit and nothing else.
    QVERIFY(write(2, loadtest::workedExample()));
    QCOMPARE(lacking(), QStringList());
    // The row of job 1 has no values in the new columns and must still read with the defaults,
    // exactly as before they were added.
    QCOMPARE(fileReadings(file, 1), before);
    QCOMPARE(fileReadings(file, 2), loadtest::workedExample());
}

void TestReadingsArchive::aJobWithoutReadingsClearsLeftoverReadings()
{
    // Readings left behind for a counter no record holds (written by another program, or kept
    // by a record deleted by one): the new record that gets the counter has none.
    const QString file = chosenArchive(QStringLiteral("avanzi.mdb"));
    {
        // Written directly through the storage class, because SALVA would store a record along
        // with the readings.
        ArchiveFile archive(file);
        QVERIFY(archive.open().ok());
        QVERIFY(archive
                    .write([&](QSqlDatabase &db) {
                        return ReadingsTables(db, file).replace(1, savedReadings());
                    })
                    .ok());
    }
    // The archive has no records, so the new one gets counter 1, the number the leftover readings
    // are stored under.
    QCOMPARE(salvaAndUpdate(LoadTest()), QStringLiteral("1"));
    // Saving a job without readings therefore cannot simply skip the tables where they exist: it
    // has to remove what is stored under its counter, or Leggi would give the job another one's
    // readings.
    QCOMPARE(Peek(file).readingsRows(1), 0);
}

QTEST_MAIN(TestReadingsArchive)
#include "tst_readingsarchive.moc"
