// Every PDF the program writes is PDF/A-1b: read back with pdffonts and pdfinfo, as an office
// that takes it for filing would check it. Written under an Italian time zone, so that the dates
// carry an offset from UTC.

#include "DocumentRoads.h"
#include "PdfTools.h"
#include "ScriptedDialogs.h"
#include "TestArchive.h"
#include "VerbaleFixtures.h"
#include "print/DocumentPrinter.h"
#include "print/PdfA.h"
#include "print/ReportControl.h"
#include "print/ReportPreview.h"
#include "print/SelectionFormula.h"
#include "print/VerbaleReport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

// One archive holding one record is made in initTestCase and shared by the tests that print from
// it. Each PDF gets its own name in m_dir, and checkPdfA does the reading back for the printed
// documents, the preview export and the verbale alike.
class TestPdfA : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void fourDocuments_data();
    void fourDocuments();
    void previewExportIsPdfA();
    void testReportIsPdfA();
    void metadataTextIsEscaped();
    void xmpDateMatchesTheDocumentInformation_data();
    void xmpDateMatchesTheDocumentInformation();

private:
    void checkPdfA(const QString &pdf, const QString &title, const QString &author,
                   const QString &subject);

    QTemporaryDir m_dir;
    QString m_archive;
    QString m_startDir;
};

namespace {

// Returns the text of the first such element, or an empty string if there is none. The optional
// group steps over a list wrapper, so both <pdfaid:part>1< and <dc:title><rdf:Alt><rdf:li
// ...>TITLE< give their inner text. The tags must follow one another without blanks, and escapes
// such as &amp; are left as they stand.
QString xmpValue(const QString &xmp, const QString &element)
{
    const QRegularExpression pattern(QStringLiteral("<%1>(?:<rdf:(?:Alt|Seq)><rdf:li[^>]*>)?"
                                                    "([^<]*)<")
                                         .arg(QRegularExpression::escape(element)));
    return pattern.match(xmp).captured(1);
}

// The creation date of the document information, "D:20030312093000+01'00'", as XMP writes it.
QString infoCreationDate(const QString &pdf)
{
    QFile file(pdf);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Groups 1 to 6 are the date and time, 7 is the whole zone, 8 and 9 its hours and minutes when
    // it is not Z: +01'00' gives "+01" and "00", joined below as "+01:00".
    const QRegularExpression pattern(QStringLiteral(
        R"re(/CreationDate \(D:(\d{4})(\d\d)(\d\d)(\d\d)(\d\d)(\d\d)(Z|([+-]\d\d)'(\d\d)')\))re"));
    // Latin-1 turns each byte into one character, so the binary streams of the PDF cannot upset
    // the search.
    const QRegularExpressionMatch m = pattern.match(QString::fromLatin1(file.readAll()));
    if (!m.hasMatch())
        return {};
    const QString zone = m.captured(7) == QLatin1String("Z")
                             ? QStringLiteral("Z")
                             : m.captured(8) + QLatin1Char(':') + m.captured(9);
    return QStringLiteral("%1-%2-%3T%4:%5:%6")
               .arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5),
                    m.captured(6)) +
           zone;
}

} // namespace

void TestPdfA::initTestCase()
{
    // Setting the variable is not enough: tzset makes the C library read it again. This must come
    // before the first local time is formed, as the offsets expected below are those of Rome.
    qputenv("TZ", "Europe/Rome");
    tzset();
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    m_startDir = QDir::currentPath();
    // The tests name templates without a folder, and the current directory is where they are
    // looked for.
    QVERIFY(QDir::setCurrent(QStringLiteral(PROVASTA_SOURCE_DIR "/share")));
    m_archive = m_dir.filePath(QStringLiteral("lavori.mdb"));
    QVERIFY(TestArchive::create(m_archive));
    // The first record gets counter 1, which the printing tests select with forCounter(1).
    QCOMPARE(TestArchive::insert(m_archive, DocumentRoads::example()), qint64(1));
}

void TestPdfA::cleanupTestCase()
{
    QDir::setCurrent(m_startDir);
}

// A failed check returns from this function and not from the test that called it, which goes on to
// its next line with the test already marked as failed.
void TestPdfA::checkPdfA(const QString &pdf, const QString &title, const QString &author,
                         const QString &subject)
{
    // Every font embedded.
    const PdfTools::Output fonts = PdfTools::run(QStringLiteral("pdffonts"), {pdf});
    QVERIFY2(fonts.ok, qPrintable(fonts.error));
    // The first two lines of pdffonts are the headings and a rule of dashes.
    const QStringList rows = fonts.text.split('\n', Qt::SkipEmptyParts).mid(2);
    // Without a row the loop below would pass having checked nothing.
    QVERIFY(!rows.isEmpty());
    for (const QString &row : rows) {
        const QStringList cells = row.split(' ', Qt::SkipEmptyParts);
        // Cells are counted from the end because a font type such as "CID TrueType" holds a blank
        // itself. The last five are emb, sub, uni and the two numbers of the object, so in a row
        // of 9 cells "emb" is at index 4. The size is tested first to keep the index in range.
        QVERIFY2(cells.size() >= 7 && cells.at(cells.size() - 5) == QLatin1String("yes"),
                 qPrintable("font not embedded: " + row));
    }

    const PdfTools::Output meta = PdfTools::run(QStringLiteral("pdfinfo"), {"-meta", pdf});
    QVERIFY2(meta.ok, qPrintable(meta.error));
    QCOMPARE(xmpValue(meta.text, "pdfaid:part"), QStringLiteral("1"));
    QCOMPARE(xmpValue(meta.text, "pdfaid:conformance"), QStringLiteral("B"));
    // The XMP text is compared without undoing its escapes, which works as long as the expected
    // title, author and subject hold no markup characters.
    QCOMPARE(xmpValue(meta.text, "dc:title"), title);
    QCOMPARE(xmpValue(meta.text, "dc:creator"), author);
    QCOMPARE(xmpValue(meta.text, "dc:description"), subject);

    // The XMP says what the document information says.
    const PdfTools::Output info = PdfTools::run(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.ok);
    // Multiline mode lets ^ and $ match at each line, so "Title:   RELAZIONE DI COLLAUDO" gives
    // the text after the blanks.
    auto infoField = [&info](const char *name) {
        return QRegularExpression(QStringLiteral("^%1:\\s*(.*)$").arg(QLatin1String(name)),
                                  QRegularExpression::MultilineOption)
            .match(info.text)
            .captured(1)
            .trimmed();
    };
    QCOMPARE(infoField("Title"), title);
    QCOMPARE(xmpValue(meta.text, "xmp:CreatorTool"), infoField("Creator"));
    QCOMPARE(xmpValue(meta.text, "pdf:Producer"), infoField("Producer"));
    const QString created = infoCreationDate(pdf);
    // Rome is one hour from UTC in winter and two in summer, so either may be right on the day of
    // the run. An empty string, which infoCreationDate returns when it finds no date, fails here
    // and cannot equal an empty XMP date below.
    QVERIFY2(created.endsWith(QLatin1String("+01:00")) || created.endsWith(QLatin1String("+02:00")),
             qPrintable(created));
    QCOMPARE(xmpValue(meta.text, "xmp:CreateDate"), created);
    QCOMPARE(xmpValue(meta.text, "xmp:ModifyDate"), created);
    // PDF/A-1 is built on PDF 1.4.
    QVERIFY(infoField("PDF version") == QLatin1String("1.4"));
}

void TestPdfA::fourDocuments_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("title");
    QTest::newRow("docprel") << "docprel.rpt"
                             << "MODULO PER INDAGINE PRELIMINARE";
    QTest::newRow("daticol") << "daticol.rpt"
                             << "DATI TECNICI DI COLLAUDO";
    QTest::newRow("RelCol") << "RelCol.rpt"
                            << "RELAZIONE DI COLLAUDO";
    QTest::newRow("Nomina") << "Nomina.rpt"
                            << "LETTERA DI INCARICO E ACCETTAZIONE";
}

void TestPdfA::fourDocuments()
{
    QFETCH(QString, report);
    QFETCH(QString, title);
    ScriptedDialogs dialogs;
    ReportControl control(dialogs);
    const QString pdf = m_dir.filePath(report + QStringLiteral(".pdf"));
    control.setDestination(ReportControl::Destination::File);
    control.setPrintFileName(pdf);
    control.setReportFileName(report);
    control.setSelectionFormula(SelectionFormula::forCounter(1));
    control.setDataFile(m_archive);
    QVERIFY(control.start().ok());
    checkPdfA(pdf, title, QStringLiteral("Ing. Luca Neri"),
              QStringLiteral("Civile abitazione, Via dei Mille 3, Bologna"));
}

void TestPdfA::previewExportIsPdfA()
{
    ScriptedDialogs dialogs;
    ReportControl control(dialogs);
    control.setDestination(ReportControl::Destination::Window);
    control.setReportFileName(QStringLiteral("RelCol.rpt"));
    control.setSelectionFormula(SelectionFormula::forCounter(1));
    control.setDataFile(m_archive);
    QVERIFY(control.start().ok());
    const QString pdf = m_dir.filePath(QStringLiteral("anteprima.pdf"));
    // The file name is queued first because exportPdf asks for it through the dialogs.
    dialogs.saveAnswers.enqueue(pdf);
    control.preview()->exportPdf();
    QCOMPARE(dialogs.messages, QStringList());
    checkPdfA(pdf, QStringLiteral("RELAZIONE DI COLLAUDO"), QStringLiteral("Ing. Luca Neri"),
              QStringLiteral("Civile abitazione, Via dei Mille 3, Bologna"));
    // The preview is a window of its own and does not go with the control, so it is closed here.
    control.preview()->close();
}

void TestPdfA::testReportIsPdfA()
{
    // The verbale, with its diagram drawn in the text, is filed as the other four are.
    PrintedDocument document;
    // The verbale does not pass through ReportControl: produce fills the document from the job and
    // test data, and toPdf then writes it.
    QVERIFY(VerbaleReport::produce(DocumentRoads::example(), VerbaleFixtures::longTest(), document)
                .ok());
    const QString pdf = m_dir.filePath(QStringLiteral("verbale.pdf"));
    QVERIFY(DocumentPrinter::toPdf(document, pdf).ok());
    checkPdfA(pdf, QStringLiteral("VERBALE DI PROVA DI CARICO"), QStringLiteral("Ing. Luca Neri"),
              QStringLiteral("Civile abitazione, Via dei Mille 3, Bologna"));
}

void TestPdfA::metadataTextIsEscaped()
{
    // Archive text that looks like markup stays text in the XMP, which must stay well-formed.
    const QByteArray xmp =
        PdfA::xmp({QStringLiteral("Relazione <&>"), QStringLiteral("Dell'Acqua \"A\" & C"),
                   QStringLiteral("</rdf:li>\x01")},
                  QDateTime::currentDateTime());
    QVERIFY(xmp.contains("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Relazione &lt;&amp;&gt;"
                         "</rdf:li>"));
    QVERIFY(xmp.contains("Dell'Acqua &quot;A&quot; &amp; C"));
    // The closing tag follows the escaped text directly, so the control character was dropped and
    // not replaced.
    QVERIFY(xmp.contains("&lt;/rdf:li&gt;</rdf:li>"));
    // XML 1.0 does not allow this character, not even as a numeric reference.
    QVERIFY(!xmp.contains('\x01'));
}

void TestPdfA::xmpDateMatchesTheDocumentInformation_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("written");
    // No time specification means local time, which is Rome's since initTestCase ran before this.
    // On 12 March summer time has not begun, hence +01:00.
    QTest::newRow("winter") << QDateTime(QDate(2003, 3, 12), QTime(9, 30, 5))
                            << "2003-03-12T09:30:05+01:00";
    // The offset follows the date being written, not the day on which the test runs.
    QTest::newRow("summer") << QDateTime(QDate(2003, 7, 1), QTime(23, 59, 59))
                            << "2003-07-01T23:59:59+02:00";
    // A UTC time ends in Z and not in +00:00.
    QTest::newRow("UTC") << QDateTime(QDate(2003, 3, 12), QTime(9, 30, 5), Qt::UTC)
                         << "2003-03-12T09:30:05Z";
}

void TestPdfA::xmpDateMatchesTheDocumentInformation()
{
    QFETCH(QDateTime, time);
    QTEST(PdfA::xmpDate(time), "written");
}

QTEST_MAIN(TestPdfA)
#include "tst_pdfa.moc"
