/*
 * Drives the main window as a user would, by mouse clicks on controls found by object name, and
 * checks the window against the shared StatoLavoro. Each test gets a fresh state, scripted dialogs
 * and a shown window from init(), and cleanup() takes them down again. File choices are queued in
 * ScriptedDialogs before the click that asks for them, and messages are read back from it
 * afterwards. Commands that open a modal window go through ModalDriver::run, whose result names
 * the window that opened, or is empty when none did.
 */
#include "ModalDriver.h"
#include "OtherScreen.h"
#include "ScriptedDialogs.h"
#include "app/MainWindow.h"
#include "core/StatoLavoro.h"
#include "print/ReportPreview.h"
#include "ui/Twips.h"

#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <tuple>

// The tests share the fixture members below and may leave the state, the dialogs and the current
// directory changed, because init() and cleanup() surround each test function and each data row.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void captionAndStartState();
    void layoutOnA12000By9000Screen_data();
    void layoutOnA12000By9000Screen();
    void captionsAndTooltips_data();
    void captionsAndTooltips();
    void labelTooltipsNameTheirIndex();
    void doneBoxesMirrorTheStateAndIgnoreClicks();
    void loadsAndDeflectionNeedTheGroupBefore();
    void geometryAndPersonalDataOpenAlways();
    void resetKeepsTheChosenArchive();
    void openArchiveCancelledThenPressedAgain();
    void closeResetsAndEndsTheProgram();
    void readingsCommandOpensItsWindow();
    void readingsCommandCoversNothing_data();
    void readingsCommandCoversNothing();

private:
    QWidget *control(const QString &name) const;
    void click(const QString &name);

    StatoLavoro *m_stato = nullptr;
    ScriptedDialogs *m_dialogs = nullptr;
    MainWindow *m_window = nullptr;
    // The directory the test started in; opening an archive and the report test both change the
    // process-wide current directory.
    QString m_startDir;
};

// The state and the dialogs are created before the window, which is constructed on both of them by
// reference. The test goes on after the window is exposed, so that clicks and visibility checks
// act on a window really on screen.
void TestMainWindow::init()
{
    m_startDir = QDir::currentPath();
    m_stato = new StatoLavoro;
    m_dialogs = new ScriptedDialogs;
    m_window = new MainWindow(*m_stato, *m_dialogs);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestMainWindow::cleanup()
{
    // The window goes first, since it was given references to the other two objects, which must
    // outlive it.
    delete m_window;
    delete m_dialogs;
    delete m_stato;
    QDir::setCurrent(m_startDir);
}

// Finds a control by object name at any depth below the window. A missing name is reported with a
// warning and gives null, so tests that check the result fail with the name already in the log.
QWidget *TestMainWindow::control(const QString &name) const
{
    auto *w = m_window->findChild<QWidget *>(name);
    if (!w)
        qWarning("no control %s", qPrintable(name));
    return w;
}

// Clicks the centre of the control. When the command opens a modal window, the call does not
// return until that window closes, so such clicks are wrapped in ModalDriver::run.
void TestMainWindow::click(const QString &name)
{
    QTest::mouseClick(control(name), Qt::LeftButton);
}

// A new window shows "NUOVO" as the current job, four unticked boxes and no open archive.
void TestMainWindow::captionAndStartState()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("COLLAUDO   STATICO   -   Vendil"));
    QCOMPARE(qobject_cast<QLabel *>(control(QStringLiteral("Label1(1)")))->text(),
             QStringLiteral("NUOVO"));
    for (int k = 0; k < 4; ++k)
        QVERIFY(
            !qobject_cast<QCheckBox *>(control(QStringLiteral("Check1(%1)").arg(k)))->isChecked());
    const auto *archive = qobject_cast<QLabel *>(control(QStringLiteral("LblArchivio")));
    QVERIFY(archive);
    QCOMPARE(archive->text(), QStringLiteral("Nessun archivio aperto"));
    QCOMPARE(m_window->palette().color(QPalette::Window), QColor(255, 192, 128));
}

// Positions are in twips relative to the main window, so the table can be compared with the design
// directly. The expected pixels come from Twips::rect: the top of Check1(3), 2066.4 twips, is
// 137.76 pixels at 15 twips each and rounds to 138.
void TestMainWindow::layoutOnA12000By9000Screen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRectF>("twips");
    QTest::newRow("SALVA") << "CmdSalva" << QRectF(3648, 1152, 960, 1080);
    QTest::newRow("APRI ARCHIVIO") << "cmdarchivio" << QRectF(480, 288, 2500, 300);
    QTest::newRow("loads row button") << "CmdCar" << QRectF(2400, 1440, 1000, 300);
    QTest::newRow("deflection done box") << "Check1(3)" << QRectF(3360, 2066.4, 135, 195);
    QTest::newRow("SCEGLI") << "CmdStampa" << QRectF(3168, 2988, 1860, 1116);
    QTest::newRow("AZZERA") << "CmdAzzera" << QRectF(3168, 5040, 1815, 1656);
    QTest::newRow("CHIUDI") << "cmdchiudi" << QRectF(480, 5040, 3000, 720);
    QTest::newRow("LETTURE") << "CmdLetture" << QRectF(5280, 1512, 3360, 864);
    QTest::newRow("the open archive") << "LblArchivio" << QRectF(5280, 2520, 3840, 864);
}

void TestMainWindow::layoutOnA12000By9000Screen()
{
    QFETCH(QString, name);
    QFETCH(QRectF, twips);
    // This holds on a primary screen of 800 x 600 at 96 DPI (800 x 15 = 12000, 600 x 15 = 9000).
    // Checked first, it tells a wrong test screen from a wrong layout.
    QCOMPARE(Twips::screen(), QSizeF(12000, 9000));
    // The window takes 80% of the screen with a 10% margin on each side: 1200 of 12000 and 900 of
    // 9000, or 640 x 480 pixels at (80, 60).
    QCOMPARE(m_window->geometry(), Twips::rect(1200, 900, 9600, 7200));
    QVERIFY(control(name));
    QCOMPARE(control(name)->geometry(),
             Twips::rect(twips.x(), twips.y(), twips.width(), twips.height()));
}

void TestMainWindow::captionsAndTooltips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tooltip");
    QTest::newRow("geometry") << "CmdGeom"
                              << "esegui"
                              << "Input dei dati Geometrici";
    QTest::newRow("loads") << "CmdCar"
                           << "esegui"
                           << "Input dei Carichi";
    QTest::newRow("personal") << "CmdAnagr"
                              << "esegui"
                              << "Input dei dati Anagrafici";
    QTest::newRow("deflection") << "CmdFrec"
                                << "esegui"
                                << "Input Freccia Misurata";
    // SALVA has no tooltip, and the empty string here checks that it stays without one.
    QTest::newRow("save") << "CmdSalva"
                          << "SALVA"
                          << "";
    QTest::newRow("reset") << "CmdAzzera"
                           << "AZZERA"
                           << "AZZERA TUTTI I VALORI IN MEMORIA";
    QTest::newRow("archive") << "cmdarchivio"
                             << "APRI ARCHIVIO"
                             << "Richiama lavoro da Archivio";
    QTest::newRow("print") << "CmdStampa"
                           << "SCEGLI"
                           << "Stampa Elaborati";
    QTest::newRow("help") << "cmdAiuto"
                          << "AIUTO"
                          << "Hai bisogno di aiuto?";
    QTest::newRow("close") << "cmdchiudi"
                           << "CHIUDI"
                           << "Fine lavoro con eventuale archiviazione dati";
    QTest::newRow("readings") << "CmdLetture"
                              << "LETTURE DELLA\nPROVA DI CARICO"
                              << "Letture dei comparatori, verifiche e diagramma della prova di "
                                 "carico";
}

void TestMainWindow::captionsAndTooltips()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, tooltip);
    auto *button = qobject_cast<QPushButton *>(control(name));
    QVERIFY(button);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->toolTip(), tooltip);
}

// The index of a text in the list is the index in the label's name, so the order here must follow
// the controls. The repeated spaces belong to the captions and are compared exactly.
void TestMainWindow::labelTooltipsNameTheirIndex()
{
    const QStringList texts = {"LAVORO CORRENTE",
                               "NUOVO",
                               "INTRODUZIONE DATI",
                               "STAMPE",
                               "INPUT DATI GEOMETRICI",
                               "CARICO  DI  COLLAUDO",
                               "INPUT DATI ANAGRAFICI",
                               "FRECCIA  DI   LETTURA",
                               "  >      MODULO PER INDAGINE PRELIMINARE",
                               "  >      DATI TECNICI DI COLLAUDO",
                               "  >      RELAZIONE DI COLLAUDO",
                               "  >      LETTERA DI INCARICO E ACCETTAZIONE"};
    for (int i = 0; i < texts.size(); ++i) {
        auto *label = qobject_cast<QLabel *>(control(QStringLiteral("Label1(%1)").arg(i)));
        QVERIFY(label);
        QCOMPARE(label->text(), texts[i]);
        QCOMPARE(label->toolTip(), QStringLiteral("Label1(%1)").arg(i));
    }
}

// The boxes are displays, not inputs: a click leaves the box unticked, while a change of the state
// shows in it at once. The same goes for the label with the name of the current job. Neither
// comparison waits for the event loop, so the window has to follow the state within the call that
// changes it.
void TestMainWindow::doneBoxesMirrorTheStateAndIgnoreClicks()
{
    auto *box = qobject_cast<QCheckBox *>(control(QStringLiteral("Check1(2)")));
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(!box->isChecked());
    m_stato->segnaFatto(StatoLavoro::Anagrafica);
    QVERIFY(box->isChecked());
    m_stato->setMarcatore(QStringLiteral("Rossi Mario"));
    QCOMPARE(qobject_cast<QLabel *>(control(QStringLiteral("Label1(1)")))->text(),
             QStringLiteral("Rossi Mario"));
}

// Walks through the order of the groups: geometry, then loads, then the measured deflection. A
// refused command opens no window, leaves modoInput() at 0 and says which groups are still to be
// done; an accepted one opens the input window and sets its own mode, 2 for loads and 4 for
// deflection.
void TestMainWindow::loadsAndDeflectionNeedTheGroupBefore()
{
    const auto opened = [this](const QString &name) {
        return ModalDriver::run([&] { click(name); });
    };
    // A row that cannot open yet says what comes first.
    QCOMPARE(opened(QStringLiteral("CmdCar")), QString());
    // With nothing done, the deflection row must name both missing groups in their order, not just
    // the nearest one.
    QCOMPARE(opened(QStringLiteral("CmdFrec")), QString());
    QCOMPARE(m_stato->modoInput(), 0);
    QCOMPARE(m_dialogs->messages.size(), 2);
    QVERIFY2(
        m_dialogs->messages[0].contains(QStringLiteral("prima eseguire INPUT DATI GEOMETRICI")),
        qPrintable(m_dialogs->messages[0]));
    QVERIFY2(m_dialogs->messages[1].contains(
                 QStringLiteral("prima eseguire INPUT DATI GEOMETRICI, poi CARICO DI COLLAUDO")),
             qPrintable(m_dialogs->messages[1]));
    // With geometry done, the deflection row still refuses, and its message now names the loads
    // alone.
    m_stato->segnaFatto(StatoLavoro::Geometria);
    QCOMPARE(opened(QStringLiteral("CmdFrec")), QString());
    QCOMPARE(m_stato->modoInput(), 0);
    QCOMPARE(m_dialogs->messages.size(), 3);
    QVERIFY2(m_dialogs->messages[2].contains(QStringLiteral("prima eseguire CARICO DI COLLAUDO")),
             qPrintable(m_dialogs->messages[2]));
    // Emptied here so that the last comparison covers the accepted commands and shows that they
    // raise no message.
    m_dialogs->messages.clear();
    QCOMPARE(opened(QStringLiteral("CmdCar")),
             QStringLiteral("ProvastaAnagr| CARICHI  PER LA   PROVA"));
    QCOMPARE(m_stato->modoInput(), 2);
    m_stato->segnaFatto(StatoLavoro::Carichi);
    QCOMPARE(opened(QStringLiteral("CmdFrec")),
             QStringLiteral("ProvastaAnagr| LETTURA  E  VERIFICA"));
    QCOMPARE(m_stato->modoInput(), 4);
    QCOMPARE(m_dialogs->messages, QStringList());
}

// Personal data are opened first, before any group is done, which shows that modes 3 and 1 have no
// prerequisite and do not depend on each other.
void TestMainWindow::geometryAndPersonalDataOpenAlways()
{
    QCOMPARE(ModalDriver::run([this] { click(QStringLiteral("CmdAnagr")); }),
             QStringLiteral("ProvastaAnagr|DATI    ANAGRAFICI"));
    QCOMPARE(m_stato->modoInput(), 3);
    QCOMPARE(ModalDriver::run([this] { click(QStringLiteral("CmdGeom")); }),
             QStringLiteral("ProvastaAnagr| INTRODUZIONE  DEI   DATI   GEOMETRICI"));
    QCOMPARE(m_stato->modoInput(), 1);
}

// AZZERA empties the job, its name and the four done marks, but leaves the archive selected so
// that the next job can go to the same file.
void TestMainWindow::resetKeepsTheChosenArchive()
{
    m_stato->setArchivioScelto(QStringLiteral("/tmp/lavori.mdb"));
    for (int k = 0; k < 4; ++k)
        m_stato->segnaFatto(k);
    m_stato->setMarcatore(QStringLiteral("Rossi"));
    m_stato->lavoro().luce = 450;
    click(QStringLiteral("CmdAzzera"));
    QCOMPARE(m_stato->archivioScelto(), QStringLiteral("/tmp/lavori.mdb"));
    // QCOMPARE needs the same type on both sides, and luce is a qint16, hence the cast.
    QCOMPARE(m_stato->lavoro().luce, qint16(0));
    QCOMPARE(qobject_cast<QLabel *>(control(QStringLiteral("Label1(1)")))->text(),
             QStringLiteral("NUOVO"));
    for (int k = 0; k < 4; ++k)
        QVERIFY(
            !qobject_cast<QCheckBox *>(control(QStringLiteral("Check1(%1)").arg(k)))->isChecked());
}

// Cancelling the file dialog must change nothing: no archive chosen, the same current directory.
// The second press then asks again and opens the archive window.
void TestMainWindow::openArchiveCancelledThenPressedAgain()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lavori.mdb"));
    // An empty optional plays the user's Annulla. Answers are taken in order, so each one is
    // queued just before its click.
    m_dialogs->fileAnswers.enqueue(std::nullopt);
    click(QStringLiteral("cmdarchivio"));
    QCOMPARE(m_dialogs->fileCalls.size(), 1);
    QCOMPARE(m_dialogs->fileCalls[0].filter,
             QStringLiteral("Tutti i file (*.*)|*.*|File di testo(*.txt)|*.txt|"
                            "File archivio (*.mdb)|*.mdb"));
    // The filter index counts from 1: the third pair, "File archivio (*.mdb)", is preselected.
    QCOMPARE(m_dialogs->fileCalls[0].filterIndex, 3);
    QCOMPARE(m_stato->archivioScelto(), QString());
    QCOMPARE(QDir::currentPath(), m_startDir);

    m_dialogs->fileAnswers.enqueue(file);
    const QString opened = ModalDriver::run([this] { click(QStringLiteral("cmdarchivio")); });
    QVERIFY2(opened.startsWith(QStringLiteral("frmarchprovasta|")), qPrintable(opened));
    QCOMPARE(m_dialogs->fileCalls.size(), 2);
    QCOMPARE(m_stato->archivioScelto(), file);
    // Choosing a file also moves the current directory to its folder. The expected path is
    // canonical because the temporary folder may be reached through a symbolic link.
    QCOMPARE(QDir::currentPath(), QDir(dir.path()).canonicalPath());
}

// CHIUDI must announce the end of the program, hide the window and reset the job. The signal is
// connected before the click because it is emitted while the click is being handled.
void TestMainWindow::closeResetsAndEndsTheProgram()
{
    m_stato->lavoro().luce = 450;
    m_stato->segnaFatto(StatoLavoro::Geometria);
    bool ended = false;
    connect(m_window, &MainWindow::programEnding, this, [&ended] { ended = true; });
    click(QStringLiteral("cmdchiudi"));
    QVERIFY(ended);
    QVERIFY(!m_window->isVisible());
    QCOMPARE(m_stato->lavoro().luce, qint16(0));
    QVERIFY(!m_stato->fatto(StatoLavoro::Geometria));
}

// First checks which window the command opens, then opens it again with readings in memory and
// prints the report from inside it.
void TestMainWindow::readingsCommandOpensItsWindow()
{
    QCOMPARE(ModalDriver::run([this] { click(QStringLiteral("CmdLetture")); }),
             QStringLiteral("ProvaCarico|LETTURE DELLA PROVA DI CARICO"));

    // Its "STAMPA VERBALE" shows the test report of the job in memory beside it.
    LoadTest test;
    // One gauge at index 0, so readings[0] in the rows below is its reading.
    test.insertGauge(0, Gauge{QStringLiteral("F1"), GaugePosition::Midspan, 0.01});
    for (const auto &[step, load, reading] :
         {std::tuple{0, 0.0, 0.0}, {1, 200.0, 1.0}, {2, 400.0, 2.1}, {3, 0.0, 0.2}}) {
        ReadingRow row = test.blankRow();
        row.step = step;
        row.load = load;
        row.readings[0] = reading;
        // Inserting at the current size appends, which keeps the rows in the order of the steps:
        // load 0, 200, 400 and back to 0, where a reading of 0.2 remains.
        test.insertRow(test.rows().size(), row);
    }
    m_stato->setLetture(test);
    // The current directory comes first when runtime files are looked up, so the report templates
    // are taken from the source tree. cleanup() restores the directory.
    QVERIFY(QDir::setCurrent(QStringLiteral(PROVASTA_SOURCE_DIR "/share")));
    // -1 means the callback below did not get as far as counting, which the final comparison tells
    // apart from a report that opened no preview (0).
    int previews = -1;
    // The callback works on the window while it is open. The preview has to be counted there, as a
    // child of that window, before control returns from run().
    ModalDriver::run([this] { click(QStringLiteral("CmdLetture")); },
                     [&previews](QWidget *window) {
                         auto *report =
                             window->findChild<QPushButton *>(QStringLiteral("CmdStampaVerbale"));
                         // Inside a lambda, QVERIFY leaves the lambda and not the test function;
                         // previews then stays at -1 and the test fails below.
                         QVERIFY(report && report->isVisible());
                         QTest::mouseClick(report, Qt::LeftButton);
                         previews = int(window->findChildren<ReportPreview *>().size());
                     });
    QCOMPARE(m_dialogs->messages, QStringList());
    QCOMPARE(previews, 1);
}

void TestMainWindow::readingsCommandCoversNothing_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("800 x 600") << QSize(800, 600);
    QTest::newRow("1024 x 768") << QSize(1024, 768);
}

// Each row needs a primary screen of its own size, and that cannot be changed in a running
// program. When the size differs, the check runs in another process started on the wanted screen;
// when it matches, it runs here directly.
void TestMainWindow::readingsCommandCoversNothing()
{
    QFETCH(QSize, screen);
    if (QGuiApplication::primaryScreen()->size() != screen) {
        // Another screen: the same check in a program of its own started on it.
        const QString failed = otherscreen::run(screen, "readingsCommandCoversNothing");
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        return;
    }
    QWidget *button = control(QStringLiteral("CmdLetture"));
    const QRect own = button->geometry();
    QVERIFY(m_window->rect().contains(own));
    // Siblings share the parent's coordinates, so their geometries can be compared directly;
    // deeper descendants cannot, and lie in their own parent's system. isVisibleTo leaves out
    // controls that are explicitly hidden.
    for (QWidget *w : m_window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w != button && w->isVisibleTo(m_window))
            QVERIFY2(!w->geometry().intersects(own), qPrintable(w->objectName()));
    }
    // Its caption is not clipped.
    QVERIFY(button->sizeHint().width() <= own.width());
    // The caption has two lines, so the height matters as much as the width.
    QVERIFY(button->sizeHint().height() <= own.height());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
