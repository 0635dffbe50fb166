// Archives from anyone: damaged files, counters at the end of their range or shared by two
// records, tables made by other tools, WAL and UTF-16 files, triggers stored in the file, and
// two programs on one record (on a file and on the office's server). Each fault on a real file
// made by the test; where nothing may be written, the file stays as it was, byte for byte.

#include "ArchiveTestFiles.h"
#include "ArchiveWindowDriver.h"
#include "JobFixture.h"
#include "PositionFollows.h"
#include "ScriptedDialogs.h"
#include "ServerArchives.h"
#include "TwoEngineers.h"
#include "app/MainWindow.h"
#include "archive/ArchiveWindow.h"
#include "archive/RecordBinding.h"
#include "core/ExampleJobs.h"
#include "core/StatoLavoro.h"
#include "storage/ArchiveTexts.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <limits>
#include <memory>

using archivetest::click;
using archivetest::Peek;
using archivetest::pressWithArchive;
using archivetest::record;

namespace {

// Error messages are matched by this opening plus a telling phrase or two, so the wording in
// between may change without touching the tests; a change to the opening itself must be made here
// too.
const QString kPrefix = QStringLiteral("Intercettato errore dei dati:");
// Text expected as the last message when SALVA is turned down. The cause, where there is one,
// comes before it in the list, which is why the tests compare this with last() and search the list
// for the cause.
const QString kPrima = QStringLiteral("PRIMA BISOGNA CHIAMARE L'ARCHIVIO");
// The same number stands as the literal 9223372036854775807 in the INSERT of countersUsedUp(); the
// two must stay equal.
constexpr qint64 kHighest = std::numeric_limits<qint64>::max();
// Beyond 512 pages (2 MB) the check before the first write takes longer than a click: it runs
// in the background from opening.
constexpr qint64 kQuickCheckPages = 512;

// Seeded, so the same arguments give the same bytes in every run and a failure can be repeated.
// bounded(256) yields 0 to 255, the whole range of a byte.
QByteArray noise(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray data;
    for (int i = 0; i < size; ++i)
        data.append(char(random.bounded(256)));
    return data;
}

// Every file in the folder but the ones the test put there itself.
QStringList besides(const QString &folder, const QStringList &own)
{
    // QDir::Files leaves out folders and, without QDir::Hidden, hidden files. A journal such as
    // "wal.mdb-wal" is an ordinary name and is listed, which is what walArchive() relies on.
    QStringList found = QDir(folder).entryList(QDir::Files);
    for (const QString &name : own)
        found.removeAll(name);
    return found;
}

// Finds a button by its object name among the children of the record binding. findChild gives null
// for a name nobody has, and the callers click the result at once, so name must be one the binding
// really uses.
QToolButton *navigation(ArchiveWindow &w, const char *name)
{
    return w.binding()->findChild<QToolButton *>(QString::fromLatin1(name));
}

} // namespace

// Qt Test calls the private slots itself: a slot named x_data fills the table for x, and init()
// and cleanup() run around each row. Folder, job, dialogs and main window are therefore new for
// every row, while the server archives are started once and shared. The tests either press buttons
// on the main window through pressWithArchive or build an ArchiveWindow or RecordBinding directly;
// most then compare the file's bytes or read it back with a Peek of their own.
class TestHostileArchives : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void damagedArchive_data();
    void damagedArchive();
    void countersUsedUp_data();
    void countersUsedUp();
    void sharedCounter_data();
    void sharedCounter();
    void counterWithoutSequence_data();
    void counterWithoutSequence();
    void twoEngineersOnOneRecord_data();
    void twoEngineersOnOneRecord();
    void changedRecordNeverOverwrittenUnasked();
    void removingARecordChangedElsewhere_data();
    void removingARecordChangedElsewhere();
    void walArchive_data();
    void walArchive();
    void utf16Archive();
    void storedTriggers_data();
    void storedTriggers();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString exampleArchive(const QString &name);
    QString manyRecords(const QString &name, int records, int descriptionLength);
    // Everything shown so far on one line, for the text of a failed check.
    QString messages() const { return m_dialogs->messages.join(QStringLiteral(" | ")); }
    bool hasDamageMessage() const;

    // Order matters: members are destroyed from the last to the first, so the main window goes
    // before the dialogs and the job it was built on, and the folder with the archives goes after
    // all three.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StatoLavoro> m_stato;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<MainWindow> m_main;
    archivetest::ServerArchives m_servers; // for the rows that run on the office's server
};

void TestHostileArchives::initTestCase()
{
    // start() gives the error as text, empty when all went well. A failure here makes Qt Test skip
    // every test of the class, also those that need no server.
    QCOMPARE(m_servers.start(), QString());
}

void TestHostileArchives::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_stato = std::make_unique<StatoLavoro>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_main = std::make_unique<MainWindow>(*m_stato, *m_dialogs);
}

void TestHostileArchives::cleanup()
{
    // init() replaces the folder, the job and the dialogs one after the other, and each assignment
    // destroys the old object. A main window still alive then would be left holding destroyed
    // ones, so it goes here first.
    m_main.reset();
}

// Turns the complete example jobs into archive records and writes them to a new file. Returns the
// file's path, or an empty string when either the jobs or the archive could not be made.
QString TestHostileArchives::exampleArchive(const QString &name)
{
    QList<Lavoro> jobs;
    if (!ExampleJobs::complete(jobs).ok())
        return QString();
    QList<ArchiveFile::Record> records;
    for (const Lavoro &job : jobs)
        records << testiArchivio(job);
    const QString file = path(name);
    // makeArchive returns an error text, so empty means the file is there.
    return archivetest::makeArchive(file, records).isEmpty() ? file : QString();
}

// Writes records owned by "Proprietario 1", "Proprietario 2" and so on, each with a description of
// one repeated letter (record 1 gets 'b', record 26 gets 'a'). The length of the description is
// what sets the size of the file. Returns the path, or an empty string on failure.
QString TestHostileArchives::manyRecords(const QString &name, int records, int descriptionLength)
{
    QList<ArchiveFile::Record> list;
    for (int i = 1; i <= records; ++i)
        list << record(
            QStringLiteral("Proprietario %1").arg(i),
            {{ArchiveColumns::descriptionKey, QString(descriptionLength, QChar(u'a' + i % 26))}});
    const QString file = path(name);
    return archivetest::makeArchive(file, list).isEmpty() ? file : QString();
}

// One single message must hold all three parts: the prefix, the word for damage and the advice to
// keep a copy. The search covers what was shown since the list was last cleared, so a test that
// wants proof of a new message clears it first.
bool TestHostileArchives::hasDamageMessage() const
{
    return std::any_of(
        m_dialogs->messages.cbegin(), m_dialogs->messages.cend(), [](const QString &m) {
            return m.startsWith(kPrefix) && m.contains(QStringLiteral("danneggiato")) &&
                   m.contains(QStringLiteral("Conservare subito una copia"));
        });
}

// The text chooses both the page to damage and the steps to run. "check" and "check large" differ
// in the file and the page but share one branch of steps, picked by their common beginning.
void TestHostileArchives::damagedArchive_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("at the first read: APRI ARCHIVIO, &Chiudi, SALVA") << "first read";
    QTest::newRow("on a page met while moving, for the rest of the session") << "moving";
    QTest::newRow("by the check before the first write") << "check";
    QTest::newRow("by the check before the first write, away from the write, over 512 pages")
        << "check large";
    QTest::newRow("on a page met while writing") << "writing";
}

// Makes an archive, writes noise over part of one page, and then reaches that page in the way the
// row names. Whatever the way, the end is the same: the damage is reported, the file keeps its
// bytes and no journal is left beside it.
void TestHostileArchives::damagedArchive()
{
    QFETCH(QString, where);
    QString file;
    if (where == QLatin1String("first read")) {
        // 800 random bytes at offset 4096 of the example archive.
        file = exampleArchive(QStringLiteral("esempio.mdb"));
        // With pages of 4096 bytes, offset 4096 is the start of page 2.
        QVERIFY(archivetest::overwrite(file, 4096, noise(800, 15)));
    } else {
        // Pages past the size the check runs on when writing is to meet the damage itself.
        const bool large =
            where == QLatin1String("writing") || where == QLatin1String("check large");
        // 300 descriptions of 8000 letters are 2,400,000 bytes even at one byte a letter, above
        // 512 pages of 4096 bytes (2,097,152). 300 of 300 letters are about 90,000 and stay well
        // below.
        file = large ? manyRecords(QStringLiteral("grande.mdb"), 300, 8000)
                     : manyRecords(QStringLiteral("lavori.mdb"), 300, 300);
        QVERIFY(!file.isEmpty());
        qint64 page = 0;
        {
            // Peek lives in a block of its own, so it is gone before the file's bytes are changed
            // from outside SQLite.
            Peek peek(file);
            // dbstat lists the pages of a table, and its path column sorts them in the order of
            // the tree. "moving" takes the last leaf, far from the first record, so that opening
            // works and the jump to the end fails. "check large" skips half the leaves: of 11, 11
            // / 2 = 5 are skipped and the sixth is taken. The other rows take the root page of the
            // counters' index, which showing the first record does not need.
            if (where == QLatin1String("moving"))
                page = peek.scalar(QStringLiteral("SELECT pageno FROM dbstat WHERE name = "
                                                  "'Provasta' AND pagetype = 'leaf' ORDER BY "
                                                  "path DESC LIMIT 1"))
                           .toLongLong();
            else if (where == QLatin1String("check large"))
                // A leaf in the middle of the table: neither the first record shown, nor the
                // end where a new record goes, nor the counters' index.
                page = peek.scalar(QStringLiteral("SELECT pageno FROM dbstat WHERE name = "
                                                  "'Provasta' AND pagetype = 'leaf' ORDER BY "
                                                  "path LIMIT 1 OFFSET (SELECT COUNT(*) / 2 FROM "
                                                  "dbstat WHERE name = 'Provasta' AND pagetype = "
                                                  "'leaf')"))
                           .toLongLong();
            else
                page = peek.scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE "
                                                  "name = 'ProvastaContatore'"))
                           .toLongLong();
            // Proves the premise of the large rows: if the records ever took less room, the test
            // would fail here instead of quietly going the way of a small file.
            if (large)
                QVERIFY(peek.scalar(QStringLiteral("PRAGMA page_count")).toLongLong() >
                        kQuickCheckPages);
        }
        // A query without a result converts to 0, and page 1 holds the header and the schema:
        // noise there would stop the file at opening, which is another case than the ones meant
        // here.
        QVERIFY(page > 1);
        // SQLite counts pages from 1, so page 5 starts at 4 * 4096 = 16384. The noise begins with
        // the page's own header, so the page cannot be read as part of the tree.
        QVERIFY(archivetest::overwrite(file, (page - 1) * 4096, noise(800, 16)));
    }
    // Taken after the damage: the file must stay exactly as damaged, neither written to nor
    // repaired.
    QByteArray before = archivetest::bytes(file);
    // One queued answer serves one file dialog. A second opening in the same test needs an answer
    // of its own, as in the "moving" branch.
    m_dialogs->fileAnswers.enqueue(file);
    jobtest::makeComplete(*m_stato);

    if (where == QLatin1String("first read")) {
        // Starts as a text no window shows, so the comparison with an empty caption also proves
        // that the lambda ran.
        QString caption = QStringLiteral("<not shown>");
        QVERIFY(pressWithArchive(*m_main, "cmdarchivio", [&](ArchiveWindow &w) {
            caption = w.recordCaption();
            QVERIFY(!w.binding()->isOpen()); // the file that failed to open is closed
        }));
        QCOMPARE(caption, QString());
        QVERIFY(!pressWithArchive(*m_main, "CmdSalva", [](ArchiveWindow &) {}));
        QCOMPARE(m_dialogs->messages.last(), kPrima);
    } else if (where == QLatin1String("moving")) {
        // A QCOMPARE or QVERIFY that fails inside the lambda leaves only the lambda; the test goes
        // on, but the failure is recorded and the row still fails.
        QVERIFY(pressWithArchive(*m_main, "cmdarchivio", [&](ArchiveWindow &w) {
            QCOMPARE(w.fieldText(0), QStringLiteral("Proprietario 1"));
            navigation(w, "last")->click();
        }));
        // Checked here as well as at the end, because the list is cleared before the second
        // opening.
        QVERIFY2(hasDamageMessage(), qPrintable(messages()));
        QVERIFY(!pressWithArchive(*m_main, "CmdSalva", [](ArchiveWindow &) {}));
        QCOMPARE(m_dialogs->messages.last(), kPrima);
        // The window goes and comes back on the same file: still never written.
        QVERIFY(m_main->unloadArchiveWindow());
        // With the list empty, the check at the end can be met only by a damage message from the
        // second opening.
        m_dialogs->messages.clear();
        m_dialogs->fileAnswers.enqueue(file);
        QVERIFY(pressWithArchive(*m_main, "cmdarchivio", [&](ArchiveWindow &w) {
            // The first record lies on a sound page, so the damaged file opens again and looks
            // normal; what must be refused is the write that follows.
            QCOMPARE(w.recordCaption(), QStringLiteral("Record: 1"));
            w.setFieldText(60, QStringLiteral("BO"));
            click(w, "cmdUpdate");
            QCOMPARE(m_dialogs->messages.last(), QStringLiteral("Manca il record numero 1"));
            w.setFieldText(60, QString()); // back as it was, so the window may close
        }));
    } else if (where.startsWith(QLatin1String("check"))) {
        QVERIFY(pressWithArchive(*m_main, "cmdarchivio", [&](ArchiveWindow &w) {
            QCOMPARE(w.fieldText(0), QStringLiteral("Proprietario 1"));
        }));
        // Opening and showing the first record does not touch the damaged page, so nothing has
        // been said up to here. The damage is reported when SALVA asks to write.
        QVERIFY(m_dialogs->messages.isEmpty());
        QVERIFY(!pressWithArchive(*m_main, "CmdSalva", [](ArchiveWindow &) {}));
        QCOMPARE(m_dialogs->messages.last(), kPrima);
    } else {
        // Reserving the counter reads the damaged index, inside the write.
        QVERIFY(pressWithArchive(*m_main, "cmdarchivio", [](ArchiveWindow &) {}));
        QVERIFY(!pressWithArchive(*m_main, "CmdSalva", [](ArchiveWindow &) {}));
        QCOMPARE(m_dialogs->messages.last(), kPrima);
        QVERIFY2(hasDamageMessage(), qPrintable(messages()));
        // Nothing more reaches the file in this session, not even an edit.
        m_dialogs->messages.clear();
        // SALVA was turned down, yet the window from the first press is still loaded, and the edit
        // is tried on that same session.
        ArchiveWindow *w = m_main->loadedArchiveWindow();
        QVERIFY(w);
        w->setFieldText(60, QStringLiteral("BO"));
        // Called on the binding itself to get its result. As the list was cleared just before,
        // this refusal has to produce the damage message the final check looks for.
        QVERIFY(!w->binding()->update());
        // Back to the value in the file, so no edit is pending when cleanup() destroys the window.
        w->setFieldText(60, QString());
    }
    QVERIFY2(hasDamageMessage(), qPrintable(messages()));
    QCOMPARE(archivetest::bytes(file), before);
    // SQLite keeps its rollback journal under this name during a write. One left behind could be
    // taken for an interrupted write and played back into the file at the next opening.
    QVERIFY(!QFile::exists(file + QStringLiteral("-journal")));
}

// The two kinds of key behave differently at the end of the range. With AUTOINCREMENT SQLite
// refuses the insert; without it SQLite looks for an unused number at random. The second row shows
// that the program gives the same refusal instead of accepting a random counter.
void TestHostileArchives::countersUsedUp_data()
{
    QTest::addColumn<QString>("counter");
    QTest::newRow("AUTOINCREMENT") << "INTEGER PRIMARY KEY AUTOINCREMENT";
    QTest::newRow("INTEGER PRIMARY KEY without AUTOINCREMENT") << "INTEGER PRIMARY KEY";
}

void TestHostileArchives::countersUsedUp()
{
    QFETCH(QString, counter);
    const QString file = path(QStringLiteral("pieno.mdb"));
    // craft runs the statements in order on a new file and returns the error text, empty when all
    // succeeded.
    QCOMPARE(archivetest::craft(
                 file, {archivetest::tableWithCounter(counter),
                        QStringLiteral("INSERT INTO Provasta (contatore, Proprietario) VALUES "
                                       "(9223372036854775807, 'Ultimo')")}),
             QString());
    const QByteArray before = archivetest::bytes(file);
    m_dialogs->fileAnswers.enqueue(file);
    QVERIFY(pressWithArchive(*m_main, "cmdarchivio", [](ArchiveWindow &w) {
        QCOMPARE(w.recordCaption(), QStringLiteral("Record: 1"));
        // The counter must pass through as a 64-bit integer: as a double, 9223372036854775807
        // would turn into 9223372036854775808.
        QCOMPARE(w.fieldText(53), QString::number(kHighest));
    }));
    jobtest::makeComplete(*m_stato);
    // The second attempt must get the very same answer, so the first may not leave a reserved
    // counter or a half-made record behind.
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_dialogs->messages.clear();
        QVERIFY(!pressWithArchive(*m_main, "CmdSalva", [](ArchiveWindow &) {}));
        // Exactly the cause and then the refusal. The count is checked first because both places
        // are indexed below.
        QCOMPARE(m_dialogs->messages.size(), 2);
        QVERIFY2(m_dialogs->messages[0].startsWith(kPrefix) &&
                     m_dialogs->messages[0].contains(QStringLiteral("contatori sono esauriti")) &&
                     m_dialogs->messages[0].contains(QString::number(kHighest)),
                 qPrintable(messages()));
        QCOMPARE(m_dialogs->messages[1], kPrima);
    }
    QCOMPARE(archivetest::bytes(file), before);
}

// Three ways to write to a record found by its counter. With two rows on counter 1, a plain "WHERE
// contatore = 1" would change or delete both.
void TestHostileArchives::sharedCounter_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("&Aggiorna an edit") << "update";
    QTest::newRow("leave an edited record") << "move";
    QTest::newRow("&Elimina") << "delete";
}

void TestHostileArchives::sharedCounter()
{
    // A table without a primary key, as another tool may make it: two rows with counter 1.
    QFETCH(QString, action);
    const QString file = path(QStringLiteral("doppi.mdb"));
    QCOMPARE(archivetest::craft(
                 file, {archivetest::tableWithCounter(QStringLiteral("INTEGER")),
                        QStringLiteral("INSERT INTO Provasta (contatore, Proprietario) VALUES "
                                       "(1, 'Primo'), (1, 'Doppio'), (2, 'Secondo')")}),
             QString());
    const QByteArray before = archivetest::bytes(file);
    // Set before the window is built, since the window shows the first record of the chosen
    // archive as soon as it exists.
    m_stato->setArchivioScelto(file);
    ArchiveWindow w(*m_stato, *m_dialogs, {});
    // Browsed row by row, each with its place.
    QStringList seen{w.recordCaption() + QLatin1Char(' ') + w.fieldText(0)};
    navigation(w, "next")->click();
    seen << w.recordCaption() + QLatin1Char(' ') + w.fieldText(0);
    navigation(w, "last")->click();
    QVERIFY(archivetest::positionFollows(*w.binding()));
    seen << w.recordCaption() + QLatin1Char(' ') + w.fieldText(0);
    // Going back from the third row must land on "Doppio" and not on "Primo", though both have
    // counter 1. The walk ends there on purpose: the actions below start from the second of the
    // two rows.
    navigation(w, "previous")->click();
    seen << w.recordCaption() + QLatin1Char(' ') + w.fieldText(0);
    QCOMPARE(seen, (QStringList{"Record: 1 Primo", "Record: 2 Doppio", "Record: 3 Secondo",
                                "Record: 2 Doppio"}));
    QCOMPARE(w.fieldText(53), QStringLiteral("1"));
    QVERIFY(m_dialogs->messages.isEmpty());

    if (action == QLatin1String("delete")) {
        click(w, "cmdDelete");
    } else {
        // The edit alone writes nothing; it reaches the archive through the button or, in the
        // "move" row, by leaving the record.
        w.setFieldText(60, QStringLiteral("BO"));
        if (action == QLatin1String("update"))
            click(w, "cmdUpdate");
        else
            navigation(w, "next")->click();
    }
    QVERIFY(!m_dialogs->messages.isEmpty());
    // The cause comes first and names the counter in question. The button adds its own closing
    // message, checked just below for that row alone.
    QVERIFY2(m_dialogs->messages[0].startsWith(kPrefix) &&
                 m_dialogs->messages[0].contains(QStringLiteral("più record hanno il contatore 1")),
             qPrintable(messages()));
    if (action == QLatin1String("update"))
        QCOMPARE(m_dialogs->messages.last(), QStringLiteral("Manca il record numero 1"));
    // Also after the attempt to move on: a record that could not be written is not left, so the
    // edit is not lost.
    QCOMPARE(w.recordCaption(), QStringLiteral("Record: 2"));
    QCOMPARE(w.fieldText(0), QStringLiteral("Doppio"));
    QCOMPARE(archivetest::bytes(file), before);
    // Drops the edit still kept in the window, so nothing is pending when the window is destroyed
    // at the end of the test.
    w.binding()->discard();
}

// In the first row the counter is SQLite's own row number and cannot repeat; in the second it is
// an ordinary column with nothing to keep two records from sharing a value. Neither table
// remembers the last number given out.
void TestHostileArchives::counterWithoutSequence_data()
{
    QTest::addColumn<QString>("counter");
    QTest::newRow("INTEGER PRIMARY KEY without AUTOINCREMENT") << "INTEGER PRIMARY KEY";
    QTest::newRow("no primary key") << "INTEGER";
}

void TestHostileArchives::counterWithoutSequence()
{
    // Two programs add a record each to a table whose counters have no sequence.
    QFETCH(QString, counter);
    const QString file = path(QStringLiteral("senza.mdb"));
    QCOMPARE(archivetest::craft(
                 file, {archivetest::tableWithCounter(counter),
                        QStringLiteral("INSERT INTO Provasta (contatore, Proprietario) VALUES "
                                       "(1, 'Primo'), (2, 'Secondo'), (3, 'Terzo')")}),
             QString());
    m_stato->setArchivioScelto(file);
    // The second program has dialogs of its own, so a message can be told apart by the window that
    // showed it.
    ScriptedDialogs otherDialogs;
    ArchiveWindow first(*m_stato, *m_dialogs, {});
    ArchiveWindow second(*m_stato, otherDialogs, {});
    // The first takes 3 + 1 = 4. The second must already see that 4 in the file and take 5; if the
    // reservation were kept in the window's memory, both would get 4.
    QVERIFY(first.addRecord());
    QVERIFY(second.addRecord());
    QCOMPARE(first.fieldText(53), QStringLiteral("4"));
    QCOMPARE(second.fieldText(53), QStringLiteral("5"));
    QVERIFY(archivetest::positionFollows(*first.binding()));
    QCOMPARE(first.recordCaption(), QStringLiteral("Record: 4"));
    // Each counter is held in the file by an empty record until its record is written.
    QCOMPARE(Peek(file).counters(), (QList<qint64>{1, 2, 3, 4, 5}));
    // The holding record has its counter but no owner yet, although the first window already shows
    // it as record 4.
    QVERIFY(Peek(file).value(4, QStringLiteral("Proprietario")).isNull());

    second.setFieldText(0, QStringLiteral("Quinto"));
    first.setFieldText(0, QStringLiteral("Quarto"));
    // The later counter is written first, and by the button; the earlier one follows through
    // unload(). Neither the order nor the way may change which record gets which owner.
    click(second, "cmdUpdate");
    QVERIFY(second.unload().ok());
    QVERIFY(first.unload().ok()); // a pending record reaches the file when its window unloads
    QVERIFY(m_dialogs->messages.isEmpty());
    QVERIFY(otherDialogs.messages.isEmpty());
    Peek peek(file);
    QCOMPARE(peek.counters(), (QList<qint64>{1, 2, 3, 4, 5}));
    QCOMPARE(peek.value(4, QStringLiteral("Proprietario")).toString(), QStringLiteral("Quarto"));
    QCOMPARE(peek.value(5, QStringLiteral("Proprietario")).toString(), QStringLiteral("Quinto"));

    // A new record dropped before it was written takes its empty record with it.
    ArchiveWindow third(*m_stato, *m_dialogs, {});
    QVERIFY(third.addRecord());
    // Highest counter in the file plus one: 5 + 1 = 6.
    QCOMPARE(third.fieldText(53), QStringLiteral("6"));
    QVERIFY(third.binding()->remove());
    QVERIFY(third.unload().ok());
    // Had the holding record stayed behind, a 6 would appear here. The counters are read again
    // from the file, not remembered from the check above.
    QCOMPARE(peek.counters(), (QList<qint64>{1, 2, 3, 4, 5}));
}

void TestHostileArchives::twoEngineersOnOneRecord_data()
{
    // The rows live with the shared helper. They must supply the three columns fetched below:
    // backend, how and reload.
    archivetest::twoEngineersRows();
}

void TestHostileArchives::twoEngineersOnOneRecord()
{
    QFETCH(QString, backend);
    QFETCH(QString, how);
    QFETCH(bool, reload);
    // The last argument chooses between an archive in the test's folder and one on the server; the
    // steps that follow are the same for both.
    const QString place = m_servers.place(QDir(m_dir->path()), QStringLiteral("tre"),
                                          backend == QLatin1String("server"));
    archivetest::twoEngineersOnOneRecord(place, how, reload);
}

void TestHostileArchives::changedRecordNeverOverwrittenUnasked()
{
    // A binding with nobody to ask writes nothing over a record another program changed.
    const QString file = archivetest::makeThreeRecords(path(QStringLiteral("tre.mdb")));
    // Declared before the binding and so destroyed after it; it also owns the line edit.
    QWidget parent;
    RecordBinding binding(nullptr, &parent);
    auto *owner = new QLineEdit(&parent);
    binding.bindBox(owner, *ArchiveColumns::byName(QStringLiteral("Proprietario")));
    binding.setDatabaseName(file);
    // Its errors into a list, every other answer the binding's own.
    struct Errors : RecordQuestions
    {
        bool showError(int, const QString &text) override
        {
            texts << text;
            return true;
        }
        QStringList texts;
    } answers;
    // Set before open(), so an error at opening would land in the list too. The count of 1 after
    // the first update therefore also shows that opening was silent.
    binding.setQuestions(&answers);
    QStringList &errors = answers.texts;
    QVERIFY(binding.open());
    QVERIFY(Peek(file).exec(QStringLiteral("UPDATE Provasta SET Proprietario = 'Bianchi' WHERE "
                                           "contatore = 1")));
    // Taken after the other program's change: the comparisons below prove that 'Bianchi' is still
    // in the file.
    const QByteArray before = archivetest::bytes(file);
    owner->setText(QStringLiteral("Verdi"));
    QVERIFY(!binding.update());
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].contains(QStringLiteral("modificato da un altro programma")),
             qPrintable(errors[0]));
    QCOMPARE(owner->text(), QStringLiteral("Verdi")); // the edit is kept, not written
    QCOMPARE(archivetest::bytes(file), before);
    // Removing is refused for the same reason, with a second message of its own, and the record
    // stays.
    QVERIFY(!binding.remove());
    QCOMPARE(errors.size(), 2);
    QVERIFY2(errors[1].contains(QStringLiteral("modificato da un altro programma")),
             qPrintable(errors[1]));
    QCOMPARE(archivetest::bytes(file), before);
    // The edit was kept after the refusal, so it is dropped by hand before the binding goes.
    binding.discard();
}

// "&Elimina" on a record another engineer changed after it was shown here: the change is not
// thrown away unseen. Without anyone to ask nothing is removed.
void TestHostileArchives::removingARecordChangedElsewhere_data()
{
    QTest::addColumn<QString>("elsewhere");
    QTest::addColumn<int>("answer"); // 1 Ricarica, 0 Elimina, -1 not asked
    QTest::addColumn<bool>("removed");
    QTest::newRow("changed, Ricarica") << "change" << 1 << false;
    QTest::newRow("changed, Elimina") << "change" << 0 << true;
    // The record is gone either way, so "removed" is true although the window deletes nothing
    // itself.
    QTest::newRow("removed already: not asked") << "remove" << -1 << true;
    // An empty text matches neither branch below, so the file stays as the window read it.
    QTest::newRow("unchanged: not asked") << "" << -1 << true;
}

void TestHostileArchives::removingARecordChangedElsewhere()
{
    QFETCH(QString, elsewhere);
    QFETCH(int, answer);
    QFETCH(bool, removed);
    const QString file = archivetest::makeThreeRecords(path(QStringLiteral("tre.mdb")));
    m_stato->setArchivioScelto(file);
    ArchiveWindow mine(*m_stato, *m_dialogs, {});
    Peek peek(file);
    if (elsewhere == QLatin1String("change"))
        QVERIFY(peek.exec(QStringLiteral("UPDATE Provasta SET Proprietario = 'Bianchi' WHERE "
                                         "contatore = 1")));
    else if (elsewhere == QLatin1String("remove"))
        QVERIFY(peek.exec(QStringLiteral("DELETE FROM Provasta WHERE contatore = 1")));
    // The queued value picks the button: true the first, "Ricarica", false the second, "Elimina".
    // Nothing is queued for -1, where no question may come.
    if (answer >= 0)
        m_dialogs->questionAnswers.enqueue(answer == 1);
    click(mine, "cmdDelete");

    QCOMPARE(m_dialogs->questions.size(), answer >= 0 ? 1 : 0);
    if (answer >= 0) {
        QVERIFY2(m_dialogs->questions[0].text.startsWith(
                     QStringLiteral("Il record numero 1 è stato modificato da un altro programma")),
                 qPrintable(m_dialogs->questions[0].text));
        QCOMPARE(m_dialogs->questions[0].first, QStringLiteral("Ricarica"));
        QCOMPARE(m_dialogs->questions[0].second, QStringLiteral("Elimina"));
    }
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(messages()));
    // Record 1 is the one on show, so a removal leaves 2 and 3 and the window goes on to record 2.
    QCOMPARE(peek.counters(), removed ? (QList<qint64>{2, 3}) : (QList<qint64>{1, 2, 3}));
    if (removed) {
        QCOMPARE(mine.fieldText(53), QStringLiteral("2"));
    } else {
        QCOMPARE(peek.value(1, QStringLiteral("Proprietario")).toString(),
                 QStringLiteral("Bianchi"));
        // "Ricarica" must bring the other program's value into the window as well, not merely
        // leave the file alone.
        QCOMPARE(mine.fieldText(0), QStringLiteral("Bianchi"));
        QCOMPARE(mine.recordCaption(), QStringLiteral("Record: 1"));
    }
    QVERIFY(mine.unload().ok());
    // Read once more after unload(), which writes what is pending: closing may neither bring back
    // a removed record nor delete the one that was kept.
    QCOMPARE(peek.counters(), removed ? (QList<qint64>{2, 3}) : (QList<qint64>{1, 2, 3}));
}

void TestHostileArchives::walArchive_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("writable") << false;
    QTest::newRow("marked read-only") << true;
}

void TestHostileArchives::walArchive()
{
    QFETCH(bool, readOnly);
    const QString name = QStringLiteral("wal.mdb");
    const QString file = archivetest::makeThreeRecords(path(name));
    // WAL mode is stored in the file, so it outlasts this connection. The temporary Peek is gone
    // at the end of the statement, and the check below shows that no "-wal" or "-shm" file stayed
    // behind.
    QVERIFY(Peek(file).exec(QStringLiteral("PRAGMA journal_mode = WAL")));
    QVERIFY(QFile::copy(QStringLiteral(PROVASTA_SOURCE_DIR "/share/RelCol.rpt"),
                        path(QStringLiteral("RelCol.rpt"))));
    const QStringList own{name, QStringLiteral("RelCol.rpt")};
    QCOMPARE(besides(m_dir->path(), own), QStringList());
    // Bytes 18 and 19 of an SQLite file are its write and read versions: 2 and 2 mean WAL, 1 and 1
    // a rollback journal.
    QCOMPARE(archivetest::bytes(file).mid(18, 2), QByteArray("\x02\x02"));
    // The file alone loses its write permission; the folder stays writable, so side files could
    // still appear there and would be found by besides().
    if (readOnly)
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const QByteArray before = archivetest::bytes(file);

    m_dialogs->fileAnswers.enqueue(file);
    QVERIFY(pressWithArchive(*m_main, "cmdarchivio", [&](ArchiveWindow &w) {
        // Reading must work in both rows; the edit is left to the writable one.
        QCOMPARE(w.fieldText(0), QStringLiteral("Primo"));
        // Opening keeps the journal mode the user chose.
        QCOMPARE(archivetest::bytes(file).left(100), before.left(100));
        if (!readOnly) {
            w.setFieldText(60, QStringLiteral("BO"));
            click(w, "cmdUpdate");
        }
    }));
    // Printing the record on show.
    m_dialogs->inputAnswers.enqueue(QStringLiteral("3"));
    click(*m_main, "CmdStampa");
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(messages()));
    click(*m_main, "cmdchiudi");
    // The window has to be gone before the folder is listed, because the side files of a WAL
    // archive may exist as long as a connection is open.
    QVERIFY(!m_main->loadedArchiveWindow());

    QCOMPARE(besides(m_dir->path(), own), QStringList());
    QCOMPARE(archivetest::bytes(file).mid(18, 2), QByteArray("\x02\x02"));
    // Read-only, the whole file must be the same. Writable, the edit must have arrived in the main
    // file's records while the mode bytes checked above still say WAL.
    if (readOnly)
        QCOMPARE(archivetest::bytes(file), before);
    else
        QCOMPARE(Peek(file).value(1, QStringLiteral("Provincia")).toString(), QStringLiteral("BO"));
}

void TestHostileArchives::utf16Archive()
{
    const QString file = path(QStringLiteral("utf16.mdb"));
    QCOMPARE(
        archivetest::craft(
            file, {QStringLiteral("PRAGMA encoding = 'UTF-16le'"),
                   ArchiveFile::createTableStatement(), ArchiveFile::createCounterIndexStatement(),
                   QStringLiteral("INSERT INTO Provasta (Proprietario, Comune) VALUES "
                                  "('Niccolò Città', 'Forlì'), ('Bruno Perché', 'Cantù')")}),
        QString());
    m_stato->setArchivioScelto(file);
    {
        ArchiveWindow w(*m_stato, *m_dialogs, {});
        QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(messages()));
        QCOMPARE(w.recordCaption(), QStringLiteral("Record: 1"));
        QCOMPARE(w.fieldText(0), QStringLiteral("Niccolò Città"));
        navigation(w, "last")->click();
        QVERIFY(archivetest::positionFollows(*w.binding()));
        QCOMPARE(w.recordCaption(), QStringLiteral("Record: 2"));
        QCOMPARE(w.fieldText(5), QStringLiteral("Cantù"));
        // Accented letters go in by both ways of writing: here by changing a record, below by
        // adding one. A text written in the wrong encoding would come back altered from the Peek
        // at the end.
        w.setFieldText(60, QStringLiteral("FC è"));
        click(w, "cmdUpdate");
        QVERIFY(w.addRecord());
        w.setFieldText(0, QStringLiteral("Zoë Säger"));
        click(w, "cmdUpdate");
        QCOMPARE(w.recordCaption(), QStringLiteral("Record: 3"));
        QVERIFY(w.unload().ok());
    }
    // Checked after the window has unloaded, so a failure while closing would show as well.
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(messages()));
    Peek peek(file);
    // The archive keeps the encoding it was made with, also after being written.
    QCOMPARE(peek.scalar(QStringLiteral("PRAGMA encoding")).toString(), QStringLiteral("UTF-16le"));
    QCOMPARE(peek.value(2, QStringLiteral("Provincia")).toString(), QStringLiteral("FC è"));
    QCOMPARE(peek.value(3, QStringLiteral("Proprietario")).toString(), QStringLiteral("Zoë Säger"));
}

// The counters and owners are those the file must hold as if the trigger were not there. Had the
// triggers run, the first row would keep only records 3 and 4, the second would have 'Nessuno'
// everywhere, the third would have two rows in Copia, and the fourth would have lost its edit. The
// last row has no trigger: there the rule sits in the table itself.
void TestHostileArchives::storedTriggers_data()
{
    QTest::addColumn<QStringList>("schema");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QList<qint64>>("counters");
    QTest::addColumn<QStringList>("owners");
    QTest::addColumn<bool>("refused");
    QTest::newRow("a trigger on insert deletes two records")
        << QStringList{"CREATE TRIGGER t AFTER INSERT ON Provasta BEGIN DELETE FROM Provasta "
                       "WHERE contatore IN (1, 2); END"}
        << "add" << QList<qint64>{1, 2, 3, 4} << QStringList{"Primo", "Secondo", "Terzo", "Nuovo"}
        << false;
    QTest::newRow("a trigger on update rewrites every owner")
        << QStringList{"CREATE TRIGGER t AFTER UPDATE ON Provasta BEGIN UPDATE Provasta SET "
                       "Proprietario = 'Nessuno'; END"}
        << "edit" << QList<qint64>{1, 2, 3} << QStringList{"Cambiato", "Secondo", "Terzo"} << false;
    QTest::newRow("a trigger on delete copies the records through a view")
        << QStringList{"CREATE TABLE Copia (x)",
                       "CREATE VIEW Tutti AS SELECT Proprietario FROM Provasta",
                       "CREATE TRIGGER t AFTER DELETE ON Provasta BEGIN INSERT INTO Copia SELECT "
                       "* FROM Tutti; END"}
        << "delete" << QList<qint64>{2, 3} << QStringList{"Secondo", "Terzo"} << false;
    QTest::newRow("a trigger that stops every write")
        << QStringList{"CREATE TRIGGER t BEFORE UPDATE ON Provasta BEGIN SELECT RAISE(ABORT, "
                       "'vietato'); END"}
        << "edit" << QList<qint64>{1, 2, 3} << QStringList{"Cambiato", "Secondo", "Terzo"} << false;
    QTest::newRow("an owner unique that replaces the record holding it")
        << QStringList{} << "add twin" << QList<qint64>{1, 2, 3}
        << QStringList{"Primo", "Secondo", "Terzo"} << true;
}

void TestHostileArchives::storedTriggers()
{
    QFETCH(QStringList, schema);
    QFETCH(QString, action);
    QFETCH(QList<qint64>, counters);
    QFETCH(QStringList, owners);
    QFETCH(bool, refused);
    QString file;
    if (action == QLatin1String("add twin")) {
        // The table itself says to replace a record whose owner comes again.
        file = path(QStringLiteral("sostituisce.mdb"));
        QString table = ArchiveFile::createTableStatement();
        // Works on the exact text of the column in the program's own statement. If that text
        // changed, nothing would be replaced, the table would accept the twin and the row would
        // fail at the refusal.
        table.replace(QStringLiteral("\"Proprietario\" TEXT"),
                      QStringLiteral("\"Proprietario\" TEXT UNIQUE ON CONFLICT REPLACE"));
        QCOMPARE(
            archivetest::craft(file, {table, QStringLiteral("INSERT INTO Provasta (Proprietario) "
                                                            "VALUES ('Primo'), ('Secondo'), "
                                                            "('Terzo')")}),
            QString());
    } else {
        file = archivetest::makeThreeRecords(path(QStringLiteral("trigger.mdb")));
    }
    {
        // The triggers are added once the three records are in, so they cannot fire while the
        // archive is being made. The block ends this connection before the window opens the file.
        Peek peek(file);
        for (const QString &statement : schema)
            QVERIFY2(peek.exec(statement), qPrintable(statement));
    }
    m_stato->setArchivioScelto(file);
    {
        ArchiveWindow w(*m_stato, *m_dialogs, {});
        QCOMPARE(w.fieldText(0), QStringLiteral("Primo"));
        if (action == QLatin1String("edit")) {
            w.setFieldText(0, QStringLiteral("Cambiato"));
            click(w, "cmdUpdate");
        } else if (action == QLatin1String("delete")) {
            click(w, "cmdDelete");
        } else {
            // Adding must succeed in both rows, as the new record has no owner yet. 'Primo', the
            // owner of record 1, is typed afterwards, so the clash comes at the update.
            QVERIFY(w.addRecord());
            w.setFieldText(0, action == QLatin1String("add") ? QStringLiteral("Nuovo")
                                                             : QStringLiteral("Primo"));
            click(w, "cmdUpdate");
        }
        // A record that would replace another is refused, with the engine's cause.
        if (refused)
            QVERIFY2(!m_dialogs->messages.isEmpty() && m_dialogs->messages[0].startsWith(kPrefix),
                     qPrintable(messages()));
        else
            QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(messages()));
        // After the refusal the twin is still pending; it is dropped here, and the counters below
        // must be 1, 2, 3 with no empty record left over.
        w.binding()->discard();
    }
    Peek peek(file);
    QCOMPARE(peek.counters(), counters);
    QStringList found;
    // Owners are collected in the order of the counters, so the comparison also ties each owner to
    // its record.
    for (const qint64 counter : peek.counters())
        found << peek.value(counter, QStringLiteral("Proprietario")).toString();
    QCOMPARE(found, owners);
    // Copia exists only in the row on delete. Elsewhere the query has no result and the value is
    // invalid, which counts as nothing copied.
    const QVariant copied = peek.scalar(QStringLiteral("SELECT COUNT(*) FROM Copia"));
    QVERIFY(!copied.isValid() || copied.toInt() == 0);
}

// Supplies main() with the application object the widgets need. The .moc file is included because
// the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestHostileArchives)
#include "tst_hostile.moc"
