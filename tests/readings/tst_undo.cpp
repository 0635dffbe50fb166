// "Annulla" and "Ripeti" in the readings window: every kind of change steps back to what was on
// screen before it and forth again, each step written to the recovery file, so that a restore
// after a crash gives what the window showed.
#include "../core/LoadTestFixture.h"
#include "ReadingsDriver.h"
#include "core/LoadTestAnalysis.h"
#include "core/LoadTestCsv.h"
#include "core/LoadTestJournal.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using readingstest::Program;

namespace {

// Table columns are counted from 0, and the gauges start at this one, so F1 is the first gauge's
// column and F1 + 1 the second's.
constexpr int F1 = ReadingsModel::FirstGaugeColumn;

QString labelText(QWidget *window)
{
    // The lookup goes by object name. A missing label gives a text that fails the comparison with
    // a readable message instead of a null pointer being followed.
    auto *label = window->findChild<QLabel *>(QStringLiteral("LblStato"));
    return label ? label->text() : QStringLiteral("no status line");
}

QPushButton *button(QWidget *window, const char *name)
{
    // The result is null when the window has no button of that name, so a test checks it with
    // QVERIFY before asking isEnabled().
    return window->findChild<QPushButton *>(QString::fromLatin1(name));
}

// The readings the window's tables show.
const LoadTest &onScreen(const Program &p)
{
    return static_cast<ReadingsModel *>(p.readingsModel())->test();
}

// What a restart after a crash gives back: the recovery file as it is on disk now, offered to
// a new program in a folder of its own and restored.
LoadTest restoredAfterCrash(const Program &p, const QTemporaryDir &elsewhere)
{
    const QString copy = elsewhere.filePath(QStringLiteral("letture-lasciate.journal"));
    // QFile::copy refuses to overwrite, and the folder outlives a single call:
    // undoAfterAnImportGivesBackTheRowsBefore restores twice, so the first copy has to go before
    // the second is made.
    QFile::remove(copy);
    // Working on a copy leaves the running program's own recovery file untouched. If copying fails
    // the empty readings returned differ from the ones expected, and the caller's comparison
    // fails.
    if (!QFile::copy(p.recovery.filePath(), copy))
        return {};
    StatoLavoro stato;
    ScriptedDialogs dialogs;
    ReadingsRecovery recovery(stato, elsewhere.path());
    recovery.offerLeftovers(dialogs, nullptr); // unscripted: "Ripristina"
    return stato.letture();
}

QString csvOf(const LoadTest &test, const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("altre.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The QFile closes as it goes out of scope on return, so the bytes are on disk by the time the
    // caller has the path.
    file.write(LoadTestCsv::write(test));
    return path;
}

LoadTest otherReadings()
{
    // One gauge and two rows, against three gauges and six rows in the worked example: an import
    // changes the shape of the table as well as its values.
    return loadtest::make(QStringLiteral("G1:mezzeria"),
                          {QStringLiteral("0;carico;0;0,00"), QStringLiteral("1;carico;100;0,50")});
}

} // namespace

class TestUndo : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyChangeStepsBackAndForth_data();
    void everyChangeStepsBackAndForth();
    void undoAfterAnImportGivesBackTheRowsBefore();
    void aNewChangeDropsWhatCouldBeRedone();
    void readingsReplacedFromOutsideLeaveNothingToUndo();

private:
    void change(const QString &how);
    std::unique_ptr<Program> m_p;
    // Made once with the test object, so it is shared by all test functions and data rows, unlike
    // the program, which init() builds anew for each.
    QTemporaryDir m_elsewhere;
};

// QtTest calls this before every test function and every data row. Job and readings are put in
// place before the window opens, so the worked example is the starting point and not a step that
// could be undone.
void TestUndo::init()
{
    m_p = std::make_unique<Program>();
    m_p->stato.lavoro().frecciateor = 4.06;
    m_p->stato.lavoro().carprovamq = 400;
    m_p->stato.setLetture(loadtest::workedExample());
    QVERIFY(m_p->open());
}

void TestUndo::cleanup()
{
    // Destroys the window and its state even after a failed test, so that no undo history or
    // queued dialog answer reaches the next one.
    m_p.reset();
}

// One change of each kind, as the user makes it.
void TestUndo::change(const QString &how)
{
    SheetView *readings = m_p->readings();
    if (how == QLatin1String("cell")) {
        Program::enter(readings, 2, F1, QStringLiteral("2,20"));
    } else if (how == QLatin1String("emptied cell")) {
        Program::select(readings, 4, F1 + 1);
        Program::key(Qt::Key_Delete);
    } else if (how == QLatin1String("pasted block")) {
        // Tabs part the columns and line ends the rows: a block of three by three. Pasted at row 4
        // of a table with readings in rows 0 to 5, its third row lands on row 6, the line after
        // the last reading.
        QApplication::clipboard()->setText(
            QStringLiteral("1,10\t0,03\t0,03\n2,20\t0,05\t0,05\n2,30\t0,05\t0,05\n"));
        Program::select(readings, 4, F1);
        Program::key(Qt::Key_V, Qt::ControlModifier);
    } else if (how == QLatin1String("row typed at the end")) {
        // Rows 0 to 5 hold the worked example, so row 6 is the blank line at the end, where typing
        // adds a reading.
        Program::enter(readings, 6, F1, QStringLiteral("0,24"));
    } else if (how == QLatin1String("row inserted")) {
        Program::select(readings, 3, F1);
        m_p->window->insertRow();
    } else if (how == QLatin1String("row removed")) {
        Program::select(readings, 3, F1);
        // Answers are queued before the call that asks for them, because the scripted dialogs
        // reply from the queue while the call is running. The same order holds in the branches
        // below.
        m_p->dialogs.questionAnswers.enqueue(false);
        m_p->window->removeRow();
    } else if (how == QLatin1String("filled from the job")) {
        m_p->dialogs.inputAnswers.enqueue(QStringLiteral("4"));
        m_p->dialogs.questionAnswers.enqueue(false);
        m_p->window->fillFromJob();
    } else if (how == QLatin1String("import")) {
        m_p->dialogs.fileAnswers.enqueue(csvOf(otherReadings(), m_elsewhere));
        m_p->dialogs.questionAnswers.enqueue(false);
        m_p->window->importCsv();
    } else if (how == QLatin1String("gauge added")) {
        // The three gauges of the worked example take rows 0 to 2, so a name typed in row 3 adds a
        // fourth.
        Program::enter(m_p->gauges(), 3, GaugesModel::NameColumn, QStringLiteral("F2"));
    } else if (how == QLatin1String("gauge renamed")) {
        Program::enter(m_p->gauges(), 0, GaugesModel::NameColumn, QStringLiteral("M1"));
    } else if (how == QLatin1String("gauge removed")) {
        Program::select(m_p->gauges(), 1, GaugesModel::NameColumn);
        m_p->dialogs.questionAnswers.enqueue(false);
        m_p->window->removeGauge();
    } else if (how == QLatin1String("limit")) {
        auto *limit = m_p->window->findChild<QLineEdit *>(QStringLiteral("TxtLimiteResiduo"));
        // Selecting the old text makes the typed 20 replace it instead of being added to it;
        // Return then commits the field.
        limit->setFocus();
        limit->selectAll();
        Program::type(QStringLiteral("20"));
        Program::key(Qt::Key_Return);
    } else {
        // QFAIL returns from this method only, and the calling test goes on. In
        // everyChangeStepsBackAndForth an unknown name then also fails the check that the readings
        // changed.
        QFAIL(qPrintable(how));
    }
}

void TestUndo::everyChangeStepsBackAndForth_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("redoKey"); // Ctrl+Y, or Ctrl+Shift+Z, or the button
    // Each name here must match a branch of change() exactly, since it is passed on as it stands
    // and an unmatched one ends in QFAIL.
    for (const char *how : {"cell", "emptied cell", "pasted block", "row typed at the end",
                            "row inserted", "row removed", "filled from the job", "import",
                            "gauge added", "gauge renamed", "gauge removed", "limit"})
        QTest::newRow(how) << QString::fromLatin1(how) << "Ctrl+Y";
    // The key differs only for redo: this row still undoes with Ctrl+Z, while the "buttons" row
    // below clicks for both directions.
    QTest::newRow("cell, Ctrl+Shift+Z") << "cell"
                                        << "Ctrl+Shift+Z";
    QTest::newRow("import, the buttons") << "import"
                                         << "buttons";
}

void TestUndo::everyChangeStepsBackAndForth()
{
    QFETCH(QString, how);
    QFETCH(QString, redoKey);
    // A copy, not a reference: the readings in the state are about to change, and this is what
    // undo is measured against.
    const LoadTest before = m_p->stato.letture();
    QVERIFY(button(m_p->window.get(), "CmdAnnulla") && button(m_p->window.get(), "CmdRipeti"));
    QVERIFY(!button(m_p->window.get(), "CmdAnnulla")->isEnabled());
    change(how);
    const LoadTest after = m_p->stato.letture();
    // Without this check a change that did nothing would let every later comparison pass, as
    // before and after would be equal.
    QVERIFY2(after != before, "the change did not happen");
    QVERIFY(button(m_p->window.get(), "CmdAnnulla")->isEnabled());
    QVERIFY(!button(m_p->window.get(), "CmdRipeti")->isEnabled());
    const bool buttons = redoKey == QLatin1String("buttons");

    // Back: from the table, where the focus is after a change.
    Program::select(m_p->readings(), 0, F1);
    if (buttons)
        QTest::mouseClick(button(m_p->window.get(), "CmdAnnulla"), Qt::LeftButton);
    else
        Program::key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_p->stato.letture(), before);
    QCOMPARE(onScreen(*m_p), before);
    // Undo has to refresh the analysis too. The window's result is compared with one computed
    // afresh from the old readings and the same job.
    QCOMPARE(m_p->window->analysis().unsettledSteps(),
             LoadTestAnalysis(before, LoadTestJob::of(m_p->stato.lavoro())).unsettledSteps());
    QCOMPARE(LoadTestJournal::read(m_p->recovery.filePath()).test, before);
    // One undo empties the history, so a whole import or pasted block must count as a single step
    // and not as one for each cell.
    QVERIFY(!button(m_p->window.get(), "CmdAnnulla")->isEnabled());
    QVERIFY(button(m_p->window.get(), "CmdRipeti")->isEnabled());
    // Nothing more to take back.
    Program::key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_p->stato.letture(), before);

    // Forth again.
    Program::select(m_p->readings(), 0, F1);
    if (buttons)
        QTest::mouseClick(button(m_p->window.get(), "CmdRipeti"), Qt::LeftButton);
    else if (redoKey == QLatin1String("Ctrl+Y"))
        Program::key(Qt::Key_Y, Qt::ControlModifier);
    else
        Program::key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(m_p->stato.letture(), after);
    QCOMPARE(onScreen(*m_p), after);
    QCOMPARE(LoadTestJournal::read(m_p->recovery.filePath()).test, after);
    QVERIFY(!button(m_p->window.get(), "CmdRipeti")->isEnabled());
}

void TestUndo::undoAfterAnImportGivesBackTheRowsBefore()
{
    Program::enter(m_p->readings(), 1, F1, QStringLiteral("1,06"));
    const LoadTest typed = m_p->stato.letture();
    change(QStringLiteral("import"));
    QCOMPARE(m_p->stato.letture().rows(), otherReadings().rows());
    // The two imported rows and the blank line at the end make 3; after the undo below, six rows
    // and the blank line make 7.
    QCOMPARE(m_p->readingsModel()->rowCount(), 3);

    Program::select(m_p->readings(), 0, F1);
    Program::key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_p->stato.letture(), typed);
    QCOMPARE(m_p->readingsModel()->rowCount(), 7);
    QCOMPARE(m_p->cell(1, F1), QStringLiteral("1,06"));
    // The import had a single gauge, so finding A2 in the third place shows that undo restores the
    // gauges along with the rows.
    QCOMPARE(m_p->gauges()->model()->index(2, GaugesModel::NameColumn).data().toString(),
             QStringLiteral("A2"));
    // The program dies now: the restart gives back what was on screen, not the import.
    QCOMPARE(restoredAfterCrash(*m_p, m_elsewhere), onScreen(*m_p));

    // One step further back, then the crash: the readings before anything was typed.
    Program::key(Qt::Key_Z, Qt::ControlModifier);
    // The typed cell and the import are two separate steps, so the second Ctrl+Z takes back the
    // typing and reaches the worked example.
    QCOMPARE(m_p->stato.letture(), loadtest::workedExample());
    QCOMPARE(restoredAfterCrash(*m_p, m_elsewhere), loadtest::workedExample());
    QCOMPARE(labelText(m_p->window.get()), QStringLiteral("Modifica annullata."));
}

void TestUndo::aNewChangeDropsWhatCouldBeRedone()
{
    change(QStringLiteral("cell"));
    const LoadTest first = m_p->stato.letture();
    change(QStringLiteral("row removed"));
    Program::select(m_p->readings(), 0, F1);
    Program::key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_p->stato.letture(), first);
    // The row given back is where the cell cursor goes.
    QCOMPARE(m_p->current().row(), 3);
    // The history now holds the cell as a step to undo and the row removal as one to redo. This
    // new change must discard the removal.
    change(QStringLiteral("limit"));
    const LoadTest latest = m_p->stato.letture();
    // A QLineEdit has undo and redo keys of its own, so the table is selected before the keys are
    // sent.
    Program::select(m_p->readings(), 0, F1);
    Program::key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(m_p->stato.letture(), latest);
    // Two steps back, the limit and then the cell, reach the worked example. If the dropped
    // removal were still in the history, two would not be enough.
    Program::key(Qt::Key_Z, Qt::ControlModifier);
    Program::key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_p->stato.letture(), loadtest::workedExample());
}

void TestUndo::readingsReplacedFromOutsideLeaveNothingToUndo()
{
    change(QStringLiteral("cell"));
    // This empties the state directly and not through the window's editing. The steps kept so far
    // belong to readings that are gone, so undo must not bring them back into the emptied job.
    AzzeraLavoro(m_p->stato);
    QVERIFY(button(m_p->window.get(), "CmdAnnulla"));
    QVERIFY(!button(m_p->window.get(), "CmdAnnulla")->isEnabled());
    Program::select(m_p->readings(), 0, F1);
    Program::key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_p->stato.letture(), LoadTest());
}

QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
