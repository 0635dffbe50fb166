// provasta-archivio letture and verifica as a user runs them, on real archives made by the tool
// itself: the readings of a CSV file go into a record and come out the same, the checks print
// as the issue lists them, and every refusal is Italian, exits 1 (2 for wrong words) and leaves
// the files as they were.
#include "ArchiveTestFiles.h"
#include "ServerArchives.h"
#include "ToolRun.h"
#include "archive/ArchiviaLavoro.h"
#include "core/ExampleJobs.h"
#include "core/LoadTestCsv.h"
#include "storage/ReadingsArchive.h"
#include "storage/ReadingsTables.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The worked example of the issue: the checks are worked by hand there.
const QByteArray kWorkedExample = "comparatori;F1;A1;A2\n"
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

QStringList lines(const QStringList &pairs)
{
    QStringList out;
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2)
        out << pairs[i] + u'\t' + pairs[i + 1];
    return out;
}

LoadTest csvReadings(const QByteArray &bytes)
{
    const Parsed<LoadTestCsv::Contents> contents = LoadTestCsv::read(bytes);
    LoadTest test;
    if (!contents.ok() || !test.setReadings(contents.value.gauges, contents.value.rows).ok())
        qWarning("CSV refused: %s", qPrintable(contents.errore));
    return test;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestLettureVerifica : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void newArchivesHaveTheTables();
    void verificaOfTheExampleJob();
    void csvRoundTrip_data();
    void csvRoundTrip();
    void importKeepsTheSettings();
    void refusals_data();
    void refusals();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // The example archive the row works on: the file, or its copy on the test's server.
    QString exampleArchive(const QString &backend);
    archivetest::ServerArchives m_servers;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestLettureVerifica::initTestCase()
{
    QCOMPARE(m_servers.start(), QString());
}

QString TestLettureVerifica::exampleArchive(const QString &backend)
{
    const QString file = path(QStringLiteral("esempio.mdb"));
    if (backend == QLatin1String("file"))
        return file;
    const QString server = path(QStringLiteral("esempio.archivio"));
    const QString problem = m_servers.emptyDatabase(server);
    const ToolRun copied = ToolRun::run({QStringLiteral("copia"), file, server});
    if (!problem.isEmpty() || copied.status != 0)
        qWarning("%s%s", qPrintable(problem), qPrintable(copied.err));
    return server;
}

void TestLettureVerifica::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QCOMPARE(ToolRun::run({QStringLiteral("esempio"), path(QStringLiteral("esempio.mdb"))}).status,
             0);
}

void TestLettureVerifica::newArchivesHaveTheTables()
{
    const QString empty = path(QStringLiteral("vuoto.mdb"));
    QCOMPARE(ToolRun::run({QStringLiteral("nuovo"), empty}).status, 0);
    for (const QString &file : {empty, path(QStringLiteral("esempio.mdb"))}) {
        archivetest::Peek peek(file);
        QSqlQuery q(peek.db());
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
    QCOMPARE(archivetest::Peek(path(QStringLiteral("esempio.mdb")))
                 .value(1, QStringLiteral("carprovamq"))
                 .toString(),
             QStringLiteral(" 438"));
}

void TestLettureVerifica::verificaOfTheExampleJob()
{
    // Net deflections 0; 0,565; 1,145; 1,75; 2,35 under load, 1,95; 1,495; 0,98; 0,30 on the
    // way down; every hold within 0,01 mm. rho = 0,30 / 2,35; linearity 1 - (438 / 2,35) /
    // (109,5 / 0,565); hysteresis 122,09 / 521,77.
    const ToolRun run = ToolRun::run(
        {QStringLiteral("verifica"), path(QStringLiteral("esempio.mdb")), QStringLiteral("1")});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    const QStringList expected = lines({"comparatore",
                                        "F1",
                                        "f_max",
                                        "2,35",
                                        "f_res",
                                        "0,30",
                                        "f_el",
                                        "2,05",
                                        "f_calcolata",
                                        "4,06",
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
                                        "PROVA SUPERATA"});
    QCOMPARE(run.out, expected.join(u'\n') + u'\n');
}

void TestLettureVerifica::csvRoundTrip_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("verifica"); // empty: not compared
    LoadTest example = ExampleJobs::firstReadings();
    for (const QString &backend : archivetest::backends()) {
        QTest::addRow("%s, %s", "the worked example of the issue", qPrintable(backend))
            << backend << kWorkedExample
            << lines({"comparatore",
                      "F1",
                      "f_max",
                      "2,10",
                      "f_res",
                      "0,24",
                      "f_el",
                      "1,86",
                      "f_calcolata",
                      "4,06",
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
                      "PROVA SUPERATA"});
        QTest::addRow("%s, %s", "a logger's file", qPrintable(backend))
            << backend << kLoggerFile << QStringList();
        QTest::addRow("%s, %s", "the example job's test", qPrintable(backend))
            << backend << LoadTestCsv::write(example) << QStringList();
    }
}

void TestLettureVerifica::csvRoundTrip()
{
    QFETCH(QString, backend);
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, verifica);
    const QString archive = exampleArchive(backend);
    const QString in = path(QStringLiteral("letture.csv"));
    const QString out = path(QStringLiteral("esportate.csv"));
    QVERIFY(writeFile(in, csv));
    // Into the second job, which had none, and into the first, whose test it replaces.
    for (const QString counter : {QStringLiteral("2"), QStringLiteral("1")}) {
        const ToolRun imported = ToolRun::run(
            {QStringLiteral("letture"), archive, counter, QStringLiteral("--importa"), in});
        QCOMPARE(imported.err, QString());
        QCOMPARE(imported.status, 0);
        QCOMPARE(imported.out, QStringLiteral("Importate nel lavoro numero %1 dell'archivio \"%2\" "
                                              "le letture del file \"%3\".\n")
                                   .arg(counter, archive, in));
        ReadingsArchive::RecordReadings record;
        QVERIFY(ReadingsArchive::read(archive, counter.toLongLong(), record).ok());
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
    QCOMPARE(fileBytes(out), LoadTestCsv::write(fromFile));

    if (!verifica.isEmpty()) {
        const ToolRun checked =
            ToolRun::run({QStringLiteral("verifica"), archive, QStringLiteral("1")});
        QCOMPARE(checked.status, 0);
        QCOMPARE(checked.out, verifica.join(u'\n') + u'\n');
    }
}

void TestLettureVerifica::importKeepsTheSettings()
{
    const QString archive = path(QStringLiteral("esempio.mdb"));
    LoadTest test = ExampleJobs::firstReadings();
    LoadTestSettings settings;
    settings.referenceGauge = QStringLiteral("F1");
    settings.residualLimit = 0.10;
    settings.linearityLimit = 0.2;
    settings.settlingTolerance = 0.005;
    settings.calculatedDeflection = 3;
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
    QCOMPARE(record.readings.settings(), settings);
    QCOMPARE(record.readings.rows(), csvReadings(kWorkedExample).rows());

    // Judged by the record's own settings: rho 11,4 % over its limit of 10 %, against its
    // typed calculated deflection.
    const ToolRun checked =
        ToolRun::run({QStringLiteral("verifica"), archive, QStringLiteral("1")});
    QCOMPARE(checked.status, 0);
    const QStringList out = checked.out.split(u'\n');
    QCOMPARE(out.value(4), QStringLiteral("f_calcolata\t3,00"));
    QCOMPARE(out.value(8), QStringLiteral("verifica_residuo\tno"));
    QVERIFY2(out.value(12).startsWith(QStringLiteral("esito\tPROVA NON SUPERATA: ")),
             qPrintable(out.value(12)));
}

void TestLettureVerifica::refusals_data()
{
    // %1 stands for the test folder, in the words and in what is said.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said");      // the first line on standard error
    QTest::addColumn<QString>("untouched"); // a file that must stay as it was (or absent)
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
    QTest::newRow("verifica: no file") << QStringList{"verifica", "%1/manca.mdb", "1"} << 1
                                       << "Il file archivio \"%1/manca.mdb\" non esiste."
                                       << "%1/manca.mdb";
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
    QTest::newRow("import: a bad line")
        << QStringList{"letture", e, "1", "--importa", "%1/sbagliato.csv"} << 1
        << "Riga 9, colonna 3: il carico «-200» non è un numero da 0 in su" << e;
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
    QTest::newRow("import: a readings' table of another program")
        << QStringList{"letture", "%1/altrui.mdb", "1", "--importa", "%1/letture.csv"} << 1
        << "Nel file archivio \"%1/altrui.mdb\" le tabelle delle letture"
        << "%1/altrui.mdb";
    QTest::newRow("export: the file exists")
        << QStringList{"letture", e, "1", "--esporta", "%1/letture.csv"} << 1
        << "Il file \"%1/letture.csv\" esiste già: non viene sovrascritto."
        << "%1/letture.csv";
    QTest::newRow("export: a record without readings")
        << QStringList{"letture", e, "2", "--esporta", "%1/nuovo.csv"} << 1
        << "Il lavoro numero 2 dell'archivio \"%1/esempio.mdb\" non ha letture della prova di "
           "carico."
        << "%1/nuovo.csv";
}

void TestLettureVerifica::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, said);
    QFETCH(QString, untouched);
    QByteArray bad = kWorkedExample;
    bad.replace("3;scarico;200;", "3;scarico;-200;"); // line 9
    QVERIFY(writeFile(path(QStringLiteral("letture.csv")), kWorkedExample));
    QVERIFY(writeFile(path(QStringLiteral("sbagliato.csv")), bad));
    QVERIFY(writeFile(path(QStringLiteral("testo.mdb")), "Non sono un archivio.\n"));
    const QString readOnly = path(QStringLiteral("sola-lettura.mdb"));
    QVERIFY(QFile::copy(path(QStringLiteral("esempio.mdb")), readOnly));
    QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    // Another program's table of the same name, in an archive whose record 1 exists.
    const QString foreign = path(QStringLiteral("altrui.mdb"));
    QVERIFY(archivetest::makeArchive(foreign, {archivetest::record(QStringLiteral("Primo"))})
                .isEmpty());
    QVERIFY(archivetest::Peek(foreign).exec(
        QStringLiteral("CREATE TABLE ProvastaRighe (contatore INTEGER, nota TEXT)")));

    for (QString &arg : args)
        arg = arg.arg(m_dir->path());
    untouched = untouched.arg(m_dir->path());
    const QByteArray before = fileBytes(untouched);
    const ToolRun run = ToolRun::run(args);
    QCOMPARE(run.status, status);
    const QString line = run.err.section(u'\n', 0, 0);
    QVERIFY2(line.startsWith(said.arg(m_dir->path())), qPrintable(line));
    QCOMPARE(run.out, QString());
    QCOMPARE(fileBytes(untouched), before);
}

QTEST_GUILESS_MAIN(TestLettureVerifica)
#include "tst_lettureverifica.moc"
