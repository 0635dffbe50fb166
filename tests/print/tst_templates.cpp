#include "ScriptedDialogs.h"
#include "TestArchive.h"
#include "print/ReportControl.h"
#include "print/ReportPreview.h"
#include "print/SelectionFormula.h"
#include "print/TemplateRenderer.h"
#include "storage/ArchiveColumns.h"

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

private:
    QTemporaryDir m_dir;
    QString m_archive;
    QString m_startDir;
};

namespace {

QString shareFile(const QString &name)
{
    return QStringLiteral(PROVASTA_SOURCE_DIR "/share/") + name;
}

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
    QVERIFY(QDir::setCurrent(QStringLiteral(PROVASTA_SOURCE_DIR "/share")));
    m_archive = m_dir.filePath(QStringLiteral("lavori.mdb"));
    QVERIFY(TestArchive::create(m_archive));
    QCOMPARE(TestArchive::insert(m_archive, TestArchive::workedExample()), qint64(1));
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

void TestTemplates::tagsAreKnownAndEscaped()
{
    QFETCH(QString, report);
    QFile file(shareFile(report));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QStringList keys = TemplateRenderer::values({}).keys();
    const QSet<QString> known(keys.cbegin(), keys.cend());
    const QRegularExpression tag(QStringLiteral(R"(\{\{(\{|&)?\s*([^}\s]*)\s*\}\}\}?)"));
    int tags = 0;
    for (const QRegularExpressionMatch &m : tag.globalMatch(text)) {
        ++tags;
        QVERIFY2(m.captured(1).isEmpty(), qPrintable("escaping switched off: " + m.captured(0)));
        QVERIFY2(known.contains(m.captured(2)), qPrintable("unknown tag: " + m.captured(0)));
    }
    QVERIFY(tags > 10);
}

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
                                                          "dodici marzo duemilatre", "438 kg/m",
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
    const QString pdf = m_dir.filePath(QFileInfo(report).completeBaseName() + ".pdf");
    control.setPrintFileName(pdf);
    control.setReportFileName(report);
    control.setSelectionFormula(SelectionFormula::forCounter(1));
    control.setDataFile(m_archive);
    QVERIFY(control.start().ok());
    QCOMPARE(dialogs.messages, QStringList());
    // PROVASTA_PDF_DIR keeps the documents for looking at them.
    const QByteArray keep = qgetenv("PROVASTA_PDF_DIR");
    if (!keep.isEmpty()) {
        const QString copy = QDir(QString::fromLocal8Bit(keep)).filePath(QFileInfo(pdf).fileName());
        QFile::remove(copy);
        QFile::copy(pdf, copy);
    }

    const QString text = control.document()->toPlainText();
    for (const QString &part : shows)
        QVERIFY2(text.contains(part), qPrintable(report + ": missing " + part));
    QVERIFY2(!text.contains(QStringLiteral("{{")) && !text.contains(QStringLiteral("}}")),
             "a tag was left in the document");
    QVERIFY2(!text.contains(QStringLiteral("  ")), "padding blanks in the document");
    // A signed document: every one fits one A4 page.
    QCOMPARE(pdfPages(pdf), 1);
}

QTEST_MAIN(TestTemplates)
#include "tst_templates.moc"
