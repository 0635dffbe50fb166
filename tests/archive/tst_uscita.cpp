// The end of the program with the archive window still loaded: nothing pending is lost.

#include "ArchiveTestFiles.h"
#include "ArchiveWindowDriver.h"
#include "JobFixture.h"
#include "ScriptedDialogs.h"
#include "app/MainWindow.h"
#include "archive/ArchiveWindow.h"
#include "core/StatoLavoro.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using archivetest::Peek;
using archivetest::record;

using archivetest::click;
using archivetest::pressWithArchive;

// A saved record or an edit stays pending while the archive window is merely hidden, and goes to
// the file when the program ends. The tests compare the file before and after that moment through
// Peek, which reads it apart from the window. They also cover a file held by another program,
// where the user is asked whether to try again or give the record up.
class TestUscita : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void savedRecordWrittenAtExit_data();
    void savedRecordWrittenAtExit();
    void editOnHiddenWindowWrittenAtExit();
    void recordThatCannotBeWritten_data();
    void recordThatCannotBeWritten();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StatoLavoro> m_stato;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<MainWindow> m_main;
    QString m_file;
};

void TestUscita::init()
{
    // The previous window goes before the state, dialogs and directory it was using, which the
    // next lines replace.
    m_main.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    m_stato = std::make_unique<StatoLavoro>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_main = std::make_unique<MainWindow>(*m_stato, *m_dialogs);
    m_file = m_dir->filePath(QStringLiteral("lavori.mdb"));
    // One record is already there with counter 1, so a record saved by a test gets counter 2.
    QVERIFY(archivetest::makeArchive(m_file, {record(QStringLiteral("Primo"))}).isEmpty());
    m_stato->setArchivioScelto(m_file);
}

void TestUscita::savedRecordWrittenAtExit_data()
{
    QTest::addColumn<bool>("byFrame");
    QTest::newRow("CHIUDI") << false;
    QTest::newRow("the frame") << true;
}

void TestUscita::savedRecordWrittenAtExit()
{
    QFETCH(bool, byFrame);
    jobtest::makeComplete(*m_stato);
    QString counter;
    QVERIFY(pressWithArchive(*m_main, "CmdSalva", [&](ArchiveWindow &w) {
        counter = w.fieldText(53);
        click(w, "cmdClose"); // hidden, the record still pending
    }));
    QCOMPARE(counter, QStringLiteral("2"));
    QVERIFY(m_main->loadedArchiveWindow());
    // The new record is not in the file yet. Without this check the test would also pass if the
    // save had written it at once.
    QCOMPARE(Peek(m_file).counters(), QList<qint64>{1});

    // Created after the save, so it counts just the signals sent by the closing below; either way
    // of closing must send exactly one.
    QSignalSpy ending(m_main.get(), &MainWindow::programEnding);
    if (byFrame)
        m_main->close();
    else
        click(*m_main, "cmdchiudi");
    QCOMPARE(ending.count(), 1);
    QVERIFY(!m_main->loadedArchiveWindow());
    QVERIFY(m_dialogs->messages.isEmpty());
    Peek peek(m_file);
    QCOMPARE(peek.counters(), (QList<qint64>{1, 2}));
    QCOMPARE(peek.value(2, QStringLiteral("Proprietario")).toString(),
             QStringLiteral("Rossi Mario").leftJustified(25));
    QCOMPARE(peek.value(2, QStringLiteral("luce")).toString(), QStringLiteral(" 500"));
}

// The same rule for a change to an existing record: the text typed in box 60 is still missing from
// the file once the window is hidden, and is there after the main window closes.
void TestUscita::editOnHiddenWindowWrittenAtExit()
{
    m_dialogs->fileAnswers.enqueue(m_file);
    QVERIFY(pressWithArchive(*m_main, "cmdarchivio", [&](ArchiveWindow &w) {
        w.setFieldText(60, QStringLiteral("BO"));
        click(w, "cmdClose");
    }));
    QVERIFY(Peek(m_file).value(1, QStringLiteral("Provincia")).isNull());
    m_main->close();
    QCOMPARE(Peek(m_file).value(1, QStringLiteral("Provincia")).toString(), QStringLiteral("BO"));
}

void TestUscita::recordThatCannotBeWritten_data()
{
    // Another program holds the file while the program ends (or the archive window closes)
    // with a saved record pending.
    QTest::addColumn<QString>("closing");
    QTest::addColumn<QList<bool>>("answers"); // true: "Riprova"
    // Counted from 1; with 0 the file stays held through the whole closing. In the second row
    // "Riprova" meets a file still held, so a second question follows and its answer gives the
    // record up.
    QTest::addColumn<int>("freedAt");         // the question during which the file is freed
    QTest::addColumn<bool>("written");
    QTest::newRow("CHIUDI, Riprova once the file is free")
        << "CHIUDI" << QList<bool>{true} << 1 << true;
    QTest::newRow("CHIUDI, Riprova while held, then Esci senza salvare")
        << "CHIUDI" << QList<bool>{true, false} << 0 << false;
    QTest::newRow("the main window's frame, Esci senza salvare")
        << "frame" << QList<bool>{false} << 0 << false;
    QTest::newRow("the archive window's frame, Riprova once the file is free")
        << "archive" << QList<bool>{true} << 1 << true;
    QTest::newRow("the archive window's frame, Esci senza salvare")
        << "archive" << QList<bool>{false} << 0 << false;
}

// A second connection holds the file with an exclusive transaction while the closing tries to
// write record 2. The scripted answers decide between another try and leaving without the record.
void TestUscita::recordThatCannotBeWritten()
{
    QFETCH(QString, closing);
    QFETCH(QList<bool>, answers);
    QFETCH(int, freedAt);
    QFETCH(bool, written);
    jobtest::makeComplete(*m_stato);
    Peek other(m_file);
    QByteArray before;
    QSignalSpy ending(m_main.get(), &MainWindow::programEnding);
    int endedBeforeAnswer = 0;
    for (const bool answer : std::as_const(answers))
        m_dialogs->questionAnswers.enqueue(answer);
    m_dialogs->onQuestion = [&] {
        // Adds up the programEnding signals already sent at the moment of each question. A total
        // of 0 shows that the program was not ending before the user had answered.
        endedBeforeAnswer += ending.count();
        // The current question is already in the list here, so size 1 means the first one. The
        // file is freed before the answer takes effect, and the "Riprova" that follows can write.
        if (m_dialogs->questions.size() == freedAt)
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    };
    QVERIFY(pressWithArchive(*m_main, "CmdSalva", [&](ArchiveWindow &w) {
        // Taken with the record pending and before the lock, as the state the file must still have
        // if the record is given up.
        before = archivetest::bytes(m_file);
        QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        if (closing == QLatin1String("archive"))
            w.reject();
        else
            click(w, "cmdClose");
    }));
    if (closing == QLatin1String("CHIUDI"))
        click(*m_main, "cmdchiudi");
    else if (closing == QLatin1String("frame"))
        m_main->close();
    // Ends the lock where no question did, before the file is read below. The transaction changed
    // nothing, so rolling it back leaves the bytes as they were.
    if (freedAt == 0)
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));

    // Asked once per try; nothing ended before the answer, no other box shown.
    QCOMPARE(m_dialogs->questions.size(), answers.size());
    for (const ScriptedDialogs::QuestionCall &q : std::as_const(m_dialogs->questions)) {
        QVERIFY2(q.text.startsWith(QStringLiteral("Il record numero 2 non è stato scritto")) &&
                     q.text.contains(QStringLiteral("bloccato da un altro programma")),
                 qPrintable(q.text));
        QCOMPARE(q.first, QStringLiteral("Riprova"));
        QCOMPARE(q.second, QStringLiteral("Esci senza salvare"));
    }
    QCOMPARE(endedBeforeAnswer, 0);
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.join('\n')));
    QVERIFY(!m_main->loadedArchiveWindow());
    // Closing the archive window by its frame ends that window but not the program, so no signal
    // is expected there.
    QCOMPARE(ending.count(), closing == QLatin1String("archive") ? 0 : 1);
    if (written) {
        QCOMPARE(Peek(m_file).counters(), (QList<qint64>{1, 2}));
        QCOMPARE(Peek(m_file).value(2, QStringLiteral("Proprietario")).toString(),
                 QStringLiteral("Rossi Mario").leftJustified(25));
    } else {
        QCOMPARE(archivetest::bytes(m_file), before);
    }
}

QTEST_MAIN(TestUscita)
#include "tst_uscita.moc"
