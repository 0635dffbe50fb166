// The one road to a printed document: whoever asks ("SCEGLI" through the report control, the
// readings window, the command line, a batch), the same record and readings make the same
// document, through a template read once.

#include "ScriptedDialogs.h"
#include "TestArchive.h"
#include "TestFiles.h"
#include "VerbaleFixtures.h"
#include "print/DocumentMaker.h"
#include "print/PrintCommand.h"
#include "print/ReportControl.h"
#include "print/SelectionFormula.h"
#include "print/VerbaleReport.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

class TestDocumentMaker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void everyRoadMakesTheSameDocument_data();
    void everyRoadMakesTheSameDocument();
    void templateIsReadOnce();
    void refusals_data();
    void refusals();

private:
    QTemporaryDir m_dir;
    QString m_archive;
    QString m_startDir;
};

namespace {

// The readings the archive holds for job 1, the worked example of the checks; none for others.
Esito workedExampleOfJob1(const QString &, qint64 counter, LoadTest &readings)
{
    readings = counter == 1 ? VerbaleFixtures::workedExample() : LoadTest();
    return Esito::fatto();
}

// What a printed document is, page by page: its text, the heading of each record's pages and
// what the PDF says of it.
QStringList described(const PrintedDocument &printed)
{
    QStringList out{printed.text ? printed.text->toPlainText() : QStringLiteral("<no text>"),
                    printed.metadata.title, printed.metadata.author, printed.metadata.subject,
                    QString::number(printed.objects.size())};
    for (const DocumentPart &part : printed.parts)
        out << QStringLiteral("%1 %2").arg(part.firstBlock).arg(part.heading);
    return out;
}

} // namespace

void TestDocumentMaker::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    m_startDir = QDir::currentPath();
    m_archive = m_dir.filePath(QStringLiteral("lavori.mdb"));
    QVERIFY(TestArchive::create(m_archive));
    QCOMPARE(TestArchive::insert(m_archive, TestArchive::workedExample()), qint64(1));
}

void TestDocumentMaker::cleanupTestCase()
{
    QLocale::setDefault(QLocale::c());
}

void TestDocumentMaker::init()
{
    QVERIFY(QDir::setCurrent(TestFiles::shareFolder()));
}

void TestDocumentMaker::cleanup()
{
    QDir::setCurrent(m_startDir);
}

void TestDocumentMaker::everyRoadMakesTheSameDocument_data()
{
    QTest::addColumn<QString>("document");
    for (const PrintableDocument &document : PrintCommand::documents())
        QTest::newRow(qPrintable(document.name)) << document.name;
}

void TestDocumentMaker::everyRoadMakesTheSameDocument()
{
    QFETCH(QString, document);
    const PrintableDocument &printable = *PrintCommand::documentNamed(document);
    DocumentMaker maker(printable);
    QVERIFY(maker.load().ok());
    RecordToPrint record;
    bool found = false;
    QVERIFY(maker.readArchived(m_archive, 1, workedExampleOfJob1, record, found).ok());
    QVERIFY(found);
    QCOMPARE(record.readings.isEmpty(), !printable.withReadings);
    PrintedDocument made;
    QStringList html;
    QVERIFY(maker.make({record}, made, &html).ok());
    QCOMPARE(html.size(), 1);
    QVERIFY(made.text->toPlainText().contains(QStringLiteral("Mario Rossi")));
    QCOMPARE(made.parts.size(), 1);
    QVERIFY2(made.parts.first().heading.endsWith(
                 QStringLiteral(" \u2014 scheda d'archivio n. 1 \u2014 Mario Rossi")),
             qPrintable(made.parts.first().heading));

    PrintedDocument other;
    QString otherHtml;
    if (printable.withReadings) {
        // The readings window's and the command line's report, from the same record.
        QVERIFY(VerbaleReport::produce(record.record, record.readings, other,
                                       VerbaleReport::templateFile(), &otherHtml)
                    .ok());
        QCOMPARE(made.objects.size(), 1);
    } else {
        // "SCEGLI": the report control with its formula and its archive file.
        ScriptedDialogs dialogs;
        ReportControl control(dialogs);
        control.setDestination(ReportControl::Destination::File);
        control.setPrintFileName(m_dir.filePath(QStringLiteral("scegli.pdf")));
        control.setReportFileName(printable.templateFile);
        control.setSelectionFormula(SelectionFormula::forCounter(1));
        control.setDataFile(m_archive);
        QVERIFY(control.start().ok());
        QCOMPARE(dialogs.messages, QStringList());
        otherHtml = control.renderedHtml().value(0);
        other = control.printed();
    }
    QCOMPARE(otherHtml, html.first());
    QCOMPARE(described(other), described(made));

    // The command line and a batch write that document.
    int pages = 0;
    QString title;
    const QString pdf = m_dir.filePath(document + QStringLiteral(".pdf"));
    QVERIFY(maker.printArchived(m_archive, 1, workedExampleOfJob1, pdf, &pages, &title).ok());
    QCOMPARE(title, made.metadata.title);
    QVERIFY(pages >= 1);
}

void TestDocumentMaker::templateIsReadOnce()
{
    // A batch reads its template before the first job: one changed while it runs changes
    // nothing of the batch.
    QVERIFY(QDir::setCurrent(m_dir.path()));
    const QString file = m_dir.filePath(QStringLiteral("verbale.rpt"));
    QVERIFY(TestFiles::writeBytes(file, "<p>PRIMO {{Proprietario}} {{esito_prova}}</p>"));
    DocumentMaker maker(*PrintCommand::documentNamed(QStringLiteral("verbale")));
    QVERIFY(maker.load().ok());
    QCOMPARE(maker.templatePath(), file);
    QVERIFY(TestFiles::writeBytes(file, "<p>SECONDO {{Proprietario}}</p>"));
    RecordToPrint record;
    bool found = false;
    QVERIFY(maker.readArchived(m_archive, 1, workedExampleOfJob1, record, found).ok());
    for (int job = 0; job < 2; ++job) {
        PrintedDocument made;
        QVERIFY(maker.make({record}, made).ok());
        QCOMPARE(made.text->toPlainText(), QStringLiteral("PRIMO Mario Rossi PROVA SUPERATA"));
    }
}

void TestDocumentMaker::refusals_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("load");
    QTest::addColumn<int>("records"); // of job 1 with its readings
    QTest::addColumn<bool>("readings");
    QTest::addColumn<QString>("told");
    QTest::newRow("no template loaded")
        << "RelCol" << false << 1 << false << "Nessun modello di stampa caricato.";
    QTest::newRow("no record") << "RelCol" << true << 0 << false << "Nessun lavoro da stampare.";
    QTest::newRow("test report without readings")
        << "verbale" << true << 1 << false
        << "Il lavoro numero 1 non ha letture della prova di carico.";
    // The diagram is one object of its text.
    QTest::newRow("two test reports in one document")
        << "verbale" << true << 2 << true
        << "Il verbale di prova di carico si stampa per un lavoro alla volta.";
}

void TestDocumentMaker::refusals()
{
    QFETCH(QString, document);
    QFETCH(bool, load);
    QFETCH(int, records);
    QFETCH(bool, readings);
    QFETCH(QString, told);
    DocumentMaker maker(*PrintCommand::documentNamed(document));
    if (load)
        QVERIFY(maker.load().ok());
    RecordToPrint record{TestArchive::workedExample(), LoadTest()};
    record.record.insert(QStringLiteral("contatore"), QStringLiteral("1"));
    if (readings)
        record.readings = VerbaleFixtures::workedExample();
    PrintedDocument made;
    QCOMPARE(maker.make(QList<RecordToPrint>(records, record), made).errore, told);
    QVERIFY(!made.text);
}

QTEST_MAIN(TestDocumentMaker)
#include "tst_documentmaker.moc"
