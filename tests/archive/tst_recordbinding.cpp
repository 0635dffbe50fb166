/*
 * Drives a RecordBinding through the text boxes of a Fixture and then checks what reached the
 * archive over a second connection, usually a Peek, which also plays the other program that writes
 * or locks. Most tests run once per backend: their data function supplies a "backend" column,
 * which place() reads to put the new archive in a file or on a server. The servers are started
 * once for the whole run, while each test row gets its own temporary directory. Positions and
 * counts are worked out in the background, so a test that needs a settled position waits with
 * positionFollows() before it compares.
 */
#include "ArchiveTestFiles.h"
#include "BindingFixture.h"
#include "PositionFollows.h"
#include "ServerArchives.h"
#include "ToolRun.h"
#include "archive/RecordBinding.h"

#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using archivetest::Peek;
using archivetest::record;

// The binding of these tests waits 50 ms for a lock.
class Fixture : public archivetest::BindingFixture
{
public:
    explicit Fixture(const QString &file) : BindingFixture(file, 50) {}
};

class TestRecordBinding : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void settings();
    // Qt Test pairs a slot with the one of the same name plus "_data" and runs the test once for
    // each row that one adds. A test that calls place() or threeRecords() needs such a slot with a
    // "backend" column, or the fetch in place() aborts the run.
    void counterReservedInTheFileOnAdd_data() { archivetest::backendRows(); }
    void counterReservedInTheFileOnAdd();
    void twoProgramsNeverShareACounter_data() { archivetest::backendRows(); }
    void twoProgramsNeverShareACounter();
    void leavingWritesEditsOnly_data() { archivetest::backendRows(); }
    void leavingWritesEditsOnly();
    void validateMayDropTheEdits_data() { archivetest::backendRows(); }
    void validateMayDropTheEdits();
    void untouchedColumnsKeepTheirValue_data() { archivetest::backendRows(); }
    void untouchedColumnsKeepTheirValue();
    void pendingRecordWrittenOnClose_data() { archivetest::backendRows(); }
    void pendingRecordWrittenOnClose();
    void failedCloseKeepsTheRecord_data() { archivetest::backendRows(); }
    void failedCloseKeepsTheRecord();
    void recordRemovedByAnotherProgram_data() { archivetest::backendRows(); }
    void recordRemovedByAnotherProgram();
    void positionsAndEvents_data() { archivetest::backendRows(); }
    void positionsAndEvents();
    void deletingAPendingRecordWritesNothing_data() { archivetest::backendRows(); }
    void deletingAPendingRecordWritesNothing();
    void countersInOrderWithGaps_data() { archivetest::backendRows(); }
    void countersInOrderWithGaps();
    void positionFollowsOtherPrograms_data();
    void positionFollowsOtherPrograms();
    void countInFlightWhenAnotherProgramWrites_data();
    void countInFlightWhenAnotherProgramWrites();
    // Has no data slot because it is about SQLite files alone: it reads sqlite_master and compares
    // the bytes of the file, and so takes its name from path() and not from place().
    void olderArchiveGetsItsIndexAtTheFirstWrite();
    void movingLeavesTheFileFreeForOthers_data() { archivetest::backendRows(); }
    void movingLeavesTheFileFreeForOthers();
    void sameTextOnTheNextRecordShownAfresh();
    void toolCreatesArchives();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Where a new archive of the row's backend goes: a file, or a new database on the server.
    QString place(const QString &name);
    // Makes a new archive with counters 1, 2 and 3 and returns the name to open it by. The owners
    // of records 2 and 3 are "Secondo" and "Terzo", and Provincia has no value in record 1;
    // several tests rest on these values.
    QString threeRecords();
    // Owns the files of the current row. Replacing it removes the previous directory, so an
    // archive must not be expected to last from one row to the next.
    std::unique_ptr<QTemporaryDir> m_dir;
    archivetest::ServerArchives m_servers;
};

void TestRecordBinding::initTestCase()
{
    // start() gives an empty text on success. A failure here makes Qt Test skip all the test
    // functions, and the text compared shows up as the reason.
    QCOMPARE(m_servers.start(), QString());
}

void TestRecordBinding::init()
{
    // Runs before every row, not just every test function, so the rows for different backends can
    // use the same archive name without meeting each other's files.
    m_dir = std::make_unique<QTemporaryDir>();
}

QString TestRecordBinding::place(const QString &name)
{
    // QFETCH reads the row of the test that is running, even from this helper, which is why
    // callers don't pass the backend along.
    QFETCH(QString, backend);
    return m_servers.place(QDir(m_dir->path()), name, backend != QLatin1String("file"));
}

QString TestRecordBinding::threeRecords()
{
    return archivetest::makeThreeRecords(place(QStringLiteral("tre")));
}

void TestRecordBinding::settings()
{
    Fixture f{QString()};
    QCOMPARE(f.binding.recordSource(), QStringLiteral("Provasta"));
    QCOMPARE(f.binding.objectName(), QStringLiteral("Data1"));
    QVERIFY(f.boxes.value(QStringLiteral("contatore"))->isReadOnly());
    QCOMPARE(f.boxes.value(QStringLiteral("Proprietario"))->maxLength(), 25);
    // No file chosen: no records, nothing to tell.
    QVERIFY(!f.binding.open());
    QVERIFY(f.errors.isEmpty());
    QCOMPARE(f.binding.absolutePosition(), -1);
    // With no archive open there is nowhere to reserve a counter, so a new record is refused and
    // not begun in memory.
    QVERIFY(!f.binding.addNew());
}

void TestRecordBinding::counterReservedInTheFileOnAdd()
{
    const QString file = threeRecords();
    Peek peek(file);
    // Removing the highest record separates the two ways of numbering: the highest counter left
    // plus one would give 3 again, while a counter kept by the archive gives 4.
    QVERIFY(peek.exec(QStringLiteral("DELETE FROM Provasta WHERE contatore = 3")));
    Fixture f(file);
    QVERIFY(f.binding.open());
    QVERIFY(f.binding.addNew());
    // A number once given is not given again, as a counter column does.
    QCOMPARE(f.text(QStringLiteral("contatore")), QStringLiteral("4"));
    QCOMPARE(f.binding.currentCounter(), 4);
    QVERIFY(f.binding.isNewRecord());
    // Read over the other connection while the new record is still unwritten: the reservation must
    // already be committed, otherwise a second program could be given 4 as well. Each backend
    // keeps its last number in its own place, hence the two queries.
    QCOMPARE(peek.scalar(archivetest::onServer(file)
                             ? QStringLiteral("SELECT pg_sequence_last_value(pg_get_serial_"
                                              "sequence('provasta', 'contatore'))")
                             : QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = "
                                              "'Provasta'"))
                 .toLongLong(),
             4);
    QCOMPARE(peek.counters(), (QList<qint64>{1, 2})); // reserved, not yet written
    f.setText(QStringLiteral("Proprietario"), QStringLiteral("Quarto"));
    QVERIFY(f.binding.update());
    QCOMPARE(peek.counters(), (QList<qint64>{1, 2, 4}));
    QCOMPARE(peek.value(4, QStringLiteral("Proprietario")).toString(), QStringLiteral("Quarto"));
    // The position is known only once the background count is in, so wait before comparing. Among
    // counters 1, 2 and 4 the new record is the third, which is 2 counted from zero.
    QVERIFY(archivetest::positionFollows(f.binding));
    QCOMPARE(f.binding.absolutePosition(), 2);
}

void TestRecordBinding::twoProgramsNeverShareACounter()
{
    const QString file = threeRecords();
    Fixture a(file);
    Fixture b(file);
    QVERIFY(a.binding.open());
    QVERIFY(b.binding.open());
    QVERIFY(a.binding.addNew());
    QVERIFY(b.binding.addNew());
    QCOMPARE(a.binding.currentCounter(), 4);
    QCOMPARE(b.binding.currentCounter(), 5);
    // Written in the reverse order of the reservations: 5 goes in before 4, and neither write may
    // renumber or refuse the other.
    QVERIFY(b.binding.update());
    QVERIFY(a.binding.update());
    QCOMPARE(Peek(file).counters(), (QList<qint64>{1, 2, 3, 4, 5}));
}

void TestRecordBinding::leavingWritesEditsOnly()
{
    const QString file = threeRecords();
    Fixture f(file);
    QVERIFY(f.binding.open());
    // Taken after opening, so that the comparison below covers the moves alone.
    const QByteArray untouched = archivetest::contents(file);
    QVERIFY(f.binding.moveNext());
    QVERIFY(f.binding.moveLast());
    QVERIFY(f.binding.moveFirst());
    QCOMPARE(archivetest::contents(file), untouched); // browsing writes nothing

    f.setText(QStringLiteral("Provincia"), QStringLiteral("PR"));
    QVERIFY(f.binding.isEdited());
    // Leaving an edited record writes it first and then shows the next one, so both are checked:
    // the boxes hold record 2 and the archive holds the edit of record 1.
    QVERIFY(f.binding.moveNext());
    QCOMPARE(f.text(QStringLiteral("Proprietario")), QStringLiteral("Secondo"));
    QCOMPARE(Peek(file).value(1, QStringLiteral("Provincia")).toString(), QStringLiteral("PR"));
    QVERIFY(f.errors.isEmpty());
}

void TestRecordBinding::validateMayDropTheEdits()
{
    const QString file = threeRecords();
    Fixture f(file);
    QList<RecordBinding::Action> actions;
    // Returning false drops the edits but does not stop the action: the move and the refresh below
    // still succeed. The list records which actions asked, and in what order.
    f.keepEdits = [&actions](RecordBinding::Action action) {
        actions << action;
        return false;
    };
    QVERIFY(f.binding.open());
    f.setText(QStringLiteral("Provincia"), QStringLiteral("PR"));
    QVERIFY(f.binding.moveNext());
    // The move has already dropped the edit and record 2 is untouched, yet the refresh asks too:
    // the question is put whether or not something was edited.
    QVERIFY(f.binding.refresh());
    QVERIFY(Peek(file).value(1, QStringLiteral("Provincia")).isNull());
    QCOMPARE(actions, (QList<RecordBinding::Action>{RecordBinding::Action::Move,
                                                    RecordBinding::Action::Refresh}));
    // Update writes without asking.
    f.setText(QStringLiteral("Provincia"), QStringLiteral("PC"));
    // The refresh went back to the first record, so this edit lands on counter 1, although the
    // move before it had left the binding on record 2.
    QVERIFY(f.binding.update());
    QCOMPARE(actions.size(), 2);
    QCOMPARE(Peek(file).value(1, QStringLiteral("Provincia")).toString(), QStringLiteral("PC"));
}

void TestRecordBinding::untouchedColumnsKeepTheirValue()
{
    const QString file = place(QStringLiteral("misto"));
    // makeArchive() returns an error text, empty when it succeeded. The single record gets counter
    // 1, which the checks below read.
    QVERIFY(archivetest::makeArchive(file, {record(QStringLiteral("Primo"))}).isEmpty());
    Peek peek(file);
    // A value another program wrote as an empty text, and one with no value at all.
    QVERIFY(peek.exec(QStringLiteral("UPDATE Provasta SET Provincia = '', Comune = 'X'")));
    Fixture f(file);
    QVERIFY(f.binding.open());
    // An empty text and a missing value look the same in a box, so the boxes can't tell which of
    // the two the archive holds. Only by leaving unedited columns out of the write can both
    // survive.
    QCOMPARE(f.text(QStringLiteral("Provincia")), QString());
    f.setText(QStringLiteral("Proprietario"), QStringLiteral("Cambiato"));
    QVERIFY(f.binding.update());
    QCOMPARE(peek.value(1, QStringLiteral("Proprietario")).toString(), QStringLiteral("Cambiato"));
    // Provincia must still be an empty text, not a missing value, so both isNull() and the text
    // are checked: toString() gives an empty string in either case.
    const QVariant provincia = peek.value(1, QStringLiteral("Provincia"));
    QVERIFY(!provincia.isNull());
    QCOMPARE(provincia.toString(), QString());
    QCOMPARE(peek.value(1, QStringLiteral("Comune")).toString(), QStringLiteral("X"));
    // The opposite case: DataNomina had no value, and a write of all the boxes could have turned
    // it into an empty text.
    QVERIFY(peek.value(1, QStringLiteral("DataNomina")).isNull());
}

void TestRecordBinding::pendingRecordWrittenOnClose()
{
    const QString file = threeRecords();
    {
        // The inner block destroys the binding before the archive is read, so what Peek finds is
        // what close() left behind.
        Fixture f(file);
        QVERIFY(f.binding.open());
        f.setText(QStringLiteral("Provincia"), QStringLiteral("RE"));
        QVERIFY(f.binding.addNew()); // leaving record 1 writes its edit
        f.setText(QStringLiteral("Proprietario"), QStringLiteral("In sospeso"));
        // The new record has had no update(); close() is what writes it, under counter 4, which
        // addNew() reserved.
        QVERIFY(f.binding.close());
        QVERIFY(!f.binding.isOpen());
    }
    Peek peek(file);
    QCOMPARE(peek.value(1, QStringLiteral("Provincia")).toString(), QStringLiteral("RE"));
    QCOMPARE(peek.value(4, QStringLiteral("Proprietario")).toString(),
             QStringLiteral("In sospeso"));
}

void TestRecordBinding::failedCloseKeepsTheRecord()
{
    const QString file = threeRecords();
    Fixture f(file);
    QVERIFY(f.binding.open());
    QVERIFY(f.binding.addNew());
    f.setText(QStringLiteral("Proprietario"), QStringLiteral("Atteso"));
    // The lock has to come after addNew(), since reserving the counter writes to the archive and
    // would itself be held up.
    Peek other(file);
    const bool server = archivetest::onServer(file);
    // BEGIN EXCLUSIVE keeps other connections from writing to the SQLite file. On the server an
    // EXCLUSIVE table lock does the same for the table while still letting plain reads through, so
    // it is the write of the record that has to wait.
    QVERIFY(other.exec(server ? QStringLiteral("BEGIN; LOCK TABLE Provasta IN EXCLUSIVE MODE")
                              : QStringLiteral("BEGIN EXCLUSIVE")));
    // The lock outlasts the 50 ms wait, so the write fails and close() gives up as a whole: the
    // binding stays open, still on the unwritten new record with its typed text. Closing anyway
    // would lose that text.
    QVERIFY(!f.binding.close());
    QCOMPARE(f.errors.size(), 1);
    QVERIFY2(f.errors[0].contains(server ? QStringLiteral("in uso") : QStringLiteral("bloccato")),
             qPrintable(f.errors[0]));
    QVERIFY(f.binding.isOpen());
    QVERIFY(f.binding.isNewRecord());
    QCOMPARE(f.text(QStringLiteral("Proprietario")), QStringLiteral("Atteso"));
    // With the lock gone, the same call succeeds without anything being typed again, and the
    // record keeps the counter 4 it was given before the failure.
    QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    QVERIFY(f.binding.close());
    QCOMPARE(Peek(file).value(4, QStringLiteral("Proprietario")).toString(),
             QStringLiteral("Atteso"));
}

void TestRecordBinding::recordRemovedByAnotherProgram()
{
    const QString file = threeRecords();
    Fixture f(file);
    QVERIFY(f.binding.open());
    Peek peek(file);
    // Record 1 is on show and record 2 is the one a plain step would reach, so removing both tests
    // the failed write and the skipping of a vanished neighbour together.
    QVERIFY(peek.exec(QStringLiteral("DELETE FROM Provasta WHERE contatore IN (1, 2)")));
    f.setText(QStringLiteral("Provincia"), QStringLiteral("FE"));
    QVERIFY(!f.binding.update());
    QCOMPARE(f.errors.size(), 1);
    QVERIFY(f.errors[0].contains(QStringLiteral("record numero 1 non si trova più")));
    // The window is not held on it: the next move goes on, past the other vanished record.
    QVERIFY(f.binding.moveNext());
    QCOMPARE(f.text(QStringLiteral("Proprietario")), QStringLiteral("Terzo"));
    // Only counter 3 is left, so it is both the first record, at position 0, and the whole count.
    QCOMPARE(f.binding.absolutePosition(), 0);
    QCOMPARE(f.binding.recordCount(), 1);
}

void TestRecordBinding::positionsAndEvents()
{
    const QString file = threeRecords();
    Fixture f(file);
    // Connected before open() so that the signal sent for the first record is counted too.
    QSignalSpy repositioned(&f.binding, &RecordBinding::repositioned);
    QVERIFY(f.binding.open());
    QCOMPARE(repositioned.count(), 1);
    QCOMPARE(f.binding.absolutePosition(), 0);
    QVERIFY(f.binding.moveLast());
    QVERIFY(archivetest::positionFollows(f.binding));
    QCOMPARE(f.binding.absolutePosition(), 2);
    // At the last record the move fails and changes nothing. No signal goes out either, so the
    // count stays at 2: one for opening and one for moveLast().
    QVERIFY(!f.binding.moveNext());
    QCOMPARE(f.binding.absolutePosition(), 2);
    QCOMPARE(repositioned.count(), 2);
    // Removing a record shows no neighbour in its place: there is no current record, the position
    // is -1 and the boxes are empty until the next move.
    QVERIFY(f.binding.remove());
    QCOMPARE(f.binding.absolutePosition(), -1);
    QVERIFY(!f.binding.hasCurrent());
    QCOMPARE(f.text(QStringLiteral("contatore")), QString());
    // The binding still remembers where the removed record stood. Nothing follows counter 3, so a
    // step forward fails, while a step back finds counter 2.
    QVERIFY(!f.binding.moveNext());
    QVERIFY(f.binding.movePrevious());
    QCOMPARE(f.text(QStringLiteral("Proprietario")), QStringLiteral("Secondo"));
    QVERIFY(f.binding.addNew());
    QCOMPARE(f.binding.absolutePosition(), 2); // after the last one
}

void TestRecordBinding::deletingAPendingRecordWritesNothing()
{
    const QString file = threeRecords();
    Fixture f(file);
    QVERIFY(f.binding.open());
    QVERIFY(f.binding.addNew());
    f.setText(QStringLiteral("Proprietario"), QStringLiteral("Mai scritto"));
    // Removing a record that was never written just discards it with its edits. Without that,
    // close() would write it, as it does any pending new record.
    QVERIFY(f.binding.remove());
    QVERIFY(f.binding.close());
    QCOMPARE(Peek(file).counters(), (QList<qint64>{1, 2, 3}));
}

void TestRecordBinding::countersInOrderWithGaps()
{
    // Counters written by other programs: gaps, a negative one, inserted out of order.
    const QString file = place(QStringLiteral("buchi"));
    QCOMPARE(archivetest::makeArchive(file), QString());
    {
        // Rows are inserted with explicit counters in the order 1000000007, -4, 12, so that
        // insertion order differs from counter order and a wrong sort would show.
        Peek peek(file);
        for (const char *sql :
             {"INSERT INTO Provasta (contatore, Proprietario) VALUES (1000000007, 'Ultimo')",
              "INSERT INTO Provasta (contatore, Proprietario) VALUES (-4, 'Primo')",
              "INSERT INTO Provasta (contatore, Proprietario) VALUES (12, 'Secondo')"})
            QVERIFY(peek.exec(QString::fromLatin1(sql)));
    }
    Fixture f(file);
    QVERIFY(f.binding.open());
    QCOMPARE(f.binding.recordCount(), 3);
    QStringList seen{f.text(QStringLiteral("Proprietario"))};
    // Walks until moveNext() fails at the last record. The first entry was taken before the loop
    // and so has no "@counter" part. A step must look for the next existing counter, not add one:
    // from -4 it goes to 12.
    while (f.binding.moveNext())
        seen << f.text(QStringLiteral("Proprietario")) + QLatin1Char('@') +
                    f.text(QStringLiteral("contatore"));
    QCOMPARE(seen, (QStringList{QStringLiteral("Primo"), QStringLiteral("Secondo@12"),
                                QStringLiteral("Ultimo@1000000007")}));
    QVERIFY(f.errors.isEmpty());
}

void TestRecordBinding::positionFollowsOtherPrograms_data()
{
    // Five records; the binding stands on the third (counter 3) when another program writes.
    QTest::addColumn<QString>("backend");
    // What the other program runs while the third record is on show; empty when it writes nothing.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("move");
    // Expected position after the move, counted from zero, so the starting record stands at 2.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("owner");
    // Records in the archive after the write; a new record not yet written is not counted.
    QTest::addColumn<int>("count");
    for (const QString &backend : archivetest::backends()) {
        QTest::addRow("%s, %s", "nothing written, next", qPrintable(backend))
            << backend << ""
            << "next" << 3 << "Quarto" << 5;
        QTest::addRow("%s, %s", "nothing written, last", qPrintable(backend))
            << backend << ""
            << "last" << 4 << "Quinto" << 5;
        // Two records come in before counter 3, which shifts it from position 2 to 4, so the next
        // one, counter 4, stands at 5. Just adding one to the old position would give 3.
        QTest::addRow("%s, %s", "records added before it, next", qPrintable(backend))
            << backend
            << "INSERT INTO Provasta (contatore, Proprietario) VALUES (-2, 'Meno due'), (-1, 'Meno "
               "uno')"
            << "next" << 5 << "Quarto" << 7;
        QTest::addRow("%s, %s", "records added before it, previous", qPrintable(backend))
            << backend << "INSERT INTO Provasta (contatore, Proprietario) VALUES (-1, 'Meno uno')"
            << "previous" << 2 << "Secondo" << 6;
        // Counter 5 takes the place of the removed 4: position 3 as with nothing written, but
        // another owner and one record fewer.
        QTest::addRow("%s, %s", "the next one removed, next", qPrintable(backend))
            << backend << "DELETE FROM Provasta WHERE contatore = 4"
            << "next" << 3 << "Quinto" << 4;
        // Counters 2, 4 and 5 are left. The step starts from counter 3 even though it is gone, and
        // finds 4 at position 1.
        QTest::addRow("%s, %s", "the one on show and the first removed, next", qPrintable(backend))
            << backend << "DELETE FROM Provasta WHERE contatore IN (1, 3)"
            << "next" << 1 << "Quarto" << 3;
        QTest::addRow("%s, %s", "the one on show removed, previous", qPrintable(backend))
            << backend << "DELETE FROM Provasta WHERE contatore = 3"
            << "previous" << 1 << "Secondo" << 4;
        // The counters are given by the archive, 6 and 7, and the last record must be looked up
        // afresh: remembering 5 as the end would stop two records short.
        QTest::addRow("%s, %s", "records added after it, last", qPrintable(backend))
            << backend << "INSERT INTO Provasta (Proprietario) VALUES ('Sesto'), ('Settimo')"
            << "last" << 6 << "Settimo" << 7;
        // The other program's record takes counter 6. The new record stands after all six written
        // ones, at position 6, with an empty owner, and the count stays at 6.
        QTest::addRow("%s, %s", "a record added, a new one stands after the last",
                      qPrintable(backend))
            << backend << "INSERT INTO Provasta (Proprietario) VALUES ('Sesto')"
            << "add" << 6 << "" << 6;
    }
}

void TestRecordBinding::positionFollowsOtherPrograms()
{
    QFETCH(QString, statement);
    QFETCH(QString, move);
    QFETCH(int, position);
    QFETCH(QString, owner);
    QFETCH(int, count);
    const QString file = place(QStringLiteral("cinque"));
    QCOMPARE(archivetest::makeArchive(
                 file, {record(QStringLiteral("Primo")), record(QStringLiteral("Secondo")),
                        record(QStringLiteral("Terzo")), record(QStringLiteral("Quarto")),
                        record(QStringLiteral("Quinto"))}),
             QString());
    Fixture f(file);
    QVERIFY(f.binding.open());
    QVERIFY(f.binding.moveNext());
    QVERIFY(f.binding.moveNext());
    QCOMPARE(f.binding.absolutePosition(), 2);
    QCOMPARE(f.binding.recordCount(), 5);
    // The temporary Peek is destroyed at the end of the statement, so the other program has
    // finished before the binding moves.
    if (!statement.isEmpty())
        QVERIFY(Peek(file).exec(statement));
    if (move == QLatin1String("next"))
        QVERIFY(f.binding.moveNext());
    else if (move == QLatin1String("previous"))
        QVERIFY(f.binding.movePrevious());
    else if (move == QLatin1String("last"))
        QVERIFY(f.binding.moveLast());
    else
        QVERIFY(f.binding.addNew());
    // The move shows its record at once, but its position may still be on the way; comparing
    // without this wait would depend on timing.
    QVERIFY(archivetest::positionFollows(f.binding));
    QCOMPARE(f.binding.absolutePosition(), position);
    QCOMPARE(f.text(QStringLiteral("Proprietario")), owner);
    QCOMPARE(f.binding.recordCount(), count);
    QVERIFY(f.errors.isEmpty());
    // Stepping back to the first counts down to 0 on the way.
    if (move != QLatin1String("add")) {
        // Ends when movePrevious() fails at the first record. An offset wrong by one anywhere
        // above would carry through and end at something other than 0.
        while (f.binding.movePrevious())
            ;
        QCOMPARE(f.binding.absolutePosition(), 0);
    }
}

void TestRecordBinding::countInFlightWhenAnotherProgramWrites_data()
{
    QTest::addColumn<QString>("backend");
    // Whether the archive has the index on its counters. The expected captions are the same with
    // and without it.
    QTest::addColumn<bool>("index");
    // Moves made before the count is taken in, separated by blanks; the test takes any word other
    // than "last" and "previous" as a new record.
    QTest::addColumn<QString>("moves");
    QTest::addColumn<QString>("statement");
    // The caption counts from one, unlike absolutePosition(): the fifth record shows "Record: 5".
    QTest::addColumn<QString>("caption");
    const QString removeFirst = QStringLiteral("DELETE FROM Provasta WHERE contatore = 1");
    const QString addBefore =
        QStringLiteral("INSERT INTO Provasta (contatore, Proprietario) VALUES (0, 'Zero')");
    for (const QString &backend : archivetest::backends()) {
        // A server's table always has its counters' index.
        for (const bool index :
             backend == QLatin1String("file") ? QList<bool>{true, false} : QList<bool>{true}) {
            // Adds one row for the current backend and index setting; it captures both loop
            // variables by reference, so it may only be called inside the loop.
            const auto row = [&](const char *name, const QString &moves, const QString &statement,
                                 const char *caption) {
                QTest::addRow("%s, %s, %s", qPrintable(backend),
                              index ? "counter index" : "no counter index", name)
                    << backend << index << moves << statement << QString::fromUtf8(caption);
            };
            row("nobody writes, last", "last", QString(), "Record: 5");
            row("the first removed, last", "last", removeFirst, "Record: 4");
            row("one added before, last", "last", addBefore, "Record: 6");
            row("nobody writes, last then previous twice", "last previous previous", QString(),
                "Record: 3");
            // Moving to the last and back twice stops at counter 3. With counter 1 removed, only
            // counter 2 comes before it, so it is the second record.
            row("the first removed, last then previous twice", "last previous previous",
                removeFirst, "Record: 2");
            // Four records remain, and the new one stands fifth. When a record is added instead,
            // six come before it and it is the seventh.
            row("the first removed, a new record", "add", removeFirst, "Record: 5");
            row("one added before, a new record", "add", addBefore, "Record: 7");
        }
    }
}

void TestRecordBinding::countInFlightWhenAnotherProgramWrites()
{
    // The records are counted in the background from opening; another program writes after the
    // count has read the file and before the binding has taken it in.
    QFETCH(bool, index);
    QFETCH(QString, moves);
    QFETCH(QString, statement);
    QFETCH(QString, caption);
    const QString file = place(QStringLiteral("cinque"));
    QCOMPARE(archivetest::makeArchive(
                 file, {record(QStringLiteral("Primo")), record(QStringLiteral("Secondo")),
                        record(QStringLiteral("Terzo")), record(QStringLiteral("Quarto")),
                        record(QStringLiteral("Quinto"))}),
             QString());
    // Done before the binding opens, so that its count runs without the index from the start.
    if (!index)
        QVERIFY(Peek(file).exec(QStringLiteral("DROP INDEX ProvastaContatore")));
    Fixture f(file);
    QVERIFY(f.binding.open());
    for (const QString &move : moves.split(QLatin1Char(' ')))
        QVERIFY(move == QLatin1String("last")       ? f.binding.moveLast()
                : move == QLatin1String("previous") ? f.binding.movePrevious()
                                                    : f.binding.addNew());
    // Shown at once, without waiting for the count.
    QCOMPARE(f.binding.caption(), QStringLiteral("Record: …"));
    // Until the count is taken in, the position is reported as -1, although a record is on show.
    QCOMPARE(f.binding.absolutePosition(), -1);
    // Waits for the background read to end without letting the binding take in its result. The
    // write therefore comes too late for that count, which still says 5 when, say, the first
    // record is already gone.
    QVERIFY(f.binding.waitForCount(10000));
    if (!statement.isEmpty())
        QVERIFY(Peek(file).exec(statement));
    // Lets the result reach the binding. The caption must match the archive after the write, not
    // the stale count: with the first record removed it is "Record: 4" on the last, not 5.
    QVERIFY(archivetest::positionFollows(f.binding));
    QCOMPARE(f.binding.caption(), caption);
    QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(QLatin1Char('\n'))));
}

void TestRecordBinding::olderArchiveGetsItsIndexAtTheFirstWrite()
{
    const QString file = archivetest::makeThreeRecords(path(QStringLiteral("tre.mdb")));
    const QString index = QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = "
                                         "'index' AND tbl_name = 'Provasta'");
    QVERIFY(Peek(file).exec(QStringLiteral("DROP INDEX ProvastaContatore")));
    // Taken after the index is dropped, so that it is the older form of the archive that browsing
    // must leave byte for byte.
    const QByteArray older = archivetest::bytes(file);
    Fixture f(file);
    QVERIFY(f.binding.open());
    QVERIFY(f.binding.moveLast());
    QVERIFY(archivetest::positionFollows(f.binding));
    QCOMPARE(f.binding.absolutePosition(), 2);
    QVERIFY(f.binding.moveFirst());
    QCOMPARE(archivetest::bytes(file), older); // browsing an older archive leaves it as it is
    f.setText(QStringLiteral("Provincia"), QStringLiteral("BO"));
    QVERIFY(f.binding.update());
    // The query counts the indexes on the table, and the only one had been dropped, so 1 means
    // that the update made it again.
    QCOMPARE(Peek(file).scalar(index).toInt(), 1);
    {
        Peek peek(file);
        QSqlQuery q(peek.db());
        // Column 3 of a query plan row is its readable text. A covering index means that SQLite
        // counts from the index alone, without reading the records themselves.
        QVERIFY(q.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT COUNT(*) FROM Provasta")) &&
                q.next());
        QVERIFY2(q.value(3).toString().contains(QStringLiteral("COVERING INDEX")),
                 qPrintable(q.value(3).toString()));
    }
    // Only once in a session: removed again, it is not made again.
    QVERIFY(Peek(file).exec(QStringLiteral("DROP INDEX ProvastaContatore")));
    f.setText(QStringLiteral("Provincia"), QStringLiteral("MO"));
    // The write itself must still succeed; only the index stays away.
    QVERIFY(f.binding.update());
    QCOMPARE(Peek(file).scalar(index).toInt(), 0);
    QVERIFY(f.errors.isEmpty());
}

void TestRecordBinding::movingLeavesTheFileFreeForOthers()
{
    const QString file = threeRecords();
    Fixture f(file);
    QVERIFY(f.binding.open());
    QVERIFY(f.binding.moveNext());
    // The reads in the background after opening hold the file as any reader does, a moment.
    QVERIFY(f.binding.waitForReads(10000));
    // A record on show holds no lock: another program writes at once.
    ArchiveFile other(file, 0);
    QVERIFY(other.open().ok());
    QCOMPARE(other.appendRecords({record(QStringLiteral("Altro"))}).text, QString());
    // The binding is refreshed before its count is compared, to bring in the record that the other
    // program appended.
    QVERIFY(f.binding.refresh());
    QCOMPARE(f.binding.recordCount(), 4);
}

void TestRecordBinding::sameTextOnTheNextRecordShownAfresh()
{
    const QString file = path(QStringLiteral("uguali.mdb"));
    QCOMPARE(archivetest::makeArchive(file, {record(QStringLiteral("Rossi")),
                                             record(QStringLiteral("Rossi")),
                                             record(QStringLiteral("Rossi"))}),
             QString());
    Fixture f(file);
    QVERIFY(f.binding.open());
    QLineEdit *owner = f.boxes.value(QStringLiteral("Proprietario"));
    // Typed over and back to the same text: written or not, the next record starts clean.
    owner->setCursorPosition(5);
    // Leaves the text equal to the stored one but gives the box an undo history and a modified
    // flag, which the next record must not inherit.
    QTest::keyClick(owner, Qt::Key_Backspace);
    QTest::keyClicks(owner, QStringLiteral("i"));
    QVERIFY(f.binding.moveNext());
    QCOMPARE(owner->text(), QStringLiteral("Rossi"));
    // All three owners are "Rossi", so the text can't show whether the box was filled again. The
    // undo history, the modified flag and the cursor can.
    QVERIFY(!owner->isUndoAvailable());
    QVERIFY(!owner->isModified());
    QCOMPARE(owner->cursorPosition(), 0);
    // This time only the cursor moves and nothing is typed: the box must be reset even when
    // neither its text nor its modified flag has changed.
    owner->setCursorPosition(3);
    QVERIFY(f.binding.moveNext());
    QCOMPARE(owner->cursorPosition(), 0);
    QVERIFY(!f.binding.isEdited());
}

void TestRecordBinding::toolCreatesArchives()
{
    const QString tool = ToolRun::toolPath();
    // Runs the tool to its end, for at most 30 seconds, and returns its exit code. Normal and
    // error output are joined, so callers can look for a message without knowing which of the two
    // carries it.
    auto run = [&tool](const QStringList &args, QString *out = nullptr) {
        QProcess p;
        p.start(tool, args);
        p.waitForFinished(30000);
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode();
    };
    QString out;
    QCOMPARE(run({QStringLiteral("--help")}, &out), 0);
    QVERIFY(out.contains(QStringLiteral("Uso: provasta-archivio")));
    QVERIFY(out.contains(QStringLiteral("nuovo FILE")));
    // An unknown command ends with code 2, while a refusal to overwrite a file, further down, ends
    // with code 1.
    QCOMPARE(run({QStringLiteral("cancella"), QStringLiteral("x.mdb")}, &out), 2);
    QVERIFY(out.contains(QStringLiteral("Comando non valido")));

    const QString empty = path(QStringLiteral("vuoto.mdb"));
    QCOMPARE(run({QStringLiteral("nuovo"), empty}), 0);
    Fixture f(empty);
    QVERIFY(f.binding.open());
    QCOMPARE(f.binding.recordCount(), 0);
    // Closed before the bytes are read, so that the binding plays no part in the comparison.
    QVERIFY(f.binding.close());

    // An existing file is never overwritten.
    const QByteArray before = archivetest::bytes(empty);
    QCOMPARE(run({QStringLiteral("esempio"), empty}, &out), 1);
    QVERIFY(out.contains(QStringLiteral("esiste già")));
    QCOMPARE(archivetest::bytes(empty), before);

    const QString example = path(QStringLiteral("esempio.mdb"));
    QCOMPARE(run({QStringLiteral("esempio"), example}), 0);
    Peek peek(example);
    QCOMPARE(peek.counters(), (QList<qint64>{1, 2}));
    // Both values are texts that begin with a blank, and the second has a decimal comma; the
    // comparison is exact, so trimming or converting them to numbers would fail here.
    QCOMPARE(peek.value(1, QStringLiteral("luce")).toString(), QStringLiteral(" 500"));
    QCOMPARE(peek.value(1, QStringLiteral("frecciamax")).toString(), QStringLiteral(" 2,35"));
}

// The application object made here is needed before any QLineEdit can exist. The moc file is
// included by hand because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestRecordBinding)
#include "tst_recordbinding.moc"
