/*
 * Drives the job-data entry window from outside, with simulated keys and clicks, and checks what
 * it shows, what it stores in the Lavoro record and when it refuses. Each test builds its own
 * Program, opens the window in a mode, types into numbered boxes, presses CmdFine and compares the
 * record, the done flags and the texts. Modes 1 to 4 are geometry, loads, personal data and
 * reading; they share one StatoLavoro, so a loads test that needs computed figures stores a
 * geometry first. Expected texts rely on the default locale, Italian unless a row sets another.
 * The last test runs the four windows in sequence from the main window.
 */
#include "Controls.h"
#include "RowLocale.h"
#include "ScriptedDialogs.h"
#include "app/MainWindow.h"
#include "core/Blanks.h"
#include "core/StatoLavoro.h"
#include "core/numeri.h"
#include "entry/ProvastaAnagr.h"
#include "ui/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Seventeen significant digits tell any two different doubles apart, so comparing these texts is
// an exact comparison, while QCOMPARE on doubles allows a small relative difference. A value with
// a short binary form can be checked against a literal, as 12.5 gives "12.5"; for 4.53 or 4.06 the
// expected number must go through exact() too.
QByteArray exact(double value)
{
    return QByteArray::number(value, 'g', 17);
}

// One row of a table under one locale: what a user types is stored alike under each of them.
QTestData &row(const QByteArray &locale, const char *name)
{
    // The locale is streamed here as the first value, so a data function that uses this helper
    // must declare its "locale" column first and the caller streams the remaining columns. The row
    // name goes in as an argument, not as the format, so a percent sign in it does no harm.
    return QTest::addRow("%s %s", locale.constData(), name) << locale;
}

// A decimal as a user types it under the current regional settings: "4,53" or "4.53".
QString regional(const char *whole, const char *fraction)
{
    // The default locale is read at the moment of the call, so this belongs in a test body after
    // ROW_LOCALE; in a data function the rows would get the separator in force while the table is
    // built.
    return QLatin1String(whole) + QLocale().decimalPoint() + QLatin1String(fraction);
}

// One program: the job state, scripted dialogs and the main window the entry window sits by.
struct Program
{
    // The order of these members matters: main is constructed from stato and dialogs, so both must
    // be declared before it. Members are destroyed in reverse, so main goes first while the other
    // two still exist.
    StatoLavoro stato;
    ScriptedDialogs dialogs;
    MainWindow main{stato, dialogs};

    // Returns a window that is already shown and owned by the caller. Declare the result after the
    // Program, as the tests do, so that it is destroyed first, while the state, the dialogs and
    // the main window are still alive.
    std::unique_ptr<ProvastaAnagr> open(int mode)
    {
        // The constructor takes no mode, so the mode has to be in the state before the window is
        // built.
        stato.setModoInput(mode);
        auto window = std::make_unique<ProvastaAnagr>(stato, dialogs, &main);
        // show() returns at once even for a modal window, which lets the test go on typing; exec()
        // would block here until the window closed.
        window->show();
        return window;
    }

    // A job whose geometry has been stored from the defaults with a span of 500.
    void storeWorkedGeometry(qint16 luce = 500, double distpar = 0);
};

// Boxes are found by object name with the row number in brackets, so row 3 is "Text1(3)". The same
// number is used for the label of that row.
QLineEdit *box(QWidget *window, int n)
{
    return control<QLineEdit>(window, QStringLiteral("Text1(%1)").arg(n));
}
// Number 14 is the caption of the description, which has no numbered box. In mode 4 label 4 has no
// box either: it is the verdict line.
QLabel *label(QWidget *window, int n)
{
    return control<QLabel>(window, QStringLiteral("Label1(%1)").arg(n));
}
QString boxText(QWidget *window, int n)
{
    return box(window, n)->text();
}

// What a user does: select what the box holds and type over it.
void type(QWidget *window, int n, const QString &text)
{
    // Real key events are sent instead of calling setText(), so the edit goes through the same
    // signals, length limits and selection handling as a user's typing.
    QLineEdit *edit = box(window, n);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // keyClicks() with an empty string sends no key, so the selected old text would stay; Delete
    // is what empties the box.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

void press(QWidget *window, const QString &button)
{
    QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
}

// Needs a state that AzzeraLavoro has reset: the span box then starts empty and is typed here,
// while the other boxes keep their default texts. A distpar of 0 leaves box 12 as it is. Otherwise
// it is typed with a point, such as "12.5", which the window reads alike under either decimal
// separator. The mode stays at 1 afterwards until the next open().
void Program::storeWorkedGeometry(qint16 luce, double distpar)
{
    auto window = open(1);
    type(window.get(), 0, QString::number(luce));
    if (distpar != 0)
        type(window.get(), 12, QString::number(distpar));
    press(window.get(), QStringLiteral("CmdFine"));
    // A window that is still visible after FINE has refused its data. qFatal() ends the run here,
    // since a failed QVERIFY would return from this helper only and the test would go on without a
    // geometry.
    if (window->isVisible())
        qFatal("geometry not stored: %s", qPrintable(dialogs.messages.join(QLatin1Char('|'))));
}

QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

// Returns the row numbers, not the names, of the controls that are shown, for example "0", "1",
// "2", "3", "5" for the boxes of the reading. Each name from 0 to count - 1 is looked up,
// including those the mode hides.
QStringList visibleNames(QWidget *window, const QString &prefix, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i) {
        const QString name = prefix + QStringLiteral("(%1)").arg(i);
        // isVisibleTo() asks whether the control would show if the window did, so the answer
        // depends on the control's own hiding and not on the window being on screen.
        if (control(window, name)->isVisibleTo(window))
            out << QString::number(i);
    }
    return out;
}

// Twips are converted to whole pixels; a position is right when it is within one pixel.
void compareTwips(double actual, double expected, const char *what)
{
    // The comparison is strict, so a difference of exactly one pixel (15 twips at 96 dpi) still
    // passes. QFAIL marks the test as failed but returns from this helper only, so a caller goes
    // on and can report left, top and width in one run.
    if (std::abs(actual - expected) > Twips::perPixel())
        QFAIL(qPrintable(QStringLiteral("%1: %2 twips, expected %3")
                             .arg(QLatin1String(what))
                             .arg(actual)
                             .arg(expected)));
}

} // namespace

// Qt Test runs the private slots in the order of declaration and calls a slot once per row of the
// function with the same name plus "_data". No job data passes from one test to the next, as each
// builds its own Program; the default locale is the state they have in common.
class TestProvastaAnagr : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests. Expected texts such as "4,06" need the decimal comma, so a run
    // on a machine with other settings would fail without this line.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    void modeShowsItsRows_data();
    void modeShowsItsRows();
    void captionsAreExact_data();
    void captionsAreExact();
    void windowIsPlacedFromMainWindow();
    void rowsAreLaidOutByMode_data();
    void rowsAreLaidOutByMode();
    void elaborazioneStandsBetweenRowsFourAndFive_data();
    void elaborazioneStandsBetweenRowsFourAndFive();
    void verdictLineLooks();

    void geometryShowsDefaultsAfterReset();
    void geometryReopensInSignColumnOrPlainForm_data();
    void geometryReopensInSignColumnOrPlainForm();
    void loadsDefaultsAreWrittenOnOpening();
    void loadsShowStoredValuesWithoutDoneFlag();
    void personalDataShowsFieldWidths();
    void readingNeverEnteredRunsVerdictAtOnce();

    void geometryStoresEachBox_data();
    void geometryStoresEachBox();
    void geometryRealsRoundTrip_data();
    void geometryRealsRoundTrip();
    void boxThatDoesNotFitRefusesWholeWindow_data();
    void boxThatDoesNotFitRefusesWholeWindow();
    void refusedSectionStoresNothing();
    void loadsStoreAndDoneFlag_data();
    void loadsStoreAndDoneFlag();
    void personalDataOwnerAndMarker_data();
    void personalDataOwnerAndMarker();
    void typingIntoBlankFieldKeepsWhatIsTyped();
    void readingStoresAfterVerdict_data();
    void readingStoresAfterVerdict();
    void readingWithUnreadableTheoreticalDeflection_data();
    void readingWithUnreadableTheoreticalDeflection();
    void readingRefusesThousandsPointInTheoreticalDeflection();
    void elaborationFillsResults_data();
    void elaborationFillsResults();
    void closeBoxAndEscapeStoreNothing();
    void noticeTellsWhatIsStored_data();
    void noticeTellsWhatIsStored();
    void noticeLastsAsLongAsTheText();
    void theoreticalDeflectionNotReadIsTold_data();
    void theoreticalDeflectionNotReadIsTold();
    void verdictFollowsTheBoxes_data();
    void verdictFollowsTheBoxes();
    void enterInTheLastBoxPressesFine_data();
    void enterInTheLastBoxPressesFine();

    void wholeJobThroughTheMainWindow();
};

void TestProvastaAnagr::modeShowsItsRows_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("labels");
    QTest::addColumn<QString>("boxes");
    QTest::addColumn<bool>("lines");
    QTest::addColumn<bool>("elab");
    QTest::addColumn<bool>("description");
    // Fourteen rows, 0 to 13. Geometry, personal data and the window without a mode show them in
    // full; loads and reading hide the tail.
    const QString all = QStringLiteral("0 1 2 3 4 5 6 7 8 9 10 11 12 13");
    QTest::newRow("geometry") << 1 << " INTRODUZIONE  DEI   DATI   GEOMETRICI" << all << all
                              << false << false << false;
    QTest::newRow("loads") << 2 << " CARICHI  PER LA   PROVA"
                           << "0 1 2 3 4 5 6 7 8"
                           << "0 1 2 3 4 5 6 7 8" << false << true << false;
    QTest::newRow("personal data")
        << 3 << "DATI    ANAGRAFICI" << all << all << true << false << true;
    // Label 4 is listed and box 4 is not, because that row is the verdict line.
    QTest::newRow("reading") << 4 << " LETTURA  E  VERIFICA"
                             << "0 1 2 3 4 5"
                             << "0 1 2 3 5" << false << false << false;
    // Mode 0 takes the title and the rows of the personal data but neither the lines nor the
    // description, so the title alone does not tell the two modes apart.
    QTest::newRow("no mode") << 0 << "DATI    ANAGRAFICI" << all << all << false << false << false;
}

void TestProvastaAnagr::modeShowsItsRows()
{
    QFETCH(int, mode);
    Program program;
    AzzeraLavoro(program.stato);
    auto w = program.open(mode);
    QFETCH(QString, title);
    QCOMPARE(w->windowTitle(), title);
    QTEST(visibleNames(w.get(), QStringLiteral("Label1"), 14).join(QLatin1Char(' ')), "labels");
    QTEST(visibleNames(w.get(), QStringLiteral("Text1"), 14).join(QLatin1Char(' ')), "boxes");
    // The four lines share one expected value, so they must be shown or hidden together.
    for (int k = 1; k <= 4; ++k)
        QTEST(control(w.get(), QStringLiteral("Line%1").arg(k))->isVisible(), "lines");
    QTEST(control(w.get(), QStringLiteral("cmdelab"))->isVisible(), "elab");
    QTEST(control<QPlainTextEdit>(w.get(), QStringLiteral("txtdes"))->isVisible(), "description");
    // The caption of the description is checked against the same column as the description, since
    // one without the other would be wrong.
    QTEST(label(w.get(), 14)->isVisible(), "description");
    QVERIFY(control<QTextEdit>(w.get(), QStringLiteral("rtb1"))->isHidden());
    QCOMPARE(control<QPushButton>(w.get(), QStringLiteral("CmdFine"))->text(),
             QStringLiteral("FINE"));
    QCOMPARE(control<QPushButton>(w.get(), QStringLiteral("cmdelab"))->text(),
             QStringLiteral("elaborazione"));
    QVERIFY(w->isModal());
    QCOMPARE(w->palette().color(QPalette::Window), QColor(255, 224, 192));
    // The label must have the window's background colour as well, or the captions would stand out
    // as patches.
    QCOMPARE(label(w.get(), 3)->palette().color(QPalette::Window), QColor(255, 224, 192));
}

// Rows are named "mode/row". The blanks and underscores are part of the expected text: the
// captions are compared character by character, so a lost double blank or a shifted "<" fails.
void TestProvastaAnagr::captionsAreExact_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("caption");
    QTest::newRow("1/0") << 1 << 0 << "Luce del solaio_______________<cm.>_L=";
    QTest::newRow("1/4 blank before <") << 1 << 4 << "Spessore della caldana________ <cm.>_s=";
    QTest::newRow("1/7 accent") << 1 << 7 << "Modulo di elasticità________<Kg/cm.>_E=";
    QTest::newRow("1/11 double blanks")
        << 1 << 11 << "Tipo di solaio  Jy/Jx  (monolitico)________=";
    QTest::newRow("1/13") << 1 << 13 << "Solaio  Terminale/Intermedio T/I________=";
    QTest::newRow("2/1 blank before =") << 2 << 1 << "Carico Permanente (int,mass,pav)Kg.>____ =";
    QTest::newRow("2/6") << 2 << 6 << "Carico per tutta le fascia________  <Kg.>__=";
    QTest::newRow("2/8") << 2 << 8 << "Numero di elementi Totale_______  < N.>__=";
    QTest::newRow("3/2 owner's town") << 3 << 2 << "Comune di  :";
    QTest::newRow("3/5 building's town") << 3 << 5 << "Comune di  :";
    QTest::newRow("3/8") << 3 << 8 << "Concess. Ed.  N.:";
    QTest::newRow("3/12") << 3 << 12 << "IMPRESA    :";
    QTest::newRow("3/description") << 3 << 14 << "DESCR.DELL'OPERA";
    QTest::newRow("4/0") << 4 << 0 << "Freccia teorica _______________<mm.>=";
    QTest::newRow("4/5") << 4 << 5 << "DATA del CERTIFICATO DI COLLAUDO=";
}

void TestProvastaAnagr::captionsAreExact()
{
    QFETCH(int, mode);
    QFETCH(int, row);
    Program program;
    // The job is left without a reset here, so the captions must be right before any data exists.
    auto w = program.open(mode);
    QTEST(label(w.get(), row)->text(), "caption");
}

void TestProvastaAnagr::windowIsPlacedFromMainWindow()
{
    Program program;
    // Worked in pixels, the entry window should stand at left 100 + 0.525 * 600 = 415 and top 2.45
    // * 40 = 98, with width 0.45 * 600 = 270 and height 0.8 * 400 = 320. The top depends on the
    // main window's top alone, not on its height.
    program.main.setGeometry(100, 40, 600, 400);
    auto w = program.open(1);
    const QRectF main = Twips::geometry(&program.main);
    const QRectF own = Twips::geometry(w.get());
    compareTwips(own.left(), main.left() + 0.525 * main.width(), "left");
    compareTwips(own.top(), 2.45 * main.top(), "top");
    compareTwips(own.width(), 0.45 * main.width(), "width");
    compareTwips(own.height(), 0.8 * main.height(), "height");
}

void TestProvastaAnagr::rowsAreLaidOutByMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    // Expected left, top, width in twips as fractions: value = a + b * W + c * H.
    QTest::addColumn<QList<double>>("left");
    QTest::addColumn<QList<double>>("top");
    QTest::addColumn<QList<double>>("width");
    using F = QList<double>;
    QTest::newRow("1 FINE") << 1 << "CmdFine" << F{100, 0, 0} << F{0, 0, 0.85} << F{1215, 0, 0};
    QTest::newRow("1 row 3 label")
        << 1 << "Label1(3)" << F{100, 0, 0} << F{0, 0, 0.05 + 3 * 0.055} << F{4000, 0, 0};
    QTest::newRow("1 row 3 box") << 1 << "Text1(3)" << F{0, 0.78, 0} << F{-30, 0, 0.05 + 3 * 0.055}
                                 << F{0, 0.2, 0};
    QTest::newRow("2 elaborazione")
        << 2 << "cmdelab" << F{100, 0, 0} << F{0, 0, 0.42} << F{1215, 0, 0};
    // Without the extra spaces row n of the loads stands at 100 + (n + 1) * 0.05 H: 0.2 H for row
    // 3, 0.25 H for row 4, 0.3 H for row 5 and 0.45 H for row 8.
    QTest::newRow("2 row 3 label")
        << 2 << "Label1(3)" << F{100, 0, 0} << F{100, 0, 0.2} << F{4000, 0, 0};
    // The box stands 20 twips above its label: the label of row 4 is at 100 + 500 = 600, the box
    // at 580, both plus 0.25 H.
    QTest::newRow("2 row 4 box") << 2 << "Text1(4)" << F{0, 0.8, 0} << F{580, 0, 0.25}
                                 << F{0, 0.15, 0};
    // The extra spaces add up: row 4 stands 500 lower, rows 5 on 500 + 1300 lower.
    QTest::newRow("2 row 5 label")
        << 2 << "Label1(5)" << F{100, 0, 0} << F{1900, 0, 0.3} << F{4000, 0, 0};
    QTest::newRow("2 row 8 label")
        << 2 << "Label1(8)" << F{100, 0, 0} << F{1900, 0, 0.45} << F{4000, 0, 0};
    // The personal data rows are 0.05 H apart, so the description at 0.71 H takes the place of a
    // row 14, right after row 13 at 0.66 H.
    QTest::newRow("3 row 13 box") << 3 << "Text1(13)" << F{0, 0.4, 0} << F{-20, 0, 0.66}
                                  << F{0, 0.45, 0};
    QTest::newRow("3 description label")
        << 3 << "Label1(14)" << F{200, 0, 0} << F{0, 0, 0.71} << F{2000, 0, 0};
    QTest::newRow("3 description")
        << 3 << "txtdes" << F{0, 0.4, 0} << F{-20, 0, 0.71} << F{0, 0.45, 0};
    QTest::newRow("3 Line2") << 3 << "Line2" << F{72.5, 0, 0} << F{1120, 0, 0} << F{15, 0, 0};
    // In the reading the vertical positions grow with the width W, not with the height: row n
    // starts from 100 + (n + 1) * 0.1 W, which gives 0.4 W for row 3.
    QTest::newRow("4 row 3 label")
        << 4 << "Label1(3)" << F{100, 0, 0} << F{100, 0.4, 0} << F{0, 0.8, 0};
    QTest::newRow("4 verdict line")
        << 4 << "Label1(4)" << F{100, 0, 0} << F{100, 0.6, 0} << F{6000, 0, 0};
    // Row 4 0.1 W lower, rows 5 on 0.1 W + 0.2 W lower.
    QTest::newRow("4 row 5 label")
        << 4 << "Label1(5)" << F{100, 0, 0} << F{100, 0.9, 0} << F{0, 0.8, 0};
    QTest::newRow("4 row 5 box") << 4 << "Text1(5)" << F{0, 0.75, 0} << F{80, 0.9, 0}
                                 << F{0, 0.21, 0};
}

void TestProvastaAnagr::rowsAreLaidOutByMode()
{
    QFETCH(int, mode);
    QFETCH(QString, name);
    Program program;
    auto w = program.open(mode);
    // The fractions are applied to the size the window really has, so the rounding of the window
    // itself to whole pixels does not add to the error of its controls.
    const QRectF own = Twips::geometry(w.get());
    const double W = own.width();
    const double H = own.height();
    // With a height of 4800 twips, {1900, 0, 0.3} gives 1900 + 0.3 * 4800 = 3340 twips.
    auto at = [W, H](const QList<double> &f) { return f[0] + f[1] * W + f[2] * H; };
    const QRectF g = Twips::geometry(control(w.get(), name));
    QFETCH(QList<double>, left);
    compareTwips(g.left(), at(left), "left");
    QFETCH(QList<double>, top);
    compareTwips(g.top(), at(top), "top");
    QFETCH(QList<double>, width);
    compareTwips(g.width(), at(width), "width");
}

void TestProvastaAnagr::elaborazioneStandsBetweenRowsFourAndFive_data()
{
    // The main window takes 0.8 of the screen, the entry window 0.8 of the main window.
    QTest::addColumn<int>("screenHeight");
    // Both ends of the range count. The button stands at 0.42 H, row 4 at 600 + 0.25 H and row 5
    // at 1900 + 0.3 H. The gap below row 4 grows with H and is tightest on the low screen, while
    // the gap above row 5 shrinks by 0.12 H and is tightest on the high one.
    for (int height : {600, 768, 1024, 1080, 1200})
        QTest::addRow("screen %d pixels high", height) << height;
}

void TestProvastaAnagr::elaborazioneStandsBetweenRowsFourAndFive()
{
    QFETCH(int, screenHeight);
    Program program;
    // A screen of 4:3 is assumed and the integer arithmetic runs from left to right: 600 gives a
    // width of 800 * 8 / 10 = 640 and a height of 480.
    program.main.setGeometry(0, 0, screenHeight * 4 / 3 * 8 / 10, screenHeight * 8 / 10);
    auto w = program.open(2);
    // Rounding down twice has to agree with rounding down once. For 768 the main window is 614
    // high, 0.8 of that is 491.2, and 768 * 64 / 100 is 491 too.
    QCOMPARE(w->height(), screenHeight * 64 / 100);
    const QRect button = control(w.get(), QStringLiteral("cmdelab"))->geometry();
    // QRect::bottom() is the last pixel row inside the rectangle, so these strict comparisons let
    // two controls touch but not overlap.
    QVERIFY(button.top() > box(w.get(), 4)->geometry().bottom());
    QVERIFY(button.top() > label(w.get(), 4)->geometry().bottom());
    QVERIFY2(button.bottom() < label(w.get(), 5)->geometry().top(),
             "elaborazione covers the caption of row 5");
}

void TestProvastaAnagr::verdictLineLooks()
{
    Program program;
    // Both deflections are set before opening, so the window can work out the verdict as it opens:
    // 3.9 read against 4.06 in theory passes, hence the green text below.
    program.stato.lavoro().frecciateor = 4.06;
    program.stato.lavoro().frecciamax = 3.9;
    auto w = program.open(4);
    QLabel *verdict = label(w.get(), 4);
    const double W = Twips::geometry(w.get()).width();
    compareTwips(Twips::geometry(verdict).height(), 400, "height");
    QVERIFY(verdict->font().bold());
    // The point size follows the width in twips: a window 4050 twips wide gives 0.004 * 4050 =
    // 16.2 points.
    QCOMPARE(verdict->font().pointSizeF(), 0.004 * W);
    QCOMPARE(verdict->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    // Row 3 is the control sample: the bold face must stay on the verdict line and not spread to
    // the ordinary captions.
    QCOMPARE(label(w.get(), 3)->font().bold(), false);
}

void TestProvastaAnagr::geometryShowsDefaultsAfterReset()
{
    Program program;
    AzzeraLavoro(program.stato);
    auto w = program.open(1);
    // The span (box 0) and the wall distance (box 12) start empty, so a fresh geometry needs a
    // span to be typed. The default "0.5" has a point even under Italian settings, because it is a
    // fixed text and not a formatted number.
    const QStringList expected = {"",       "50", "100", "24", "4",   "8", "S",
                                  "200000", "14", "150", "50", "0.5", "",  "T"};
    for (int n = 0; n < 14; ++n)
        QCOMPARE(boxText(w.get(), n), expected[n]);
    QCOMPARE(program.stato.lavoro().inter, qint16(0)); // defaults are texts only
}

void TestProvastaAnagr::geometryReopensInSignColumnOrPlainForm_data()
{
    QTest::addColumn<double>("distpar");
    QTest::addColumn<QString>("span");
    QTest::addColumn<QString>("slabType");
    QTest::addColumn<QString>("restraint");
    QTest::addColumn<QString>("wall");
    // In the sign column form a number starts with a blank where a minus would stand, uses a point
    // and drops the zero before it: 400 gives " 400" and 0.5 gives " .5". In the plain form the
    // same 0.5 is "0,5" with the regional comma. A stored wall distance of 0 selects the first
    // form, another value the second.
    QTest::newRow("distpar 0: sign column") << 0.0 << " 400"
                                            << " .5"
                                            << "S"
                                            << " 0";
    QTest::newRow("distpar set: plain") << 12.5 << "400"
                                        << "0,5"
                                        << "S"
                                        << "12,5";
}

void TestProvastaAnagr::geometryReopensInSignColumnOrPlainForm()
{
    Program program;
    AzzeraLavoro(program.stato);
    QFETCH(double, distpar);
    // The window that stored these values is destroyed inside the helper, so what the second
    // window shows can come from the state alone.
    program.storeWorkedGeometry(400, distpar);
    QVERIFY(program.stato.fatto(StatoLavoro::Geometria));
    auto w = program.open(1);
    QTEST(boxText(w.get(), 0), "span");
    QTEST(boxText(w.get(), 11), "slabType");
    QTEST(boxText(w.get(), 6), "restraint");
    QTEST(boxText(w.get(), 12), "wall");
}

void TestProvastaAnagr::loadsDefaultsAreWrittenOnOpening()
{
    Program program;
    AzzeraLavoro(program.stato);
    program.storeWorkedGeometry();
    // Copied before the loads window opens, because opening it already writes to the record.
    const Lavoro before = program.stato.lavoro();
    auto w = program.open(2);
    // The weight " 292" is in the sign column form because it comes from the stored geometry; the
    // next four texts are defaults, and the results stay empty until they are worked out.
    const QStringList expected = {" 292", "120", "0", "C", "30", "", "", "", ""};
    for (int n = 0; n < 9; ++n)
        QCOMPARE(boxText(w.get(), n), expected[n]);
    w->close();
    // The window was closed without FINE, so what differs now was written on opening. This is a
    // copy, so the two known changes can be undone below and the whole record compared, which
    // catches a stray write to another field as well.
    Lavoro after = program.stato.lavoro();
    QCOMPARE(after.pperm1, qint16(120));
    QCOMPARE(after.pesomatcar, qint16(30));
    after.pperm1 = before.pperm1;
    after.pesomatcar = before.pesomatcar;
    QVERIFY(after == before); // nothing else was stored
    QVERIFY(!program.stato.fatto(StatoLavoro::Carichi));
}

void TestProvastaAnagr::loadsShowStoredValuesWithoutDoneFlag()
{
    Program program;
    AzzeraLavoro(program.stato);
    // A reference to the live record, not a copy, so the last check would see a default written
    // over the 80 on opening.
    Lavoro &l = program.stato.lavoro();
    l.pp = 270;
    l.pperm1 = 80;
    l.avanz = QStringLiteral("R");
    l.pesomatcar = 25;
    l.carprovamq = 771;
    l.carprovafascia = 3237;
    l.nummatmq = 31;
    l.nummatot = 130;
    auto w = program.open(2);
    // The " 0" in box 2 tells which way the window went: the stored number has the sign column,
    // while the default would be a plain "0".
    const QStringList expected = {" 270", " 80", " 0", "R", " 25", " 771", " 3237", " 31", " 130"};
    for (int n = 0; n < 9; ++n)
        QCOMPARE(boxText(w.get(), n), expected[n]);
    QCOMPARE(l.pperm1, qint16(80)); // no defaults written
}

void TestProvastaAnagr::personalDataShowsFieldWidths()
{
    // Before a reset the fixed-width fields are still empty, so the boxes show nothing. After
    // AzzeraLavoro they hold their full width in blanks, which the second half of the test checks.
    Program fresh;
    auto first = fresh.open(3);
    for (int n = 0; n < 14; ++n)
        QCOMPARE(boxText(first.get(), n), QString());

    Program program;
    AzzeraLavoro(program.stato);
    auto w = program.open(3);
    // Rows 6 to 8 are fields of 10 characters, the others of 25. The description is shown trimmed,
    // so its box is empty in both cases.
    for (int n = 0; n < 14; ++n)
        QCOMPARE(boxText(w.get(), n), blanks(n >= 6 && n <= 8 ? 10 : 25));
    QCOMPARE(control<QPlainTextEdit>(w.get(), QStringLiteral("txtdes"))->toPlainText(), QString());
}

void TestProvastaAnagr::readingNeverEnteredRunsVerdictAtOnce()
{
    Program program;
    AzzeraLavoro(program.stato);
    // Set after the reset so that it survives it. The read deflection stays 0, which marks the
    // reading as not entered.
    program.stato.lavoro().frecciateor = 4.06;
    auto w = program.open(4);
    QCOMPARE(boxText(w.get(), 0), QStringLiteral("4,06"));
    QCOMPARE(boxText(w.get(), 1), blanks(10));
    QCOMPARE(boxText(w.get(), 2), QStringLiteral("0"));
    QCOMPARE(boxText(w.get(), 3), QStringLiteral("0"));
    QCOMPARE(boxText(w.get(), 5), blanks(10));
    // Nothing read yet: never shown as passed; the done box is checked as the verdict says.
    QCOMPARE(label(w.get(), 4)->text(), QStringLiteral("LETTURA MANCANTE"));
    QVERIFY(program.stato.fatto(StatoLavoro::Lettura));
    // The main window's box has to follow the flag at once, although FINE has not been pressed.
    // Its index 3 is the reading.
    QCOMPARE(program.main.findChild<QCheckBox *>(QStringLiteral("Check1(3)"))->isChecked(), true);

    Program fresh; // before any reset the date boxes are empty
    auto first = fresh.open(4);
    QCOMPARE(boxText(first.get(), 1), QString());
    QCOMPARE(label(first.get(), 4)->text(), QStringLiteral("LETTURA MANCANTE"));
    QVERIFY(fresh.stato.fatto(StatoLavoro::Lettura));
}

void TestProvastaAnagr::geometryStoresEachBox_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QByteArray>("stored");
    // Each case is repeated under every locale of RowLocale::all(), because what is stored must
    // not depend on the regional settings.
    for (const QByteArray &l : RowLocale::all()) {
        row(l, "restraint trimmed, case kept") << 6 << " s"
                                               << "vinc" << QByteArray("s");
        // A no-break space is not an ordinary blank and must survive the trimming;
        // QString::trimmed() would remove it. The field holds one character, so the no-break space
        // is kept and the S is lost.
        row(l, "restraint: only blanks trimmed")
            << 6 << QStringLiteral("\u00a0S") << "vinc" << QStringLiteral("\u00a0").toUtf8();
        // An empty text still fills the field of one character, which then holds a blank and not
        // an empty string.
        row(l, "restraint empty") << 6 << ""
                                  << "vinc" << QByteArray(" ");
        // Halves go to the even neighbour: 450.5 becomes 450 and 451.5 becomes 452. Rounding
        // halves up would turn the first into 451.
        row(l, "span tie to even down") << 0 << "450.5"
                                        << "luce" << QByteArray("450");
        row(l, "span tie to even up") << 0 << "451.5"
                                      << "luce" << QByteArray("452");
        row(l, "span letters after digits") << 0 << "500cm"
                                            << "luce" << QByteArray("500");
        row(l, "slab type comma") << 11 << "0,5"
                                  << "tipsol" << QByteArray("0.5");
        row(l, "slab type point") << 11 << "0.5"
                                  << "tipsol" << QByteArray("0.5");
        row(l, "wall distance point") << 12 << "12.5"
                                      << "distpar" << QByteArray("12.5");
        row(l, "wall distance comma") << 12 << "12,5"
                                      << "distpar" << QByteArray("12.5");
        // 300000 is far beyond the 32767 of a 16-bit field, so this row fails if the modulus is
        // narrowed to the type of the other whole numbers.
        row(l, "modulus as a long") << 7 << "300000"
                                    << "modelas" << QByteArray("300000");
        row(l, "span position trimmed") << 13 << "  Intermedia"
                                        << "solIT" << QByteArray("I");
    }
}

void TestProvastaAnagr::geometryStoresEachBox()
{
    QFETCH(QByteArray, locale);
    // The locale has to be set before the window opens, as the window writes its texts while
    // opening and reads them at FINE.
    ROW_LOCALE(locale);
    QFETCH(int, n);
    QFETCH(QString, field);
    Program program;
    AzzeraLavoro(program.stato);
    auto w = program.open(1);
    // After a reset the span box is empty, so every row starts from a good span; the rows for box
    // 0 then type over it.
    type(w.get(), 0, QStringLiteral("500"));
    QFETCH(QString, typed);
    type(w.get(), n, typed);
    press(w.get(), QStringLiteral("CmdFine"));
    // The messages are checked first so that a refusal is reported with its text and not just as a
    // window that stayed open.
    QVERIFY2(program.dialogs.messages.isEmpty(), qPrintable(program.dialogs.messages.join('|')));
    QVERIFY(!w->isVisible());
    const Lavoro &l = program.stato.lavoro();
    // Looks the field up by the name given in the row, each value turned into bytes. A misspelled
    // name yields an empty array, which matches no expected value, so it fails instead of passing
    // unnoticed.
    const QMap<QString, QByteArray> fields = {{"vinc", l.vinc.value().toUtf8()},
                                              {"luce", QByteArray::number(l.luce)},
                                              {"tipsol", exact(l.tipsol)},
                                              {"distpar", exact(l.distpar)},
                                              {"modelas", QByteArray::number(l.modelas)},
                                              {"solIT", l.solIT.value().toUtf8()}};
    QTEST(fields.value(field), "stored");
    QCOMPARE(l.inter, qint16(50));
    QCOMPARE(l.carmagg, qint16(50));
    QCOMPARE(l.ppc, qint16(100)); // the section ran on the stored values
}

void TestProvastaAnagr::geometryRealsRoundTrip_data()
{
    QTest::addColumn<QByteArray>("locale");
    for (const QByteArray &l : RowLocale::all())
        QTest::newRow(l.constData()) << l;
}

void TestProvastaAnagr::geometryRealsRoundTrip()
{
    QFETCH(QByteArray, locale);
    ROW_LOCALE(locale);
    Program program;
    AzzeraLavoro(program.stato);
    auto w = program.open(1);
    type(w.get(), 0, QStringLiteral("500"));
    type(w.get(), 11, QStringLiteral("0,5"));
    type(w.get(), 12, QStringLiteral("12,5"));
    press(w.get(), QStringLiteral("CmdFine"));
    // A copy of the whole record, so that a second pass through the window can be compared field
    // by field with the first.
    const Lavoro first = program.stato.lavoro();
    QCOMPARE(exact(first.tipsol), QByteArray("0.5"));
    QCOMPARE(exact(first.distpar), QByteArray("12.5"));

    // Shown in the plain form with the regional separator, stored again unchanged.
    auto again = program.open(1);
    QCOMPARE(boxText(again.get(), 11), regional("0", "5"));
    QCOMPARE(boxText(again.get(), 12), regional("12", "5"));
    press(again.get(), QStringLiteral("CmdFine"));
    QVERIFY(!again->isVisible());
    // Storing what the window itself displayed must leave the record as it was; a separator
    // written one way and read another would show up here.
    QVERIFY(program.stato.lavoro() == first);
}

void TestProvastaAnagr::boxThatDoesNotFitRefusesWholeWindow_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("named");
    // A 16-bit field holds -32768 to 32767, so -32769 is the first value that fails below and
    // 40000 is well past the top. The last column is a part of the message: the box number and the
    // start of its caption.
    QTest::newRow("span 40000") << 1 << 0 << "40000"
                                << "casella 0 (Luce del solaio <cm.> L)";
    QTest::newRow("span -32769") << 1 << 0 << "-32769"
                                 << "casella 0 (Luce del solaio";
    QTest::newRow("modulus overflows a long") << 1 << 7 << "99999999999"
                                              << "casella 7 (Modulo di elasticità";
    // A double ends near 1.8E308, so 1E999 has no finite value and must be refused rather than
    // stored as infinity.
    QTest::newRow("real too large") << 1 << 11 << "1E999"
                                    << "casella 11 (Tipo di solaio";
    // The prefix &H marks a hexadecimal number: FFFFF is 1048575, which does not fit 16 bits.
    QTest::newRow("hexadecimal too large") << 1 << 10 << "&HFFFFF"
                                           << "casella 10 (";
    QTest::newRow("load elements 40000") << 2 << 8 << "40000"
                                         << "casella 8 (Numero di elementi";
    QTest::newRow("read deflection too large") << 4 << 2 << "1E400"
                                               << "casella 2 (Freccia massima";
}

void TestProvastaAnagr::boxThatDoesNotFitRefusesWholeWindow()
{
    QFETCH(int, mode);
    Program program;
    AzzeraLavoro(program.stato);
    if (mode >= 2)
        program.storeWorkedGeometry();
    if (mode == 4)
        program.stato.segnaFatto(StatoLavoro::Carichi);
    auto w = program.open(mode);
    // Taken after opening, because opening has effects of its own: the loads window writes its
    // defaults and the reading window sets its done flag. Taken earlier, the comparison would fail
    // for changes that FINE did not make.
    const Lavoro before = program.stato.lavoro();
    const bool readingDone = program.stato.fatto(StatoLavoro::Lettura);
    // Box 0 of the reading is read in the regional format, so it needs the decimal comma here.
    type(w.get(), 0, mode == 4 ? QStringLiteral("4,06") : QStringLiteral("500"));
    type(w.get(), 1, QStringLiteral("77")); // a good box: must not be stored either
    QFETCH(int, n);
    QFETCH(QString, typed);
    type(w.get(), n, typed);
    // Read after the typing, since the verdict of mode 4 follows the boxes. A refusal must leave
    // it as it is. In the other modes this is the fixed caption of row 4.
    const QString verdict = label(w.get(), 4)->text();
    press(w.get(), QStringLiteral("CmdFine"));
    QCOMPARE(program.dialogs.messages.size(), 1);
    QFETCH(QString, named);
    QVERIFY2(program.dialogs.messages[0].contains(named), qPrintable(program.dialogs.messages[0]));
    QVERIFY(program.stato.lavoro() == before);
    QVERIFY(w->isVisible());
    QCOMPARE(program.stato.fatto(StatoLavoro::Geometria), mode >= 2);
    QCOMPARE(program.stato.fatto(StatoLavoro::Carichi), mode == 4);
    QCOMPARE(program.stato.fatto(StatoLavoro::Lettura), readingDone);
    QCOMPARE(label(w.get(), 4)->text(), verdict);
}

void TestProvastaAnagr::refusedSectionStoresNothing()
{
    Program program;
    AzzeraLavoro(program.stato);
    program.storeWorkedGeometry();
    const Lavoro before = program.stato.lavoro();
    auto w = program.open(1);
    // Both numbers fit their own fields. The refusal comes later, from the section computed with
    // them: 400 * 100 = 40000 is above 32767. It must still undo the span of 600 that was good by
    // itself.
    type(w.get(), 0, QStringLiteral("600"));
    type(w.get(), 5, QStringLiteral("400")); // b0 x 100 leaves the integer range
    press(w.get(), QStringLiteral("CmdFine"));
    QCOMPARE(program.dialogs.messages.size(), 1);
    QVERIFY2(program.dialogs.messages[0].contains(QStringLiteral("casella 5")),
             qPrintable(program.dialogs.messages[0]));
    QVERIFY(program.stato.lavoro() == before);
    QVERIFY(w->isVisible());
    // Corrected, the same window stores.
    type(w.get(), 5, QStringLiteral("10"));
    // The refused window stays usable: the span typed before the refusal is still in its box and
    // is stored now.
    press(w.get(), QStringLiteral("CmdFine"));
    QVERIFY(!w->isVisible());
    QCOMPARE(program.stato.lavoro().luce, qint16(600));
}

void TestProvastaAnagr::loadsStoreAndDoneFlag_data()
{
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("elements");
    QTest::addColumn<QString>("avanz");
    QTest::addColumn<qint16>("nummatot");
    QTest::addColumn<bool>("done");
    for (const QByteArray &l : RowLocale::all()) {
        // The done flag depends on the total number of elements: 12 sets it, while 0 and -3 are
        // stored but leave it as it was, which is false after the reset.
        row(l, "none: flag unchanged") << "C"
                                       << "0"
                                       << "C" << qint16(0) << false;
        row(l, "twelve: flag set") << "C"
                                   << "12"
                                   << "C" << qint16(12) << true;
        row(l, "word kept by first letter") << "Completato"
                                            << "12"
                                            << "C" << qint16(12) << true;
        // The state is not trimmed, unlike the restraint of the geometry: " C" keeps its first
        // character, a blank, where the restraint " s" is stored as "s".
        row(l, "leading blank kept") << " C"
                                     << "12"
                                     << " " << qint16(12) << true;
        row(l, "empty state") << ""
                              << "12"
                              << " " << qint16(12) << true;
        row(l, "negative: flag unchanged") << "R"
                                           << "-3"
                                           << "R" << qint16(-3) << false;
    }
}

void TestProvastaAnagr::loadsStoreAndDoneFlag()
{
    QFETCH(QByteArray, locale);
    ROW_LOCALE(locale);
    Program program;
    AzzeraLavoro(program.stato);
    program.storeWorkedGeometry();
    auto w = program.open(2);
    type(w.get(), 1, QStringLiteral("100"));
    QFETCH(QString, state);
    type(w.get(), 3, state);
    type(w.get(), 5, QStringLiteral("438"));
    QFETCH(QString, elements);
    type(w.get(), 8, elements);
    press(w.get(), QStringLiteral("CmdFine"));
    QVERIFY(!w->isVisible());
    const Lavoro &l = program.stato.lavoro();
    QTEST(l.avanz.value(), "avanz");
    QTEST(l.nummatot, "nummatot");
    // Box 0 was not touched, so this is the displayed " 292" read back, sign column included.
    QCOMPARE(l.pp, qint16(292));
    QCOMPARE(l.pperm1, qint16(100));
    QCOMPARE(l.carprovamq, qint16(438));
    QTEST(program.stato.fatto(StatoLavoro::Carichi), "done");
}

void TestProvastaAnagr::personalDataOwnerAndMarker_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("marker");
    // The owner is a field of 25 characters: shorter texts are filled with blanks, longer ones are
    // cut. The marker is the stored owner with its blanks, or "NUOVO" when the owner is blank.
    // "Rossi Mario" has 11 characters, hence the 14 blanks.
    QTest::newRow("empty owner") << "" << blanks(25) << "NUOVO";
    QTest::newRow("blank owner") << "   " << blanks(25) << "NUOVO";
    QTest::newRow("short owner") << "Rossi Mario"
                                 << "Rossi Mario" + blanks(14) << "Rossi Mario" + blanks(14);
    QTest::newRow("30 characters") << "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234"
                                   << "ABCDEFGHIJKLMNOPQRSTUVWXY"
                                   << "ABCDEFGHIJKLMNOPQRSTUVWXY";
}

void TestProvastaAnagr::personalDataOwnerAndMarker()
{
    Program program;
    AzzeraLavoro(program.stato);
    auto w = program.open(3);
    QFETCH(QString, owner);
    type(w.get(), 0, owner);
    // Twelve characters for a field of ten: the last two are cut and "1234/ABCDE" is stored.
    type(w.get(), 8, QStringLiteral("1234/ABCDEFG"));
    auto *description = control<QPlainTextEdit>(w.get(), QStringLiteral("txtdes"));
    QTest::keyClicks(description, QStringLiteral("Solaio del primo piano"));
    press(w.get(), QStringLiteral("CmdFine"));
    QVERIFY(!w->isVisible());
    const Lavoro &l = program.stato.lavoro();
    QTEST(l.Proprietario.value(), "stored");
    QTEST(program.stato.marcatore(), "marker");
    QTEST(program.main.findChild<QLabel *>(QStringLiteral("Label1(1)"))->text(), "marker");
    QVERIFY(program.stato.fatto(StatoLavoro::Anagrafica));
    QCOMPARE(l.numconc.value(), QStringLiteral("1234/ABCDE"));
    // The description is 500 characters wide: 22 typed and 478 blanks.
    QCOMPARE(l.Descrizione.value(), QStringLiteral("Solaio del primo piano") + blanks(478));
    QCOMPARE(l.Domicilio.value(), blanks(25));
}

void TestProvastaAnagr::typingIntoBlankFieldKeepsWhatIsTyped()
{
    // After a reset the boxes hold 25 blanks; what the user types must land before them.
    Program program;
    AzzeraLavoro(program.stato);
    program.stato.lavoro().Descrizione = QStringLiteral("  Vecchia descrizione  ");
    auto w = program.open(3);
    QCOMPARE(control<QPlainTextEdit>(w.get(), QStringLiteral("txtdes"))->toPlainText(),
             QStringLiteral("Vecchia descrizione"));
    // The keys go straight to the box, not through type(), which would select the blanks and
    // replace them. The cursor therefore has to stand at the start: text typed after 25 blanks
    // would be lost when the field is cut to 25.
    QTest::keyClicks(box(w.get(), 9), QStringLiteral("Ing. Bianchi"));
    press(w.get(), QStringLiteral("CmdFine"));
    QCOMPARE(program.stato.lavoro().Progettista.value(), "Ing. Bianchi" + blanks(13));
    // Leading blanks are gone for good once the trimmed text is stored: 19 characters and 481
    // blanks fill the 500.
    QCOMPARE(program.stato.lavoro().Descrizione.value(),
             QStringLiteral("Vecchia descrizione") + blanks(481));
}

void TestProvastaAnagr::readingStoresAfterVerdict_data()
{
    QTest::addColumn<QByteArray>("locale");
    for (const QByteArray &l : RowLocale::all())
        QTest::newRow(l.constData()) << l;
}

void TestProvastaAnagr::readingStoresAfterVerdict()
{
    QFETCH(QByteArray, locale);
    ROW_LOCALE(locale);
    Program program;
    AzzeraLavoro(program.stato);
    program.stato.segnaFatto(StatoLavoro::Carichi);
    auto w = program.open(4);
    // Box 0 in the regional form, the read deflections with a comma or a point.
    type(w.get(), 0, regional("4", "53"));
    type(w.get(), 1, QStringLiteral("12/05/2003"));
    type(w.get(), 2, QStringLiteral("4,1"));
    type(w.get(), 3, QStringLiteral("0.7"));
    // The text is longer than the ten characters of the field, so the date is kept and the word
    // after it is cut.
    type(w.get(), 5, QStringLiteral("20/05/2003 firmato"));
    press(w.get(), QStringLiteral("CmdFine"));
    QVERIFY2(!w->isVisible(), qPrintable(program.dialogs.messages.join('|')));
    // FINE closes the window but does not destroy it, since the test still owns it, so its labels
    // can be read afterwards.
    QCOMPARE(label(w.get(), 4)->text(), QStringLiteral("PROVA VALIDA"));
    const Lavoro &l = program.stato.lavoro();
    QCOMPARE(exact(l.frecciateor), exact(4.53));
    QCOMPARE(exact(l.frecciamax), exact(4.1));
    QCOMPARE(exact(l.frecciafine), exact(0.7));
    QCOMPARE(l.datainizio.value(), QStringLiteral("12/05/2003"));
    QCOMPARE(l.datacertif.value(), QStringLiteral("20/05/2003"));
    QVERIFY(program.stato.fatto(StatoLavoro::Lettura));

    // Opened again, the boxes show the stored values in the regional form.
    auto again = program.open(4);
    QCOMPARE(boxText(again.get(), 0), regional("4", "53"));
    QCOMPARE(boxText(again.get(), 2), regional("4", "1"));
    QCOMPARE(boxText(again.get(), 3), regional("0", "7"));
}

void TestProvastaAnagr::readingWithUnreadableTheoreticalDeflection_data()
{
    QTest::addColumn<QString>("typed");
    // The three texts have no number the regional format can read. "circa 4" counts as such even
    // though a digit follows the word.
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "circa 4";
    QTest::newRow("blanks") << "   ";
}

void TestProvastaAnagr::readingWithUnreadableTheoreticalDeflection()
{
    Program program;
    AzzeraLavoro(program.stato);
    program.stato.lavoro().frecciateor = 4.06;
    auto w = program.open(4);
    // Taken after opening, which may itself change the record, so the comparison covers what FINE
    // does.
    const Lavoro before = program.stato.lavoro();
    QFETCH(QString, typed);
    type(w.get(), 0, typed);
    type(w.get(), 2, QStringLiteral("5"));
    press(w.get(), QStringLiteral("CmdFine"));
    QCOMPARE(program.dialogs.messages.size(), 1);
    QVERIFY2(program.dialogs.messages[0].contains(QStringLiteral("casella 0 (Freccia teorica")),
             qPrintable(program.dialogs.messages[0]));
    QVERIFY(program.stato.lavoro() == before);
    QVERIFY(w->isVisible());
    // The line follows the boxes as typed: a theoretical deflection without a number reads 0.
    QCOMPARE(label(w.get(), 4)->text(), QStringLiteral("LETTURA MANCANTE"));
    // Corrected, it stores and the verdict follows the new values.
    type(w.get(), 0, QStringLiteral("4,06"));
    press(w.get(), QStringLiteral("CmdFine"));
    QVERIFY(!w->isVisible());
    // The read 5 is above the 4.06 in theory, so the test does not pass, but the values are stored
    // all the same.
    QCOMPARE(label(w.get(), 4)->text(), QStringLiteral("PROVA NON VALIDA"));
    QCOMPARE(program.stato.lavoro().frecciamax, 5.0);
}

void TestProvastaAnagr::readingRefusesThousandsPointInTheoreticalDeflection()
{
    // The box shows the plain form, which never groups thousands; a point typed under Italian
    // settings must not turn 4.530 mm into 4530 mm.
    Program program;
    AzzeraLavoro(program.stato);
    program.stato.lavoro().frecciateor = 4.06;
    auto w = program.open(4);
    type(w.get(), 0, QStringLiteral("4.530"));
    press(w.get(), QStringLiteral("CmdFine"));
    // Either wrong reading of the point would change the stored 4.06, so the unchanged value shows
    // that the text was refused.
    QCOMPARE(exact(program.stato.lavoro().frecciateor), exact(4.06));
}

void TestProvastaAnagr::elaborationFillsResults_data()
{
    QTest::addColumn<QString>("weight");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("results");
    const QStringList typed = {"1", "2", "3", "4"};
    QTest::newRow("empty: nothing") << "" << false << false << typed;
    // The figures fit together: 438 / 30 = 14.6, which rounds to 15, and 2190 / 30 = 73. A weight
    // of 0 leaves nothing to divide by, which is why the rows below are refused.
    QTest::newRow("30") << "30" << true << false << QStringList{" 438", " 2190", " 15", " 73"};
    // Blanks are not the same as an empty box: they start the calculation, are read as 0 and lead
    // to a message, while an empty box does nothing and says nothing.
    QTest::newRow("blanks read as 0: refused") << "  " << true << true << typed;
    QTest::newRow("letters read as 0: refused") << "kg" << true << true << typed;
}

void TestProvastaAnagr::elaborationFillsResults()
{
    Program program;
    AzzeraLavoro(program.stato);
    program.storeWorkedGeometry();
    auto w = program.open(2);
    // The result boxes get 1 to 4 first, so that results left alone can be told from results
    // written or cleared.
    for (int k = 0; k < 4; ++k)
        type(w.get(), 5 + k, QString::number(k + 1));
    QFETCH(QString, weight);
    type(w.get(), 4, weight);
    const Lavoro before = program.stato.lavoro();
    press(w.get(), QStringLiteral("cmdelab"));
    QVERIFY(w->isVisible());
    QFETCH(QStringList, results);
    for (int k = 0; k < 4; ++k)
        QCOMPARE(boxText(w.get(), 5 + k), results[k]);
    QFETCH(bool, runs);
    QFETCH(bool, refused);
    QCOMPARE(program.dialogs.messages.size(), refused ? 1 : 0);
    // The record changes exactly when the calculation ran and was accepted. It then holds the
    // theoretical deflection although FINE has not been pressed, so closing the window does not
    // take that back.
    QCOMPARE(program.stato.lavoro() == before, !runs || refused);
    if (runs && !refused) {
        QCOMPARE(exact(program.stato.lavoro().frecciateor), exact(4.06));
        QCOMPARE(program.stato.lavoro().pesomatcar, qint16(30)); // stored only by FINE
    }
}

void TestProvastaAnagr::closeBoxAndEscapeStoreNothing()
{
    Program program;
    AzzeraLavoro(program.stato);
    // Taken before the window opens, so the check also shows that opening the geometry writes
    // nothing.
    const Lavoro before = program.stato.lavoro();
    auto w = program.open(1);
    type(w.get(), 0, QStringLiteral("500"));
    // A QDialog closes on Escape by default; this one must ignore it, or a stray key would throw
    // away what has been typed.
    QTest::keyClick(box(w.get(), 0), Qt::Key_Escape);
    QVERIFY(w->isVisible());
    // Enter in a box that is not the last one must not press FINE.
    QTest::keyClick(box(w.get(), 0), Qt::Key_Return);
    QVERIFY(w->isVisible());
    w->close();
    QVERIFY(!w->isVisible());
    QVERIFY(program.stato.lavoro() == before);
    QVERIFY(!program.stato.fatto(StatoLavoro::Geometria));
    QCOMPARE(w->result(), int(QDialog::Rejected));
}

QLabel *notices(QWidget *window)
{
    return control<QLabel>(window, QStringLiteral("notices"));
}

void TestProvastaAnagr::noticeTellsWhatIsStored_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("stored"); // the field as the box shows it again
    // Inside this function the name hides the file's own row() helper. The texts pass through
    // fromUtf8() because they contain guillemets and accented letters.
    const auto row = [](const char *name, int mode, int n, const char *typed, const char *notice,
                        const char *stored) {
        QTest::newRow(name) << mode << n << QString::fromUtf8(typed) << QString::fromUtf8(notice)
                            << QString::fromUtf8(stored);
    };
    // In a whole number the comma ends the reading, so "4,5" gives 4. The point is a decimal point
    // and the value is rounded: "4.5" gives the even 4 and "150.6" gives 151. The long below shows
    // the same: "210000,7" stays 210000, where rounding would give 210001.
    row("decimal comma in a whole number", 1, 4, "4,5",
        "Spessore della caldana: «4,5» non è un numero intero, viene letto 4", "4");
    row("decimal point, tie to even", 1, 4, "4.5",
        "Spessore della caldana: «4.5» non è un numero intero, viene letto 4", "4");
    row("decimal point rounds up", 1, 9, "150.6",
        "Carico Utile o di Esercizio: «150.6» non è un numero intero, viene letto 151", "151");
    row("letters read as 0", 1, 10, "abc",
        "Maggiorazione per la prova: «abc» non è un numero, viene letto 0", "0");
    row("a unit after the number", 1, 1, "50 cm",
        "Interasse delle nervature: «50 cm» viene letto 50", "50");
    row("whole number", 1, 4, "5", "", "5");
    row("negative whole number", 1, 10, "-5", "", "-5");
    row("blanks around", 1, 4, " 5 ", "", "5");
    // A real accepts the comma. It comes back as ".4" because the wall distance is 0, which
    // selects the sign column form; the 12,5 further down selects the plain form and comes back
    // with a comma.
    row("real with a comma", 1, 11, "0,4", "", ".4");
    row("real without a number", 1, 11, "mezzo",
        "Tipo di solaio Jy/Jx (monolitico): «mezzo» non è un numero, viene letto 0", "0");
    row("real with a unit", 1, 12, "12,5 cm",
        "Distanza da parete laterale: «12,5 cm» viene letto 12,5", "12,5");
    row("long with a decimal", 1, 7, "210000,7",
        "Modulo di elasticità: «210000,7» non è un numero intero, viene letto 210000", "210000");
    row("loads: unit typed", 2, 1, "120 kg",
        "Carico Permanente (int,mass,pav): «120 kg» viene letto 120", "120");
    row("reading: unit typed", 4, 3, "0,7 mm", "Freccia di fine carico: «0,7 mm» viene letto 0,7",
        "0,7");
    row("reading: sign only", 4, 3, "-",
        "Freccia di fine carico: «-» non è un numero, viene letto 0", "0");
}

void TestProvastaAnagr::noticeTellsWhatIsStored()
{
    QFETCH(int, mode);
    QFETCH(int, n);
    QFETCH(QString, typed);
    QFETCH(QString, notice);
    QFETCH(QString, stored);
    Program program;
    AzzeraLavoro(program.stato);
    if (mode >= 2)
        program.storeWorkedGeometry();
    if (mode == 4)
        program.stato.lavoro().frecciateor = 4.06;
    auto w = program.open(mode);
    // FINE needs a span, and the default is empty. It is typed before the first check of the
    // notices, which must still be blank after a good value.
    if (mode == 1)
        type(w.get(), 0, QStringLiteral("500"));
    QCOMPARE(notices(w.get())->text(), QString());
    type(w.get(), n, typed);
    // Told at once, in the window, under the name of the box; the box itself says it too.
    QCOMPARE(notices(w.get())->text(), notice);
    QCOMPARE(box(w.get(), n)->toolTip(), notice);
    QVERIFY(notices(w.get())->isVisibleTo(w.get()));
    // The red text goes with the notice in both directions: a value with a notice must be red, a
    // value without one must not.
    QCOMPARE(box(w.get(), n)->palette().color(QPalette::Text) == QColor(200, 0, 0),
             !notice.isEmpty());
    // FINE is not held up, asks nothing and stores what the notice said.
    press(w.get(), QStringLiteral("CmdFine"));
    QCOMPARE(program.dialogs.messages, QStringList());
    QVERIFY(!w->isVisible());
    auto again = program.open(mode);
    // Trimmed because a stored number may come back with the blank of the sign column.
    QCOMPARE(boxText(again.get(), n).trimmed(), stored);
    QCOMPARE(notices(again.get())->text(), QString());
}

void TestProvastaAnagr::noticeLastsAsLongAsTheText()
{
    Program program;
    AzzeraLavoro(program.stato);
    auto w = program.open(1);
    // Typed in the opposite order to the rows, so the tooltip shows whether the lines follow the
    // rows or the typing.
    type(w.get(), 4, QStringLiteral("4,5"));
    type(w.get(), 0, QStringLiteral("40000"));
    // One line per box, in the order of the rows (in full in the tooltip; beside FINE as the
    // room allows, the box typed last in full); a value the field cannot hold says that FINE
    // will refuse the window.
    const QString luce = QStringLiteral("Luce del solaio: «40000» non è un numero intero tra "
                                        "-32768 e 32767 \u2013 FINE non memorizza la finestra "
                                        "finché resta così");
    QCOMPARE(notices(w.get())->toolTip(),
             luce + QStringLiteral("\nSpessore della caldana: «4,5» non è un numero intero, "
                                   "viene letto 4"));
    QVERIFY(notices(w.get())->text().startsWith(luce));
    QVERIFY(notices(w.get())->text().contains(QStringLiteral("Spessore della caldana")));
    // The notice about the 4,5 does not hold FINE up; the 40000 does. One message appears although
    // two boxes have a notice.
    press(w.get(), QStringLiteral("CmdFine"));
    QCOMPARE(program.dialogs.messages.size(), 1);
    QVERIFY(w->isVisible());
    type(w.get(), 0, QStringLiteral("500"));
    QCOMPARE(notices(w.get())->text(),
             QStringLiteral("Spessore della caldana: «4,5» non è un numero intero, viene letto 4"));
    type(w.get(), 4, QStringLiteral("4"));
    QCOMPARE(notices(w.get())->text(), QString());
    QCOMPARE(box(w.get(), 4)->toolTip(), QString());
    QVERIFY(box(w.get(), 4)->palette().color(QPalette::Text) != QColor(200, 0, 0));
    // The notices stand inside the window, beside FINE, over no box.
    const QRect place = notices(w.get())->geometry();
    QVERIFY(w->rect().contains(place));
    // The geometry of a child is relative to its parent, so the places of the notices, the button
    // and the boxes can be compared directly.
    QVERIFY(!place.intersects(control(w.get(), QStringLiteral("CmdFine"))->geometry()));
    for (int k = 0; k < 14; ++k)
        QVERIFY2(!place.intersects(box(w.get(), k)->geometry()), qPrintable(QString::number(k)));
    // Several at once on the 800 x 600 test screen: what is told fits the room beside FINE,
    // the box typed last in full and every other box at least by name; the tooltip holds all.
    for (int k : {1, 2, 3, 5})
        type(w.get(), k, QStringLiteral("%1,5 cm").arg(k));
    QLabel *told = notices(w.get());
    // Measures the height the wrapped text needs at the label's width. Text that does not fit
    // would be cut off silently, so the test compares it with the room there is.
    QVERIFY(QFontMetrics(told->font())
                .boundingRect(told->contentsRect(), Qt::TextWordWrap, told->text())
                .height() <= told->contentsRect().height());
    // The notices may not be made to fit by shrinking them below 7 points.
    QVERIFY(told->font().pointSizeF() >= 7);
    QVERIFY2(told->text().contains(QStringLiteral(
                 "Spessore della nervatura: «5,5 cm» non è un numero intero, viene letto 5")),
             qPrintable(told->text()));
    for (const char *name :
         {"Interasse delle nervature", "Larghezza della fascia", "Altezza del solaio"})
        QVERIFY2(told->text().contains(QLatin1String(name)), name);
    // Three line breaks make four lines, one for each of the four boxes.
    QCOMPARE(told->toolTip().count(QLatin1Char('\n')), 3);
    QCOMPARE(
        box(w.get(), 2)->toolTip(),
        QStringLiteral("Larghezza della fascia: «2,5 cm» non è un numero intero, viene letto 2"));
}

void TestProvastaAnagr::theoreticalDeflectionNotReadIsTold_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("notice");
    QTest::newRow("thousands point") << "4.530"
                                     << "Freccia teorica: «4.530» non è un numero (separatore "
                                        "decimale «,»)";
    QTest::newRow("empty") << ""
                           << "Freccia teorica: la casella è vuota";
    QTest::newRow("regional decimal") << "4,53"
                                      << "";
}

void TestProvastaAnagr::theoreticalDeflectionNotReadIsTold()
{
    // Box 0 of the reading is read in the regional format: a text it cannot read is refused
    // by FINE, and said before.
    Program program;
    AzzeraLavoro(program.stato);
    program.stato.lavoro().frecciateor = 4.06;
    auto w = program.open(4);
    QFETCH(QString, typed);
    type(w.get(), 0, typed);
    QFETCH(QString, notice);
    // The ending about FINE is the same for the refused texts, so the rows give the first part
    // only. The good value must have no notice at all.
    if (notice.isEmpty())
        QCOMPARE(notices(w.get())->text(), QString());
    else
        QCOMPARE(notices(w.get())->text(),
                 notice +
                     QStringLiteral(" \u2013 FINE non memorizza la finestra finché resta così"));
}

void TestProvastaAnagr::verdictFollowsTheBoxes_data()
{
    QTest::addColumn<QString>("theoretical");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QColor>("colour");
    const QColor green(0, 255, 0), red(255, 0, 0), grey(128, 128, 128);
    // The test passes only when the read deflection is below the theoretical one; equal values
    // fail. The equal row types 4,06 and 4.06 and so also checks that both boxes arrive at the
    // same number. A 0 or an unreadable text gives the grey line instead of a pass, although 0
    // would be below 4,06.
    QTest::newRow("below") << "4,06"
                           << "3,9"
                           << "PROVA VALIDA" << green;
    QTest::newRow("above") << "4,06"
                           << "5"
                           << "PROVA NON VALIDA" << red;
    QTest::newRow("equal") << "4,06"
                           << "4.06"
                           << "PROVA NON VALIDA" << red;
    QTest::newRow("read box empty") << "4,06"
                                    << ""
                                    << "LETTURA MANCANTE" << grey;
    QTest::newRow("read 0") << "4,06"
                            << "0"
                            << "LETTURA MANCANTE" << grey;
    QTest::newRow("read 0,00") << "4,06"
                               << "0,00"
                               << "LETTURA MANCANTE" << grey;
    QTest::newRow("read without a number") << "4,06"
                                           << "nd"
                                           << "LETTURA MANCANTE" << grey;
    QTest::newRow("theoretical 0") << "0"
                                   << "3"
                                   << "LETTURA MANCANTE" << grey;
}

void TestProvastaAnagr::verdictFollowsTheBoxes()
{
    QFETCH(QString, theoretical);
    QFETCH(QString, read);
    Program program;
    AzzeraLavoro(program.stato);
    // The window starts with 1 against 2, a green pass, so rows with another result must change
    // both the text and the colour while typing.
    program.stato.lavoro().frecciateor = 2;
    program.stato.lavoro().frecciamax = 1;
    auto w = program.open(4);
    QCOMPARE(label(w.get(), 4)->text(), QStringLiteral("PROVA VALIDA"));
    type(w.get(), 0, theoretical);
    type(w.get(), 2, read);
    // As typed, before FINE: the text and its colour.
    QFETCH(QString, verdict);
    QFETCH(QColor, colour);
    QCOMPARE(label(w.get(), 4)->text(), verdict);
    QCOMPARE(label(w.get(), 4)->palette().color(QPalette::WindowText), colour);
    // FINE gives the same line and stores what the boxes say; the reading is done either way.
    press(w.get(), QStringLiteral("CmdFine"));
    QVERIFY(!w->isVisible());
    QCOMPARE(label(w.get(), 4)->text(), verdict);
    QVERIFY(program.stato.fatto(StatoLavoro::Lettura));
    // The expected number comes from the same reading helpers. If they gave no value the
    // comparison would be with -1, which none of the rows types, and would fail.
    QCOMPARE(program.stato.lavoro().frecciamax, readNumber(VirgolaInPunto(read)).value_or(-1));
}

void TestProvastaAnagr::enterInTheLastBoxPressesFine_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("last");
    // These are the last visible boxes of their modes. Personal data is missing from the table
    // because its last control is the description, which needs Enter for itself and is tested at
    // the end of the function.
    QTest::newRow("geometry") << 1 << 13;
    QTest::newRow("loads") << 2 << 8;
    QTest::newRow("reading") << 4 << 5;
}

void TestProvastaAnagr::enterInTheLastBoxPressesFine()
{
    QFETCH(int, mode);
    QFETCH(int, last);
    Program program;
    AzzeraLavoro(program.stato);
    if (mode >= 2)
        program.storeWorkedGeometry(450);
    // Set after the geometry has been stored, so that the reading window has a theoretical
    // deflection to work with.
    program.stato.lavoro().frecciateor = 4.06;
    auto w = program.open(mode);
    type(w.get(), 0, mode == 4 ? QStringLiteral("4,06") : QStringLiteral("500"));
    QTest::keyClick(box(w.get(), 0), Qt::Key_Return); // not the last: nothing happens
    QVERIFY(w->isVisible());
    QTest::keyClick(box(w.get(), last), Qt::Key_Return);
    QVERIFY(!w->isVisible());
    QCOMPARE(w->result(), int(QDialog::Accepted));
    if (mode == 1)
        QCOMPARE(program.stato.lavoro().luce, qint16(500));
    // The 500 typed over the computed weight is what gets stored, so Enter has gone the same way
    // as a click on FINE.
    if (mode == 2)
        QCOMPARE(program.stato.lavoro().pp, qint16(500));
    if (mode == 4)
        QVERIFY(program.stato.fatto(StatoLavoro::Lettura));
    // The description takes Enter as a new line, and Ctrl+Enter as FINE.
    auto personal = program.open(3);
    auto *description = control<QPlainTextEdit>(personal.get(), QStringLiteral("txtdes"));
    QTest::keyClicks(description, QStringLiteral("solaio"));
    QTest::keyClick(description, Qt::Key_Return);
    QTest::keyClicks(description, QStringLiteral("piano terra"));
    QVERIFY(personal->isVisible());
    QTest::keyClick(description, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!personal->isVisible());
    // The stored field is filled with blanks to its width, so they are removed before the
    // comparison; the line break inside the text must be kept.
    QCOMPARE(Blanks::trimmed(program.stato.lavoro().Descrizione.value()).toString(),
             QStringLiteral("solaio\npiano terra"));
}

void TestProvastaAnagr::wholeJobThroughTheMainWindow()
{
    Program program;
    program.main.show();
    AzzeraLavoro(program.stato);
    QStringList seen;
    // Acts on the modal entry window once it is open; closes it if the action left it open,
    // so a fault fails the test instead of hanging it.
    auto through = [&](const QString &command, std::function<void(QWidget *)> act) {
        // The timer has to be set before the click: the click opens a modal window and does not
        // return until it closes, and the timer fires inside that window's own event loop. act is
        // copied, so the callback does not depend on the parameter still being there when it
        // fires.
        QTimer::singleShot(0, [&, act] {
            QWidget *w = QApplication::activeModalWidget();
            // Leaves without acting when no entry window came up. Its title is then missing from
            // seen, and the comparison at the end fails.
            if (!w || w->objectName() != QStringLiteral("ProvastaAnagr"))
                return;
            seen << w->windowTitle();
            act(w);
            if (w->isVisible()) {
                // The extra entry makes the comparison of seen fail, and reject() ends the modal
                // loop so that the click below can return.
                seen << QStringLiteral("left open");
                static_cast<QDialog *>(w)->reject();
            }
        });
        press(&program.main, command);
    };
    // The order matters: the loads are worked out from the stored geometry, and the reading shows
    // the theoretical deflection that elaborazione has put in the record.
    through(QStringLiteral("CmdGeom"), [](QWidget *w) {
        type(w, 0, QStringLiteral("500"));
        press(w, QStringLiteral("CmdFine"));
    });
    QStringList results;
    through(QStringLiteral("CmdCar"), [&results](QWidget *w) {
        // The weight box keeps its default of 30, so the results are the same as in the test of
        // elaborazione alone.
        press(w, QStringLiteral("cmdelab"));
        for (int n = 5; n <= 8; ++n)
            results << boxText(w, n);
        press(w, QStringLiteral("CmdFine"));
    });
    through(QStringLiteral("CmdAnagr"), [](QWidget *w) {
        type(w, 0, QStringLiteral("Rossi Mario"));
        press(w, QStringLiteral("CmdFine"));
    });
    QString theoretical, verdict;
    through(QStringLiteral("CmdFrec"), [&](QWidget *w) {
        // The texts are copied out while the window exists, since it is destroyed on closing.
        // After FINE the verdict can still be read, because this code runs inside the window's
        // event loop, before control returns to the main window.
        theoretical = boxText(w, 0);
        type(w, 2, QStringLiteral("3,9"));
        press(w, QStringLiteral("CmdFine"));
        verdict = label(w, 4)->text();
    });
    QCOMPARE(seen,
             (QStringList{" INTRODUZIONE  DEI   DATI   GEOMETRICI", " CARICHI  PER LA   PROVA",
                          "DATI    ANAGRAFICI", " LETTURA  E  VERIFICA"}));
    QVERIFY(program.main.findChildren<ProvastaAnagr *>().isEmpty()); // destroyed on closing
    QCOMPARE(results, (QStringList{" 438", " 2190", " 15", " 73"}));
    QCOMPARE(theoretical, QStringLiteral("4,06"));
    QCOMPARE(verdict, QStringLiteral("PROVA VALIDA"));
    const Lavoro &l = program.stato.lavoro();
    QCOMPARE(exact(l.frecciateor), exact(4.06));
    QCOMPARE(l.ij, 36800);
    QCOMPARE(l.pp, qint16(292));
    QCOMPARE(l.carprovamq, qint16(438));
    QCOMPARE(l.carprovafascia, qint16(2190));
    QCOMPARE(l.nummatmq, qint16(15));
    QCOMPARE(l.nummatot, qint16(73));
    QCOMPARE(l.pesomatcar, qint16(30));
    QCOMPARE(exact(l.frecciamax), exact(3.9));
    // The four sections have the indexes 0 to 3 both in the state and in the names of the check
    // boxes, and the two must agree.
    for (int k = 0; k < 4; ++k) {
        QVERIFY(program.stato.fatto(k));
        QVERIFY(
            program.main.findChild<QCheckBox *>(QStringLiteral("Check1(%1)").arg(k))->isChecked());
    }
    QCOMPARE(program.stato.marcatore(), "Rossi Mario" + blanks(14));
}

// Supplies main() with the QApplication the widgets need. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestProvastaAnagr)
#include "tst_provastaanagr.moc"
