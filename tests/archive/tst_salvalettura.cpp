/*
 * Checks how a job (Lavoro) travels to an archive record and back. The conversions are tried alone
 * first, testiArchivio for writing and leggilavoro for reading, then the same path runs through
 * the windows: "CmdSalva" on the main window shows the job's texts in an ArchiveWindow,
 * "cmdUpdate" stores them, Peek reads the stored columns and "cmdleggi" brings the record back
 * into the shared StatoLavoro. Every data row starts from a fresh state, so a test that needs an
 * archive must choose one before the window opens. Further tests pin what is shown, and what stays
 * untouched, when a save or reading cannot go ahead.
 */
#include "ArchiveTestFiles.h"
#include "ArchiveWindowDriver.h"
#include "JobFixture.h"
#include "ScriptedDialogs.h"
#include "ServerArchives.h"
#include "app/MainWindow.h"
#include "archive/ArchiveWindow.h"
#include "core/StatoLavoro.h"
#include "storage/ArchiveTexts.h"
#include "storage/LeggiLavoro.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using archivetest::Peek;
using archivetest::record;

using archivetest::click;
using archivetest::pressWithArchive;

class TestSalvaLettura : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void textForms_data();
    void textForms();
    void boxesOrderAndWhatIsLeftOut();
    void readingBack_data();
    void readingBack();
    void segnagruppi_data();
    void segnagruppi();
    void roundTrip_data() { archivetest::backendRows(); }
    void roundTrip();
    void twoSavesTwoCounters_data() { archivetest::backendRows(); }
    void twoSavesTwoCounters();
    void blankDescriptionKeepsTheOneInMemory_data() { archivetest::backendRows(); }
    void blankDescriptionKeepsTheOneInMemory();
    void archiveOnlyColumnsEmptyAndIgnored_data() { archivetest::backendRows(); }
    void archiveOnlyColumnsEmptyAndIgnored();
    void readingTwiceEqualsOnce_data() { archivetest::backendRows(); }
    void readingTwiceEqualsOnce();
    void salvaNeedsAllFourGroups_data();
    void salvaNeedsAllFourGroups();
    void salvaBeforeAnyArchive();
    void salvaOnABadFile();
    void leggiWithNoRecordChangesNothing();
    void numbersOutOfRange();
    void wrongStartDateIsReported();

private:
    // First, so that it goes last: the windows' connections to the server close before it stops.
    archivetest::ServerArchives m_servers;
    // Creates the row's archive on the first call and returns the same one on later calls, since
    // m_empty remembers it. Each call also makes it the chosen archive in m_stato, which is where
    // the windows find it.
    QString emptyArchive();
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Where a new archive of the row goes: a file, or, in a row whose name ends in "server", a
    // new database on the test's server.
    QString place(const QString &name);
    // Derived in init from the row's name, so naming a row is what selects its storage; place()
    // passes it on to m_servers.
    bool m_onServer = false;
    QString m_empty;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StatoLavoro> m_stato;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    // Built on *m_stato and *m_dialogs, so it is declared after them: members are destroyed in
    // reverse order, and the window must go before the objects it refers to.
    std::unique_ptr<MainWindow> m_main;
};

// Runs once before the tests. An empty text from start() means success; with another text the
// comparison fails and Qt Test runs none of the test functions.
void TestSalvaLettura::initTestCase()
{
    QCOMPARE(m_servers.start(), QString());
}

QString TestSalvaLettura::place(const QString &name)
{
    return m_servers.place(QDir(m_dir->path()), name, m_onServer);
}

void TestSalvaLettura::init()
{
    // The old window goes first, because the assignments below destroy the state and the dialogs
    // it was built on, and the directory that may hold its open file.
    m_main.reset();
    // A test without data rows has a null tag, which makes an empty QByteArray here, so it works
    // on a file.
    m_onServer = QByteArray(QTest::currentDataTag()).endsWith("server");
    // The remembered path belongs to the previous row's directory or server database. Kept, it
    // would make emptyArchive() skip creating the new one.
    m_empty.clear();
    m_dir = std::make_unique<QTemporaryDir>();
    m_stato = std::make_unique<StatoLavoro>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_main = std::make_unique<MainWindow>(*m_stato, *m_dialogs);
}

QString TestSalvaLettura::emptyArchive()
{
    if (m_empty.isEmpty()) {
        m_empty = place(QStringLiteral("lavori"));
        archivetest::makeArchive(m_empty);
    }
    m_stato->setArchivioScelto(m_empty);
    return m_empty;
}

// Each row gives a value in the job and the exact text that must be written for it. Numbers of
// zero or more start with a blank where the minus sign would stand, so 450 gives " 450" and -3
// gives "-3". Reals take a comma and drop a leading zero, so 0.5 gives " ,5"; distpar is the
// exception and keeps its point.
void TestSalvaLettura::textForms_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("luce") << "luce" << QVariant(450) << " 450";
    QTest::newRow("negative") << "pperm2" << QVariant(-3) << "-3";
    QTest::newRow("zero") << "carut" << QVariant(0) << " 0";
    QTest::newRow("long") << "modelas" << QVariant(200000) << " 200000";
    QTest::newRow("tipsol, comma, no 0") << "tipsol" << QVariant(0.5) << " ,5";
    QTest::newRow("frecciamax") << "frecciamax" << QVariant(2.35) << " 2,35";
    QTest::newRow("whole real") << "frecciafine" << QVariant(7.0) << " 7";
    QTest::newRow("bb") << "bb" << QVariant(1.25) << " 1,25";
    QTest::newRow("distpar keeps its point") << "distpar" << QVariant(12.5) << " 12.5";
    // Texts go out at the width of their field, blanks included: 5 letters and 20 blanks make 25.
    QTest::newRow("text with its blanks")
        << "Proprietario" << QVariant("Rossi") << "Rossi                    ";
    QTest::newRow("nomefile, first 10 of 20")
        << "nomefile" << QVariant("abcdefghijklmnopqrst") << "abcdefghij";
    // The value has 10 + 40 = 50 characters and the column takes 25, so the 10 letters and 15 of
    // the x's remain.
    QTest::newRow("Anno, first 25 of 50")
        << "Anno" << QVariant(QStringLiteral("duemilatre") + QString(40, QLatin1Char('x')))
        << QStringLiteral("duemilatre") + QString(15, QLatin1Char('x'));
    QTest::newRow("Giorno whole") << "Giorno" << QVariant("dodici") << "dodici         ";
    // Line breaks do not count as blanks, so this description is written, filled up to 500
    // characters: 2 + 498.
    QTest::newRow("description of line breaks only: not blank")
        << "Descrizione" << QVariant("\n\n")
        << QStringLiteral("\n\n") + QString(498, QLatin1Char(' '));
}

// Sets one field of the example job and looks up the text of that column's box among the ones
// testiArchivio gives.
void TestSalvaLettura::textForms()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, written);
    Lavoro l;
    jobtest::fillExample(l);
    const ArchiveColumn *c = ArchiveColumns::byName(column);
    QVERIFY(c);
    jobtest::setField(l, *c, value);
    // A box that was left out of the list keeps this marker, so a missing text cannot be mistaken
    // for an empty one.
    QString found = QStringLiteral("<absent>");
    for (const auto &[box, text] : testiArchivio(l))
        if (box == c->box)
            found = text;
    QCOMPARE(found, written);
}

void TestSalvaLettura::boxesOrderAndWhatIsLeftOut()
{
    Lavoro l;
    jobtest::fillExample(l);
    QList<int> boxes;
    for (const auto &[box, text] : testiArchivio(l))
        boxes << box;
    // Boxes 0 to 49 come first, then the description, then 50, 51 and 52, which makes 54 entries.
    // The comparison is on the ordered list, so moving the description to the end would fail as
    // well.
    QList<int> expected;
    for (int b = 0; b <= 49; ++b)
        expected << b;
    expected << ArchiveColumns::descriptionKey << 50 << 51 << 52;
    QCOMPARE(boxes, expected);

    // A blank description is not written at all.
    l.Descrizione = QString();
    boxes.clear();
    for (const auto &[box, text] : testiArchivio(l))
        boxes << box;
    QVERIFY(!boxes.contains(ArchiveColumns::descriptionKey));
}

// Each row replaces the text of one box and gives the value expected in the job. Reading is
// lenient: a number ends at the first character that cannot belong to it ("12abc" gives 12) and an
// empty text gives 0.
void TestSalvaLettura::readingBack_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value"); // as jobtest::fieldValue gives it
    QTest::newRow("bb with comma") << 47 << " 1,25"
                                   << "1.25";
    QTest::newRow("tipsol ,5") << 22 << " ,5"
                               << "0.5";
    QTest::newRow("frecciamax") << 41 << " 2,35"
                                << "2.35";
    QTest::newRow("distpar point") << 23 << " 12.5"
                                   << "12.5";
    // This field is written with a point, so a comma ends its number: " 12,5" gives 12. In bb the
    // comma is the decimal sign, and " 1,25" gives 1.25.
    QTest::newRow("distpar comma stops the reading") << 23 << " 12,5"
                                                     << "12";
    QTest::newRow("luce typed 12abc") << 14 << "12abc"
                                      << "12";
    QTest::newRow("luce empty") << 14 << ""
                                << "0";
    // A half goes to the even neighbour: 450.5 lies between 450 and 451 and becomes 450, where
    // rounding halves up would give 451.
    QTest::newRow("luce tie to even") << 14 << " 450.5"
                                      << "450";
    QTest::newRow("luce negative") << 14 << "-3"
                                   << "-3";
    QTest::newRow("long ij") << 44 << " 36800"
                             << "36800";
    // Fixed-length texts are filled with blanks when read: 3 letters and 17 blanks make the 20
    // characters of the field.
    QTest::newRow("nomefile padded")
        << 48 << "abc" << QStringLiteral("\"abc%1\"").arg(QString(17, QLatin1Char(' ')));
    QTest::newRow("vinc cut to 1") << 20 << "SA"
                                   << "\"S\"";
    QTest::newRow("description of a line break only: not blank")
        << int(ArchiveColumns::descriptionKey) << "\n"
        << QStringLiteral("\"\n%1\"").arg(QString(499, QLatin1Char(' ')));
}

void TestSalvaLettura::readingBack()
{
    QFETCH(int, box);
    QFETCH(QString, text);
    QFETCH(QString, value);
    Lavoro l;
    jobtest::fillExample(l);
    // Starts from the full set of the example's texts, so that the box under test is the one thing
    // that differs from a record that reads without messages.
    RecordTexts testi;
    for (const auto &[b, t] : testiArchivio(l))
        testi.insert(b, t);
    testi.insert(box, text);
    // Read into a new job, so the value compared can come from the texts but not from the example.
    Lavoro read;
    const QStringList messages = leggilavoro(read, testi);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(jobtest::fieldValue(read, *ArchiveColumns::byBox(box)), value);
}

// The four texts are the boxes that decide which groups count as done, and the last column lists
// the expected answer by group index. A single blank is already enough for a box to count; an
// empty text is not, unless the job in memory has data of its own.
void TestSalvaLettura::segnagruppi_data()
{
    QTest::addColumn<QString>("owner");  // box 0
    QTest::addColumn<QString>("luce");   // box 14
    QTest::addColumn<QString>("fascia"); // box 35
    QTest::addColumn<QString>("teor");   // box 40
    QTest::addColumn<bool>("jobBefore"); // the job in memory holds the example
    QTest::addColumn<QList<bool>>("done");
    QTest::newRow("all boxes") << "Rossi"
                               << " 500"
                               << " 2190"
                               << " 4,06" << false << QList<bool>{true, true, true, true};
    QTest::newRow("a blank counts") << " "
                                    << " "
                                    << " "
                                    << " " << false << QList<bool>{true, true, true, true};
    QTest::newRow("empty record, empty job")
        << ""
        << ""
        << ""
        << "" << false << QList<bool>{false, false, false, false};
    // The record brings nothing, yet the groups count as done because the example job is already
    // filled in. The row above, with an empty job, gives four times false.
    QTest::newRow("empty record, job in memory")
        << ""
        << ""
        << ""
        << "" << true << QList<bool>{true, true, true, true};
    // Box 35 alone marks group 1. Its text is " 0", so it is the presence of text that counts and
    // not a value other than zero.
    QTest::newRow("only the loads") << ""
                                    << ""
                                    << " 0"
                                    << "" << false << QList<bool>{false, true, false, false};
}

void TestSalvaLettura::segnagruppi()
{
    QFETCH(QString, owner);
    QFETCH(QString, luce);
    QFETCH(QString, fascia);
    QFETCH(QString, teor);
    QFETCH(bool, jobBefore);
    QFETCH(QList<bool>, done);
    StatoLavoro stato;
    // The example fills the fields without marking a group, so the marks checked below come from
    // the call to segnagruppi.
    if (jobBefore)
        jobtest::fillExample(stato.lavoro());
    ::segnagruppi(stato, {{0, owner}, {14, luce}, {35, fascia}, {40, teor}});
    for (int k = 0; k < 4; ++k)
        QCOMPARE(stato.fatto(k), done[k]);
}

// Follows one job through the whole path: saved from the main window, checked column by column in
// the archive, then read into a reset job and compared with the copy taken at the start.
void TestSalvaLettura::roundTrip()
{
    const QString file = emptyArchive();
    jobtest::makeComplete(*m_stato);
    const Lavoro saved = m_stato->lavoro();

    QString counter;
    // The callback works on the archive window that the press brings up. The counter is copied out
    // because it is compared after the press has returned.
    QVERIFY(pressWithArchive(*m_main, "CmdSalva", [&](ArchiveWindow &w) {
        counter = w.fieldText(53);
        QCOMPARE(w.fieldText(14), QStringLiteral(" 500"));
        QCOMPARE(w.descriptionText(), saved.Descrizione.value());
        click(w, "cmdUpdate");
    }));
    QCOMPARE(counter, QStringLiteral("1"));
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.join('|')));
    QCOMPARE(m_stato->lavoro(), saved); // saving never changes the job

    // The columns as written.
    {
        Peek peek(file);
        QCOMPARE(peek.value(1, QStringLiteral("luce")).toString(), QStringLiteral(" 500"));
        QCOMPARE(peek.value(1, QStringLiteral("tipsol")).toString(), QStringLiteral(" ,5"));
        QCOMPARE(peek.value(1, QStringLiteral("frecciamax")).toString(), QStringLiteral(" 2,35"));
        QCOMPARE(peek.value(1, QStringLiteral("frecciafine")).toString(), QStringLiteral(" ,15"));
        QCOMPARE(peek.value(1, QStringLiteral("distpar")).toString(), QStringLiteral(" 12.5"));
        QCOMPARE(peek.value(1, QStringLiteral("bb")).toString(), QStringLiteral(" 218,96875"));
        QCOMPARE(peek.value(1, QStringLiteral("pperm2")).toString(), QStringLiteral("-3"));
        QCOMPARE(peek.value(1, QStringLiteral("nomefile")).toString(),
                 QStringLiteral("rossi_sola"));
        QCOMPARE(peek.value(1, QStringLiteral("Anno")).toString(), saved.Anno.value().left(25));
        QCOMPARE(peek.value(1, QStringLiteral("Proprietario")).toString(),
                 saved.Proprietario.value());
    }

    // Closed and opened again, then read into a job that was reset meanwhile.
    QVERIFY(m_main->unloadArchiveWindow());
    // Without the reset the job would still hold the saved values, and the comparison below would
    // pass even if nothing were read.
    AzzeraLavoro(*m_stato);
    ArchiveWindow *w = m_main->archiveWindow();
    QCOMPARE(w->fieldText(53), QStringLiteral("1"));
    click(*w, "cmdleggi");
    QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->messages.join('|')));

    const Lavoro &read = m_stato->lavoro();
    for (const ArchiveColumn &c : ArchiveColumns::all()) {
        // A column whose field is std::monostate has no counterpart in the job, so there is
        // nothing to compare.
        if (std::holds_alternative<std::monostate>(c.field))
            continue;
        // nomefile does not come back as it was saved: the archive keeps 10 characters and the
        // field has 20, so "rossi_sola" returns with 10 blanks. Anno is expected back whole,
        // although its column was shown above to hold the first 25 characters.
        const QString expected = c.name == QLatin1String("nomefile")
                                     ? QStringLiteral("\"rossi_sola          \"")
                                     : jobtest::fieldValue(saved, c);
        QVERIFY2(jobtest::fieldValue(read, c) == expected,
                 qPrintable(c.name + QStringLiteral(": ") + jobtest::fieldValue(read, c)));
    }
    QCOMPARE(read.pp, qint16(0)); // not in the archive: left as the reset made it
    for (int k = 0; k < 4; ++k)
        QVERIFY(m_stato->fatto(k));
    // Reading also sets the marker to the owner's name, with the same blanks at the end as the
    // field.
    QCOMPARE(m_stato->marcatore(), saved.Proprietario.value());
    QCOMPARE(w->fieldText(53), QStringLiteral("1")); // the window stays on the record
}

// A second save of the same job must add a record and not overwrite the first: the window shows
// counter 1, then 2, and the archive holds both.
void TestSalvaLettura::twoSavesTwoCounters()
{
    const QString file = emptyArchive();
    jobtest::makeComplete(*m_stato);
    QStringList counters;
    for (int i = 0; i < 2; ++i)
        QVERIFY(pressWithArchive(*m_main, "CmdSalva", [&](ArchiveWindow &w) {
            counters << w.fieldText(53);
            click(w, "cmdUpdate");
        }));
    QCOMPARE(counters, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(Peek(file).counters(), (QList<qint64>{1, 2}));
}

void TestSalvaLettura::blankDescriptionKeepsTheOneInMemory()
{
    const QString file = emptyArchive();
    jobtest::makeComplete(*m_stato);
    // Blanks alone make a blank description, which is left out of the record: the window shows an
    // empty text and the column stays NULL.
    m_stato->lavoro().Descrizione = QStringLiteral("   ");
    QVERIFY(pressWithArchive(*m_main, "CmdSalva", [&](ArchiveWindow &w) {
        QCOMPARE(w.descriptionText(), QString());
        click(w, "cmdUpdate");
    }));
    QVERIFY(Peek(file).value(1, QStringLiteral("Descrizione")).isNull());

    // A different text is put in memory after the save, so the check can tell a description that
    // was kept from one that was read. It is trimmed before comparing because the field may carry
    // blanks at its end.
    m_stato->lavoro().Descrizione = QStringLiteral("Descrizione in memoria");
    click(*m_main->archiveWindow(), "cmdleggi");
    QCOMPARE(m_stato->lavoro().Descrizione.value().trimmed(),
             QStringLiteral("Descrizione in memoria"));
}

// Boxes 55 to 60 belong to the archive alone. A save leaves them empty and their columns NULL, and
// text typed there later is stored but must not reach the job.
void TestSalvaLettura::archiveOnlyColumnsEmptyAndIgnored()
{
    const QString file = emptyArchive();
    jobtest::makeComplete(*m_stato);
    QVERIFY(pressWithArchive(*m_main, "CmdSalva", [&](ArchiveWindow &w) {
        for (int b = 55; b <= 60; ++b)
            QCOMPARE(w.fieldText(b), QString());
        click(w, "cmdUpdate");
    }));
    {
        Peek peek(file);
        for (const ArchiveColumn &c : ArchiveColumns::all())
            if (c.form == ArchiveColumn::Form::ArchiveOnly)
                QVERIFY2(peek.value(1, c.name).isNull(), qPrintable(c.name));
    }
    ArchiveWindow *w = m_main->archiveWindow();
    click(*w, "cmdleggi");
    // The baseline is taken after a first reading, because reading can itself alter the job, as it
    // does with the length of nomefile. What differs after the second reading could then come only
    // from the six boxes.
    const Lavoro without = m_stato->lavoro();
    for (int b = 55; b <= 60; ++b)
        w->setFieldText(b, QStringLiteral("12/05/2003"));
    click(*w, "cmdUpdate");
    QCOMPARE(Peek(file).value(1, QStringLiteral("Provincia")).toString(),
             QStringLiteral("12/05/2003"));
    click(*w, "cmdleggi");
    QCOMPARE(m_stato->lavoro(), without);
}

void TestSalvaLettura::readingTwiceEqualsOnce()
{
    const QString file = place(QStringLiteral("uno"));
    Lavoro l;
    jobtest::fillExample(l);
    // The record is made straight from the example's texts, without a save through the windows, so
    // this test depends on reading alone.
    QVERIFY(archivetest::makeArchive(file, {testiArchivio(l)}).isEmpty());
    m_stato->setArchivioScelto(file);
    ArchiveWindow *w = m_main->archiveWindow();
    click(*w, "cmdleggi");
    const Lavoro once = m_stato->lavoro();
    const QString marker = m_stato->marcatore();
    click(*w, "cmdleggi");
    QCOMPARE(m_stato->lavoro(), once);
    QCOMPARE(m_stato->marcatore(), marker);
    QVERIFY(m_dialogs->messages.isEmpty());
}

// The number is the index of the one group left unmarked; the names give the order of the groups
// in StatoLavoro.
void TestSalvaLettura::salvaNeedsAllFourGroups_data()
{
    QTest::addColumn<int>("missing");
    QTest::newRow("geometry") << 0;
    QTest::newRow("loads") << 1;
    QTest::newRow("personal data") << 2;
    QTest::newRow("reading") << 3;
}

// The job is filled in but one group is not marked as done. The press must then do nothing
// visible: no archive window, no message, no window left loaded, and the same bytes in the
// archive.
void TestSalvaLettura::salvaNeedsAllFourGroups()
{
    QFETCH(int, missing);
    const QString file = emptyArchive();
    const QByteArray before = archivetest::bytes(file);
    jobtest::fillExample(m_stato->lavoro());
    for (int k = 0; k < 4; ++k)
        if (k != missing)
            m_stato->segnaFatto(k);
    QVERIFY(!pressWithArchive(*m_main, "CmdSalva", [](ArchiveWindow &) {}));
    QVERIFY(m_dialogs->messages.isEmpty());
    QVERIFY(!m_main->loadedArchiveWindow());
    QCOMPARE(archivetest::bytes(file), before);
}

void TestSalvaLettura::salvaBeforeAnyArchive()
{
    jobtest::makeComplete(*m_stato);
    const Lavoro job = m_stato->lavoro();
    QVERIFY(!pressWithArchive(*m_main, "CmdSalva", [](ArchiveWindow &) {}));
    QCOMPARE(m_dialogs->messages, QStringList{QStringLiteral("PRIMA BISOGNA CHIAMARE L'ARCHIVIO")});
    QCOMPARE(m_stato->lavoro(), job);
    // No window stays loaded without a file, so the next "APRI ARCHIVIO" opens the one chosen.
    QVERIFY(!m_main->loadedArchiveWindow());
    const QString file = emptyArchive();
    // Queued before the press, since the scripted dialog takes its answer from here when the main
    // window asks for a file.
    m_dialogs->fileAnswers.enqueue(file);
    QString opened;
    QVERIFY(pressWithArchive(*m_main, "cmdarchivio",
                             [&](ArchiveWindow &w) { opened = w.databaseName(); }));
    QCOMPARE(opened, file);
}

// The chosen path does not exist. The data error is shown first, then the same message as when no
// archive was chosen, and the attempt must not leave a new file behind.
void TestSalvaLettura::salvaOnABadFile()
{
    const QString file = path(QStringLiteral("mancante.mdb"));
    m_stato->setArchivioScelto(file);
    jobtest::makeComplete(*m_stato);
    QVERIFY(!pressWithArchive(*m_main, "CmdSalva", [](ArchiveWindow &) {}));
    QCOMPARE(m_dialogs->messages.size(), 2);
    QVERIFY(m_dialogs->messages[0].startsWith(QStringLiteral("Intercettato errore dei dati:")));
    QCOMPARE(m_dialogs->messages[1], QStringLiteral("PRIMA BISOGNA CHIAMARE L'ARCHIVIO"));
    QVERIFY(!QFileInfo::exists(file));
}

void TestSalvaLettura::leggiWithNoRecordChangesNothing()
{
    emptyArchive();
    jobtest::fillExample(m_stato->lavoro());
    // One group is marked and the others are not, so the checks at the end can see a mark wrongly
    // removed as well as one wrongly added.
    m_stato->segnaFatto(0);
    m_stato->setMarcatore(QStringLiteral("Rossi Mario"));
    const Lavoro job = m_stato->lavoro();
    ArchiveWindow *w = m_main->archiveWindow();
    QCOMPARE(w->recordCaption(), QStringLiteral("Record: 0"));
    click(*w, "cmdleggi");
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY(m_dialogs->messages[0].contains(QStringLiteral("Nessun record")));
    QCOMPARE(m_stato->lavoro(), job);
    QCOMPARE(m_stato->marcatore(), QStringLiteral("Rossi Mario"));
    QVERIFY(m_stato->fatto(0));
    QVERIFY(!m_stato->fatto(1));
}

// Numbers too large for their field are named together in one message, and each of those fields
// keeps the value it had. The rest of the record is still read.
void TestSalvaLettura::numbersOutOfRange()
{
    const QString file = path(QStringLiteral("fuori.mdb"));
    Lavoro l;
    jobtest::fillExample(l);
    ArchiveFile::Record r = testiArchivio(l);
    for (auto &[box, text] : r) {
        // 40000 is above 32767, the limit of the 16-bit luce; 3000000000 is above 2147483647, the
        // limit of a 32-bit integer; 1E999 is beyond the range of a double. 175 in box 27 fits and
        // is the counter-check: it must be read and must not be named.
        if (box == 14)
            text = QStringLiteral("40000");
        if (box == 21)
            text = QStringLiteral(" 3000000000");
        if (box == 41)
            text = QStringLiteral("1E999");
        if (box == 27)
            text = QStringLiteral(" 175");
    }
    QVERIFY(archivetest::makeArchive(file, {r}).isEmpty());
    m_stato->setArchivioScelto(file);
    // Values that differ from the record's, so that a field left alone can be told from one set to
    // zero or cut to fit.
    m_stato->lavoro().luce = 321;
    m_stato->lavoro().modelas = 123;
    m_stato->lavoro().frecciamax = 9.5;
    click(*m_main->archiveWindow(), "cmdleggi");
    QCOMPARE(m_dialogs->messages.size(), 1);
    const QString message = m_dialogs->messages[0];
    for (const char *named : {"txtFields(14)", "luce", "40000", "txtFields(21)", "modelas",
                              "txtFields(41)", "frecciamax"})
        QVERIFY2(message.contains(QLatin1String(named)), qPrintable(message));
    QVERIFY(!message.contains(QLatin1String("txtFields(27)")));
    const Lavoro &read = m_stato->lavoro();
    QCOMPARE(read.luce, qint16(321));
    QCOMPARE(read.modelas, 123);
    QCOMPARE(read.frecciamax, 9.5);
    QCOMPARE(read.carut, qint16(175));
    QCOMPARE(read.Proprietario, l.Proprietario);
    QCOMPARE(read.Anno, l.Anno); // the date in words ran all the same
}

// A start date that is not a date is reported but not refused: the text reaches datainizio
// unchanged and the other fields are read as usual.
void TestSalvaLettura::wrongStartDateIsReported()
{
    const QString file = path(QStringLiteral("data.mdb"));
    Lavoro l;
    jobtest::fillExample(l);
    ArchiveFile::Record r = testiArchivio(l);
    for (auto &[box, text] : r)
        if (box == 39)
            text = QStringLiteral("ab/cd/efgh");
    QVERIFY(archivetest::makeArchive(file, {r}).isEmpty());
    m_stato->setArchivioScelto(file);
    click(*m_main->archiveWindow(), "cmdleggi");
    QCOMPARE(m_dialogs->messages,
             QStringList{QStringLiteral("errore data inizio prova di carico")});
    QCOMPARE(m_stato->lavoro().datainizio.value(), QStringLiteral("ab/cd/efgh"));
    QCOMPARE(m_stato->lavoro().luce, qint16(500)); // the rest was read
}

QTEST_MAIN(TestSalvaLettura)
#include "tst_salvalettura.moc"
