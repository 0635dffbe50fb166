// Bad templates: each one is told in Italian, with its name, and prints nothing; the template
// is left exactly as it was and the next print with a good template works.

#include "ScriptedDialogs.h"
#include "TestArchive.h"
#include "print/ReportControl.h"
#include "print/TemplateCheck.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QByteArray nested(const QByteArray &open, const QByteArray &close, int levels)
{
    return open.repeated(levels) + "<p>x</p>" + close.repeated(levels);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

} // namespace

class TestBadTemplates : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void badTemplate_data();
    void badTemplate();
    void hundredLevelsPrint();
    void renderedMarkupIsBounded();
    void archiveTextIsNoTemplate();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_startDir;
};

void TestBadTemplates::init()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    m_startDir = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    // Templates are looked for in the current directory first.
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestBadTemplates::cleanup()
{
    QDir::setCurrent(m_startDir);
    QLocale::setDefault(QLocale::c());
}

void TestBadTemplates::badTemplate_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("told");

    QTest::newRow("missing") << false << QByteArray() << "Modello di stampa non trovato";
    QTest::newRow("empty") << true << QByteArray() << "è vuoto";
    QTest::newRow("binary") << true << QByteArray("%PDF-1.4\n\0\0\x93\xff\xfe{{\0", 16)
                            << "non è un testo UTF-8";
    QTest::newRow("unclosed tag") << true << QByteArray("<p>{{Proprietario</p>") << "non è valido";
    QTest::newRow("unclosed section")
        << true << QByteArray("<p>{{#Comune}}{{Comune}}</p>") << "non è valido";
    // The library's words follow an Italian sentence that gives the line.
    QTest::newRow("unclosed section, its line")
        << true << QByteArray("<p>\n\n{{#Comune}}{{Comune}}</p>")
        << "la sezione «Comune» aperta alla riga 3 non è chiusa (Unclosed section";
    QTest::newRow("unclosed tag, its line") << true << QByteArray("<p>\n{{Proprietario</p>")
                                            << "alla riga 2 non è chiuso (Unclosed tag";
    QTest::newRow("section closed, never opened")
        << true << QByteArray("<p>{{/Comune}}</p>") << "«Comune» chiusa alla riga 1 non è mai";
    QTest::newRow("more than 1 MB") << true << "<p>" + QByteArray(1024 * 1024, 'x') + "</p>"
                                    << "è troppo grande";
    QTest::newRow("101 levels") << true << nested("{{#Comune}}", "{{/Comune}}", 101)
                                << "alla riga 1 le sezioni sono annidate oltre 100 livelli";
    // These crashed the program or took gigabytes.
    QTest::newRow("20000 levels") << true << nested("{{#Comune}}", "{{/Comune}}", 20000)
                                  << "annidate oltre 100 livelli";
    QTest::newRow("10000 inverted levels")
        << true << nested("{{^x}}", "{{/x}}", 10000) << "annidate oltre 100 livelli";
    QTest::newRow("levels behind other delimiters")
        << true << "{{=<% %>=}}" + nested("<%#Comune%>", "<%/Comune%>", 5000)
        << "annidate oltre 100 livelli";
    // Nested markup the text layout would crash on (3000 tables) or lay out for minutes.
    QTest::newRow("3000 nested tables")
        << true << nested("<table><tr><td>", "</td></tr></table>", 3000)
        << "alla riga 1 gli elementi HTML sono annidati oltre 100 livelli o le tabelle oltre 16";
    QTest::newRow("300 nested tables")
        << true << nested("<table>", "</table>", 300) << "le tabelle oltre 16";
    QTest::newRow("85000 nested div")
        << true << nested("<div>", "</div>", 85000) << "annidati oltre 100 livelli";
    QTest::newRow("nested tables on a later line")
        << true << "<p>\n</p>\n" + nested("<table>\n", "</table>", 17) << "alla riga 19";
    // A partial renders the value of its name as a template: see archiveTextIsNoTemplate.
    QTest::newRow("partial") << true << QByteArray("<p>{{>Descrizione}}</p>")
                             << "alla riga 1 il tag «>Descrizione» include un altro modello";
    QTest::newRow("partial behind other delimiters")
        << true << QByteArray("{{=<% %>=}}\n<p><% > Comune %></p>")
        << "alla riga 2 il tag «>Comune» include un altro modello";
}

void TestBadTemplates::badTemplate()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    QFETCH(QString, told);
    const QString archive = m_dir->filePath(QStringLiteral("lavori.mdb"));
    QVERIFY(TestArchive::create(archive));
    TestArchive::insert(archive, TestArchive::workedExample());
    const QString name = QStringLiteral("RelCol.rpt");
    const QString file = m_dir->filePath(name);
    if (present) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    const QByteArray archiveBefore = contents(archive);

    ScriptedDialogs dialogs;
    ReportControl control(dialogs);
    control.setDestination(ReportControl::Destination::File);
    const QString pdf = m_dir->filePath(QStringLiteral("stampa.pdf"));
    control.setPrintFileName(pdf);
    control.setReportFileName(name);
    control.setSelectionFormula(QStringLiteral("{contatore}= 1"));
    control.setDataFile(archive);
    QVERIFY(!control.start().ok());
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY2(dialogs.messages.first().contains(told), qPrintable(dialogs.messages.first()));
    QVERIFY2(dialogs.messages.first().contains(name), qPrintable(dialogs.messages.first()));
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(QFile::exists(file), present);
    if (present)
        QCOMPARE(contents(file), content);
    QCOMPARE(contents(archive), archiveBefore);

    // The program goes on: the good template prints the same record.
    QFile::remove(file);
    QVERIFY(QFile::copy(QStringLiteral(PROVASTA_SOURCE_DIR "/share/RelCol.rpt"), file));
    dialogs.messages.clear();
    QVERIFY(control.start().ok());
    QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.messages.join('\n')));
    QVERIFY(QFile(pdf).size() > 1000);
}

// The rows of a test report repeat a section: one that opens a table and never closes it nests
// one table per row in the document, however shallow the template itself.
void TestBadTemplates::renderedMarkupIsBounded()
{
    const std::string rows = QByteArray("<table><tr><td>x</td></tr>").repeated(17).toStdString();
    QVERIFY(TemplateCheck::markup(rows.substr(0, rows.size() / 17 * 16), "verbale.rpt", true).ok());
    QCOMPARE(
        TemplateCheck::markup(rows, "verbale.rpt", true).errore,
        QStringLiteral("Il modello di stampa verbale.rpt non è valido:\nnel documento che ne "
                       "risulta gli elementi HTML sono annidati oltre 100 livelli o le "
                       "tabelle oltre 16: una sezione ripetuta apre elementi che non chiude."));
    // Elements whose end tag may be left out, and empty ones, nest nothing.
    const std::string loose = QByteArray("<p>x<br><li>y<td>z").repeated(5000).toStdString();
    QVERIFY(TemplateCheck::markup(loose, "verbale.rpt", true).ok());
}

void TestBadTemplates::hundredLevelsPrint()
{
    const QString archive = m_dir->filePath(QStringLiteral("lavori.mdb"));
    QVERIFY(TestArchive::create(archive));
    TestArchive::insert(archive, TestArchive::workedExample());
    QFile out(m_dir->filePath(QStringLiteral("RelCol.rpt")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("<html><body>" + nested("{{#Comune}}", "{{/Comune}}", 100) + "</body></html>");
    out.close();
    ScriptedDialogs dialogs;
    ReportControl control(dialogs);
    control.setDestination(ReportControl::Destination::File);
    control.setPrintFileName(m_dir->filePath(QStringLiteral("stampa.pdf")));
    control.setReportFileName(QStringLiteral("RelCol.rpt"));
    control.setSelectionFormula(QStringLiteral("{contatore}= 1"));
    control.setDataFile(archive);
    QVERIFY2(control.start().ok(), qPrintable(dialogs.messages.join('\n')));
}

// An archive from elsewhere holding template tags in its description, 21,000 sections deep
// within the 300,000 characters a description prints: through {{>Descrizione}} the library
// rendered it as a template, past the nesting bound, and the program crashed. Nothing is printed
// and the archive is unchanged.
void TestBadTemplates::archiveTextIsNoTemplate()
{
    const QString archive = m_dir->filePath(QStringLiteral("lavori.mdb"));
    QVERIFY(TestArchive::create(archive));
    ArchiveRecord record = TestArchive::workedExample();
    record.insert(QStringLiteral("Descrizione"),
                  QString::fromLatin1(nested("{{^x}} ", "{{/x}} ", 21000)));
    QCOMPARE(TestArchive::insert(archive, record), qint64(1));
    const QByteArray archiveBefore = contents(archive);
    QFile out(m_dir->filePath(QStringLiteral("RelCol.rpt")));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("<html><body><p>{{>Descrizione}}</p></body></html>");
    out.close();
    ScriptedDialogs dialogs;
    ReportControl control(dialogs);
    control.setDestination(ReportControl::Destination::File);
    const QString pdf = m_dir->filePath(QStringLiteral("stampa.pdf"));
    control.setPrintFileName(pdf);
    control.setReportFileName(QStringLiteral("RelCol.rpt"));
    control.setSelectionFormula(QStringLiteral("{contatore}= 1"));
    control.setDataFile(archive);
    QVERIFY(!control.start().ok());
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY2(dialogs.messages.first().contains(QStringLiteral("include un altro modello")),
             qPrintable(dialogs.messages.first()));
    QVERIFY(!QFile::exists(pdf));
    QCOMPARE(contents(archive), archiveBefore);
}

QTEST_MAIN(TestBadTemplates)
#include "tst_badfiles.moc"
