/*
 * Works an ArchiveWindow through its buttons, boxes and navigation bar, then checks what it shows,
 * which messages ScriptedDialogs has collected and what a separate Peek finds in the archive. The
 * servers are started once; before each row init renews the state, the dialogs and the folder, and
 * tells from the row's name where archives go. A test creates its archive, makes it the chosen one
 * and only then builds the window, since the constructor opens what is chosen at that moment. The
 * last test goes through MainWindow, which keeps a hidden archive window for later.
 */
#include "ArchiveTestFiles.h"
#include "PositionFollows.h"
#include "ScriptedDialogs.h"
#include "ServerArchives.h"
#include "app/MainWindow.h"
#include "archive/ArchiveWindow.h"
#include "core/StatoLavoro.h"
#include "ui/Twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using archivetest::Peek;
using archivetest::record;

// Tests whose _data slot calls backendRows, and deleteThenNext, run against each backend with the
// same expectations. The others are about the window itself or use a local file.
class TestArchiveWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void emptyTable_data() { archivetest::backendRows(); }
    void emptyTable();
    void threeRecords_data() { archivetest::backendRows(); }
    void threeRecords();
    void editProvinciaThenUpdate_data() { archivetest::backendRows(); }
    void editProvinciaThenUpdate();
    void updateWithNoRecord_data() { archivetest::backendRows(); }
    void updateWithNoRecord();
    void addUpdateReopen_data() { archivetest::backendRows(); }
    void addUpdateReopen();
    void deleteThenNext_data();
    void deleteThenNext();
    void deleteWithNoRecord_data() { archivetest::backendRows(); }
    void deleteWithNoRecord();
    void refreshRereadsTheFile_data() { archivetest::backendRows(); }
    void refreshRereadsTheFile();
    void refreshOpensAFileThatFailedAtLoad_data();
    void refreshOpensAFileThatFailedAtLoad();
    void windowCaption_data();
    void windowCaption();
    void tooltipsAndCaptions_data();
    void tooltipsAndCaptions();
    void buttons_data();
    void buttons();
    void layoutInTwips_data();
    void layoutInTwips();
    void blinkLabelFollowsTheTimer();
    void surfaceClickTogglesGrid();
    void clickOnAControlLeavesGrid_data();
    void clickOnAControlLeavesGrid();
    void typingLimits_data();
    void typingLimits();
    void longerTextFromFileShownWhole_data() { archivetest::backendRows(); }
    void longerTextFromFileShownWhole();
    void counterBoxNeverWritten_data() { archivetest::backendRows(); }
    void counterBoxNeverWritten();
    void closeHidesOrUnloads();
    void frameCloseUnloadsAndWrites_data() { archivetest::backendRows(); }
    void frameCloseUnloadsAndWrites();
    void goingWithoutUnloadWritesNothing_data() { archivetest::backendRows(); }
    void goingWithoutUnloadWritesNothing();
    void ownConnectionPerWindow();
    void helpButtonCallsHelp();
    void hiddenWindowKeepsOnlyItsOwnFile_data() { archivetest::backendRows(); }
    void hiddenWindowKeepsOnlyItsOwnFile();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Where a new archive of the row goes: a file, or, in a row whose name ends in "server", a
    // new database on the test's server.
    QString place(const QString &name);
    QString threeRecordArchive();
    // Finds a button by its object name. The result is null if no button has that name, and the
    // callers use it without checking.
    QPushButton *button(ArchiveWindow &w, const char *name)
    {
        return w.findChild<QPushButton *>(QString::fromLatin1(name));
    }
    // The boxes are named by number, as in "txtFields(60)". A number without a box gives null,
    // which tooltipsAndCaptions relies on for 54.
    QLineEdit *box(ArchiveWindow &w, int i)
    {
        return w.findChild<QLineEdit *>(QStringLiteral("txtFields(%1)").arg(i));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    // Deleted and made anew by init. The windows that refer to it are local to a test, so they are
    // gone before the next init.
    StatoLavoro *m_stato = nullptr;
    ScriptedDialogs m_dialogs;
    archivetest::ServerArchives m_servers;
    // Set by init from the row's name and read by place.
    bool m_onServer = false;
};

void TestArchiveWindow::initTestCase()
{
    // start returns an error text, empty on success. Qt Test runs none of the tests when
    // initTestCase fails.
    QCOMPARE(m_servers.start(), QString());
}

// The returned text is used both to create the archive and as the chosen archive, so the tests
// need not know whether it names a file or a database.
QString TestArchiveWindow::place(const QString &name)
{
    return m_servers.place(QDir(m_dir->path()), name, m_onServer);
}

void TestArchiveWindow::init()
{
    delete m_stato;
    m_stato = new StatoLavoro;
    // A fresh object drops the messages, pointers and queued answers of the test before, so the
    // counts start at zero.
    m_dialogs = ScriptedDialogs();
    m_dir = std::make_unique<QTemporaryDir>();
    // A test without rows has no tag, which gives an empty array here and so a local file.
    m_onServer = QByteArray(QTest::currentDataTag()).endsWith("server");
}

// Creates an archive with the owners Primo, Secondo and Terzo under the counters 1, 2 and 3, and
// makes it the chosen one. A window built after this call opens it on Primo.
QString TestArchiveWindow::threeRecordArchive()
{
    const QString file = archivetest::makeThreeRecords(place(QStringLiteral("tre")));
    m_stato->setArchivioScelto(file);
    return file;
}

void TestArchiveWindow::emptyTable()
{
    const QString file = place(QStringLiteral("vuoto"));
    QVERIFY(archivetest::makeArchive(file).isEmpty());
    m_stato->setArchivioScelto(file);
    ArchiveWindow w(*m_stato, m_dialogs, {});
    // The archive is open but has no records, so the caption shows 0 and does not stay empty as it
    // does after a failed opening.
    QCOMPARE(w.recordCaption(), QStringLiteral("Record: 0"));
    // The range includes 54, which has no box in the window; fieldText must give an empty text for
    // it as well.
    for (int i = 0; i <= 60; ++i)
        QCOMPARE(w.fieldText(i), QString());
    QCOMPARE(w.descriptionText(), QString());
    QVERIFY(m_dialogs.messages.isEmpty());

    // The spy must exist before the click, because the signal is sent during it.
    QSignalSpy unloaded(&w, &ArchiveWindow::unloaded);
    button(w, "cmdClose")->click();
    QCOMPARE(unloaded.count(), 1);
    QVERIFY(w.isUnloaded());
    // Unloading also closes the connection, not just the window.
    QVERIFY(!w.binding()->isOpen());
}

void TestArchiveWindow::threeRecords()
{
    threeRecordArchive();
    ArchiveWindow w(*m_stato, m_dialogs, {});
    QCOMPARE(w.recordCaption(), QStringLiteral("Record: 1"));
    QCOMPARE(w.fieldText(0), QStringLiteral("Primo"));
    // Box 53 shows the record's counter, which is the same as its position only because nothing
    // has been deleted yet.
    QCOMPARE(w.fieldText(53), QStringLiteral("1"));

    auto *last = w.binding()->findChild<QToolButton *>(QStringLiteral("last"));
    last->click();
    QVERIFY(archivetest::positionFollows(*w.binding()));
    QCOMPARE(w.recordCaption(), QStringLiteral("Record: 3"));
    QCOMPARE(w.fieldText(0), QStringLiteral("Terzo"));

    // At the end "next" stays; "previous" and "first" move back.
    w.binding()->findChild<QToolButton *>(QStringLiteral("next"))->click();
    QCOMPARE(w.recordCaption(), QStringLiteral("Record: 3"));
    w.binding()->findChild<QToolButton *>(QStringLiteral("previous"))->click();
    QCOMPARE(w.recordCaption(), QStringLiteral("Record: 2"));
    QCOMPARE(w.fieldText(0), QStringLiteral("Secondo"));
    w.binding()->findChild<QToolButton *>(QStringLiteral("first"))->click();
    QCOMPARE(w.fieldText(0), QStringLiteral("Primo"));
    QVERIFY(m_dialogs.messages.isEmpty());
    // Whatever pointer was set while the window was working, the last one asked for must be the
    // arrow.
    QCOMPARE(m_dialogs.pointers.last(), Dialogs::Pointer::Arrow);
}

void TestArchiveWindow::editProvinciaThenUpdate()
{
    const QString file = threeRecordArchive();
    ArchiveWindow w(*m_stato, m_dialogs, {});
    // Positions count from 0, captions and these counters from 1: position 1 is "Record: 2", the
    // record with counter 2.
    w.binding()->moveTo(1);
    // Real key presses, so the edit takes the same way as a user's typing.
    QTest::keyClicks(box(w, 60), QStringLiteral("BO"));
    button(w, "cmdUpdate")->click();
    QVERIFY(m_dialogs.messages.isEmpty());
    QCOMPARE(w.recordCaption(), QStringLiteral("Record: 2"));
    QCOMPARE(w.fieldText(60), QStringLiteral("BO"));
    QCOMPARE(w.fieldText(0), QStringLiteral("Secondo"));
    Peek peek(file);
    QCOMPARE(peek.value(2, QStringLiteral("Provincia")).toString(), QStringLiteral("BO"));
    // The neighbouring record must not be touched, and its unfilled column stays NULL instead of
    // becoming an empty text.
    QVERIFY(peek.value(1, QStringLiteral("Provincia")).isNull());
    QCOMPARE(m_dialogs.pointers.last(), Dialogs::Pointer::Arrow);
}

void TestArchiveWindow::updateWithNoRecord()
{
    const QString file = place(QStringLiteral("vuoto"));
    QVERIFY(archivetest::makeArchive(file).isEmpty());
    // Taken after the archive is created and before the window opens it, so any write by the
    // window would show.
    const QByteArray before = archivetest::contents(file);
    m_stato->setArchivioScelto(file);
    ArchiveWindow w(*m_stato, m_dialogs, {});
    QTest::keyClicks(box(w, 0), QStringLiteral("Nessuno"));
    button(w, "cmdUpdate")->click();
    // There is no current record to number, so the message ends after its blank.
    QCOMPARE(m_dialogs.messages, QStringList{QStringLiteral("Manca il record numero ")});
    QCOMPARE(archivetest::contents(file), before);
}

void TestArchiveWindow::addUpdateReopen()
{
    const QString file = threeRecordArchive();
    QString shown;
    {
        ArchiveWindow w(*m_stato, m_dialogs, {});
        QVERIFY(w.addRecord());
        // The new record shows its counter before it has been saved. With 1 to 3 in use it is 4.
        shown = w.fieldText(53);
        QCOMPARE(shown, QStringLiteral("4"));
        QVERIFY(archivetest::positionFollows(*w.binding()));
        QCOMPARE(w.recordCaption(), QStringLiteral("Record: 4"));
        // A new record starts with the data boxes empty; nothing is carried over from the record
        // shown before.
        for (int i = 0; i <= 52; ++i)
            QCOMPARE(w.fieldText(i), QString());
        w.setFieldText(0, QStringLiteral("Nuovo"));
        button(w, "cmdUpdate")->click();
        QVERIFY(m_dialogs.messages.isEmpty());
        // Saving must keep the counter already shown to the user, and the window must stay on the
        // new record.
        QCOMPARE(w.fieldText(53), shown);
        QCOMPARE(w.recordCaption(), QStringLiteral("Record: 4"));
        // Closes the first window's connection, so the second window has to read everything from
        // the archive.
        QVERIFY(w.unload().ok());
    }
    ArchiveWindow again(*m_stato, m_dialogs, {});
    again.binding()->moveLast();
    QCOMPARE(again.fieldText(53), shown);
    QCOMPARE(again.fieldText(0), QStringLiteral("Nuovo"));
    QCOMPARE(Peek(file).counters(), (QList<qint64>{1, 2, 3, 4}));
}

// Deletes at the start, in the middle and at the end of three records. The position counts from 0,
// and "left" lists the counters that must remain.
void TestArchiveWindow::deleteThenNext_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("shownAfter");
    QTest::addColumn<QString>("captionAfter");
    QTest::addColumn<bool>("message");
    QTest::addColumn<QList<qint64>>("left");
    // The backend's name comes last in each row's name, because init looks at the ending to choose
    // between file and server.
    for (const QString &backend : archivetest::backends()) {
        // With Primo gone, Secondo moves up to position 0: the caption reads "Record: 1" although
        // the record's counter is still 2.
        QTest::addRow("%s, %s", "first: the next one shows", qPrintable(backend))
            << 0 << QStringLiteral("Secondo") << QStringLiteral("Record: 1") << false
            << QList<qint64>{2, 3};
        QTest::addRow("%s, %s", "middle", qPrintable(backend))
            << 1 << QStringLiteral("Terzo") << QStringLiteral("Record: 2") << false
            << QList<qint64>{1, 3};
        // Nothing follows the deleted record, so the window goes back to Secondo, the new last
        // one, and this is the one case with a message.
        QTest::addRow("%s, %s", "last: stays on the new last, says so", qPrintable(backend))
            << 2 << QStringLiteral("Secondo") << QStringLiteral("Record: 2") << true
            << QList<qint64>{1, 2};
    }
}

void TestArchiveWindow::deleteThenNext()
{
    QFETCH(int, position);
    QFETCH(QString, shownAfter);
    QFETCH(QString, captionAfter);
    QFETCH(bool, message);
    QFETCH(QList<qint64>, left);
    const QString file = threeRecordArchive();
    ArchiveWindow w(*m_stato, m_dialogs, {});
    w.binding()->moveTo(position);
    button(w, "cmdDelete")->click();
    QCOMPARE(w.fieldText(0), shownAfter);
    QCOMPARE(w.recordCaption(), captionAfter);
    QCOMPARE(m_dialogs.messages.size(), message ? 1 : 0);
    // The counters that are left keep their values: after the middle record is deleted they are 1
    // and 3, not 1 and 2.
    QCOMPARE(Peek(file).counters(), left);
}

void TestArchiveWindow::deleteWithNoRecord()
{
    const QString file = place(QStringLiteral("uno"));
    QVERIFY(archivetest::makeArchive(file, {record(QStringLiteral("Unico"))}).isEmpty());
    m_stato->setArchivioScelto(file);
    ArchiveWindow w(*m_stato, m_dialogs, {});
    // Deleting the only record leaves an open archive with nothing in it, which is told by a
    // message of its own.
    button(w, "cmdDelete")->click();
    QCOMPARE(w.recordCaption(), QStringLiteral("Record: 0"));
    QCOMPARE(w.fieldText(53), QString());
    QCOMPARE(m_dialogs.messages,
             QStringList{QStringLiteral("L'archivio non contiene più record.")});
    // A second click finds no record; it must say so, and the message differs from the one for the
    // deletion that emptied the archive.
    button(w, "cmdDelete")->click();
    QCOMPARE(m_dialogs.messages.size(), 2);
    QCOMPARE(m_dialogs.messages.last(), QStringLiteral("Nessun record da eliminare."));
    QVERIFY(Peek(file).counters().isEmpty());
}

void TestArchiveWindow::refreshRereadsTheFile()
{
    const QString file = threeRecordArchive();
    ArchiveWindow w(*m_stato, m_dialogs, {});
    w.binding()->moveLast();
    // Typed but not saved, on the third record, so the refresh has a pending edit to deal with.
    QTest::keyClicks(box(w, 59), QStringLiteral("123"));
    {
        // A second connection adds a record while the window is open. The block closes it again
        // before the refresh, and the append also shows that an unsaved edit does not lock the
        // archive.
        ArchiveFile other(file);
        QVERIFY(other.open().ok());
        QVERIFY(other.appendRecords({record(QStringLiteral("Quarto"))}).ok());
    }
    // One click has to do three things: write the edit, read the records again and go to the first
    // one.
    button(w, "cmdRefresh")->click();
    QCOMPARE(w.recordCaption(), QStringLiteral("Record: 1"));
    QCOMPARE(w.fieldText(0), QStringLiteral("Primo"));
    // The three records the window knew and the one added by the other connection.
    QCOMPARE(w.binding()->recordCount(), 4);
    // Leaving the edited record for the refresh wrote it.
    QCOMPARE(Peek(file).value(3, QStringLiteral("Iscrizione")).toString(), QStringLiteral("123"));
}

void TestArchiveWindow::refreshOpensAFileThatFailedAtLoad_data()
{
    QTest::addColumn<bool>("madeMeanwhile"); // the archive is created after the window loaded
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<int>("messages"); // data-error messages in all
    // The one message is from the failed loading; the refresh adds none. In the other row the
    // refresh fails too and makes it two.
    QTest::newRow("created meanwhile") << true << "Record: 1"
                                       << "Primo" << 1;
    QTest::newRow("still missing: told again") << false << ""
                                               << "" << 2;
}

// Builds the window while the file does not exist, so the loading fails, and then presses refresh.
// The button has to try the opening again and not just reread records that were never loaded.
void TestArchiveWindow::refreshOpensAFileThatFailedAtLoad()
{
    QFETCH(bool, madeMeanwhile);
    QFETCH(QString, caption);
    QFETCH(QString, owner);
    QFETCH(int, messages);
    const QString file = path(QStringLiteral("tre.mdb"));
    m_stato->setArchivioScelto(file);
    ArchiveWindow w(*m_stato, m_dialogs, {});
    QCOMPARE(m_dialogs.messages.size(), 1);
    QCOMPARE(w.recordCaption(), QString());
    // makeThreeRecords returns the archive's name, so here an empty text means failure. With
    // makeArchive it is the other way round: an empty text means success.
    if (madeMeanwhile)
        QVERIFY(!archivetest::makeThreeRecords(file).isEmpty());
    button(w, "cmdRefresh")->click();
    QCOMPARE(w.recordCaption(), caption);
    QCOMPARE(w.fieldText(0), owner);
    QCOMPARE(m_dialogs.messages.size(), messages);
    for (const QString &message : std::as_const(m_dialogs.messages))
        QVERIFY2(message.startsWith(QStringLiteral("Intercettato errore dei dati:")),
                 qPrintable(message));
}

void TestArchiveWindow::windowCaption_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("with a file") << QStringLiteral("tre.mdb");
    QTest::newRow("none chosen") << QString();
}

void TestArchiveWindow::windowCaption()
{
    QFETCH(QString, file);
    // The row's name serves only to tell the two cases apart; the title is compared with the path
    // that was really created.
    const QString chosen = file.isEmpty() ? QString() : threeRecordArchive();
    m_stato->setArchivioScelto(chosen);
    ArchiveWindow w(*m_stato, m_dialogs, {});
    QCOMPARE(w.windowTitle(), QStringLiteral("Programma <Provasta> - Archivio") + chosen +
                                  QStringLiteral("  -   Vendil"));
    QCOMPARE(w.databaseName(), chosen);
    QCOMPARE(w.objectName(), QStringLiteral("frmarchprovasta"));
    // Choosing no archive is not an error, so there is no message. The window just has no record
    // and refuses to add one.
    if (chosen.isEmpty()) {
        QCOMPARE(w.recordCaption(), QString());
        QVERIFY(m_dialogs.messages.isEmpty());
        QVERIFY(!w.addRecord());
    }
}

void TestArchiveWindow::tooltipsAndCaptions_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("box 7") << QStringLiteral("lblLabels(7)") << QStringLiteral("DirLav:")
                           << QStringLiteral("LblLabels(7)");
    // The numbers cross here: caption 54 belongs to the counter, whose box is 53, while caption 53
    // belongs to the description.
    QTest::newRow("counter") << QStringLiteral("lblLabels(54)") << QStringLiteral("Contatore :")
                             << QStringLiteral("LblLabels(54)");
    QTest::newRow("description") << QStringLiteral("lblLabels(53)")
                                 << QStringLiteral("Descrizione :")
                                 << QStringLiteral("LblLabels(53)");
    QTest::newRow("archive only") << QStringLiteral("lblLabels(57)")
                                  << QStringLiteral("ResidenzaStudio")
                                  << QStringLiteral("LblLabels(57)");
}

void TestArchiveWindow::tooltipsAndCaptions()
{
    QFETCH(QString, label);
    QFETCH(QString, caption);
    QFETCH(QString, tooltip);
    // No archive is chosen, because the captions and tooltips must be there without one.
    ArchiveWindow w(*m_stato, m_dialogs, {});
    auto *l = w.findChild<QLabel *>(label);
    QVERIFY(l);
    QCOMPARE(l->text(), caption);
    QCOMPARE(l->toolTip(), tooltip);
    QCOMPARE(box(w, 7)->toolTip(), QStringLiteral("txtFields(7)"));
    QCOMPARE(box(w, 53)->toolTip(), QStringLiteral("txtFields(53)"));
    // 54 is used for a caption only, so looking for a box with that number must find nothing.
    QVERIFY(!box(w, 54));
}

// The left edges are in twips and 1080 apart: a button of 975 and a gap of 105.
void TestArchiveWindow::buttons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<int>("left");
    // The object name says "Add", but the button is captioned "Aiuto" and asks for help, as
    // helpButtonCallsHelp shows. It has no tooltip.
    QTest::newRow("Aiuto") << "cmdAdd"
                           << "Aiuto" << QString() << 120;
    QTest::newRow("Elimina") << "cmdDelete"
                             << "&Elimina"
                             << "Cancella dall'archivio il record visualizzato" << 1200;
    QTest::newRow("Refresh") << "cmdRefresh"
                             << "&Refresh"
                             << "Visualizza il primo record in ARCHIVIO" << 2280;
    QTest::newRow("Aggiorna") << "cmdUpdate"
                              << "&Aggiorna"
                              << "Salva i dati visualizzati in caso di modifica" << 3360;
    QTest::newRow("Chiudi") << "cmdClose"
                            << "&Chiudi"
                            << "Chiudi visualizzazione ARCHIVIO" << 4440;
    QTest::newRow("Leggi") << "cmdleggi"
                           << "Leggi"
                           << "Leggi il record selezionato per eseguire le STAMPE" << 5520;
}

void TestArchiveWindow::buttons()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, tooltip);
    QFETCH(int, left);
    ArchiveWindow w(*m_stato, m_dialogs, {});
    auto *b = w.findChild<QPushButton *>(name);
    QVERIFY(b);
    QCOMPARE(b->text(), caption);
    QCOMPARE(b->toolTip(), tooltip);
    const QRectF g = Twips::geometry(b);
    const double H = Twips::fromPixels(w.height());
    // Widgets sit on whole pixels, so a position worked out in twips can be off by up to one pixel
    // after rounding.
    const double pixel = Twips::perPixel();
    QVERIFY(qAbs(g.left() - left) <= pixel);
    // The row of buttons starts at 85% of the window's height, so its place depends on the screen.
    QVERIFY(qAbs(g.top() - 0.85 * H) <= pixel);
    QVERIFY(qAbs(g.width() - 975) <= pixel);
    QVERIFY(qAbs(g.height() - 300) <= pixel);
}

void TestArchiveWindow::layoutInTwips_data()
{
    QTest::addColumn<QString>("name");
    // Fractions of the window's width, then twips added: left = a * W + b.
    QTest::addColumn<double>("leftThirds");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    // Boxes in the three columns are 320 twips apart, starting at 40: row 14 has its top at 320 *
    // 14 + 40 = 4520, and row 6 at 1960.
    QTest::newRow("box 0, wide, cut to 2500")
        << "txtFields(0)" << 0.0 << 1200.0 << 40.0 << 2500.0 << 285.0;
    QTest::newRow("box 55 below 13")
        << "txtFields(55)" << 0.0 << 1200.0 << 320.0 * 14 + 40 << 1935.0 << 285.0;
    // A width or height of -1 is not compared.
    QTest::newRow("caption 14") << "lblLabels(14)" << 1.0 << 50.0 << 60.0 << -1.0 << -1.0;
    QTest::newRow("box 35, row 21")
        << "txtFields(35)" << 1.0 << 1200.0 << 320.0 * 21 + 40 << 1935.0 << 285.0;
    QTest::newRow("box 20, wide") << "txtFields(20)" << 1.0 << 1200.0 << 320.0 * 6 + 40 << 2500.0
                                  << 285.0;
    QTest::newRow("box 52, row 16")
        << "txtFields(52)" << 2.0 << 1200.0 << 320.0 * 16 + 40 << 1935.0 << 285.0;
    QTest::newRow("description") << "txtdes" << 2.0 << 1200.0 << 5820.0 << 2500.0 << 2000.0;
    QTest::newRow("counter caption") << "lblLabels(54)" << 0.0 << 50.0 << 6780.0 << -1.0 << -1.0;
    QTest::newRow("counter") << "txtFields(53)" << 0.0 << 1200.0 << 6760.0 << 500.0 << 285.0;
    QTest::newRow("blink label") << "Label1" << 0.0 << 120.0 << 7200.0 << 4815.0 << 375.0;
}

void TestArchiveWindow::layoutInTwips()
{
    QFETCH(QString, name);
    QFETCH(double, leftThirds);
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(double, width);
    QFETCH(double, height);
    ArchiveWindow w(*m_stato, m_dialogs, {});
    // The window's size follows the screen. On a screen 20000 twips wide the window takes 17000,
    // and its left edge is at 45% of the remaining 3000, that is 1350.
    const QSizeF screen = Twips::screen();
    const QRectF window = Twips::geometry(&w);
    const double pixel = Twips::perPixel();
    QVERIFY(qAbs(window.width() - 0.85 * screen.width()) <= pixel);
    QVERIFY(qAbs(window.height() - 0.8 * screen.height()) <= pixel);
    QVERIFY(qAbs(window.left() - (screen.width() - window.width()) * 0.45) <= pixel);

    auto *widget = w.findChild<QWidget *>(name);
    QVERIFY(widget);
    const QRectF g = Twips::geometry(widget);
    const double W = window.width();
    // The window is divided into three columns. With W = 18000, a box of the second column has its
    // left edge at 18000 / 3 + 1200 = 7200. Two pixels are allowed, since the width and the
    // position are both rounded.
    QVERIFY2(qAbs(g.left() - (leftThirds * W / 3 + left)) <= 2 * pixel, qPrintable(name));
    QVERIFY(qAbs(g.top() - top) <= pixel);
    if (width > 0)
        QVERIFY(qAbs(g.width() - width) <= pixel);
    if (height > 0)
        QVERIFY(qAbs(g.height() - height) <= pixel);

    // The navigation bar is docked along the bottom, full width, 345 twips high.
    const QRectF bar = Twips::geometry(w.binding());
    QCOMPARE(w.binding()->objectName(), QStringLiteral("Data1"));
    QVERIFY(qAbs(bar.height() - 345) <= pixel);
    // The bottom of the bar must meet the bottom of the window, so no strip is left under it.
    QVERIFY(qAbs(bar.bottom() - window.height()) <= pixel);
    QVERIFY(qAbs(bar.width() - W) <= pixel);
}

void TestArchiveWindow::blinkLabelFollowsTheTimer()
{
    ArchiveWindow w(*m_stato, m_dialogs, {});
    QTimer *timer = w.findChild<QTimer *>(QStringLiteral("Timer1"));
    QVERIFY(timer);
    QCOMPARE(timer, w.timer());
    QCOMPARE(timer->interval(), 2000);
    QVERIFY(timer->isActive());
    auto *blink = w.findChild<QLabel *>(QStringLiteral("Label1"));
    // isHidden tells whether the label itself was hidden. isVisible would be false in any case,
    // because the window is never shown here.
    QVERIFY(!blink->isHidden());
    QVERIFY(blink->text().isEmpty());
    // Sends the signal by hand, so the test does not wait 2000 ms for each change. Each timeout
    // turns the label from shown to hidden or back.
    QMetaObject::invokeMethod(timer, "timeout");
    QVERIFY(blink->isHidden());
    QMetaObject::invokeMethod(timer, "timeout");
    QVERIFY(!blink->isHidden());
    // It goes on while the window is hidden.
    w.hide();
    QMetaObject::invokeMethod(timer, "timeout");
    QVERIFY(blink->isHidden());
    QVERIFY(timer->isActive());
}

// Clicks on empty spots of the window show the grid and hide it again, while a click on a caption
// in between changes nothing.
void TestArchiveWindow::surfaceClickTogglesGrid()
{
    ArchiveWindow w(*m_stato, m_dialogs, {});
    w.show();
    auto *grid = w.findChild<QTableWidget *>(QStringLiteral("MSF1"));
    QVERIFY(grid);
    QVERIFY(grid->isHidden());
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->columnCount(), 2);
    // An empty spot of the surface: right of the first column's boxes, near the top.
    const QPoint surface(Twips::toPixels(3900), Twips::toPixels(20));
    // The wide boxes of the first column end at 1200 + 2500 = 3700 twips and the first row starts
    // at 40, so the point (3900, 20) is clear of them. childAt confirms that no widget lies there.
    QCOMPARE(w.childAt(surface), nullptr);
    QTest::mouseClick(&w, Qt::LeftButton, {}, surface);
    QVERIFY(!grid->isHidden());
    const QRectF g = Twips::geometry(grid);
    // The grid's top edge is at a tenth of the window's height.
    QVERIFY(qAbs(g.top() - 0.1 * Twips::fromPixels(w.height())) <= Twips::perPixel());
    // A click on a caption is a click on a control, not on the surface.
    QLabel *caption = w.findChild<QLabel *>(QStringLiteral("lblLabels(54)"));
    QTest::mouseClick(caption, Qt::LeftButton);
    QVERIFY(!grid->isHidden());
    // Below the grid and above the navigation bar, in the gap after the second column's boxes.
    const double W = Twips::fromPixels(w.width()), H = Twips::fromPixels(w.height());
    // The x is 60 twips past the ordinary boxes of the second column, which start at W / 3 + 1200
    // and are 1935 wide. The y lies below the buttons, which end at 0.85 * H + 300.
    const QPoint below(Twips::toPixels(W / 3 + 1200 + 1935 + 60), Twips::toPixels(0.9 * H + 90));
    // The grid is visible now, so this also shows that the point is not covered by it.
    QCOMPARE(w.childAt(below), nullptr);
    QTest::mouseClick(&w, Qt::LeftButton, {}, below);
    QVERIFY(grid->isHidden());
}

void TestArchiveWindow::clickOnAControlLeavesGrid_data()
{
    QTest::addColumn<QString>("parent"); // "" for a direct child of the window
    QTest::addColumn<QString>("control");
    QTest::newRow("caption of the counter") << ""
                                            << "lblLabels(54)";
    QTest::newRow("blink label") << ""
                                 << "Label1";
    QTest::newRow("record caption of the navigation bar") << "Data1"
                                                          << "caption";
    QTest::newRow("navigation bar") << ""
                                    << "Data1";
}

// Qt hands a mouse press that a widget ignores on to its parent. A click on a label or on the bar
// could therefore reach the window and open the grid, which must not happen.
void TestArchiveWindow::clickOnAControlLeavesGrid()
{
    QFETCH(QString, parent);
    QFETCH(QString, control);
    ArchiveWindow w(*m_stato, m_dialogs, {});
    w.show();
    auto *grid = w.findChild<QTableWidget *>(QStringLiteral("MSF1"));
    // A control may sit inside another one, so it is looked up under its parent; an empty parent
    // means the window itself.
    QWidget *owner = parent.isEmpty() ? &w : w.findChild<QWidget *>(parent);
    QVERIFY(owner);
    QWidget *target = control == owner->objectName() ? owner : owner->findChild<QWidget *>(control);
    QVERIFY(target);
    target->show(); // the blink label may be in its hidden half
    QVERIFY(grid->isHidden());
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(2, target->height() / 2));
    QVERIFY(grid->isHidden());
}

// Each row types a text into a box and gives what must remain: too long a text is cut at the
// limit, not refused. For example, 30 letters in box 0 leave 25.
void TestArchiveWindow::typingLimits_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("datainizio, 11th character") << 39 << "12/03/20031"
                                                << "12/03/2003";
    QTest::newRow("vinc") << 20 << "SA"
                          << "S";
    QTest::newRow("Proprietario") << 0 << QString(30, QLatin1Char('x'))
                                  << QString(25, QLatin1Char('x'));
    QTest::newRow("nomefile") << 48 << "abcdefghijkl"
                              << "abcdefghij";
    QTest::newRow("Anno") << 50 << QString(30, QLatin1Char('a')) << QString(25, QLatin1Char('a'));
    // Boxes for numbers have no limit, so all 60 digits must stay.
    QTest::newRow("luce, no limit")
        << 14 << QString(60, QLatin1Char('9')) << QString(60, QLatin1Char('9'));
}

void TestArchiveWindow::typingLimits()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    threeRecordArchive();
    ArchiveWindow w(*m_stato, m_dialogs, {});
    // The column variable "box" hides the method of the same name, so the method needs this->.
    QLineEdit *edit = this->box(w, box);
    // The text loaded from the record would use up part of the limit, so the box is emptied before
    // typing.
    edit->clear();
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), kept);
}

// The limits are for typing only. A longer text from the archive must be shown whole and survive
// an update of another column, and the limit must be back on the next record.
void TestArchiveWindow::longerTextFromFileShownWhole()
{
    const QString file = place(QStringLiteral("lungo"));
    const QString owner = QStringLiteral("Proprietario con un nome di quaranta car");
    QCOMPARE(owner.size(), 40);
    // The first record goes over two limits: 40 characters in box 0, which takes 25, and 16 in box
    // 39, which takes 10. The second record is short.
    QVERIFY(
        archivetest::makeArchive(file, {record(owner, {{39, QStringLiteral("12/03/2003 ore 9")}}),
                                        record(QStringLiteral("Breve"))})
            .isEmpty());
    m_stato->setArchivioScelto(file);
    ArchiveWindow w(*m_stato, m_dialogs, {});
    QCOMPARE(w.fieldText(0), owner);
    QCOMPARE(w.fieldText(39), QStringLiteral("12/03/2003 ore 9"));
    // Typing cannot make it longer still.
    QLineEdit *edit = box(w, 0);
    // Puts the cursor at the end without selecting anything; with a selection the typed letter
    // would replace text and the length would not be tested.
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("Z"));
    QCOMPARE(w.fieldText(0), owner);
    // Editing another column leaves the long one whole in the file.
    w.setFieldText(60, QStringLiteral("MO"));
    button(w, "cmdUpdate")->click();
    QCOMPARE(Peek(file).value(1, QStringLiteral("Proprietario")).toString(), owner);
    // The next record has the usual limit again.
    w.binding()->moveNext();
    // The same box as before, now on the record "Breve"; it must stop at 25 again although it has
    // just held 40.
    edit->clear();
    QTest::keyClicks(edit, QString(30, QLatin1Char('y')));
    QCOMPARE(edit->text().size(), 25);
}

void TestArchiveWindow::counterBoxNeverWritten()
{
    const QString file = threeRecordArchive();
    ArchiveWindow w(*m_stato, m_dialogs, {});
    QLineEdit *counter = box(w, 53);
    QVERIFY(counter->isReadOnly());
    // The keys go to a read-only box and must leave the counter as it is.
    QTest::keyClicks(counter, QStringLiteral("9"));
    QCOMPARE(counter->text(), QStringLiteral("1"));
    // Even a counter put into the box by the program does not renumber the record.
    w.setFieldText(53, QStringLiteral("99"));
    // A second, ordinary edit gives the update something to write, so its success proves that the
    // counter was left out and not that nothing was saved.
    w.setFieldText(1, QStringLiteral("Via Nuova 1"));
    QVERIFY(w.binding()->update());
    Peek peek(file);
    QCOMPARE(peek.counters(), (QList<qint64>{1, 2, 3}));
    QCOMPARE(peek.value(1, QStringLiteral("Domicilio")).toString(), QStringLiteral("Via Nuova 1"));
}

// Close on a visible window with records only hides it: no unloaded signal, the connection stays
// open and the record stays in the boxes. In emptyTable the same button unloads the window.
void TestArchiveWindow::closeHidesOrUnloads()
{
    threeRecordArchive();
    ArchiveWindow w(*m_stato, m_dialogs, {});
    w.show();
    QSignalSpy unloaded(&w, &ArchiveWindow::unloaded);
    button(w, "cmdClose")->click();
    QVERIFY(w.isHidden());
    QCOMPARE(unloaded.count(), 0);
    QVERIFY(w.binding()->isOpen());
    QCOMPARE(w.fieldText(0), QStringLiteral("Primo"));
    QCOMPARE(m_dialogs.pointers.last(), Dialogs::Pointer::Arrow);
}

void TestArchiveWindow::frameCloseUnloadsAndWrites()
{
    const QString file = threeRecordArchive();
    ArchiveWindow w(*m_stato, m_dialogs, {});
    w.show();
    // The record is pending and the update button is never pressed, so the write can come only
    // from the closing.
    QVERIFY(w.addRecord());
    w.setFieldText(0, QStringLiteral("Dal telaio"));
    QSignalSpy unloaded(&w, &ArchiveWindow::unloaded);
    // Closing by the frame is a full unload, not the hiding that the Close button does on a window
    // with records.
    w.close();
    QCOMPARE(unloaded.count(), 1);
    QVERIFY(w.isHidden());
    QCOMPARE(Peek(file).value(4, QStringLiteral("Proprietario")).toString(),
             QStringLiteral("Dal telaio"));
}

void TestArchiveWindow::goingWithoutUnloadWritesNothing()
{
    // Only unload() writes, and tells when it could not: a window that simply goes writes
    // neither the edits on show nor a pending record.
    const QString file = threeRecordArchive();
    {
        ArchiveWindow w(*m_stato, m_dialogs, {});
        w.setFieldText(60, QStringLiteral("MO"));
        // Makes sure that there was an edit to lose; otherwise the checks at the end would prove
        // nothing.
        QVERIFY(w.binding()->isEdited());
    }
    {
        ArchiveWindow w(*m_stato, m_dialogs, {});
        QVERIFY(w.addRecord());
        w.setFieldText(0, QStringLiteral("Mai scritto"));
    }
    Peek peek(file);
    QVERIFY(peek.value(1, QStringLiteral("Provincia")).toString() != QStringLiteral("MO"));
    // The pending record never reached the archive, so there is no counter 4 and the value read
    // for it is null.
    QVERIFY(peek.value(4, QStringLiteral("Proprietario")).isNull());
    QVERIFY(m_dialogs.messages.isEmpty());
}

// Two windows on the same archive must not share a connection, or closing one would cut off the
// other.
void TestArchiveWindow::ownConnectionPerWindow()
{
    threeRecordArchive();
    ArchiveWindow a(*m_stato, m_dialogs, {});
    ArchiveWindow b(*m_stato, m_dialogs, {});
    const QString nameA = a.binding()->connectionName();
    const QString nameB = b.binding()->connectionName();
    QVERIFY(!nameA.isEmpty());
    QVERIFY(nameA != nameB);
    QVERIFY(QSqlDatabase::connectionNames().contains(nameA));
    QVERIFY(a.unload().ok());
    // Unloading must also remove the name from Qt's list of connections, while the other window's
    // name stays there.
    QVERIFY(!QSqlDatabase::connectionNames().contains(nameA));
    QVERIFY(QSqlDatabase::connectionNames().contains(nameB));
}

void TestArchiveWindow::helpButtonCallsHelp()
{
    QWidget *asked = nullptr;
    // The callback keeps the widget it is given, which shows both that help was asked for and that
    // the window passed itself as the parent.
    ArchiveWindow w(*m_stato, m_dialogs, [&asked](QWidget *parent) { asked = parent; });
    button(w, "cmdAdd")->click();
    QCOMPARE(asked, &w);
}

void TestArchiveWindow::hiddenWindowKeepsOnlyItsOwnFile()
{
    const QString first = threeRecordArchive();
    const QString second = place(QStringLiteral("altro"));
    QVERIFY(archivetest::makeArchive(second, {record(QStringLiteral("Altro"))}).isEmpty());
    // The archive window is created by the main window here, so the test follows the whole way
    // from the button and the file dialog to the window.
    MainWindow main(*m_stato, m_dialogs);
    auto *open = main.findChild<QPushButton *>(QStringLiteral("cmdarchivio"));

    // Cancelling the dialog opens nothing.
    open->click();
    QVERIFY(!main.loadedArchiveWindow());

    QString seen;
    // Runs while the archive window is open: it notes the archive and the owner on show, then
    // presses Close. On Primo it first moves on, so that a window brought back later can be told
    // from a new one, which would start on Primo again.
    auto browseAndHide = [&] {
        ArchiveWindow *w = main.loadedArchiveWindow();
        QVERIFY(w && w->isModal() && w->isVisible());
        seen = w->databaseName() + QLatin1Char('|') + w->fieldText(0);
        if (seen.endsWith(QLatin1String("Primo")))
            w->binding()->moveNext();
        w->findChild<QPushButton *>(QStringLiteral("cmdClose"))->click();
    };
    m_dialogs.fileAnswers.enqueue(first);
    // Queued before the click, because the click does not return until the modal window is closed;
    // the timer fires inside that window's event loop.
    QTimer::singleShot(0, this, browseAndHide);
    open->click();
    QCOMPARE(seen, first + QStringLiteral("|Primo"));
    QVERIFY(main.loadedArchiveWindow());
    // Closed by its button, the window is hidden but still loaded, which the next step depends on.
    QVERIFY(main.loadedArchiveWindow()->isHidden());

    // The same file chosen again: the hidden window comes back on its record.
    ArchiveWindow *hidden = main.loadedArchiveWindow();
    m_dialogs.fileAnswers.enqueue(first);
    QTimer::singleShot(0, this, browseAndHide);
    open->click();
    QCOMPARE(seen, first + QStringLiteral("|Secondo"));
    // The same object as before, so the archive was not opened a second time.
    QCOMPARE(main.loadedArchiveWindow(), hidden);

    // Another file chosen: the window on the old one goes, and the new one is shown.
    m_dialogs.fileAnswers.enqueue(second);
    QTimer::singleShot(0, this, browseAndHide);
    open->click();
    QCOMPARE(m_stato->archivioScelto(), second);
    // The owner read here is from the second archive, so the hidden window on the first one was
    // not shown again.
    QCOMPARE(seen, second + QStringLiteral("|Altro"));
    QCOMPARE(m_dialogs.pointers.last(), Dialogs::Pointer::Arrow);
    // Cancelling, hiding, returning and changing the archive must all pass without a single
    // message.
    QCOMPARE(m_dialogs.messages, QStringList());
}

QTEST_MAIN(TestArchiveWindow)
#include "tst_archivewindow.moc"
