// The recovery file of the job's readings: begun at the first confirmed change, kept when the
// readings are replaced without being stored (AZZERA, Leggi), gone once they are stored, and
// offered at the next start: restored into the job or deleted.
#include "../core/LoadTestFixture.h"
#include "ArchiveTestFiles.h"
#include "ArchiveWindowDriver.h"
#include "JobFixture.h"
#include "ReadingsDriver.h"
#include "app/MainWindow.h"
#include "core/LoadTestJournal.h"

#include <QFile>

#include <QLabel>
#include <optional>

using readingstest::Program;

namespace {

// A file left by a program that ended without storing its readings.
QString leaveFile(const QString &folder, const LoadTest &test, const QString &description)
{
    LoadTestJournal journal;
    if (!journal.begin(folder, test, description).ok())
        return {};
    return journal.filePath(); // closed and kept as the journal goes
}

LoadTest changed(LoadTest test)
{
    test.setReading(1, 0, 1.11);
    return test;
}

} // namespace

class TestRecovery : public QObject
{
    Q_OBJECT
private slots:
    void offeredAtStart_data();
    void offeredAtStart();
    void offerNamesTheJobAndItsReadings();
    void fileWithoutReadingsGoesWithoutAQuestion();
    void restoredOneFirstTheOthersWait();
    void restoredReadingsAreKeptSafeAgain();
    void replacedReadingsLeaveTheFileForTheNextStart_data();
    void replacedReadingsLeaveTheFileForTheNextStart();
    void storedReadingsTakeTheFileAway();
    void failedWriteToldOnceAndKeptInSight();
    void mainWindowOffersAtStart();
    void readingsSavedInAnArchiveTakeTheFileAway_data();
    void readingsSavedInAnArchiveTakeTheFileAway();
};

void TestRecovery::offeredAtStart_data()
{
    QTest::addColumn<std::optional<bool>>("answer"); // true: the first button
    QTest::addColumn<bool>("restored");
    QTest::newRow("Ripristina") << std::optional<bool>(true) << true;
    QTest::newRow("Elimina") << std::optional<bool>(false) << false;
    QTest::newRow("Enter or Esc: the default") << std::optional<bool>() << true;
}

void TestRecovery::offeredAtStart()
{
    QFETCH(std::optional<bool>, answer);
    QFETCH(bool, restored);
    Program p;
    const LoadTest example = loadtest::workedExample();
    const QString left = leaveFile(p.dir.path(), example, QStringLiteral("Rossi Mario – Padova"));
    QVERIFY(!left.isEmpty());
    if (answer)
        p.dialogs.questionAnswers.enqueue(*answer);
    p.recovery.offerLeftovers(p.dialogs, nullptr);
    QCOMPARE(p.dialogs.questions.size(), 1);
    QCOMPARE(p.dialogs.questions[0].first, QStringLiteral("Ripristina"));
    QCOMPARE(p.dialogs.questions[0].second, QStringLiteral("Elimina"));
    QCOMPARE(p.stato.letture(), restored ? example : LoadTest());
    QVERIFY(!QFile::exists(left));
    // Restored readings are in a file of this program at once.
    QCOMPARE(p.recovery.filePath().isEmpty(), !restored);
    if (restored)
        QCOMPARE(LoadTestJournal::read(p.recovery.filePath()).test, example);
    QCOMPARE(LoadTestJournal::leftovers(p.dir.path()).size(), 0);
}

void TestRecovery::offerNamesTheJobAndItsReadings()
{
    Program p;
    leaveFile(p.dir.path(), loadtest::workedExample(), QStringLiteral("Rossi Mario – Padova"));
    p.recovery.offerLeftovers(p.dialogs, nullptr);
    QCOMPARE(p.dialogs.questions.size(), 1);
    const QString text = p.dialogs.questions[0].text;
    QVERIFY2(text.startsWith(QStringLiteral("Sono rimaste letture della prova di carico mai "
                                            "salvate in archivio.\n\nLavoro: Rossi Mario – "
                                            "Padova\nIniziate il ")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\n3 comparatori, 6 righe di letture.\n")),
             qPrintable(text));
    QVERIFY(text.endsWith(QStringLiteral("\nRipristinarle nel lavoro corrente o eliminarle?")));

    // A file cut short says what it could give back.
    LoadTestJournal::Recovered damaged;
    damaged.test = loadtest::workedExample();
    damaged.problem = QStringLiteral("Il file di recupero delle letture è danneggiato alla riga "
                                     "5: le letture sono quelle fino alla riga precedente.");
    QVERIFY(ReadingsRecovery::offerText(damaged).contains(damaged.problem));
}

void TestRecovery::fileWithoutReadingsGoesWithoutAQuestion()
{
    Program p;
    const QString left = leaveFile(p.dir.path(), LoadTest(), QString());
    p.recovery.offerLeftovers(p.dialogs, nullptr);
    QCOMPARE(p.dialogs.questions.size(), 0);
    QVERIFY(!QFile::exists(left));
}

void TestRecovery::restoredOneFirstTheOthersWait()
{
    Program p;
    const LoadTest older = loadtest::make(QStringLiteral("F1:mezzeria"), {"0;carico;0;0,00"});
    const LoadTest newer = loadtest::workedExample();
    const QString olderFile = leaveFile(p.dir.path(), older, QStringLiteral("Bianchi"));
    QFile file(olderFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                             QFileDevice::FileModificationTime));
    file.close();
    const QString newerFile = leaveFile(p.dir.path(), newer, QStringLiteral("Rossi"));
    p.recovery.offerLeftovers(p.dialogs, nullptr);
    // The most recent first; once restored, the other waits for the next start.
    QCOMPARE(p.dialogs.questions.size(), 1);
    QVERIFY(p.dialogs.questions[0].text.contains(QStringLiteral("Lavoro: Rossi\n")));
    QCOMPARE(p.stato.letture(), newer);
    QVERIFY(!QFile::exists(newerFile));
    QCOMPARE(LoadTestJournal::leftovers(p.dir.path()), QStringList{olderFile});
}

void TestRecovery::restoredReadingsAreKeptSafeAgain()
{
    QTemporaryDir folder;
    leaveFile(folder.path(), loadtest::workedExample(), QString());
    {
        StatoLavoro stato;
        ScriptedDialogs dialogs;
        ReadingsRecovery recovery(stato, folder.path());
        recovery.offerLeftovers(dialogs, nullptr);
        LoadTest next = stato.letture();
        next.setReading(5, 0, 0.27);
        recovery.rowChanged(5, next);
        stato.setLetture(next);
    } // the program ends without storing them
    StatoLavoro stato;
    ScriptedDialogs dialogs;
    ReadingsRecovery recovery(stato, folder.path());
    recovery.offerLeftovers(dialogs, nullptr);
    QCOMPARE(dialogs.questions.size(), 1);
    QCOMPARE(stato.letture().rows()[5].readings[0], std::optional<double>(0.27));
    QCOMPARE(stato.letture().rows().size(), 6);
}

void TestRecovery::replacedReadingsLeaveTheFileForTheNextStart_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("AZZERA") << "AZZERA";
    QTest::newRow("Leggi of another record") << "Leggi";
}

void TestRecovery::replacedReadingsLeaveTheFileForTheNextStart()
{
    QFETCH(QString, how);
    Program p;
    p.stato.setLetture(loadtest::workedExample());
    QVERIFY(p.open());
    // Readings read from an archive are not written until they change.
    QCOMPARE(p.recovery.filePath(), QString());
    Program::enter(p.readings(), 1, Program::gauge(0), QStringLiteral("1,11"));
    const QString first = p.recovery.filePath();
    QVERIFY(!first.isEmpty());
    const LoadTest typed = p.stato.letture();
    if (how == QLatin1String("AZZERA"))
        AzzeraLavoro(p.stato);
    else
        p.stato.setLetture(loadtest::make(QStringLiteral("G1:mezzeria"), {"0;carico;0;0,5"}));
    // The file is left, unlocked, with the readings as typed, for the next start to offer.
    QCOMPARE(p.recovery.filePath(), QString());
    QCOMPARE(LoadTestJournal::leftovers(p.dir.path()), QStringList{first});
    QCOMPARE(LoadTestJournal::read(first).test, typed);
    // What is typed next gets a file of its own.
    Program::enter(p.gauges(), p.gauges()->model()->rowCount() - 1, GaugesModel::NameColumn,
                   QStringLiteral("H1"));
    QVERIFY(!p.recovery.filePath().isEmpty());
    QVERIFY(p.recovery.filePath() != first);
    QCOMPARE(LoadTestJournal::read(p.recovery.filePath()).test, p.stato.letture());
    QCOMPARE(LoadTestJournal::read(first).test, typed);
}

void TestRecovery::storedReadingsTakeTheFileAway()
{
    Program p;
    const LoadTest example = loadtest::workedExample();
    p.recovery.testChanged(example);
    p.stato.setLetture(example);
    const QString path = p.recovery.filePath();
    QVERIFY(QFile::exists(path));
    // Stored as they were before a later change: the file stays, the change is not stored.
    const LoadTest later = changed(example);
    p.recovery.rowChanged(1, later);
    p.stato.setLetture(later);
    QVERIFY(p.recovery.readingsStored(example));
    QVERIFY(QFile::exists(path));
    QCOMPARE(p.recovery.filePath(), path);
    // Stored as they are: the file goes.
    QVERIFY(p.recovery.readingsStored(later));
    QVERIFY(!QFile::exists(path));
    QCOMPARE(p.recovery.filePath(), QString());
    QCOMPARE(LoadTestJournal::leftovers(p.dir.path()), QStringList());
    // Leggi of the record just stored writes nothing.
    p.stato.setLetture(later);
    QCOMPARE(p.recovery.filePath(), QString());
}

void TestRecovery::failedWriteToldOnceAndKeptInSight()
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    StatoLavoro stato;
    ScriptedDialogs dialogs;
    // A folder that cannot be made: under a plain file.
    ReadingsRecovery recovery(stato, dir.filePath(QStringLiteral("file/letture")));
    stato.setLetture(loadtest::workedExample());
    ReadingsWindow window(stato, dialogs, &recovery, nullptr);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Program::enter(window.readingsView(), 1, Program::gauge(0), QStringLiteral("1,05"));
    Program::enter(window.readingsView(), 2, Program::gauge(0), QStringLiteral("2,13"));
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY2(dialogs.messages[0].contains(QStringLiteral("non si può creare")),
             qPrintable(dialogs.messages[0]));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("LblStato"))->text(), recovery.problem());
    // The readings stand all the same.
    QCOMPARE(stato.letture().rows()[2].readings[0], std::optional<double>(2.13));
}

void TestRecovery::mainWindowOffersAtStart()
{
    QTemporaryDir folder;
    leaveFile(folder.path(), loadtest::workedExample(), QStringLiteral("Rossi"));
    StatoLavoro stato;
    ScriptedDialogs dialogs;
    MainWindow main(stato, dialogs, nullptr, folder.path());
    QCOMPARE(main.recovery().folder(), folder.path());
    main.offerRecovery();
    QCOMPARE(stato.letture(), loadtest::workedExample());
}

void TestRecovery::readingsSavedInAnArchiveTakeTheFileAway_data()
{
    QTest::addColumn<bool>("typedAfterSalva");
    QTest::addColumn<bool>("closedBeforeAggiorna"); // CHIUDI writes the pending record
    QTest::newRow("stored as typed") << false << false;
    QTest::newRow("a reading typed after SALVA") << true << false;
    QTest::newRow("SALVA, then CHIUDI") << false << true;
}

void TestRecovery::readingsSavedInAnArchiveTakeTheFileAway()
{
    QFETCH(bool, typedAfterSalva);
    QFETCH(bool, closedBeforeAggiorna);
    QTemporaryDir folder;
    StatoLavoro stato;
    ScriptedDialogs dialogs;
    MainWindow main(stato, dialogs, nullptr, folder.path());
    const QString archive = folder.filePath(QStringLiteral("lavori.mdb"));
    QCOMPARE(archivetest::makeArchive(archive), QString());
    stato.setArchivioScelto(archive);
    jobtest::makeComplete(stato);

    // Readings typed in the window: in a recovery file.
    stato.setLetture(loadtest::workedExample());
    ReadingsRecovery &recovery = main.recovery();
    recovery.rowChanged(1, changed(stato.letture()));
    stato.setLetture(changed(stato.letture()));
    const QString path = recovery.filePath();
    QVERIFY(QFile::exists(path));

    // SALVA; the record reaches the file with "&Aggiorna".
    QVERIFY(archivetest::pressWithArchive(main, "CmdSalva", [&](ArchiveWindow &w) {
        if (typedAfterSalva) {
            LoadTest later = stato.letture();
            later.setReading(2, 0, 2.13);
            recovery.rowChanged(2, later);
            stato.setLetture(later);
        }
        if (!closedBeforeAggiorna)
            archivetest::click(w, "cmdUpdate");
    }));
    if (closedBeforeAggiorna) {
        QVERIFY(QFile::exists(path));
        archivetest::click(main, "cmdchiudi"); // AZZERA, then the record reaches the file
        QVERIFY(stato.letture().isEmpty());
    }
    QCOMPARE(dialogs.messages, QStringList());
    QCOMPARE(QFile::exists(path), typedAfterSalva);
    QCOMPARE(recovery.filePath().isEmpty(), !typedAfterSalva);
    QCOMPARE(LoadTestJournal::leftovers(folder.path()).size(), 0);
}

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
