// AZZERA and CHIUDI with a job typed or changed since it was last saved or read: the user is
// asked before it is dropped; a job with nothing to lose goes at once.

#include "ArchiveTestFiles.h"
#include "ArchiveWindowDriver.h"
#include "JobFixture.h"
#include "ScriptedDialogs.h"
#include "app/MainWindow.h"
#include "archive/ArchiveWindow.h"
#include "core/StatoLavoro.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using archivetest::click;
using archivetest::Peek;
using archivetest::pressWithArchive;
using archivetest::record;

namespace {

// The smallest load test that is not empty: one gauge and no rows. It is enough to count as
// readings the user would lose.
LoadTest oneGauge()
{
    LoadTest test;
    test.insertGauge(0, Gauge{QStringLiteral("F1"), GaugePosition::Midspan, 0.01});
    return test;
}

} // namespace

// Two tables drive the tests. The first varies what happened to the job and checks whether the
// question appears; the second keeps an unsaved job and varies the answer, then checks the job,
// the file and the end of the program.
class TestUnsavedJob : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void askedOnlyWhenSomethingIsLost_data();
    void askedOnlyWhenSomethingIsLost();
    void answers_data();
    void answers();

private:
    // Runs what happened to the job before the command.
    void live(const QString &history);
    // After a reset the job's name is back to "NUOVO", while makeComplete gives it another one; so
    // this tells a dropped job from a kept one.
    bool reset() const { return m_stato->marcatore() == QStringLiteral("NUOVO"); }

    // Members are destroyed in reverse order, so the window would go before the dialogs and the
    // state it refers to, and the temporary folder last.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StatoLavoro> m_stato;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<MainWindow> m_main;
    QString m_file;
};

// Each row starts from an archive with one record, already chosen in the state, so SALVA can open
// it without asking for a file. Field 14 holds " 400", which is the luce of 400 that live()
// expects after reading the record.
void TestUnsavedJob::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_stato = std::make_unique<StatoLavoro>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_main = std::make_unique<MainWindow>(*m_stato, *m_dialogs);
    m_file = m_dir->filePath(QStringLiteral("lavori.mdb"));
    QVERIFY(archivetest::makeArchive(
                m_file, {record(QStringLiteral("Primo"), {{14, QStringLiteral(" 400")},
                                                          {35, QStringLiteral(" 300")},
                                                          {40, QStringLiteral(" 1,5")}})})
                .isEmpty());
    m_stato->setArchivioScelto(m_file);
}

void TestUnsavedJob::cleanup()
{
    // The window must go while the state and the dialogs still exist: the next init() replaces
    // those two before it creates a new window.
    m_main.reset();
}

// Turns a name from the table into real user actions. The saving and reading paths go through the
// main window's buttons and the archive window, so whatever they record about the job is recorded
// as in normal use.
void TestUnsavedJob::live(const QString &history)
{
    // Completes the job, presses SALVA and runs inWindow on the archive window that opens. With an
    // empty function the new record is left waiting there, not yet written by &Aggiorna.
    const auto salva = [this](const std::function<void(ArchiveWindow &)> &inWindow) {
        jobtest::makeComplete(*m_stato);
        QVERIFY(pressWithArchive(*m_main, "CmdSalva", inWindow));
    };
    // Opens the archive and reads its one record into the job. The check on luce proves the record
    // arrived; without it a failed reading would look like an untouched job.
    const auto leggi = [this] {
        m_dialogs->fileAnswers.enqueue(m_file);
        QVERIFY(pressWithArchive(*m_main, "cmdarchivio",
                                 [](ArchiveWindow &w) { click(w, "cmdleggi"); }));
        QCOMPARE(m_stato->lavoro().luce, qint16(400));
    };
    // Empty on purpose: "nothing" is a known history and must not reach the QFAIL at the end.
    if (history == QLatin1String("nothing")) {
    } else if (history == QLatin1String("typed")) {
        jobtest::makeComplete(*m_stato);
    } else if (history == QLatin1String("typed, then put back")) {
        // The value goes to 450 and back to 0, so a job counts as changed by what it holds now and
        // not by having been touched.
        m_stato->lavoro().luce = 450;
        m_stato->lavoro().luce = 0;
    } else if (history == QLatin1String("readings typed")) {
        m_stato->setLetture(oneGauge());
    } else if (history == QLatin1String("saved, waiting in the window")) {
        salva([](ArchiveWindow &) {});
    } else if (history == QLatin1String("saved and written")) {
        salva([](ArchiveWindow &w) { click(w, "cmdUpdate"); });
    } else if (history == QLatin1String("saved, then changed")) {
        salva([](ArchiveWindow &) {});
        // makeComplete gives a luce of 500, so this differs from the saved job by a single unit.
        m_stato->lavoro().luce = 501;
    } else if (history == QLatin1String("saved, then readings typed")) {
        salva([](ArchiveWindow &) {});
        m_stato->setLetture(oneGauge());
    } else if (history == QLatin1String("saved, the new record deleted")) {
        // The saved copy is removed again before it reaches the file, so the job in memory is once
        // more the one copy and the question must come back.
        salva([](ArchiveWindow &w) { click(w, "cmdDelete"); });
    } else if (history == QLatin1String("saved, the new record left unsaved")) {
        salva([this](ArchiveWindow &w) {
            // A second connection holds an exclusive lock on the file, so the window cannot write
            // its new record when it closes. It asks what to do, and the queued false chooses to
            // leave without saving. The lock is released afterwards so that the file can be read
            // again.
            Peek other(m_file);
            QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            m_dialogs->questionAnswers.enqueue(false); // "Esci senza salvare"
            w.reject();
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        });
        // The file still has its first record alone, which proves that the new one was really
        // given up.
        QCOMPARE(Peek(m_file).counters(), QList<qint64>{1});
    } else if (history == QLatin1String("read")) {
        leggi();
    } else if (history == QLatin1String("read, then changed")) {
        leggi();
        m_stato->lavoro().Comune = QStringLiteral("Forlì");
    } else if (history == QLatin1String("typed, then read")) {
        jobtest::makeComplete(*m_stato);
        // Reading replaces the typed job with a stored one, so nothing unsaved is left in memory.
        leggi();
    } else {
        // A name in the table without a branch here fails the row instead of passing as "nothing".
        QFAIL(qPrintable(QStringLiteral("unknown history ") + history));
    }
}

void TestUnsavedJob::askedOnlyWhenSomethingIsLost_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("history");
    QTest::addColumn<bool>("asked");
    const QList<std::pair<const char *, bool>> histories = {
        {"nothing", false},
        {"typed", true},
        {"typed, then put back", false},
        {"readings typed", true},
        {"saved, waiting in the window", false},
        {"saved and written", false},
        {"saved, then changed", true},
        {"saved, then readings typed", true},
        {"saved, the new record deleted", true},
        {"saved, the new record left unsaved", true},
        {"read", false},
        {"read, then changed", true},
        {"typed, then read", false},
    };
    // Both commands run through the same 13 histories, which gives 26 rows, because the decision
    // to ask must not depend on the command.
    for (const char *command : {"AZZERA", "CHIUDI"})
        for (const auto &[history, asked] : histories)
            QTest::addRow("%s, %s", command, history) << command << history << asked;
}

void TestUnsavedJob::askedOnlyWhenSomethingIsLost()
{
    QFETCH(QString, command);
    QFETCH(QString, history);
    QFETCH(bool, asked);
    live(history);
    // live() may leave messages and questions of its own. The choices are not cleared, so the
    // count below also shows that preparing the job asked none.
    m_dialogs->messages.clear();
    m_dialogs->questions.clear();
    QSignalSpy ending(m_main.get(), &MainWindow::programEnding);

    // Unanswered, the question takes its default: the command goes on as it always did.
    click(*m_main, command == QLatin1String("AZZERA") ? "CmdAzzera" : "cmdchiudi");
    // One choice when something would be lost, none otherwise.
    QCOMPARE(m_dialogs->choices.size(), asked ? 1 : 0);
    if (asked)
        QVERIFY2(m_dialogs->choices[0].text.startsWith(
                     QStringLiteral("Il lavoro corrente non è stato salvato in archivio.")),
                 qPrintable(m_dialogs->choices[0].text));
    QVERIFY(reset());
    QVERIFY(m_stato->letture().isEmpty());
    // Both commands reset the job, but CHIUDI alone ends the program, and announces it once.
    QCOMPARE(ending.count(), command == QLatin1String("CHIUDI") ? 1 : 0);
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.join('\n')));
    QCOMPARE(m_dialogs->questions.size(), 0);

    // Reset, the job has nothing left to lose.
    if (command == QLatin1String("AZZERA")) {
        // A second AZZERA must not ask again: the count of choices stays where the first press
        // left it.
        click(*m_main, "CmdAzzera");
        QCOMPARE(m_dialogs->choices.size(), asked ? 1 : 0);
    }
}

// Each row gives the answer to the question, the button then pressed in the archive window, and
// the expected outcome. An empty inWindow means that no button is pressed there.
void TestUnsavedJob::answers_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<bool>("archiveChosen");
    QTest::addColumn<QString>("answer");   // the button chosen; "": the default
    QTest::addColumn<QString>("inWindow"); // the archive window's button pressed after Salva
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<bool>("dropped"); // the job reset, and the program ended for CHIUDI
    QTest::addColumn<QList<qint64>>("counters");
    QTest::addColumn<QString>("message");

    const QStringList azzera{"Salva", "Azzera senza salvare", "Annulla"};
    const QStringList chiudi{"Salva", "Esci senza salvare", "Annulla"};
    // Record counters expected in the file: 1 is the record made by init(), 2 the one added by
    // saving the job.
    const QList<qint64> before{1};
    const QList<qint64> saved{1, 2};
    // For a complete job the default is button 1, to go on without saving, so the job is dropped
    // and the file stays as it was.
    QTest::newRow("AZZERA, the default") << "AZZERA" << true << true << ""
                                         << "" << azzera << 1 << true << before << "";
    QTest::newRow("AZZERA, Annulla") << "AZZERA" << true << true << "Annulla"
                                     << "" << azzera << 1 << false << before << "";
    QTest::newRow("AZZERA, Salva, &Aggiorna") << "AZZERA" << true << true << "Salva"
                                              << "cmdUpdate" << azzera << 1 << true << saved << "";
    // Closing the window counts as saved for AZZERA: the job is reset although the file does not
    // hold the record yet.
    QTest::newRow("AZZERA, Salva, &Chiudi: the record waits in the window")
        << "AZZERA" << true << true << "Salva"
        << "cmdClose" << azzera << 1 << true << before << "";
    // Deleting the new record undoes the save, so AZZERA must stop and keep the job in memory.
    QTest::newRow("AZZERA, Salva, the new record deleted")
        << "AZZERA" << true << true << "Salva"
        << "cmdDelete" << azzera << 1 << false << before
        << "Il record eliminato era l'ultimo: ora è visualizzato l'ultimo record dell'archivio.";
    // Salva has no archive to write to: the user gets a message, no window opens and the job is
    // kept.
    QTest::newRow("AZZERA, Salva before any archive was chosen")
        << "AZZERA" << true << false << "Salva"
        << "" << azzera << 1 << false << before << "PRIMA BISOGNA CHIAMARE L'ARCHIVIO";
    QTest::newRow("CHIUDI, the default") << "CHIUDI" << true << true << ""
                                         << "" << chiudi << 1 << true << before << "";
    QTest::newRow("CHIUDI, Annulla") << "CHIUDI" << true << true << "Annulla"
                                     << "" << chiudi << 1 << false << before << "";
    QTest::newRow("CHIUDI, Salva, &Aggiorna") << "CHIUDI" << true << true << "Salva"
                                              << "cmdUpdate" << chiudi << 1 << true << saved << "";
    // Unlike the same answer under AZZERA, the waiting record is already in the file when the test
    // looks, because ending the program writes it.
    QTest::newRow("CHIUDI, Salva, &Chiudi: written as the program ends")
        << "CHIUDI" << true << true << "Salva"
        << "cmdClose" << chiudi << 1 << true << saved << "";
    // An incomplete job cannot be saved, so Salva is not offered and the default moves to index 0,
    // still the button that goes on without saving.
    QTest::newRow("an incomplete job, AZZERA, the default")
        << "AZZERA" << false << true << ""
        << "" << QStringList{"Azzera senza salvare", "Annulla"} << 0 << true << before << "";
    QTest::newRow("an incomplete job, CHIUDI, Annulla")
        << "CHIUDI" << false << true << "Annulla"
        << "" << QStringList{"Esci senza salvare", "Annulla"} << 0 << false << before << "";
}

void TestUnsavedJob::answers()
{
    QFETCH(QString, command);
    QFETCH(bool, complete);
    QFETCH(bool, archiveChosen);
    QFETCH(QString, answer);
    QFETCH(QString, inWindow);
    QFETCH(QStringList, buttons);
    QFETCH(int, defaultButton);
    QFETCH(bool, dropped);
    QFETCH(QList<qint64>, counters);
    QFETCH(QString, message);
    const bool azzera = command == QLatin1String("AZZERA");
    if (!archiveChosen)
        m_stato->setArchivioScelto(QString());
    // Fills the job without saving it, so the question is due in each row.
    jobtest::makeComplete(*m_stato);
    if (!complete) {
        // Marks the first three groups again and leaves out the fourth, index 3. That is the
        // FRECCIA DI LETTURA the question must report as missing.
        m_stato->azzeraFatti();
        for (int k = 0; k < 3; ++k)
            m_stato->segnaFatto(k);
    }
    // With nothing queued, ScriptedDialogs takes the default button; an explicit answer is matched
    // by its caption.
    if (!answer.isEmpty())
        m_dialogs->choiceAnswers.enqueue(answer);
    QSignalSpy ending(m_main.get(), &MainWindow::programEnding);

    QString shownOn;
    // True when the archive window appeared during the command. The name on its current record is
    // noted before any button is pressed, since deleting would move to another record.
    const bool shown =
        pressWithArchive(*m_main, azzera ? "CmdAzzera" : "cmdchiudi", [&](ArchiveWindow &w) {
            shownOn = w.fieldText(0).trimmed();
            if (!inWindow.isEmpty())
                click(w, inWindow.toLatin1().constData());
        });

    QCOMPARE(m_dialogs->choices.size(), 1);
    const ScriptedDialogs::ChoiceCall &asked = m_dialogs->choices[0];
    QCOMPARE(asked.buttons, buttons);
    QCOMPARE(asked.defaultButton, defaultButton);
    // Escape is the last button, Annulla: index 2 of three, or 1 of two when Salva is missing.
    // Leaving the question by the keyboard therefore keeps the job.
    QCOMPARE(asked.escapeButton, int(buttons.size()) - 1);
    QVERIFY2(asked.text.startsWith(
                 QStringLiteral("Il lavoro corrente non è stato salvato in archivio.")) &&
                 asked.text.contains(azzera ? QStringLiteral("Azzerando senza salvare")
                                            : QStringLiteral("Uscendo senza salvare")),
             qPrintable(asked.text));
    if (!complete)
        QVERIFY2(asked.text.contains(QStringLiteral("manca FRECCIA DI LETTURA")),
                 qPrintable(asked.text));
    // Salva shows the archive window on the job's new record, as SALVA does.
    QCOMPARE(shown, answer == QLatin1String("Salva") && archiveChosen);
    if (shown)
        QCOMPARE(shownOn, QStringLiteral("Rossi Mario"));
    QCOMPARE(reset(), dropped);
    // A kept job must be intact as well, with the luce of 500 that makeComplete gave it.
    if (!dropped)
        QCOMPARE(m_stato->lavoro().luce, qint16(500));
    // Emitted once when CHIUDI goes through, and not at all when the user cancels or the command
    // is AZZERA.
    QCOMPARE(ending.count(), dropped && !azzera ? 1 : 0);
    QCOMPARE(m_dialogs->messages, message.isEmpty() ? QStringList() : QStringList{message});
    // Read through a connection of its own, so it shows what has reached the file and not what the
    // window holds.
    QCOMPARE(Peek(m_file).counters(), counters);
    if (azzera && inWindow == QLatin1String("cmdClose")) {
        // The saved record waits in the hidden window and reaches the file at the end.
        QVERIFY(m_main->loadedArchiveWindow()->binding()->isNewRecord());
        // Closing the main window writes the waiting record, and the counters go from 1 to 1 and
        // 2.
        m_main->close();
        QCOMPARE(Peek(m_file).counters(), (QList<qint64>{1, 2}));
    }
}

QTEST_MAIN(TestUnsavedJob)
#include "tst_unsavedjob.moc"
