/*
 * Checks the load-deflection widget through its pixels and its paint events. Data goes in through
 * setData, the view is shown and grabbed as an image, and LoadDeflectionChart::layout, run again
 * on the same size and data, tells at which pixel a point must lie, where the colour of its series
 * is looked for. The expected positions hold only while the view lays the chart out over its whole
 * area.
 */
#include "ChartExamples.h"
#include "chart/ChartStyle.h"
#include "chart/LoadDeflectionChart.h"
#include "chart/LoadDeflectionView.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>

namespace {

// Counts the paints a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    // Returns false so that the event still reaches the view, which paints as usual while being
    // counted.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

LoadDeflectionChart::Layout layoutIn(const QSize &size, const LoadDeflectionData &data)
{
    // The image only gives the painter a device to lay out on; nothing is drawn and its pixels are
    // not read.
    QImage image(size, QImage::Format_ARGB32);
    QPainter painter(&image);
    return LoadDeflectionChart::layout(painter, QRectF(QPointF(0, 0), size), data);
}

bool shows(const QImage &image, const QPointF &at, ChartSeries series)
{
    // Pixel n covers n to n + 1, so its centre is n + 0.5: a point at x = 10.5 is looked up in
    // column 10. A difference of up to 24 per channel still counts as the series colour.
    const QColor pixel = image.pixelColor(qRound(at.x() - 0.5), qRound(at.y() - 0.5));
    const QColor colour = ChartStyle::colour(series);
    return std::abs(pixel.red() - colour.red()) <= 24 &&
           std::abs(pixel.green() - colour.green()) <= 24 &&
           std::abs(pixel.blue() - colour.blue()) <= 24;
}

} // namespace

class TestLoadDeflectionView : public QObject
{
    Q_OBJECT

private slots:
    void newDataIsPainted();
    void sizes();
    void screenshot();
};

void TestLoadDeflectionView::newDataIsPainted()
{
    LoadDeflectionView view;
    view.resize(600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Installed after the window is exposed, so the paints of the first showing are not counted.
    PaintCounter counter;
    view.installEventFilter(&counter);

    // The first step read, then the second one typed.
    LoadDeflectionData data;
    data.loading = {{0, 0}, {1.02, 200}};
    view.setData(data);
    // Delivers the pending repaint at once, which makes the count exact. The counts are compared
    // before grab(), which renders the widget again.
    QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QCOMPARE(counter.paints, 1);
    data.loading.append({2.10, 400});
    view.setData(data);
    QCOMPARE(view.data().loading.size(), 3);
    QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QCOMPARE(counter.paints, 2);

    const QImage shown = view.grab().toImage();
    const LoadDeflectionChart::Layout layout = layoutIn(view.size(), data);
    QVERIFY(shows(shown, layout.map(2.10, 400), ChartSeries::Loading));
    QVERIFY(shows(shown, layout.map(1.02, 200), ChartSeries::Loading));
}

void TestLoadDeflectionView::sizes()
{
    LoadDeflectionView view;
    // 16 / 2.54 x 96 is about 605 pixels and 10 / 2.54 x 96 about 378, both inside the ranges
    // below.
    const QSize hint = view.sizeHint();
    const QSize smallest = view.minimumSizeHint();
    // About 16 x 10 cm at the screen's 96 dpi, as printed.
    QVERIFY(hint.width() >= 580 && hint.width() <= 620);
    QVERIFY(hint.height() >= 360 && hint.height() <= 420);
    QVERIFY(smallest.width() < hint.width() && smallest.height() < hint.height());
    // At its smallest the diagram still has axes and room for its points.
    const LoadDeflectionChart::Layout layout = layoutIn(smallest, ChartExamples::withSecondCycle());
    QVERIFY(layout.valid);
    QVERIFY(layout.plot.width() > smallest.width() / 2);
    QVERIFY(layout.plot.height() > smallest.height() / 3);
}

void TestLoadDeflectionView::screenshot()
{
    LoadDeflectionView view;
    view.setData(ChartExamples::withSecondCycle());
    view.resize(view.sizeHint());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage shown = view.grab().toImage();
    const LoadDeflectionChart::Layout layout =
        layoutIn(view.size(), ChartExamples::withSecondCycle());
    // One point per series. The first two share the load of 200, so only the deflection, 1.02 or
    // 1.32, tells loading from unloading.
    QVERIFY(shows(shown, layout.map(1.02, 200), ChartSeries::Loading));
    QVERIFY(shows(shown, layout.map(1.32, 200), ChartSeries::Unloading));
    QVERIFY(shows(shown, layout.map(1.62, 300), ChartSeries::LaterCycles));
    QVERIFY(shows(shown, layout.map(4.06, 400), ChartSeries::Calculated));
    // PROVASTA_SHOT_DIR keeps the picture for looking at it.
    const QByteArray keep = qgetenv("PROVASTA_SHOT_DIR");
    if (!keep.isEmpty())
        QVERIFY(shown.save(QDir(QString::fromLocal8Bit(keep)).filePath("diagramma-finestra.png")));
}

QTEST_MAIN(TestLoadDeflectionView)
#include "tst_loaddeflectionview.moc"
