// provasta-archivio letture and verifica as a user runs them, on real archives made by the tool
// itself: the readings of a CSV file go into a record and come out the same (through
// LibreOffice Calc too), the checks print one per line, an archive made before the latest
// settings is judged and saved into without losing anything, and every refusal is Italian, exits
// 1 (2 for wrong words) and leaves the files as they were.
#include "../core/LoadTestFixture.h"
#include "ArchiveTestFiles.h"
#include "ServerArchives.h"
#include "ToolRun.h"
#include "archive/ArchiviaLavoro.h"
#include "core/ExampleJobs.h"
#include "core/LoadTestAnalysis.h"
#include "core/LoadTestCsv.h"
#include "core/StatoLavoro.h"
#include "readings/Riporta.h"
#include "storage/ReadingsArchive.h"
#include "storage/ReadingsSchema.h"
#include "storage/ReadingsTables.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The sound example, on job 1: zero at 08:20, F1 governs, f_calc(438) = 2,906.
const QByteArray kWorkedExample = loadtest::soundExampleCsv();

// A test stopped short: 400 of the job's 438 kg/m², the step at 400 still moving, the residual
// read once. It passed every check before the test load and the settling counted.
const QByteArray kStoppedShort = "comparatori;F1;A1;A2\n"
                                 "posizioni;mezzeria;appoggio;appoggio\n"
                                 "risoluzioni;0,01;0,01;0,01\n"
                                 "gradino;fase;carico;ora;temperatura;F1;A1;A2\n"
                                 "0;carico;0;;;0,00;0,00;0,00\n"
                                 "1;carico;200;;;1,04;0,02;0,02\n"
                                 "2;carico;400;;;2,12;0,04;0,04\n"
                                 "2;carico;400;;;2,15;0,04;0,06\n"
                                 "3;scarico;200;;;1,35;0,03;0,03\n"
                                 "4;scarico;0;;;0,25;0,01;0,01\n";

// The same readings as a logger writes them: a byte order mark, CRLF, comments, the decimal
// point, times and temperatures, a reading not taken.
const QByteArray kLoggerFile = "\xEF\xBB\xBF# registratore 7, prova del 12/03/2003\r\n"
                               "comparatori;F1;A1;A2\r\n"
                               "posizioni;mezzeria;appoggio;appoggio\r\n"
                               "risoluzioni;0.01;0.01;0.005\r\n"
                               "gradino;fase;carico;ora;temperatura;F1;A1;A2\r\n"
                               "0;carico;0;8:00;14.5;0.00;0.00;0.000\r\n"
                               "1;carico;200;08:30;-0.5;1.04;;0.015\r\n"
                               "# pausa\r\n"
                               "2;scarico;0;09:00;;0.3;0.01;0.01\r\n";

// Takes a flat list of names and values in turn and makes the form verifica prints, name, tab,
// value: {"f_max", "2,35"} becomes "f_max", a tab, "2,35". An empty value still gets its tab. The
// loop needs a whole pair, so a name left without its value at the end is dropped.
QStringList lines(const QStringList &pairs)
{
    QStringList out;
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        out << pairs[i] + u'\t' + pairs[i + 1];
    return out;
}

// What the program's own CSV reader makes of the bytes, used as the expected side of the
// comparisons. The readings go through setReadings, so its checks count too, and the settings stay
// those of a new LoadTest. A refusal does not stop the test here: it prints a warning, and the
// comparison that follows has to show the difference.
LoadTest csvReadings(const QByteArray &bytes)
{
    const Parsed<LoadTestCsv::Contents> contents = LoadTestCsv::read(bytes);
    LoadTest test;
    // The order matters: when the parsing failed, setReadings is not called and the test stays
    // empty.
    if (!contents.ok() || !test.setReadings(contents.value.gauges, contents.value.rows).ok())
        qWarning("CSV refused: %s", qPrintable(contents.errore));
    return test;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// The rows of the readings' tables of one record, each value as text ("-" for none), of the
// columns the tables had when looked at.
QStringList storedRows(const QString &archive, qint64 counter,
                       const ReadingsSchema::Inspection &tables)
{
    // The caller passes the inspection in place of having it made here, so that a snapshot taken
    // before columns are added can be repeated afterwards with the same columns, and the two lists
    // compared directly. Rows are kept by their first column, which has to be the record's
    // counter.
    const archivetest::Peek peek(archive);
    const ArchiveDialect dialect = ArchiveDialect::of(peek.db());
    QStringList out;
    for (qsizetype t = 0; t < ReadingsSchema::tables().size(); ++t) {
        // The table as the inspection found it in this archive, with the columns that are there,
        // and not as the present schema defines it: a SELECT naming a lacking column would fail.
        const ReadingsSchema::TableDef table = tables.found(ReadingsSchema::Table(t));
        QSqlQuery q(peek.db());
        // A failed SELECT leaves its error text in the list, so that it shows up in the comparison
        // and is not taken for a table without rows. The loop below then finds no row, since
        // next() is false on a failed query.
        if (!q.exec(ReadingsSchema::selectAllStatement(table, dialect)))
            out << q.lastError().text();
        while (q.next()) {
            if (q.value(0).toLongLong() != counter)
                continue;
            QStringList values;
            // NULL and the empty text have to stay apart here: the first becomes "-", the second
            // stays empty.
            for (int c = 0; c < table.columns.size(); ++c)
                values << (q.value(c).isNull() ? QStringLiteral("-") : q.value(c).toString());
            out << table.name + QStringLiteral(": ") + values.join(QStringLiteral(", "));
        }
    }
    return out;
}

// Looks at the archive anew at each call, on a connection that lasts as long as the call, so the
// result is a snapshot: olderArchive() keeps an early one and compares later ones with it.
ReadingsSchema::Inspection tablesOf(const QString &archive)
{
    const archivetest::Peek peek(archive);
    return ReadingsSchema::inspect(peek.db());
}

// Replaces what the file held. True means that the file opened and took the whole array; the file
// is closed when f goes out of scope, before the caller hands the path to the tool.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// Qt Test runs the private slots in the order declared: initTestCase() once, then init() before
// each test function and again before each of its data rows. Every row therefore starts from an
// untouched example archive in a folder of its own, and no test may count on what an earlier one
// wrote. Most tests run the tool as a process, then look into the archive through ReadingsArchive
// or a Peek.
class TestLettureVerifica : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void newArchivesHaveTheTables();
    void verificaOfTheExampleJob();
    void exampleJobHoldsTheFiguresOfItsReadings();
    void jobOfTheRecord_data();
    void jobOfTheRecord();
    void csvRoundTrip_data();
    void csvRoundTrip();
    void throughCalc_data();
    void throughCalc();
    void olderArchive_data();
    void olderArchive();
    void importKeepsTheSettings();
    void refusals_data();
    void refusals();

private:
    // Valid after init() has made the folder; the file itself need not exist.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // The example archive the row works on: the file, or its copy on the test's server.
    QString exampleArchive(const QString &backend);
    // Started once for the whole run and shared by the rows, so a database on it has to be emptied
    // before a row uses it.
    archivetest::ServerArchives m_servers;
    // Replaced by init() for each row. Letting go of the old QTemporaryDir removes its folder with
    // what the row left in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestLettureVerifica::initTestCase()
{
    // start() gives back the problem as text, empty when there is none; comparing it with an empty
    // string prints that text on failure. When this check fails, Qt Test runs none of the test
    // functions.
    QCOMPARE(m_servers.start(), QString());
}

// For a server, the example file made by init() is copied there with the tool's own copia command,
// into a database emptied first. Calling it again in the same row would start the copy over and
// not give back the archive as changed, so tests call it once, before their changes, and keep the
// path.
QString TestLettureVerifica::exampleArchive(const QString &backend)
{
    const QString file = path(QStringLiteral("esempio.mdb"));
    if (backend == QLatin1String("file"))
        return file;
    const QString server = path(QStringLiteral("esempio.archivio"));
    const QString problem = m_servers.emptyDatabase(server);
    const ToolRun copied = ToolRun::run({QStringLiteral("copia"), file, server});
    // QVERIFY and QCOMPARE leave the function with a plain return, which does not compile where a
    // QString is due. The problem is printed as a warning, and the test goes on with the path to
    // fail at its own checks.
    if (!problem.isEmpty() || copied.status != 0)
        qWarning("%s%s", qPrintable(problem), qPrintable(copied.err));
    return server;
}

// The folder comes first, because path() goes through m_dir. When a check fails here, Qt Test
// skips the test function for that row.
void TestLettureVerifica::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QCOMPARE(ToolRun::run({QStringLiteral("esempio"), path(QStringLiteral("esempio.mdb"))}).status,
             0);
}

// Both ways of making an archive, nuovo and esempio, have to create the readings' tables at once,
// not at the first import.
void TestLettureVerifica::newArchivesHaveTheTables()
{
    const QString empty = path(QStringLiteral("vuoto.mdb"));
    QCOMPARE(ToolRun::run({QStringLiteral("nuovo"), empty}).status, 0);
    for (const QString &file : {empty, path(QStringLiteral("esempio.mdb"))}) {
        archivetest::Peek peek(file);
        QSqlQuery q(peek.db());
        // The sorted list is compared whole, so a missing table fails the test and so does an
        // extra one whose name begins with Provasta.
        QVERIFY(q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                      "name LIKE 'Provasta%' ORDER BY name")));
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        QCOMPARE(names,
                 (QStringList{QStringLiteral("Provasta"), QStringLiteral("ProvastaComparatori"),
                              QStringLiteral("ProvastaLetture"), QStringLiteral("ProvastaRighe"),
                              QStringLiteral("ProvastaVerifica")}));
    }
    // The example's first job has its load test, the second none.
    ReadingsArchive::RecordReadings first, second;
    QVERIFY(ReadingsArchive::read(path(QStringLiteral("esempio.mdb")), 1, first).ok());
    QVERIFY(ReadingsArchive::read(path(QStringLiteral("esempio.mdb")), 2, second).ok());
    QCOMPARE(first.readings, ExampleJobs::firstReadings());
    QVERIFY(first.hasReadings);
    QVERIFY(!second.hasReadings);
    // The stored text is compared as it is, with its leading space: "438" alone would not pass.
    QCOMPARE(archivetest::Peek(path(QStringLiteral("esempio.mdb")))
                 .value(1, QStringLiteral("carprovamq"))
                 .toString(),
             QStringLiteral(" 438"));
}

void TestLettureVerifica::verificaOfTheExampleJob()
{
    // Net deflections 0; 0,565; 1,145; 1,75; 2,35 under load, 1,95; 1,495; 0,98; 0,30 on the
    // way down; every hold within 0,01 mm, the step at 438 read three times, the residual twice.
    // rho = 0,30 / 2,35; f_el = 2,05 against f_calc(438) = 3 * 4,38 * 500^4 / (384 * 200000 *
    // 36800) cm = 2,906 mm; linearity 1 - (438 / 2,35) / (109,5 / 0,565), step 1 the
    // reference; hysteresis 122,09 / 521,77.
    const ToolRun run = ToolRun::run(
        {QStringLiteral("verifica"), path(QStringLiteral("esempio.mdb")), QStringLiteral("1")});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    // The names, their order and the decimal comma are all part of what is tested. A line with
    // nothing to say, such as gradini_non_stabilizzati or avvisi here, is still printed, with an
    // empty value after the tab.
    const QStringList expected = lines({"comparatore",
                                        "F1",
                                        "f_max",
                                        "2,35",
                                        "f_res",
                                        "0,30",
                                        "f_el",
                                        "2,05",
                                        "f_calcolata",
                                        "2,91",
                                        "rapporto_residuo",
                                        "12,8",
                                        "indice_linearita",
                                        "3,8",
                                        "isteresi",
                                        "23,4",
                                        "verifica_residuo",
                                        "sì",
                                        "verifica_elastica",
                                        "sì",
                                        "verifica_linearita",
                                        "sì",
                                        "gradini_non_stabilizzati",
                                        "",
                                        "esito",
                                        "PROVA SUPERATA",
                                        "carico_massimo",
                                        "438",
                                        "carico_di_prova",
                                        "438",
                                        "gradino_carico_massimo",
                                        "4",
                                        "gradino_residuo",
                                        "8",
                                        "comparatori_giudicati",
                                        "F1",
                                        "ciclo_residuo",
                                        "1",
                                        "avvisi",
                                        ""});
    // The whole output is compared, down to the newline after the last line, so a line added to
    // verifica has to be added here and in csvRoundTrip_data() too.
    QCOMPARE(run.out, expected.join(u'\n') + u'\n');
}

// The example's first job holds what RIPORTA puts into it from its own readings, so that its
// documents (which print frecciamax and frecciafine) say what its test report says.
void TestLettureVerifica::exampleJobHoldsTheFiguresOfItsReadings()
{
    ReadingsArchive::RecordReadings record;
    QVERIFY(ReadingsArchive::read(path(QStringLiteral("esempio.mdb")), 1, record).ok());
    // Judges the readings as stored, on the job as stored with them: the same two inputs that come
    // back from one read of the record.
    const LoadTestAnalysis analysis(record.readings, record.job);
    QList<Lavoro> jobs;
    QVERIFY(ExampleJobs::complete(jobs).ok());
    StatoLavoro stato;
    // A copy, so that jobs[0] keeps the figures the example was built with while riportaFrecce()
    // writes its own into stato. If the two differ afterwards, the example's figures no longer
    // follow from its readings.
    stato.lavoro() = jobs[0];
    QVERIFY(riportaFrecce(stato, analysis, 2).ok());
    QCOMPARE(stato.lavoro().frecciamax, jobs[0].frecciamax);
    QCOMPARE(stato.lavoro().frecciafine, jobs[0].frecciafine);
    const archivetest::Peek peek(path(QStringLiteral("esempio.mdb")));
    // The same two figures once more, now in the archive's columns, where they are text with a
    // leading space. Together with the checks above this ties the readings, the job in memory and
    // the stored record to one another.
    QCOMPARE(peek.value(1, QStringLiteral("frecciamax")).toString(), QStringLiteral(" 2,35"));
    QCOMPARE(peek.value(1, QStringLiteral("frecciafine")).toString(), QStringLiteral(" 2,35"));
}

void TestLettureVerifica::jobOfTheRecord_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<qint64>("counter");
    // One row for each pair of backend and job. The counter is a qint64 because both the %lld of
    // the row's name and the type of the column ask for one.
    for (const QString &backend : archivetest::backends())
        for (const qint64 counter : {1, 2})
            QTest::addRow("%s, job %lld", qPrintable(backend), counter) << backend << counter;
}

// What verifica judges a record by is its job as reading the record into the program gives it
// (the self weights ppc, ppn and ppm are columns, their sum pp is not).
void TestLettureVerifica::jobOfTheRecord()
{
    QFETCH(QString, backend);
    QFETCH(qint64, counter);
    QList<Lavoro> jobs;
    QVERIFY(ExampleJobs::complete(jobs).ok());
    // Records count from 1 and the list from 0, so record 2 is jobs[1]. The expected job comes
    // from the example in memory, the other from the archive, and they are compared field by field
    // so that a failure names the field that went wrong.
    const LoadTestJob expected = LoadTestJob::of(jobs[counter - 1]);
    ReadingsArchive::RecordReadings record;
    QVERIFY(ReadingsArchive::read(exampleArchive(backend), counter, record).ok());
    const LoadTestJob &job = record.job;
    QCOMPARE(job.deflectionCoefficient, expected.deflectionCoefficient);
    QCOMPARE(job.span, expected.span);
    QCOMPARE(job.elasticModulus, expected.elasticModulus);
    QCOMPARE(job.inertia, expected.inertia);
    QCOMPARE(job.testLoad, expected.testLoad);
    QCOMPARE(job.theoreticalDeflection, expected.theoreticalDeflection);
    QCOMPARE(job.theoreticalLoad, expected.theoreticalLoad);
    QCOMPARE(job.startDate, expected.startDate);
    // The checks above would pass if both sides were wrong in the same way; these compare job 1
    // with figures worked out apart from the program. The product is 0,2906 cm, that is 2,906 mm.
    // Job 2 has no such figures here.
    if (counter == 1) {
        // Worked by hand: 3 * 4,38 * 500^4 / (384 * 200000 * 36800) cm; the whole load
        // 150 + 50 + the self weights + 120 = 612 kg/m².
        QCOMPARE(QString::number(*job.deflectionAt(438), 'f', 3), QStringLiteral("2.906"));
        QCOMPARE(job.theoreticalLoad, 612.0);
        QCOMPARE(job.startDate, QDate(2003, 3, 12));
    }
}

// Four files for each backend. The first two also carry the output verifica must print after the
// import, the other two test the reading and writing of the CSV alone.
void TestLettureVerifica::csvRoundTrip_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("verifica"); // empty: not compared
    LoadTest example = ExampleJobs::firstReadings();
    // The stopped test, worked through: F1 less the mean of A1 and A2 gives 1,02 at 200, then 2,12
    // - 0,04 = 2,08 and 2,15 - 0,05 = 2,10 at 400, 1,32 and 0,24 on the way down. rho is 0,24 /
    // 2,10 = 11,4 %; linearity 1 - (400 / 2,10) / (200 / 1,02) = 2,9 %. The area under the loading
    // branch is 102 + 324 = 426, under the unloading one 234 + 108 = 342, so the hysteresis is 84
    // / 426 = 19,7 %.
    for (const QString &backend : archivetest::backends()) {
        // F1: 1,01 (after 1,00: settled); 2,09 (2,05, 2,08, 2,09: settled); 1,34; 0,30 (after
        // 0,31: settled); rho 0,30 / 2,09; f_el 1,79 against 2,91; linearity 1 - (438 / 2,09)
        // / (219 / 1,01); hysteresis 105,12 / 465,375. F2 passes too, below F1. The hold at
        // load 0 drifts by 0,02 mm: a warning.
        QTest::addRow("%s, %s", "the sound example", qPrintable(backend))
            << backend << kWorkedExample
            << lines({"comparatore",
                      "F1",
                      "f_max",
                      "2,09",
                      "f_res",
                      "0,30",
                      "f_el",
                      "1,79",
                      "f_calcolata",
                      "2,91",
                      "rapporto_residuo",
                      "14,4",
                      "indice_linearita",
                      "3,3",
                      "isteresi",
                      "22,6",
                      "verifica_residuo",
                      "sì",
                      "verifica_elastica",
                      "sì",
                      "verifica_linearita",
                      "sì",
                      "gradini_non_stabilizzati",
                      "",
                      "esito",
                      "PROVA SUPERATA",
                      "carico_massimo",
                      "438",
                      "carico_di_prova",
                      "438",
                      "gradino_carico_massimo",
                      "2",
                      "gradino_residuo",
                      "4",
                      "comparatori_giudicati",
                      "F1, F2",
                      "ciclo_residuo",
                      "1",
                      "avvisi",
                      ""});
        // f_calc(400) = 2,654 mm.
        QTest::addRow("%s, %s", "a test stopped short", qPrintable(backend))
            << backend << kStoppedShort
            << lines({"comparatore",
                      "F1",
                      "f_max",
                      "2,10",
                      "f_res",
                      "0,24",
                      "f_el",
                      "1,86",
                      "f_calcolata",
                      "2,65",
                      "rapporto_residuo",
                      "11,4",
                      "indice_linearita",
                      "2,9",
                      "isteresi",
                      "19,7",
                      "verifica_residuo",
                      "sì",
                      "verifica_elastica",
                      "sì",
                      "verifica_linearita",
                      "sì",
                      "gradini_non_stabilizzati",
                      "2",
                      "esito",
                      "VERIFICA INCOMPLETA: carico massimo applicato 400 kg/m² inferiore al carico "
                      "di prova 438 kg/m²; F1, gradino 2 (carico massimo): non stabilizzato: "
                      "ultime due frecce 2,08 e 2,10 mm; F1, gradino 4 (residuo): una sola "
                      "lettura: la stabilizzazione non è dimostrata",
                      "carico_massimo",
                      "400",
                      "carico_di_prova",
                      "438",
                      "gradino_carico_massimo",
                      "2",
                      "gradino_residuo",
                      "4",
                      "comparatori_giudicati",
                      "F1",
                      "ciclo_residuo",
                      "1",
                      "avvisi",
                      ""});
        // The empty list makes csvRoundTrip() skip the run of verifica: this row is about the
        // forms a file may have, not about the judgement.
        QTest::addRow("%s, %s", "a logger's file", qPrintable(backend))
            << backend << kLoggerFile << QStringList();
        // The one row whose input is already in the form the program writes, so here the exported
        // file has to equal the imported one byte for byte.
        QTest::addRow("%s, %s", "the example job's test", qPrintable(backend))
            << backend << LoadTestCsv::write(example) << QStringList();
    }
}

// Follows the readings from a file into the archive and out to another file, checking them at each
// stop: in the record, in the exported file and, where the row has it, in what verifica says of
// them.
void TestLettureVerifica::csvRoundTrip()
{
    QFETCH(QString, backend);
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, verifica);
    const QString archive = exampleArchive(backend);
    const QString in = path(QStringLiteral("letture.csv"));
    // The export refuses a file that exists, so this name must still be free; the new folder of
    // each row sees to that.
    const QString out = path(QStringLiteral("esportate.csv"));
    QVERIFY(writeFile(in, csv));
    // Into the second job, which had none, and into the first, whose test it replaces.
    for (const QString counter : {QStringLiteral("2"), QStringLiteral("1")}) {
        const ToolRun imported = ToolRun::run(
            {QStringLiteral("letture"), archive, counter, QStringLiteral("--importa"), in});
        // Standard error is compared before the status, so that a failed run shows its message and
        // not just a number. Most of the checks on the tool in these tests go in this order.
        QCOMPARE(imported.err, QString());
        QCOMPARE(imported.status, 0);
        // The three values go in through one call of arg(), which puts them in together: a percent
        // sign in a path is not taken for a place marker.
        QCOMPARE(imported.out, QStringLiteral("Importate nel lavoro numero %1 dell'archivio \"%2\" "
                                              "le letture del file \"%3\".\n")
                                   .arg(counter, archive, in));
        ReadingsArchive::RecordReadings record;
        QVERIFY(ReadingsArchive::read(archive, counter.toLongLong(), record).ok());
        // The record is read through the library and not through the tool, so a fault in the
        // import cannot be hidden by an equal one in the export.
        QCOMPARE(record.readings.gauges(), csvReadings(csv).gauges());
        QCOMPARE(record.readings.rows(), csvReadings(csv).rows());
    }
    const ToolRun exported = ToolRun::run({QStringLiteral("letture"), archive, QStringLiteral("1"),
                                           QStringLiteral("--esporta"), out});
    QCOMPARE(exported.err, QString());
    QCOMPARE(exported.status, 0);
    QCOMPARE(exported.out, QStringLiteral("Esportate le letture del lavoro numero 1 dell'archivio "
                                          "\"%1\" nel file \"%2\".\n")
                               .arg(archive, out));
    // CSV -> archive -> CSV: the same readings, in the form the program writes.
    const LoadTest fromFile = csvReadings(csv);
    QCOMPARE(csvReadings(fileBytes(out)).gauges(), fromFile.gauges());
    QCOMPARE(csvReadings(fileBytes(out)).rows(), fromFile.rows());
    // Compared with what write() makes of the readings, not with the bytes that went in: the
    // logger's file has a byte order mark, CRLF, comments and decimal points that the program does
    // not write back.
    QCOMPARE(fileBytes(out), LoadTestCsv::write(fromFile));

    // The record's settings are still the example's, since an import changes the readings alone.
    if (!verifica.isEmpty()) {
        const ToolRun checked =
            ToolRun::run({QStringLiteral("verifica"), archive, QStringLiteral("1")});
        QCOMPARE(checked.status, 0);
        QCOMPARE(checked.out, verifica.join(u'\n') + u'\n');
    }
}

// A readings' file saved again by LibreOffice Calc under the Italian settings, as a collaudatore
// who looks at the readings in a spreadsheet does: quotes only where needed, trailing empty
// fields, "0,00" as "0", "08:00" as "08:00:00" (and, not saved as shown, the dates with their
// seconds too). It imports back to the same readings, judged the same.
void TestLettureVerifica::throughCalc_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QString>("options"); // of Calc's CSV filter, import and export alike
    // ";", '"' where a text needs it, UTF-8, from line 1, Italian, text unquoted, special
    // numbers (times, dates) recognised; then, saving, the cells as shown or not.
    const QString options = QStringLiteral("59,34,76,1,,1040,false,true");
    const QByteArray example = LoadTestCsv::write(ExampleJobs::firstReadings());
    // Two files, each saved in both ways, make four rows. The choice is the last field of the
    // filter's options, added here to the common part.
    for (const bool shown : {true, false}) {
        const char *form = shown ? "as shown" : "not as shown";
        const QString saved =
            options + (shown ? QStringLiteral(",true") : QStringLiteral(",false"));
        QTest::addRow("the example job's test, %s", form) << example << saved;
        QTest::addRow("the sound example, %s", form) << kWorkedExample << saved;
    }
}

// The readings go into record 1, out to a file, through Calc and back into record 2, so that at
// the end both versions lie in one archive and can be compared.
void TestLettureVerifica::throughCalc()
{
    QFETCH(QByteArray, csv);
    QFETCH(QString, options);
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // A missing LibreOffice is a failure and not a skipped test, so a machine without it cannot
    // pass unnoticed.
    if (soffice.isEmpty())
        QFAIL("soffice is not installed: this test needs LibreOffice Calc (Debian package "
              "libreoffice-calc-nogui, in scripts/packages; scripts/setup installs it).");
    const QString archive = path(QStringLiteral("esempio.mdb"));
    const QString in = path(QStringLiteral("letture.csv"));
    const QString exported = path(QStringLiteral("esportate.csv"));
    QVERIFY(writeFile(in, csv));
    // The file given to Calc is the tool's own export and not the CSV of the row, since that is
    // the file a user would open.
    QCOMPARE(ToolRun::run({"letture", archive, "1", "--importa", in}).err, QString());
    QCOMPARE(ToolRun::run({"letture", archive, "1", "--esporta", exported}).err, QString());

    // Calc in a home of its own, as a user under it_IT.UTF-8 runs it.
    const QDir calcDir(path(QStringLiteral("calc")));
    // The folder has to exist before soffice starts with it as HOME. LibreOffice keeps its profile
    // under the home folder, so the run neither reads nor changes that of the person running the
    // tests.
    QVERIFY(QDir().mkpath(calcDir.filePath(QStringLiteral("home"))));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), calcDir.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("it_IT.UTF-8"));
    // LC_ALL overrides the other locale variables, so an LC_ setting left in the environment
    // cannot bring back another decimal sign or date form.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("it_IT.UTF-8"));
    QProcess calc;
    calc.setProcessEnvironment(environment);
    // The same filter reads and writes the file: separators and language must agree on both sides
    // for the result to be a readings' file again.
    const QString filter = QStringLiteral("Text - txt - csv (StarCalc):") + options;
    calc.start(soffice,
               {QStringLiteral("--headless"), QStringLiteral("--infilter=") + filter,
                QStringLiteral("--convert-to"), QStringLiteral("csv:") + filter,
                QStringLiteral("--outdir"), calcDir.filePath(QStringLiteral("out")), exported});
    // The limit is in milliseconds: 180000 is three minutes. The call also returns false when
    // soffice could not be started at all.
    QVERIFY2(calc.waitForFinished(180000), "LibreOffice Calc did not end within three minutes");
    const QString resaved = calcDir.filePath(QStringLiteral("out/esportate.csv"));
    // The exit code is not enough by itself, so the resaved file has to be there too. On failure
    // the test prints what soffice wrote on standard error.
    QVERIFY2(calc.exitStatus() == QProcess::NormalExit && calc.exitCode() == 0 &&
                 QFile::exists(resaved),
             calc.readAllStandardError().constData());
    // Calc did rewrite it, the times with their seconds.
    QVERIFY2(fileBytes(resaved).contains(";08:20:00;"), fileBytes(resaved).constData());

    // Into the second record, so that the first keeps the readings as they were before Calc.
    const ToolRun imported = ToolRun::run({"letture", archive, "2", "--importa", resaved});
    QCOMPARE(imported.err, QString());
    QCOMPARE(imported.status, 0);
    ReadingsArchive::RecordReadings before, after;
    QVERIFY(ReadingsArchive::read(archive, 1, before).ok());
    QVERIFY(ReadingsArchive::read(archive, 2, after).ok());
    QCOMPARE(after.readings.gauges(), before.readings.gauges());
    // The counts are compared first, because the loop below uses the same index in both lists.
    QCOMPARE(after.readings.rows().size(), before.readings.rows().size());
    // The rows cannot be compared as whole lists, because the text of their times differs: "08:20"
    // against "08:20:00".
    for (qsizetype r = 0; r < before.readings.rows().size(); ++r) {
        ReadingRow was = before.readings.rows()[r];
        ReadingRow is = after.readings.rows()[r];
        // The same moment, written with its seconds.
        const auto wasWhen = ReadingRow::whenOf(was.time);
        const auto isWhen = ReadingRow::whenOf(is.time);
        // Both times have to be readable before they are dereferenced. It also means that the
        // files used here need a time on every row.
        QVERIFY2(wasWhen && isWhen, qPrintable(was.time + QStringLiteral(" / ") + is.time));
        QCOMPARE(isWhen->date, wasWhen->date);
        QCOMPARE(isWhen->time, wasWhen->time);
        // The two texts have just been found to mean the same moment. With one put in place of the
        // other, the comparison of the whole row covers the remaining fields.
        is.time = was.time;
        QCOMPARE(is, was);
    }
    // Judged the same, on the same job.
    const QString judged = ToolRun::run({"verifica", archive, "1"}).out;
    QVERIFY(ReadingsArchive::write(archive, 1, after.readings).ok());
    QCOMPARE(ToolRun::run({"verifica", archive, "1"}).out, judged);
}

void TestLettureVerifica::olderArchive_data()
{
    QTest::addColumn<QString>("backend");
    for (const QString &backend : archivetest::backends())
        QTest::newRow(qPrintable(backend)) << backend;
}

// An archive made before the test load, the later cycles' limit, the minimum hold and the
// temperature span were stored with the readings: its ProvastaVerifica lacks their columns.
// Its readings open with their defaults and are judged by the present checks; reading it adds
// nothing, and saving a job with readings into it adds the columns and keeps what it held.
void TestLettureVerifica::olderArchive()
{
    // The older archive is made from a present one: known settings are written, then four columns
    // are dropped. What follows is in two parts, first the commands that only read, which must
    // leave the table as it is, then an import, which must complete it.
    QFETCH(QString, backend);
    const QString archive = exampleArchive(backend);
    LoadTest test = ExampleJobs::firstReadings();
    // Only settings whose columns stay are given a value. The four dropped ones keep their
    // defaults, so nothing is lost with their columns and the record must read back equal to test.
    LoadTestSettings settings;
    settings.residualLimit = 0.2;
    settings.settlingTolerance = 0.02;
    settings.calculatedDeflection = 3;
    QVERIFY(test.setSettings(settings).ok());
    QVERIFY(ReadingsArchive::write(archive, 1, test).ok());
    // The same job judged in an archive of today, for comparison.
    const QString today = path(QStringLiteral("oggi.mdb"));
    // A second archive with the same job, readings and settings, but with all the columns. What
    // verifica says of it is what it must say of the older one, before and after the columns are
    // added.
    QCOMPARE(ToolRun::run({QStringLiteral("esempio"), today}).status, 0);
    QVERIFY(ReadingsArchive::write(today, 1, test).ok());
    const QString judged = ToolRun::run({"verifica", today, "1"}).out;
    // Makes sure that the output used for comparison is a real judgement: two runs that failed
    // alike would also print the same.
    QVERIFY2(judged.contains(QStringLiteral("\nesito\tPROVA SUPERATA\n")), qPrintable(judged));
    {
        // The block ends the Peek before the tool and the library open the archive, so the changes
        // are made and the connection is gone by then.
        const archivetest::Peek peek(archive);
        for (const char *column :
             {"carico_di_prova", "limite_residuo_cicli", "durata_minima", "escursione_temperatura"})
            QVERIFY(peek.exec(
                QStringLiteral("ALTER TABLE ProvastaVerifica DROP COLUMN %1").arg(column)));
    }
    // Lacking columns and a malformed table are different findings: the first is an older archive
    // that can still be used, the second is refused, as the rows of refusals_data() with
    // altrui.mdb show. This archive has to fall under the first, with exactly four columns
    // lacking.
    const ReadingsSchema::Inspection older = tablesOf(archive);
    QCOMPARE(older.malformed, QString());
    QCOMPARE(older.lacking.value(ReadingsSchema::Settings).size(), 4);
    // Taken before any of the commands under test has touched the archive, to be compared after
    // the import.
    const QStringList stored = storedRows(archive, 1, older);

    ReadingsArchive::RecordReadings record;
    QVERIFY(ReadingsArchive::read(archive, 1, record).ok());
    // The equality covers the settings too: the three that were stored and the four that now come
    // from the defaults.
    QCOMPARE(record.readings, test);
    const ToolRun run = ToolRun::run({"verifica", archive, "1"});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.out, judged);
    QCOMPARE(ToolRun::run({"letture", archive, "1", "--esporta", path("esportate.csv")}).status, 0);
    // Neither the read, nor verifica, nor the export may have added a column: an archive that is
    // only looked at stays as it was.
    QCOMPARE(tablesOf(archive).lacking, older.lacking);

    // A job with readings saved into it: the columns come with that write.
    const QString in = path(QStringLiteral("letture.csv"));
    QVERIFY(writeFile(in, kWorkedExample));
    const ToolRun imported = ToolRun::run({"letture", archive, "2", "--importa", in});
    QCOMPARE(imported.err, QString());
    QCOMPARE(imported.status, 0);
    const ReadingsSchema::Inspection now = tablesOf(archive);
    QCOMPARE(now.malformed, QString());
    QVERIFY(!now.older());
    // Read with the old inspection, and so without the new columns: the rows of record 1 must not
    // have changed through a write to record 2.
    QCOMPARE(storedRows(archive, 1, older), stored);
    // In the new columns record 1 has NULL, not a copy of the defaults, so the archive still tells
    // "not set" from a value equal to the default. The count of 1 shows also that the record has
    // one row of settings and no second one.
    QCOMPARE(archivetest::Peek(archive)
                 .scalar(QStringLiteral("SELECT COUNT(*) FROM ProvastaVerifica WHERE contatore = 1 "
                                        "AND carico_di_prova IS NULL AND limite_residuo_cicli IS "
                                        "NULL AND durata_minima IS NULL AND escursione_temperatura "
                                        "IS NULL"))
                 .toInt(),
             1);
    QVERIFY(ReadingsArchive::read(archive, 1, record).ok());
    QCOMPARE(record.readings, test);
    QCOMPARE(ToolRun::run({"verifica", archive, "1"}).out, judged);
    QVERIFY(ReadingsArchive::read(archive, 2, record).ok());
    QCOMPARE(record.readings.rows(), csvReadings(kWorkedExample).rows());
    // A CSV file carries no settings and record 2 had none, so it must end up with the defaults
    // and not with those of record 1.
    QCOMPARE(record.readings.settings(), LoadTestSettings());
}

void TestLettureVerifica::importKeepsTheSettings()
{
    const QString archive = path(QStringLiteral("esempio.mdb"));
    LoadTest test = ExampleJobs::firstReadings();
    // Each setting gets a value, so that one forgotten by the import would show in the comparison
    // below. Some also change the judgement: the limit of 0,10 is under the 0,30 / 2,09 = 0,144 of
    // the file imported next.
    LoadTestSettings settings;
    settings.referenceGauge = QStringLiteral("F1");
    settings.residualLimit = 0.10;
    settings.linearityLimit = 0.2;
    settings.settlingTolerance = 0.015;
    settings.calculatedDeflection = 3;
    settings.testLoad = 400;
    settings.laterCycleLimit = 0.1;
    settings.minimumHold = 0.5;
    settings.temperatureSpan = 1;
    QVERIFY(test.setSettings(settings).ok());
    QVERIFY(ReadingsArchive::write(archive, 1, test).ok());

    const QString in = path(QStringLiteral("letture.csv"));
    QVERIFY(writeFile(in, kWorkedExample));
    QCOMPARE(ToolRun::run({QStringLiteral("letture"), archive, QStringLiteral("1"),
                           QStringLiteral("--importa"), in})
                 .status,
             0);
    ReadingsArchive::RecordReadings record;
    QVERIFY(ReadingsArchive::read(archive, 1, record).ok());
    // The import replaces the rows and must leave the settings alone. Both are checked, since an
    // import that did nothing would pass the first check by itself.
    QCOMPARE(record.readings.settings(), settings);
    QCOMPARE(record.readings.rows(), csvReadings(kWorkedExample).rows());

    // Judged by the record's own settings: rho 14,4 % over its limit of 10 %, against its
    // typed calculated deflection and its test load; the hold at 438 kg/m² (40 minutes) is
    // longer than its half hour.
    const ToolRun checked =
        ToolRun::run({QStringLiteral("verifica"), archive, QStringLiteral("1")});
    QCOMPARE(checked.status, 0);
    // The numbers used below are places in the output, counted from 0: f_calcolata is the fifth
    // line, esito the thirteenth. A line added to verifica before them would move them. value()
    // gives an empty string past the end, so a short output fails the comparison without a crash.
    const QStringList out = checked.out.split(u'\n');
    QCOMPARE(out.value(4), QStringLiteral("f_calcolata\t3,00"));
    QCOMPARE(out.value(8), QStringLiteral("verifica_residuo\tno"));
    QVERIFY2(out.value(12).startsWith(QStringLiteral("esito\tPROVA NON SUPERATA: ")),
             qPrintable(out.value(12)));
    // The 400 set above takes the place of the job's own 438.
    QCOMPARE(out.value(14), QStringLiteral("carico_di_prova\t400"));
}

// Each row is a command line to be refused. The paths cannot be written here in full, because the
// folder is made anew for each row; refusals() fills them in and prepares the files named.
void TestLettureVerifica::refusals_data()
{
    // %1 stands for the test folder, in the words and in what is said.
    QTest::addColumn<QStringList>("args");
    // 1 when the words were understood but the work could not be done, 2 when the command line
    // itself is wrong.
    QTest::addColumn<int>("status");
    // Compared as the beginning of the line, so a row may stop before the part that does not
    // concern it.
    QTest::addColumn<QString>("said");      // the first line on standard error
    QTest::addColumn<QString>("untouched"); // a file that must stay as it was (or absent)
    // The archive made by init(); as the last value of a row it is also the file that must not
    // change.
    const QString e = QStringLiteral("%1/esempio.mdb");
    QTest::newRow("verifica: no such record")
        << QStringList{"verifica", e, "99"} << 1
        << "Nell'archivio \"%1/esempio.mdb\" non c'è il lavoro numero 99." << e;
    QTest::newRow("verifica: a record without readings")
        << QStringList{"verifica", e, "2"} << 1
        << "Il lavoro numero 2 dell'archivio \"%1/esempio.mdb\" non ha letture della prova di "
           "carico."
        << e;
    QTest::newRow("verifica: not an archive")
        << QStringList{"verifica", "%1/testo.mdb", "1"} << 1
        << "Il file \"%1/testo.mdb\" non è un archivio di Provasta"
        << "%1/testo.mdb";
    // Here the file to be left alone does not exist: the run must not create an archive by opening
    // it.
    QTest::newRow("verifica: no file") << QStringList{"verifica", "%1/manca.mdb", "1"} << 1
                                       << "Il file archivio \"%1/manca.mdb\" non esiste."
                                       << "%1/manca.mdb";
    // The message has to name the table and the column found lacking. In the import row further
    // down the same archive is refused before anything is written into it.
    QTest::newRow("verifica: a readings' table of another program")
        << QStringList{"verifica", "%1/altrui.mdb", "1"} << 1
        << "Nel file archivio \"%1/altrui.mdb\" le tabelle delle letture della prova di carico "
           "non sono quelle di Provasta (nella tabella ProvastaRighe manca la colonna riga): le "
           "letture non si possono usare."
        << "%1/altrui.mdb";
    QTest::newRow("verifica: a counter that is no number")
        << QStringList{"verifica", e, "uno"} << 1 << "Contatore non valido: \"uno\"." << e;
    QTest::newRow("verifica: a word missing")
        << QStringList{"verifica", e} << 2 << "Argomenti non validi." << e;
    QTest::newRow("letture: no option")
        << QStringList{"letture", e, "1", "%1/letture.csv"} << 2 << "Argomenti non validi." << e;
    QTest::newRow("letture: an unknown option")
        << QStringList{"letture", e, "1", "--leggi", "%1/letture.csv"} << 2
        << "Argomenti non validi." << e;
    // One bad number refuses the whole file: the archive stays as it was, the good lines before it
    // are not imported.
    QTest::newRow("import: a bad line")
        << QStringList{"letture", e, "1", "--importa", "%1/sbagliato.csv"} << 1
        << "Riga 12, colonna 3: il carico «-219» non è un numero da 0 in su" << e;
    QTest::newRow("import: a time back on the same day")
        << QStringList{"letture", e, "1", "--importa", "%1/indietro.csv"} << 1
        << "Riga 10: l'ora 09:10 è precedente a quella della riga 9 (09:20): se la prova è "
           "passata al giorno dopo, scrivere la data (gg/mm/aaaa hh:mm)."
        << e;
    QTest::newRow("import: no such record")
        << QStringList{"letture", e, "99", "--importa", "%1/letture.csv"} << 1
        << "Nell'archivio \"%1/esempio.mdb\" non c'è il lavoro numero 99." << e;
    QTest::newRow("import: no CSV file")
        << QStringList{"letture", e, "1", "--importa", "%1/manca.csv"} << 1
        << "Il file «%1/manca.csv» non si può leggere." << e;
    QTest::newRow("import: a read-only archive")
        << QStringList{"letture", "%1/sola-lettura.mdb", "1", "--importa", "%1/letture.csv"} << 1
        << "Il file archivio \"%1/sola-lettura.mdb\" è di sola lettura"
        << "%1/sola-lettura.mdb";
    QTest::newRow("import: a damaged archive over 512 pages, away from what is written")
        << QStringList{"letture", "%1/danneggiato.mdb", "1", "--importa", "%1/letture.csv"} << 1
        << "Il file archivio \"%1/danneggiato.mdb\" è danneggiato"
        << "%1/danneggiato.mdb";
    QTest::newRow("import: a readings' table of another program")
        << QStringList{"letture", "%1/altrui.mdb", "1", "--importa", "%1/letture.csv"} << 1
        << "Nel file archivio \"%1/altrui.mdb\" le tabelle delle letture"
        << "%1/altrui.mdb";
    // The file that would be overwritten is the one watched here, not the archive.
    QTest::newRow("export: the file exists")
        << QStringList{"letture", e, "1", "--esporta", "%1/letture.csv"} << 1
        << "Il file \"%1/letture.csv\" esiste già: non viene sovrascritto."
        << "%1/letture.csv";
    // The export has to be refused before its file is opened for writing, so that no empty
    // nuovo.csv is left behind.
    QTest::newRow("export: a record without readings")
        << QStringList{"letture", e, "2", "--esporta", "%1/nuovo.csv"} << 1
        << "Il lavoro numero 2 dell'archivio \"%1/esempio.mdb\" non ha letture della prova di "
           "carico."
        << "%1/nuovo.csv";
}

// All the files named in refusals_data() are made for every row, whichever the row uses. Then the
// command runs once, and its status, the first line of its message, its empty standard output and
// the bytes of the watched file are checked.
void TestLettureVerifica::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, said);
    QFETCH(QString, untouched);
    QByteArray bad = kWorkedExample;
    // Changes the load of step 3 alone. The load is the third field, hence "Riga 12, colonna 3" in
    // the message expected.
    bad.replace("3;scarico;219;", "3;scarico;-219;"); // line 12
    QVERIFY(writeFile(path(QStringLiteral("letture.csv")), kWorkedExample));
    QVERIFY(writeFile(path(QStringLiteral("sbagliato.csv")), bad));
    // The reading before this one is at 09:20, so 09:10 goes back in time. replace() works in
    // place, so it is given a copy of the constant.
    QVERIFY(writeFile(path(QStringLiteral("indietro.csv")),
                      QByteArray(kWorkedExample).replace(";09:40;", ";09:10;")));
    QVERIFY(writeFile(path(QStringLiteral("testo.mdb")), "Non sono un archivio.\n"));
    const QString readOnly = path(QStringLiteral("sola-lettura.mdb"));
    QVERIFY(QFile::copy(path(QStringLiteral("esempio.mdb")), readOnly));
    // The copy is made first and its write permission taken away after, since it has to be an
    // ordinary file until its contents are there.
    QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    // Another program's table of the same name, in an archive whose record 1 exists.
    const QString foreign = path(QStringLiteral("altrui.mdb"));
    QVERIFY(archivetest::makeArchive(foreign, {archivetest::record(QStringLiteral("Primo"))})
                .isEmpty());
    // The table has the name of one of the tool's tables but lacks the column riga, which is what
    // the message expected names.
    QVERIFY(archivetest::Peek(foreign).exec(
        QStringLiteral("CREATE TABLE ProvastaRighe (contatore INTEGER, nota TEXT)")));

    // The example archive grown past 512 pages, with a page in the middle of its table
    // overwritten: neither record 1 nor the readings' tables lie there.
    const QString damaged = path(QStringLiteral("danneggiato.mdb"));
    QVERIFY(QFile::copy(path(QStringLiteral("esempio.mdb")), damaged));
    qint64 page = 0;
    {
        archivetest::Peek peek(damaged);
        // The 300 rows of 8000 characters make 2.400.000 bytes, and 2.400.000 / 4096 is about 586
        // pages, past the 512 needed. In SQLite's printf the precision given to %c repeats the
        // character.
        QVERIFY(peek.exec(QStringLiteral(
            "INSERT INTO Provasta (Proprietario) SELECT printf('%.*c', 8000, 'x') FROM (WITH "
            "RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) SELECT i "
            "FROM n)")));
        QVERIFY(peek.scalar(QStringLiteral("PRAGMA page_count")).toLongLong() > 512);
        // The page is looked up and not assumed: dbstat lists the leaf pages of the table
        // Provasta, and the one halfway along is taken. Record 1 lies at the beginning of the
        // table, far from it.
        page = peek.scalar(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'Provasta' AND "
                                          "pagetype = 'leaf' ORDER BY path LIMIT 1 OFFSET (SELECT "
                                          "COUNT(*) / 2 FROM dbstat WHERE name = 'Provasta' AND "
                                          "pagetype = 'leaf')"))
                   .toLongLong();
    }
    // Page 1 holds the header of the database file, and damage there would make it unreadable as a
    // database, which is another case. A query that found nothing gives 0 and stops here too.
    QVERIFY(page > 1);
    // Pages count from 1, bytes from 0: page 301 would begin at 300 * 4096 = 1.228.800. The bytes
    // overwritten are the start of the page, where SQLite keeps the page's own header. The Peek
    // has ended with its block, so its connection is gone by now.
    QVERIFY(archivetest::overwrite(damaged, (page - 1) * 4096, QByteArray(800, 'Z')));

    // A word without %1, such as "verifica" or "99", comes back from arg() unchanged.
    for (QString &arg : args)
        arg = arg.arg(m_dir->path());
    untouched = untouched.arg(m_dir->path());
    // Read after all the files are ready and just before the run, so that a difference can come
    // from the run alone.
    const QByteArray before = fileBytes(untouched);
    const ToolRun run = ToolRun::run(args);
    QCOMPARE(run.status, status);
    // The rest of standard error is not compared.
    const QString line = run.err.section(u'\n', 0, 0);
    QVERIFY2(line.startsWith(said.arg(m_dir->path())), qPrintable(line));
    QCOMPARE(run.out, QString());
    QCOMPARE(fileBytes(untouched), before);
}

// A main() with a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestLettureVerifica)
#include "tst_lettureverifica.moc"
