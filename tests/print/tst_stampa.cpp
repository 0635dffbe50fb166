// provasta-archivio stampa: the documents printed from the command line, as an engineer prints a
// whole year's in one go, on the example archive the tool makes itself.

#include "PdfTools.h"
#include "TestFiles.h"
#include "ToolRun.h"
#include "VerbaleFixtures.h"
#include "print/VerbaleReport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// Drives the command-line tool's printing end to end and checks the PDF, the messages, the exit
// status and the files left behind. One example archive is made by the tool itself before the
// first test and shared by them all, and each test or data row gets a fresh folder for its output.
// Tests go through one helper that launches the tool in a chosen folder; a single test calls the
// print library in this process instead, to supply its own readings. Tests that need a changed
// archive alter a copy, since others compare the shared one's hash and expected texts.
Q_DECLARE_METATYPE(QList<bool>)

class TestStampa : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void printsEachDocument_data();
    void printsEachDocument();
    void replacesAnExistingFileOnlyWhenDone();
    void failures_data();
    void failures();
    void templateFromTheCurrentFolderFirst();
    void needsNoDisplay();
    void walArchiveLeavesNothingBeside_data();
    void walArchiveLeavesNothingBeside();
    void testReportOfTheExampleArchive();
    void relazioneTellsTheReadingsOutcome_data();
    void relazioneTellsTheReadingsOutcome();
    void spoiltReadingsRefuseOnlyTheOutcome_data();
    void spoiltReadingsRefuseOnlyTheOutcome();

private:
    using Run = ToolRun;
    // An empty folder means the share folder, so a caller that wants a folder without templates
    // has to name one. The default environment is read afresh at each call.
    Run stampa(const QStringList &args, const QString &folder = QString(),
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

    // Holds the example archive and nothing else: printsEachDocument compares this folder's full
    // file list with that one name, so other files belong in m_case.
    QTemporaryDir m_dir;
    // Path of the shared archive, set once in initTestCase. Its first job belongs to Rossi Mario
    // and has load test readings; its second belongs to Ferrari Giulia and has none. The expected
    // texts rest on this.
    QString m_example;
    // Held by pointer so that init can swap in a new folder; destroying the old QTemporaryDir
    // deletes it with its contents.
    std::unique_ptr<QTemporaryDir> m_case;
};

namespace {

// Returns void because QVERIFY leaves the function with a bare return when it fails.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(TestFiles::writeBytes(path, bytes));
}

} // namespace

TestStampa::Run TestStampa::stampa(const QStringList &args, const QString &folder,
                                   const QProcessEnvironment &environment)
{
    // Puts the subcommand in front, so callers pass only what follows it: archive, counter,
    // document and target, in that order.
    return ToolRun::run(QStringList{QStringLiteral("stampa")} + args,
                        folder.isEmpty() ? TestFiles::shareFolder() : folder, environment);
}

// Qt Test runs this once before the other tests and skips them if it fails, so a missing tool or a
// failed example is reported here rather than in every test.
void TestStampa::initTestCase()
{
    QVERIFY2(QFileInfo(ToolRun::toolPath()).isExecutable(), qPrintable(ToolRun::toolPath()));
    m_example = m_dir.filePath(QStringLiteral("esempio.mdb"));
    QProcess process;
    process.start(ToolRun::toolPath(), {QStringLiteral("esempio"), m_example});
    // Waits up to a minute; the exit code means something only once the process has finished.
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
}

// Runs before each test function and again before each data row, so no row sees a PDF, template or
// archive copy left by the one before.
void TestStampa::init()
{
    m_case = std::make_unique<QTemporaryDir>();
}

void TestStampa::printsEachDocument_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QStringList>("shows");
    QTest::newRow("docprel 1") << "docprel"
                               << "1"
                               << QStringList{"MODULO PER INDAGINE PRELIMINARE", "Rossi Mario",
                                              "Solaio del primo piano, campata di testata."};
    QTest::newRow("daticol 2") << "daticol"
                               << "2"
                               << QStringList{"DATI TECNICI DI COLLAUDO", "Ferrari Giulia",
                                              "250000", "Carico permanente dei tramezzi"};
    // The example's first job has the readings of its load test: the figures of `verifica`.
    QTest::newRow("verbale 1") << "verbale"
                               << "1"
                               << QStringList{"VERBALE DI PROVA DI CARICO",
                                              "Rossi Mario",
                                              "dodici marzo duemilatré (12/03/2003)",
                                              "0,30 / 2,35 = 12,8 %",
                                              "2,35 − 0,30 = 2,05 mm",
                                              "3,8 %",
                                              "PROVA SUPERATA"};
    QTest::newRow("RelCol 1") << "RelCol"
                              << "1"
                              << QStringList{"RELAZIONE DI COLLAUDO", "Rossi Mario",
                                             "dodici marzo duemilatré", "PROVA VALIDA"};
    QTest::newRow("Nomina 2") << "Nomina"
                              << "2"
                              << QStringList{"LETTERA DI INCARICO E ACCETTAZIONE", "Ferrari Giulia",
                                             "Bologna, lì", "NOMINA"};
    // Lower-case "relcol" must select the same document as "RelCol".
    QTest::newRow("name in any case")
        << "relcol"
        << "2"
        << QStringList{"RELAZIONE DI COLLAUDO", "Ferrari Giulia", "cinque maggio duemilaquattro"};
}

void TestStampa::printsEachDocument()
{
    QFETCH(QString, document);
    QFETCH(QString, counter);
    QFETCH(QStringList, shows);
    // Hashed before the run, so that the comparison at the end shows any byte the printing changed
    // in the shared archive.
    const QByteArray before = TestFiles::sha256Of(m_example);
    const QString pdf = m_case->filePath(QStringLiteral("documento.pdf"));
    const Run run = stampa({m_example, counter, document, pdf});
    // Compared before the status, so that on a failure the test log shows what the tool complained
    // of and not just a number.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    // One Italian line.
    QCOMPARE(run.out.count('\n'), 1);
    // The confirmation quotes the PDF path exactly as it was passed.
    QVERIFY2(run.out.startsWith(QStringLiteral("Stampato \"%1\"").arg(pdf)), qPrintable(run.out));
    QVERIFY(run.out.contains(QStringLiteral("lavoro numero ") + counter));
    QString error;
    // An empty page list counts as a failure to read the PDF, and the error filled in here becomes
    // the test's message.
    const QStringList pages = PdfTools::pages(pdf, &error);
    QVERIFY2(!pages.isEmpty(), qPrintable(error));
    // The line tells the pages the file has.
    QVERIFY2(run.out.contains(pages.size() == 1 ? QStringLiteral(", 1 pagina.")
                                                : QStringLiteral(", %1 pagine.").arg(pages.size())),
             qPrintable(run.out));
    // Text taken from a PDF breaks where the printed lines wrap. Collapsing every run of white
    // space to one space lets a phrase match even when it runs over two lines or pages.
    const QString text = pages.join('\n').simplified();
    for (const QString &part : shows)
        QVERIFY2(text.contains(part), qPrintable("missing " + part + " in " + text));
    // Read-only: the archive is as it was, and nothing was left beside it.
    QCOMPARE(TestFiles::sha256Of(m_example), before);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"esempio.mdb"});
    QCOMPARE(QDir(m_case->path()).entryList(QDir::Files), QStringList{"documento.pdf"});
}

void TestStampa::replacesAnExistingFileOnlyWhenDone()
{
    const QString pdf = m_case->filePath(QStringLiteral("relazione.pdf"));
    // Seven known bytes that are no PDF: if they are still there after the failed run, the target
    // was not touched; if "%PDF-" stands in their place after the good run, it was replaced.
    writeFile(pdf, "vecchio");
    // Job 99 does not exist, so this run fails with a target that is otherwise good.
    const Run failed = stampa({m_example, QStringLiteral("99"), QStringLiteral("RelCol"), pdf});
    QCOMPARE(failed.status, 1);
    QCOMPARE(TestFiles::sha256Of(pdf),
             QCryptographicHash::hash("vecchio", QCryptographicHash::Sha256));
    const Run done = stampa({m_example, QStringLiteral("1"), QStringLiteral("RelCol"), pdf});
    QCOMPARE(done.status, 0);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(5), QByteArray("%PDF-"));
    // The good run must also leave no second file, such as a temporary one, next to the finished
    // PDF.
    QCOMPARE(QDir(m_case->path()).entryList(QDir::Files), QStringList{"relazione.pdf"});
}

void TestStampa::failures_data()
{
    QTest::addColumn<QString>("archive"); // "esempio": the example archive; else a file made here
    QTest::addColumn<QByteArray>("archiveBytes");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("document");
    // Taken relative to the test's own folder, so "manca/out.pdf" points into a subfolder that
    // nobody creates.
    QTest::addColumn<QString>("pdf");
    QTest::addColumn<QString>("folder");    // "share": the installed templates; "": an empty folder
    QTest::addColumn<QByteArray>("relcol"); // a RelCol.rpt of the folder
    // 1 when the command has all its words but the request cannot be met, 2 when a word is
    // missing.
    QTest::addColumn<int>("status");
    // A fragment that standard error must contain, not the whole message.
    QTest::addColumn<QString>("told");
    QTest::newRow("no such record")
        << "esempio" << QByteArray() << "99"
        << "RelCol"
        << "out.pdf"
        << "share" << QByteArray() << 1 << "non c'è il lavoro numero 99";
    QTest::newRow("archive missing") << "manca.mdb" << QByteArray() << "1"
                                     << "RelCol"
                                     << "out.pdf"
                                     << "share" << QByteArray() << 1 << "manca.mdb non esiste";
    // The length 16 is given so that the NUL ending the SQLite header string is kept; without it
    // QByteArray would stop at 15 bytes. The file starts like a real database, and the 3000 filler
    // bytes after it are what cannot be read, unlike the next row, which fails on the header.
    QTest::newRow("archive damaged")
        << "rotto.mdb" << QByteArray("SQLite format 3\0", 16) + QByteArray(3000, '\x7f') << "1"
        << "RelCol"
        << "out.pdf"
        << "share" << QByteArray() << 1 << "Impossibile leggere l'archivio";
    QTest::newRow("not an archive, said in Italian")
        << "testo.mdb" << QByteArray("solo testo\n") << "1"
        << "RelCol"
        << "out.pdf"
        << "share" << QByteArray() << 1
        << "non è un archivio di Provasta (non è un database SQLite valido)";
    QTest::newRow("template missing")
        << "esempio" << QByteArray() << "1"
        << "RelCol"
        << "out.pdf"
        << "" << QByteArray() << 1 << "Modello di stampa non trovato: RelCol.rpt";
    // The section opens after the first newline, hence "riga 2" in the expected message, and the
    // paragraph ends without closing it.
    QTest::newRow("template broken") << "esempio" << QByteArray() << "1"
                                     << "RelCol"
                                     << "out.pdf"
                                     << "" << QByteArray("<p>\n{{#Comune}}</p>") << 1
                                     << "la sezione «Comune» aperta alla riga 2 non è chiusa";
    QTest::newRow("unknown document")
        << "esempio" << QByteArray() << "1"
        << "Relazione"
        << "out.pdf"
        << "share" << QByteArray() << 1 << "Documento sconosciuto: \"Relazione\"";
    QTest::newRow("counter not a number")
        << "esempio" << QByteArray() << "1a"
        << "RelCol"
        << "out.pdf"
        << "share" << QByteArray() << 1 << "Contatore non valido: \"1a\"";
    QTest::newRow("not a PDF name") << "esempio" << QByteArray() << "1"
                                    << "RelCol"
                                    << "out.txt"
                                    << "share" << QByteArray() << 1 << "estensione .pdf";
    QTest::newRow("folder of the PDF missing")
        << "esempio" << QByteArray() << "1"
        << "RelCol"
        << "manca/out.pdf"
        << "share" << QByteArray() << 1 << "Impossibile scrivere il file PDF";
    QTest::newRow("test report of a job without readings")
        << "esempio" << QByteArray() << "2"
        << "verbale"
        << "out.pdf"
        << "share" << QByteArray() << 1
        << "Il lavoro numero 2 non ha letture della prova di carico.";
    // With the row before, this keeps two cases apart: a job that is not there, and a job that is
    // there but has no readings.
    QTest::newRow("test report of a missing record")
        << "esempio" << QByteArray() << "99"
        << "verbale"
        << "out.pdf"
        << "share" << QByteArray() << 1 << "non c'è il lavoro numero 99";
    // The empty counter is a mark for failures(), which drops the argument altogether instead of
    // passing an empty one.
    QTest::newRow("words missing") << "esempio" << QByteArray() << ""
                                   << "RelCol"
                                   << "out.pdf"
                                   << "share" << QByteArray() << 2 << "Argomenti non validi";
}

void TestStampa::failures()
{
    QFETCH(QString, archive);
    QFETCH(QByteArray, archiveBytes);
    QFETCH(QString, counter);
    QFETCH(QString, document);
    QFETCH(QString, pdf);
    QFETCH(QString, folder);
    QFETCH(QByteArray, relcol);
    QFETCH(int, status);
    QFETCH(QString, told);
    QString file = m_example;
    // Any name but "esempio" is a file in the test's folder. With no bytes given it is not
    // created, which is how the missing archive is made.
    if (archive != QLatin1String("esempio")) {
        file = m_case->filePath(archive);
        if (!archiveBytes.isEmpty())
            writeFile(file, archiveBytes);
    }
    const QByteArray before = TestFiles::sha256Of(file);
    // The column's "" becomes the test's own folder, which holds no template but the RelCol.rpt a
    // row may add. It must not reach stampa() as an empty string, since that would select the
    // share folder.
    const QString work =
        folder == QLatin1String("share") ? TestFiles::shareFolder() : m_case->path();
    if (!relcol.isEmpty())
        writeFile(m_case->filePath(QStringLiteral("RelCol.rpt")), relcol);
    // Listed after the archive and the template are written, so these count as already there and
    // only what the tool adds shows as a difference.
    const QStringList filesBefore = QDir(m_case->path()).entryList(QDir::Files);
    QStringList args{file, counter, document, m_case->filePath(pdf)};
    // Index 1 is the counter; removing it leaves archive, document and PDF, one word too few.
    if (counter.isEmpty())
        args.removeAt(1);
    const Run run = stampa(args, work);
    QCOMPARE(run.status, status);
    // A failed run says nothing on standard output; the reason goes to standard error alone.
    QCOMPARE(run.out, QString());
    QVERIFY2(run.err.contains(told), qPrintable(run.err));
    // Nothing written: no PDF, no temporary file, the archive as it was.
    QCOMPARE(QDir(m_case->path()).entryList(QDir::Files), filesBefore);
    QCOMPARE(TestFiles::sha256Of(file), before);
}

void TestStampa::templateFromTheCurrentFolderFirst()
{
    // Bears the name of an installed template but other words. The title is looked for in the
    // tool's output line and the body in the PDF, so both must come from this file.
    writeFile(m_case->filePath(QStringLiteral("Nomina.rpt")),
              "<html><head><title>LETTERA DELLO STUDIO</title></head>"
              "<body><p>Modello dello studio per {{Proprietario}}</p></body></html>");
    const QString pdf = m_case->filePath(QStringLiteral("lettera.pdf"));
    const Run run =
        stampa({m_example, QStringLiteral("1"), QStringLiteral("Nomina"), pdf}, m_case->path());
    QCOMPARE(run.status, 0);
    QVERIFY(run.out.contains(QStringLiteral("LETTERA DELLO STUDIO")));
    // Compares the whole text, not a part: any words from the installed letter would make it fail.
    // {{Proprietario}} becomes the first job's owner.
    QCOMPARE(PdfTools::pages(pdf).join(' ').simplified(),
             QStringLiteral("Modello dello studio per Rossi Mario"));
}

void TestStampa::needsNoDisplay()
{
    // No platform named and no display: the tool picks the offscreen platform itself.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only these three variables go; the rest of the environment stays, as the tool may need it to
    // start.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    const QString pdf = m_case->filePath(QStringLiteral("dati.pdf"));
    const Run run = stampa({m_example, QStringLiteral("1"), QStringLiteral("daticol"), pdf},
                           TestFiles::shareFolder(), environment);
    // Any complaint on standard error about the platform or display would fail here.
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QVERIFY(QFileInfo(pdf).size() > 1000);
}

void TestStampa::testReportOfTheExampleArchive()
{
    // The fifth document with readings given by its caller: the worked example of the checks
    // under the example's first job.
    const QString before = QDir::currentPath();
    // This test prints inside its own process, so the folder with the templates cannot be handed
    // over as stampa() does; the process's current folder has to be changed.
    QVERIFY(QDir::setCurrent(TestFiles::shareFolder()));
    const QString pdf = m_case->filePath(QStringLiteral("verbale.pdf"));
    // Stands in for reading the archive. Job 1 gets the worked example; for any other counter the
    // test is left as it came and success is still returned, so "no readings" is told apart from
    // "reading failed".
    const auto readings = [](const QString &, qint64 counter, LoadTest &test) {
        if (counter == 1)
            test = VerbaleFixtures::workedExample();
        return Esito::fatto();
    };
    int pages = 0;
    const Esito esito = VerbaleReport::printArchived(m_example, 1, readings, pdf, &pages);
    QVERIFY2(esito.ok(), qPrintable(esito.errore));
    const QStringList text = PdfTools::pages(pdf);
    QCOMPARE(text.size(), pages);
    const QString all = text.join('\n').simplified();
    // The figures differ from those the tool prints for the same job: 0,30 / 2,09 = 0,1435, shown
    // as 14,4, against 12,8 with the archive's 2,35. That proves the readings came from the
    // caller.
    for (const char *part :
         {"VERBALE DI PROVA DI CARICO", "scheda d'archivio n. 1", "Rossi Mario",
          "dodici marzo duemilatré (12/03/2003)", "0,30 / 2,09 = 14,4", "2,09 − 0,30 = 1,79",
          "= 3,3", "= 22,6", "PROVA SUPERATA", "Il Collaudatore"})
        QVERIFY2(all.contains(QString::fromUtf8(part)), qPrintable(part + QString(" in ") + all));
    // Job 2 exists but the callback leaves its readings unfilled, which must give the same
    // sentence the command line gives. The page count is optional and left out here.
    QCOMPARE(VerbaleReport::printArchived(m_example, 2, readings, pdf).errore,
             QStringLiteral("Il lavoro numero 2 non ha letture della prova di carico."));
    QDir::setCurrent(before);
}

void TestStampa::walArchiveLeavesNothingBeside_data()
{
    QTest::addColumn<QString>("document");
    QTest::newRow("a document of the archive's columns") << "RelCol";
    QTest::newRow("the test report, with the readings") << "verbale";
}

// An archive another tool keeps in WAL mode: printing reads it and leaves it as it was, with no
// -wal or -shm file beside it.
void TestStampa::walArchiveLeavesNothingBeside()
{
    QFETCH(QString, document);
    // A folder of its own for the archive, so the listing at the end is not mixed up with the PDF,
    // which goes one level up.
    const QString folder = m_case->filePath(QStringLiteral("archivio"));
    QVERIFY(QDir().mkpath(folder));
    const QString archive = folder + QStringLiteral("/wal.mdb");
    QVERIFY(QFile::copy(m_example, archive));
    QVERIFY(QFile::setPermissions(archive, QFile::ReadOwner | QFile::WriteOwner));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("wal"));
        db.setDatabaseName(archive);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode = WAL")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("wal"));
        // Ends the statement so that the connection can close fully. When the last connection
        // closes, SQLite folds the -wal file into the database and deletes it with the -shm file.
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("wal"));
    // Makes sure the folder starts clean; otherwise a file left by the set-up could be blamed on
    // the printing.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"wal.mdb"});
    const QByteArray before = TestFiles::sha256Of(archive);
    const QString pdf = m_case->filePath(QStringLiteral("wal.pdf"));
    const Run run = stampa({archive, QStringLiteral("1"), document, pdf}, TestFiles::shareFolder());
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(TestFiles::sha256Of(archive), before);
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"wal.mdb"});
}

void TestStampa::relazioneTellsTheReadingsOutcome_data()
{
    QTest::addColumn<QString>("counter");
    // The file of each job printed, and whether it tells the readings' outcome.
    QTest::addColumn<QStringList>("files");
    // Runs parallel to the files column: entry i tells whether file i must carry the outcome. The
    // Q_DECLARE_METATYPE at the top is there for this type.
    QTest::addColumn<QList<bool>>("tells");
    QTest::newRow("one job with readings")
        << "1" << QStringList{"relazione.pdf"} << QList<bool>{true};
    QTest::newRow("one job without") << "2" << QStringList{"relazione.pdf"} << QList<bool>{false};
    // With "tutti" the tool names the files itself, as counter, hyphen and owner. They are listed
    // here in name order because the test compares them with a sorted directory listing.
    QTest::newRow("the whole archive")
        << "tutti" << QStringList{"1-Rossi Mario.pdf", "2-Ferrari Giulia.pdf"}
        << QList<bool>{true, false};
}

// The tool's roads, one job and a whole archive: each job's readings read from the archive.
void TestStampa::relazioneTellsTheReadingsOutcome()
{
    QFETCH(QString, counter);
    QFETCH(QStringList, files);
    QFETCH(QList<bool>, tells);
    const bool batch = counter == QLatin1String("tutti");
    // The last argument changes meaning with the counter: a folder for the whole archive, a file
    // for one job.
    const QString target =
        batch ? m_case->path() : m_case->filePath(QStringLiteral("relazione.pdf"));
    const Run run = stampa({m_example, counter, QStringLiteral("RelCol"), target});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.status, 0);
    QCOMPARE(QDir(m_case->path()).entryList(QDir::Files), files);
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString text = PdfTools::pages(m_case->filePath(files[i])).join(' ').simplified();
        // Expected in both jobs' reports, with or without readings, so it cannot serve to tell
        // whether the outcome was printed.
        QVERIFY2(text.contains(QStringLiteral("PROVA VALIDA")), qPrintable(text));
        QCOMPARE(text.contains(QStringLiteral("Le verifiche sulle letture della prova di carico, "
                                              "riportate nel verbale di prova, danno come esito: "
                                              "PROVA SUPERATA.")),
                 tells[i]);
        // The shorter fragment matters for a job without readings: it shows that no reworded or
        // partial form of the sentence slipped in, which the full-sentence check alone would miss.
        QCOMPARE(text.contains(QStringLiteral("letture della prova")), tells[i]);
    }
}

void TestStampa::spoiltReadingsRefuseOnlyTheOutcome_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("told"); // empty: printed
    // The message has two parts, split by a newline: what cannot be printed, then the reason,
    // naming the job. It is matched from the very start of standard error.
    QTest::newRow("a document with the outcome")
        << "RelCol"
        << "L'esito della prova di carico non si può stampare:\nLe letture del lavoro numero 1";
    QTest::newRow("a document without it") << "Nomina"
                                           << "";
}

// Readings another program spoilt: a document that shows their outcome is refused with the
// reason, never printed without it; one that does not show it still prints.
void TestStampa::spoiltReadingsRefuseOnlyTheOutcome()
{
    QFETCH(QString, document);
    QFETCH(QString, told);
    const QString archive = m_case->filePath(QStringLiteral("guasto.mdb"));
    QVERIFY(QFile::copy(m_example, archive));
    QVERIFY(QFile::setPermissions(archive, QFile::ReadOwner | QFile::WriteOwner));
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("guasto"));
        db.setDatabaseName(archive);
        QVERIFY(db.open());
        QSqlQuery query(db);
        // Puts a word the tool must reject in the phase of job 1's reading rows. The rows stay, so
        // the job still has readings, only unreadable ones; this is not the case of job 2, whose
        // report prints without an outcome.
        QVERIFY(query.exec(
            QStringLiteral("UPDATE ProvastaRighe SET fase = 'forse' WHERE contatore = 1")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("guasto"));
    const QString pdf = m_case->filePath(QStringLiteral("documento.pdf"));
    const Run run = stampa({archive, QStringLiteral("1"), document, pdf});
    // An empty expected message marks the row that must print. The other branch also checks that
    // no PDF exists, so a report lacking its outcome cannot pass for a refusal.
    if (told.isEmpty()) {
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        QVERIFY(QFile::exists(pdf));
    } else {
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.startsWith(told), qPrintable(run.err));
        QVERIFY(!QFile::exists(pdf));
    }
}

// The Q_OBJECT class is defined in this .cpp and not in a header, so its generated moc code has to
// be included here, after the class.
QTEST_MAIN(TestStampa)
#include "tst_stampa.moc"
