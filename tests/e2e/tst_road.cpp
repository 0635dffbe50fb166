// One job along its whole road through the real windows: the four input groups, the archive,
// saving, writing, printing, reset, reading back and the end of the program. Only the dialogs
// are scripted (the file chosen, the answers typed).
#include "Controls.h"
#include "ModalDriver.h"
#include "PositionFollows.h"
#include "RowLocale.h"
#include "ScriptedDialogs.h"
#include "app/MainWindow.h"
#include "archive/ArchiveWindow.h"
#include "core/StatoLavoro.h"
#include "print/ReportControl.h"
#include "storage/ArchiveFile.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <memory>

namespace {

// Key by key, as typed; accented letters arrive as the text of a key event.
void typeInto(QWidget *box, const QString &text)
{
    // The key code is 0, so the box has only the event's text to go by, and a letter such as ì
    // needs no keyboard layout. sendEvent returns after the event is handled, so an event on the
    // stack is enough.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
}

void type(QWidget *window, const QString &name, const QString &text)
{
    // The old content is selected and deleted first, so the typed text replaces it instead of
    // joining it.
    auto *box = control<QLineEdit>(window, name);
    box->selectAll();
    box->del();
    typeInto(box, text);
}

void press(QWidget *window, const QString &name)
{
    // When the button opens a modal window, this call does not return until that window closes.
    // That is why such presses are handed to ModalDriver::run as a function, with the work to do
    // inside the window as a second one.
    QTest::mouseClick(control(window, name), Qt::LeftButton);
}

QString box(QWidget *window, int n)
{
    return control<QLineEdit>(window, QStringLiteral("Text1(%1)").arg(n))->text();
}

QString padded(const QString &text, int width)
{
    // Fills with blanks up to the width; a longer text is left as it is, not cut.
    return text.leftJustified(width, QLatin1Char(' '));
}

// A decimal as a user types it under the current regional settings: "3,9" or "3.9".
QString regional(const char *whole, const char *fraction)
{
    // QLocale() is the default locale, so call this only after ROW_LOCALE has set the one of the
    // row.
    return QLatin1String(whole) + QLocale().decimalPoint() + QLatin1String(fraction);
}

// The exact bits of every real of the job: a value read back must be the value stored.
QStringList realBits(const Lavoro &l)
{
    QStringList out;
    // The lists are compared by position, so the order of the fields must stay the same for both
    // jobs, as it does with this one loop.
    for (double v :
         {l.tipsol, l.distpar, l.alfa, l.aa, l.bb, l.frecciateor, l.frecciamax, l.frecciafine})
        out << QString::number(std::bit_cast<quint64>(v), 16);
    return out;
}

} // namespace

class TestRoad : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void oneJobFromEntryToPrintAndBack_data();
    void oneJobFromEntryToPrintAndBack();

private:
    // These steps are not slots, otherwise Qt Test would run them as separate tests. They build on
    // one another through the members below and work only in the order that
    // oneJobFromEntryToPrintAndBack calls them.
    void startProgram();
    void enterGeometry();
    void enterLoads();
    void enterPersonalData();
    void enterReading();
    void openEmptyArchive();
    void saveAndWrite();
    void printTheReport();
    void resetAndReadBack();
    void closeTheProgram();
    void checkTheArchiveRow();

    // The four ticks follow the input groups: 0 geometry, 1 loads, 2 personal data, 3 reading.
    bool done(int k) const
    {
        return control<QCheckBox>(m_main, QStringLiteral("Check1(%1)").arg(k))->isChecked();
    }
    // Shows NUOVO for a job without an owner's name, and afterwards that name padded to 25 places.
    QString marker() const { return control<QLabel>(m_main, QStringLiteral("Label1(1)"))->text(); }

    QString m_startDir;
    // Held by pointer so that each row gets a new folder and cleanup can choose the moment it is
    // deleted.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_archive;
    // These three are owned by the test and deleted by hand in cleanup, because their order
    // matters.
    StatoLavoro *m_stato = nullptr;
    ScriptedDialogs *m_dialogs = nullptr;
    MainWindow *m_main = nullptr;
    // The counter as the archive window showed it when saving; the record found on reopening must
    // show the same text.
    QString m_counter;
    // A copy of the job taken before it is saved, against which the job read back is measured.
    Lavoro m_entered;
};

void TestRoad::initTestCase()
{
    // Kept because choosing an archive moves the current folder, and cleanup has to go back.
    m_startDir = QDir::currentPath();
}

// The program as the engineer starts it, with the templates beside a new, empty archive;
// choosing the archive makes that folder the current one.
void TestRoad::startProgram()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QDir share(QStringLiteral(PROVASTA_SOURCE_DIR "/share"));
    for (const QString &name : share.entryList({QStringLiteral("*.rpt")}))
        QVERIFY(QFile::copy(share.filePath(name), m_dir->filePath(name)));
    // The blank in the file name is part of the test: the path has to pass whole through the
    // window title, the job state and the database.
    m_archive = m_dir->filePath(QStringLiteral("lavori collaudo.mdb"));
    QVERIFY2(ArchiveFile::create(m_archive).ok(), "archive not created");
    m_stato = new StatoLavoro;
    m_dialogs = new ScriptedDialogs;
    m_main = new MainWindow(*m_stato, *m_dialogs);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
}

void TestRoad::cleanup()
{
    // The main window was built on references to the other two objects, so it goes first. Deleting
    // a null pointer does nothing, so this also works when startProgram stopped early.
    delete m_main;
    delete m_dialogs;
    delete m_stato;
    m_main = nullptr;
    m_dialogs = nullptr;
    m_stato = nullptr;
    // Leaves the temporary folder before it is removed, so the process does not keep a deleted
    // folder as its current one.
    QDir::setCurrent(m_startDir);
    m_dir.reset();
    // Only needed when a check in checkTheArchiveRow returned before its own removal; a connection
    // left behind would clash with the one opened for the next row.
    if (QSqlDatabase::contains(QStringLiteral("road")))
        QSqlDatabase::removeDatabase(QStringLiteral("road"));
}

void TestRoad::oneJobFromEntryToPrintAndBack_data()
{
    QTest::addColumn<QByteArray>("locale");
    for (const QByteArray &locale : RowLocale::all())
        QTest::newRow(locale.constData()) << locale;
}

void TestRoad::oneJobFromEntryToPrintAndBack()
{
    QFETCH(QByteArray, locale);
    ROW_LOCALE(locale);
    startProgram();
    // A failing QVERIFY returns only from startProgram, not from here, and m_main could still be
    // null in the steps that follow.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(marker(), QStringLiteral("NUOVO"));
    enterGeometry();
    enterLoads();
    enterPersonalData();
    enterReading();
    // Taken now, after the last input and before the reset clears the job; it must be a copy, not
    // a reference to the live job.
    m_entered = m_stato->lavoro();
    openEmptyArchive();
    saveAndWrite();
    printTheReport();
    resetAndReadBack();
    closeTheProgram();
    checkTheArchiveRow();
    // Checked last so that it covers the whole road: a message raised in any step makes the row
    // fail.
    QCOMPARE(m_dialogs->messages, QStringList());
}

void TestRoad::enterGeometry()
{
    const QString opened =
        ModalDriver::run([&] { press(m_main, QStringLiteral("CmdGeom")); },
                         [](QWidget *w) {
                             // One box opens with a value already in it and the other empty; only
                             // what differs from the offered values is typed.
                             QCOMPARE(box(w, 1), QStringLiteral("50"));
                             QCOMPARE(box(w, 0), QString());
                             type(w, QStringLiteral("Text1(0)"), "500");
                             // One decimal is typed in the regional way and the next with a comma
                             // in every locale. Both must give the right real, 0.5 and 12.5, even
                             // where the decimal sign is a point.
                             type(w, QStringLiteral("Text1(11)"), regional("0", "5"));
                             type(w, QStringLiteral("Text1(12)"), "12,5");
                             press(w, QStringLiteral("CmdFine"));
                         });
    QCOMPARE(opened, QStringLiteral("ProvastaAnagr| INTRODUZIONE  DEI   DATI   GEOMETRICI"));
    QVERIFY(done(0));
    QVERIFY(!done(1));
    // 36800 does not fit 16 bits, so this field is a qint32, unlike pp beside it.
    QCOMPARE(m_stato->lavoro().ij, qint32(36800));
    QCOMPARE(m_stato->lavoro().pp, qint16(292));
    QCOMPARE(m_stato->lavoro().tipsol, 0.5);
    QCOMPARE(m_stato->lavoro().distpar, 12.5);
}

void TestRoad::enterLoads()
{
    ModalDriver::run([&] { press(m_main, QStringLiteral("CmdCar")); },
                     [](QWidget *w) {
                         QCOMPARE(w->windowTitle(), QStringLiteral(" CARICHI  PER LA   PROVA"));
                         QCOMPARE(box(w, 0), QStringLiteral(" 292"));
                         QCOMPARE(box(w, 4), QStringLiteral("30"));
                         // Empty until cmdelab is pressed; that button fills the boxes and leaves
                         // the window open.
                         QCOMPARE(box(w, 5), QString());
                         press(w, QStringLiteral("cmdelab"));
                         QVERIFY(w->isVisible());
                         // The figures hang together: 438 is 1.5 times 292, 438 / 30 = 14.6
                         // appears as 15, and 2190 / 30 = 73.
                         QCOMPARE(box(w, 5), QStringLiteral(" 438"));
                         QCOMPARE(box(w, 6), QStringLiteral(" 2190"));
                         QCOMPARE(box(w, 7), QStringLiteral(" 15"));
                         QCOMPARE(box(w, 8), QStringLiteral(" 73"));
                         press(w, QStringLiteral("CmdFine"));
                     });
    QVERIFY(done(1));
    QCOMPARE(m_stato->lavoro().frecciateor, 4.06);
}

void TestRoad::enterPersonalData()
{
    ModalDriver::run([&] { press(m_main, QStringLiteral("CmdAnagr")); },
                     [](QWidget *w) {
                         QCOMPARE(w->windowTitle(), QStringLiteral("DATI    ANAGRAFICI"));
                         type(w, QStringLiteral("Text1(0)"), QStringLiteral("Rossi Mario"));
                         type(w, QStringLiteral("Text1(4)"), QStringLiteral("Via Garibaldi 7"));
                         type(w, QStringLiteral("Text1(5)"), QStringLiteral("Forlì"));
                         type(w, QStringLiteral("Text1(13)"), QStringLiteral("Ing. Luca Neri"));
                         // The description is a multi-line box, not a QLineEdit, so type() cannot
                         // be used; it gets its keys directly.
                         auto *description = control<QPlainTextEdit>(w, QStringLiteral("txtdes"));
                         typeInto(description, QStringLiteral("Solaio del primo piano"));
                         press(w, QStringLiteral("CmdFine"));
                     });
    QVERIFY(done(2));
    QCOMPARE(marker(), padded(QStringLiteral("Rossi Mario"), 25));
}

void TestRoad::enterReading()
{
    QString verdict;
    ModalDriver::run([&] { press(m_main, QStringLiteral("CmdFrec")); },
                     [&verdict](QWidget *w) {
                         QCOMPARE(w->windowTitle(), QStringLiteral(" LETTURA  E  VERIFICA"));
                         // The window shows the figure with the regional decimal sign, whereas the
                         // archive fields checked later hold a comma in every locale.
                         QCOMPARE(box(w, 0), regional("4", "06"));
                         type(w, QStringLiteral("Text1(1)"), QStringLiteral("12/03/2003"));
                         type(w, QStringLiteral("Text1(2)"), regional("3", "9"));
                         type(w, QStringLiteral("Text1(3)"), QStringLiteral("0,4"));
                         type(w, QStringLiteral("Text1(5)"), QStringLiteral("20/03/2003"));
                         auto *line = control<QLabel>(w, QStringLiteral("Label1(4)"));
                         press(w, QStringLiteral("CmdFine"));
                         // Read here, right after the press, while the window is still at hand;
                         // the text is carried out through the captured variable.
                         verdict = line->text();
                     });
    QCOMPARE(verdict, QStringLiteral("PROVA VALIDA"));
    QVERIFY(done(3));
    QCOMPARE(m_stato->lavoro().frecciateor, 4.06);
    QCOMPARE(m_stato->lavoro().frecciamax, 3.9);
    QCOMPARE(m_stato->lavoro().frecciafine, 0.4);
}

void TestRoad::openEmptyArchive()
{
    // The answer has to be waiting before the press, because the file is asked for during the
    // click.
    m_dialogs->fileAnswers.enqueue(m_archive);
    const QString opened = ModalDriver::run(
        [&] { press(m_main, QStringLiteral("cmdarchivio")); },
        [this](QWidget *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Programma <Provasta> - Archivio") +
                                           m_archive + QStringLiteral("  -   Vendil"));
            auto *archive = qobject_cast<ArchiveWindow *>(w);
            QCOMPARE(archive->recordCaption(), QStringLiteral("Record: 0"));
            press(w, QStringLiteral("cmdClose"));
        });
    QVERIFY(opened.startsWith(QStringLiteral("frmarchprovasta|")));
    // No record on show: "&Chiudi" unloaded it.
    QCOMPARE(m_main->loadedArchiveWindow(), nullptr);
    // currentPath gives the folder with links resolved, while the temporary path may contain one,
    // so the expected side is resolved too.
    QCOMPARE(QDir::currentPath(), QDir(m_dir->path()).canonicalPath());
}

void TestRoad::saveAndWrite()
{
    ModalDriver::run([&] { press(m_main, QStringLiteral("CmdSalva")); },
                     [this](QWidget *w) {
                         auto *archive = qobject_cast<ArchiveWindow *>(w);
                         QVERIFY(archive);
                         // The text is kept untrimmed for the comparison on reopening; only the
                         // check of its value trims it.
                         m_counter = archive->fieldText(53);
                         QCOMPARE(m_counter.trimmed(), QStringLiteral("1"));
                         QCOMPARE(archive->fieldText(14), QStringLiteral(" 500"));
                         // The fields are written in fixed forms that do not follow the locale:
                         // this one has a comma and the next a point, both with the sign column in
                         // front. Other places read these texts back, so their form matters as
                         // much as their value.
                         QCOMPARE(archive->fieldText(22), QStringLiteral(" ,5"));
                         QCOMPARE(archive->fieldText(23), QStringLiteral(" 12.5"));
                         QCOMPARE(archive->fieldText(40), QStringLiteral(" 4,06"));
                         press(w, QStringLiteral("cmdUpdate"));
                         // The new record's position is counted in the background.
                         QVERIFY(archivetest::positionFollows(*archive->binding()));
                         QCOMPARE(archive->recordCaption(), QStringLiteral("Record: 1"));
                         press(w, QStringLiteral("cmdClose"));
                     });
    // With a record on show, cmdClose only hides the window, in contrast to the empty archive
    // above. Printing depends on this, since the report control belongs to that window.
    QVERIFY(m_main->loadedArchiveWindow());
    QVERIFY(m_main->loadedArchiveWindow()->isHidden());
    // Saving never changes the job.
    QCOMPARE(m_stato->lavoro().luce, qint16(500));
}

void TestRoad::printTheReport()
{
    press(m_main, QStringLiteral("CmdStampa"));
    QCOMPARE(m_dialogs->inputCalls.size(), 1);
    QCOMPARE(m_dialogs->inputCalls[0].title, QStringLiteral("SCELTA DI STAMPA"));
    QCOMPARE(m_dialogs->inputCalls[0].defaultAnswer, QStringLiteral("3"));
    ArchiveWindow *archive = m_main->loadedArchiveWindow();
    QVERIFY(archive);
    // The control is looked up as a child of the hidden archive window, so a save must come before
    // this step.
    auto *report = archive->findChild<ReportControl *>(QStringLiteral("CrystalReport1"));
    QVERIFY(report);
    QCOMPARE(report->reportFileName(), QStringLiteral("RelCol.rpt"));
    // Limits the report to the record just saved, whose counter is 1.
    QCOMPARE(report->selectionFormula(), QStringLiteral("{contatore}= 1"));
    QCOMPARE(report->renderedHtml().size(), 1);
    const QString html = report->renderedHtml().first();
    QVERIFY(html.contains(QStringLiteral("Rossi Mario")));
    QVERIFY(html.contains(QStringLiteral("Forlì")));
    QVERIFY(html.contains(QStringLiteral("PROVA VALIDA")));
    QVERIFY(html.contains(QStringLiteral("4,06")));
    // The preview is a window of its own and would otherwise stay open through the reset and the
    // closing of the program.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("ReportPreview"))
            w->close();
}

void TestRoad::resetAndReadBack()
{
    press(m_main, QStringLiteral("CmdAzzera"));
    QCOMPARE(marker(), QStringLiteral("NUOVO"));
    for (int k = 0; k < 4; ++k)
        QVERIFY(!done(k));
    // The reset clears the job and its ticks, but not the chosen archive.
    QCOMPARE(m_stato->archivioScelto(), m_archive);

    // The button asks for the file again even though an archive is already chosen, so a second
    // answer is needed.
    m_dialogs->fileAnswers.enqueue(m_archive);
    ModalDriver::run([&] { press(m_main, QStringLiteral("cmdarchivio")); },
                     [this](QWidget *w) {
                         auto *archive = qobject_cast<ArchiveWindow *>(w);
                         QCOMPARE(archive->fieldText(53), m_counter);
                         // Reading the record into the job does not close the window, hence the
                         // separate press of cmdClose.
                         press(w, QStringLiteral("cmdleggi"));
                         QVERIFY(w->isVisible());
                         press(w, QStringLiteral("cmdClose"));
                     });
    for (int k = 0; k < 4; ++k)
        QVERIFY(done(k));
    QCOMPARE(marker(), padded(QStringLiteral("Rossi Mario"), 25));
    const Lavoro &l = m_stato->lavoro();
    QCOMPARE(l.luce, qint16(500));
    QCOMPARE(l.nummatot, qint16(73));
    QCOMPARE(l.frecciateor, 4.06);
    // 218.96875 is 218 + 31/32, exact in binary, so a plain comparison is enough for it.
    QCOMPARE(l.bb, 218.96875);
    QCOMPARE(l.Comune.value(), padded(QStringLiteral("Forlì"), 25));
    QCOMPARE(l.Anno.value().trimmed(), QStringLiteral("duemilatre"));
    QCOMPARE(l.Mese.value().trimmed(), QStringLiteral("marzo"));
    QCOMPARE(l.Giorno.value().trimmed(), QStringLiteral("dodici"));
    // Everything typed and computed comes back to the last bit. Only the date in words is new;
    // the self weight pp is not archived; nomefile and DATA, empty since the start, come back
    // as the blanks of their width.
    QCOMPARE(realBits(l), realBits(m_entered));
    // The fields that may differ are overwritten with the entered ones, so the last comparison
    // still covers all the rest, including fields added to the job's equality later.
    Lavoro back = l;
    back.Anno = m_entered.Anno;
    back.Mese = m_entered.Mese;
    back.Giorno = m_entered.Giorno;
    back.pp = m_entered.pp;
    back.nomefile = m_entered.nomefile;
    back.DATA = m_entered.DATA;
    QVERIFY(back == m_entered);
}

void TestRoad::closeTheProgram()
{
    bool ended = false;
    // The flag is read straight after the press, so the signal has to come during the click
    // itself.
    connect(m_main, &MainWindow::programEnding, this, [&ended] { ended = true; });
    press(m_main, QStringLiteral("cmdchiudi"));
    QVERIFY(ended);
    QCOMPARE(m_main->loadedArchiveWindow(), nullptr);
    // Closing clears the job as well: the span is 0 again, no longer 500.
    QCOMPARE(m_stato->lavoro().luce, qint16(0));
}

void TestRoad::checkTheArchiveRow()
{
    // A connection of its own under its own name, so the row is read from the file and not through
    // the program's windows.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("road"));
    db.setDatabaseName(m_archive);
    QVERIFY(db.open());
    {
        // Query and record live in an inner block because they must be gone before the connection
        // is removed below.
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT * FROM Provasta")));
        QVERIFY(q.next());
        const QSqlRecord r = q.record();
        // The table holds figures as text, so blanks, commas and padding count. The same texts are
        // expected in every locale, which keeps an archive readable when the regional settings
        // change.
        const QList<QPair<QString, QString>> expected = {
            {"contatore", "1"},
            {"Proprietario", padded("Rossi Mario", 25)},
            {"Comune", padded("Forlì", 25)},
            {"collaudatore", padded("Ing. Luca Neri", 25)},
            {"luce", " 500"},
            {"inter", " 50"},
            {"vinc", "S"},
            {"modelas", " 200000"},
            {"tipsol", " ,5"},
            {"distpar", " 12.5"},
            {"solIT", "T"},
            {"avanz", "C"},
            {"ppc", " 100"},
            {"ppn", " 80"},
            {"ppm", " 112"},
            {"pperm1", " 120"},
            {"carprovamq", " 438"},
            {"carprovafascia", " 2190"},
            {"pesomatcar", " 30"},
            {"nummatmq", " 15"},
            {"nummatot", " 73"},
            {"datainizio", "12/03/2003"},
            {"frecciateor", " 4,06"},
            {"frecciamax", " 3,9"},
            {"frecciafine", " ,4"},
            {"datacertif", "20/03/2003"},
            {"ij", " 36800"},
            {"alfa", " ,5625"},
            {"aa", " 235"},
            {"bb", " 218,96875"},
            {"Descrizione", padded("Solaio del primo piano", 500)},
        };
        for (const auto &[column, text] : expected)
            QCOMPARE(r.value(column).toString(), text);
        // Fields left blank may be stored as null or as empty text; toString gives an empty string
        // for both.
        for (const char *empty : {"DataNomina", "Provincia"})
            QVERIFY(r.value(QString::fromLatin1(empty)).toString().isEmpty());
        // One save must leave exactly one row.
        QVERIFY(!q.next());
    }
    db.close();
    // Drops the last handle on the connection; removeDatabase warns about a connection still in
    // use while one exists.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("road"));
}

// The windows are widgets, so this test needs a full QApplication, unlike the number tests, which
// run without a user interface.
QTEST_MAIN(TestRoad)
#include "tst_road.moc"
