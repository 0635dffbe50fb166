// The recovery file of the job's readings: begun at the first confirmed change, kept when the
// readings are replaced without being stored (AZZERA, Leggi), gone once they are stored, and
// offered at the next start: restored into the job or deleted.
#include "../core/LoadTestFixture.h"
#include "ArchiveTestFiles.h"
#include "ArchiveWindowDriver.h"
#include "JobFixture.h"
#include "ReadingsDriver.h"
#include "app/MainWindow.h"
#include "core/ExampleJobs.h"
#include "core/LoadTestJournal.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLabel>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <optional>

using readingstest::Program;

namespace {

// A file left by a program that ended without storing its readings.
QString leaveFile(const QString &folder, const LoadTest &test, const QString &description,
                  const std::optional<Lavoro> &job = std::nullopt)
{
    LoadTestJournal journal;
    if (!journal.begin(folder, test, description, job).ok())
        return {};
    return journal.filePath(); // closed and kept as the journal goes
}

LoadTest changed(LoadTest test)
{
    test.setReading(1, 0, 1.11);
    return test;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray checksummed(const QByteArray &payload)
{
    return payload + '\t' +
           QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex().left(16) + '\n';
}

// Root reads any file whatever its mode. While this lives, the thread that makes it reads as
// the files' owner would: without the capabilities that pass over a file's mode. It changes
// nothing for another user.
class FileModesHold
{
public:
    FileModesHold()
    {
        if (::geteuid() != 0 || ::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct held[2] = {m_saved[0], m_saved[1]};
        held[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = ::syscall(SYS_capset, &m_header, held) == 0;
    }
    ~FileModesHold()
    {
        if (m_lowered)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    FileModesHold(const FileModesHold &) = delete;
    FileModesHold &operator=(const FileModesHold &) = delete;

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] = {};
    bool m_lowered = false;
};

// A file of eight lines whose third is damaged, and the readings its other lines give.
LoadTest leaveDamagedFile(const QString &folder, QString &path)
{
    LoadTestJournal journal;
    LoadTest expected = loadtest::workedExample();
    if (!journal.begin(folder, expected, QStringLiteral("Rossi")).ok())
        return {};
    path = journal.filePath();
    journal.recordTest(changed(expected)); // line 3: lost
    for (qsizetype row = 1; row < 6; ++row) {
        ReadingRow typed = expected.rows()[row];
        typed.readings[2] = 0.5 + double(row) / 100;
        journal.recordRow(row, typed);
        expected.setRow(row, typed);
    }
    journal.close();
    QByteArray bytes = fileBytes(path);
    const qsizetype third = bytes.indexOf("\nP\t", bytes.indexOf("\nP\t") + 1) + 20;
    bytes[third] = bytes[third] == '1' ? '2' : '1';
    writeBytes(path, bytes);
    return expected;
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
    void fileRestoredInPartIsKept_data();
    void fileRestoredInPartIsKept();
    void fileWithNothingToRestoreIsKept_data();
    void fileWithNothingToRestoreIsKept();
    void fileOfANewerVersionStays_data();
    void fileOfANewerVersionStays();
    void restoredWithItsJob_data();
    void restoredWithItsJob();
    void neitherJobChosenKeepsTheFile();
    void jobFollowedWhileReadingsAreNotStored_data();
    void jobFollowedWhileReadingsAreNotStored();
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

// Line 3 of 8 damaged: Ripristina restores every other line's change, and the file is kept
// under a name of its own, said to the user; Elimina deletes it, as the user asked.
void TestRecovery::fileRestoredInPartIsKept_data()
{
    QTest::addColumn<bool>("restore");
    QTest::newRow("Ripristina") << true;
    QTest::newRow("Elimina") << false;
}

void TestRecovery::fileRestoredInPartIsKept()
{
    QFETCH(bool, restore);
    Program p;
    QString left;
    const LoadTest expected = leaveDamagedFile(p.dir.path(), left);
    QVERIFY(!left.isEmpty());
    const QByteArray bytes = fileBytes(left);
    p.dialogs.questionAnswers.enqueue(restore);
    p.recovery.offerLeftovers(p.dialogs, nullptr);
    QCOMPARE(p.dialogs.questions.size(), 1);
    QVERIFY2(p.dialogs.questions[0].text.contains(
                 QStringLiteral("danneggiato alla riga 3: la modifica di quella riga è persa")),
             qPrintable(p.dialogs.questions[0].text));
    QVERIFY(!QFile::exists(left));
    QCOMPARE(LoadTestJournal::leftovers(p.dir.path()).size(), 0);
    if (!restore) {
        QCOMPARE(p.dialogs.messages, QStringList());
        QCOMPARE(p.stato.letture(), LoadTest());
        QCOMPARE(QDir(p.dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        return;
    }
    QCOMPARE(p.stato.letture(), expected);
    const QString aside = left + QStringLiteral(".danneggiato");
    QCOMPARE(fileBytes(aside), bytes);
    QCOMPARE(p.dialogs.messages,
             QStringList{QStringLiteral("Le letture ripristinate non sono tutte quelle del file "
                                        "di recupero.\n\nIl file non è stato eliminato: è "
                                        "conservato come «%1».")
                             .arg(aside)});
    QCOMPARE(LoadTestJournal::read(p.recovery.filePath()).test, expected);
}

// A file that cannot be read, or of another kind, or with no line that reads: nothing to
// restore, no question, and the file kept aside with its bytes. Whatever the answer scripted.
// The unreadable file is one of mode 000, read without the capabilities by which root reads
// any file (FileModesHold).
void TestRecovery::fileWithNothingToRestoreIsKept_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("answer");
    QTest::newRow("unreadable, Ripristina") << "unreadable" << true;
    QTest::newRow("unreadable, Elimina") << "unreadable" << false;
    QTest::newRow("a CSV file") << "csv" << true;
    QTest::newRow("every line after the first damaged") << "damaged" << true;
}

void TestRecovery::fileWithNothingToRestoreIsKept()
{
    QFETCH(QString, kind);
    QFETCH(bool, answer);
    Program p;
    QString left = leaveFile(p.dir.path(), loadtest::workedExample(), QStringLiteral("Rossi"));
    QByteArray bytes = fileBytes(left);
    if (kind == QLatin1String("csv"))
        bytes = "gradino;fase;carico;ora;temperatura;F1\n0;carico;0;08:00;;0\n";
    if (kind == QLatin1String("damaged"))
        bytes.replace(bytes.indexOf("\nP\t") + 1, 1, "Q");
    writeBytes(left, bytes);
    if (kind == QLatin1String("unreadable"))
        QVERIFY(QFile::setPermissions(left, QFileDevice::Permissions()));
    p.dialogs.questionAnswers.enqueue(answer);
    {
        FileModesHold held;
        if (kind == QLatin1String("unreadable")) {
            QFile probe(left);
            QVERIFY(!probe.open(QIODevice::ReadOnly));
        }
        p.recovery.offerLeftovers(p.dialogs, nullptr);
    }
    QCOMPARE(p.dialogs.questions.size(), 0);
    const QString aside = left + QStringLiteral(".danneggiato");
    QVERIFY(!QFile::exists(left));
    QVERIFY(QFile::setPermissions(aside, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(fileBytes(aside), bytes);
    const QString problem =
        kind == QLatin1String("unreadable")
            ? QStringLiteral("Il file di recupero delle letture «%1» non si può leggere.").arg(left)
        : kind == QLatin1String("csv")
            ? QStringLiteral("Il file «%1» non è un file di recupero delle letture.").arg(left)
            : LoadTestJournal::read(aside).problem;
    QVERIFY(!problem.isEmpty());
    QCOMPARE(
        p.dialogs.messages,
        QStringList{problem + QStringLiteral("\n\nIl file non è stato eliminato: è conservato come "
                                             "«%1».")
                                  .arg(aside)});
    QCOMPARE(p.stato.letture(), LoadTest());
    QCOMPARE(LoadTestJournal::leftovers(p.dir.path()).size(), 0);
}

// A file of a newer version of the program stays as it is, where that version finds it.
void TestRecovery::fileOfANewerVersionStays_data()
{
    QTest::addColumn<std::optional<bool>>("answer");
    QTest::newRow("Ripristina") << std::optional<bool>(true);
    QTest::newRow("Elimina") << std::optional<bool>(false);
    QTest::newRow("Enter or Esc") << std::optional<bool>();
}

void TestRecovery::fileOfANewerVersionStays()
{
    QFETCH(std::optional<bool>, answer);
    Program p;
    const QString left =
        leaveFile(p.dir.path(), loadtest::workedExample(), QStringLiteral("Rossi"));
    const QByteArray bytes =
        checksummed("H\tprovasta-letture\t4\t2027-01-01T08:00:00.000Z\tRossi") +
        fileBytes(left).mid(fileBytes(left).indexOf('\n') + 1);
    writeBytes(left, bytes);
    if (answer)
        p.dialogs.questionAnswers.enqueue(*answer);
    p.recovery.offerLeftovers(p.dialogs, nullptr);
    QCOMPARE(p.dialogs.questions.size(), 0);
    QCOMPARE(p.dialogs.messages,
             QStringList{QStringLiteral("Il file di recupero delle letture «%1» viene da una "
                                        "versione più recente del programma: le sue letture si "
                                        "possono ripristinare solo con quella versione.\n\nIl "
                                        "file non è stato eliminato.")
                             .arg(left)});
    QCOMPARE(fileBytes(left), bytes);
    QCOMPARE(p.stato.letture(), LoadTest());
    QCOMPARE(LoadTestJournal::leftovers(p.dir.path()), QStringList{left});
}

// The job of the readings comes back with them into a new program (or one just reset); when
// another job is in memory the user chooses which to keep, and the file begun for the restored
// readings holds the job kept. A file written before jobs were kept restores the readings
// alone, asking nothing of the job.
void TestRecovery::restoredWithItsJob_data()
{
    QTest::addColumn<QString>("inMemory"); // new, reset, same, other
    QTest::addColumn<bool>("fileHasJob");
    QTest::addColumn<std::optional<bool>>("answer"); // of the job's question; none: Enter
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("readingsJobKept");
    const std::optional<bool> none;
    QTest::newRow("new program") << "new" << true << none << false << true;
    QTest::newRow("after AZZERA") << "reset" << true << none << false << true;
    QTest::newRow("the same job") << "same" << true << none << false << true;
    QTest::newRow("another job: Lavoro delle letture")
        << "other" << true << std::optional<bool>(true) << true << true;
    QTest::newRow("another job: Lavoro in memoria")
        << "other" << true << std::optional<bool>(false) << true << false;
    QTest::newRow("another job: Enter") << "other" << true << none << true << true;
    QTest::newRow("version 2, new program") << "new" << false << none << false << false;
    QTest::newRow("version 2, another job") << "other" << false << none << false << false;
}

void TestRecovery::restoredWithItsJob()
{
    QFETCH(QString, inMemory);
    QFETCH(bool, fileHasJob);
    QFETCH(std::optional<bool>, answer);
    QFETCH(bool, asked);
    QFETCH(bool, readingsJobKept);
    Program p;
    const LoadTest example = loadtest::workedExample();
    QList<Lavoro> jobs;
    QVERIFY(ExampleJobs::complete(jobs).ok());
    Lavoro readingsJob = jobs[0];
    readingsJob.Comune.set(QStringLiteral("Padova"));
    readingsJob.frecciamax = 2.35;
    const QString left = leaveFile(p.dir.path(), example, QStringLiteral("Rossi"),
                                   fileHasJob ? std::optional<Lavoro>(readingsJob) : std::nullopt);
    if (!fileHasJob) {
        QByteArray bytes = fileBytes(left);
        writeBytes(left, checksummed("H\tprovasta-letture\t2\t2026-12-18T19:18:58.549Z\tRossi") +
                             bytes.mid(bytes.indexOf('\n') + 1));
    }
    if (inMemory == QLatin1String("reset"))
        AzzeraLavoro(p.stato);
    if (inMemory == QLatin1String("same"))
        p.stato.lavoro() = readingsJob;
    if (inMemory == QLatin1String("other")) {
        p.stato.lavoro() = jobs[1];
        p.stato.lavoro().Proprietario.set(QStringLiteral("Bianchi Anna"));
    }
    const Lavoro before = p.stato.lavoro();
    p.dialogs.questionAnswers.enqueue(true); // Ripristina
    if (answer)
        p.dialogs.choiceAnswers.enqueue(*answer ? ReadingsRecovery::readingsJobChoice()
                                                : ReadingsRecovery::jobInMemoryChoice());
    p.recovery.offerLeftovers(p.dialogs, nullptr);

    QCOMPARE(p.stato.letture(), example);
    QCOMPARE(p.dialogs.questions.size(), 1);
    QCOMPARE(p.dialogs.choices.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(
            p.dialogs.choices[0].text,
            QStringLiteral("Il lavoro in memoria non è quello delle letture ripristinate."
                           "\n\nLavoro delle letture: Rossi Mario – Padova\nLavoro in "
                           "memoria: Bianchi Anna – Modena\n\nQuale lavoro tenere con le letture? "
                           "Quello non scelto si perde, se non è salvato in archivio."));
        QCOMPARE(p.dialogs.choices[0].buttons,
                 (QStringList{"Lavoro delle letture", "Lavoro in memoria", "Annulla"}));
        QCOMPARE(p.dialogs.choices[0].defaultButton, 0);
        QCOMPARE(p.dialogs.choices[0].escapeButton, 2);
    }
    const Lavoro kept = readingsJobKept ? readingsJob : before;
    QVERIFY(p.stato.lavoro() == kept);
    // As Leggi does: the marker and the done boxes follow the job restored.
    if (readingsJobKept && inMemory != QLatin1String("same")) {
        QCOMPARE(p.stato.marcatore(), QStringLiteral("Rossi Mario"));
        for (int gruppo = 0; gruppo < 4; ++gruppo)
            QVERIFY(p.stato.fatto(gruppo));
    }
    // The readings' new file holds the job kept, and a restore from it gives it back.
    const LoadTestJournal::Recovered again = LoadTestJournal::read(p.recovery.filePath());
    QCOMPARE(again.test, example);
    QVERIFY(again.job && *again.job == kept);
    QVERIFY(!QFile::exists(left));
}

// Either job would be lost unless saved: Esc (Annulla) restores nothing, keeps the job in memory
// and keeps the file, which the next start offers again.
void TestRecovery::neitherJobChosenKeepsTheFile()
{
    Program p;
    QList<Lavoro> jobs;
    QVERIFY(ExampleJobs::complete(jobs).ok());
    const QString left =
        leaveFile(p.dir.path(), loadtest::workedExample(), QStringLiteral("Rossi"), jobs[0]);
    p.stato.lavoro() = jobs[1];
    const Lavoro before = p.stato.lavoro();
    p.dialogs.questionAnswers.enqueue(true); // Ripristina
    p.dialogs.choiceAnswers.enqueue(ReadingsRecovery::cancelChoice());
    p.recovery.offerLeftovers(p.dialogs, nullptr);
    QVERIFY(p.stato.letture().isEmpty());
    QVERIFY(p.stato.lavoro() == before);
    QVERIFY(QFile::exists(left));
    QCOMPARE(p.dialogs.messages.value(0), ReadingsRecovery::keptForLater(left));
}

// While the readings are not stored, the file follows every change of the job, however it is
// made; once AZZERA has closed it, the file keeps the job the readings were typed for.
void TestRecovery::jobFollowedWhileReadingsAreNotStored_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("data entry after the readings") << "entry";
    QTest::newRow("twice") << "twice";
    QTest::newRow("after AZZERA") << "AZZERA";
}

void TestRecovery::jobFollowedWhileReadingsAreNotStored()
{
    QFETCH(QString, how);
    Program p;
    p.stato.lavoro() = ExampleJobs::first();
    p.stato.setLetture(loadtest::workedExample());
    QCoreApplication::processEvents();
    const Lavoro typedFor = p.stato.lavoro();
    QVERIFY(p.open());
    Program::enter(p.readings(), 1, Program::gauge(0), QStringLiteral("1,11"));
    const QString file = p.recovery.filePath();
    QVERIFY(!file.isEmpty());
    QVERIFY(LoadTestJournal::read(file).job == typedFor);
    p.window.reset();

    if (how == QLatin1String("AZZERA"))
        AzzeraLavoro(p.stato);
    p.stato.lavoro().carprovamq = 500;
    if (how == QLatin1String("twice")) {
        QCoreApplication::processEvents();
        p.stato.lavoro().Comune.set(QStringLiteral("Verona"));
    }
    const Lavoro now = p.stato.lavoro();
    QCoreApplication::processEvents();
    const LoadTestJournal::Recovered recovered = LoadTestJournal::read(file);
    QCOMPARE(recovered.problem, QString());
    QVERIFY(recovered.job == (how == QLatin1String("AZZERA") ? typedFor : now));
    QCOMPARE(p.recovery.filePath().isEmpty(), how == QLatin1String("AZZERA"));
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
