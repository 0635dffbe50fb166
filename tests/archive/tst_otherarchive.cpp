// "APRI ARCHIVIO" with the archive window still loaded on another archive: what was pending
// there reaches its file first, and the archive chosen is the one shown. The main window says
// which archive is open and how many jobs it holds.

#include "ArchiveTestFiles.h"
#include "ArchiveWindowDriver.h"
#include "JobFixture.h"
#include "ScriptedDialogs.h"
#include "ServerArchives.h"
#include "app/MainWindow.h"
#include "archive/ArchiveWindow.h"
#include "core/StatoLavoro.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using archivetest::click;
using archivetest::Peek;
using archivetest::pressWithArchive;
using archivetest::record;

// Presses the main window's archive and SALVA buttons with dialogs answered from queues, then
// checks the archive files and the status label. init() builds a new folder, job, dialogs, window
// and two archives for each test or data row. Tests choose an archive through open(), which
// returns the owner shown, so that the choice and its outcome are checked in one comparison. File
// contents are read through Peek, on a connection apart from the window's, so a change counts only
// once it has reached the file. The servers start once and are shared by the rows.
class TestOtherArchive : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void otherArchiveGetsWhatWasPending_data();
    void otherArchiveGetsWhatWasPending();
    void pendingThatCannotBeWritten_data();
    void pendingThatCannotBeWritten();
    void sameArchiveByAnotherName_data();
    void sameArchiveByAnotherName();
    void archiveLine_data();
    void archiveLine();

private:
    // Chooses file in the dialog of "APRI ARCHIVIO"; onShown runs on the archive window shown,
    // which is then hidden with "&Chiudi". The owner of the record on show ("" when none).
    QString open(const QString &file, const std::function<void(ArchiveWindow &)> &onShown = {});
    // The fallback matches no expected text, so a label missing from the window fails the
    // comparison with a readable value instead of dereferencing null.
    QString line() const
    {
        const auto *label = m_main->findChild<QLabel *>(QStringLiteral("LblArchivio"));
        return label ? label->text() : QStringLiteral("<no line>");
    }

    // Members are destroyed in reverse order, so the window would go before the dialogs and the
    // job it was built on, and the folder after them. The servers, declared later, would go before
    // the window, but cleanup() has destroyed it by then.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StatoLavoro> m_stato;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<MainWindow> m_main;
    archivetest::ServerArchives m_servers;
    QString m_first;  // tre.mdb: Primo, Secondo, Terzo
    QString m_second; // altro.mdb: Altro
};

void TestOtherArchive::initTestCase()
{
    QCOMPARE(m_servers.start(), QString());
}

void TestOtherArchive::init()
{
    // The previous row's folder, job and dialogs are replaced here, which works because cleanup()
    // has already destroyed the window built on them.
    m_dir = std::make_unique<QTemporaryDir>();
    m_stato = std::make_unique<StatoLavoro>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_main = std::make_unique<MainWindow>(*m_stato, *m_dialogs);
    m_first = archivetest::makeThreeRecords(m_dir->filePath(QStringLiteral("tre.mdb")));
    m_second = m_dir->filePath(QStringLiteral("altro.mdb"));
    // makeArchive returns the text of the problem, so an empty string means the archive was made.
    QVERIFY(archivetest::makeArchive(m_second, {record(QStringLiteral("Altro"))}).isEmpty());
}

void TestOtherArchive::cleanup()
{
    // The end of the program writes what is still pending, as a user's would.
    if (m_main)
        m_main->close();
    // The window is destroyed now, while the job, the dialogs and the folder with its archives
    // still exist; the next init() replaces all of them.
    m_main.reset();
}

QString TestOtherArchive::open(const QString &file,
                               const std::function<void(ArchiveWindow &)> &onShown)
{
    // This value stays when the callback never runs, so a window that was not shown cannot be
    // confused with a record whose owner is empty.
    QString owner = QStringLiteral("<not shown>");
    // The answer has to be in the queue before the button is pressed, because the file dialog asks
    // for it during the press.
    m_dialogs->fileAnswers.enqueue(file);
    pressWithArchive(*m_main, "cmdarchivio", [&](ArchiveWindow &w) {
        // The owner is read before onShown, which may move to another record: opening tre.mdb with
        // moveNext() returns "Primo" although the window is left on "Secondo".
        owner = w.fieldText(0);
        if (onShown)
            onShown(w);
    });
    return owner;
}

void TestOtherArchive::otherArchiveGetsWhatWasPending_data()
{
    // SALVA leaves a whole new record pending, edit leaves one changed box on record 2, and
    // nothing is the control, whose file must not change by a byte.
    QTest::addColumn<QString>("pending");
    QTest::newRow("a job saved with SALVA, left with &Chiudi") << "SALVA";
    QTest::newRow("an edit on the record left on show") << "edit";
    QTest::newRow("nothing") << "nothing";
}

void TestOtherArchive::otherArchiveGetsWhatWasPending()
{
    QFETCH(QString, pending);
    // The window is left on record 2. It stays loaded while hidden, which is why the edit row
    // finds "Secondo" when it opens the same file again.
    QCOMPARE(open(m_first, [](ArchiveWindow &w) { w.binding()->moveNext(); }),
             QStringLiteral("Primo"));
    if (pending == QLatin1String("SALVA")) {
        jobtest::makeComplete(*m_stato);
        // The callback presses nothing, so the new record is still unconfirmed when the window is
        // hidden.
        QVERIFY(pressWithArchive(*m_main, "CmdSalva", [](ArchiveWindow &) {}));
    } else if (pending == QLatin1String("edit")) {
        // Box 60 is the Provincia column, as the check on the file below shows. The edit is left
        // without "&Aggiorna" on purpose.
        QCOMPARE(open(m_first, [](ArchiveWindow &w) { w.setFieldText(60, QStringLiteral("BO")); }),
                 QStringLiteral("Secondo"));
    }
    // The test needs a window that is hidden but not unloaded, since that window holds what is
    // pending.
    QVERIFY(m_main->loadedArchiveWindow()->isHidden());
    const QByteArray before = archivetest::bytes(m_first);
    // A QPointer becomes null if the window is deleted, so a new window that happens to get the
    // old address is not mistaken for the old one.
    QPointer<ArchiveWindow> old = m_main->loadedArchiveWindow();

    QString caption;
    QCOMPARE(open(m_second, [&](ArchiveWindow &w) { caption = w.windowTitle(); }),
             QStringLiteral("Altro"));
    QCOMPARE(caption, QStringLiteral("Programma <Provasta> - Archivio") + m_second +
                          QStringLiteral("  -   Vendil"));
    QVERIFY(m_main->loadedArchiveWindow() != old.data());
    QCOMPARE(m_main->loadedArchiveWindow()->databaseName(), m_second);
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.join('\n')));
    // A pending change that can be written is written without asking the user.
    QCOMPARE(m_dialogs->questions.size(), 0);

    // The file is read while the program is still open, so the change must have been written by
    // the choice of the other archive and not by the close in cleanup().
    Peek peek(m_first);
    if (pending == QLatin1String("SALVA")) {
        QCOMPARE(peek.counters(), (QList<qint64>{1, 2, 3, 4}));
        // The column holds the name padded to 25 characters: "Rossi Mario" has 11, so 14 spaces
        // follow it.
        QCOMPARE(peek.value(4, QStringLiteral("Proprietario")).toString(),
                 QStringLiteral("Rossi Mario").leftJustified(25));
    } else if (pending == QLatin1String("edit")) {
        QCOMPARE(peek.value(2, QStringLiteral("Provincia")).toString(), QStringLiteral("BO"));
    } else {
        QCOMPARE(archivetest::bytes(m_first), before);
    }
    // The pending record went to its own file only; the archive just chosen still has its single
    // record.
    QCOMPARE(Peek(m_second).counters(), QList<qint64>{1});
}

void TestOtherArchive::pendingThatCannotBeWritten_data()
{
    // Another program holds the first archive while the second is chosen, a saved record
    // pending in the first.
    QTest::addColumn<QList<bool>>("answers"); // true: "Riprova"
    // Questions count from 1. A 0 means the file stays held through all of them, and the test
    // frees it afterwards.
    QTest::addColumn<int>("freedAt");         // the question during which the file is freed
    QTest::addColumn<bool>("written");
    QTest::newRow("Riprova once the file is free") << QList<bool>{true} << 1 << true;
    // Two answers mean two questions: the first retry finds the file still held and asks again,
    // and the second answer gives the record up.
    QTest::newRow("Riprova while held, then Apri senza salvare")
        << QList<bool>{true, false} << 0 << false;
    QTest::newRow("Apri senza salvare") << QList<bool>{false} << 0 << false;
}

void TestOtherArchive::pendingThatCannotBeWritten()
{
    QFETCH(QList<bool>, answers);
    QFETCH(int, freedAt);
    QFETCH(bool, written);
    // With the archive already set in the job, SALVA loads it and no file dialog has to be
    // answered.
    m_stato->setArchivioScelto(m_first);
    jobtest::makeComplete(*m_stato);
    QVERIFY(pressWithArchive(*m_main, "CmdSalva", [](ArchiveWindow &) {}));
    const QByteArray before = archivetest::bytes(m_first);
    Peek other(m_first);
    // An exclusive SQLite transaction shuts out other writers until it ends. It is taken after
    // SALVA, because the window had to read the file first, and as it changes nothing, ROLLBACK
    // merely frees the file.
    QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    for (const bool answer : std::as_const(answers))
        m_dialogs->questionAnswers.enqueue(answer);
    // The question being asked is already in the list, so with freedAt 1 the file is freed during
    // the first question, before its answer leads to the retry.
    m_dialogs->onQuestion = [&] {
        if (m_dialogs->questions.size() == freedAt)
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    };

    // Whatever the answers, the archive chosen is the one shown.
    QCOMPARE(open(m_second), QStringLiteral("Altro"));
    // The lock has to be gone before the file is read below, and before cleanup() closes the
    // program.
    if (freedAt == 0)
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    QCOMPARE(m_main->loadedArchiveWindow()->databaseName(), m_second);

    // No question beyond the queued answers: a retry that succeeds goes straight on, and giving up
    // does not ask twice.
    QCOMPARE(m_dialogs->questions.size(), answers.size());
    // Every question, including the one repeated after a failed retry, must name record 4, its
    // file, the cause and what is lost.
    for (const ScriptedDialogs::QuestionCall &q : std::as_const(m_dialogs->questions)) {
        QVERIFY2(q.text.startsWith(QStringLiteral("Il record numero 4 non è stato scritto nel "
                                                  "file archivio \"") +
                                   m_first) &&
                     q.text.contains(QStringLiteral("bloccato da un altro programma")) &&
                     q.text.endsWith(QStringLiteral("Aprendo l'altro archivio senza salvare, le "
                                                    "modifiche di questo record vanno perse.")),
                 qPrintable(q.text));
        QCOMPARE(q.first, QStringLiteral("Riprova"));
        QCOMPARE(q.second, QStringLiteral("Apri senza salvare"));
    }
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.join('\n')));
    if (written) {
        QCOMPARE(Peek(m_first).counters(), (QList<qint64>{1, 2, 3, 4}));
        QCOMPARE(Peek(m_first).value(4, QStringLiteral("Proprietario")).toString(),
                 QStringLiteral("Rossi Mario").leftJustified(25));
    } else {
        // The record given up leaves no trace, not even a rewritten page.
        QCOMPARE(archivetest::bytes(m_first), before);
    }
}

void TestOtherArchive::sameArchiveByAnotherName_data()
{
    // Names are relative to the test's folder, and each of them leads to the file m_first names.
    QTest::addColumn<QString>("name");
    QTest::newRow("the same path") << "tre.mdb";
    QTest::newRow("through its folder's own entry") << "./tre.mdb";
    QTest::newRow("through a symbolic link") << "collegamento.mdb";
}

void TestOtherArchive::sameArchiveByAnotherName()
{
    QFETCH(QString, name);
    QVERIFY(QFile::link(m_first, m_dir->filePath(QStringLiteral("collegamento.mdb"))));
    // The window is left on record 2 with an unconfirmed edit, two things that loading the archive
    // afresh would lose.
    QCOMPARE(open(m_first,
                  [](ArchiveWindow &w) {
                      w.binding()->moveNext();
                      w.setFieldText(60, QStringLiteral("BO"));
                  }),
             QStringLiteral("Primo"));
    QPointer<ArchiveWindow> old = m_main->loadedArchiveWindow();

    // Shown as it was left: the same window, record and edit, nothing written meanwhile.
    QString provincia;
    // The path is joined by hand, so "./tre.mdb" reaches the program exactly as spelled.
    QCOMPARE(open(m_dir->path() + QLatin1Char('/') + name,
                  [&](ArchiveWindow &w) { provincia = w.fieldText(60); }),
             QStringLiteral("Secondo"));
    QCOMPARE(provincia, QStringLiteral("BO"));
    // Checked first, because with both pointers null the next comparison would pass.
    QVERIFY(old);
    QCOMPARE(m_main->loadedArchiveWindow(), old.data());
    // The window keeps the name it was opened with and does not take over the other spelling.
    QCOMPARE(m_main->loadedArchiveWindow()->databaseName(), m_first);
    // Still null in the file, so the "BO" read from the window is the pending edit and not a value
    // written and loaded again.
    QVERIFY(Peek(m_first).value(2, QStringLiteral("Provincia")).isNull());
    QCOMPARE(m_dialogs->questions.size(), 0);
}

void TestOtherArchive::archiveLine_data()
{
    // Steps are separated by a comma and a space and run in order: "open, SALVA Aggiorna" is two
    // steps, the second one confirmed.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("expected"); // %1: the archive's name
    QTest::newRow("no archive chosen yet") << ""
                                           << "Nessun archivio aperto";
    QTest::newRow("three records, the window hidden") << "open"
                                                      << "Archivio: tre.mdb — 3 lavori";
    QTest::newRow("one record") << "open altro"
                                << "Archivio: altro.mdb — 1 lavoro";
    QTest::newRow("another archive chosen") << "open, open altro"
                                            << "Archivio: altro.mdb — 1 lavoro";
    QTest::newRow("an empty archive: &Chiudi unloads the window") << "open vuoto"
                                                                  << "Nessun archivio aperto";
    QTest::newRow("a file that is not an archive") << "open testo"
                                                   << "Nessun archivio aperto";
    // The pending job is counted apart from those in the file: 3 stored and 1 waiting, not 4.
    QTest::newRow("a job saved, not yet written") << "open, SALVA"
                                                  << "Archivio: tre.mdb — 3 lavori, più 1 non "
                                                     "ancora scritto";
    QTest::newRow("a job saved and written with &Aggiorna") << "open, SALVA Aggiorna"
                                                            << "Archivio: tre.mdb — 4 lavori";
    QTest::newRow("a record deleted") << "open Elimina"
                                      << "Archivio: tre.mdb — 2 lavori";
    // The second open belongs to the case: the count is checked only after the window has been
    // shown again.
    QTest::newRow("another program added a record, the window shown again")
        << "open, other, open"
        << "Archivio: tre.mdb — 4 lavori";
    QTest::newRow("a read-only file") << "read-only, open"
                                      << "Archivio: tre.mdb (sola lettura) — 3 lavori";
    QTest::newRow("the window unloaded") << "open, unload"
                                         << "Nessun archivio aperto";
    QTest::newRow("an office archive") << "open server"
                                       << "Archivio: %1 — 3 lavori";
}

void TestOtherArchive::archiveLine()
{
    QFETCH(QString, steps);
    QFETCH(QString, expected);
    // Every row starts from this text, so any other text at the end comes from its steps.
    QCOMPARE(line(), QStringLiteral("Nessun archivio aperto"));
    const QString empty = m_dir->filePath(QStringLiteral("vuoto.mdb"));
    QVERIFY(archivetest::makeArchive(empty).isEmpty());
    const QString text = m_dir->filePath(QStringLiteral("note.txt"));
    QFile note(text);
    QVERIFY(note.open(QIODevice::WriteOnly) && note.write("non un archivio\n") > 0);
    note.close();
    // Filled by the "open server" step alone; the other rows have no %1 to put it in.
    QString database;
    const QString server = m_dir->filePath(QStringLiteral("studio.archivio"));

    // Skipping empty parts makes "" mean no steps; otherwise it would give one empty step and end
    // in the QFAIL below.
    for (const QString &step : steps.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
        if (step == QLatin1String("open")) {
            open(m_first);
        } else if (step == QLatin1String("open altro")) {
            open(m_second);
        } else if (step == QLatin1String("open vuoto")) {
            open(empty);
        } else if (step == QLatin1String("open testo")) {
            open(text);
            m_dialogs->messages.clear(); // the data-error message, told by the archive window
        } else if (step == QLatin1String("open Elimina")) {
            // The deletion happens while the window is shown, so the line read later must have
            // followed it from 3 to 2.
            open(m_first, [](ArchiveWindow &w) { click(w, "cmdDelete"); });
        } else if (step == QLatin1String("open server")) {
            // The database has to exist before makeArchive can put the three records in it.
            QCOMPARE(m_servers.emptyDatabase(server, &database), QString());
            QCOMPARE(archivetest::makeArchive(server, {record(QStringLiteral("Uno")),
                                                       record(QStringLiteral("Due")),
                                                       record(QStringLiteral("Tre"))}),
                     QString());
            open(server);
        } else if (step.startsWith(QLatin1String("SALVA"))) {
            jobtest::makeComplete(*m_stato);
            QVERIFY(pressWithArchive(*m_main, "CmdSalva", [&](ArchiveWindow &w) {
                // Only "SALVA Aggiorna" confirms the record; plain "SALVA" leaves it pending when
                // the window is hidden.
                if (step.endsWith(QLatin1String("Aggiorna")))
                    click(w, "cmdUpdate");
            }));
        } else if (step == QLatin1String("other")) {
            // The temporary Peek is gone at the end of the statement, so its connection does not
            // linger into the next step.
            QVERIFY(Peek(m_first).exec(
                QStringLiteral("INSERT INTO Provasta (Proprietario) VALUES ('Quarto')")));
        } else if (step == QLatin1String("read-only")) {
            // setPermissions replaces the whole set, so naming the owner's read right alone takes
            // every write right away.
            QVERIFY(QFile::setPermissions(m_first, QFileDevice::ReadOwner));
        } else if (step == QLatin1String("unload")) {
            QVERIFY(m_main->unloadArchiveWindow());
        } else {
            // A misspelt step fails its row instead of being passed over.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
    // replace() is used because arg() warns when the text has no %1, as in all rows but the
    // server's. It works on a copy, since it changes the string in place.
    QCOMPARE(line(), QString(expected).replace(QStringLiteral("%1"), database));
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.join('\n')));
}

QTEST_MAIN(TestOtherArchive)
#include "tst_otherarchive.moc"
