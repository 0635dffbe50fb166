// CSV files of the readings: the files spreadsheets and loggers write are read, what the
// program writes reads back to the same readings, and a bad line is named by line and column
// and imports nothing. Runs under the Italian regional settings, where the users are.
#include "LoadTestFixture.h"
#include "LocaleScope.h"
#include "core/LoadTestCsv.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <clocale>
#include <csignal>
#include <memory>

namespace {

const QByteArray kIssueFile = "comparatori;F1;A1;A2\n"
                              "posizioni;mezzeria;appoggio;appoggio\n"
                              "risoluzioni;0,01;0,01;0,01\n"
                              "gradino;fase;carico;ora;temperatura;F1;A1;A2\n"
                              "0;carico;0;08:00;14,5;0,00;0,00;0,00\n"
                              "1;carico;150;08:30;14,6;0,52;0,03;0,02\n";

// Builds the readings of kIssueFile without going through the CSV code, so that reader and writer
// are each held against a value neither of them made. The row texts given to make() carry step,
// phase, load and readings; time and temperature are added afterwards.
LoadTest issueTest()
{
    LoadTest test = loadtest::make(QStringLiteral("F1:mezzeria A1:appoggio A2:appoggio"),
                                   {QStringLiteral("0;carico;0;0,00;0,00;0,00"),
                                    QStringLiteral("1;carico;150;0,52;0,03;0,02")});
    // The rows are changed as copies and handed back through setRow(), which can refuse them.
    ReadingRow first = test.rows()[0];
    first.time = QStringLiteral("08:00");
    first.temperature = 14.5;
    ReadingRow second = test.rows()[1];
    second.time = QStringLiteral("08:30");
    second.temperature = 14.6;
    // Almost every comparison rests on this value, so a refused row ends the whole run instead of
    // failing one test.
    if (!test.setRow(0, first).ok() || !test.setRow(1, second).ok())
        qFatal("issue test");
    return test;
}

// Reads bytes and puts the result into a new LoadTest. A failure is only printed: the caller's
// comparison then fails on the missing readings, and the warning above it in the log says why. The
// gauges in known supply what a file with only a header and rows does not say.
LoadTest imported(const QByteArray &bytes, const QList<Gauge> &known = {})
{
    const Parsed<LoadTestCsv::Contents> contents = LoadTestCsv::read(bytes, known);
    if (!contents.ok())
        qWarning("%s", qPrintable(contents.errore));
    LoadTest test;
    if (!test.setReadings(contents.value.gauges, contents.value.rows).ok())
        qWarning("readings refused");
    return test;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase() first and
// cleanupTestCase() last. A slot whose name ends in _data is no test of its own: it fills the
// table for the slot of the same name, which then runs once for each row.
class TestLoadTestCsv : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void readsTheFileOfTheIssue();
    void writesTheSameFile();
    void roundTrip_data();
    void roundTrip();
    void variants_data();
    void variants();
    void timesAsSpreadsheetsWriteThem();
    void badLine_data();
    void badLine();
    void importKeepsSettings();
    void importOfABadFileChangesNothing();
    void files();
    void exportOntoAFullDisk();

private:
    // Held by pointer so that the regional settings begin in initTestCase() and end in
    // cleanupTestCase(), not with the life of the test object.
    std::unique_ptr<LocaleScope> m_italian;
};

void TestLoadTestCsv::initTestCase()
{
    // Italian settings use a decimal comma, so number conversions that follow the C locale act
    // differently here than under the plain C one: a point in 0.52 would end the number after the
    // 0.
    m_italian = std::make_unique<LocaleScope>("it_IT.UTF-8");
    // A machine without this locale still runs the tests, under the settings it has. setlocale()
    // with a null pointer only asks for the current name and changes nothing.
    if (!m_italian->ok())
        qWarning("it_IT.UTF-8 not generated: the tests run under %s",
                 std::setlocale(LC_ALL, nullptr));
}

void TestLoadTestCsv::cleanupTestCase()
{
    m_italian.reset();
}

void TestLoadTestCsv::readsTheFileOfTheIssue()
{
    const LoadTest test = imported(kIssueFile);
    // The comparison covers the whole test; the lines after it pin a few values as literals, so
    // that a mistake shared with issueTest() does not go unseen.
    QCOMPARE(test, issueTest());
    QCOMPARE(test.gauges()[1].position, GaugePosition::Support);
    QCOMPARE(test.gauges()[0].resolution, 0.01);
    // A reading is optional: an empty field means not read, which is different from 0.
    QCOMPARE(test.rows()[1].readings[0], std::optional<double>(0.52));
}

void TestLoadTestCsv::writesTheSameFile()
{
    // Compared byte by byte, so the order of the lines, the decimal commas, the zeros in 0,00 and
    // the line end after the last row all count.
    QCOMPARE(LoadTestCsv::write(issueTest()), kIssueFile);
}

void TestLoadTestCsv::roundTrip_data()
{
    QTest::addColumn<LoadTest>("test");

    QTest::newRow("issue") << issueTest();
    QTest::newRow("worked example") << loadtest::workedExample();
    LoadTest planned = loadtest::workedExample();
    // Rows that have a step and a load but no readings yet must come back as rows, not be dropped
    // as empty lines.
    if (!planned.planSteps(250, 3).ok())
        qFatal("plan");
    QTest::newRow("planned, nothing read") << planned;

    // Each gauge has its own resolution, and some readings are finer than it, such as 1,2345 on a
    // gauge of 0,001. The last two rows share step, phase and load and each lacks readings the
    // other has, so they must stay two rows.
    LoadTest fine = loadtest::make(QStringLiteral("Mè:mezzeria:0,001 T:altro:1 A:appoggio:0,005"),
                                   {QStringLiteral("0;carico;0;0,000;12;-0,005"),
                                    QStringLiteral("12;scarico;83,33;1,2345;;0,1"),
                                    QStringLiteral("12;scarico;83,33;;-7;")});
    ReadingRow odd = fine.rows()[1];
    // A third has no finite decimal form: cut to the gauge's resolution it would read back as
    // 0,333, so the file has to carry more digits than the gauge shows.
    odd.readings[0] = 1.0 / 3;
    odd.temperature = -0.1;
    odd.time = QStringLiteral("23:59");
    if (!fine.setRow(1, odd).ok())
        qFatal("odd row");
    QTest::newRow("fine resolutions, odd values") << fine;
    QTest::newRow("a witness gauge, over midnight with dates and seconds")
        << loadtest::overnightWithWitness();
    // With no rows the file is the gauge lines and the header alone, which must still read as
    // valid.
    QTest::newRow("gauges, no rows") << loadtest::make(QStringLiteral("F1:mezzeria"), {});
    // Names a spreadsheet would run as formulas, and names that begin with an apostrophe.
    QTest::newRow("names that read as formulas")
        << loadtest::make(QStringLiteral("=1+1:mezzeria +SUM(1):appoggio -A1:appoggio @A1:altro "
                                         "'=x:altro 'A:altro"),
                          {QStringLiteral("0;carico;0;0,00;0,00;0,00;0,00;0,00;0,00")});
}

void TestLoadTestCsv::roundTrip()
{
    QFETCH(LoadTest, test);
    const QByteArray file = LoadTestCsv::write(test);
    // The writer puts out neither a byte order mark nor CRLF, though the reader takes both, as
    // variants() shows.
    QVERIFY(!file.startsWith("\xEF\xBB\xBF"));
    QVERIFY(!file.contains('\r'));
    QCOMPARE(imported(file), test);
    // No gauge name reaches a spreadsheet as a formula.
    for (const QByteArray &line : file.split('\n').mid(0, 1) + file.split('\n').mid(3, 1)) {
        // Only the first line (comparatori) and the fourth (the header) are checked, because they
        // hold the names; a reading such as -0,005 rightly begins with a minus. As =1+1 may not
        // stand first in a field and yet must read back the same, the writer has to put something
        // before it that the reader takes off, without taking the apostrophe that belongs to a
        // name like 'A. The empty test comes first because front() needs at least one byte.
        for (const QByteArray &field : line.split(';'))
            QVERIFY2(field.isEmpty() || !QByteArray("=+-@").contains(field.front()), line);
    }
}

void TestLoadTestCsv::variants_data()
{
    QTest::addColumn<QByteArray>("file");
    // Gauges already known to the caller; empty in every case but the one where the file has only
    // header and rows.
    QTest::addColumn<QList<Gauge>>("known");

    const QList<Gauge> none;
    QByteArray crlf = kIssueFile;
    crlf.replace("\n", "\r\n");
    QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + kIssueFile << none;
    QTest::newRow("CRLF") << crlf << none;
    QTest::newRow("no line end at the end") << kIssueFile.chopped(1) << none;
    QByteArray point = kIssueFile;
    // Only the first resolution gets a point, so the line reads 0.01;0,01;0,01: point and comma
    // may stand side by side in one file.
    point.replace("14,5", "14.5")
        .replace("0,52", "0.52")
        .replace("risoluzioni;0,01", "risoluzioni;0.01");
    QTest::newRow("decimal point") << point << none;
    // The added lines fall before the first line, between two gauge lines and after the last row.
    // A comment may be indented, and a line of separators alone counts as empty.
    QTest::newRow("comments and empty lines")
        << "# prova di carico, solaio 2\n\n" + kIssueFile.left(kIssueFile.indexOf("risoluzioni")) +
               "#\n  # ore 8\n;;;\n" + kIssueFile.mid(kIssueFile.indexOf("risoluzioni")) +
               "\n# fine\n"
        << none;
    QByteArray spread = kIssueFile;
    // Every line gains two empty fields, the header too, where they must not be taken for gauges
    // without a name. A value in such a field is an error: see the value after the last gauge in
    // badLine_data().
    spread.replace("\n", ";;\n");
    QTest::newRow("spreadsheet's empty fields at the end") << spread << none;
    // The patch is made on a copy, since replace() changes the array it is called on.
    QTest::newRow("blanks around fields")
        << QByteArray(kIssueFile).replace("0;carico;0;08:00", " 0 ; carico ;0 ; 08:00 ") << none;
    QTest::newRow("capitals") << QByteArray(kIssueFile)
                                     .replace("gradino;fase;carico;ora;temperatura",
                                              "Gradino;Fase;Carico;Ora;Temperatura")
                                     .replace("posizioni;mezzeria", "POSIZIONI;Mezzeria")
                              << none;
    // The resolutions come before any line that names a gauge, so their values can be matched to
    // gauges only by column.
    QTest::newRow("gauge lines in another order")
        << QByteArray("risoluzioni;0,01;0,01;0,01\nposizioni;mezzeria;appoggio;appoggio\n"
                      "comparatori;F1;A1;A2\n") +
               kIssueFile.mid(kIssueFile.indexOf("gradino"))
        << none;

    // Only the header names them: the gauges typed in the window give positions and
    // resolutions.
    QList<Gauge> known = issueTest().gauges();
    // Reversed, the list is A2, A1, F1, so known[2] is F1, renamed f1. Matching by place would
    // give F1 the position of A2; matching must go by name and ignore case. The result still
    // equals issueTest(), so the spelling in the header is the one kept.
    std::reverse(known.begin(), known.end());
    known[2].name = QStringLiteral("f1");
    QTest::newRow("readings only, gauges known")
        << kIssueFile.mid(kIssueFile.indexOf("gradino")) << known;
    // The result must equal issueTest(), which fixes the default resolution at 0,01. Positions
    // have no default, as badLine_data() shows.
    QTest::newRow("no resolutions: the default")
        << QByteArray("posizioni;mezzeria;appoggio;appoggio\n") +
               kIssueFile.mid(kIssueFile.indexOf("gradino"))
        << none;
}

void TestLoadTestCsv::variants()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<Gauge>, known);
    // However the file is spelled, the readings must be the same ones.
    QCOMPARE(imported(file, known), issueTest());
}

// The forms of a time a spreadsheet or a logger saves, each kept as the program writes it.
void TestLoadTestCsv::timesAsSpreadsheetsWriteThem()
{
    const QByteArray head = kIssueFile.left(kIssueFile.indexOf("0;carico"));
    // Each time is no earlier than the one above it. 23:50 and 00:20 have no date and are judged
    // on the day of the row before: 23:50 follows 23:40 on 12/03, and 00:20 follows 00:05 on
    // 13/03.
    const LoadTest test = imported(head + "0;carico;0;2003-03-12 23:40;;0;0;0\n"
                                          "0;carico;0;23:50:00;;0;0;0\n"
                                          "1;carico;150;12/03/2003 23:59:59;;1;0;0\n"
                                          "1;carico;150;13/03/2003 0:05;;1;0;0\n"
                                          "1;carico;150;00:20;;1;0;0\n");
    QStringList times;
    for (const ReadingRow &row : test.rows())
        times << row.time;
    // A date with the year first is turned to day/month/year, 0:05 gains its zero and seconds of
    // 00 are dropped, while 23:59:59 keeps its own. No date is added to a time that came without
    // one.
    QCOMPARE(times, (QStringList{"12/03/2003 23:40", "23:50", "12/03/2003 23:59:59",
                                 "13/03/2003 00:05", "00:20"}));
}

void TestLoadTestCsv::badLine_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");

    const QByteArray head = kIssueFile.left(kIssueFile.indexOf("0;carico"));
    QTest::newRow("negative load")
        << head + "0;carico;0;;;0;0;0\n1;carico;-150;;;1;0;0\n"
        << "Riga 6, colonna 3: il carico «-150» non è un numero da 0 in su (in kg/m²).";
    // The whole field must be a number; the part before the unit is not taken on its own.
    QTest::newRow("reading with a unit")
        << head + "0;carico;0;;;0;0;0,01mm\n"
        << "Riga 5, colonna 8: la lettura «0,01mm» non è un numero (in mm).";
    // B0 is the degree sign in Latin-1, but in UTF-8 it can only continue a character already
    // begun. The message is about the encoding, not about a bad temperature.
    QTest::newRow("Latin-1 degree sign")
        << head + "0;carico;0;;14\xB0;0;0;0\n"
        << "Riga 5, colonna 5: il testo non è in UTF-8 (salvare il file come CSV UTF-8).";
    // A Latin-1 letter at the very end of a field reads as a sequence cut short, not as nothing.
    QTest::newRow("Latin-1 letter ending a load")
        << head + "0;carico;0,5\xE8;;;0;0;0\n"
        << "Riga 5, colonna 3: il testo non è in UTF-8 (salvare il file come CSV UTF-8).";
    QTest::newRow("Latin-1 letter ending the line")
        << head + "0;carico;0;;;0;0;0\xE8\n"
        << "Riga 5, colonna 8: il testo non è in UTF-8 (salvare il file come CSV UTF-8).";
    QTest::newRow("bad time") << head + "0;carico;0;8.30;;0;0;0\n"
                              << "Riga 5, colonna 4: l'ora «8.30» non è valida: scrivere hh:mm, "
                                 "gg/mm/aaaa hh:mm o aaaa-mm-gg hh:mm (anche con i secondi).";
    // Shared by the two cases below. A time without a date counts on the day of the last one
    // given, so 00:10 after 12/03/2003 23:40 is read as going back, and the user is asked for the
    // date. These messages name two lines and no column.
    const QString earlier = QStringLiteral(": se la prova è passata al giorno dopo, scrivere la "
                                           "data (gg/mm/aaaa hh:mm).");
    QTest::newRow("a time back on the same day")
        << head + "0;carico;0;08:30;;0;0;0\n1;carico;150;08:10;;1;0;0\n"
        << "Riga 6: l'ora 08:10 è precedente a quella della riga 5 (08:30)" + earlier;
    // The lines are the file's: comments and rows without a time between them count.
    QTest::newRow("past midnight without a date, lines between")
        << head + "0;carico;0;12/03/2003 23:40;;0;0;0\n# notte\n1;carico;150;;;1;0;0\n"
                  "1;carico;150;00:10:00;;1;0;0\n"
        << "Riga 8: l'ora 00:10 è precedente a quella della riga 5 (12/03/2003 23:40)" + earlier;
    QTest::newRow("bad phase") << head + "0;carico;0;;;0;0;0\n1;sosta;150;;;1;0;0\n"
                               << "Riga 6, colonna 2: la fase «sosta» non è ammessa: scrivere "
                                  "carico o scarico.";
    QTest::newRow("step with decimals")
        << head + "0,5;carico;0;;;0;0;0\n"
        << "Riga 5, colonna 1: il gradino «0,5» non è un numero intero da 0 a 9999.";
    // Five fixed fields and three gauges make 8; the column named is the first one missing. A
    // reading not taken needs its separator: a row ending in 0,05; has the eighth field, only
    // empty.
    QTest::newRow("line cut short") << head + "0;carico;0;;;0;0\n"
                                    << "Riga 5, colonna 8: la riga finisce prima: sono attesi 8 "
                                       "campi, ne ha 7.";
    // Field 9 is empty and passes; field 10 holds 0,3, which no gauge of the header can take.
    QTest::newRow("value after the last gauge") << head + "0;carico;0;;;0;0;0;;0,3\n"
                                                << "Riga 5, colonna 10: c'è un valore oltre "
                                                   "l'ultimo comparatore: «0,3».";
    QTest::newRow("comments count as lines")
        << "# intestazione\n" + head + "# gradino 0\n0;carico;0;;;0;x;0\n"
        << "Riga 7, colonna 7: la lettura «x» non è un numero (in mm).";
    QTest::newRow("header column")
        << QByteArray("gradino;fase;carico;temperatura;ora;F1\n")
        << "Riga 1, colonna 4: è attesa la colonna «ora», non «temperatura».";
    // The empty fields at the end are not gauges, so none is left after the five fixed columns.
    QTest::newRow("header without gauges") << QByteArray("gradino;fase;carico;ora;temperatura;;\n")
                                           << "Riga 1, colonna 6: l'intestazione non nomina "
                                              "alcun comparatore.";
    // Names that differ only in case are the same gauge.
    QTest::newRow("gauge twice in the header")
        << QByteArray("posizioni;mezzeria;appoggio\ngradino;fase;carico;ora;temperatura;F1;f1\n")
        << "Riga 2, colonna 7: il comparatore f1 è già nella colonna 6.";
    // Flessimetro has 11 letters, one over the limit.
    QTest::newRow("long name in the header")
        << QByteArray("gradino;fase;carico;ora;temperatura;Flessimetro\n")
        << "Riga 1, colonna 6: il nome del comparatore «Flessimetro» supera i 10 caratteri.";
    // Gauge lines have one field before the first gauge and the header has five, so column 3 here
    // stands against column 7 there.
    QTest::newRow("gauge line and header disagree")
        << QByteArray(kIssueFile).replace("temperatura;F1;A1;A2", "temperatura;F1;A2;A1")
        << "Riga 1, colonna 3: il comparatore «A1» non è quello della colonna 7 "
           "dell'intestazione (A2, riga 4).";
    QTest::newRow("unknown position")
        << QByteArray(kIssueFile).replace("appoggio;appoggio", "appoggio;spalla")
        << "Riga 2, colonna 4: la posizione «spalla» non è ammessa: scrivere mezzeria, "
           "appoggio, testimone o altro.";
    QTest::newRow("position missing")
        << QByteArray(kIssueFile).replace("mezzeria;appoggio;appoggio", "mezzeria;;appoggio")
        << "Riga 2, colonna 3: manca il valore del comparatore A1.";
    // With three gauges the values end at column 4, so the fourth value, in column 5, is the one
    // named.
    QTest::newRow("more positions than gauges")
        << QByteArray(kIssueFile).replace("appoggio;appoggio", "appoggio;appoggio;altro")
        << "Riga 2, colonna 5: la riga posizioni ha più valori dei 3 comparatori "
           "dell'intestazione (riga 4).";
    QTest::newRow("resolution 0")
        << QByteArray(kIssueFile).replace("risoluzioni;0,01;", "risoluzioni;0;")
        << "Riga 3, colonna 2: la risoluzione «0» non è un numero "
           "maggiore di 0 (in mm).";
    // The same bytes are accepted in variants() when the gauges are known; here none are, and a
    // position cannot be assumed.
    QTest::newRow("no positions for an unknown gauge")
        << kIssueFile.mid(kIssueFile.indexOf("gradino"))
        << "Riga 1, colonna 6: la posizione del comparatore F1 non è data: manca la riga "
           "posizioni.";
    QTest::newRow("gauge line twice")
        << "posizioni;mezzeria;appoggio;appoggio\n" + kIssueFile
        << "Riga 3, colonna 1: la riga «posizioni» è ripetuta (già alla riga 1).";
    QTest::newRow("unknown line")
        << "strumenti;F1\n" + kIssueFile
        << "Riga 1, colonna 1: la riga «strumenti» non è riconosciuta: sono attese le righe "
           "comparatori, posizioni, risoluzioni e l'intestazione "
           "gradino;fase;carico;ora;temperatura.";
    // No line or column is given, because what is wrong is something absent from the whole file.
    const QString noHeader = QStringLiteral("Il file non contiene la riga d'intestazione "
                                            "«gradino;fase;carico;ora;temperatura» seguita dai "
                                            "comparatori.");
    QTest::newRow("no header") << kIssueFile.left(kIssueFile.indexOf("gradino")) << noHeader;
    QTest::newRow("empty file") << QByteArray() << noHeader;
    QTest::newRow("only a byte order mark") << QByteArray("\xEF\xBB\xBF") << noHeader;
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11)
                            << "Riga 1, colonna 1: il testo non è in UTF-8 (salvare il file come "
                               "CSV UTF-8).";
}

void TestLoadTestCsv::badLine()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    const Parsed<LoadTestCsv::Contents> contents = LoadTestCsv::read(file, {});
    QCOMPARE(contents.errore, message);
    // An error leaves nothing behind, even where good rows come before the bad one, as in the case
    // of the negative load.
    QVERIFY(contents.value.gauges.isEmpty() && contents.value.rows.isEmpty());
}

// The settings (reference gauge, limits, tolerance, calculated deflection, test load, hold,
// temperature span) are the job's.
void TestLoadTestCsv::importKeepsSettings()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letture.csv"));
    LoadTest test = loadtest::make(QStringLiteral("F1:mezzeria F2:mezzeria A1:appoggio"), {});
    LoadTestSettings settings;
    // F2 is a gauge that the imported file does not have, so the import takes away the very gauge
    // this setting names.
    settings.referenceGauge = QStringLiteral("F2");
    settings.residualLimit = 0.2;
    settings.linearityLimit = 0.15;
    settings.settlingTolerance = 0.02;
    settings.calculatedDeflection = 3.5;
    settings.testLoad = 300;
    settings.laterCycleLimit = 0.1;
    settings.minimumHold = 2;
    settings.temperatureSpan = 5;
    QVERIFY(test.setSettings(settings).ok());
    QVERIFY(LoadTestCsv::exportFile(path, issueTest()).ok());

    // An empty message means success; comparing the message itself puts the reason in the log when
    // the import fails.
    QCOMPARE(LoadTestCsv::importFile(path, test).errore, QString());
    QCOMPARE(test.gauges(), issueTest().gauges());
    QCOMPARE(test.rows(), issueTest().rows());
    // The name F2 stays in the settings even though no gauge bears it now; only referenceGauge()
    // falls back to another.
    QCOMPARE(test.settings(), settings);
    // F2 is gone: the first midspan gauge is the reference.
    QCOMPARE(test.referenceGauge(), 0);
}

void TestLoadTestCsv::importOfABadFileChangesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letture.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kIssueFile + "2;carico;300;;;1,10;0,05;\n3;carico;450;;;1,6O;0,07;0,06\n");
    file.close();
    LoadTest test = loadtest::workedExample();
    // Taken before the call because importFile() works on the test it is given.
    const LoadTest before = test;
    QCOMPARE(LoadTestCsv::importFile(path, test).errore,
             QStringLiteral("Riga 8, colonna 6: la lettura «1,6O» non è un numero (in mm)."));
    QVERIFY(test == before);
}

void TestLoadTestCsv::files()
{
    QTemporaryDir dir;
    LoadTest test = loadtest::workedExample();
    const QString missing = dir.filePath(QStringLiteral("manca.csv"));
    QCOMPARE(LoadTestCsv::importFile(missing, test).errore,
             QStringLiteral("Il file «%1» non si può leggere.").arg(missing));
    // A folder in place of a file gives the same message as a missing file.
    QCOMPARE(LoadTestCsv::importFile(dir.path(), test).errore,
             QStringLiteral("Il file «%1» non si può leggere.").arg(dir.path()));

    const QString path = dir.filePath(QStringLiteral("esportate.csv"));
    QVERIFY(LoadTestCsv::exportFile(path, test).ok());
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The file holds exactly the bytes of write(), with no line ends changed on the way to the
    // disk.
    QCOMPARE(written.readAll(), LoadTestCsv::write(test));

    // A link in the way, to a file or to nothing, is neither followed nor replaced.
    const QString target = dir.filePath(QStringLiteral("altrove.csv"));
    const QString link = dir.filePath(QStringLiteral("collegamento.csv"));
    // The target does not exist, so the link leads to nothing. If the export followed it, the
    // target would appear; if it replaced it, the path would no longer be a link. The two checks
    // after the message tell these apart.
    QVERIFY(QFile::link(target, link));
    QCOMPARE(LoadTestCsv::exportFile(link, test).errore,
             QStringLiteral("Il file «%1» è un collegamento simbolico: non viene seguito né "
                            "sostituito.")
                 .arg(link));
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(QFileInfo(link).isSymLink());

    // The folder is missing too, and the export does not create it.
    const QString nowhere = dir.filePath(QStringLiteral("nessuna/cartella.csv"));
    QCOMPARE(LoadTestCsv::exportFile(nowhere, test).errore,
             QStringLiteral("Il file «%1» non si può scrivere.").arg(nowhere));
    // Neither the refused imports nor the exports have touched the readings.
    QVERIFY(test == loadtest::workedExample());
}

// A disk that takes no more bytes (here: a file size limit of 0, as a full disk answers) may
// take a small file into a buffer and leave it empty: the export says it failed, and leaves no
// file behind.
void TestLoadTestCsv::exportOntoAFullDisk()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("esportate.csv"));
    rlimit before{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &before) == 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with an error the export can report, so this must come before the limit is
    // set.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = before;
    // Only the soft limit goes down. A process without privileges may raise it again up to the
    // hard limit, but could not win back a lowered hard one.
    none.rlim_cur = 0;
    QVERIFY(::setrlimit(RLIMIT_FSIZE, &none) == 0);
    // The result is kept and checked later: a failed check returns from the function at once, and
    // the limit, which holds for the whole process, would stay at 0 for whatever is written
    // afterwards.
    const Esito exported = LoadTestCsv::exportFile(path, loadtest::workedExample());
    ::setrlimit(RLIMIT_FSIZE, &before);
    // Put back after the limit, so that no write meets the limit of 0 with the default action in
    // force.
    std::signal(SIGXFSZ, previous);
    QCOMPARE(exported.errore, QStringLiteral("Il file «%1» non si può scrivere.").arg(path));
    QVERIFY(!QFileInfo::exists(path));
}

// Runs on QCoreApplication, so no display is needed. The moc file is included below because the
// class with Q_OBJECT is defined in this source, not in a header.
QTEST_GUILESS_MAIN(TestLoadTestCsv)
#include "tst_loadtestcsv.moc"
