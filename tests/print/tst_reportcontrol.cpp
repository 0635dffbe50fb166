#include "ScriptedDialogs.h"
#include "TestArchive.h"
#include "TestFiles.h"
#include "core/StatoLavoro.h"
#include "core/calcoli.h"
#include "print/ReportControl.h"
#include "print/ReportPreview.h"
#include "print/SelectionFormula.h"
#include "print/TemplateRenderer.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

using TestArchive::withOwner;
using TestArchive::workedExample;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(TestFiles::writeBytes(path, bytes));
}

} // namespace

class TestReportControl : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void printsOnlyTheSelectedRecord();
    void counterAbove16BitsPrintsItsOwnRecord();
    void selections_data();
    void selections();
    void severalRecordsStartOnNewPages();
    void failures_data();
    void failures();
    void archiveIsNeverWritten();
    void templateInCurrentDirectoryComesFirst();
    void archiveTextCannotChangeTheMarkup();
    void programInsertsGoInAsMarkup();
    void valueEndingWithFullStopTakesNoSecond_data();
    void valueEndingWithFullStopTakesNoSecond();
    void valuesAsAnItalianReaderWritesThem_data();
    void valuesAsAnItalianReaderWritesThem();
    void outcomeNeedsBothDeflections();
    void previewIsItsOwnWindow();
    void previewExportsPdf();
    void pdfExportFailureIsReported();
    void fileDestinationWritesPdf();

private:
    ReportControl *control(const QString &report, const QString &formula);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_archive;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<QObject> m_owner;
    QString m_startDir;
};

void TestReportControl::init()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    m_startDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QStringLiteral(PROVASTA_SOURCE_DIR "/share")));
    m_dir = std::make_unique<QTemporaryDir>();
    m_archive = m_dir->filePath(QStringLiteral("lavori.mdb"));
    QVERIFY(TestArchive::create(m_archive));
    m_dialogs = ScriptedDialogs();
    m_owner = std::make_unique<QObject>();
}

void TestReportControl::cleanup()
{
    QList<QPointer<ReportPreview>> previews;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *preview = qobject_cast<ReportPreview *>(w))
            previews << preview;
    qDeleteAll(previews);
    m_owner.reset();
    QDir::setCurrent(m_startDir);
    QLocale::setDefault(QLocale::c());
}

ReportControl *TestReportControl::control(const QString &report, const QString &formula)
{
    auto *c = new ReportControl(m_dialogs, m_owner.get());
    c->setDestination(ReportControl::Destination::File);
    c->setPrintFileName(m_dir->filePath(QStringLiteral("out.pdf")));
    c->setReportFileName(report);
    c->setSelectionFormula(formula);
    c->setDataFile(m_archive);
    return c;
}

void TestReportControl::printsOnlyTheSelectedRecord()
{
    // The archive window stands on its third record, whose counter is 12.
    for (const auto &[counter, owner] :
         {std::pair{10, "Primo Proprietario"}, std::pair{11, "Secondo Proprietario"},
          std::pair{12, "Terzo Proprietario"}}) {
        ArchiveRecord r = withOwner(workedExample(), QString::fromLatin1(owner));
        r.insert(QStringLiteral("contatore"), QString::number(counter));
        QCOMPARE(TestArchive::insert(m_archive, r), qint64(counter));
    }
    ReportControl *c = control(QStringLiteral("daticol.rpt"), SelectionFormula::forCounter(12));
    QVERIFY(c->start().ok());
    QCOMPARE(m_dialogs.messages, QStringList());
    QCOMPARE(c->renderedHtml().size(), 1);
    const QString text = c->document()->toPlainText();
    QVERIFY(text.contains(QStringLiteral("DATI TECNICI DI COLLAUDO")));
    QVERIFY(text.contains(QStringLiteral("Terzo Proprietario")));
    QVERIFY(!text.contains(QStringLiteral("Primo Proprietario")));
    QVERIFY(!text.contains(QStringLiteral("Secondo Proprietario")));
}

void TestReportControl::counterAbove16BitsPrintsItsOwnRecord()
{
    // 40000 held in 16 bits would be -25536: that record must not be the one printed.
    ArchiveRecord wrapped = withOwner(workedExample(), QStringLiteral("Record sbagliato"));
    wrapped.insert(QStringLiteral("contatore"), QStringLiteral("-25536"));
    ArchiveRecord own = withOwner(workedExample(), QStringLiteral("Record giusto"));
    own.insert(QStringLiteral("contatore"), QStringLiteral("40000"));
    QCOMPARE(TestArchive::insert(m_archive, wrapped), qint64(-25536));
    QCOMPARE(TestArchive::insert(m_archive, own), qint64(40000));
    ReportControl *c = control(QStringLiteral("RelCol.rpt"), SelectionFormula::forCounter(40000));
    QVERIFY(c->start().ok());
    QCOMPARE(c->renderedHtml().size(), 1);
    QVERIFY(c->document()->toPlainText().contains(QStringLiteral("Record giusto")));
}

void TestReportControl::selections_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QStringList>("owners");
    QTest::newRow("padded text") << "{Comune} = 'Città di Castello'" << QStringList{"Uno", "Due"};
    QTest::newRow("text with blanks")
        << "{Comune} = 'Città di Castello   '" << QStringList{"Uno", "Due"};
    QTest::newRow("sign-column number") << "{luce}= 500" << QStringList{"Uno", "Tre"};
    QTest::newRow("number with comma") << "{tipsol}= 0.5" << QStringList{"Uno", "Due"};
    QTest::newRow("point number") << "{distpar}= 12.5" << QStringList{"Uno", "Due"};
    QTest::newRow("quote trick is only a text")
        << "{Proprietario} = 'x'' OR ''1''=''1'" << QStringList{};
}

void TestReportControl::selections()
{
    QFETCH(QString, formula);
    QFETCH(QStringList, owners);
    TestArchive::insert(m_archive, withOwner(workedExample(), QStringLiteral("Uno")));
    ArchiveRecord second = withOwner(workedExample(), QStringLiteral("Due"));
    second.insert(QStringLiteral("luce"), QStringLiteral(" 420"));
    TestArchive::insert(m_archive, second);
    ArchiveRecord third = withOwner(workedExample(), QStringLiteral("Tre"));
    third.insert(QStringLiteral("Comune"), TestArchive::padded(QStringLiteral("Roma"), 25));
    third.insert(QStringLiteral("tipsol"), QStringLiteral(" 1"));
    third.insert(QStringLiteral("distpar"), QStringLiteral(" 12"));
    TestArchive::insert(m_archive, third);

    ReportControl *c = control(QStringLiteral("docprel.rpt"), formula);
    const Esito esito = c->start();
    QCOMPARE(esito.ok(), !owners.isEmpty());
    QStringList printed;
    for (const QString &html : c->renderedHtml())
        for (const QString &owner :
             {QStringLiteral("Uno"), QStringLiteral("Due"), QStringLiteral("Tre")})
            if (html.contains(QStringLiteral(">%1<").arg(owner)))
                printed << owner;
    if (esito.ok())
        QCOMPARE(printed, owners);
}

void TestReportControl::severalRecordsStartOnNewPages()
{
    TestArchive::insert(m_archive, withOwner(workedExample(), QStringLiteral("Uno")));
    TestArchive::insert(m_archive, withOwner(workedExample(), QStringLiteral("Due")));
    ReportControl *c =
        control(QStringLiteral("Nomina.rpt"), QStringLiteral("{Provincia} = 'Perugia'"));
    QVERIFY(c->start().ok());
    QCOMPARE(c->renderedHtml().size(), 2);
    int breaks = 0;
    for (QTextBlock b = c->document()->begin(); b.isValid(); b = b.next())
        if (b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            ++breaks;
    QCOMPARE(breaks, 1);
    const QString text = c->document()->toPlainText();
    QVERIFY(text.indexOf(QStringLiteral("Uno")) < text.indexOf(QStringLiteral("Due")));
}

void TestReportControl::failures_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("archive"); // "" the test archive; a name: a file in the test folder
    QTest::addColumn<QByteArray>("archiveBytes");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("template missing")
        << "Manca.rpt"
        << "{contatore}= 1"
        << "" << QByteArray() << QStringList{"Modello di stampa non trovato: Manca.rpt"};
    QTest::newRow("template with unclosed tag")
        << "rotto.rpt"
        << "{contatore}= 1"
        << "" << QByteArray() << QStringList{"rotto.rpt", "non è valido", "Unclosed tag"};
    QTest::newRow("template with unclosed section")
        << "sezione.rpt"
        << "{contatore}= 1"
        << "" << QByteArray() << QStringList{"sezione.rpt", "non è valido", "Unclosed section"};
    QTest::newRow("template not UTF-8")
        << "latin1.rpt"
        << "{contatore}= 1"
        << "" << QByteArray() << QStringList{"latin1.rpt", "non è un testo UTF-8"};
    QTest::newRow("formula refused")
        << "RelCol.rpt"
        << "{contatore}> 1"
        << "" << QByteArray() << QStringList{"Formula di selezione non valida"};
    QTest::newRow("no record: written with Aggiorna")
        << "RelCol.rpt"
        << "{contatore}= 99"
        << "" << QByteArray() << QStringList{"Nessun record", "{contatore}= 99", "\"Aggiorna\""};
    QTest::newRow("archive missing")
        << "RelCol.rpt"
        << "{contatore}= 1"
        << "manca.mdb" << QByteArray() << QStringList{"manca.mdb", "non esiste"};
    QTest::newRow("archive not a database")
        << "RelCol.rpt"
        << "{contatore}= 1"
        << "testo.mdb" << QByteArray("non un archivio\n")
        << QStringList{"Impossibile leggere l'archivio", "testo.mdb",
                       "non è un archivio di Provasta (non è un database SQLite valido). (file "
                       "is not a database"};
    QTest::newRow("archive without the table")
        << "RelCol.rpt"
        << "{contatore}= 1"
        << "vuoto.mdb" << QByteArray("sqlite-empty")
        << QStringList{"Impossibile leggere l'archivio", "vuoto.mdb",
                       "non contiene la tabella Provasta"};
    QTest::newRow("no archive chosen")
        << "RelCol.rpt"
        << "{contatore}= 1"
        << " " << QByteArray() << QStringList{"Nessun archivio aperto"};
}

void TestReportControl::failures()
{
    QFETCH(QString, report);
    QFETCH(QString, formula);
    QFETCH(QString, archive);
    QFETCH(QByteArray, archiveBytes);
    QFETCH(QStringList, expected);
    TestArchive::insert(m_archive, workedExample());
    // Broken templates live in the current directory, where they are looked for first.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    writeFile(m_dir->filePath(QStringLiteral("rotto.rpt")), "<p>{{Proprietario</p>");
    writeFile(m_dir->filePath(QStringLiteral("sezione.rpt")), "<p>{{#Comune}}x</p>");
    writeFile(m_dir->filePath(QStringLiteral("latin1.rpt")), "<p>Citt\xe0 {{Comune}}</p>");
    QFile::copy(QStringLiteral(PROVASTA_SOURCE_DIR "/share/RelCol.rpt"),
                m_dir->filePath(QStringLiteral("RelCol.rpt")));
    QString dataFile = m_archive;
    if (archive == QLatin1String(" ")) {
        dataFile.clear();
    } else if (!archive.isEmpty()) {
        dataFile = m_dir->filePath(archive);
        if (archiveBytes == "sqlite-empty")
            TestArchive::withDatabase(dataFile, [](QSqlDatabase &db) {
                return QSqlQuery(db).exec(QStringLiteral("CREATE TABLE altro (x TEXT)"));
            });
        else if (!archiveBytes.isEmpty())
            writeFile(dataFile, archiveBytes);
    }
    ReportControl *c = control(report, formula);
    c->setDestination(ReportControl::Destination::Window);
    c->setDataFile(dataFile);
    QVERIFY(!c->start().ok());
    QCOMPARE(m_dialogs.messages.size(), 1);
    for (const QString &part : expected)
        QVERIFY2(m_dialogs.messages.first().contains(part), qPrintable(m_dialogs.messages.first()));
    QVERIFY(!c->preview());
    if (archive == QLatin1String("manca.mdb"))
        QVERIFY(!QFile::exists(dataFile));
}

void TestReportControl::archiveIsNeverWritten()
{
    TestArchive::insert(m_archive, workedExample());
    const QByteArray before = TestFiles::sha256Of(m_archive);
    const QStringList filesBefore = QDir(m_dir->path()).entryList(QDir::Files);
    ReportControl *c = control(QStringLiteral("RelCol.rpt"), SelectionFormula::forCounter(1));
    QVERIFY(c->start().ok());
    QVERIFY(control(QStringLiteral("RelCol.rpt"), QStringLiteral("{contatore}= 5"))->start().ok() ==
            false);
    QCOMPARE(TestFiles::sha256Of(m_archive), before);
    QStringList filesAfter = QDir(m_dir->path()).entryList(QDir::Files);
    filesAfter.removeAll(QStringLiteral("out.pdf"));
    QCOMPARE(filesAfter, filesBefore);
    QVERIFY(!QSqlDatabase::connectionNames().join(' ').contains(QStringLiteral("stampa")));
}

void TestReportControl::templateInCurrentDirectoryComesFirst()
{
    TestArchive::insert(m_archive, workedExample());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    writeFile(m_dir->filePath(QStringLiteral("RelCol.rpt")),
              "<html><body><p>MODELLO LOCALE {{Proprietario}}</p></body></html>");
    ReportControl *c = control(QStringLiteral("RelCol.rpt"), SelectionFormula::forCounter(1));
    QVERIFY(c->start().ok());
    QCOMPARE(c->document()->toPlainText(), QStringLiteral("MODELLO LOCALE Mario Rossi"));
}

void TestReportControl::archiveTextCannotChangeTheMarkup()
{
    ArchiveRecord r = withOwner(workedExample(), QStringLiteral("<b>Rossi & C</b>"));
    r.insert(QStringLiteral("Comune"), QStringLiteral("{{Proprietario}}"));
    r.insert(QStringLiteral("Impresa"), QStringLiteral("Dell'Acqua \"Srl\""));
    TestArchive::insert(m_archive, r);
    QVERIFY(QDir::setCurrent(m_dir->path()));
    // Whatever the tag: {{{x}}} and {{&x}} put archive text in escaped too.
    writeFile(m_dir->filePath(QStringLiteral("prova.rpt")),
              "<html><body><p>{{Proprietario}}|{{Comune}}|{{Impresa}}|{{{Proprietario}}}|"
              "{{& Proprietario}}</p></body></html>");
    ReportControl *c = control(QStringLiteral("prova.rpt"), SelectionFormula::forCounter(1));
    QVERIFY(c->start().ok());
    QCOMPARE(c->document()->toPlainText(),
             QStringLiteral("<b>Rossi & C</b>|{{Proprietario}}|Dell'Acqua \"Srl\"|"
                            "<b>Rossi & C</b>|<b>Rossi & C</b>"));
    const QTextBlock block = c->document()->begin();
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
        QCOMPARE(it.fragment().charFormat().fontWeight(), int(QFont::Normal));
}

void TestReportControl::programInsertsGoInAsMarkup()
{
    // What the program makes itself (a diagram) has a name of its own and goes in as markup;
    // an insert can never take the place of an archive value.
    TemplateRenderer renderer;
    QVERIFY(renderer.loadText("<p>{{grafico}}|{{{Proprietario}}}</p>", QStringLiteral("prova.rpt"))
                .ok());
    QString html;
    const ArchiveRecord record = withOwner(workedExample(), QStringLiteral("<i>Rossi</i>"));
    QVERIFY(renderer
                .render(record, html,
                        {{QStringLiteral("grafico"), QStringLiteral("<b>diagramma</b>")},
                         {QStringLiteral("Proprietario"), QStringLiteral("<b>finto</b>")}})
                .ok());
    QCOMPARE(html, QStringLiteral("<p><b>diagramma</b>|&lt;i&gt;Rossi&lt;/i&gt;</p>"));
}

void TestReportControl::valueEndingWithFullStopTakesNoSecond_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("printed");
    QTest::newRow("company") << QByteArray("<p>Impresa: {{Proprietario}}.</p>") << "Rossi S.r.l."
                             << "<p>Impresa: Rossi S.r.l.</p>";
    QTest::newRow("bold") << QByteArray("<p><b>{{Proprietario}}</b>. Altro</p>") << "Rossi S.p.A."
                          << "<p><b>Rossi S.p.A.</b> Altro</p>";
    QTest::newRow("no full stop of its own") << QByteArray("<p>{{Proprietario}}.</p>") << "Rossi"
                                             << "<p>Rossi.</p>";
    QTest::newRow("comma after it")
        << QByteArray("<p>{{Proprietario}}, via Po.</p>") << "Rossi S.r.l."
        << "<p>Rossi S.r.l., via Po.</p>";
    QTest::newRow("ellipsis of the template")
        << QByteArray("<p>{{Proprietario}}...</p>") << "Rossi S.r.l."
        << "<p>Rossi S.r.l....</p>";
    QTest::newRow("value used twice")
        << QByteArray("<p>{{Proprietario}}. {{{Proprietario}}}.</p>") << "Bianchi & C."
        << "<p>Bianchi &amp; C. Bianchi &amp; C.</p>";
    QTest::newRow("text before another tag")
        << QByteArray("<p>{{Proprietario}}<br>.</p>") << "Rossi S.r.l."
        << "<p>Rossi S.r.l.<br>.</p>";
    QTest::newRow("private character of the archive kept")
        << QByteArray("<p>{{Proprietario}}.</p>") << QStringLiteral("Rossi\uE000")
        << "<p>Rossi&#57344;.</p>";
}

void TestReportControl::valueEndingWithFullStopTakesNoSecond()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, owner);
    TemplateRenderer renderer;
    QVERIFY(renderer.loadText(page, QStringLiteral("prova.rpt")).ok());
    QString html;
    TemplateData data;
    data.texts.insert(QStringLiteral("nota"), QStringLiteral("Vedi all."));
    QVERIFY(renderer.render(withOwner(workedExample(), owner), html, {}, data).ok());
    QTEST(html, "printed");

    // The program's own texts alike; its markup goes in as it is.
    QVERIFY(renderer.loadText("<p>{{nota}}.|{{grafico}}.</p>", QStringLiteral("prova.rpt")).ok());
    QVERIFY(renderer
                .render(workedExample(), html,
                        {{QStringLiteral("grafico"), QStringLiteral("<i>a.</i>")}}, data)
                .ok());
    QCOMPARE(html, QStringLiteral("<p>Vedi all.|<i>a.</i>.</p>"));
}

void TestReportControl::valuesAsAnItalianReaderWritesThem_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("printed");
    for (const QString locale : {QStringLiteral("it_IT"), QStringLiteral("en_US")}) {
        auto row = [&](const char *name, const char *column, const QString &stored,
                       const QString &printed) {
            QTest::addRow("%s %s", qPrintable(locale), name)
                << locale << column << stored << printed;
        };
        row("integer", "luce", " 450", "450");
        row("negative", "luce", "-3", "-3");
        row("ratio to 2 decimals", "tipsol", " ,5", "0,50");
        row("deflection to 2 decimals", "frecciamax", " 2,35", "2,35");
        row("decimal rounding, not binary", "frecciateor", " 2,345", "2,35");
        row("rounding carries", "frecciamax", " 9,999", "10,00");
        row("negative rounded to zero", "frecciafine", "-,004", "0,00");
        row("distance to 1 decimal", "distpar", " 12.5", "12,5");
        row("distance below one", "distpar", " .5", "0,5");
        row("long", "modelas", " 200000", "200000");
        row("single precision to 2 decimals", "bb", " 216,94375610351562", "216,94");
        row("section coefficient", "alfa", " ,5625", "0,5625");
        row("hand typed", "luce", "12abc", "12");
        row("empty number: a line to fill", "luce", "", "________");
        row("blank number", "frecciafine", "   ", "________");
        row("padded text", "Proprietario", TestArchive::padded("Mario Rossi", 25), "Mario Rossi");
        row("blank text of 25", "Proprietario", TestArchive::padded("", 25), QString(25, '_'));
        row("blank date of 10", "datacomm", "          ", QString(10, '_'));
        row("blank description: one line", "Descrizione", QString(500, ' '), QString(50, '_'));
        row("archive-only", "Provincia", "  Perugia ", "Perugia");
        row("counter", "contatore", "12", "12");
        row("missing office column", "Iscrizione", QString(), QString(10, '_'));
        row("empty office town", "Res_Studio", "", QString(25, '_'));
        // A value no field can hold, from a file made elsewhere: cut, and the page says so.
        row("owner longer than any field", "Proprietario",
            QStringLiteral("MMMMMMMMM ").repeated(150),
            QStringLiteral("MMMMMMMMM ").repeated(100) +
                QStringLiteral("[\u2026 testo interrotto: nell'archivio è lungo 1499 caratteri]"));
    }
}

void TestReportControl::valuesAsAnItalianReaderWritesThem()
{
    QFETCH(QString, locale);
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QLocale::setDefault(QLocale(locale));
    ArchiveRecord record;
    if (!stored.isNull())
        record.insert(column, stored);
    QTEST(TemplateRenderer::values(record).value(column), "printed");
}

void TestReportControl::outcomeNeedsBothDeflections()
{
    ArchiveRecord record = workedExample();
    const QString withBoth = TemplateRenderer::values(record).value(QStringLiteral("esito"));
    StatoLavoro scratch;
    QCOMPARE(withBoth, verificaprova(scratch, QStringLiteral(" 4,06"), QStringLiteral(" 2,35")));
    record.insert(QStringLiteral("frecciamax"), QStringLiteral("  "));
    QVERIFY(TemplateRenderer::values(record)
                .value(QStringLiteral("esito"))
                .startsWith(QStringLiteral("ESITO NON DETERMINABILE")));
    record = workedExample();
    record.remove(QStringLiteral("frecciateor"));
    QVERIFY(TemplateRenderer::values(record)
                .value(QStringLiteral("esito"))
                .startsWith(QStringLiteral("ESITO NON DETERMINABILE")));
}

void TestReportControl::previewIsItsOwnWindow()
{
    TestArchive::insert(m_archive, workedExample());
    auto *archiveWindow = new QWidget;
    auto *c = new ReportControl(m_dialogs, archiveWindow);
    c->setWindowLeft(70);
    c->setWindowTop(50);
    c->setWindowWidth(850);
    c->setWindowHeight(700);
    c->setDestination(ReportControl::Destination::Window);
    c->setReportFileName(QStringLiteral("RelCol.rpt"));
    c->setSelectionFormula(SelectionFormula::forCounter(1));
    c->setDataFile(m_archive);
    c->setAction(ReportControl::actionStart);
    QCOMPARE(m_dialogs.messages, QStringList());
    QPointer<ReportPreview> preview = c->preview();
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QVERIFY(preview->isWindow());
    QVERIFY(!preview->parent());
    QVERIFY(!preview->isModal());
    QVERIFY(preview->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(preview->geometry(), QRect(70, 50, 850, 700));
    QVERIFY(preview->document().toPlainText().contains(QStringLiteral("Mario Rossi")));
    QCOMPARE(preview->pageCount(), 1);

    // The archive window goes, the preview stays; closing it deletes it.
    delete archiveWindow;
    QVERIFY(preview);
    preview->close();
    QTRY_VERIFY(!preview);
}

void TestReportControl::previewExportsPdf()
{
    TestArchive::insert(m_archive, workedExample());
    ReportControl *c = control(QStringLiteral("Nomina.rpt"), SelectionFormula::forCounter(1));
    c->setDestination(ReportControl::Destination::Window);
    QVERIFY(c->start().ok());
    const QString pdf = m_dir->filePath(QStringLiteral("nomina è.pdf"));
    m_dialogs.saveAnswers.enqueue(pdf);
    c->preview()->exportPdf();
    QCOMPARE(m_dialogs.messages, QStringList());
    QCOMPARE(m_dialogs.saveCalls.size(), 1);
    QVERIFY(m_dialogs.saveCalls.first().suggestedName.endsWith(QStringLiteral("Nomina.pdf")));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");

    // Cancelling the dialog writes nothing and says nothing.
    c->preview()->exportPdf();
    QCOMPARE(m_dialogs.messages, QStringList());
}

void TestReportControl::pdfExportFailureIsReported()
{
    TestArchive::insert(m_archive, workedExample());
    ReportControl *c = control(QStringLiteral("RelCol.rpt"), SelectionFormula::forCounter(1));
    c->setDestination(ReportControl::Destination::Window);
    QVERIFY(c->start().ok());
    const QString pdf = m_dir->filePath(QStringLiteral("manca/cartella/relazione.pdf"));
    m_dialogs.saveAnswers.enqueue(pdf);
    c->preview()->exportPdf();
    QCOMPARE(m_dialogs.messages.size(), 1);
    QVERIFY(
        m_dialogs.messages.first().contains(QStringLiteral("Impossibile scrivere il file PDF")));
    QVERIFY(m_dialogs.messages.first().contains(pdf));
    QVERIFY2(m_dialogs.messages.first().contains(
                 QStringLiteral("la cartella \"%1\" non esiste").arg(QFileInfo(pdf).path())),
             qPrintable(m_dialogs.messages.first()));
}

void TestReportControl::fileDestinationWritesPdf()
{
    TestArchive::insert(m_archive, workedExample());
    const QString pdf = m_dir->filePath(QStringLiteral("out.pdf"));
    writeFile(pdf, "vecchio");
    ReportControl *c = control(QStringLiteral("docprel.rpt"), SelectionFormula::forCounter(1));
    QVERIFY(c->start().ok());
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    QVERIFY(!c->preview());
}

QTEST_MAIN(TestReportControl)
#include "tst_reportcontrol.moc"
