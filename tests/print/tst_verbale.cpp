// The test report "VERBALE DI PROVA DI CARICO" as the collaudatore files it: printed to PDF and
// read back with poppler's tools, for the worked example of the readings and for a long test of
// 60 rows and 8 gauges; its figures against those of `provasta-archivio verifica`.

#include "../core/LoadTestFixture.h"
#include "DocumentRoads.h"
#include "PdfTools.h"
#include "ScriptedDialogs.h"
#include "TestArchive.h"
#include "VerbaleFixtures.h"
#include "core/ExampleJobs.h"
#include "core/LoadTestAnalysis.h"
#include "core/LoadTestReport.h"
#include "core/StatoLavoro.h"
#include "print/DocumentPrinter.h"
#include "print/PrintCommand.h"
#include "print/ReportPreview.h"
#include "print/TemplateRenderer.h"
#include "print/VerbaleReport.h"
#include "print/VerbaleValues.h"
#include "ui/ProgramEnd.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Lets a LoadTest be a column of the data tables, whose cells Qt Test stores and fetches by meta
// type.
Q_DECLARE_METATYPE(LoadTest)

class TestVerbale : public QObject
{
    Q_OBJECT
private slots:
    // initTestCase() makes the archive once and init() makes a fresh folder before every case or
    // data row. A test may thus count on one archived job with counter 1 and on an empty folder of
    // its own.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void longTestFlowsOverPages();
    void figuresAreThoseOfVerifica_data();
    void figuresAreThoseOfVerifica();
    void workedExampleOfTheChecks();
    void gaugesTableNamesEachGaugeAndItsChecks_data();
    void gaugesTableNamesEachGaugeAndItsChecks();
    void stepsShowCalculatedDeflectionAndHold_data();
    void stepsShowCalculatedDeflectionAndHold();
    void holdingSentenceFromTheReadings_data();
    void holdingSentenceFromTheReadings();
    void loadsAndDeflectionsWithTheirLoads_data();
    void loadsAndDeflectionsWithTheirLoads();
    void everyCycleIsShown_data();
    void everyCycleIsShown();
    void diagramIsVector();
    void withoutReadingsIsRefused_data();
    void withoutReadingsIsRefused();
    void readingsOfAnArchivedJobComeFromTheReader_data();
    void readingsOfAnArchivedJobComeFromTheReader();
    void markupPrintsAsText_data();
    void markupPrintsAsText();
    void templateLimitsHold_data();
    void templateLimitsHold();
    void largestTestsAreNotRefused();
    void tooManyReadingsForOneReport_data();
    void tooManyReadingsForOneReport();
    void tooManyReadingsAreRefusedBeforeLayout();
    void previewOfTheJobInMemory();
    void previewBesideAModalWindowTakesInput();
    void everyTagOfTheTemplateIsKnown();
    void reportJoinsTheDocumentsButNotTheChoice();
    void keptGroupsStayWhole_data();
    void keptGroupsStayWhole();

private:
    // The report of the job and its readings in a PDF of the case's folder; its pages' text.
    QStringList print(const ArchiveRecord &record, const LoadTest &test, bool layout = false);
    // The pages' text of the PDF last printed, as it stands on the page.
    QStringList laidOut() const { return PdfTools::pages(m_pdf, nullptr, true); }

    // Lives as long as the test object and holds the archive, while m_case is renewed for each
    // case.
    QTemporaryDir m_dir;
    // A pointer, so that init() can put a new folder in its place; the old one is deleted with
    // what is in it. Several cases list this folder to prove that a refused print left no file.
    std::unique_ptr<QTemporaryDir> m_case;
    QString m_startDir;
    QString m_share;
    QString m_archive;
    // Where print() writes. laidOut() and the calls of PdfTools::pages() in the tests read this
    // path, so they must come after something has been printed in the same case.
    QString m_pdf;
};

namespace {

// The counter is what makes the record an archived one: with it the heading reads "scheda
// d'archivio n. 1", and refusals speak of job number 1 and not of the current job.
ArchiveRecord archived()
{
    ArchiveRecord record = DocumentRoads::example();
    record.insert(QStringLiteral("contatore"), QStringLiteral("1"));
    return record;
}

// QString::number() writes a decimal point whatever the default locale is, so the point is changed
// by hand: 15.6 with one decimal gives "15,6".
QString comma(double value, int decimals)
{
    return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The text without any blank, so that a subscript or a line break does not count.
QString flat(const QStringList &pages)
{
    // The no-break space is named beside \s because the report puts it between a figure and its
    // unit. With blanks gone "f max = 2,09 mm" becomes "fmax=2,09mm", the form in which the tests
    // write what they look for.
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x{00A0}]+"));
    return pages.join(QString()).remove(blanks);
}

// Reads one "name, tab, value" line of the verifica output. An empty result means that the line is
// there with nothing computed; an absent name gives a text that says so, which matches no expected
// figure and shows in the failure.
QString value(const QStringList &lines, const QString &name)
{
    for (const QString &line : lines)
        if (line.startsWith(name + QLatin1Char('\t')))
            return line.mid(name.size() + 1);
    return QStringLiteral("<%1 missing>").arg(name);
}

// A test of many rows and gauges, every reading distinct.
LoadTest largeTest(int rows, int gauges)
{
    // The first gauge stands at midspan and the others at the supports, so one deflection is
    // judged however many gauges are asked for. Gauges go in before rows, whose readings follow
    // the gauges' order.
    LoadTest test;
    for (int g = 0; g < gauges; ++g)
        test.insertGauge(g, Gauge{QStringLiteral("C%1").arg(g + 1),
                                  g == 0 ? GaugePosition::Midspan : GaugePosition::Support, 0.01});
    for (int r = 0; r < rows; ++r) {
        ReadingRow row;
        const int half = rows / 2;
        row.step = r;
        row.phase = r < half ? Phase::Loading : Phase::Unloading;
        // The load climbs by 10 per row and comes back down to zero. With 400 rows, row 199 is at
        // 1990, row 200 again at 1990 as the first of the unloading, and row 399 at 0.
        row.load = r < half ? 10.0 * r : 10.0 * std::max(0, rows - 1 - r);
        // The midspan gauge follows the load at 0.02 per unit of it, plus a drift of 0.001 per
        // row; the support gauges have the drift alone. At row 199 that gives 39.999 and 0.199.
        for (int g = 0; g < gauges; ++g)
            row.readings << (g == 0 ? 0.02 * row.load + 0.001 * r : 0.001 * r);
        test.insertRow(r, row);
    }
    return test;
}

// As largeTest, given whole: a logger's file of this size is imported so, not row by row.
LoadTest manyReadings(int rows, int gauges)
{
    QList<Gauge> named;
    for (int g = 0; g < gauges; ++g)
        named << Gauge{QStringLiteral("C%1").arg(g + 1),
                       g == 0 ? GaugePosition::Midspan : GaugePosition::Support, 0.01};
    QList<ReadingRow> read;
    read.reserve(rows);
    // Two steps are enough here: the first half of the rows at load 200, the second half unloaded.
    // What counts for the callers is the number of rows and gauges, not the figures.
    for (int r = 0; r < rows; ++r) {
        ReadingRow row;
        row.step = r < rows / 2 ? 1 : 2;
        row.phase = r < rows / 2 ? Phase::Loading : Phase::Unloading;
        row.load = r < rows / 2 ? 200 : 0;
        // The remainder keeps the readings between 0 and 0.999 even with 50,000 rows.
        for (int g = 0; g < gauges; ++g)
            row.readings << 0.001 * (r % 1000);
        read << row;
    }
    LoadTest test;
    // A refusal is written to the log and the test is returned anyway; the callers compare the
    // number of rows at once, so a set that was not taken shows there.
    const Esito set = test.setReadings(named, read);
    if (!set.ok())
        qWarning() << set.errore;
    return test;
}

// A failed QVERIFY leaves this helper and not the test that called it, though the failure is
// recorded all the same.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// The archive is made once and read by the later cases. The insertion must give counter 1, the
// number that archived() and the calls of printArchived() use.
void TestVerbale::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    m_startDir = QDir::currentPath();
    m_share = QStringLiteral(PROVASTA_SOURCE_DIR "/share");
    m_archive = m_dir.filePath(QStringLiteral("lavori.mdb"));
    QVERIFY(TestArchive::create(m_archive));
    QCOMPARE(TestArchive::insert(m_archive, DocumentRoads::example()), qint64(1));
}

void TestVerbale::cleanupTestCase()
{
    QLocale::setDefault(QLocale::c());
}

// Assigning the new folder deletes the one of the case before. The working directory is set again
// each time, because cleanup() leaves the share folder.
void TestVerbale::init()
{
    m_case = std::make_unique<QTemporaryDir>();
    m_pdf = m_case->filePath(QStringLiteral("verbale.pdf"));
    // The installed template, as the program finds it from the share folder.
    QVERIFY(QDir::setCurrent(m_share));
}

// Goes back to the starting directory first: a case may have moved into its own temporary folder,
// which the next init() removes.
void TestVerbale::cleanup()
{
    QDir::setCurrent(m_startDir);
    // A case that failed keeps its PDF for a look when PROVASTA_KEEP_PDF names a folder.
    const QByteArray keep = qgetenv("PROVASTA_KEEP_PDF");
    if (!keep.isEmpty() && QFile::exists(m_pdf))
        QFile::copy(m_pdf, QDir(QString::fromLocal8Bit(keep))
                               .filePath(QString::fromLatin1(QTest::currentTestFunction()) +
                                         QStringLiteral(".pdf")));
}

// The whole road in three stages: the report is laid out, written as PDF, and read back from the
// file. A failure at any stage logs its reason and returns no pages, so a caller that checks for
// an empty list catches all three. With layout the text keeps the columns and lines of the page.
QStringList TestVerbale::print(const ArchiveRecord &record, const LoadTest &test, bool layout)
{
    PrintedDocument document;
    const Esito produced = VerbaleReport::produce(record, test, document);
    if (!produced.ok()) {
        qWarning() << produced.errore;
        return {};
    }
    const Esito written = DocumentPrinter::toPdf(document, m_pdf);
    if (!written.ok()) {
        qWarning() << written.errore;
        return {};
    }
    QString error;
    const QStringList pages = PdfTools::pages(m_pdf, &error, layout);
    if (pages.isEmpty())
        qWarning() << error;
    return pages;
}

// Looks for each row of the test as one full line of the laid-out text, then uses where the rows
// were found to check that the table's heading is repeated above them on each page.
void TestVerbale::longTestFlowsOverPages()
{
    const LoadTest test = VerbaleFixtures::longTest();
    QCOMPARE(test.rows().size(), 60);
    QCOMPARE(test.gauges().size(), 8);
    const QStringList pages = print(archived(), test, true);
    QVERIFY(pages.size() >= 3);
    // Supplies the net deflections expected at the end of each line; the readings themselves come
    // straight from the test.
    const LoadTestAnalysis analysis(test, ExampleJobs::firstTestJob());

    // Every row once, whole on one line: number, step, phase, load, time, temperature, the
    // eight readings and the net deflection.
    QSet<int> pagesWithRows;
    // For each page, the position in its text where the first row found there begins. The rows are
    // searched in their own order, so this is the row nearest the top, and the headings must come
    // before it.
    QMap<int, int> firstRowLine;
    for (qsizetype i = 0; i < test.rows().size(); ++i) {
        const ReadingRow &row = test.rows()[i];
        // Time, temperature and readings are taken as present in every row. The optional values
        // are used without a check, so the fixture must have no gap in them.
        QStringList cells{QString::number(i + 1),
                          QString::number(row.step),
                          ReadingRow::phaseText(row.phase),
                          QString::number(row.load),
                          row.time,
                          comma(*row.temperature, 1)};
        for (const std::optional<double> &reading : row.readings)
            cells << comma(*reading, 2);
        // The analysis lists the midspan gauges, three in this fixture, so a line carries eight
        // readings followed by three net deflections.
        for (const LoadTestAnalysis::GaugeResult &gauge : analysis.gauges())
            cells << deflectionText(gauge.rowDeflections[i]);
        // The cells become part of a regular expression, so characters with a meaning there must
        // be escaped; between two cells any run of blanks will do.
        QStringList escaped;
        for (const QString &cell : cells)
            escaped << QRegularExpression::escape(cell);
        // Anchored at both ends of a line, so that the row numbered 1 cannot be taken for the tail
        // of row 11 and nothing may follow the last deflection.
        const QRegularExpression line(QStringLiteral("^\\s*") +
                                          escaped.join(QStringLiteral("\\s+")) +
                                          QStringLiteral("\\s*$"),
                                      QRegularExpression::MultilineOption);
        // Counts the pages that hold the row: 0 means lost or broken over two lines, 2 means
        // printed again after a page break.
        int found = 0;
        for (qsizetype p = 0; p < pages.size(); ++p) {
            const QRegularExpressionMatch match = line.match(pages[p]);
            if (!match.hasMatch())
                continue;
            ++found;
            pagesWithRows << int(p);
            if (!firstRowLine.contains(int(p)))
                firstRowLine.insert(int(p), int(match.capturedStart()));
        }
        QVERIFY2(found == 1, qPrintable(QStringLiteral("row %1 found %2 times: %3")
                                            .arg(i + 1)
                                            .arg(found)
                                            .arg(cells.join(' '))));
    }
    // If the table fitted one page, the check of the repeated heading below would prove nothing.
    QVERIFY2(pagesWithRows.size() >= 2, "the 60 rows fit one page");

    // On every page with rows, the table's own heading stands above them: its title, the
    // gauges' names and those of the midspan gauges' net deflections.
    static const QRegularExpression gaugeHeading(
        QStringLiteral("F1\\s+F2\\s+F3\\s+A1\\s+A2\\s+A3\\s+A4\\s+T1\\s+F1\\s+F2\\s+F3\\s"));
    // F1, F2 and F3 come twice in the heading looked for, first over their readings and then over
    // their net deflections. Both the title and the names must stand before the first row of the
    // page.
    for (const int p : std::as_const(pagesWithRows)) {
        const QString &page = pages[p];
        const qsizetype title = page.indexOf(QStringLiteral("Letture dei comparatori [mm]"));
        const QRegularExpressionMatch gauges = gaugeHeading.match(page);
        QVERIFY2(title >= 0 && title < firstRowLine[p], qPrintable(page));
        QVERIFY2(gauges.hasMatch() && gauges.capturedStart() < firstRowLine[p], qPrintable(page));
    }

    // Every page numbered, the later ones under the document's heading.
    const QString heading =
        QStringLiteral("VERBALE DI PROVA DI CARICO \u2014 scheda d'archivio n. 1 "
                       "\u2014 Rossi Mario");
    // The first page has the title in full, so the running heading with the counter and the owner
    // must be absent there and present from the second page on.
    for (qsizetype p = 0; p < pages.size(); ++p) {
        QVERIFY2(pages[p].contains(QStringLiteral("pagina %1 di %2").arg(p + 1).arg(pages.size())),
                 qPrintable(pages[p]));
        QCOMPARE(pages[p].contains(heading), p > 0);
    }
}

// The rows cover the three kinds of outcome: passed, failed with the gauge and its checks named,
// and incomplete with its cause.
void TestVerbale::figuresAreThoseOfVerifica_data()
{
    QTest::addColumn<LoadTest>("test");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("worked example") << VerbaleFixtures::workedExample() << "PROVA SUPERATA";
    QTest::newRow("two gauges, F2 failed")
        << VerbaleFixtures::twoGaugesFailed() << "PROVA NON SUPERATA: F2: freccia elastica";
    QTest::newRow("60 rows, 8 gauges") << VerbaleFixtures::longTest() << "PROVA SUPERATA";
    // The net deflection goes back from 2,00 to 1,00 only, a residual ratio of 50 % against the
    // limit of 20 %.
    QTest::newRow("residual beyond the limit")
        << loadtest::make("F1:mezzeria",
                          {"0;carico;0;0,00", "1;carico;219;1,00", "2;carico;438;2,00",
                           "2;carico;438;2,00", "3;scarico;219;1,80", "4;scarico;0;1,00",
                           "4;scarico;0;1,00"})
        << "PROVA NON SUPERATA: F1: rapporto residuo";
    // Two checks fail at once. The elastic deflection is 5,50 − 0,60 = 4,90 mm against a
    // calculated 2,91 mm, and the linearity index is 1 − (438/5,50)/(219/1,00), about 64 %. The
    // residual, 0,60/5,50 or about 11 %, stays within its limit and is not named.
    QTest::newRow("softening and above the calculated deflection")
        << loadtest::make("F1:mezzeria",
                          {"0;carico;0;0,00", "1;carico;219;1,00", "2;carico;438;5,50",
                           "2;carico;438;5,50", "3;scarico;0;0,60", "3;scarico;0;0,60"})
        << "PROVA NON SUPERATA: F1: freccia elastica, indice di linearità";
    // Nothing is above a limit here, but without the unloading there is no residual deflection to
    // judge, so the verdict is incomplete and not failed.
    QTest::newRow("no unloading")
        << loadtest::make("F1:mezzeria A1:appoggio",
                          {"0;carico;0;0,00;0,00", "1;carico;219;1,00;0,02",
                           "2;carico;438;2,00;0,04", "2;carico;438;2,00;0,04"})
        << "VERIFICA INCOMPLETA: primo ciclo incompleto (manca lo scarico)";
    // The ratio 0,10/1,00 would pass, yet 200 kg/m² is less than the 438 kg/m² asked for, and a
    // test loaded too lightly cannot give a verdict.
    QTest::newRow("below the test load")
        << loadtest::make("F1:mezzeria",
                          {"0;carico;0;0,00", "1;carico;100;0,50", "2;carico;200;1,00",
                           "2;carico;200;1,00", "3;scarico;0;0,10", "3;scarico;0;0,10"})
        << "VERIFICA INCOMPLETA: carico massimo applicato 200 kg/m² inferiore al carico di "
           "prova 438 kg/m²";
}

// The expected figures are not typed in: they are taken from the lines verifica prints for the
// same test and job, and then looked for on the page. Just the outcome is given by the table, so
// that the two sides cannot agree on a wrong verdict.
void TestVerbale::figuresAreThoseOfVerifica()
{
    QFETCH(LoadTest, test);
    QFETCH(QString, outcome);
    const QStringList verifica = verificaLines(LoadTestAnalysis(test, ExampleJobs::firstTestJob()));
    QCOMPARE(value(verifica, "esito"), outcome);
    const QStringList pages = print(archived(), test);
    QVERIFY(!pages.isEmpty());
    const QString text = flat(pages);
    // A failed check leaves the lambda and not the test, so the figures after it are still looked
    // for.
    auto shows = [&text](const QString &part) {
        QVERIFY2(text.contains(part),
                 qPrintable(QStringLiteral("missing %1 in %2").arg(part, text)));
    };
    // An empty figure in the verifica output appears on the page as the text for a value not
    // computed, and the page is searched for that text.
    auto figure = [&verifica](const char *name) {
        const QString v = value(verifica, QString::fromLatin1(name));
        return v.isEmpty() ? VerbaleValues::notComputed() : v;
    };
    shows(QString(outcome).remove(QRegularExpression(QStringLiteral("\\s"))));
    shows(QStringLiteral("Governalaverificailcomparatore") + figure("comparatore"));
    shows(QStringLiteral("Comparatoriinmezzeriagiudicati:") +
          value(verifica, "comparatori_giudicati").remove(QLatin1Char(' ')));
    // A deflection that could not be computed is printed without a unit, so "mm" is added just
    // where there is a figure.
    auto withUnit = [&verifica](const char *name) {
        const QString v = value(verifica, QString::fromLatin1(name));
        return v.isEmpty() ? QStringLiteral("noncalcolabile") : v + QStringLiteral("mm");
    };
    shows(QStringLiteral("fmax=") + withUnit("f_max"));
    shows(QStringLiteral("fres=") + withUnit("f_res"));
    shows(QStringLiteral("fel=") + withUnit("f_el"));
    shows(QStringLiteral("fcalc=") + figure("f_calcolata") + QStringLiteral("mm"));
    // The worked formulas are printed with their numbers when a residual exists, as in
    // 0,30/2,09=14,4%. Without an unloading there is no ratio, and these lines are not asked for.
    if (!value(verifica, "rapporto_residuo").isEmpty()) {
        shows(figure("f_res") + QLatin1Char('/') + figure("f_max") + QLatin1Char('=') +
              figure("rapporto_residuo") + QLatin1Char('%'));
        // U+2212 is the typographic minus sign that the report uses, not the hyphen of the
        // keyboard.
        shows(figure("f_max") + QChar(0x2212) + figure("f_res") + QLatin1Char('=') +
              figure("f_el") + QStringLiteral("mm"));
        shows(QLatin1Char('=') + figure("isteresi") + QLatin1Char('%'));
    }
    shows(figure("indice_linearita") + QLatin1Char('%'));
    // The steps where the residual had not settled; an empty list is printed as "nessuno".
    const QString unsettled = value(verifica, "gradini_non_stabilizzati");
    shows(QStringLiteral("delresiduo:") +
          (unsettled.isEmpty() ? QStringLiteral("nessuno") : unsettled));
    // The warnings, the causes of an incomplete verdict and each gauge's failed checks.
    const LoadTestAnalysis analysis(test, ExampleJobs::firstTestJob());
    // Whatever the analysis has to say in words must reach the page, and the loop takes its texts
    // as they come, so a test with no warning or failure adds nothing to check.
    for (const QString &told :
         analysis.warnings() + analysis.incompleteCauses() + analysis.failedChecks())
        shows(QString(told).remove(QRegularExpression(QStringLiteral("\\s"))));
    // Never a claim the readings do not make.
    QVERIFY(!text.contains(QStringLiteral("finoallastabilizzazione")));
    // Each check's result as verifica gives it: sì is "soddisfatta", no "NON soddisfatta".
    QStringList results;
    // Three states and not two: a value that is neither "sì" nor "no" means that the check could
    // not be decided, and the page has to say so rather than show a failure.
    for (const char *check : {"verifica_residuo", "verifica_elastica", "verifica_linearita"}) {
        const QString yes = value(verifica, QString::fromLatin1(check));
        results << (yes == QStringLiteral("sì")   ? QStringLiteral("soddisfatta")
                    : yes == QStringLiteral("no") ? QStringLiteral("NONsoddisfatta")
                                                  : QStringLiteral("nondeterminabile"));
    }
    // Residual, elastic deflection and linearity must come in this order, with the result of each
    // after its name and the hysteresis last. The text has no line breaks left, so ".*" runs
    // across lines and pages.
    QRegularExpression order(QStringLiteral("Frecciaresidua.*%1.*Frecciaelastica.*%2.*Linearità.*%3"
                                            ".*Isteresi")
                                 .arg(results[0], results[1], results[2]));
    QVERIFY2(order.match(text).hasMatch(), qPrintable(results.join(' ') + " in " + text));
}

// Checks the figures as constants and not through the analysis, so a change in the calculation
// shows here even if the page and verifica still agree.
void TestVerbale::workedExampleOfTheChecks()
{
    const QStringList reading = print(archived(), VerbaleFixtures::workedExample());
    QVERIFY(!reading.isEmpty());
    const QString text = flat(reading);
    // The same PDF is read a second time with its layout: the plain reading serves for sentences
    // and formulas, this one for the lines of the tables.
    const QStringList pages = laidOut();
    // The figures of the worked example, worked by hand: F1
    // governs, F2 is judged beside it.
    for (const char *part :
         {"0,30/2,09=14,4%", "2,09−0,30=1,79mm", "1−(438/2,09)/(219/1,01)=3,3%",
          "gradino2rispettoalgradino1", "105,1/465,4=22,6%", "PROVASUPERATA",
          "caricomassimo438kg/m²algradino2,scaricocompletoalgradino4",
          "rettadellafrecciacalcolatada(0;0)a(2,91mm;438kg/m²)",
          "Comparatoriinmezzeriagiudicati:F1,F2", "GovernalaverificailcomparatoreF1",
          "comparatorediriferimentoF1aigradini", "Frecciaresiduaverificata:alprimociclo"})
        QVERIFY2(text.contains(QString::fromUtf8(part)), part);
    // The job: the date in words worked out at print time, the slab, the loads and both
    // calculated deflections, each with its load.
    for (const char *part :
         {"dodicimarzoduemilatré(12/03/2003)", "semincastro(S)",
          "Caricodiprovaalmetroquadratoq438kg/m2", "Caricodiprovadellavorosull'interafasciaQ2190kg",
          "n73", "Caricomassimoapplicato(gradino2)Pmax438kg/m2",
          "Frecciacalcolataperilcaricoapplicato(P=438kg/m²)fcalc2,91mm",
          "Frecciateoricadellavoroperilcaricototaledi612kg/m2(esercizio,incrementodiprova,"
          "pesoproprioepermanenti)ft4,06mm"})
        QVERIFY2(text.contains(QString::fromUtf8(part)), part);

    // The rows, the steps and the gauges' figures as they stand on the page.
    const QString page = pages.join('\n');
    // The patterns fix whole lines, and with them the order of the columns. A row of readings has
    // number, step, phase, load, time, temperature, readings and net deflections; a line of the
    // steps' table has the step, its rows, such as 5–7, phase, load, each gauge's deflection, the
    // calculated one, the times and whether it settled.
    for (
        const char *line :
        {R"(^\s*F1\s+mezzeria\s+0,01\s+comparatore di riferimento\s*$)",
         R"(^\s*T1\s+testimone\s+0,01\s*$)",
         R"(^\s*2\s+0\s+carico\s+0\s+08:20\s+14,6\s+0,02\s+0,01\s+0,00\s+0,00\s+0,01\s+0,00\s+0,00\s*$)",
         R"(^\s*7\s+2\s+carico\s+438\s+10:00\s+15,6\s+2,17\s+2,00\s+0,06\s+0,06\s+0,02\s+2,09\s+1,93\s*$)",
         R"(^\s*2\s+5–7\s+carico\s+438\s+2,09\s+1,93\s+2,91\s+09:20–10:00, 40 min\s+stabilizzato\s+carico\s*$)",
         R"(^\s*3\s+8\s+scarico\s+219\s+1,34\s+1,25\s+1,45\s+una sola ora\s+una sola lettura\s*$)",
         R"(^\s*F1\s+2,09\s+0,30\s+14,4 %\s+1,79\s+2,91\s+3,3 %\s+2/1\s+22,6 %\s+sì\s+sì\s+sì\s+1\s+tutte(\s+soddisfatte)?\s*$)",
         R"(^\s*F2\s+1,93\s+0,29\s+15,0 %\s+1,64\s+2,91\s+3,6 %\s+2/1\s+23,7 %\s+sì\s+sì\s+sì\s+1\s+tutte(\s+soddisfatte)?\s*$)"})
        QVERIFY2(QRegularExpression(QString::fromUtf8(line), QRegularExpression::MultilineOption)
                     .match(page)
                     .hasMatch(),
                 line);

    // The signature block on the page of the outcome, with the place and the date.
    const QString &last = pages.last();
    for (const char *part : {"PROVA SUPERATA", "Bologna, lì 12/03/2003", "Il Collaudatore",
                             "Il Direttore dei Lavori", "L'Impresa", "Ing. Luca Neri"})
        QVERIFY2(last.contains(QString::fromUtf8(part)), qPrintable(part + QString(" ") + last));
}

// Text drawn as outlines or as part of an image would not come back from the PDF as words, so
// finding the axis titles and the legend shows that they are real text.
void TestVerbale::diagramIsVector()
{
    const QStringList pages = print(archived(), VerbaleFixtures::longTest());
    QVERIFY(!pages.isEmpty());
    // The diagram's own words are text in the PDF: its axes, its legend, its ticks.
    const QString text = pages.join('\n');
    for (const QString &part :
         {QStringLiteral("Freccia netta f [mm]"), QStringLiteral("Carico applicato P [kg/m²]"),
          QStringLiteral("Freccia calcolata"), QStringLiteral("Scarico")})
        QVERIFY2(text.contains(part), qPrintable(part));
    // pdfimages lists the raster images under a two-line heading: there are none.
    const PdfTools::Output images = PdfTools::run(QStringLiteral("pdfimages"), {"-list", m_pdf});
    QVERIFY2(images.ok, qPrintable(images.error));
    QCOMPARE(images.text.split('\n', Qt::SkipEmptyParts).size(), 2);
}

// Gauges without rows count as no readings at all. The message names the job by number when the
// record comes from the archive and calls it the current one when it does not.
void TestVerbale::withoutReadingsIsRefused_data()
{
    QTest::addColumn<LoadTest>("test");
    QTest::addColumn<bool>("inArchive");
    QTest::addColumn<QString>("told");
    LoadTest gaugesOnly = loadtest::make("F1:mezzeria A1:appoggio", {});
    QTest::newRow("archived, nothing")
        << LoadTest() << true << "Il lavoro numero 1 non ha letture della prova di carico.";
    QTest::newRow("archived, gauges without rows")
        << gaugesOnly << true << "Il lavoro numero 1 non ha letture della prova di carico.";
    QTest::newRow("in memory, nothing")
        << LoadTest() << false << "Il lavoro corrente non ha letture della prova di carico.";
}

// One refusal through three roads: laying out, previewing from the window and printing from the
// command line. Each has to give the same message and leave nothing behind.
void TestVerbale::withoutReadingsIsRefused()
{
    QFETCH(LoadTest, test);
    QFETCH(bool, inArchive);
    QFETCH(QString, told);
    // recordOf() turns a job in memory into the record the report reads; here it carries no
    // archive counter, which is why the message changes.
    const ArchiveRecord record =
        inArchive ? archived()
                  : VerbaleReport::recordOf(DocumentRoads::derived(ExampleJobs::first()));
    PrintedDocument document;
    QCOMPARE(VerbaleReport::produce(record, test, document).errore, told);
    // A refused report leaves the document without text, so there is nothing a caller could print
    // by mistake.
    QVERIFY(!document.text);

    // The window's button: the message, and no preview.
    ScriptedDialogs dialogs;
    // The host gives the parent window, the dialogs that show messages, and the object that
    // signals the end of the program; this case needs the dialogs alone.
    const VerbaleHost host{nullptr, &dialogs, nullptr};
    QCOMPARE(VerbaleReport::preview(host, record, test), nullptr);
    QCOMPARE(dialogs.messages, QStringList{told});
    // Looks through the open windows too, since a preview made and then abandoned would not show
    // in the returned pointer.
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<ReportPreview *>(window));

    // The command line: the message, and no file.
    if (inArchive) {
        // Stands in for the reading of the archive and hands over the test of the row, so that
        // printArchived() meets the same empty readings. A job in memory has no counter to print
        // by, so this part is for archived rows.
        const auto reader = [&test](const QString &, qint64, LoadTest &readings) {
            readings = test;
            return Esito::fatto();
        };
        QCOMPARE(VerbaleReport::printArchived(m_archive, 1, reader, m_pdf).errore, told);
        QCOMPARE(QDir(m_case->path()).entryList(QDir::Files), QStringList());
    }
}

// Readings reach printArchived() through a function it is given, and the rows vary what that
// function answers. In the second row the reader would give good readings, so the refusal can come
// only from the missing record.
void TestVerbale::readingsOfAnArchivedJobComeFromTheReader_data()
{
    QTest::addColumn<qint64>("counter");
    QTest::addColumn<QString>("readerSays"); // "": the worked example; else its refusal
    QTest::addColumn<QString>("told");       // "": printed
    QTest::newRow("record with readings") << qint64(1) << ""
                                          << "";
    QTest::newRow("no such record") << qint64(2) << ""
                                    << "non c'è il lavoro numero 2.";
    QTest::newRow("reader refuses") << qint64(1) << "Le letture dell'archivio sono danneggiate."
                                    << "Le letture dell'archivio sono danneggiate.";
    // "nessuna" is a signal to the test and not a message: it makes it use the program's own
    // reader on an archive into which no readings were written.
    QTest::newRow("until the archive keeps readings")
        << qint64(1) << "nessuna"
        << "Il lavoro numero 1 non ha letture della prova di carico.";
}

void TestVerbale::readingsOfAnArchivedJobComeFromTheReader()
{
    QFETCH(qint64, counter);
    QFETCH(QString, readerSays);
    QFETCH(QString, told);
    QList<std::pair<QString, qint64>> asked;
    // Notes each call before answering, so that the test can tell how often it was asked and for
    // which job.
    ReadingsOfRecord reader = [&](const QString &archive, qint64 c, LoadTest &readings) {
        asked << std::pair{archive, c};
        if (!readerSays.isEmpty())
            return Esito::rifiuto(readerSays);
        readings = VerbaleFixtures::workedExample();
        return Esito::fatto();
    };
    if (readerSays == QLatin1String("nessuna"))
        reader = VerbaleReport::archiveReadings();
    int pages = 0;
    QString title;
    const Esito esito =
        VerbaleReport::printArchived(m_archive, counter, reader, m_pdf, &pages, &title);
    if (!told.isEmpty()) {
        // Compared by its end, as the message may name the archive before the reason.
        QVERIFY2(esito.errore.endsWith(told), qPrintable(esito.errore));
        QCOMPARE(QDir(m_case->path()).entryList(QDir::Files), QStringList());
        return;
    }
    QVERIFY2(esito.ok(), qPrintable(esito.errore));
    // Asked exactly once, with the path and the counter passed to printArchived() and not with
    // others.
    QVERIFY(asked == (QList<std::pair<QString, qint64>>{{m_archive, counter}}));
    QCOMPARE(title, QStringLiteral("VERBALE DI PROVA DI CARICO"));
    const QStringList text = PdfTools::pages(m_pdf);
    // The page count given back to the caller must agree with the pages found in the file.
    QCOMPARE(text.size(), pages);
    // The record as the archive holds it: its counter, its owner, the theoretical deflection
    // the checks compare with.
    const QString all = flat(text);
    for (const char *part : {"schedad'archivion.1", "RossiMario", "fcalc=2,91mm", "PROVASUPERATA"})
        QVERIFY2(all.contains(QString::fromUtf8(part)), part);
}

// Gauge names and owners are typed by people and may look like HTML or like a template tag. They
// must reach the paper letter by letter.
void TestVerbale::markupPrintsAsText_data()
{
    QTest::addColumn<QString>("gauge");
    QTest::addColumn<QString>("owner");
    QTest::newRow("markup") << "<b>F1</b>"
                            << "<i>Neri</i>";
    QTest::newRow("template tags") << "{{Comune}}"
                                   << "{{#righe}}x";
    QTest::newRow("triple tag and entity") << "{{{x}}}&lt;"
                                           << "Dell'Acqua & C";
}

void TestVerbale::markupPrintsAsText()
{
    QFETCH(QString, gauge);
    QFETCH(QString, owner);
    // Gauge names are cut to 10 characters here: "{{{x}}}&lt;" has 11 and loses its semicolon. The
    // name is therefore read back from the test and not taken from the table when the page is
    // searched.
    const LoadTest test =
        loadtest::make(gauge.left(10) + QStringLiteral(":mezzeria A1:appoggio"),
                       {"0;carico;0;0,00;0,00", "1;carico;200;1,00;0,01", "2;scarico;0;0,10;0,00"});
    QCOMPARE(test.gauges().size(), 2);
    const QString name = test.gauges().first().name;
    const ArchiveRecord record = TestArchive::withOwner(archived(), owner);
    PrintedDocument document;
    QString html;
    QVERIFY(
        VerbaleReport::produce(record, test, document, VerbaleReport::templateFile(), &html).ok());
    // In the markup each is text: escaped where it looks like markup, never expanded as a tag.
    for (const QString &text : {name, owner}) {
        // The ampersand goes first. Replaced later, it would also change the entities just
        // written, and "<" would end up as "&amp;lt;".
        const QString escaped = QString(text)
                                    .replace('&', "&amp;")
                                    .replace('<', "&lt;")
                                    .replace('>', "&gt;")
                                    .replace('"', "&quot;")
                                    .replace('\'', "&#39;");
        QVERIFY2(html.contains(escaped), qPrintable(escaped));
        // A name such as "{{Comune}}" has nothing to escape, so it stands in the page as it is,
        // and the check above already shows that it was not expanded. Where escaping changes the
        // text, the raw form must be absent.
        if (escaped != text)
            QVERIFY2(!html.contains(text), qPrintable(text));
    }
    QVERIFY(DocumentPrinter::toPdf(document, m_pdf).ok());
    // The markup being right is not enough: what the reader sees is checked in the PDF, where the
    // entities have become characters again.
    const QString text = PdfTools::pages(m_pdf, nullptr, true).join('\n');
    // The name in the gauges' table, in the readings' heading and in the diagram's caption.
    QVERIFY2(text.count(name) >= 3, qPrintable(text));
    QVERIFY2(text.contains(owner), qPrintable(text));
}

// Templates that are legal to write but too big or badly closed when rendered. Each must be
// refused with a message that tells what is wrong and, for the sections, the line where it begins.
void TestVerbale::templateLimitsHold_data()
{
    QTest::addColumn<QByteArray>("verbale");
    QTest::addColumn<QString>("told");
    // The long test has 60 rows and 8 gauges, so a text nested in both lists is repeated 480
    // times: 480 × 40,000 is 19,200,000 characters, beyond the 16 MB allowed.
    const QByteArray page(40000, 'x');
    // Four nested passes over 60 rows make 60 × 60 × 60 × 60, or 12,960,000 turns of the innermost
    // section, from a template of a single line.
    QTest::newRow("repeated sections inside each other")
        << QByteArray("<p>{{#righe}}{{#righe}}{{#righe}}{{#righe}}.{{/righe}}{{/righe}}{{/righe}}"
                      "{{/righe}}</p>")
        << "alla riga 1 le sezioni ripetute annidate darebbero un documento di oltre 16 MB";
    QTest::newRow("a long text repeated inside each other")
        << "<html><body>\n{{#righe}}{{#comparatori}}\n<p>" + page +
               "</p>\n{{/comparatori}}{{/righe}}\n</body></html>"
        << "alla riga 2 le sezioni ripetute annidate darebbero un documento di oltre 16 MB";
    // The template is short and it is the value that grows: 60 × 60 × 8 gives 28,800 insertions,
    // so a value of about 600 characters is enough to pass 16 MB.
    QTest::newRow("an archive value repeated inside each other")
        << QByteArray("<p>\n{{#righe}}{{#righe}}{{#letture}}{{Descrizione}}{{/letture}}{{/righe}}"
                      "{{/righe}}</p>")
        << "alla riga 2 le sezioni ripetute annidate";
    // One level more than the 100 allowed, and every section is properly closed, so the depth
    // alone is the reason for the refusal.
    QTest::newRow("deeper than 100 levels")
        << QByteArray("{{#righe}}").repeated(101) + QByteArray("{{/righe}}").repeated(101)
        << "le sezioni sono annidate oltre 100 livelli";
    QTest::newRow("section left open") << QByteArray("<p>\n{{#righe}}{{numero}}</p>")
                                       << "la sezione «righe» aperta alla riga 2 non è chiusa";
    // One byte over 1 MB; it is all blanks, so no other rule can refuse it.
    QTest::newRow("larger than 1 MB") << QByteArray(1024 * 1024 + 1, ' ') << "è troppo grande";
}

// Writes the template of the row into the case's folder under the name of the installed one and
// moves there, so that it is found first. The readings and the record are good, hence any refusal
// is due to the template.
void TestVerbale::templateLimitsHold()
{
    QFETCH(QByteArray, verbale);
    QFETCH(QString, told);
    // A template beside the archive wins over the installed one.
    QVERIFY(QDir::setCurrent(m_case->path()));
    writeFile(m_case->filePath(VerbaleReport::templateFile()), verbale);
    ArchiveRecord record = archived();
    // A description as long as an archive made elsewhere may hold.
    record.insert(QStringLiteral("Descrizione"), QString(5000, QLatin1Char('d')));
    PrintedDocument document;
    const Esito esito = VerbaleReport::produce(record, VerbaleFixtures::longTest(), document);
    QVERIFY2(esito.errore.contains(told), qPrintable(esito.errore));
    // The message has to blame the template and not the job or its readings, because it is the
    // template that someone must correct.
    QVERIFY(esito.errore.startsWith(QStringLiteral("Il modello di stampa")));
    QVERIFY(!document.text);
}

// 400 rows of 24 gauges are 9,600 readings. The report has to come out whole: the last gauge, C24,
// is named, and there are more table rows than readings' rows, since the headings and the other
// tables add theirs.
void TestVerbale::largestTestsAreNotRefused()
{
    // What a long day on site gives stays well inside the template's limits.
    const LoadTest test = largeTest(400, 24);
    PrintedDocument document;
    QString html;
    const Esito esito =
        VerbaleReport::produce(archived(), test, document, VerbaleReport::templateFile(), &html);
    QVERIFY2(esito.ok(), qPrintable(esito.errore));
    QVERIFY(html.contains(QStringLiteral("C24")));
    QVERIFY(html.count(QStringLiteral("<tr>")) > 400);
}

// Two bounds apply together, 50,000 readings and 5,000 rows. The accepted rows sit exactly on
// them, 2000 × 25 = 50,000 and 5000 × 1, and the refused ones are one row past.
void TestVerbale::tooManyReadingsForOneReport_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("gauges");
    QTest::addColumn<QString>("told"); // "": accepted
    QTest::newRow("a long day on site") << 400 << 24 << "";
    QTest::newRow("as many readings as a report prints") << 2000 << 25 << "";
    QTest::newRow("as many rows as a report prints") << 5000 << 1 << "";
    // 2001 × 25 = 50,025 readings, while the rows are far below their bound. The message gives how
    // many reports would be needed: 50,025 over 50,000, rounded up to 2.
    QTest::newRow("one reading more")
        << 2001 << 25
        << "Le letture della prova di carico sono troppe per un solo verbale: 2.001 righe per "
           "25 comparatori fanno 50.025 letture, e un verbale ne stampa al massimo 50.000, in "
           "non più di 5.000 righe; per stamparle tutte servirebbero 2 verbali.";
    // Here the bound on the rows is the one passed, though 5,001 readings are few. The word for
    // the gauge is singular for one.
    QTest::newRow("one row more")
        << 5001 << 1
        << "Le letture della prova di carico sono troppe per un solo verbale: 5.001 righe per "
           "1 comparatore fanno 5.001 letture, e un verbale ne stampa al massimo 50.000, in "
           "non più di 5.000 righe; per stamparle tutte servirebbero 2 verbali.";
}

// check() judges the counts without laying out the report, so even the largest accepted test runs
// quickly here. An empty message means accepted.
void TestVerbale::tooManyReadingsForOneReport()
{
    QFETCH(int, rows);
    QFETCH(int, gauges);
    QFETCH(QString, told);
    const LoadTest test = manyReadings(rows, gauges);
    // Makes sure that the readings were taken as a whole; otherwise a test emptied by a refusal
    // would be checked in place of the one meant.
    QCOMPARE(test.rows().size(), rows);
    QCOMPARE(VerbaleReport::check(archived(), test).errore, told);
}

// 50,000 × 50 is 2,500,000 readings. By readings that needs 50 reports and by rows 10, and the
// message tells the larger number.
void TestVerbale::tooManyReadingsAreRefusedBeforeLayout()
{
    // 50,000 rows of 50 gauges took the template's bound 15 s and gigabytes to find, and then
    // blamed the template: the counts tell it before anything is computed.
    const LoadTest test = manyReadings(50000, 50);
    QCOMPARE(test.rows().size(), 50000);
    const QString told = QStringLiteral(
        "Le letture della prova di carico sono troppe per un solo verbale: 50.000 righe per 50 "
        "comparatori fanno 2.500.000 letture, e un verbale ne stampa al massimo 50.000, in non "
        "più di 5.000 righe; per stamparle tutte servirebbero 50 verbali.");
    PrintedDocument document;
    // The refusal must be the one on the readings and not one on the template, which is what shows
    // that the counts are looked at first.
    QCOMPARE(VerbaleReport::produce(archived(), test, document).errore, told);
    QVERIFY(!document.text);

    // "STAMPA VERBALE": the message, and no preview.
    ScriptedDialogs dialogs;
    QCOMPARE(VerbaleReport::preview({nullptr, &dialogs, nullptr}, archived(), test), nullptr);
    QCOMPARE(dialogs.messages, QStringList{told});

    // The command line: the message, and no file.
    const auto reader = [&test](const QString &, qint64, LoadTest &readings) {
        // Hands the oversized test to the command line's road, which must refuse it with the same
        // words as the window does.
        readings = test;
        return Esito::fatto();
    };
    QCOMPARE(VerbaleReport::printArchived(m_archive, 1, reader, m_pdf).errore, told);
    QCOMPARE(QDir(m_case->path()).entryList(QDir::Files), QStringList());
}

// Follows the preview of a job not yet archived from its opening to its end: the window, the PDF
// exported from it, the headings that do without a counter, and its removal when the program ends.
void TestVerbale::previewOfTheJobInMemory()
{
    StatoLavoro stato;
    stato.lavoro() = DocumentRoads::derived(ExampleJobs::first());
    stato.setLetture(VerbaleFixtures::workedExample());
    ScriptedDialogs dialogs;
    ProgramEnd end;
    // A QPointer becomes null when the window is deleted, which is how the last check sees that it
    // is gone.
    QPointer<ReportPreview> preview = VerbaleReport::preview({nullptr, &dialogs, &end}, stato);
    QVERIFY(preview);
    QCOMPARE(dialogs.messages, QStringList());
    QVERIFY(preview->isVisible());
    QCOMPARE(preview->windowTitle(), QStringLiteral("Anteprima di stampa - verbale.rpt"));

    // Its PDF is the document of the job as it stands, not yet in an archive.
    dialogs.saveAnswers.enqueue(m_pdf);
    // The export asks the dialogs for a file name and gets the answer queued just before; the path
    // is the case's PDF, which is then read back.
    preview->exportPdf();
    QCOMPARE(dialogs.messages, QStringList());
    const QStringList pages = PdfTools::pages(m_pdf);
    // What the preview shows and what the file holds must be broken into pages in the same way.
    QCOMPARE(preview->pageCount(), int(pages.size()));
    const QString text = flat(pages);
    for (const char *part : {"lavorononancorasalvatoinarchivio", "RossiMario",
                             "dodicimarzoduemilatré", "0,30/2,09=14,4%", "PROVASUPERATA"})
        QVERIFY2(text.contains(QString::fromUtf8(part)), part);
    // Later pages name the document and the owner; there is no counter to name.
    QVERIFY(
        pages.value(1).contains(QStringLiteral("VERBALE DI PROVA DI CARICO \u2014 Rossi Mario")));

    // The preview goes with the program.
    emit end.ending();
    // A deletion put off with deleteLater() waits for the event loop, which does not run inside
    // the test; sending the pending events carries it out now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(preview.isNull());
}

// Qt blocks the input of windows that do not belong to the active modal one, so the preview has to
// be a child of the readings window and still a window of its own.
void TestVerbale::previewBesideAModalWindowTakesInput()
{
    // The readings window may run modal: a preview of no parent would then take no input.
    auto *readings = new QDialog;
    readings->setModal(true);
    readings->show();
    // Checks the premise: if the dialog were not modal, the rest of the case would show nothing
    // about blocked input.
    QCOMPARE(QApplication::activeModalWidget(), readings);
    ScriptedDialogs dialogs;
    QPointer<ReportPreview> preview = VerbaleReport::preview(
        {readings, &dialogs, nullptr}, archived(), VerbaleFixtures::workedExample());
    QVERIFY(preview);
    QCOMPARE(preview->parentWidget(), readings);
    // A widget with a parent is normally drawn inside it. This one must keep its window flag, or
    // it would appear as a part of the readings window.
    QVERIFY(preview->isWindow());
    QVERIFY(preview->isVisible());
    // It goes with the window it belongs to.
    delete readings;
    // A parent deletes its children at once, so no pending events need sending here, unlike at the
    // program's end.
    QVERIFY(preview.isNull());
}

// Checks the installed template against the names the program can supply: the columns and flags of
// a record, the values and lists of the report, and the diagram. A tag outside them would have
// nothing to fill it.
void TestVerbale::everyTagOfTheTemplateIsKnown()
{
    QFile file(m_share + QStringLiteral("/verbale.rpt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The names are collected from a full test with rows, gauges and steps, so that the entries
    // inside the lists are there too.
    const LoadTest test = VerbaleFixtures::longTest();
    QStringList names =
        TemplateRenderer::values({}).keys() + TemplateRenderer::flags({}).keys() +
        VerbaleValues::of(archived(), test, LoadTestAnalysis(test, ExampleJobs::firstTestJob()))
            .names();
    names << VerbaleReport::diagramInsert();
    const QSet<QString> known(names.cbegin(), names.cend());
    static const QRegularExpression tag(
        QStringLiteral(R"(\{\{(\{|&)?\s*([#^/]?)\s*([^}\s]*)\s*\}\}\}?)"));
    // Counts each name over its tags; a section adds one for its opening and one for its closing.
    QMap<QString, int> uses;
    for (const QRegularExpressionMatch &m : tag.globalMatch(text)) {
        QVERIFY2(m.captured(1).isEmpty(), qPrintable("escaping switched off: " + m.captured(0)));
        QVERIFY2(known.contains(m.captured(3)), qPrintable("unknown tag: " + m.captured(0)));
        ++uses[m.captured(3)];
    }
    // The diagram once; a section for the gauges (the table and the readings' heading), the
    // rows with a cell per gauge, and the steps.
    QCOMPARE(uses.value(VerbaleReport::diagramInsert()), 1);
    for (const char *section : {"comparatori", "righe", "letture", "gradini"})
        QVERIFY2(text.contains(QStringLiteral("{{#%1}}").arg(QLatin1String(section))), section);
}

// The report is found by name without regard to capitals, and is marked as one that needs
// readings. The list offered for choosing, however, keeps four documents in their fixed order.
void TestVerbale::reportJoinsTheDocumentsButNotTheChoice()
{
    const PrintableDocument *verbale = PrintCommand::documentNamed(QStringLiteral("Verbale"));
    QVERIFY(verbale);
    QCOMPARE(verbale->name, QStringLiteral("verbale"));
    QCOMPARE(verbale->templateFile, VerbaleReport::templateFile());
    QVERIFY(verbale->withReadings);
    // "SCEGLI" offers the four documents, as before.
    QCOMPARE(PrintCommand::choiceLines().size(), 4);
    QCOMPARE(PrintCommand::templateNames(),
             (QStringList{"docprel.rpt", "daticol.rpt", "RelCol.rpt", "Nomina.rpt"}));
}

namespace {

// Each pattern matches a whole line of the page as laid out.
void expectLines(const QString &page, const QStringList &patterns)
{
    // The anchors are in the patterns, and the multiline option makes them hold at every line. On
    // a miss the whole page is shown with the pattern, since a line can fail for one changed
    // figure.
    for (const QString &pattern : patterns)
        QVERIFY2(
            QRegularExpression(pattern, QRegularExpression::MultilineOption).match(page).hasMatch(),
            qPrintable(pattern + QStringLiteral("\nin\n") + page));
}

LoadTest withSettings(LoadTest test, std::optional<double> testLoad,
                      std::optional<double> calculated)
{
    // The test is a copy, so the caller's one stays as it was. Both settings are overwritten, also
    // when no value is given for one of them.
    LoadTestSettings settings = test.settings();
    settings.testLoad = testLoad;
    settings.calculatedDeflection = calculated;
    // QVERIFY returns without a value and cannot be used in a function that returns one, so a
    // refused setting ends the run.
    if (!test.setSettings(settings).ok())
        qFatal("settings refused");
    return test;
}

// Over midnight, the date written where the day changes.
LoadTest overMidnight()
{
    // The date is written in the first row and again where the day has changed; the other rows
    // give the hour alone and take the day from what stands before them. The step at 438 runs from
    // 23:40 to 00:50 of the next day.
    return VerbaleFixtures::fromCsv("comparatori;F1\n"
                                    "posizioni;mezzeria\n"
                                    "gradino;fase;carico;ora;temperatura;F1\n"
                                    "0;carico;0;18/03/2003 22:00;;0,00\n"
                                    "1;carico;219;22:30;;1,00\n"
                                    "1;carico;219;23:00;;1,00\n"
                                    "2;carico;438;23:40;;2,00\n"
                                    "2;carico;438;19/03/2003 00:50;;2,00\n"
                                    "3;scarico;0;01:10;;0,30\n"
                                    "3;scarico;0;01:40:30;;0,30\n");
}

// A first cycle whose residual is over the limit (35 %), then a second cycle.
LoadTest withLaterCycle(const QStringList &later)
{
    // The residual ratio is 0,70/2,00 = 35 %, over the limit of 20 %. The rows passed in start at
    // step 5, from the unloaded state in which step 4 ends.
    return loadtest::make("F1:mezzeria",
                          QStringList{"0;carico;0;0,00", "1;carico;219;1,00", "2;carico;438;2,00",
                                      "2;carico;438;2,00", "3;scarico;219;1,60", "4;scarico;0;0,70",
                                      "4;scarico;0;0,70"} +
                              later);
}

} // namespace

// Each pattern is one gauge's line: maximum, residual and their ratio, elastic and calculated
// deflection, linearity with the two steps it compares, hysteresis, and then the results of the
// checks. In the second row F1 governs with the larger maximum and passes at 2,80 mm, while F2
// fails at 2,95 mm against 2,91 mm.
void TestVerbale::gaugesTableNamesEachGaugeAndItsChecks_data()
{
    QTest::addColumn<LoadTest>("test");
    QTest::addColumn<QStringList>("lines"); // of the page as laid out
    QTest::addColumn<QStringList>("parts"); // of the text without blanks
    QTest::newRow("both pass")
        << VerbaleFixtures::workedExample()
        << QStringList{R"(^\s*F1\s+2,09\s+0,30\s+14,4 %\s+1,79\s+2,91\s+3,3 %\s+2/1\s+22,6 %\s+sì\s+sì\s+sì\s+1\s+tutte(\s+soddisfatte)?\s*$)",
                       R"(^\s*\(governa\))",
                       R"(^\s*F2\s+1,93\s+0,29\s+15,0 %\s+1,64\s+2,91\s+3,6 %\s+2/1\s+23,7 %\s+sì\s+sì\s+sì\s+1\s+tutte(\s+soddisfatte)?\s*$)"}
        << QStringList{"GovernalaverificailcomparatoreF1", "PROVASUPERATA"};
    // F1 governs and passes; F2 fails its elastic check, and is named for it.
    QTest::newRow("F2 fails beside the governing F1")
        << VerbaleFixtures::twoGaugesFailed()
        << QStringList{R"(^\s*F1\s+3,10\s+0,30\s+9,7 %\s+2,80\s+2,91\s+1,3 %\s+2/1\s+13,5 %\s+sì\s+sì\s+sì\s+1\s+tutte(\s+soddisfatte)?\s*$)",
                       R"(^\s*F2\s+3,00\s+0,05\s+1,7 %\s+2,95\s+2,91\s+1,3 %\s+2/1\s+4,8 %\s+sì\s+NO\s+sì\s+1\s+NON\s*$)",
                       R"(^\s*PROVA NON SUPERATA: F2: freccia elastica\s*$)"}
        << QStringList{"GovernalaverificailcomparatoreF1", "fmax=3,10mm", "3,10−0,30=2,80mm",
                       "Verifichenonsoddisfatte,percomparatore:F2:frecciaelastica"};
}

// One PDF read in two ways: with its layout for the lines of the table, and as plain text without
// blanks for the sentences.
void TestVerbale::gaugesTableNamesEachGaugeAndItsChecks()
{
    QFETCH(LoadTest, test);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, parts);
    const QStringList pages = print(archived(), test, true);
    QVERIFY(!pages.isEmpty());
    expectLines(pages.join('\n'), lines);
    const QString text = flat(PdfTools::pages(m_pdf));
    for (const QString &part : parts)
        QVERIFY2(text.contains(part), qPrintable(part));
}

// Covers the calculated deflection at a step, which grows in proportion to the load, and the time
// for which the load was held, with the cases where the hours are few, cross midnight or are
// absent.
void TestVerbale::stepsShowCalculatedDeflectionAndHold_data()
{
    QTest::addColumn<LoadTest>("test");
    QTest::addColumn<int>("step"); // index into the steps
    QTest::addColumn<QString>("calculated");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("hold");
    const QString none = VerbaleValues::notRead();
    const LoadTest example = VerbaleFixtures::workedExample();
    // f_calc = 3·(P/100)·500⁴ / (384·200000·36800) cm: 1,453 mm at 219 kg/m².
    QTest::newRow("zero, two times") << example << 0 << "0,00"
                                     << "12/03/2003 08:00"
                                     << "08:20"
                                     << "20 min";
    QTest::newRow("half the load") << example << 1 << "1,45"
                                   << "08:40"
                                   << "09:00"
                                   << "20 min";
    QTest::newRow("the maximum") << example << 2 << "2,91"
                                 << "09:20"
                                 << "10:00"
                                 << "40 min";
    // A single reading gives the same hour as first and last. The hold is then told in words, as
    // "0 min" would look like a measured time.
    QTest::newRow("read once") << example << 3 << "1,45"
                               << "10:20"
                               << "10:20"
                               << "una sola ora";
    QTest::newRow("an hour") << VerbaleFixtures::twoGaugesFailed() << 2 << "2,91"
                             << "09:10"
                             << "10:10"
                             << "1 h";
    // From 23:40 to 00:50 is 70 minutes because the last row carries the new date. That date is
    // printed with the hour, whereas the first hour stands alone.
    QTest::newRow("over midnight") << overMidnight() << 2 << "2,91"
                                   << "23:40"
                                   << "19/03/2003 00:50"
                                   << "1 h 10 min";
    // From 01:10:00 to 01:40:30 is 30 and a half minutes, rounded up to 31.
    QTest::newRow("with seconds") << overMidnight() << 3 << "0,00"
                                  << "01:10"
                                  << "01:40:30"
                                  << "31 min";
    // Without hours both ends show the mark for a value not read, and the hold says that the hours
    // were not written. The step is still compared with its calculated deflection, which needs no
    // times.
    QTest::newRow("no times") << loadtest::make("F1:mezzeria",
                                                {"0;carico;0;0,00", "1;carico;438;2,00",
                                                 "1;carico;438;2,00", "2;scarico;0;0,30"})
                              << 1 << "2,91" << none << none << "ore non scritte";
}

// Works on the values prepared for the template and prints nothing, so a failure here points to
// the figures and not to the layout.
void TestVerbale::stepsShowCalculatedDeflectionAndHold()
{
    QFETCH(LoadTest, test);
    QFETCH(int, step);
    QFETCH(QString, calculated);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, hold);
    const LoadTestAnalysis analysis(test, VerbaleValues::jobOf(archived()));
    const TemplateData data = VerbaleValues::of(archived(), test, analysis);
    // The steps are a list in which each item has texts of its own. An index past the end gives an
    // empty item, and then the comparisons below fail instead of the program.
    const TemplateData item = data.lists.value(QStringLiteral("gradini")).value(step);
    QCOMPARE(item.texts.value(QStringLiteral("f_calc")), calculated);
    QCOMPARE(item.texts.value(QStringLiteral("ora_inizio")), first);
    QCOMPARE(item.texts.value(QStringLiteral("ora_fine")), last);
    // A figure and its unit on one line: a no-break space between them.
    QCOMPARE(item.texts.value(QStringLiteral("durata")).replace(QChar(0x00A0), QLatin1Char(' ')),
             hold);
    // Every midspan gauge's f at the step.
    QStringList deflections;
    // One value per midspan gauge, in the order in which the analysis lists the gauges; the
    // columns of the table depend on that order.
    for (const TemplateData &f : item.lists.value(QStringLiteral("frecce")))
        deflections << f.texts.value(QStringLiteral("valore"));
    QStringList expected;
    for (const LoadTestAnalysis::GaugeResult &g : analysis.gauges())
        expected << deflectionText(g.steps[step].deflection);
    QCOMPARE(deflections, expected);
}

// The sentence is put together from what the readings prove. A step counts as settled when the
// last two net deflections of each midspan gauge are within 0,01 mm, as not settled when they
// differ by more, and as not proved when there is a single reading. The starting step, 0, is not
// spoken of.
void TestVerbale::holdingSentenceFromTheReadings_data()
{
    QTest::addColumn<LoadTest>("test");
    QTest::addColumn<QString>("sentence");
    const QString applied =
        QStringLiteral("Il carico è stato applicato sulla fascia per gradini successivi");
    const QString unloaded =
        QStringLiteral(" e poi rimosso per gradini fino allo scarico completo.");
    const QString within =
        QStringLiteral("(ultime due frecce di ogni comparatore in mezzeria entro 0,01 mm).");
    QTest::newRow("worked example: step 3 read once")
        << VerbaleFixtures::workedExample()
        << applied + unloaded + " Le letture si sono stabilizzate ai gradini 1, 2 e 4 " + within +
               " Al gradino 3 la stabilizzazione non è dimostrata (una sola lettura con la "
               "freccia).";
    // Nineteen steps settled and one that did not. The list has commas and an "e" before the last,
    // and step 5 is left out of it to be named in the sentence after.
    QTest::newRow("60 rows: step 5 still moving")
        << VerbaleFixtures::longTest()
        << applied + unloaded +
               " Le letture si sono stabilizzate ai gradini 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, "
               "13, 14, 15, 16, 17, 18, 19 e 20 " +
               within +
               " Non si sono stabilizzate al gradino 5: le ultime due frecce differiscono di più.";
    // The load is never taken back to zero, so the clause on the full unloading gives way to one
    // that says the readings do not show it. A single step in a list also takes the singular, "al
    // gradino 2".
    QTest::newRow("not unloaded")
        << loadtest::make("F1:mezzeria", {"0;carico;0;0,00", "1;carico;219;1,00",
                                          "2;carico;438;2,00", "2;carico;438;2,00"})
        << applied +
               "; lo scarico completo fino a carico 0 non risulta dalle letture. Le letture si "
               "sono stabilizzate al gradino 2 " +
               within +
               " Al gradino 1 la stabilizzazione non è dimostrata (una sola lettura con la "
               "freccia).";
    // With one reading per step no pair of deflections can be compared, and so the report must not
    // claim that any step settled.
    QTest::newRow("every step read once")
        << loadtest::make("F1:mezzeria", {"0;carico;0;0,00", "1;carico;219;1,00",
                                          "2;carico;438;2,00", "3;scarico;0;0,30"})
        << applied + unloaded +
               " Le letture non mostrano la stabilizzazione di alcun gradino. Ai gradini 1, 2 e 3 "
               "la stabilizzazione non è dimostrata (una sola lettura con la freccia).";
}

// The sentence is checked where it is made and again in the PDF, where line breaks may fall
// anywhere in it and blanks are therefore removed from both sides.
void TestVerbale::holdingSentenceFromTheReadings()
{
    QFETCH(LoadTest, test);
    QFETCH(QString, sentence);
    const LoadTestAnalysis analysis(test, VerbaleValues::jobOf(archived()));
    QCOMPARE(VerbaleValues::of(archived(), test, analysis)
                 .texts.value(QStringLiteral("stabilizzazione_testo")),
             sentence);
    const QStringList pages = print(archived(), test);
    QVERIFY(!pages.isEmpty());
    QVERIFY(flat(pages).contains(QString(sentence).remove(QRegularExpression("\\s"))));
}

// Three loads must not be confused: the test load to be reached, the highest load applied, and the
// total of 612 kg/m² to which the theoretical deflection of 4,06 mm refers. The last pair is the
// same in every row, whatever was done on site.
void TestVerbale::loadsAndDeflectionsWithTheirLoads_data()
{
    QTest::addColumn<LoadTest>("test");
    QTest::addColumn<QStringList>("parts");
    const QString theoretical = QStringLiteral(
        "Frecciateoricadellavoroperilcaricototaledi612kg/m2(esercizio,incrementodiprova,"
        "pesoproprioepermanenti)ft4,06mm");
    QTest::newRow("the job's test load, f_calc(P_max)")
        << VerbaleFixtures::workedExample()
        << QStringList{"Caricodiprovaalmetroquadratoq438kg/m2",
                       "Caricomassimoapplicato(gradino2)Pmax438kg/m2",
                       "Frecciacalcolataperilcaricoapplicato(P=438kg/m²)fcalc2,91mm", theoretical,
                       "fel≤fcalc=2,91mm"};
    // A lower load decided on site and a calculated deflection typed by the collaudatore.
    const LoadTest typed =
        withSettings(loadtest::make("F1:mezzeria",
                                    {"0;carico;0;0,00", "1;carico;200;1,00", "2;carico;400;2,00",
                                     "2;carico;400;2,00", "3;scarico;0;0,30", "3;scarico;0;0,30"}),
                     400, 3.5);
    // The typed 400 kg/m² takes the place of the job's 438, which is still shown beside it. The
    // typed 3,50 mm is used as it is, not scaled to the load. The elastic deflection is 2,00 −
    // 0,30 = 1,70 mm, and the test passes.
    QTest::newRow("typed by the collaudatore")
        << typed
        << QStringList{"Caricodiprovaalmetroquadrato(indicatodalcollaudatore;dellavoro:438kg/"
                       "m2)q400kg/m2",
                       "Caricomassimoapplicato(gradino2)Pmax400kg/m2",
                       "Frecciacalcolataperilcaricoapplicato(valoreindicatodalcollaudatore)fcalc3,"
                       "50mm",
                       theoretical,
                       "fel≤fcalc=3,50mm",
                       "PROVASUPERATA"};
    // The calculated deflection follows the load really applied: 2,91 mm at 438 kg/m² becomes 1,33
    // mm at 200. As the test load was not reached, the report gives the reason why it is
    // incomplete.
    QTest::newRow("below the test load")
        << loadtest::make("F1:mezzeria",
                          {"0;carico;0;0,00", "1;carico;200;1,00", "1;carico;200;1,00",
                           "2;scarico;0;0,10", "2;scarico;0;0,10"})
        << QStringList{"Caricodiprovaalmetroquadratoq438kg/m2",
                       "Caricomassimoapplicato(gradino1)Pmax200kg/m2",
                       "Frecciacalcolataperilcaricoapplicato(P=200kg/m²)fcalc1,33mm", theoretical,
                       "Laverificanonècompletaperquesteragioni:caricomassimoapplicato200kg/"
                       "m²inferiorealcaricodiprova438kg/m²"};
}

void TestVerbale::loadsAndDeflectionsWithTheirLoads()
{
    QFETCH(LoadTest, test);
    QFETCH(QStringList, parts);
    const QString text = flat(print(archived(), test));
    for (const QString &part : parts)
        QVERIFY2(text.contains(part), qPrintable(part + " in " + text));
}

// Both rows share a first cycle that fails at 35 %; what the second one does decides the verdict.
void TestVerbale::everyCycleIsShown_data()
{
    QTest::addColumn<LoadTest>("test");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("lines"); // of the cycles' table as laid out
    QTest::addColumn<QString>("cycle");     // where the residual was met
    const QString first =
        R"(^\s*1\s+0–4\s+438\s+F1\s+0,00\s+2,00\s+0,70\s+35,0 %\s+primo ciclo\s+NO\s*$)";
    // The second cycle starts from the 0,70 mm left by the first, so its ratio is (0,78 −
    // 0,70)/(2,30 − 0,70) = 5,0 %. It reaches 438 kg/m² again, and the test is passed at cycle 2.
    QTest::newRow("a later cycle meets the residual")
        << withLaterCycle({"5;carico;219;1,60", "6;carico;438;2,30", "6;carico;438;2,30",
                           "7;scarico;0;0,78", "7;scarico;0;0,78"})
        << "PROVA SUPERATA: freccia residua verificata al ciclo 2"
        << QStringList{first,
                       R"(^\s*2\s+4–7\s+438\s+F1\s+0,70\s+2,30\s+0,78\s+5,0 %\s+sì\s+sì\s*$)"}
        << "alciclo2";
    // Here the ratio is (0,75 − 0,70)/(1,40 − 0,70) = 7,1 %, which is low enough, but the cycle
    // went up to 219 kg/m² and not to the maximum. It is shown with the reason why it does not
    // count, and the failure of the first cycle stands.
    QTest::newRow("a later cycle below P_max does not count")
        << withLaterCycle(
               {"5;carico;219;1,40", "5;carico;219;1,40", "6;scarico;0;0,75", "6;scarico;0;0,75"})
        << "PROVA NON SUPERATA: F1: rapporto residuo"
        << QStringList{first,
                       R"(^\s*2\s+4–6\s+219\s+F1\s+0,70\s+1,40\s+0,75\s+7,1 %\s+no: carico\s.*–\s*$)"}
        << "nonverificata";
}

// The verdict is checked on the analysis first, then in print with the line of each cycle, the
// cycle at which the residual was met, and the limit that applied.
void TestVerbale::everyCycleIsShown()
{
    QFETCH(LoadTest, test);
    QFETCH(QString, outcome);
    QFETCH(QStringList, lines);
    QFETCH(QString, cycle);
    QCOMPARE(LoadTestAnalysis(test, ExampleJobs::firstTestJob()).outcomeText(), outcome);
    const QStringList pages = print(archived(), test, true);
    QVERIFY(!pages.isEmpty());
    expectLines(pages.join('\n'), lines);
    const QString text = flat(PdfTools::pages(m_pdf));
    QVERIFY(text.contains(QString(outcome).remove(QRegularExpression("\\s"))));
    QVERIFY(text.contains(QStringLiteral("Frecciaresiduaverificata:") + cycle));
    QVERIFY(text.contains(QStringLiteral("ρk≤20,0%")));
}

// The page breaks depend on how many rows there are, so the same checks run over several lengths
// to bring the breaks to different places.
void TestVerbale::keptGroupsStayWhole_data()
{
    QTest::addColumn<int>("rows");
    // From a report of three pages to one whose readings fill several, through the sizes where
    // a section's end falls near a page's end.
    for (int rows : {4, 13, 20, 46, 60, 79, 100, 200})
        QTest::newRow(qPrintable(QStringLiteral("%1 rows").arg(rows))) << rows;
}

// For each section two texts are looked for, its heading and one that must stay with it. Both have
// to be on the same page, whichever page that is.
void TestVerbale::keptGroupsStayWhole()
{
    // Each section is kept together: a short one (the gauges, the diagram with its caption, the
    // outcome with the signatures) on one page, a long one (the readings, the steps, the checks)
    // with its heading on the page where its table or text begins.
    QFETCH(int, rows);
    const QStringList pages = print(archived(), VerbaleFixtures::testOfRows(rows));
    QVERIFY(pages.size() >= 3);
    QStringList flatPages;
    // Every page is flattened by itself, so that a text split between two pages is not found as if
    // it were whole.
    for (const QString &page : pages)
        flatPages << flat({page});
    // The first page from the given one on that holds the text, or -1 if there is none. The text
    // goes through the same removal of blanks as the pages.
    const auto pageOf = [&](const QString &text, qsizetype from) {
        for (qsizetype p = from; p < flatPages.size(); ++p)
            if (flatPages[p].contains(flat({text})))
                return p;
        return qsizetype(-1);
    };
    // For a short section the second text is near its end, such as the signature line after the
    // outcome; for a long one it is where the table or the text begins, because the rest may run
    // on over other pages.
    const QList<std::pair<QString, QString>> together = {
        {"3. Strumenti di misura", "Per ogni comparatore d = lettura"},
        {"4. Letture", "Letture dei comparatori [mm]"},
        {"5. Frecce nette per gradino", "Stabilizzazione"},
        {"6. Diagramma carico", "Freccia netta del comparatore di riferimento"},
        {"7. Verifiche", "Comparatori in mezzeria giudicati"},
        {"8. Esito", "L'Impresa"}};
    for (const auto &[heading, follows] : together) {
        const qsizetype first = pageOf(heading, 0);
        QVERIFY2(first >= 0, qPrintable(heading));
        // Searched from the heading's page on, so the same words on an earlier page do not count.
        // A text that is not found gives -1, which differs from the heading's page and is reported
        // as page 0.
        const qsizetype second = pageOf(follows, first);
        QVERIFY2(first == second, qPrintable(QStringLiteral("\"%1\" on page %2, \"%3\" on %4")
                                                 .arg(heading)
                                                 .arg(first + 1)
                                                 .arg(follows)
                                                 .arg(second + 1)));
    }
}

// Some cases open windows, so the main function made here has to create an application object that
// supports widgets before the first of them runs.
QTEST_MAIN(TestVerbale)
#include "tst_verbale.moc"
