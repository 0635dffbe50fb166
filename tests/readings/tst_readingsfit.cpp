// The readings window on small screens: at 800 × 600 it stays on the screen with every command
// and table inside it, and from 1024 × 768 on the readings of three gauges are seen whole without
// scrolling sideways. A screen other than the test's own is checked in a run of this program
// started on a screen of that size.
#include "../core/LoadTestFixture.h"
#include "OtherScreen.h"
#include "ReadingsDriver.h"
#include "ReadingsExamples.h"
#include "chart/LoadDeflectionView.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>

using readingstest::Program;

namespace {

// The widget's rectangle in the window's coordinates.
QRect inWindow(const QWidget *widget, const QWidget *window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// The first readings of the example as typed on site, times with their date: five gauges.
LoadTest timedReadings()
{
    return loadtest::soundExample();
}

} // namespace

class TestReadingsFit : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyCommandAndTableOnTheScreen_data();
    void everyCommandAndTableOnTheScreen();
    void threeGaugesSeenWhole_data();
    void threeGaugesSeenWhole();
    void refusalWholeInANarrowTable_data();
    void refusalWholeInANarrowTable();

private:
    bool onOtherScreen(const QSize &screen, const char *function);

    std::unique_ptr<Program> m_p;
};

void TestReadingsFit::init()
{
    m_p = std::make_unique<Program>();
    m_p->stato.lavoro() = readingsexamples::firstJob();
    m_p->stato.setLetture(timedReadings());
}

void TestReadingsFit::cleanup()
{
    m_p.reset();
}

bool TestReadingsFit::onOtherScreen(const QSize &screen, const char *function)
{
    if (QGuiApplication::primaryScreen()->size() == screen)
        return false;
    const QString failed = otherscreen::run(screen, function);
    if (!failed.isEmpty())
        QTest::qFail(qPrintable(failed), __FILE__, __LINE__);
    return true;
}

void TestReadingsFit::everyCommandAndTableOnTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("800 x 600") << QSize(800, 600);
    QTest::newRow("1024 x 768") << QSize(1024, 768);
}

void TestReadingsFit::everyCommandAndTableOnTheScreen()
{
    QFETCH(QSize, screen);
    if (onOtherScreen(screen, "everyCommandAndTableOnTheScreen"))
        return;
    m_p->window =
        std::make_unique<ReadingsWindow>(m_p->stato, m_p->dialogs, &m_p->recovery, nullptr);
    // The printed report's command is shown too when the program gives it.
    m_p->window->setReportCommand([](QWidget *) {});
    m_p->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_p->window.get()));
    ReadingsWindow *window = m_p->window.get();

    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(available.contains(window->frameGeometry()),
             qPrintable(QStringLiteral("window %1 × %2 at %3, %4")
                            .arg(window->frameGeometry().width())
                            .arg(window->frameGeometry().height())
                            .arg(window->frameGeometry().x())
                            .arg(window->frameGeometry().y())));

    QList<QWidget *> controls;
    for (QPushButton *button : window->findChildren<QPushButton *>())
        controls << button;
    for (SheetView *table : window->findChildren<SheetView *>())
        controls << table;
    controls << window->diagram() << window->diagramGauge()
             << window->findChild<QTabWidget *>(QStringLiteral("SchedeRisultati"));
    QVERIFY(controls.size() >= 12);
    for (const QWidget *control : controls) {
        QVERIFY2(control->isVisibleTo(window), qPrintable(control->objectName()));
        const QRect r = inWindow(control, window);
        QVERIFY2(window->rect().contains(r), qPrintable(control->objectName()));
        // Big enough to be used, not squeezed to a line.
        QVERIFY2(r.width() >= 20 && r.height() >= 16, qPrintable(control->objectName()));
    }
    // The tables show some rows; what is not in sight is reached by scrolling.
    const int row = window->readingsView()->verticalHeader()->defaultSectionSize();
    QVERIFY(window->readingsView()->viewport()->height() >= 4 * row);
    QVERIFY(window->gaugesView()->viewport()->height() >= 2 * row);

    // The limits' tab: every box wide enough for a value, none past the tab's right edge.
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("SchedeRisultati"));
    auto *limits = window->findChild<QWidget *>(QStringLiteral("PnlLimiti"));
    tabs->setCurrentIndex(tabs->count() - 1);
    QVERIFY(limits->isVisible());
    const QWidget *page = tabs->currentWidget();
    const QList<QLineEdit *> boxes = limits->findChildren<QLineEdit *>();
    QVERIFY(boxes.size() >= 8);
    for (const QLineEdit *box : boxes) {
        const QRect r(box->mapTo(page, QPoint(0, 0)), box->size());
        QVERIFY2(r.right() < page->width(), qPrintable(box->objectName()));
        QVERIFY2(r.width() > box->fontMetrics().horizontalAdvance(QStringLiteral("999,99")) + 8,
                 qPrintable(box->objectName()));
    }
}

void TestReadingsFit::threeGaugesSeenWhole_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("1024 x 768") << QSize(1024, 768);
    QTest::newRow("1280 x 1024") << QSize(1280, 1024);
}

void TestReadingsFit::threeGaugesSeenWhole()
{
    QFETCH(QSize, screen);
    if (onOtherScreen(screen, "threeGaugesSeenWhole"))
        return;
    QVERIFY(m_p->open());
    // The gauges' table is whole across.
    QCOMPARE(m_p->gauges()->horizontalScrollBar()->maximum(), 0);
    SheetView *readings = m_p->readings();
    QCOMPARE(readings->horizontalScrollBar()->value(), 0);
    const int lastShown = ReadingsModel::FirstGaugeColumn + 2;
    QCOMPARE(readings->model()->headerData(lastShown, Qt::Horizontal).toString(),
             QStringLiteral("A1\n[mm]"));
    for (int column = 0; column <= lastShown; ++column) {
        const int right = readings->columnViewportPosition(column) + readings->columnWidth(column);
        QVERIFY2(readings->columnViewportPosition(column) >= 0 &&
                     right <= readings->viewport()->width(),
                 qPrintable(QStringLiteral("column %1 ends at %2 of %3")
                                .arg(column)
                                .arg(right)
                                .arg(readings->viewport()->width())));
    }
    // Every value is whole in its cell: a time with its date, "scarico".
    QVERIFY(m_p->cell(0, ReadingsModel::TimeColumn).contains(QLatin1Char('/')));
    QCOMPARE(m_p->cell(readings->model()->rowCount() - 2, ReadingsModel::PhaseColumn),
             QStringLiteral("scarico"));
    for (int row = 0; row < readings->model()->rowCount(); ++row) {
        for (int column = 0; column <= lastShown; ++column) {
            const QString text = m_p->cell(row, column);
            QVERIFY2(readings->fontMetrics().horizontalAdvance(text) + 4 <
                         readings->columnWidth(column),
                     qPrintable(text));
        }
    }
}

void TestReadingsFit::refusalWholeInANarrowTable_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("800 x 600") << QSize(800, 600);
}

void TestReadingsFit::refusalWholeInANarrowTable()
{
    QFETCH(QSize, screen);
    if (onOtherScreen(screen, "refusalWholeInANarrowTable"))
        return;
    QVERIFY(m_p->open());
    SheetView *readings = m_p->readings();
    // The last gauge's column, brought in sight at the table's right edge.
    const int last = ReadingsModel::FirstGaugeColumn + 4;
    Program::enter(readings, 0, last, QStringLiteral("abc"));
    const int cellLeft = readings->visualRect(readings->model()->index(0, last)).left();
    QVERIFY2(cellLeft > readings->viewport()->width() / 2, qPrintable(QString::number(cellLeft)));
    auto *refusal = readings->findChild<QLabel *>(QStringLiteral("LblRifiuto"));
    QVERIFY(refusal && refusal->isVisible());
    QVERIFY(!refusal->text().isEmpty());
    QVERIFY2(readings->viewport()->rect().contains(refusal->geometry()),
             qPrintable(QStringLiteral("message at %1..%2 of %3")
                            .arg(refusal->geometry().left())
                            .arg(refusal->geometry().right())
                            .arg(readings->viewport()->width())));
}

QTEST_MAIN(TestReadingsFit)
#include "tst_readingsfit.moc"
