// The recovery file of the readings. A program killed while it records rows keeps every row it
// had confirmed: the test starts this same executable as a writer ("--scrittore FOLDER"),
// which restores what an earlier writer left, as the program does at start, then adds rows
// through the journal and prints each row's index once its call has returned. The test kills
// it with SIGKILL at random moments and reads what is left. The other tests read files cut
// short, damaged or of another kind.
#include "KilledWriter.h"
#include "LoadTestFixture.h"
#include "LocaleScope.h"
#include "core/ExampleJobs.h"
#include "core/LoadTestJournal.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

const QString kDescription = QStringLiteral("Rossi Mario, via Roma 1 - Bologna");

LoadTest writersTest()
{
    LoadTest test = loadtest::make(
        QStringLiteral("F1:mezzeria F2:mezzeria:0,001 A1:appoggio A2:appoggio T1:altro:0,1"), {});
    LoadTestSettings settings;
    settings.referenceGauge = QStringLiteral("F2");
    settings.calculatedDeflection = 4.06;
    if (!test.setSettings(settings).ok())
        qFatal("settings");
    return test;
}

// Row k as the writer confirms it; each row tells its own index. Every fifth row is first
// written with a provisional reading, then corrected.
ReadingRow writersRow(qsizetype k, bool provisional = false)
{
    ReadingRow row;
    row.step = int(k % 40);
    row.phase = k % 40 < 20 ? Phase::Loading : Phase::Unloading;
    row.load = double(k % 40 < 20 ? k % 40 : 40 - k % 40) * 51;
    row.time = k % 3 == 0 ? QString()
                          : QStringLiteral("%1:%2")
                                .arg(8 + k / 60 % 16, 2, 10, QLatin1Char('0'))
                                .arg(k % 60, 2, 10, QLatin1Char('0'));
    row.temperature = k % 4 == 0 ? std::nullopt : std::optional<double>(14.5 + k * 0.1);
    for (int g = 0; g < 5; ++g)
        row.readings << (k % 7 == g ? std::nullopt : std::optional<double>(k * 0.01 + g / 3.0));
    if (provisional)
        row.readings[0] = -1;
    return row;
}

double writersLimit(qsizetype k)
{
    return 0.1 + double(k % 7) / 100;
}

int runWriter(const QString &folder)
{
    LoadTest test = writersTest();
    const QStringList left = LoadTestJournal::leftovers(folder);
    if (!left.isEmpty())
        test = LoadTestJournal::read(left.first()).test;
    LoadTestJournal journal;
    journal.setCompactionSize(6000); // rewritten whole often, and killed while it is
    Esito esito = journal.begin(folder, test, kDescription);
    for (const QString &old : left)
        if (esito.ok())
            esito = LoadTestJournal::discard(old);
    // The last row may have been cut off between its changes: they are made again, as the
    // user would confirm the row again.
    const qsizetype last = journal.test().rows().size() - 1;
    if (esito.ok() && last >= 0 && last % 5 == 0)
        esito = journal.recordRow(last, writersRow(last));
    if (esito.ok() && last >= 0 && last % 10 == 0) {
        LoadTestSettings settings = journal.test().settings();
        settings.residualLimit = writersLimit(last);
        esito = journal.recordSettings(settings);
    }
    for (;;) {
        if (!esito.ok()) {
            std::fprintf(stderr, "%s\n", qPrintable(esito.errore));
            return 2;
        }
        const qsizetype k = journal.test().rows().size();
        esito = journal.recordInsertedRow(k, writersRow(k, k % 5 == 0));
        if (esito.ok() && k % 5 == 0)
            esito = journal.recordRow(k, writersRow(k));
        if (esito.ok() && k % 10 == 0) {
            LoadTestSettings settings = journal.test().settings();
            settings.residualLimit = writersLimit(k);
            esito = journal.recordSettings(settings);
        }
        if (esito.ok() && k % 25 == 0)
            esito = journal.recordTest(journal.test());
        if (esito.ok()) {
            std::printf("%lld\n", qlonglong(k));
            std::fflush(stdout);
        }
    }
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

} // namespace

class TestLoadTestJournal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void readBackAfterEveryKindOfChange();
    void lineCutShortAtTheEnd();
    void damagedLine_data();
    void damagedLine();
    void rowsAfterALostRow();
    void manyLinesLost();
    void notAJournal_data();
    void notAJournal();
    void fileOfANewerVersion_data();
    void fileOfANewerVersion();
    void unreadableFile();
    void setAsideKeepsTheFile();
    void linesLongerThanABlock();
    void countsBeyondTheLine_data();
    void countsBeyondTheLine();
    void fileOfTheFirstVersion();
    void jobKeptWithTheReadings_data();
    void jobKeptWithTheReadings();
    void refusedChangeWritesNothing();
    void rewrittenWholeWhenLong();
    void leftoversAreTheFilesNoProgramHolds();
    void journalsBegunTogetherHaveFilesOfTheirOwn();
    void removedOnceStored();
    void folderThatCannotBeMade();
    void killedWriterLosesNoConfirmedRow();

private:
    std::unique_ptr<LocaleScope> m_italian;
};

void TestLoadTestJournal::initTestCase()
{
    m_italian = std::make_unique<LocaleScope>("it_IT.UTF-8");
    if (!m_italian->ok())
        qWarning("it_IT.UTF-8 not generated: the tests run under %s",
                 std::setlocale(LC_ALL, nullptr));
}

void TestLoadTestJournal::cleanupTestCase()
{
    m_italian.reset();
}

void TestLoadTestJournal::readBackAfterEveryKindOfChange()
{
    QTemporaryDir dir;
    LoadTest window = loadtest::workedExample();
    LoadTestJournal journal;
    QVERIFY(journal.begin(dir.path(), window, kDescription).ok());

    ReadingRow row = window.rows()[1];
    row.time = QStringLiteral("09:15");
    row.temperature = -2.5;
    row.readings[2] = std::nullopt;
    QVERIFY(window.setRow(1, row).ok());
    QVERIFY(journal.recordRow(1, row).ok());
    ReadingRow added = window.blankRow();
    added.step = 5;
    added.phase = Phase::Unloading;
    added.readings[0] = 1.0 / 3;
    QVERIFY(window.insertRow(6, added).ok());
    QVERIFY(journal.recordInsertedRow(6, added).ok());
    QVERIFY(window.insertRow(0, added).ok());
    QVERIFY(journal.recordInsertedRow(0, added).ok());
    QVERIFY(window.removeRow(0).ok());
    QVERIFY(journal.recordRemovedRow(0).ok());
    LoadTestSettings settings;
    settings.referenceGauge = QStringLiteral("F1");
    settings.linearityLimit = 0.2;
    settings.settlingTolerance = 0.0;
    settings.testLoad = 400.5;
    settings.laterCycleLimit = 0.15;
    settings.minimumHold = 1.5;
    settings.temperatureSpan = 0;
    QVERIFY(window.setSettings(settings).ok());
    QVERIFY(journal.recordSettings(settings).ok());
    Gauge gauge;
    gauge.name = QStringLiteral("Tab\\\t");
    gauge.position = GaugePosition::Witness;
    QVERIFY(!window.insertGauge(1, gauge).ok()); // a tab is no part of a name
    gauge.name = QStringLiteral("T\\1 è");
    QVERIFY(window.insertGauge(1, gauge).ok());
    QVERIFY(window.setReading(3, 1, 12.25).ok());
    QVERIFY(journal.recordTest(window).ok());
    QCOMPARE(journal.test(), window);

    const LoadTestJournal::Recovered recovered = LoadTestJournal::read(journal.filePath());
    QCOMPARE(recovered.problem, QString());
    QCOMPARE(recovered.droppedLines, 0);
    QCOMPARE(recovered.test, window);
    QCOMPARE(recovered.description, kDescription);
    QVERIFY(recovered.started.isValid());
    QVERIFY(qAbs(recovered.started.secsTo(QDateTime::currentDateTimeUtc())) < 60);
    QVERIFY(recovered.lastChange >= recovered.started.addSecs(-1));
}

// Every cut inside the last line leaves the readings as they were before it.
void TestLoadTestJournal::lineCutShortAtTheEnd()
{
    QTemporaryDir dir;
    LoadTestJournal journal;
    QVERIFY(journal.begin(dir.path(), loadtest::workedExample()).ok());
    const LoadTest before = journal.test();
    const QString path = journal.filePath();
    const qsizetype whole = fileBytes(path).size();
    ReadingRow row = before.rows()[5];
    row.readings[0] = 0.27;
    QVERIFY(journal.recordRow(5, row).ok());
    const LoadTest after = journal.test();
    journal.close();
    const QByteArray bytes = fileBytes(path);

    for (qsizetype cut = whole; cut <= bytes.size(); ++cut) {
        writeBytes(path, bytes.left(cut));
        const LoadTestJournal::Recovered recovered = LoadTestJournal::read(path);
        QCOMPARE(recovered.problem, QString());
        const bool lineWhole = cut == bytes.size();
        QCOMPARE(recovered.droppedLines, cut == whole || lineWhole ? 0 : 1);
        QVERIFY2(recovered.test == (lineWhole ? after : before), qPrintable(QString::number(cut)));
    }
    // Zeros a power cut may leave after the last line.
    writeBytes(path, bytes + QByteArray(512, '\0'));
    QCOMPARE(LoadTestJournal::read(path).test, after);
    QCOMPARE(LoadTestJournal::read(path).droppedLines, 1);
}

QString lostLineText(int line)
{
    return QStringLiteral("Il file di recupero delle letture è danneggiato alla riga %1: la "
                          "modifica di quella riga è persa, tutte le altre si ripristinano. "
                          "Controllare le letture ripristinate.")
        .arg(line);
}

// A damaged line loses its own change only: the lines after it verify by their checksums and
// are read, and the message names the line. Eight lines, line 3 damaged in each of its parts.
void TestLoadTestJournal::damagedLine_data()
{
    QTest::addColumn<QByteArray>("damage"); // what replaces the line's first byte after "R\t"
    QTest::addColumn<bool>("cut");          // the line's checksum cut off instead
    QTest::newRow("the index of the row") << QByteArray("9") << false;
    QTest::newRow("a byte of the checksum") << QByteArray() << true;
    QTest::newRow("zeros") << QByteArray(40, '\0') << false;
}

void TestLoadTestJournal::damagedLine()
{
    QFETCH(QByteArray, damage);
    QFETCH(bool, cut);
    QTemporaryDir dir;
    LoadTestJournal journal;
    QVERIFY(journal.begin(dir.path(), loadtest::workedExample()).ok());
    LoadTest expected = journal.test();
    ReadingRow row = expected.rows()[1];
    row.readings[0] = 1.05;
    QVERIFY(journal.recordRow(1, row).ok()); // line 3: lost
    ReadingRow later = expected.rows()[2];
    later.readings[1] = 2.5;
    QVERIFY(journal.recordRow(2, later).ok());
    QVERIFY(expected.setRow(2, later).ok());
    QVERIFY(journal.recordRemovedRow(5).ok());
    QVERIFY(expected.removeRow(5).ok());
    LoadTestSettings settings = expected.settings();
    settings.residualLimit = 0.2;
    QVERIFY(journal.recordSettings(settings).ok());
    QVERIFY(expected.setSettings(settings).ok());
    QVERIFY(journal.recordInsertedRow(5, later).ok());
    QVERIFY(expected.insertRow(5, later).ok());
    QVERIFY(journal.recordRemovedRow(0).ok()); // line 8
    QVERIFY(expected.removeRow(0).ok());
    journal.close();
    QByteArray bytes = fileBytes(journal.filePath());
    QCOMPARE(bytes.count('\n'), 8);
    const qsizetype third = bytes.indexOf("\nR\t") + 3;
    const qsizetype end = bytes.indexOf('\n', third);
    if (cut)
        bytes[end - 1] = bytes[end - 1] == '0' ? '1' : '0';
    else
        bytes.replace(third, damage.size(), damage);
    writeBytes(journal.filePath(), bytes);

    const LoadTestJournal::Recovered recovered = LoadTestJournal::read(journal.filePath());
    QCOMPARE(recovered.problem, lostLineText(3));
    QCOMPARE(recovered.outcome, LoadTestJournal::Recovered::Outcome::Partly);
    QVERIFY(!recovered.whole());
    QCOMPARE(recovered.lostLines, QList<qsizetype>{3});
    QCOMPARE(recovered.droppedLines, 1);
    QCOMPARE(recovered.test, expected);
}

// Rows typed one after another, the first of them damaged: the others still come back, each
// after the rows before it, and a row replaced after a lost line stays where it was.
void TestLoadTestJournal::rowsAfterALostRow()
{
    QTemporaryDir dir;
    LoadTestJournal journal;
    LoadTest test = writersTest();
    QVERIFY(journal.begin(dir.path(), test).ok());
    for (qsizetype k = 0; k < 8; ++k)
        QVERIFY(journal.recordInsertedRow(k, writersRow(k)).ok());
    QVERIFY(journal.recordRow(1, writersRow(11)).ok());
    journal.close();
    QByteArray bytes = fileBytes(journal.filePath());
    // Lines 5 and 7: rows 2 and 4 inserted.
    QList<qsizetype> starts{0};
    for (qsizetype at = bytes.indexOf('\n'); at >= 0; at = bytes.indexOf('\n', at + 1))
        starts << at + 1;
    for (const int line : {5, 7})
        bytes[starts[line - 1] + 2] = 'x';
    writeBytes(journal.filePath(), bytes);

    const LoadTestJournal::Recovered recovered = LoadTestJournal::read(journal.filePath());
    QList<ReadingRow> rows;
    for (const qsizetype k : {0, 11, 3, 5, 6, 7})
        rows << writersRow(k);
    QCOMPARE(recovered.test.rows(), rows);
    QCOMPARE(recovered.lostLines, (QList<qsizetype>{5, 7}));
    QCOMPARE(recovered.problem, QStringLiteral("Il file di recupero delle letture è danneggiato "
                                               "alle righe 5 e 7: le modifiche di quelle righe "
                                               "sono perse, tutte le altre si ripristinano. "
                                               "Controllare le letture ripristinate."));
}

void TestLoadTestJournal::notAJournal_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("a CSV file") << QByteArray("gradino;fase;carico;ora;temperatura;F1\n");
    QTest::newRow("binary") << QByteArray("\x7f"
                                          "ELF\x02\x01\x01\0\0\n\0\0",
                                          13);
}

void TestLoadTestJournal::notAJournal()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letture-1-1.journal"));
    writeBytes(path, bytes);
    const LoadTestJournal::Recovered recovered = LoadTestJournal::read(path);
    QCOMPARE(recovered.problem,
             QStringLiteral("Il file «%1» non è un file di recupero delle letture.").arg(path));
    QVERIFY(recovered.test.isEmpty());
    QCOMPARE(LoadTestJournal::read(dir.filePath(QStringLiteral("manca"))).problem,
             QStringLiteral("Il file di recupero delle letture «%1» non si può leggere.")
                 .arg(dir.filePath(QStringLiteral("manca"))));
}

QByteArray checksummed(const QByteArray &payload)
{
    return payload + '\t' +
           QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex().left(16) + '\n';
}

// Many lines lost: the first ten are named, the others counted.
void TestLoadTestJournal::manyLinesLost()
{
    QTemporaryDir dir;
    LoadTestJournal journal;
    QVERIFY(journal.begin(dir.path(), loadtest::workedExample()).ok());
    for (int k = 0; k < 15; ++k) {
        ReadingRow row = journal.test().rows()[1];
        row.readings[0] = 1 + k / 100.0;
        QVERIFY(journal.recordRow(1, row).ok());
    }
    journal.close();
    QList<QByteArray> lines = fileBytes(journal.filePath()).split('\n');
    for (qsizetype i = 2; i < 15; ++i) // lines 3 to 15
        lines[i].chop(1);
    writeBytes(journal.filePath(), lines.join('\n'));
    const LoadTestJournal::Recovered recovered = LoadTestJournal::read(journal.filePath());
    QCOMPARE(recovered.problem, QStringLiteral("Il file di recupero delle letture è danneggiato "
                                               "alle righe 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 e "
                                               "altre 3: le modifiche di quelle righe sono perse, "
                                               "tutte le altre si ripristinano. Controllare le "
                                               "letture ripristinate."));
    QCOMPARE(recovered.droppedLines, 13);
    QCOMPARE(recovered.test.rows()[1].readings[0], std::optional<double>(1 + 14 / 100.0));
}

// A file of a later version of the program is no file of another kind: it is told apart, and
// nothing of it is read (its records may mean something else).
void TestLoadTestJournal::fileOfANewerVersion_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("version 4") << QByteArray("H\tprovasta-letture\t4\t2027-01-01T08:00:00.000Z\t"
                                             "Rossi");
    QTest::newRow("version 10 with a field more")
        << QByteArray("H\tprovasta-letture\t10\t2027-01-01T08:00:00.000Z\tRossi\tnuovo");
}

void TestLoadTestJournal::fileOfANewerVersion()
{
    QFETCH(QByteArray, header);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letture-1-1.journal"));
    writeBytes(path, checksummed(header) + checksummed("Q\tqualcosa di nuovo"));
    const LoadTestJournal::Recovered recovered = LoadTestJournal::read(path);
    QCOMPARE(recovered.outcome, LoadTestJournal::Recovered::Outcome::Newer);
    QCOMPARE(recovered.problem,
             QStringLiteral("Il file di recupero delle letture «%1» viene da una versione più "
                            "recente del programma: le sue letture si possono ripristinare solo "
                            "con quella versione.")
                 .arg(path));
    QVERIFY(recovered.test.isEmpty());
}

// A file that cannot be read is told apart from one that holds nothing: here a folder stands
// where the file is expected, which no one can read as a file, root included.
void TestLoadTestJournal::unreadableFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letture-1-1.journal"));
    QVERIFY(QDir().mkdir(path));
    const LoadTestJournal::Recovered recovered = LoadTestJournal::read(path);
    QCOMPARE(recovered.outcome, LoadTestJournal::Recovered::Outcome::Unreadable);
    QCOMPARE(
        recovered.problem,
        QStringLiteral("Il file di recupero delle letture «%1» non si può leggere.").arg(path));
}

// A file not restored whole is renamed out of the way of the next start, never over another.
void TestLoadTestJournal::setAsideKeepsTheFile()
{
    QTemporaryDir dir;
    QString path;
    {
        LoadTestJournal journal;
        QVERIFY(journal.begin(dir.path(), loadtest::workedExample()).ok());
        path = journal.filePath();
    }
    const QByteArray bytes = fileBytes(path);
    writeBytes(path + QStringLiteral(".danneggiato"), "an earlier one");
    const Parsed<QString> aside = LoadTestJournal::setAside(path);
    QCOMPARE(aside.errore, QString());
    QCOMPARE(aside.value, path + QStringLiteral(".danneggiato-2"));
    QCOMPARE(fileBytes(aside.value), bytes);
    QCOMPARE(fileBytes(path + QStringLiteral(".danneggiato")), QByteArray("an earlier one"));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(JournalLock::lockPath(path)));
    QVERIFY(LoadTestJournal::leftovers(dir.path()).isEmpty());

    LoadTestJournal running;
    QVERIFY(running.begin(dir.path(), loadtest::workedExample()).ok());
    QVERIFY(!LoadTestJournal::setAside(running.filePath()).ok());
    QVERIFY(QFileInfo::exists(running.filePath()));
}

// A test far longer than a block of reading: its whole-test line spans many blocks, and every
// cut of the file near a block's end reads as the complete lines before it.
void TestLoadTestJournal::linesLongerThanABlock()
{
    QTemporaryDir dir;
    LoadTest test = writersTest();
    for (qsizetype k = 0; k < 3000; ++k)
        QVERIFY(test.insertRow(k, writersRow(k)).ok());
    LoadTestJournal journal;
    QVERIFY(journal.begin(dir.path(), test).ok());
    QVERIFY(journal.recordRow(7, writersRow(8)).ok());
    const LoadTest after = journal.test();
    journal.close();
    const QByteArray bytes = fileBytes(journal.filePath());
    QVERIFY(bytes.size() > 3 * 64 * 1024);
    QCOMPARE(LoadTestJournal::read(journal.filePath()).test, after);
    const qsizetype lastLine = bytes.lastIndexOf('\n', bytes.size() - 2) + 1;
    for (const qsizetype cut : {qsizetype(64 * 1024), qsizetype(2 * 64 * 1024 + 1), lastLine,
                                lastLine + 1, bytes.size() - 1}) {
        writeBytes(journal.filePath(), bytes.left(cut));
        const LoadTestJournal::Recovered recovered = LoadTestJournal::read(journal.filePath());
        QCOMPARE(recovered.problem, QString());
        QCOMPARE(recovered.test, cut < lastLine ? LoadTest() : test);
    }
}

// A whole test whose counts of gauges or rows are more than its line holds, as a file made or
// damaged elsewhere may give them, with checksums that hold: the line is damaged, and no count
// sizes anything (a billion gauges asked for 40 GB, and the program crashed).
void TestLoadTestJournal::countsBeyondTheLine_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<bool>("reads");
    const QByteArray settings = "P\t\t0,25\t0,25\t\t\t\t0,2\t0\t3\t";
    const QByteArray gauge = "F1\tmezzeria\t0,01\t";
    const QByteArray row = "0\tcarico\t0\t\t\t0";
    QTest::newRow("true counts") << settings + "1\t" + gauge + "1\t" + row << true;
    QTest::newRow("a billion gauges") << settings + "1000000000\t" + gauge + "1\t" + row << false;
    QTest::newRow("half a billion rows") << settings + "1\t" + gauge + "500000000\t" + row << false;
    QTest::newRow("one gauge more than the line holds") << settings + "2\t" + gauge + "0" << false;
    QTest::newRow("one row more than the line holds")
        << settings + "1\t" + gauge + "2\t" + row << false;
}

void TestLoadTestJournal::countsBeyondTheLine()
{
    QFETCH(QByteArray, record);
    QFETCH(bool, reads);
    QTemporaryDir dir;
    LoadTestJournal journal;
    QVERIFY(journal.begin(dir.path(), LoadTest(), kDescription).ok());
    journal.close();
    const QByteArray header = fileBytes(journal.filePath()).split('\n').first();
    const QByteArray sum = QCryptographicHash::hash(record, QCryptographicHash::Sha256).toHex();
    writeBytes(journal.filePath(), header + '\n' + record + '\t' + sum.left(16) + '\n');

    const LoadTestJournal::Recovered recovered = LoadTestJournal::read(journal.filePath());
    if (reads) {
        QCOMPARE(recovered.problem, QString());
        QCOMPARE(recovered.test.gauges().size(), 1);
        QCOMPARE(recovered.test.rows().size(), 1);
        return;
    }
    QCOMPARE(recovered.problem, lostLineText(2));
    QVERIFY(recovered.test.isEmpty());
    QCOMPARE(recovered.description, kDescription);
}

// A file left by the program before the test load, the later cycles' limit, the hold and the
// temperature span were settings: its records hold five settings, and it reads with the
// defaults of the other four.
void TestLoadTestJournal::fileOfTheFirstVersion()
{
    const auto line = [](const QByteArray &payload) {
        return payload + '\t' +
               QCryptographicHash::hash(payload, QCryptographicHash::Sha256).toHex().left(16) +
               '\n';
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letture-1-1.journal"));
    writeBytes(path, line("H\tprovasta-letture\t1\t2026-12-18T19:18:58.549Z\tRossi Mario") +
                         line("P\tF1\t0,25\t0,25\t\t3,5\t2\tF1\tmezzeria\t0,01\tT1\ttestimone\t"
                              "0,005\t1\t0\tcarico\t0\t08:00\t14,5\t0\t0") +
                         line("S\tF1\t0,1\t0,2\t0,02\t"));
    const LoadTestJournal::Recovered recovered = LoadTestJournal::read(path);
    QCOMPARE(recovered.problem, QString());
    QCOMPARE(recovered.description, QStringLiteral("Rossi Mario"));
    LoadTestSettings settings;
    settings.referenceGauge = QStringLiteral("F1");
    settings.residualLimit = 0.1;
    settings.linearityLimit = 0.2;
    settings.settlingTolerance = 0.02;
    QCOMPARE(recovered.test.settings(), settings);
    QCOMPARE(recovered.test.gauges().value(1),
             (Gauge{QStringLiteral("T1"), GaugePosition::Witness, 0.005}));
    QCOMPARE(recovered.test.rows().size(), 1);

    // Once restored, the journal is begun anew in the present form, and reads back the same.
    LoadTestJournal journal;
    QVERIFY(journal.begin(dir.path(), recovered.test).ok());
    QVERIFY(fileBytes(journal.filePath()).startsWith("H\tprovasta-letture\t3\t"));
    QCOMPARE(LoadTestJournal::read(journal.filePath()).test, recovered.test);
}

// A job with every field away from its default, texts that need escaping among them.
Lavoro everyField()
{
    QList<Lavoro> jobs;
    if (!ExampleJobs::complete(jobs).ok())
        qFatal("example jobs");
    Lavoro job = jobs[0];
    job.tipsol = 1.25;
    job.distpar = 37.5;
    job.solIT.set(QStringLiteral("T"));
    job.pp = 310;
    job.pperm2 = -15;
    job.modelas = 2000000;
    job.Descrizione.set(QStringLiteral("Solaio\tdel 2° piano\\nord\n\r«caldana» 𝄞"));
    job.Domicilio.set(QStringLiteral("via Roma 1"));
    job.datacertif.set(QStringLiteral("01/12/2026"));
    job.frecciamax = 2.35;
    job.frecciafine = 0.125;
    job.nomefile.set(QStringLiteral("lavori.mdb"));
    job.DATA.set(QStringLiteral("18/12/2026"));
    job.Anno.set(QStringLiteral("duemilaventisei"));
    job.Mese.set(QStringLiteral("dicembre"));
    job.Giorno.set(QStringLiteral("diciotto"));
    return job;
}

// The job the readings belong to is in the file with them, every field as it was (a text
// never stored stays apart from one of blanks), as it last changed, whole or changed later,
// and through a rewrite; a file written before jobs were kept reads its readings alone.
void TestLoadTestJournal::jobKeptWithTheReadings_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("withJob");
    QTest::addColumn<Lavoro>("job");
    Lavoro reset = everyField();
    azzeraCampi(reset);
    QTest::newRow("begun with it") << "begun" << true << everyField();
    QTest::newRow("never typed") << "begun" << true << Lavoro();
    QTest::newRow("reset") << "begun" << true << reset;
    QTest::newRow("changed after the rows") << "changed" << true << everyField();
    QTest::newRow("rewritten whole") << "rewritten" << true << everyField();
    QTest::newRow("version 2") << "version 2" << false << Lavoro();
    QTest::newRow("job line damaged") << "damaged" << false << Lavoro();
    QTest::newRow("field of no job") << "unknown field" << false << Lavoro();
    QTest::newRow("whole number too large") << "too large" << false << Lavoro();
}

void TestLoadTestJournal::jobKeptWithTheReadings()
{
    QFETCH(QString, how);
    QFETCH(bool, withJob);
    QFETCH(Lavoro, job);
    QTemporaryDir dir;
    const LoadTest test = loadtest::workedExample();
    LoadTestJournal journal;
    // A file written by hand: the header, the line given, then the readings.
    const auto written = [&](const QByteArray &header, const QByteArray &line) {
        QByteArray bytes = fileBytes(journal.filePath());
        writeBytes(journal.filePath(),
                   checksummed(header) + line + bytes.mid(bytes.indexOf('\n') + 1));
    };
    if (how == QLatin1String("begun")) {
        QVERIFY(journal.begin(dir.path(), test, kDescription, job).ok());
    } else if (how == QLatin1String("changed") || how == QLatin1String("rewritten")) {
        if (how == QLatin1String("rewritten"))
            journal.setCompactionSize(1);
        QVERIFY(journal.begin(dir.path(), test, kDescription, ExampleJobs::second()).ok());
        QVERIFY(journal.recordRow(0, test.rows()[0]).ok());
        QVERIFY(journal.recordJob(job).ok());
        QVERIFY(journal.recordRow(1, test.rows()[1]).ok());
    } else {
        QVERIFY(journal.begin(dir.path(), test, kDescription).ok());
        QVERIFY(!journal.job());
        journal.close();
        const QByteArray header("H\tprovasta-letture\t3\t2026-12-18T19:18:58.549Z\tRossi");
        if (how == QLatin1String("version 2")) {
            written("H\tprovasta-letture\t2\t2026-12-18T19:18:58.549Z\tRossi", {});
        } else {
            const QByteArray field = how == QLatin1String("unknown field") ? "L\t1\tfreccia\t2,35"
                                     : how == QLatin1String("too large")   ? "L\t1\tluce\t40000"
                                                                           : "L\t1\tluce\t500";
            QByteArray line = checksummed(field);
            if (how == QLatin1String("damaged"))
                line.replace("500", "600");
            written(header, line);
        }
    }
    QCOMPARE(journal.job().has_value(), withJob);
    const QString path = journal.filePath();
    const LoadTestJournal::Recovered recovered = LoadTestJournal::read(path);
    QCOMPARE(recovered.job.has_value(), withJob);
    if (withJob) {
        QCOMPARE(recovered.problem, QString());
        QVERIFY(*recovered.job == job);
        QCOMPARE(recovered.test, journal.test());
    } else {
        // The job's line is lost as any other, and the readings after it still read.
        QCOMPARE(recovered.problem,
                 how == QLatin1String("version 2") ? QString() : lostLineText(2));
        QCOMPARE(recovered.test, test);
    }
}

void TestLoadTestJournal::refusedChangeWritesNothing()
{
    QTemporaryDir dir;
    LoadTestJournal journal;
    QVERIFY(!journal.recordRemovedRow(0).ok());
    QVERIFY(journal.begin(dir.path(), loadtest::workedExample()).ok());
    const QByteArray before = fileBytes(journal.filePath());
    const QString notInStep = QStringLiteral(
        "La modifica non corrisponde alle letture del file di recupero: non è registrata.");
    QCOMPARE(journal.recordRemovedRow(6).errore, notInStep);
    QCOMPARE(journal.recordRow(0, ReadingRow()).errore, notInStep); // no readings
    ReadingRow negative = journal.test().rows()[0];
    negative.load = -5;
    QCOMPARE(journal.recordInsertedRow(0, negative).errore, notInStep);
    LoadTestSettings settings;
    settings.residualLimit = 2;
    QVERIFY(!journal.recordSettings(settings).ok());
    QCOMPARE(fileBytes(journal.filePath()), before);
    QCOMPARE(journal.test(), loadtest::workedExample());
}

void TestLoadTestJournal::rewrittenWholeWhenLong()
{
    QTemporaryDir dir;
    LoadTestJournal journal;
    journal.setCompactionSize(4000);
    LoadTest window = writersTest();
    QVERIFY(journal.begin(dir.path(), window).ok());
    for (qsizetype k = 0; k < 300; ++k) {
        QVERIFY(window.insertRow(k, writersRow(k)).ok());
        QVERIFY(journal.recordInsertedRow(k, writersRow(k)).ok());
    }
    // A whole copy of 300 rows is about 23 kB: the file holds one and a few lines after it.
    QVERIFY2(QFileInfo(journal.filePath()).size() < 4 * 24000,
             qPrintable(QString::number(QFileInfo(journal.filePath()).size())));
    QCOMPARE(LoadTestJournal::read(journal.filePath()).test, window);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // and the lock
}

// Journals begun one after the other by the same program, many in the same millisecond.
void TestLoadTestJournal::journalsBegunTogetherHaveFilesOfTheirOwn()
{
    QTemporaryDir dir;
    std::vector<std::unique_ptr<LoadTestJournal>> journals;
    QSet<QString> paths;
    for (int i = 0; i < 20; ++i) {
        journals.push_back(std::make_unique<LoadTestJournal>());
        QVERIFY(journals.back()->begin(dir.path(), loadtest::workedExample()).ok());
        paths.insert(journals.back()->filePath());
    }
    QCOMPARE(paths.size(), 20);
}

void TestLoadTestJournal::leftoversAreTheFilesNoProgramHolds()
{
    QTemporaryDir dir;
    LoadTestJournal running;
    QVERIFY(running.begin(dir.path(), loadtest::workedExample()).ok());
    QVERIFY(LoadTestJournal::leftovers(dir.path()).isEmpty());
    QCOMPARE(LoadTestJournal::discard(running.filePath()).errore,
             QStringLiteral("Il file di recupero delle letture «%1» è in uso da un altro "
                            "programma.")
                 .arg(running.filePath()));

    QString older;
    {
        LoadTestJournal closed;
        QVERIFY(closed.begin(dir.path(), writersTest()).ok());
        older = closed.filePath();
    }
    running.close();
    {
        QFile file(older); // an hour older than the running program's file
        QVERIFY(file.open(QIODevice::ReadWrite | QIODevice::Append));
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600),
                                 QFileDevice::FileModificationTime));
    }
    QCOMPARE(LoadTestJournal::leftovers(dir.path()), QStringList({running.filePath(), older}));
    QCOMPARE(LoadTestJournal::read(older).test, writersTest());

    QVERIFY(LoadTestJournal::discard(older).ok());
    QVERIFY(LoadTestJournal::discard(running.filePath()).ok());
    QVERIFY(LoadTestJournal::leftovers(dir.path()).isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestLoadTestJournal::removedOnceStored()
{
    QTemporaryDir dir;
    LoadTestJournal journal;
    QVERIFY(journal.begin(dir.path(), loadtest::workedExample()).ok());
    const QString path = journal.filePath();
    QVERIFY(QFile::exists(path));
    QVERIFY(journal.remove().ok());
    QVERIFY(!QFile::exists(path));
    QVERIFY(!journal.isOpen());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(!journal.recordRemovedRow(0).ok());
}

void TestLoadTestJournal::folderThatCannotBeMade()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("file"));
    writeBytes(file, "x");
    LoadTestJournal journal;
    const QString folder = file + QStringLiteral("/letture");
    QCOMPARE(journal.begin(folder, loadtest::workedExample()).errore,
             QStringLiteral("La cartella «%1» del file di recupero delle letture non si può "
                            "creare.")
                 .arg(folder));
    QVERIFY(!journal.isOpen());
}

void TestLoadTestJournal::killedWriterLosesNoConfirmedRow()
{
    QTemporaryDir dir;
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);
    qsizetype confirmed = 0; // rows 0 .. confirmed - 1 were confirmed by some writer
    bool begun = false;
    for (int round = 0; round < 50; ++round) {
        // Kill it after a random number of confirmed rows, a random moment into the next
        // change; now and then before it has confirmed anything.
        const int rows = int(random.bounded(12));
        const KilledWriter::Result killed =
            KilledWriter::run(dir.path(), rows, random.bounded(3000) * 1000);
        QVERIFY2(killed.error.isEmpty(), qPrintable(killed.error));
        const QByteArray &output = killed.output;
        const QList<QByteArray> lines = output.split('\n');
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            confirmed = std::max(confirmed, qsizetype(lines[i].toLongLong() + 1));

        // Every file left holds every confirmed row, whole: at most one more, unconfirmed.
        // Once a writer has begun its file, some file is always there.
        const QStringList left = LoadTestJournal::leftovers(dir.path());
        begun = begun || !left.isEmpty();
        QVERIFY(!left.isEmpty() || !begun);
        for (const QString &path : left) {
            const LoadTestJournal::Recovered recovered = LoadTestJournal::read(path);
            QCOMPARE(recovered.problem, QString());
            QCOMPARE(recovered.description, kDescription);
            QCOMPARE(recovered.test.gauges(), writersTest().gauges());
            const qsizetype n = recovered.test.rows().size();
            QVERIFY2(n == confirmed || n == confirmed + 1,
                     qPrintable(QStringLiteral("round %1: %2 rows, %3 confirmed")
                                    .arg(round)
                                    .arg(n)
                                    .arg(confirmed)));
            for (qsizetype k = 0; k < n; ++k) {
                const ReadingRow &row = recovered.test.rows()[k];
                QVERIFY2(row == writersRow(k) || (k == confirmed && row == writersRow(k, true)),
                         qPrintable(QStringLiteral("round %1: row %2 differs").arg(round).arg(k)));
            }
            const LoadTestSettings &settings = recovered.test.settings();
            QCOMPARE(settings.referenceGauge, QStringLiteral("F2"));
            QCOMPARE(settings.calculatedDeflection, std::optional<double>(4.06));
            const qsizetype lastTenth = (n - 1) / 10 * 10;
            const bool maybeUnrecorded = n - 1 == lastTenth && n > confirmed;
            const double expected =
                n == 0 ? LoadTestSettings::defaultResidualLimit : writersLimit(lastTenth);
            const double before = lastTenth == 0 ? LoadTestSettings::defaultResidualLimit
                                                 : writersLimit(lastTenth - 10);
            QVERIFY(settings.residualLimit == expected ||
                    (maybeUnrecorded && settings.residualLimit == before));
        }
        if (QTest::currentTestFailed()) {
            qWarning("round %d, seed %u", round, seed);
            return;
        }
    }
    qInfo("%lld rows confirmed in 50 rounds", qlonglong(confirmed));
    QVERIFY(confirmed > 0);
    // Nothing else piles up in the folder: no lock without its file, no half-written copy.
    const QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : names)
        QVERIFY2(
            name.endsWith(QLatin1String(".journal")) ||
                (name.endsWith(QLatin1String(".journal.lock")) && names.contains(name.chopped(5))),
            qPrintable(name));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--scrittore") == 0)
        return runWriter(QString::fromLocal8Bit(argv[2]));
    TestLoadTestJournal test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_loadtestjournal.moc"
