/*
 * Presses the print button of a real main window and checks the question asked, the template and
 * formula handed to the report control, and the preview that opens. The dialogs are scripted: a
 * test queues the answers before the press, then reads the recorded calls and messages.
 * makeArchive writes a file and sets it as the chosen one in the shared state, from which the
 * archive window gets its file. Every test starts with a new folder, state and main window, and
 * cleanup removes the previews that are still open.
 */
#include "ScriptedDialogs.h"
#include "TestArchive.h"
#include "app/MainWindow.h"
#include "archive/ArchiveWindow.h"
#include "core/StatoLavoro.h"
#include "print/PrintCommand.h"
#include "print/ReportControl.h"
#include "print/ReportPreview.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <limits>
#include <memory>

using TestArchive::withOwner;
using TestArchive::workedExample;

// "SCEGLI" on the main window, with a real archive window on a real archive file.
class TestPrintCommand : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void documentChoiceIsAsked();
    void formulaCarriesTheRecordsCounter_data();
    void formulaCarriesTheRecordsCounter();
    void answerChoosesTheDocument_data();
    void answerChoosesTheDocument();
    void otherAnswersDoNothing_data();
    void otherAnswersDoNothing();
    void noSelection_data();
    void noSelection();
    void recordNotYetWrittenIsExplained();
    void missingTemplateIsReported();
    void controlBelongsToTheArchiveWindow();
    void previewOutlivesArchiveWindowAndClosesWithProgram();

private:
    void press();
    ReportControl *control() const;
    QString makeArchive(const QList<qint64> &counters);

    std::unique_ptr<QTemporaryDir> m_dir;
    ScriptedDialogs m_dialogs;
    std::unique_ptr<StatoLavoro> m_stato;
    // Built on the state and the dialogs, which tests go on changing after it exists, so both must
    // outlive it.
    std::unique_ptr<MainWindow> m_main;
    QString m_startDir;
    // Numbers the archive files within a test, so that a second makeArchive does not meet the
    // first one's file: lavori1.mdb, then lavori2.mdb.
    int m_archives = 0;
};

void TestPrintCommand::init()
{
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    m_startDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QStringLiteral(PROVASTA_SOURCE_DIR "/share")));
    m_dir = std::make_unique<QTemporaryDir>();
    // Assigning a new value empties the queues and records left by the test before, while the
    // object stays at the same address.
    m_dialogs = ScriptedDialogs();
    m_archives = 0;
    m_stato = std::make_unique<StatoLavoro>();
    m_main = std::make_unique<MainWindow>(*m_stato, m_dialogs);
}

void TestPrintCommand::cleanup()
{
    // The previews have no parent to delete them. They are held by QPointer, which turns null if
    // one goes together with another, and deleting null does nothing.
    QList<QPointer<ReportPreview>> previews;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *preview = qobject_cast<ReportPreview *>(w))
            previews << preview;
    qDeleteAll(previews);
    // The main window goes before the state it was built on.
    m_main.reset();
    m_stato.reset();
    QDir::setCurrent(m_startDir);
    // The default locale belongs to the whole process, as does the current directory, so both are
    // put back.
    QLocale::setDefault(QLocale::c());
}

// An archive whose records carry these counters, owners "Record 1", "Record 2", ...
QString TestPrintCommand::makeArchive(const QList<qint64> &counters)
{
    const QString file = m_dir->filePath(QStringLiteral("lavori%1.mdb").arg(++m_archives));
    if (!TestArchive::create(file))
        return {};
    for (qsizetype i = 0; i < counters.size(); ++i) {
        // The owner's number is the position in the file, not the counter: with counters 3, 8, 12
        // the record of counter 12 belongs to "Record 3".
        ArchiveRecord r = withOwner(workedExample(), QStringLiteral("Record %1").arg(i + 1));
        r.insert(QStringLiteral("contatore"), QString::number(counters[i]));
        TestArchive::insert(file, r);
    }
    // From here on the file is the one the archive window opens when it is next loaded.
    m_stato->setArchivioScelto(file);
    return file;
}

void TestPrintCommand::press()
{
    // click() runs the directly connected slots before it returns, so the answers have to be
    // queued beforehand and the results can be checked straight after. The button is found by its
    // object name.
    m_main->findChild<QPushButton *>(QStringLiteral("CmdStampa"))->click();
}

// Null while no archive window is loaded or while that window has no control yet, so !control()
// shows that printing did not get past the question. loadedArchiveWindow can give null, while the
// tests call archiveWindow when they need the window before the first press.
ReportControl *TestPrintCommand::control() const
{
    ArchiveWindow *archive = m_main->loadedArchiveWindow();
    return archive ? archive->findChild<ReportControl *>(QStringLiteral("CrystalReport1"))
                   : nullptr;
}

void TestPrintCommand::documentChoiceIsAsked()
{
    makeArchive({1});
    // A null string is what the scripted dialog hands back for Cancel.
    m_dialogs.inputAnswers.enqueue(QString());
    press();
    QCOMPARE(m_dialogs.inputCalls.size(), 1);
    const ScriptedDialogs::InputBoxCall &call = m_dialogs.inputCalls.first();
    QCOMPARE(call.title, QStringLiteral("SCELTA DI STAMPA"));
    QCOMPARE(call.defaultAnswer, QStringLiteral("3"));
    QCOMPARE(call.prompt, QStringLiteral("1-  STAMPA DOCUMENTAZIONE PRELIMINARE\n"
                                         "2-  STAMPA DATI TECNICI DEL COLLAUDO\n"
                                         "3-  RELAZIONE DI COLLAUDO\n"
                                         "4-  NOMINA del COLLAUDATORE e ACCETTAZIONE\n"));
    // Cancel: nothing printed, nothing said, the archive window stays as it was.
    QCOMPARE(m_dialogs.messages, QStringList());
    QVERIFY(!control());
    QVERIFY(m_main->loadedArchiveWindow());
}

void TestPrintCommand::formulaCarriesTheRecordsCounter_data()
{
    QTest::addColumn<QList<qint64>>("counters");
    QTest::addColumn<int>("moves");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("owner");
    // Each row gives the counters in file order, how many records to move on from the first, and
    // the formula and owner expected there.
    QTest::newRow("third record, counter 12") << QList<qint64>{3, 8, 12} << 2 << "{contatore}= 12"
                                              << "Record 3";
    QTest::newRow("counter 7") << QList<qint64>{7} << 0 << "{contatore}= 7"
                               << "Record 1";
    // -25536 is 40000 - 65536, what 40000 becomes in signed 16 bits. Its record is in the same
    // file, so a counter cut short would print "Record 1".
    QTest::newRow("counter above 32767")
        << QList<qint64>{-25536, 40000} << 1 << "{contatore}= 40000"
        << "Record 2";
    // 2^40 read in 32 bits was 0, and the user was told to press "Aggiorna".
    QTest::newRow("counter 2^40") << QList<qint64>{5, 1099511627776} << 1
                                  << "{contatore}= 1099511627776"
                                  << "Record 2";
    // As a double this counter would round up to 2^63, one more than the value expected in the
    // formula.
    QTest::newRow("largest counter") << QList<qint64>{1, std::numeric_limits<qint64>::max()} << 1
                                     << "{contatore}= 9223372036854775807"
                                     << "Record 2";
}

void TestPrintCommand::formulaCarriesTheRecordsCounter()
{
    QFETCH(QList<qint64>, counters);
    QFETCH(int, moves);
    QFETCH(QString, owner);
    makeArchive(counters);
    ArchiveWindow *archive = m_main->archiveWindow();
    for (int i = 0; i < moves; ++i)
        QVERIFY(archive->binding()->moveNext());
    m_dialogs.inputAnswers.enqueue(QStringLiteral("2"));
    press();
    QCOMPARE(m_dialogs.messages, QStringList());
    ReportControl *c = control();
    QVERIFY(c);
    QTEST(c->selectionFormula(), "formula");
    QCOMPARE(c->reportFileName(), QStringLiteral("daticol.rpt"));
    // One HTML text is rendered for each record selected.
    QCOMPARE(c->renderedHtml().size(), 1);
    const QString text = c->preview()->document().toPlainText();
    QVERIFY(text.contains(QStringLiteral("DATI TECNICI DI COLLAUDO")));
    QVERIFY(text.contains(owner));
    // The names are searched as plain text, and "Record 1" would also be found in "Record 10", so
    // the lists of counters must stay below ten entries.
    for (int i = 1; i <= counters.size(); ++i)
        if (QStringLiteral("Record %1").arg(i) != owner)
            QVERIFY(!text.contains(QStringLiteral("Record %1").arg(i)));
    // Printing leaves the archive window loaded on its record.
    QVERIFY(m_main->loadedArchiveWindow() == archive);
    // The caption counts from 1, so two moves from the first record show "Record: 3".
    QCOMPARE(archive->recordCaption(), QStringLiteral("Record: %1").arg(moves + 1));
}

void TestPrintCommand::answerChoosesTheDocument_data()
{
    QTest::addColumn<QStringList>("answers"); // empty: Enter on the default
    QTest::addColumn<QString>("report");
    QTest::addColumn<QString>("title");
    QTest::newRow("Enter") << QStringList{} << "RelCol.rpt"
                           << "RELAZIONE DI COLLAUDO";
    QTest::newRow("1") << QStringList{"1"} << "docprel.rpt"
                       << "MODULO PER INDAGINE PRELIMINARE";
    QTest::newRow("4") << QStringList{"4"} << "Nomina.rpt"
                       << "LETTERA DI INCARICO E ACCETTAZIONE";
}

void TestPrintCommand::answerChoosesTheDocument()
{
    QFETCH(QStringList, answers);
    QFETCH(QString, report);
    QFETCH(QString, title);
    makeArchive({5});
    // With nothing queued the dialog returns its default answer, "3", which is the choice for
    // RelCol.rpt.
    for (const QString &a : answers)
        m_dialogs.inputAnswers.enqueue(a);
    press();
    QCOMPARE(m_dialogs.messages, QStringList());
    ReportControl *c = control();
    QVERIFY(c && c->preview());
    QCOMPARE(c->reportFileName(), report);
    QCOMPARE(c->selectionFormula(), QStringLiteral("{contatore}= 5"));
    QCOMPARE(c->dataFile(), m_main->loadedArchiveWindow()->databaseName());
    QCOMPARE(c->destination(), ReportControl::Destination::Window);
    // Left, top, width and height, in that order.
    QCOMPARE(c->preview()->geometry(), QRect(70, 50, 850, 700));
    QVERIFY(c->preview()->document().toPlainText().contains(title));
}

void TestPrintCommand::otherAnswersDoNothing_data()
{
    QTest::addColumn<QString>("answer");
    // Empty but not null, unlike the answer for Cancel in documentChoiceIsAsked; it must do
    // nothing either.
    QTest::newRow("empty") << "";
    QTest::newRow("5") << "5";
    QTest::newRow("uno") << "uno";
    // The answer is compared as it stands: blanks are not trimmed, and "1." is not read as the
    // number 1.
    QTest::newRow("blank before") << " 1";
    QTest::newRow("blank after") << "1 ";
    QTest::newRow("full stop") << "1.";
    QTest::newRow("0") << "0";
}

void TestPrintCommand::otherAnswersDoNothing()
{
    QFETCH(QString, answer);
    makeArchive({1});
    m_dialogs.inputAnswers.enqueue(answer);
    press();
    QCOMPARE(m_dialogs.inputCalls.size(), 1);
    QCOMPARE(m_dialogs.messages, QStringList());
    QVERIFY(!control());
    QVERIFY(m_main->loadedArchiveWindow());
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<ReportPreview *>(w));
}

void TestPrintCommand::noSelection_data()
{
    QTest::addColumn<bool>("archiveChosen");
    // Two ways to have no record: no file chosen yet, and a file whose table is empty.
    QTest::newRow("before any archive") << false;
    QTest::newRow("empty table") << true;
}

void TestPrintCommand::noSelection()
{
    QFETCH(bool, archiveChosen);
    if (archiveChosen)
        QVERIFY(!makeArchive({}).isEmpty());
    press();
    QVERIFY(!m_dialogs.messages.isEmpty());
    // Just the last message is fixed here, since loading the archive window may have said
    // something before it.
    QCOMPARE(m_dialogs.messages.last(), QStringLiteral("MANCA SELEZIONE\nDALL'ARCHIVIO"));
    QCOMPARE(m_dialogs.inputCalls.size(), 0);
    QVERIFY(!m_main->loadedArchiveWindow());
    QVERIFY(!m_dialogs.pointers.isEmpty());
    // The mouse pointer must be back to the arrow even though the print was given up.
    QCOMPARE(m_dialogs.pointers.last(), Dialogs::Pointer::Arrow);

    // The window was unloaded: the next print loads it again on the file chosen by then.
    const QString file = makeArchive({9});
    // Cleared so that the check after the second press sees the messages of that press alone.
    m_dialogs.messages.clear();
    m_dialogs.inputAnswers.enqueue(QStringLiteral("3"));
    press();
    QCOMPARE(m_dialogs.messages, QStringList());
    QCOMPARE(m_main->loadedArchiveWindow()->databaseName(), file);
    QCOMPARE(control()->selectionFormula(), QStringLiteral("{contatore}= 9"));
}

void TestPrintCommand::recordNotYetWrittenIsExplained()
{
    makeArchive({1});
    ArchiveWindow *archive = m_main->archiveWindow();
    // A job just saved: its record is on show with its counter but not yet in the file.
    QVERIFY(archive->addRecord());
    // Field 53 shows the counter of the new record; it is trimmed because the message is searched
    // for it right after "{contatore}= ".
    const QString counter = archive->fieldText(53).trimmed();
    QVERIFY(!counter.isEmpty());
    m_dialogs.inputAnswers.enqueue(QStringLiteral("3"));
    press();
    QCOMPARE(m_dialogs.messages.size(), 1);
    QVERIFY(m_dialogs.messages.first().contains(QStringLiteral("{contatore}= ") + counter));
    QVERIFY(m_dialogs.messages.first().contains(QStringLiteral("\"Aggiorna\"")));
    // The control exists by now, since the record had a counter to select by, but its start found
    // nothing in the file and opened no preview.
    QVERIFY(!control()->preview());
}

void TestPrintCommand::missingTemplateIsReported()
{
    makeArchive({1});
    // The test folder holds no templates, so leaving the share folder makes the search for
    // docprel.rpt fail.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_dialogs.inputAnswers.enqueue(QStringLiteral("1"));
    press();
    QCOMPARE(m_dialogs.messages.size(), 1);
    QVERIFY2(m_dialogs.messages.first().startsWith(
                 QStringLiteral("Modello di stampa non trovato: docprel.rpt")),
             qPrintable(m_dialogs.messages.first()));
    QVERIFY(!control()->preview());
    QVERIFY(m_main->loadedArchiveWindow());
}

void TestPrintCommand::controlBelongsToTheArchiveWindow()
{
    makeArchive({1});
    m_dialogs.inputAnswers.enqueue(QStringLiteral("1"));
    press();
    m_dialogs.inputAnswers.enqueue(QStringLiteral("2"));
    press();
    ArchiveWindow *archive = m_main->loadedArchiveWindow();
    // The second print uses the same control again, with the new template set on it; the first
    // preview stays open beside the second.
    QCOMPARE(archive->findChildren<ReportControl *>().size(), 1);
    QCOMPARE(control()->reportFileName(), QStringLiteral("daticol.rpt"));
    int previews = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        previews += qobject_cast<ReportPreview *>(w) && w->isVisible();
    QCOMPARE(previews, 2);
}

void TestPrintCommand::previewOutlivesArchiveWindowAndClosesWithProgram()
{
    makeArchive({1});
    m_dialogs.inputAnswers.enqueue(QStringLiteral("3"));
    press();
    // A QPointer turns null when its object is deleted, which is how the two lifetimes are told
    // apart below.
    QPointer<ReportPreview> preview = control()->preview();
    QPointer<ReportControl> reportControl = control();
    QVERIFY(preview && preview->isVisible());
    QVERIFY(m_main->unloadArchiveWindow());
    // QTRY_VERIFY keeps the event loop running, so a deletion that is put off until then is seen
    // as well.
    QTRY_VERIFY(!reportControl);
    QVERIFY(preview && preview->isVisible());
    // The signal is emitted by hand, which tests the closing of the preview without ending the
    // test program.
    emit m_main->programEnding();
    QTRY_VERIFY(!preview);
}

QTEST_MAIN(TestPrintCommand)
#include "tst_printcommand.moc"
