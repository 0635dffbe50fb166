// The readings window driven from the keyboard: values typed and pasted as in a spreadsheet,
// refusals at their cell, the checks of every midspan gauge, the steps, the cycles, the diagram
// and the job following every confirmed value, the limits, "Riempi dal lavoro", CSV import and
// export, RIPORTA and the line on the job's deflections, and AZZERA.
#include "../core/LoadTestFixture.h"
#include "ReadingsDriver.h"
#include "ReadingsExamples.h"
#include "chart/LoadDeflectionView.h"
#include "core/LoadTestAnalysis.h"
#include "core/LoadTestCsv.h"
#include "core/LoadTestJournal.h"
#include "core/numeri.h"
#include "entry/EntryStore.h"
#include "readings/ChecksPanel.h"
#include "readings/CyclesTable.h"
#include "readings/SettingsPanel.h"
#include "readings/StepsTable.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>

#include <cmath>
#include <tuple>

using readingstest::Program;

// Test data travels between a _data slot and its test as QVariant columns. LoadTestSettings is a
// column of settingsStoredOrRefused_data() and LoadTest one of
// riportaWritesTheDeflectionsAsTyped_data(), and each is fetched back under the same type.
Q_DECLARE_METATYPE(LoadTestSettings)
Q_DECLARE_METATYPE(LoadTest)

namespace {

// Columns of the readings table for the gauges in the order loadtest::workedExample() holds them.
// They follow position, not name: with another set of gauges, as in secondGaugeFails(), the column
// after F1 belongs to that set's second gauge.
constexpr int F1 = ReadingsModel::FirstGaugeColumn;
constexpr int A1 = F1 + 1;
constexpr int A2 = F1 + 2;

// A missing label gives a text of its own instead of a crash. A comparison then fails with the
// label's name in the output, even where the expected text is empty.
QString labelText(QWidget *window, const char *name)
{
    auto *label = window->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("no label %1").arg(QLatin1String(name));
}

// Reads the colour the palette holds for the text. A missing label gives an invalid QColor, which
// equals none of the panel's valid colours, so the comparison fails rather than passing by chance.
QColor labelColour(QWidget *window, const char *name)
{
    auto *label = window->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->palette().color(QPalette::WindowText) : QColor();
}

// Turns the analysis' points into those of the diagram, keeping their order: x is the deflection
// and y the load, as with the end of the calculated line in diagramFollowsTheReadings().
QList<LoadDeflectionPoint> points(const QList<QPointF> &series)
{
    QList<LoadDeflectionPoint> out;
    for (const QPointF &p : series)
        out.append({p.x(), p.y()});
    return out;
}

QString tableCell(const ResultsTable *table, int row, int column)
{
    return table->cellText(row, column);
}

// Brings a tab of the results in sight, as a click on it does.
void showTab(QWidget *window, QWidget *page)
{
    // The page has to be one of this tab widget's own pages, since setCurrentWidget() does not
    // search deeper. Tests call this before reading the steps or the cycles, because StepsTable
    // stays at 0 rows until it is in sight.
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("SchedeRisultati"));
    tabs->setCurrentWidget(page);
}

// An empty cell may have no item at all. It gives an invalid colour then, which differs from the
// passed, failed and warning colours.
QColor tableColour(const ResultsTable *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->foreground().color() : QColor();
}

// Order counts, and the numbers are compared exactly, without a tolerance. That holds because both
// lists come from the same calculation on the same readings; values typed in by hand here would
// need a tolerance.
bool samePoints(const QList<LoadDeflectionPoint> &a, const QList<LoadDeflectionPoint> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].f != b[i].f || a[i].P != b[i].P)
            return false;
    return true;
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function, and again for each row of its
// data, so no test depends on what another typed. A slot ending in _data fills the table for the
// slot of the same name without the ending, and the two must agree on column names and types.
class TestReadingsWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void typedReadingGoesInAndEnterMovesDown();
    void tabMovesRightAndEnterReturnsToTheFirstColumn();
    void valueLeftInItsCellIsKeptOnClosing_data();
    void valueLeftInItsCellIsKeptOnClosing();
    void gaugesTypedBecomeColumns();
    void pastedBlockFillsFromTheCurrentCell_data();
    void pastedBlockFillsFromTheCurrentCell();
    void badValueRefusedAtItsCell_data();
    void badValueRefusedAtItsCell();
    void refusalFollowsItsCellWhenTheTableScrolls();
    void badPasteChangesNothing();
    void timeEarlierThanTheRowBeforeRefused_data();
    void timeEarlierThanTheRowBeforeRefused();
    void timesAlreadyOutOfOrderStayEditable();
    void witnessGaugeTyped();
    void checksFollowEveryReading();
    void unsettledStepsNamedAsSteps_data();
    void unsettledStepsNamedAsSteps();
    void everyMidspanGaugeJudged();
    void stepsShowHoldAndCalculatedDeflection();
    void everyCycleShown();
    void diagramFollowsTheReadings();
    void diagramShowsTheChosenGauge();
    void limitsTypedInPercent_data();
    void limitsTypedInPercent();
    void settingsStoredOrRefused_data();
    void settingsStoredOrRefused();
    void riportaWritesTheDeflectionsAsTyped_data();
    void riportaWritesTheDeflectionsAsTyped();
    void riportaRefusedWithoutAFirstCycle();
    void jobDeflectionsNotThoseOfTheReadings_data();
    void jobDeflectionsNotThoseOfTheReadings();
    void fillFromTheJob();
    void importAndExport();
    void badImportChangesNothing();
    void removingARowAsksFirst();
    void insertedRowAndRemovedGauge();
    void azzeraClearsTheWindow();
    void everyConfirmedValueIsInTheRecoveryFile();

private:
    // The whole program under test: the shared state, the readings window, the recovery file and
    // the scripted dialogs. It is null between cleanup() and the next init().
    std::unique_ptr<Program> m_p;
};

// Job and readings are in place before open(), so that the window starts on the six rows of the
// worked example with gauges F1, A1 and A2. Tests wanting other readings replace them through
// setLetture() with the window already open. If open() fails here, Qt Test does not run the test
// itself.
void TestReadingsWindow::init()
{
    m_p = std::make_unique<Program>();
    m_p->stato.lavoro() = readingsexamples::firstJob();
    m_p->stato.setLetture(loadtest::workedExample());
    QVERIFY(m_p->open());
}

// Destroyed here rather than by the next assignment, where the new Program would be built while
// the old one still existed.
void TestReadingsWindow::cleanup()
{
    m_p.reset();
}

// Rows count from 0 here and from 1 in the window's messages, so row 1 is the one with load 200
// and its F1 reading of 1,04 is overwritten.
void TestReadingsWindow::typedReadingGoesInAndEnterMovesDown()
{
    Program::enter(m_p->readings(), 1, F1, QStringLiteral("1,06"));
    // The decimal comma is only how the value is typed and shown; the state holds the number 1.06.
    // readings[0] is F1, as readings follow the order of the gauges.
    QCOMPARE(m_p->stato.letture().rows()[1].readings[0], std::optional<double>(1.06));
    QCOMPARE(m_p->cell(1, F1), QStringLiteral("1,06"));
    QCOMPARE(m_p->current(), m_p->readingsModel()->index(2, F1));
    // Enter again without typing only moves.
    Program::key(Qt::Key_Return);
    QCOMPARE(m_p->current(), m_p->readingsModel()->index(3, F1));
    // Row 2 was passed with Enter alone, so its 2,12 must be what it was: moving through a cell is
    // not an edit.
    QCOMPARE(m_p->stato.letture().rows()[2].readings[0], std::optional<double>(2.12));
    // Shift+Enter moves up; Delete empties the cell (not read).
    Program::key(Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(m_p->current(), m_p->readingsModel()->index(2, F1));
    Program::key(Qt::Key_Delete);
    // An emptied reading is stored as nullopt, not as 0. The difference matters to the checks,
    // where 0,00 would be a real deflection.
    QCOMPARE(m_p->stato.letture().rows()[2].readings[0], std::nullopt);
    QCOMPARE(m_p->cell(2, F1), QString());
}

void TestReadingsWindow::tabMovesRightAndEnterReturnsToTheFirstColumn()
{
    // A new row typed into the empty last row, one field after the other.
    Program::select(m_p->readings(), 6, ReadingsModel::StepColumn);
    // The seven values follow the column order: step, phase, load, time, temperature, F1 and A1.
    // The last Tab leaves the current cell on A2, where the eighth value is typed and closed with
    // Enter.
    for (const char *value : {"5", "carico", "200", "10:30", "14,5", "1,40", "0,02"}) {
        Program::type(QString::fromUtf8(value));
        Program::key(Qt::Key_Tab);
    }
    Program::type(QStringLiteral("0,03"));
    Program::key(Qt::Key_Return);
    // The example's six rows and the new one. The empty row the table shows at its end is not part
    // of the readings.
    QCOMPARE(m_p->stato.letture().rows().size(), 7);
    const ReadingRow &row = m_p->stato.letture().rows()[6];
    QCOMPARE(row.step, 5);
    QCOMPARE(row.phase, Phase::Loading);
    QCOMPARE(row.load, 200.0);
    QCOMPARE(row.time, QStringLiteral("10:30"));
    QCOMPARE(row.temperature, std::optional<double>(14.5));
    QCOMPARE(row.readings, (QList<std::optional<double>>{1.40, 0.02, 0.03}));
    // Enter goes down to the column the Tabs began in: the next new row's step.
    QCOMPARE(m_p->current(), m_p->readingsModel()->index(7, ReadingsModel::StepColumn));
    // A reading typed on its own into the new row makes a hold reading of the row before.
    Program::enter(m_p->readings(), 7, F1, QStringLiteral("1,42"));
    // The row is fetched anew rather than through the reference above, which may no longer be
    // valid once another row has been added to the list.
    const ReadingRow &hold = m_p->stato.letture().rows()[7];
    QCOMPARE(hold.step, 5);
    QCOMPARE(hold.load, 200.0);
    // Step and load come down from the row before, but its readings do not: A1 and A2 stay unread
    // instead of repeating 0,02 and 0,03.
    QCOMPARE(hold.readings, (QList<std::optional<double>>{1.42, std::nullopt, std::nullopt}));
}

void TestReadingsWindow::valueLeftInItsCellIsKeptOnClosing_data()
{
    // The column holds either the word "close", for the window's own close, or the object name of
    // the button to click.
    QTest::addColumn<QString>("how");
    QTest::newRow("close box") << "close";
    QTest::newRow("Chiudi") << "CmdChiudi";
}

// The value is typed without Enter or Tab, so its editor is still open when the window closes, and
// closing has to confirm it.
void TestReadingsWindow::valueLeftInItsCellIsKeptOnClosing()
{
    QFETCH(QString, how);
    Program::select(m_p->readings(), 2, F1);
    Program::type(QStringLiteral("2,13"));
    if (how == QLatin1String("close"))
        m_p->window->close();
    else
        QTest::mouseClick(m_p->window->findChild<QPushButton *>(how), Qt::LeftButton);
    QVERIFY(!m_p->window->isVisible());
    // Gone at once, as the main window's opening of it returns.
    m_p->window.reset();
    // Read after the window is destroyed. A confirmation left to the event loop would be lost with
    // the window and the cell would still hold 2,12.
    QCOMPARE(m_p->stato.letture().rows()[2].readings[0], std::optional<double>(2.13));
    // The recovery file has to be up to date as well, with no further event after the closing.
    QCOMPARE(LoadTestJournal::read(m_p->recovery.filePath()).test, m_p->stato.letture());
}

void TestReadingsWindow::gaugesTypedBecomeColumns()
{
    // Without gauges or readings, row 0 of the gauge table is the empty row for a new gauge, so
    // typing starts there.
    m_p->stato.setLetture(LoadTest());
    Program::select(m_p->gauges(), 0, GaugesModel::NameColumn);
    for (const char *value : {"F1", "mezzeria"}) {
        Program::type(QString::fromUtf8(value));
        Program::key(Qt::Key_Tab);
    }
    Program::type(QStringLiteral("0,001"));
    // Tab went from name to position to resolution. Enter goes down and back to the column where
    // the Tabs began, so A1 lands in the name column of the next row without a new selection.
    Program::key(Qt::Key_Return);
    Program::type(QStringLiteral("A1"));
    Program::key(Qt::Key_Tab);
    Program::type(QStringLiteral("appoggio"));
    Program::key(Qt::Key_Return);
    const QList<Gauge> &gauges = m_p->stato.letture().gauges();
    QCOMPARE(gauges.size(), 2);
    QCOMPARE(gauges[0], (Gauge{QStringLiteral("F1"), GaugePosition::Midspan, 0.001}));
    // The resolution of A1 was not typed, so it takes the default of 0.01 mm.
    QCOMPARE(gauges[1], (Gauge{QStringLiteral("A1"), GaugePosition::Support, 0.01}));
    QCOMPARE(m_p->readingsModel()->headerData(F1, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("F1\n[mm]"));
    QCOMPARE(m_p->readingsModel()->headerData(A1, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("A1\n[mm]"));
    // A reading shows the decimals of its gauge's resolution.
    Program::enter(m_p->readings(), 0, F1, QStringLiteral("0"));
    // F1 was given a resolution of 0,001, hence three decimals for a typed "0". A gauge with
    // resolution 0,01 would show 0,00.
    QCOMPARE(m_p->cell(0, F1), QStringLiteral("0,000"));

    // A second gauge of the same name is refused at its cell.
    Program::select(m_p->gauges(), 2, GaugesModel::NameColumn);
    // Typed in lower case on purpose: names are compared without regard to case. The message shows
    // the name as first typed, F1, and calls the row Comparatore 3 because it counts from 1.
    Program::type(QStringLiteral("f1"));
    Program::key(Qt::Key_Return);
    QCOMPARE(m_p->gauges()->refusal(), QStringLiteral("Comparatore 3: Il comparatore F1 è già "
                                                      "presente."));
    QCOMPARE(m_p->stato.letture().gauges().size(), 2);
}

void TestReadingsWindow::pastedBlockFillsFromTheCurrentCell_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("block");
    QTest::addColumn<QStringList>("expected"); // the rows afterwards, as the fixture writes them

    // The worked example itself, with step, phase, load and then F1, A1 and A2. Each case below
    // starts from these rows and changes or adds just what its block should touch.
    const QStringList example = {"0;carico;0;0,00;0,00;0,00",    "1;carico;200;1,04;0,02;0,02",
                                 "2;carico;400;2,12;0,04;0,04",  "2;carico;400;2,15;0,04;0,06",
                                 "3;scarico;200;1,35;0,03;0,03", "4;scarico;0;0,25;0,01;0,01"};
    QStringList readings = example;
    readings[1] = "1;carico;200;1,10;0,03;0,02";
    readings[2] = "2;carico;400;2,20;0,05;0,04";
    // A block of two by two at F1 covers F1 and A1 in rows 1 and 2. A2 keeps 0,02 and 0,04, and
    // the line end after the last row must not count as a third, empty row that would clear row 3.
    QTest::newRow("readings of two rows, CRLF as a spreadsheet copies them")
        << 1 << F1 << "1,10\t0,03\r\n2,20\t0,05\r\n"
        << readings;
    QStringList grown = example;
    grown << "5;carico;200;1,30;0,02;0,02"
          << "6;carico;400;2,30;0,04;0,04";
    // The two empty fields between load and F1 stand for time and temperature, so the columns stay
    // aligned. The 2.30 of the second row is read as the same number as 2,30.
    QTest::newRow("whole rows beyond the end, decimal points too")
        << 6 << int(ReadingsModel::StepColumn)
        << "5\tcarico\t200\t\t\t1,30\t0,02\t0,02\n6\tcarico\t400\t\t\t2.30\t0,04\t0,04\n"
        << grown;
    // The first value falls on the last row, whose 0,25 stays as it was. The second makes a new
    // row, which takes step 4, scarico and load 0 from the row above and leaves A1 and A2 unread.
    QStringList tail = example;
    tail << "4;scarico;0;0,26;;";
    QTest::newRow("from the last row into the new one") << 5 << F1 << "0,25\n0,26" << tail;
}

void TestReadingsWindow::pastedBlockFillsFromTheCurrentCell()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, block);
    QFETCH(QStringList, expected);
    QApplication::clipboard()->setText(block);
    Program::select(m_p->readings(), row, column);
    Program::key(Qt::Key_V, Qt::ControlModifier);
    // Checked before the rows, so that a block that is refused fails with the message of its
    // refusal instead of a mere difference between lists.
    QCOMPARE(m_p->readings()->refusal(), QString());
    // The expected text goes through the fixture's own reader. Only the rows are compared, as a
    // paste into the readings leaves the gauges and the settings alone.
    const LoadTest want =
        loadtest::make(QStringLiteral("F1:mezzeria A1:appoggio A2:appoggio"), expected);
    QCOMPARE(m_p->stato.letture().rows(), want.rows());
}

void TestReadingsWindow::badValueRefusedAtItsCell_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // The message leads with the place of the error: the row counted from 1, so row 1 is Riga 2,
    // then the heading of the column, which for a reading is the name of its gauge.
    QTest::newRow("reading") << 1 << F1 << "1,0x"
                             << "Riga 2, F1: La lettura «1,0x» non è un numero (in mm).";
    QTest::newRow("negative load") << 2 << int(ReadingsModel::LoadColumn) << "-5"
                                   << "Riga 3, Carico [kg/m²]: Il carico «-5» non è un numero "
                                      "da 0 in su (in kg/m²).";
    QTest::newRow("phase") << 4 << int(ReadingsModel::PhaseColumn) << "scaricato"
                           << "Riga 5, Fase: La fase «scaricato» non è ammessa: scrivere carico "
                              "o scarico.";
    QTest::newRow("time") << 0 << int(ReadingsModel::TimeColumn) << "25:00"
                          << "Riga 1, Ora: L'ora «25:00» non è valida: scrivere hh:mm, gg/mm/aaaa "
                             "hh:mm o aaaa-mm-gg hh:mm (anche con i secondi).";
    // A refused value in the empty last row must not create the row either. The comparison with
    // the readings held before covers this, since a seventh row would make them differ.
    QTest::newRow("step in the new row") << 6 << int(ReadingsModel::StepColumn) << "1,5"
                                         << "Riga 7, Gradino: Il gradino «1,5» non è un numero "
                                            "intero da 0 a 9999.";
}

void TestReadingsWindow::badValueRefusedAtItsCell()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    // A copy, not a reference: it has to keep the readings as they were before the value is typed.
    const LoadTest before = m_p->stato.letture();
    // The text the cell shows before the attempt. Escape has to bring back exactly this, and not
    // what was typed.
    const QString held = m_p->cell(row, column);
    Program::enter(m_p->readings(), row, column, typed);
    QCOMPARE(m_p->readings()->refusal(), message);
    QCOMPARE(labelText(m_p->window.get(), "LblStato"), message);
    QCOMPARE(m_p->stato.letture(), before);
    // What was typed stays in the cell's editor, at its cell, to be corrected.
    auto *editor = qobject_cast<QLineEdit *>(Program::focus());
    // The focus still being on a line edit shows that the cell's editor stayed open after Enter.
    // On an accepted value it closes and the current cell moves down.
    QVERIFY(editor);
    QCOMPARE(editor->text(), typed);
    QCOMPARE(m_p->current(), m_p->readingsModel()->index(row, column));
    auto *label = m_p->readings()->findChild<QLabel *>(QStringLiteral("LblRifiuto"));
    QVERIFY(label->geometry().top() >= m_p->readings()->visualRect(m_p->current()).bottom() - 1);
    // Selected, so that what is typed next replaces it; the message stays while it is wrong.
    QCOMPARE(editor->selectedText(), typed);
    // One letter is enough to show that the whole text was selected: without the selection, "1,0x"
    // would become "1,0xz".
    Program::type(QStringLiteral("z"));
    QCOMPARE(editor->text(), QStringLiteral("z"));
    QCOMPARE(m_p->readings()->refusal(), message);
    // Escape drops it; the cell shows what it held, and the message goes.
    Program::key(Qt::Key_Escape);
    QVERIFY(!qobject_cast<QLineEdit *>(Program::focus()));
    QCOMPARE(m_p->cell(row, column), held);
    QCOMPARE(m_p->readings()->refusal(), QString());
    QCOMPARE(labelText(m_p->window.get(), "LblStato"), QString());
    QCOMPARE(m_p->stato.letture(), before);
    // Escape has to end at the editor. If it reached the window as well, it could close it along
    // with the edit.
    QVERIFY(m_p->window->isVisible());
}

void TestReadingsWindow::refusalFollowsItsCellWhenTheTableScrolls()
{
    SheetView *view = m_p->readings();
    // Room for the heading and four rows and a width of 260 pixels, less than the columns need, so
    // that the table can scroll both ways.
    view->setFixedSize(260, view->horizontalHeader()->height() + 4 * view->rowHeight(0));
    // Lets the new size take effect first; until then the scroll bars have no range to move in.
    QApplication::processEvents();
    Program::enter(view, 2, A1, QStringLiteral("1,0x"));
    auto *label = view->findChild<QLabel *>(QStringLiteral("LblRifiuto"));
    const QModelIndex refused = view->model()->index(2, A1);
    // The label belongs directly below its cell, or directly above it where there is no room. Left
    // and top are held at 0 when the cell has gone out of view: a cell at x = -40 has its message
    // at x = 0. The rectangles are read on each call, so the same check serves before and after
    // scrolling.
    const auto besideItsCell = [&] {
        const QRect cell = view->visualRect(refused);
        const QRect at = label->geometry();
        return at.left() == std::max(0, cell.left()) &&
               (at.top() == cell.bottom() + 1 ||
                at.top() == std::max(0, cell.top() - at.height() - 1));
    };
    QVERIFY(label->isVisible());
    QVERIFY(besideItsCell());
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    view->verticalScrollBar()->setValue(1);
    // Without this the test would pass on a table that cannot scroll, where the label would be in
    // place simply because nothing moved.
    QVERIFY(view->horizontalScrollBar()->value() > 0);
    QVERIFY(besideItsCell());
    // The message itself must outlast the scrolling, and not just the place of the label.
    QCOMPARE(view->refusal(),
             QStringLiteral("Riga 3, A1: La lettura «1,0x» non è un numero (in mm)."));
}

void TestReadingsWindow::badPasteChangesNothing()
{
    const LoadTest before = m_p->stato.letture();
    // Three of the four values are good, and the bad one is last: row 2 of the table, column A1.
    // None of the three may go in, which would happen if the block were stored cell by cell.
    QApplication::clipboard()->setText(QStringLiteral("1,10\t0,03\n2,20\tx\n"));
    Program::select(m_p->readings(), 1, F1);
    Program::key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_p->readings()->refusal(),
             QStringLiteral("Riga 3, A1: La lettura «x» non è un numero (in mm)."));
    QCOMPARE(m_p->stato.letture(), before);
    // A block wider than the readings reaches the computed deflection.
    QApplication::clipboard()->setText(QStringLiteral("0,01\t0,02\t0,03\n"));
    // Three values from A1 on reach A1, A2 and the column after them, which is worked out from the
    // readings and cannot be written.
    Program::select(m_p->readings(), 1, A1);
    Program::key(Qt::Key_V, Qt::ControlModifier);
    QVERIFY2(m_p->readings()->refusal().startsWith(
                 QStringLiteral("Riga 2: il blocco va oltre l'ultima colonna delle letture")),
             qPrintable(m_p->readings()->refusal()));
    QCOMPARE(m_p->stato.letture(), before);
}

void TestReadingsWindow::timeEarlierThanTheRowBeforeRefused_data()
{
    // The cases change the time of row 3 of readingsexamples::workedExample(), which holds 09:00
    // between 08:40 in row 2 and 09:20 in row 4.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // empty: taken
    QTest::addColumn<QString>("stored");
    QTest::newRow("earlier on the same date")
        << "08:10"
        << "Riga 4: l'ora 08:10 è precedente a quella della riga 3 (08:40): se la prova è "
           "passata al giorno dopo, scrivere la data (gg/mm/aaaa hh:mm)."
        << "09:00";
    // 08:50 lies after 08:40 and before 09:20, so neither neighbour is put out of order.
    QTest::newRow("between the rows around it") << "08:50"
                                                << ""
                                                << "08:50";
    QTest::newRow("the next day, with its date") << "13/03/2003 08:10"
                                                 << ""
                                                 << "13/03/2003 08:10";
    // Equal times are taken: the rule is that a time may not be earlier than the one before, not
    // that it must be later.
    QTest::newRow("the same time as the row before") << "08:40"
                                                     << ""
                                                     << "08:40";
}

// One test serves both outcomes. For a refused time the stored column holds the old 09:00, and for
// one that is taken it holds the typed text, which is kept as written, date included.
void TestReadingsWindow::timeEarlierThanTheRowBeforeRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, stored);
    m_p->stato.setLetture(readingsexamples::workedExample());
    const LoadTest before = m_p->stato.letture();
    Program::enter(m_p->readings(), 3, ReadingsModel::TimeColumn, typed);
    QCOMPARE(m_p->readings()->refusal(), refusal);
    if (!refusal.isEmpty()) {
        QCOMPARE(labelText(m_p->window.get(), "LblStato"), refusal);
        QCOMPARE(m_p->stato.letture(), before);
        // Closes the editor that the refusal left open, so that the cell below is read without an
        // edit in progress.
        Program::key(Qt::Key_Escape);
    }
    QCOMPARE(m_p->stato.letture().rows()[3].time, stored);
    QCOMPARE(m_p->cell(3, ReadingsModel::TimeColumn), stored);
}

void TestReadingsWindow::timesAlreadyOutOfOrderStayEditable()
{
    // As an old archive may hold them: the checks say so, and the rest can still be typed.
    LoadTest test = readingsexamples::workedExample();
    QList<ReadingRow> rows = test.rows();
    // 08:30 comes after the 08:40 of row 2. setReadings() takes the list all the same, so order in
    // time is a rule of typing and not of what a LoadTest can hold.
    rows[3].time = QStringLiteral("08:30");
    QVERIFY(test.setReadings(test.gauges(), rows).ok());
    m_p->stato.setLetture(test);
    Program::enter(m_p->readings(), 5, F1, QStringLiteral("2,15"));
    QCOMPARE(m_p->readings()->refusal(), QString());
    QCOMPARE(m_p->stato.letture().rows()[5].readings[0], std::optional<double>(2.15));
    // A new time going back further down is still refused, though an older fault stands.
    const QString before = m_p->stato.letture().rows()[8].time;
    // Row 7 holds 10:20, so 10:00 in row 8 goes back by twenty minutes. The refusal has to name
    // these two rows, Riga 9 and Riga 8, and not the earlier fault at row 3.
    Program::enter(m_p->readings(), 8, ReadingsModel::TimeColumn, QStringLiteral("10:00"));
    QVERIFY2(m_p->readings()->refusal().startsWith(
                 QStringLiteral("Riga 9: l'ora 10:00 è precedente a quella della riga 8 (10:20)")),
             qPrintable(m_p->readings()->refusal()));
    Program::key(Qt::Key_Escape);
    QCOMPARE(m_p->stato.letture().rows()[8].time, before);
    // The time set right is taken.
    Program::enter(m_p->readings(), 3, ReadingsModel::TimeColumn, QStringLiteral("09:00"));
    QCOMPARE(m_p->readings()->refusal(), QString());
    // Goes over all the rows, and so shows that 09:00 at row 3 removed the only fault.
    QVERIFY(LoadTest::checkTimeOrder(m_p->stato.letture().rows()).ok());
}

void TestReadingsWindow::witnessGaugeTyped()
{
    // Row 3 is the empty one after F1, A1 and A2. The name comes first because it makes the gauge;
    // the position is then changed on a gauge that exists.
    Program::enter(m_p->gauges(), 3, GaugesModel::NameColumn, QStringLiteral("T1"));
    Program::enter(m_p->gauges(), 3, GaugesModel::PositionColumn, QStringLiteral("testimone"));
    QCOMPARE(m_p->gauges()->refusal(), QString());
    QCOMPARE(m_p->stato.letture().gauges()[3].position, GaugePosition::Witness);
    QCOMPARE(m_p->gauges()->model()->index(3, GaugesModel::PositionColumn).data().toString(),
             QStringLiteral("testimone"));
    // The new gauge takes the column straight after A2, where the net deflection was until now;
    // that one moves right.
    QCOMPARE(m_p->readingsModel()->headerData(A2 + 1, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("T1\n[mm]"));
    // A witness gauge is not judged: F1 stays the only midspan gauge of the checks.
    QCOMPARE(m_p->window->findChild<ChecksPanel *>()->gaugesTable()->rowCount(), 1);
}

void TestReadingsWindow::checksFollowEveryReading()
{
    // The window is already open on other readings, so the texts below also show that setLetture()
    // alone brings the panel up to date.
    m_p->stato.setLetture(readingsexamples::workedExample());
    QWidget *w = m_p->window.get();
    QCOMPARE(labelText(w, "LblDeterminante"),
             QStringLiteral("Comparatore determinante (freccia massima maggiore): F1; le "
                            "verifiche qui sotto sono le sue."));
    QCOMPARE(labelText(w, "LblResiduo"),
             QStringLiteral("Freccia residua: ρ = f_res / f_max = 0,30 / 2,09 = 14,4 % ≤ 25,0 %: "
                            "verificata"));
    QCOMPARE(labelText(w, "LblElastica"),
             QStringLiteral("Freccia elastica: f_el = f_max − f_res = 2,09 − 0,30 = 1,79 mm ≤ "
                            "f_calc = 2,91 mm: verificata"));
    QCOMPARE(labelText(w, "LblFrecciaCalcolata"),
             QStringLiteral("Freccia calcolata per il carico applicato (438 kg/m²): 2,91 mm"));
    // The theoretical deflection is for the job's total load of 612, the calculated one for the
    // load applied, in proportion: 4,06 · 438 / 612 = 2,91 mm.
    QCOMPARE(labelText(w, "LblFrecciaTeorica"),
             QStringLiteral("Freccia teorica del lavoro (carico totale 612 kg/m²): 4,06 mm"));
    // Step 1 gives tan α = 219 / 1,01 = 216,8 and step 2 gives 438 / 2,09 = 209,6, so I = 1 −
    // 209,6 / 216,8 = 3,3 %. The step in brackets is the one whose slope the others are held
    // against.
    QCOMPARE(labelText(w, "LblLinearita"),
             QStringLiteral("Linearità: I = max (1 − tan α_k / tan α_rif), tan α = P / f = 3,3 % "
                            "(gradino di riferimento 1) ≤ 25,0 %: verificata"));
    // The loading branch through (1,01; 219) and (2,09; 438) has an area of 465,4 below it, and
    // the way back through (1,34; 219) to (0,30; 0) has 360,3. The difference of 105,1 over 465,4
    // is 22,6 %.
    QCOMPARE(labelText(w, "LblIsteresi"),
             QStringLiteral("Isteresi del primo ciclo (non giudicata): 22,6 %"));
    QCOMPARE(labelText(w, "LblEsito"), QStringLiteral("PROVA SUPERATA"));
    QCOMPARE(labelText(w, "LblCause"), QString());
    // The hysteresis line is left out, as it is given for information and not judged, and so is
    // not required to have the colour of a check that passed.
    for (const char *name : {"LblResiduo", "LblElastica", "LblLinearita", "LblEsito"})
        QCOMPARE(labelColour(w, name), ChecksPanel::passedColour());
    QCOMPARE(m_p->cell(6, m_p->readings()->model()->columnCount() - 1), QStringLiteral("2,09"));

    // The residual readings typed larger: f_res 0,66 of 2,09 is 31,6 %.
    QApplication::clipboard()->setText(QStringLiteral("0,70\n0,70\n"));
    // Rows 8 and 9 are the two readings of the residual step. Both are changed together, since one
    // alone would leave the step unsettled and the test incomplete instead of failed.
    Program::select(m_p->readings(), 8, F1);
    Program::key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(labelText(w, "LblResiduo"),
             QStringLiteral("Freccia residua: ρ = f_res / f_max = 0,66 / 2,09 = 31,6 % > 25,0 %: "
                            "NON verificata"));
    QCOMPARE(labelColour(w, "LblResiduo"), ChecksPanel::failedColour());
    // With f_res at 0,66 the elastic deflection falls to 1,43 mm, still below 2,91. Just one check
    // fails, and the outcome must name that one alone.
    QCOMPARE(labelColour(w, "LblElastica"), ChecksPanel::passedColour());
    QCOMPARE(labelText(w, "LblEsito"), QStringLiteral("PROVA NON SUPERATA: F1: rapporto residuo"));
    QCOMPARE(labelColour(w, "LblEsito"), ChecksPanel::failedColour());

    // The last residual reading emptied: one reading does not show the step settled.
    Program::select(m_p->readings(), 9, F1);
    Program::key(Qt::Key_Delete);
    // The outcome goes from failed to incomplete: with readings missing, the program does not give
    // a verdict either way. Only the start is compared, as the reasons follow it.
    QVERIFY2(labelText(w, "LblEsito").startsWith(QStringLiteral("VERIFICA INCOMPLETA: ")),
             qPrintable(labelText(w, "LblEsito")));
    QCOMPARE(labelColour(w, "LblEsito"), ChecksPanel::warningColour());
    QVERIFY2(labelText(w, "LblCause")
                 .startsWith(QStringLiteral("Perché la verifica è "
                                            "incompleta:\n– ")),
             qPrintable(labelText(w, "LblCause")));
    QVERIFY2(labelText(w, "LblCause").contains(QStringLiteral("una sola lettura")),
             qPrintable(labelText(w, "LblCause")));
}

void TestReadingsWindow::unsettledStepsNamedAsSteps_data()
{
    // The columns hold the second reading of steps 1 and 2. The net deflection is F1 less the mean
    // of A1 and A2: at step 2 the first reading gives 2,12 − 0,04 = 2,08 and 2,15 − 0,05 gives
    // 2,10, a movement of 0,02 mm against a tolerance of 0,01.
    QTest::addColumn<QString>("step1");
    QTest::addColumn<QString>("step2");
    QTest::addColumn<QString>("line");
    // Each step read twice, so that each can be judged settled or not.
    QTest::newRow("one step") << "1;carico;200;1,04;0,02;0,02"
                              << "2;carico;400;2,15;0,04;0,06"
                              << "Gradino 2 non stabilizzato (tolleranza 0,01 mm).";
    // Step 1 moves from 1,04 − 0,02 = 1,02 to 1,09 − 0,02 = 1,07 mm, so both steps are beyond the
    // tolerance and the sentence takes its plural form.
    QTest::newRow("two steps") << "1;carico;200;1,09;0,02;0,02"
                               << "2;carico;400;2,15;0,04;0,06"
                               << "Gradini 1, 2 non stabilizzati (tolleranza 0,01 mm).";
    QTest::newRow("none") << "1;carico;200;1,04;0,02;0,02"
                          << "2;carico;400;2,12;0,04;0,04"
                          << "Nessun gradino non stabilizzato (tolleranza 0,01 mm).";
}

void TestReadingsWindow::unsettledStepsNamedAsSteps()
{
    QFETCH(QString, step1);
    QFETCH(QString, step2);
    QFETCH(QString, line);
    // Steps 0, 3 and 4 are read once. They must not be named in the line, since a single reading
    // shows no movement to judge.
    m_p->stato.setLetture(loadtest::make(QStringLiteral("F1:mezzeria A1:appoggio A2:appoggio"),
                                         {QStringLiteral("0;carico;0;0,00;0,00;0,00"),
                                          QStringLiteral("1;carico;200;1,04;0,02;0,02"), step1,
                                          QStringLiteral("2;carico;400;2,12;0,04;0,04"), step2,
                                          QStringLiteral("3;scarico;200;1,35;0,03;0,03"),
                                          QStringLiteral("4;scarico;0;0,25;0,01;0,01")}));
    QCOMPARE(labelText(m_p->window.get(), "LblStabilizzazione"), line);
}

void TestReadingsWindow::everyMidspanGaugeJudged()
{
    m_p->stato.setLetture(readingsexamples::secondGaugeFails());
    QWidget *w = m_p->window.get();
    const ResultsTable *table = m_p->window->findChild<ChecksPanel *>()->gaugesTable();
    QCOMPARE(table->rowCount(), 2);
    // F2: loading (0; 0), (1,68; 219), (3,37; 438), back through (1,95; 219) to (0,18; 0): the
    // cycle's area 78,84 over 739,125 under the loading branch is 10,7 %.
    const QStringList f1 = {"F1 (riferimento)", "2,09", "0,30", "14,4", "1,79", "2,91",
                            "3,3 (1)",          "22,6", "sì",   "sì",   "sì",   "1"};
    const QStringList f2 = {"F2 (determinante)", "3,37", "0,18", "5,3", "3,19", "2,91",
                            "0,3 (1)",           "10,7", "sì",   "NO",  "sì",   "1"};
    // Both lists must have as many entries as the table has columns. A column added to the panel
    // needs a value in each of them, or the index runs past the end.
    for (int c = 0; c < ChecksPanel::GaugeColumnCount; ++c) {
        QCOMPARE(tableCell(table, 0, c), f1[c]);
        QCOMPARE(tableCell(table, 1, c), f2[c]);
    }
    QCOMPARE(tableColour(table, 1, ChecksPanel::ElasticCheckColumn), ChecksPanel::failedColour());
    // The tooltip gives in words what the cell says with NO and a colour.
    QCOMPARE(table->item(1, ChecksPanel::ElasticCheckColumn)->toolTip(),
             QStringLiteral("NON verificata"));
    QCOMPARE(tableColour(table, 1, ChecksPanel::NameColumn), ChecksPanel::failedColour());
    QCOMPARE(tableColour(table, 0, ChecksPanel::ElasticCheckColumn), ChecksPanel::passedColour());
    // Bold marks the governing gauge, not the reference one, so it is on F2 in the second row and
    // not on the first row.
    QVERIFY(table->item(1, ChecksPanel::NameColumn)->font().bold());
    QVERIFY(!table->item(0, ChecksPanel::NameColumn)->font().bold());
    // The lines are the governing gauge's, and the outcome names the gauge and its check.
    QCOMPARE(labelText(w, "LblElastica"),
             QStringLiteral("Freccia elastica: f_el = f_max − f_res = 3,37 − 0,18 = 3,19 mm > "
                            "f_calc = 2,91 mm: NON verificata"));
    QCOMPARE(labelText(w, "LblEsito"), QStringLiteral("PROVA NON SUPERATA: F2: freccia elastica"));
    QCOMPARE(labelColour(w, "LblEsito"), ChecksPanel::failedColour());
}

void TestReadingsWindow::stepsShowHoldAndCalculatedDeflection()
{
    m_p->stato.setLetture(readingsexamples::workedExample());
    StepsTable *steps = m_p->window->stepsTable();
    QCOMPARE(steps->rowCount(), 0); // filled once in sight
    // Has to come before any cell is read, as the table is filled when its tab comes in sight. The
    // readings were set while it was hidden, so this also shows that they are not missed.
    showTab(m_p->window.get(), steps);
    QCOMPARE(steps->rowCount(), 5);
    QCOMPARE(steps->columnCount(), StepsTable::FirstGaugeColumn + 2);
    // The calculated deflection follows the load: at 219 it is 4,06 · 219 / 612 = 1,45 mm on the
    // way up and on the way down. Step 2 runs from 09:20 to 10:00, hence 40 min. Step 3 was read
    // once, so it begins and ends at 10:20 and its hold is left empty.
    const QList<QStringList> expected = {
        {"0", "0", "zero", "12/03/2003 08:00", "08:20", "20 min", "0,00", "0,00", "0,00"},
        {"1", "219", "carico", "08:40", "09:00", "20 min", "1,45", "1,01", "0,93"},
        {"2", "438", "carico · carico massimo", "09:20", "10:00", "40 min", "2,91", "2,09", "1,93"},
        {"3", "219", "scarico", "10:20", "10:20", "", "1,45", "1,34", "1,25"},
        {"4", "0", "scarico · residuo", "10:40", "11:00", "20 min", "0,00", "0,30", "0,29"},
    };
    for (int r = 0; r < expected.size(); ++r)
        for (int c = 0; c < expected[r].size(); ++c)
            QCOMPARE(tableCell(steps, r, c), expected[r][c]);
    // A step that moves beyond the tolerance is marked on its gauge.
    Program::enter(m_p->readings(), 6, F1, QStringLiteral("2,30"));
    QCOMPARE(tableColour(steps, 2, StepsTable::FirstGaugeColumn), ChecksPanel::warningColour());
    QCOMPARE(steps->item(2, StepsTable::FirstGaugeColumn)->toolTip(),
             QStringLiteral("Non stabilizzato: ultime due frecce 2,08 e 2,22 mm."));
    // The minutes have two digits once there are hours: 125 minutes are 2 hours and 5, written 05.
    QCOMPARE(StepsTable::holdText(125.0), QStringLiteral("2 h 05 min"));
}

void TestReadingsWindow::everyCycleShown()
{
    // A second cycle up to the same load after the worked example.
    LoadTest test = readingsexamples::workedExample();
    QList<ReadingRow> rows = test.rows();
    // Each added step is read twice with the same value, so that it counts as settled and the
    // cycle can be judged.
    for (const auto &[step, load, time, f] :
         {std::tuple{5, 438.0, "11:20", 2.20}, std::tuple{5, 438.0, "11:40", 2.20},
          std::tuple{6, 0.0, "12:00", 0.40}, std::tuple{6, 0.0, "12:20", 0.40}}) {
        // A copy of the last row, so whatever is not set below, such as the readings of the other
        // gauges, stays as at the end of the first cycle and only F1 moves.
        ReadingRow row = rows.last();
        row.step = step;
        row.phase = load > 0 ? Phase::Loading : Phase::Unloading;
        row.load = load;
        row.time = QString::fromLatin1(time);
        row.readings[0] = f;
        rows << row;
    }
    QVERIFY(test.setReadings(test.gauges(), rows).ok());
    m_p->stato.setLetture(test);
    CyclesTable *cycles = m_p->window->cyclesTable();
    showTab(m_p->window.get(), cycles);
    // The rows go by cycle first and by gauge within it: rows 0 and 1 are the first cycle and row
    // 2 is F1 in the second.
    QCOMPARE(cycles->rowCount(), 4); // two cycles, two gauges
    QCOMPARE(tableCell(cycles, 0, CyclesTable::CountsColumn), QStringLiteral("primo ciclo"));
    QCOMPARE(tableCell(cycles, 0, CyclesTable::MaxColumn), QStringLiteral("2,09"));
    QCOMPARE(tableCell(cycles, 0, CyclesTable::CheckColumn),
             QStringLiteral("verificata (limite 25,0 %)"));
    QCOMPARE(tableCell(cycles, 2, CyclesTable::CycleColumn), QStringLiteral("2"));
    QCOMPARE(tableCell(cycles, 2, CyclesTable::GaugeColumn), QStringLiteral("F1"));
    QCOMPARE(tableCell(cycles, 2, CyclesTable::CountsColumn), QStringLiteral("sì"));
    // The second cycle starts from the residual deflection of the first, 0,30 mm, and not from
    // zero.
    QCOMPARE(tableCell(cycles, 2, CyclesTable::StartColumn), QStringLiteral("0,30"));
    // f_max,2 = 2,20 - 0,02 (zero) - 0,01 (witness) - 0,01 (supports) = 2,16.
    QCOMPARE(tableCell(cycles, 2, CyclesTable::MaxColumn), QStringLiteral("2,16"));
    QCOMPARE(tableCell(cycles, 2, CyclesTable::ResidualColumn), QStringLiteral("0,36"));
    // What the first cycle left is taken off both terms: (0,36 − 0,30) / (2,16 − 0,30) = 0,06 /
    // 1,86 = 3,2 %. Measured from zero it would be 0,36 / 2,16 = 16,7 %.
    QCOMPARE(tableCell(cycles, 2, CyclesTable::RatioColumn), QStringLiteral("3,2"));
    // Later cycles have a limit of their own, 20 % by default, stricter than the 25 % of the first
    // one.
    QCOMPARE(tableCell(cycles, 2, CyclesTable::CheckColumn),
             QStringLiteral("verificata (limite 20,0 %)"));
}

void TestReadingsWindow::diagramFollowsTheReadings()
{
    // The expected curves come from a fresh analysis of the same state, so this checks that the
    // diagram is up to date and shows what was worked out, not that the calculation is right. A
    // failed QVERIFY in here leaves only the lambda, and the test goes on after the call.
    const auto check = [this] {
        const LoadTestAnalysis expected(m_p->stato.letture(), LoadTestJob::of(m_p->stato.lavoro()));
        const LoadDeflectionData &data = m_p->window->diagram()->data();
        QVERIFY(samePoints(data.loading, points(expected.loadingSeries())));
        QVERIFY(samePoints(data.unloading, points(expected.unloadingSeries())));
        // Must come before the two lines that dereference it, as the analysis has no calculated
        // line when the job gives no deflection.
        QVERIFY(expected.calculatedLine());
        QCOMPARE(data.calculatedDeflection, std::optional(expected.calculatedLine()->p2().x()));
        QCOMPARE(data.maximumLoad, std::optional(expected.calculatedLine()->p2().y()));
    };
    check();
    // Three points for four loading rows: the two readings at load 400 belong to one step and make
    // one point.
    QCOMPARE(m_p->window->diagram()->data().loading.size(), 3);
    QCOMPARE(m_p->window->diagram()->data().maximumLoad, std::optional<double>(400));
    // The calculated line has the slope of f_calc: 3·4·500⁴ / (384·200000·36800) cm at 400.
    QCOMPARE(*m_p->window->diagram()->data().calculatedDeflection,
             12 * std::pow(500.0, 4) / (384 * 200000.0 * 36800) * 10);
    // A second cycle typed in: its points are drawn as a later cycle.
    QApplication::clipboard()->setText(
        QStringLiteral("5\tcarico\t200\t\t\t1,20\t0,02\t0,02\n6\tcarico\t400\t\t\t2,30\t0,04\t"
                       "0,04\n"));
    Program::select(m_p->readings(), 6, ReadingsModel::StepColumn);
    Program::key(Qt::Key_V, Qt::ControlModifier);
    check();
    // The new points go into a curve of their own. The check just before has already shown that
    // the loading series still matches the analysis.
    QCOMPARE(m_p->window->diagram()->data().laterCycles.size(), 1);
    QCOMPARE(m_p->window->diagram()->data().laterCycles[0].last().P, 400.0);
}

void TestReadingsWindow::diagramShowsTheChosenGauge()
{
    m_p->stato.setLetture(readingsexamples::secondGaugeFails());
    // Worked out apart from the window. Its gauges() are in the order of the entries in the combo
    // box, F1 at 0 and F2 at 1.
    const LoadTestAnalysis expected(m_p->stato.letture(), LoadTestJob::of(m_p->stato.lavoro()));
    QComboBox *combo = m_p->window->diagramGauge();
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->currentText(), QStringLiteral("F1 (riferimento)"));
    const LoadDeflectionData &data = m_p->window->diagram()->data();
    QCOMPARE(data.title, QStringLiteral("Comparatore di riferimento F1"));
    QVERIFY(samePoints(data.loading, points(expected.gauges()[0].loadingSeries)));
    // Changing the index from code emits currentIndexChanged() but not activated(), which Qt keeps
    // for the user's own choice. The diagram has to follow the former for this to work.
    combo->setCurrentIndex(1);
    // The data is asked for again after the choice instead of relying on the reference taken for
    // the first gauge.
    QCOMPARE(m_p->window->diagram()->data().title, QStringLiteral("Comparatore F2"));
    QVERIFY(samePoints(m_p->window->diagram()->data().loading,
                       points(expected.gauges()[1].loadingSeries)));
    QVERIFY(samePoints(m_p->window->diagram()->data().unloading,
                       points(expected.gauges()[1].unloadingSeries)));
    // The choice stays while readings are typed, and goes back to the reference with its gauge.
    Program::enter(m_p->readings(), 9, F1, QStringLiteral("0,33"));
    QCOMPARE(combo->currentText(), QStringLiteral("F2"));
    Program::select(m_p->gauges(), 1, GaugesModel::NameColumn);
    // Answers are queued before the call that asks. True stands for the first button, which is
    // Annulla, and false for the second, which goes ahead.
    m_p->dialogs.questionAnswers.enqueue(false);
    m_p->window->removeGauge();
    QCOMPARE(combo->count(), 1);
    QCOMPARE(m_p->window->diagram()->data().title, QStringLiteral("Comparatore di riferimento F1"));
}

void TestReadingsWindow::limitsTypedInPercent_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    // The residual ratio of the example is (0,25 − 0,01) / (2,15 − 0,05) = 0,24 / 2,10 = 11,4 %.
    // It lies between the typed limits of 10 and 12,5 %, so the verdict shows which limit is in
    // force. After a refusal that is still the default of 25 %.
    QTest::addColumn<QString>("residualCheck"); // the check line's end afterwards
    QTest::newRow("residual limit 10 %") << "TxtLimiteResiduo"
                                         << "10"
                                         << ""
                                         << "= 11,4 % > 10,0 %: NON verificata";
    QTest::newRow("residual limit 12,5 %") << "TxtLimiteResiduo"
                                           << "12,5"
                                           << ""
                                           << "= 11,4 % ≤ 12,5 %: verificata";
    QTest::newRow("not a number") << "TxtLimiteResiduo"
                                  << "dieci"
                                  << "«dieci» non è un numero (in %)."
                                  << "= 11,4 % ≤ 25,0 %: verificata";
    QTest::newRow("over 100 %") << "TxtLimiteResiduo"
                                << "150"
                                << "Il limite del rapporto residuo deve essere maggiore di 0 e "
                                   "non oltre il 100 %."
                                << "= 11,4 % ≤ 25,0 %: verificata";
    QTest::newRow("negative tolerance") << "TxtTolleranza"
                                        << "-0,01"
                                        << "La tolleranza di stabilizzazione deve essere un "
                                           "numero da 0 in su (in mm)."
                                        << "= 11,4 % ≤ 25,0 %: verificata";
}

void TestReadingsWindow::limitsTypedInPercent()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, residualCheck);
    auto *edit = m_p->window->findChild<QLineEdit *>(box);
    QVERIFY(edit);
    // The text has to be selected after the focus is set, so that typing replaces what the box
    // holds instead of adding to it.
    edit->setFocus();
    edit->selectAll();
    Program::type(typed);
    Program::key(Qt::Key_Return);
    QCOMPARE(m_p->window->findChild<SettingsPanel *>()->refusal(), refusal);
    QVERIFY2(labelText(m_p->window.get(), "LblResiduo").endsWith(residualCheck),
             qPrintable(labelText(m_p->window.get(), "LblResiduo")));
    const LoadTestSettings &s = m_p->stato.letture().settings();
    if (refusal.isEmpty()) {
        // Typed in percent and stored as a fraction: 12,5 becomes 0.125. The accepted cases are
        // all on the residual limit; one on another box would have to be compared with that box's
        // own setting.
        QCOMPARE(s.residualLimit, readDecimal(typed).value() / 100);
    } else {
        // The whole settings are compared with the defaults, so a refused value cannot have
        // slipped into a different setting either.
        QCOMPARE(s, LoadTestSettings());
        QCOMPARE(edit->text(), typed); // the refused text stays to be corrected
    }
}

void TestReadingsWindow::settingsStoredOrRefused_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // empty: stored
    QTest::addColumn<LoadTestSettings>("stored");
    QTest::addColumn<QString>("outcome");
    // The expected settings differ from these defaults in a single field each, so comparing them
    // whole also shows that typing in one box leaves the other settings as they were.
    const LoadTestSettings none;
    LoadTestSettings lower;
    lower.testLoad = 400;
    LoadTestSettings higher;
    higher.testLoad = 500;
    LoadTestSettings hold;
    // The hold is in hours, as typed, so the half hour below is 0.5. The limit of the later
    // cycles, instead, is typed as 15 and stored as 0.15.
    hold.minimumHold = 1;
    LoadTestSettings shortHold;
    shortHold.minimumHold = 0.5;
    LoadTestSettings later;
    later.laterCycleLimit = 0.15;
    LoadTestSettings span;
    span.temperatureSpan = 1.5;
    const QString passed = QStringLiteral("PROVA SUPERATA");
    QTest::newRow("test load below the one applied") << "TxtCaricoProva"
                                                     << "400"
                                                     << "" << lower << passed;
    // The readings go up to 438 kg/m², which covers a test load of 400 but not one of 500. A load
    // that was not reached makes the test incomplete, not failed.
    QTest::newRow("test load above the one applied")
        << "TxtCaricoProva"
        << "500"
        << "" << higher
        << "VERIFICA INCOMPLETA: carico massimo applicato 438 kg/m² inferiore al carico di prova "
           "500 kg/m²";
    // Zero is refused for a load, which must be greater than 0, whereas the hold and the
    // temperature span take any number from 0 up.
    QTest::newRow("test load 0") << "TxtCaricoProva"
                                 << "0"
                                 << "Il carico di prova deve essere un numero maggiore di 0 (in "
                                    "kg/m²)."
                                 << none << passed;
    QTest::newRow("test load not a number")
        << "TxtCaricoProva"
        << "quattrocento"
        << "«quattrocento» non è un numero (in kg/m²)." << none << passed;
    // The maximum load was held from 09:20 to 10:00, 40 minutes or 0,67 h. That is short of 1 h
    // but enough for the half hour of the next case.
    QTest::newRow("hold of 40 minutes against 1 h")
        << "TxtDurataMinima"
        << "1"
        << "" << hold
        << "VERIFICA INCOMPLETA: tenuta al carico massimo di 0,67 h inferiore alla durata minima "
           "di 1 h";
    QTest::newRow("hold of 40 minutes against half an hour") << "TxtDurataMinima"
                                                             << "0,5"
                                                             << "" << shortHold << passed;
    QTest::newRow("negative hold") << "TxtDurataMinima"
                                   << "-1"
                                   << "La durata minima al carico massimo deve essere un numero "
                                      "da 0 in su (in ore)."
                                   << none << passed;
    // The example has a single cycle, so this limit has nothing to judge and the outcome stays as
    // it was.
    QTest::newRow("later cycles' limit") << "TxtLimiteCicli"
                                         << "15"
                                         << "" << later << passed;
    QTest::newRow("later cycles' limit 0") << "TxtLimiteCicli"
                                           << "0"
                                           << "Il limite del rapporto residuo dei cicli "
                                              "successivi deve essere maggiore di 0 e non oltre "
                                              "il 100 %."
                                           << none << passed;
    QTest::newRow("temperature span") << "TxtEscursioneTemperatura"
                                      << "1,5"
                                      << "" << span << passed;
    QTest::newRow("temperature span negative")
        << "TxtEscursioneTemperatura"
        << "-2"
        << "L'escursione di temperatura ammessa deve essere un numero da 0 in su (in °C)." << none
        << passed;
}

void TestReadingsWindow::settingsStoredOrRefused()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(LoadTestSettings, stored);
    QFETCH(QString, outcome);
    m_p->stato.setLetture(readingsexamples::workedExample());
    auto *edit = m_p->window->findChild<QLineEdit *>(box);
    QVERIFY(edit);
    auto *tabs = m_p->window->findChild<QTabWidget *>(QStringLiteral("SchedeRisultati"));
    // The settings are on the last tab. They have to be in front before the box can be visible and
    // take the focus.
    tabs->setCurrentIndex(tabs->count() - 1);
    QVERIFY(edit->isVisible());
    // What an empty box stands for is shown in it.
    QCOMPARE(
        m_p->window->findChild<QLineEdit *>(QStringLiteral("TxtCaricoProva"))->placeholderText(),
        QStringLiteral("438 (carico di prova del lavoro)"));
    QCOMPARE(m_p->window->findChild<QLineEdit *>(QStringLiteral("TxtFrecciaCalcolata"))
                 ->placeholderText(),
             QStringLiteral("2,91 (per il carico massimo applicato)"));
    edit->setFocus();
    edit->selectAll();
    Program::type(typed);
    Program::key(Qt::Key_Return);
    QCOMPARE(m_p->window->findChild<SettingsPanel *>()->refusal(), refusal);
    // For a refused value the stored column is the defaults, so this line covers both outcomes.
    QCOMPARE(m_p->stato.letture().settings(), stored);
    QCOMPARE(labelText(m_p->window.get(), "LblEsito"), outcome);
    if (!refusal.isEmpty())
        QCOMPARE(edit->text(), typed); // the refused text stays to be corrected
}

void TestReadingsWindow::riportaWritesTheDeflectionsAsTyped_data()
{
    QTest::addColumn<LoadTest>("test");
    QTest::addColumn<QString>("frecciamax");
    QTest::addColumn<QString>("frecciafine");
    QTest::addColumn<QString>("gauge");
    QTest::newRow("worked example, F1 governs") << readingsexamples::workedExample() << "2,09"
                                                << "2,09"
                                                << "F1";
    // F2 governs with 3,37 mm against the 2,09 of F1, so the values come from it and not from the
    // reference gauge.
    QTest::newRow("F2 reads more than the reference gauge and governs")
        << readingsexamples::secondGaugeFails() << "3,37"
        << "3,37"
        << "F2";
    // f_max is the value at the peak step, its last row: a larger hold reading before it is
    // not the maximum.
    QTest::newRow("a larger hold reading before the last row at the peak")
        << loadtest::make(QStringLiteral("F1:mezzeria A1:appoggio A2:appoggio"),
                          {"0;carico;0;0,00;0,00;0,00", "1;carico;300;1,60;0,03;0,03",
                           "1;carico;300;1,66;0,03;0,03", "1;carico;300;1,63;0,03;0,03",
                           "2;scarico;0;0,20;0,01;0,01"})
        << "1,60"
        << "1,60"
        << "F1";
}

void TestReadingsWindow::riportaWritesTheDeflectionsAsTyped()
{
    QFETCH(LoadTest, test);
    QFETCH(QString, frecciamax);
    QFETCH(QString, frecciafine);
    QFETCH(QString, gauge);
    m_p->stato.setLetture(test);
    QTest::mouseClick(m_p->window->findChild<QPushButton *>(QStringLiteral("CmdRiporta")),
                      Qt::LeftButton);
    // Compared with an empty list instead of counted, so that an unexpected dialog shows its text
    // in the failure.
    QCOMPARE(m_p->dialogs.messages, QStringList());
    // The same values as the deflection boxes of the data-entry window store when typed.
    Lavoro typed = m_p->stato.lavoro();
    EntryStore::Texts texts;
    texts[0] = QStringLiteral("4,06");
    texts[2] = frecciamax;
    texts[3] = frecciafine;
    QVERIFY(EntryStore::store(4, texts, typed).ok());
    QCOMPARE(m_p->stato.lavoro().frecciamax, typed.frecciamax);
    QCOMPARE(m_p->stato.lavoro().frecciafine, typed.frecciafine);
    QCOMPARE(labelText(m_p->window.get(), "LblStato"),
             QStringLiteral("Riportate nel lavoro dal comparatore %1: freccia massima di lettura "
                            "%2 mm, freccia di fine carico %3 mm.")
                 .arg(gauge, frecciamax, frecciafine));
    // Job and readings now agree, so the line that reports a difference has nothing to say.
    QCOMPARE(labelText(m_p->window.get(), "LblFrecceLavoro"), QString());
}

void TestReadingsWindow::riportaRefusedWithoutAFirstCycle()
{
    // With only a support gauge there is no midspan deflection, and so no cycle to take a maximum
    // from.
    m_p->stato.setLetture(
        loadtest::make(QStringLiteral("A1:appoggio"), {QStringLiteral("0;carico;0;0,00")}));
    // A value of its own, different from 0, so that a refusal that cleared the field would be
    // noticed.
    m_p->stato.lavoro().frecciamax = 3.5;
    QTest::mouseClick(m_p->window->findChild<QPushButton *>(QStringLiteral("CmdRiporta")),
                      Qt::LeftButton);
    QCOMPARE(m_p->dialogs.messages.size(), 1);
    QVERIFY(m_p->dialogs.messages[0].endsWith(QStringLiteral("nulla è stato riportato.")));
    QCOMPARE(m_p->stato.lavoro().frecciamax, 3.5);
}

void TestReadingsWindow::jobDeflectionsNotThoseOfTheReadings_data()
{
    QTest::addColumn<double>("frecciamax");
    QTest::addColumn<double>("frecciafine");
    QTest::addColumn<QString>("line");
    QTest::newRow("the same") << 2.09 << 2.09 << "";
    QTest::newRow("the job's largest differs")
        << 2.2 << 2.09
        << "La freccia massima del lavoro (2,20 mm) non è quella delle letture (2,09 mm): premere "
           "RIPORTA per portarvi quelle del comparatore F1.";
    // 2.094 is shown as 2,09, the same text as the readings give, and yet it counts as different.
    // The comparison is therefore on the numbers and not on the rounded texts, while the 2.09 of
    // the first case has to count as equal.
    QTest::newRow("both differ, the job's typed with more decimals")
        << 2.094 << 0.0
        << "La freccia massima del lavoro (2,09 mm) non è quella delle letture (2,09 mm); la "
           "freccia di fine carico del lavoro (0,00 mm) non è quella delle letture (2,09 mm): "
           "premere RIPORTA per portarvi quelle del comparatore F1.";
}

void TestReadingsWindow::jobDeflectionsNotThoseOfTheReadings()
{
    QFETCH(double, frecciamax);
    QFETCH(double, frecciafine);
    QFETCH(QString, line);
    // The job is written before setLetture(), as these are plain assignments through a reference
    // and the line is brought up to date with the readings that follow.
    m_p->stato.lavoro().frecciamax = frecciamax;
    m_p->stato.lavoro().frecciafine = frecciafine;
    m_p->stato.setLetture(readingsexamples::workedExample());
    QCOMPARE(labelText(m_p->window.get(), "LblFrecceLavoro"), line);
    // Without a difference the label is hidden, not just empty, so it takes no room in the window.
    QCOMPARE(m_p->window->findChild<QLabel *>(QStringLiteral("LblFrecceLavoro"))->isVisible(),
             !line.isEmpty());
    // RIPORTA brings them in line.
    m_p->window->riporta();
    QCOMPARE(labelText(m_p->window.get(), "LblFrecceLavoro"), QString());
}

void TestReadingsWindow::fillFromTheJob()
{
    m_p->stato.lavoro().carprovamq = 400;
    // Four steps up to 400 make steps of 100: five loads from 0 to 400 and four back down to 0,
    // nine rows in all.
    m_p->dialogs.inputAnswers.enqueue(QStringLiteral("4"));
    m_p->dialogs.questionAnswers.enqueue(false); // the second button: replace the six rows
    QTest::mouseClick(m_p->window->findChild<QPushButton *>(QStringLiteral("CmdRiempi")),
                      Qt::LeftButton);
    QCOMPARE(m_p->dialogs.inputCalls.size(), 1);
    QCOMPARE(m_p->dialogs.inputCalls[0].prompt,
             QStringLiteral("Numero dei gradini di carico fino al carico di prova del lavoro "
                            "(400 kg/m²), da 1 a 50:"));
    QCOMPARE(m_p->dialogs.questions.size(), 1);
    QCOMPARE(m_p->dialogs.questions[0].first, QStringLiteral("Annulla"));
    QCOMPARE(m_p->dialogs.questions[0].second, QStringLiteral("Sostituisci"));
    const QList<ReadingRow> &rows = m_p->stato.letture().rows();
    QCOMPARE(rows.size(), 9);
    QList<double> loads;
    for (const ReadingRow &row : rows)
        loads << row.load;
    QCOMPARE(loads, (QList<double>{0, 100, 200, 300, 400, 300, 200, 100, 0}));
    // Only the rows are replaced. The gauges stay, so the new rows can be filled in at once.
    QCOMPARE(m_p->stato.letture().gauges().size(), 3);
    QCOMPARE(m_p->cell(4, ReadingsModel::LoadColumn), QStringLiteral("400"));

    // Cancelled, or a number of steps out of range: nothing changes.
    const LoadTest before = m_p->stato.letture();
    // An empty answer stands for a cancelled input box. No answer to a question is queued for
    // these two calls, as both have to stop before asking whether to replace the rows.
    m_p->dialogs.inputAnswers.enqueue(QString());
    m_p->window->fillFromJob();
    m_p->dialogs.inputAnswers.enqueue(QStringLiteral("51"));
    m_p->window->fillFromJob();
    // One message for the two calls: 51 is over the limit of 50, while cancelling goes by in
    // silence.
    QCOMPARE(m_p->dialogs.messages,
             QStringList{QStringLiteral("Il numero dei gradini di carico deve essere un intero "
                                        "da 1 a 50.")});
    QCOMPARE(m_p->stato.letture(), before);
}

void TestReadingsWindow::importAndExport()
{
    const QString exported = m_p->dir.filePath(QStringLiteral("esportate.csv"));
    m_p->dialogs.saveAnswers.enqueue(exported);
    QTest::mouseClick(m_p->window->findChild<QPushButton *>(QStringLiteral("CmdEsporta")),
                      Qt::LeftButton);
    QFile file(exported);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compared byte for byte with what LoadTestCsv writes for the readings that init() put in, so
    // the button adds nothing of its own.
    QCOMPARE(file.readAll(), LoadTestCsv::write(loadtest::workedExample()));
    QCOMPARE(m_p->dialogs.saveCalls[0].filter,
             QStringLiteral("File CSV (*.csv)|*.csv|Tutti i file (*.*)|*.*"));

    // Imported back over other readings, after the question: the same readings again, and the
    // settings stay.
    LoadTest other =
        loadtest::make(QStringLiteral("G1:mezzeria"), {QStringLiteral("0;carico;0;0")});
    LoadTestSettings settings;
    // Not the default of 0.25: only so can settings that were kept be told from settings that were
    // reset.
    settings.residualLimit = 0.2;
    other.setSettings(settings);
    m_p->stato.setLetture(other);
    m_p->dialogs.fileAnswers.enqueue(exported);
    m_p->dialogs.questionAnswers.enqueue(false);
    QTest::mouseClick(m_p->window->findChild<QPushButton *>(QStringLiteral("CmdImporta")),
                      Qt::LeftButton);
    QCOMPARE(m_p->stato.letture().gauges(), loadtest::workedExample().gauges());
    QCOMPARE(m_p->stato.letture().rows(), loadtest::workedExample().rows());
    QCOMPARE(m_p->stato.letture().settings().residualLimit, 0.2);
    // Six imported rows and the empty one for a new reading.
    QCOMPARE(m_p->readingsModel()->rowCount(), 7);
}

void TestReadingsWindow::badImportChangesNothing()
{
    const QString path = m_p->dir.filePath(QStringLiteral("rotto.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The heading is row 1 of the file, so the bad load "abc" is in row 3, and carico is its third
    // column.
    file.write("gradino;fase;carico;ora;temperatura;F1\n0;carico;0;;;0,00\n1;carico;abc;;;1,00\n");
    // Closed before the import, so that the text is on disk and not still in the buffer.
    file.close();
    const LoadTest before = m_p->stato.letture();
    m_p->dialogs.fileAnswers.enqueue(path);
    m_p->window->importCsv();
    QCOMPARE(m_p->dialogs.messages.size(), 1);
    QVERIFY2(m_p->dialogs.messages[0].startsWith(QStringLiteral("Riga 3, colonna 3: ")),
             qPrintable(m_p->dialogs.messages[0]));
    // The file is read and refused before anyone is asked about replacing the readings, so the
    // question does not come up for a file that cannot be used.
    QCOMPARE(m_p->dialogs.questions.size(), 0);
    QCOMPARE(m_p->stato.letture(), before);
}

void TestReadingsWindow::removingARowAsksFirst()
{
    Program::select(m_p->readings(), 3, F1);
    m_p->dialogs.questionAnswers.enqueue(true); // Annulla, the default
    m_p->window->removeRow();
    QCOMPARE(m_p->stato.letture().rows().size(), 6);
    QCOMPARE(m_p->dialogs.questions[0].text,
             QStringLiteral("Eliminare la riga 4 (gradino 2, carico 400 kg/m²) con le sue "
                            "letture?"));
    m_p->dialogs.questionAnswers.enqueue(false);
    m_p->window->removeRow();
    QCOMPARE(m_p->stato.letture().rows().size(), 5);
    // The row of load 400 with 2,15 is gone, and the first unloading row, with 1,35, has moved up
    // into its place.
    QCOMPARE(m_p->cell(3, F1), QStringLiteral("1,35"));
    // Step 2 was unsettled because of its second reading, 2,10 after 2,08 mm. With a single
    // reading left it is no longer named.
    QCOMPARE(labelText(m_p->window.get(), "LblStabilizzazione"),
             QStringLiteral("Nessun gradino non stabilizzato (tolleranza 0,01 mm)."));
}

void TestReadingsWindow::insertedRowAndRemovedGauge()
{
    // A hold reading inserted above row 4: same step, phase and load, nothing read yet.
    Program::select(m_p->readings(), 3, F1);
    m_p->window->insertRow();
    const QList<ReadingRow> &rows = m_p->stato.letture().rows();
    QCOMPARE(rows.size(), 7);
    QCOMPARE(rows[3].step, 2);
    QCOMPARE(rows[3].load, 400.0);
    // Three empty values, one for each gauge: the parentheses give the size of the list. Each row
    // has to hold as many readings as there are gauges, even when none was taken.
    QCOMPARE(rows[3].readings, (QList<std::optional<double>>(3)));
    QCOMPARE(rows[4].readings[0], std::optional<double>(2.15));

    // removeGauge() acts on the current row of the gauge table, here A2.
    Program::select(m_p->gauges(), 2, GaugesModel::NameColumn);
    m_p->dialogs.questionAnswers.enqueue(false);
    m_p->window->removeGauge();
    QCOMPARE(m_p->dialogs.questions.last().text,
             QStringLiteral("Togliere il comparatore A2 con tutte le sue letture?"));
    QCOMPARE(m_p->stato.letture().gauges().size(), 2);
    // The readings of the gauge go with it in the rows too, or those of the remaining gauges would
    // no longer match their columns.
    QCOMPARE(m_p->stato.letture().rows()[4].readings.size(), 2);
    QCOMPARE(m_p->readingsModel()->columnCount(), F1 + 3); // F1, A1 and the net deflection
}

void TestReadingsWindow::azzeraClearsTheWindow()
{
    // Clears the shared state with the window open. The window is not told directly and has to
    // follow the state by itself.
    AzzeraLavoro(m_p->stato);
    QCOMPARE(m_p->readingsModel()->rowCount(), 1); // the empty row for a new one
    QCOMPARE(m_p->gauges()->model()->rowCount(), 1);
    QVERIFY(m_p->window->diagram()->data().loading.isEmpty());
    // An empty job gives no deflection to calculate, and the value has to be absent and not 0,
    // which would still be a line to draw.
    QVERIFY(!m_p->window->diagram()->data().calculatedDeflection.has_value());
    QVERIFY(
        labelText(m_p->window.get(), "LblEsito").startsWith(QStringLiteral("VERIFICA INCOMPLETA")));
    // Readings typed afterwards start a job of their own.
    Program::enter(m_p->gauges(), 0, GaugesModel::NameColumn, QStringLiteral("F1"));
    Program::enter(m_p->readings(), 0, F1, QStringLiteral("0,00"));
    QCOMPARE(m_p->stato.letture().rows().size(), 1);
}

void TestReadingsWindow::everyConfirmedValueIsInTheRecoveryFile()
{
    QCOMPARE(m_p->recovery.filePath(), QString()); // nothing changed yet: nothing written
    Program::enter(m_p->readings(), 1, F1, QStringLiteral("1,05"));
    // Kept for the whole test, as the later values have to go into this same file and not into a
    // new one each time.
    const QString path = m_p->recovery.filePath();
    QVERIFY(!path.isEmpty());
    QCOMPARE(LoadTestJournal::read(path).test, m_p->stato.letture());
    Program::select(m_p->readings(), 6, ReadingsModel::StepColumn);
    // Two empty texts pass over time and temperature. The file is read back after each Tab, so a
    // row that is only partly typed has to be in it as well, and not just finished rows.
    for (const char *value : {"5", "carico", "100", "", "", "0,60"}) {
        Program::type(QString::fromUtf8(value));
        Program::key(Qt::Key_Tab);
        QCOMPARE(LoadTestJournal::read(path).test, m_p->stato.letture());
    }
    auto *limit = m_p->window->findChild<QLineEdit *>(QStringLiteral("TxtLimiteResiduo"));
    limit->setFocus();
    limit->selectAll();
    Program::type(QStringLiteral("20"));
    Program::key(Qt::Key_Return);
    // The settings are part of what is saved: 20 % is in the state as 0.2 and has to be in the
    // file at once, like a reading.
    QCOMPARE(m_p->stato.letture().settings().residualLimit, 0.2);
    QCOMPARE(LoadTestJournal::read(path).test, m_p->stato.letture());
    QCOMPARE(m_p->recovery.filePath(), path);
}

// Widgets and the clipboard need a QApplication, which this main() creates. The include after it
// is needed because the class with Q_OBJECT is declared in a .cpp, so its generated code has to be
// compiled here.
QTEST_MAIN(TestReadingsWindow)
#include "tst_readingswindow.moc"
