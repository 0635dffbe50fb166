/*
 * Prints four document templates for a worked example job and checks the text and the page count
 * that come out. Setup writes two temporary archives, one with the jobs alone and one that also
 * has the readings' tables, and moves into the share folder, where the templates are found by bare
 * name. One test scans the raw templates for tags the renderer does not know. The others drive a
 * report control, which picks a record by its counter, writes a PDF and keeps the document whose
 * text is searched. The data rows rely on the counters handed out in setup, so the order of the
 * insertions matters.
 */
#include "ScriptedDialogs.h"
#include "TestArchive.h"
#include "VerbaleFixtures.h"
#include "print/ReportControl.h"
#include "print/ReportPreview.h"
#include "print/SelectionFormula.h"
#include "print/TemplateRenderer.h"
#include "storage/ArchiveColumns.h"
#include "storage/ReadingsArchive.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

// The four documents, rendered for the worked example job as the program prints them.
class TestTemplates : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void tagsAreKnownAndEscaped_data();
    void tagsAreKnownAndEscaped();
    void documentForWorkedExample_data();
    void documentForWorkedExample();
    void relazioneTellsTheReadingsOutcome_data();
    void relazioneTellsTheReadingsOutcome();

private:
    // Holds the archives and the PDFs of the whole run, and is removed with the test object.
    QTemporaryDir m_dir;
    QString m_archive;
    // An archive with the readings' tables: job 1 with the worked example of the checks, job 2
    // with a failed test of two gauges, job 3 without readings.
    QString m_withReadings;
    // The working directory belongs to the whole process; it is kept here so that
    // cleanupTestCase() can go back to it.
    QString m_startDir;
};

namespace {

QString shareFile(const QString &name)
{
    return QStringLiteral(PROVASTA_SOURCE_DIR "/share/") + name;
}

// Counts the page objects in the raw bytes of the file, or gives -1 if it cannot be opened. The
// look-ahead leaves out the page tree: "/Type /Page" counts, "/Type /Pages" does not. Latin-1 maps
// each byte to one character, so binary streams do no harm to the search.
int pdfPages(const QString &file)
{
    QFile pdf(file);
    if (!pdf.open(QIODevice::ReadOnly))
        return -1;
    const QString bytes = QString::fromLatin1(pdf.readAll());
    return int(bytes.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s])"))));
}

void addDocumentRows()
{
    QTest::addColumn<QString>("report");
    QTest::newRow("1 preliminare") << "docprel.rpt";
    QTest::newRow("2 dati tecnici") << "daticol.rpt";
    QTest::newRow("3 relazione") << "RelCol.rpt";
    QTest::newRow("4 nomina") << "Nomina.rpt";
}

} // namespace

void TestTemplates::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    m_startDir = QDir::currentPath();
    // The report controls below are given a bare name such as "RelCol.rpt", which is looked up
    // from the current directory.
    QVERIFY(QDir::setCurrent(QStringLiteral(PROVASTA_SOURCE_DIR "/share")));
    m_archive = m_dir.filePath(QStringLiteral("lavori.mdb"));
    QVERIFY(TestArchive::create(m_archive));
    QCOMPARE(TestArchive::insert(m_archive, TestArchive::workedExample()), qint64(1));
    m_withReadings = m_dir.filePath(QStringLiteral("letture.mdb"));
    QVERIFY(ReadingsArchive::create(m_withReadings).ok());
    // The same job goes in three times and must get the counters 1, 2 and 3, because the data rows
    // ask for the jobs by number. Readings are then written for the first two.
    for (qint64 counter = 1; counter <= 3; ++counter)
        QCOMPARE(TestArchive::insert(m_withReadings, TestArchive::workedExample()), counter);
    QVERIFY(ReadingsArchive::write(m_withReadings, 1, VerbaleFixtures::workedExample()).ok());
    QVERIFY(ReadingsArchive::write(m_withReadings, 2, VerbaleFixtures::twoGaugesFailed()).ok());
}

void TestTemplates::cleanupTestCase()
{
    QDir::setCurrent(m_startDir);
    QLocale::setDefault(QLocale::c());
}

void TestTemplates::tagsAreKnownAndEscaped_data()
{
    addDocumentRows();
}

// The known names come from an empty record: values() and flags() list their keys whether or not
// the archive has anything to put in. From "{{#ha_letture}}" the expression captures the name
// "ha_letture"; from "{{{x}}}" or "{{&x}}" it also captures the mark that turns escaping off, and
// that fails the test.
void TestTemplates::tagsAreKnownAndEscaped()
{
    QFETCH(QString, report);
    QFile file(shareFile(report));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QStringList keys =
        TemplateRenderer::values({}).keys() + TemplateRenderer::flags({}).keys();
    const QSet<QString> known(keys.cbegin(), keys.cend());
    // A section's name as a value's: {{#ha_letture}} ... {{/ha_letture}}.
    const QRegularExpression tag(QStringLiteral(R"(\{\{(\{|&)?\s*[#^/]?\s*([^}\s]*)\s*\}\}\}?)"));
    int tags = 0;
    for (const QRegularExpressionMatch &m : tag.globalMatch(text)) {
        ++tags;
        QVERIFY2(m.captured(1).isEmpty(), qPrintable("escaping switched off: " + m.captured(0)));
        QVERIFY2(known.contains(m.captured(2)), qPrintable("unknown tag: " + m.captured(0)));
    }
    // Without this a template in which the expression found no tag at all would pass.
    QVERIFY(tags > 10);
}

// The expected pieces are written as they appear on paper, with decimal commas and with dates in
// words where the document has them. The three strings in "people" must show in all four
// documents.
void TestTemplates::documentForWorkedExample_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("shows");
    const QStringList people = {"Mario Rossi", "Città di Castello", "Ing. Niccolò Neri"};
    QTest::newRow("1 preliminare")
        << "docprel.rpt"
        << (people + QStringList{"MODULO PER INDAGINE PRELIMINARE", "Via dei Tigli 4",
                                 "Civile abitazione", "123/2002", "10/01/2003", "Ing. Luca Bianchi",
                                 "Arch. Anna Verdi", "Edilizia Dell'Acqua Srl",
                                 "Note del sopralluogo",
                                 "Nervature gettate in opera, pignatte da 20 cm."});
    QTest::newRow("2 dati tecnici")
        << "daticol.rpt"
        << (people + QStringList{"DATI TECNICI DI COLLAUDO", "500", "200000", "0,50", "12,5",
                                 "36800", "0,5625", "218,97", "438", "2190", "73", "4,06", "kg/m"});
    QTest::newRow("3 relazione") << "RelCol.rpt"
                                 << (people + QStringList{"RELAZIONE DI COLLAUDO",
                                                          "dodici marzo duemilatré", "438 kg/m",
                                                          "2190 kg", "4,06", "2,35", "20/03/2003",
                                                          "proprietà"});
    QTest::newRow("4 nomina") << "Nomina.rpt"
                              << (people + QStringList{"LETTERA DI INCARICO E ACCETTAZIONE",
                                                       "10/02/2003", "12/02/2003",
                                                       "Corso Vannucci 7", "A1234", "NOMINA",
                                                       "ACCETTA"});
}

void TestTemplates::documentForWorkedExample()
{
    QFETCH(QString, report);
    QFETCH(QStringList, shows);
    ScriptedDialogs dialogs;
    ReportControl control(dialogs);
    control.setDestination(ReportControl::Destination::File);
    // Each document gets a PDF of its own: "docprel.rpt" becomes "docprel.pdf".
    const QString pdf = m_dir.filePath(QFileInfo(report).completeBaseName() + ".pdf");
    control.setPrintFileName(pdf);
    control.setReportFileName(report);
    control.setSelectionFormula(SelectionFormula::forCounter(1));
    control.setDataFile(m_archive);
    QVERIFY(control.start().ok());
    // An empty list means that printing showed the user no message; start() giving ok does not
    // tell that by itself.
    QCOMPARE(dialogs.messages, QStringList());
    // PROVASTA_PDF_DIR keeps the documents for looking at them.
    const QByteArray keep = qgetenv("PROVASTA_PDF_DIR");
    if (!keep.isEmpty()) {
        const QString copy = QDir(QString::fromLocal8Bit(keep)).filePath(QFileInfo(pdf).fileName());
        // QFile::copy() does not overwrite, so a copy left by an earlier run has to go first.
        QFile::remove(copy);
        QFile::copy(pdf, copy);
    }

    // The text is taken from the document the control laid out, and the PDF file is used for the
    // page count.
    const QString text = control.document()->toPlainText();
    for (const QString &part : shows)
        QVERIFY2(text.contains(part), qPrintable(report + ": missing " + part));
    QVERIFY2(!text.contains(QStringLiteral("{{")) && !text.contains(QStringLiteral("}}")),
             "a tag was left in the document");
    QVERIFY2(!text.contains(QStringLiteral("  ")), "padding blanks in the document");
    // A signed document: every one fits one A4 page.
    QCOMPARE(pdfPages(pdf), 1);
}

void TestTemplates::relazioneTellsTheReadingsOutcome_data()
{
    QTest::addColumn<bool>("withTables");
    QTest::addColumn<qint64>("counter");
    QTest::addColumn<QString>("outcome"); // empty: no sentence on the readings
    QTest::newRow("readings, passed") << true << qint64(1) << "PROVA SUPERATA";
    QTest::newRow("readings, F2 failed")
        << true << qint64(2) << "PROVA NON SUPERATA: F2: freccia elastica";
    QTest::newRow("no readings") << true << qint64(3) << "";
    QTest::newRow("an archive older than the readings") << false << qint64(1) << "";
}

// The program's road: the archive window's report control reads the record, and its readings
// with it; the job's own verdict of the two deflections stays beside the readings' outcome.
void TestTemplates::relazioneTellsTheReadingsOutcome()
{
    QFETCH(bool, withTables);
    QFETCH(qint64, counter);
    QFETCH(QString, outcome);
    ScriptedDialogs dialogs;
    ReportControl control(dialogs);
    control.setDestination(ReportControl::Destination::File);
    const QString pdf = m_dir.filePath(QStringLiteral("relazione.pdf"));
    control.setPrintFileName(pdf);
    control.setReportFileName(QStringLiteral("RelCol.rpt"));
    control.setSelectionFormula(SelectionFormula::forCounter(counter));
    control.setDataFile(withTables ? m_withReadings : m_archive);
    QVERIFY(control.start().ok());
    QCOMPARE(dialogs.messages, QStringList());
    // Line breaks and runs of blanks become single blanks, so that the sentence is found wherever
    // the layout breaks it.
    const QString text = control.document()->toPlainText().simplified();
    // One constant for both branches: the words looked for when there are readings are the same
    // whose absence is checked when there are none.
    const QString sentence = QStringLiteral("Le verifiche sulle letture della prova di carico");
    // Asked for in every row, also for job 2, whose readings fail: there the page holds both
    // "PROVA VALIDA", from the two deflections of the job, and "PROVA NON SUPERATA", from the
    // gauges.
    QVERIFY2(text.contains(QStringLiteral("PROVA VALIDA")), qPrintable(text));
    if (outcome.isEmpty()) {
        QVERIFY2(!text.contains(sentence), qPrintable(text));
    } else {
        QVERIFY2(text.contains(sentence +
                               QStringLiteral(", riportate nel verbale di prova, "
                                              "danno come esito: ") +
                               outcome + QLatin1Char('.')),
                 qPrintable(text));
    }
    // The added sentence on the readings must not push the signed document on to a second page.
    QCOMPARE(pdfPages(pdf), 1);
}

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included after it.
QTEST_MAIN(TestTemplates)
#include "tst_templates.moc"
