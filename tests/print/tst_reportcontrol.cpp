/*
 * Drives ReportControl directly, without the main window: template, formula and archive go in, and
 * the rendered HTML, the document, the PDF or the preview comes out. Each test gets a new folder
 * with an empty archive and inserts its own records, then usually takes a control from the helper,
 * changes what it needs and calls start(). The result is read from the Esito and from the messages
 * kept by the scripted dialogs. Controls belong to m_owner, while previews stand alone, so cleanup
 * deletes the two separately.
 */
#include "ScriptedDialogs.h"
#include "TestArchive.h"
#include "TestFiles.h"
#include "print/ReportControl.h"
#include "print/ReportPreview.h"
#include "print/SelectionFormula.h"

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

// A failed QVERIFY returns from this helper alone: the test is marked as failed, but the caller
// goes on.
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
    void previewIsItsOwnWindow();
    void previewExportsPdf();
    void pdfExportFailureIsReported();
    void fileDestinationWritesPdf();

private:
    // Gives a control that is ready but not started, so a test can still change the destination or
    // the data file.
    ReportControl *control(const QString &report, const QString &formula);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_archive;
    ScriptedDialogs m_dialogs;
    // Parent of the controls made by control(); resetting it deletes them.
    std::unique_ptr<QObject> m_owner;
    QString m_startDir;
};

void TestReportControl::init()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    m_startDir = QDir::currentPath();
    // The shipped templates are found through the current directory. Tests that bring templates of
    // their own move to the test folder instead.
    QVERIFY(QDir::setCurrent(QStringLiteral(PROVASTA_SOURCE_DIR "/share")));
    m_dir = std::make_unique<QTemporaryDir>();
    m_archive = m_dir->filePath(QStringLiteral("lavori.mdb"));
    // The table is there but holds no records, so the first record inserted without a counter gets
    // 1.
    QVERIFY(TestArchive::create(m_archive));
    m_dialogs = ScriptedDialogs();
    m_owner = std::make_unique<QObject>();
}

void TestReportControl::cleanup()
{
    // Previews have no parent and outlive their control, so they are looked up among the top-level
    // windows. QPointer guards against one that is already gone when its turn comes.
    QList<QPointer<ReportPreview>> previews;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *preview = qobject_cast<ReportPreview *>(w))
            previews << preview;
    qDeleteAll(previews);
    m_owner.reset();
    // Some tests make the test folder the current one; it is left here, before the next init
    // replaces m_dir and removes the old folder.
    QDir::setCurrent(m_startDir);
    QLocale::setDefault(QLocale::c());
}

ReportControl *TestReportControl::control(const QString &report, const QString &formula)
{
    auto *c = new ReportControl(m_dialogs, m_owner.get());
    c->setDestination(ReportControl::Destination::File);
    // fileDestinationWritesPdf and archiveIsNeverWritten count on this name.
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
        // The counter is written into the record, so insert keeps it and returns it; the records
        // carry 10, 11 and 12, not 1, 2 and 3, and a position taken for a counter would find
        // nothing.
        r.insert(QStringLiteral("contatore"), QString::number(counter));
        QCOMPARE(TestArchive::insert(m_archive, r), qint64(counter));
    }
    ReportControl *c = control(QStringLiteral("daticol.rpt"), SelectionFormula::forCounter(12));
    QVERIFY(c->start().ok());
    QCOMPARE(m_dialogs.messages, QStringList());
    QCOMPARE(c->renderedHtml().size(), 1);
    // The document can be read even though the destination is a file.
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
    // The wrapped record goes in first, so the right one is not found just by being the first in
    // the file.
    QCOMPARE(TestArchive::insert(m_archive, wrapped), qint64(-25536));
    QCOMPARE(TestArchive::insert(m_archive, own), qint64(40000));
    ReportControl *c = control(QStringLiteral("RelCol.rpt"), SelectionFormula::forCounter(40000));
    QVERIFY(c->start().ok());
    QCOMPARE(c->renderedHtml().size(), 1);
    QVERIFY(c->document()->toPlainText().contains(QStringLiteral("Record giusto")));
}

void TestReportControl::selections_data()
{
    // The expected owners are in file order. An empty list means that no record matches, which
    // start() reports as a failure.
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QStringList>("owners");
    QTest::newRow("padded text") << "{Comune} = 'Città di Castello'" << QStringList{"Uno", "Due"};
    // Three blanks at the end of the value find the same two records as the row above, so trailing
    // blanks do not count.
    QTest::newRow("text with blanks")
        << "{Comune} = 'Città di Castello   '" << QStringList{"Uno", "Due"};
    // "Due" has luce " 420", so it drops out and the other two remain. The stored blank is the
    // place of the sign, and the comparison is between numbers, not texts.
    QTest::newRow("sign-column number") << "{luce}= 500" << QStringList{"Uno", "Tre"};
    // "Tre" has tipsol " 1" and drops out. The formula is written with a decimal point whatever
    // the archive text uses.
    QTest::newRow("number with comma") << "{tipsol}= 0.5" << QStringList{"Uno", "Due"};
    // "Tre" has distpar " 12", which must not match 12.5.
    QTest::newRow("point number") << "{distpar}= 12.5" << QStringList{"Uno", "Due"};
    // Were the OR taken as a condition, '1'='1' would be true for every record and all three would
    // print.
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
    // Text is stored filled up with blanks to the width of the column, here 25 characters.
    third.insert(QStringLiteral("Comune"), TestArchive::padded(QStringLiteral("Roma"), 25));
    third.insert(QStringLiteral("tipsol"), QStringLiteral(" 1"));
    third.insert(QStringLiteral("distpar"), QStringLiteral(" 12"));
    TestArchive::insert(m_archive, third);

    ReportControl *c = control(QStringLiteral("docprel.rpt"), formula);
    const Esito esito = c->start();
    // Selecting nothing is an error and not an empty print.
    QCOMPARE(esito.ok(), !owners.isEmpty());
    QStringList printed;
    // The owner is looked for as the whole text of an element, ">Uno<", so the same letters inside
    // another word do not count. The list follows the order of rendering.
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
    // Two records give one break: the second starts a new page, while a break before the first
    // would put an empty page in front.
    int breaks = 0;
    // The policy is a set of flags, so the bit is tested and not the whole value.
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
    // The content of the file to write. Empty writes no file, and "sqlite-empty" is a marker for a
    // real database without the Provasta table, not content.
    QTest::addColumn<QByteArray>("archiveBytes");
    QTest::addColumn<QStringList>("expected");
    // Each fragment in the last list must appear in the one message shown.
    QTest::newRow("template missing")
        << "Manca.rpt"
        << "{contatore}= 1"
        << "" << QByteArray() << QStringList{"Modello di stampa non trovato: Manca.rpt"};
    // The Italian message also carries the parser's reason in English.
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
    // The archive holds a single record, with counter 1, so 99 finds none. The message repeats the
    // formula and names the "Aggiorna" button.
    QTest::newRow("no record: written with Aggiorna")
        << "RelCol.rpt"
        << "{contatore}= 99"
        << "" << QByteArray() << QStringList{"Nessun record", "{contatore}= 99", "\"Aggiorna\""};
    QTest::newRow("archive missing")
        << "RelCol.rpt"
        << "{contatore}= 1"
        << "manca.mdb" << QByteArray() << QStringList{"manca.mdb", "non esiste"};
    // The message ends with SQLite's own words after the Italian explanation.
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
    // A single blank stands for no data file at all, because "" already means the test archive.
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
    // The section is opened with # and has no closing {{/Comune}}.
    writeFile(m_dir->filePath(QStringLiteral("sezione.rpt")), "<p>{{#Comune}}x</p>");
    // In UTF-8 the byte E0 must be followed by two continuation bytes; here a blank follows, so
    // the text is not valid. The blank also ends the \x escape in the C++ literal.
    writeFile(m_dir->filePath(QStringLiteral("latin1.rpt")), "<p>Citt\xe0 {{Comune}}</p>");
    // The rows that test the formula or the archive need a good template here, or they would stop
    // at the missing template before reaching their own error.
    QFile::copy(QStringLiteral(PROVASTA_SOURCE_DIR "/share/RelCol.rpt"),
                m_dir->filePath(QStringLiteral("RelCol.rpt")));
    // Three cases: "" keeps the test archive, " " clears the path, and a name points into the test
    // folder, where the file is made if the row asks for it.
    QString dataFile = m_archive;
    if (archive == QLatin1String(" ")) {
        dataFile.clear();
    } else if (!archive.isEmpty()) {
        dataFile = m_dir->filePath(archive);
        // A table of another name is created because SQLite writes nothing to a new file until
        // something is stored in it.
        if (archiveBytes == "sqlite-empty")
            TestArchive::withDatabase(dataFile, [](QSqlDatabase &db) {
                return QSqlQuery(db).exec(QStringLiteral("CREATE TABLE altro (x TEXT)"));
            });
        else if (!archiveBytes.isEmpty())
            writeFile(dataFile, archiveBytes);
    }
    ReportControl *c = control(report, formula);
    // The preview check below needs the window destination, since printing to a file leaves
    // preview() null even when it succeeds.
    c->setDestination(ReportControl::Destination::Window);
    c->setDataFile(dataFile);
    QVERIFY(!c->start().ok());
    // One message and no more, so a failure is neither silent nor reported twice.
    QCOMPARE(m_dialogs.messages.size(), 1);
    for (const QString &part : expected)
        QVERIFY2(m_dialogs.messages.first().contains(part), qPrintable(m_dialogs.messages.first()));
    QVERIFY(!c->preview());
    // SQLite by default creates a file that is missing when it opens it; asking for a print must
    // not leave an empty archive behind.
    if (archive == QLatin1String("manca.mdb"))
        QVERIFY(!QFile::exists(dataFile));
}

void TestReportControl::archiveIsNeverWritten()
{
    TestArchive::insert(m_archive, workedExample());
    const QByteArray before = TestFiles::sha256Of(m_archive);
    // The names are compared as well as the bytes, to catch side files such as a journal left next
    // to the archive. entryList sorts by name, so the two lists can be compared directly.
    const QStringList filesBefore = QDir(m_dir->path()).entryList(QDir::Files);
    ReportControl *c = control(QStringLiteral("RelCol.rpt"), SelectionFormula::forCounter(1));
    QVERIFY(c->start().ok());
    // The second print fails, as there is no counter 5, so the path that ends in an error is
    // covered too.
    QVERIFY(control(QStringLiteral("RelCol.rpt"), QStringLiteral("{contatore}= 5"))->start().ok() ==
            false);
    QCOMPARE(TestFiles::sha256Of(m_archive), before);
    QStringList filesAfter = QDir(m_dir->path()).entryList(QDir::Files);
    // The PDF of the first print is the one new file expected.
    filesAfter.removeAll(QStringLiteral("out.pdf"));
    QCOMPARE(filesAfter, filesBefore);
    // A database connection with "stampa" in its name must be gone after both prints, the one that
    // failed included.
    QVERIFY(!QSqlDatabase::connectionNames().join(' ').contains(QStringLiteral("stampa")));
}

void TestReportControl::templateInCurrentDirectoryComesFirst()
{
    TestArchive::insert(m_archive, workedExample());
    // RelCol.rpt is also in the share folder; the short one written here must be used.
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
    // The value looks like a template tag and must be printed as it is: text that has been put in
    // is not searched for tags again.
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
    // The plain text is read after Qt has parsed the HTML, so it equals the archive text just when
    // escaping was done once: without it <b> would vanish, done twice &lt; would show.
    QCOMPARE(c->document()->toPlainText(),
             QStringLiteral("<b>Rossi & C</b>|{{Proprietario}}|Dell'Acqua \"Srl\"|"
                            "<b>Rossi & C</b>|<b>Rossi & C</b>"));
    const QTextBlock block = c->document()->begin();
    // A <b> taken as markup would leave a bold fragment. The template has one paragraph, so the
    // first block holds the whole text.
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
        QCOMPARE(it.fragment().charFormat().fontWeight(), int(QFont::Normal));
}

void TestReportControl::previewIsItsOwnWindow()
{
    TestArchive::insert(m_archive, workedExample());
    auto *archiveWindow = new QWidget;
    // The control is a child of the window here and not of m_owner, so that deleting the window
    // takes it along.
    auto *c = new ReportControl(m_dialogs, archiveWindow);
    c->setWindowLeft(70);
    c->setWindowTop(50);
    c->setWindowWidth(850);
    c->setWindowHeight(700);
    c->setDestination(ReportControl::Destination::Window);
    c->setReportFileName(QStringLiteral("RelCol.rpt"));
    c->setSelectionFormula(SelectionFormula::forCounter(1));
    c->setDataFile(m_archive);
    // Printing is started through the action property in place of start(), so success is read from
    // the messages and the preview.
    c->setAction(ReportControl::actionStart);
    QCOMPARE(m_dialogs.messages, QStringList());
    QPointer<ReportPreview> preview = c->preview();
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    QVERIFY(preview->isWindow());
    // Having no parent is what lets the preview survive the deletion of the archive window below.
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
    // Delete on close is deferred to the event loop, which QTRY_VERIFY keeps running until the
    // pointer turns null.
    QTRY_VERIFY(!preview);
}

void TestReportControl::previewExportsPdf()
{
    TestArchive::insert(m_archive, workedExample());
    ReportControl *c = control(QStringLiteral("Nomina.rpt"), SelectionFormula::forCounter(1));
    c->setDestination(ReportControl::Destination::Window);
    QVERIFY(c->start().ok());
    // The name has a blank and an accented letter, so the path must reach the file system
    // unharmed.
    const QString pdf = m_dir->filePath(QStringLiteral("nomina è.pdf"));
    m_dialogs.saveAnswers.enqueue(pdf);
    c->preview()->exportPdf();
    QCOMPARE(m_dialogs.messages, QStringList());
    QCOMPARE(m_dialogs.saveCalls.size(), 1);
    // The suggestion is the template's name with the other ending: Nomina.rpt gives Nomina.pdf. A
    // folder may stand before it.
    QVERIFY(m_dialogs.saveCalls.first().suggestedName.endsWith(QStringLiteral("Nomina.pdf")));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A PDF begins with these five characters.
    QVERIFY(file.read(5) == "%PDF-");

    // Cancelling the dialog writes nothing and says nothing.
    c->preview()->exportPdf();
    // The one queued answer was used up by the first export, so the second one counts as
    // cancelled.
    QCOMPARE(m_dialogs.messages, QStringList());
}

void TestReportControl::pdfExportFailureIsReported()
{
    TestArchive::insert(m_archive, workedExample());
    ReportControl *c = control(QStringLiteral("RelCol.rpt"), SelectionFormula::forCounter(1));
    c->setDestination(ReportControl::Destination::Window);
    QVERIFY(c->start().ok());
    // Neither "manca" nor "cartella" exists, and the export is expected to say so and not to
    // create them.
    const QString pdf = m_dir->filePath(QStringLiteral("manca/cartella/relazione.pdf"));
    m_dialogs.saveAnswers.enqueue(pdf);
    c->preview()->exportPdf();
    QCOMPARE(m_dialogs.messages.size(), 1);
    QVERIFY(
        m_dialogs.messages.first().contains(QStringLiteral("Impossibile scrivere il file PDF")));
    QVERIFY(m_dialogs.messages.first().contains(pdf));
    // path() drops the file name, so the message must name the folder ending in "manca/cartella"
    // as well as the full path checked above.
    QVERIFY2(m_dialogs.messages.first().contains(
                 QStringLiteral("la cartella \"%1\" non esiste").arg(QFileInfo(pdf).path())),
             qPrintable(m_dialogs.messages.first()));
}

void TestReportControl::fileDestinationWritesPdf()
{
    TestArchive::insert(m_archive, workedExample());
    const QString pdf = m_dir->filePath(QStringLiteral("out.pdf"));
    // An older file is already in place; had it not been replaced, the first five bytes read below
    // would be "vecch".
    writeFile(pdf, "vecchio");
    ReportControl *c = control(QStringLiteral("docprel.rpt"), SelectionFormula::forCounter(1));
    QVERIFY(c->start().ok());
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    // Printing to a file opens no window.
    QVERIFY(!c->preview());
}

QTEST_MAIN(TestReportControl)
#include "tst_reportcontrol.moc"
