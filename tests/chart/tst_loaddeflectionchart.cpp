/*
 * Checks the diagram by drawing it on three kinds of target: an image, where the colours of pixels
 * tell which series passes a point; a recording device, which keeps coordinates and texts; and a
 * PDF file, read back with command line tools. The link between data and drawing is the layout:
 * asked for with the same painter, rectangle and data as the painting, it maps a deflection and a
 * load to the place where they were drawn. The tests therefore pass the same three to paint and to
 * layout. Data functions supply the rows, among them empty, infinite and huge readings and
 * rectangles too small to draw in.
 */
#include "ChartExamples.h"
#include "RecordingDevice.h"
#include "chart/ChartStyle.h"
#include "chart/LoadDeflectionChart.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

// QTest::addColumn and QFETCH carry values as metatypes. The macro specialises a Qt template, so
// it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(LoadDeflectionData)
Q_DECLARE_METATYPE(ChartSeries)

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// An image of the diagram as the window shows it, and the layout it was drawn with.
struct Drawn
{
    QImage image;
    LoadDeflectionChart::Layout layout;
};

// Paints first and then asks the same painter for the layout, so that both work with the same font
// and resolution.
Drawn draw(const LoadDeflectionData &data, QSize size = QSize(600, 400))
{
    Drawn drawn{QImage(size, QImage::Format_ARGB32), {}};
    // A new QImage holds undefined pixels; the tests that look for a missing colour need a known
    // ground.
    drawn.image.fill(Qt::white);
    QPainter painter(&drawn.image);
    LoadDeflectionChart::paint(painter, QRectF(QPointF(0, 0), size), data);
    drawn.layout = LoadDeflectionChart::layout(painter, QRectF(QPointF(0, 0), size), data);
    return drawn;
}

// Smoothed edges mix a colour with the ground, so each channel may be off by up to 24: 200 against
// 224 passes, 225 does not. Opacity is not compared.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) <= 24 && std::abs(a.green() - b.green()) <= 24 &&
           std::abs(a.blue() - b.blue()) <= 24;
}

// Pixel 100 covers 100 to 101 with its centre at 100,5, hence the half taken off before rounding:
// both 100,5 and 100,8 give pixel 100. The point has to lie inside the image, since nothing checks
// it here.
QColor pixelAt(const QImage &image, const QPointF &at)
{
    return image.pixelColor(qRound(at.x() - 0.5), qRound(at.y() - 0.5));
}

// Whether the colour is found within radius pixels of at.
bool colourAround(const QImage &image, const QPointF &at, const QColor &colour, int radius)
{
    const QPoint centre(qRound(at.x() - 0.5), qRound(at.y() - 0.5));
    // The search covers a square, not a circle: a radius of 1 looks at 9 pixels, 4 at 81. Pixels
    // past the image's edge are skipped, so a point near or beyond the edge may be asked for.
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint p = centre + QPoint(dx, dy);
            if (image.rect().contains(p) && near(image.pixelColor(p), colour))
                return true;
        }
    }
    return false;
}

// Returns what the program prints. A missing program or a failure comes back as a text in angle
// brackets instead of an error code: the caller's check on the output then fails and shows the
// reason.
QString run(const QString &program, const QStringList &arguments)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return QStringLiteral("<%1 is missing: install poppler-utils (scripts/setup)>")
            .arg(program);
    QProcess process;
    process.start(program, arguments);
    // Waits a minute at most. A program that does not start, does not end in time or ends with a
    // code other than 0 counts as failed.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>")
            .arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A loading branch with no unloading, later cycles, calculated deflection or title, so a test sees
// what the readings alone bring about.
LoadDeflectionData only(QList<LoadDeflectionPoint> loading)
{
    LoadDeflectionData data;
    data.loading = loading;
    return data;
}

} // namespace

class TestLoadDeflectionChart : public QObject
{
    Q_OBJECT

private slots:
    void seriesLand_data();
    void seriesLand();
    void linesJoinThePoints();
    void calculatedLineEnds_data();
    void calculatedLineEnds();
    void reversedGauge();
    void ranges_data();
    void ranges();
    void tickLabelsApart_data();
    void tickLabelsApart();
    void badData_data();
    void badData();
    void badRectangles_data();
    void badRectangles();
    void samePhysicalSize_data();
    void samePhysicalSize();
    void pdfIsVector_data();
    void pdfIsVector();

private:
    // Holds the PDF files and is deleted with the test object, hence the copy pdfIsVector can make
    // of them.
    QTemporaryDir m_dir;
};

// The top of the first cycle, 2,10 at 400, belongs to both the loading and the unloading branch,
// so its colour could not tell them apart; no row uses it.
void TestLoadDeflectionChart::seriesLand_data()
{
    QTest::addColumn<ChartSeries>("series");
    QTest::addColumn<double>("f");
    QTest::addColumn<double>("P");

    QTest::newRow("loading, step 1") << ChartSeries::Loading << 1.02 << 200.0;
    QTest::newRow("loading, step 0 at the plot's corner") << ChartSeries::Loading << 0.0 << 0.0;
    QTest::newRow("unloading, step 3") << ChartSeries::Unloading << 1.32 << 200.0;
    QTest::newRow("unloading, the residual on the axis") << ChartSeries::Unloading << 0.24 << 0.0;
    QTest::newRow("second cycle") << ChartSeries::LaterCycles << 1.62 << 300.0;
    QTest::newRow("second cycle, top") << ChartSeries::LaterCycles << 2.14 << 400.0;
}

void TestLoadDeflectionChart::seriesLand()
{
    QFETCH(ChartSeries, series);
    QFETCH(double, f);
    QFETCH(double, P);

    const Drawn drawn = draw(ChartExamples::withSecondCycle());
    QVERIFY(drawn.layout.valid);
    const QPointF at = drawn.layout.map(f, P);
    // Points on an axis, such as the residual at load 0, may fall beside the plot's edge by
    // rounding; one pixel is allowed for that.
    QVERIFY(drawn.layout.plot.adjusted(-1, -1, 1, 1).contains(at));
    // One pixel is read, at the very place of the reading, so the series' own colour has to be on
    // top there, over axes, grid and other lines.
    QVERIFY2(near(pixelAt(drawn.image, at), ChartStyle::colour(series)),
             qPrintable(pixelAt(drawn.image, at).name()));
    // Where no series passes, the ground.
    const QPointF empty = drawn.layout.map(0.3, 350);
    // At a load of 350 the leftmost series, the first loading line, passes at about 1,83 mm, far
    // from the 0,3 looked at.
    QVERIFY(!colourAround(drawn.image, empty, ChartStyle::colour(series), 4));
}

void TestLoadDeflectionChart::linesJoinThePoints()
{
    const Drawn drawn = draw(ChartExamples::workedExample());
    const LoadDeflectionChart::Layout &at = drawn.layout;
    // Halfway along the solid loading line from step 0 to step 1.
    QVERIFY(colourAround(drawn.image, (at.map(0, 0) + at.map(1.02, 200)) / 2,
                         ChartStyle::colour(ChartSeries::Loading), 1));
    // The dashed unloading line: somewhere along the segment from step 3 to step 4.
    bool found = false;
    // A single probe could fall in a gap between dashes, so several are tried until one hits. With
    // t = 0,5 the point is 0,78 mm at 100. The ends of the segment are left out: there the marks
    // of the steps would be found instead of the line.
    for (double t = 0.2; t <= 0.8 && !found; t += 0.05)
        found = colourAround(drawn.image, at.map(1.32 + t * (0.24 - 1.32), 200 * (1 - t)),
                             ChartStyle::colour(ChartSeries::Unloading), 1);
    QVERIFY(found);
}

void TestLoadDeflectionChart::calculatedLineEnds_data()
{
    QTest::addColumn<LoadDeflectionData>("data");
    QTest::addColumn<double>("f");
    QTest::addColumn<double>("P");

    LoadDeflectionData worked = ChartExamples::workedExample();
    QTest::newRow("P_max from the loading branch") << worked << 4.06 << 400.0;
    // The rows hold copies, so the first one keeps its data. A maximum load given goes before the
    // 400 of the loading branch, and the line ends at 300.
    worked.maximumLoad = 300;
    QTest::newRow("P_max given") << worked << 4.06 << 300.0;
    LoadDeflectionData shorter = ChartExamples::workedExample();
    // Less than the 2,10 mm read: the calculated line is now steeper than the readings and ends
    // inside their range.
    shorter.calculatedDeflection = 1.5;
    QTest::newRow("stiffer than the slab") << shorter << 1.5 << 400.0;
    // Without readings the load can come only from maximumLoad, and the line is drawn all the
    // same.
    LoadDeflectionData alone;
    alone.calculatedDeflection = 2.0;
    alone.maximumLoad = 450;
    QTest::newRow("no readings yet") << alone << 2.0 << 450.0;
}

void TestLoadDeflectionChart::calculatedLineEnds()
{
    QFETCH(LoadDeflectionData, data);
    QFETCH(double, f);
    QFETCH(double, P);

    const auto end = LoadDeflectionChart::calculatedEnd(data);
    // calculatedEnd gives nothing when there is no line to draw, so this has to hold before the
    // end is read.
    QVERIFY(end);
    QCOMPARE(end->f, f);
    QCOMPARE(end->P, P);
    const Drawn drawn = draw(data);
    const QColor colour = ChartStyle::colour(ChartSeries::Calculated);
    QVERIFY(near(pixelAt(drawn.image, drawn.layout.map(f, P)), colour));
    // The line goes on no further than its end, and starts at the origin.
    QVERIFY(!colourAround(drawn.image, drawn.layout.map(f * 1.15, P * 1.15), colour, 3));
    // Looked for 3 % along the line, at about 0,12 mm and 12 in the first row, and not at the
    // origin itself, where the readings have a mark of their own.
    QVERIFY(colourAround(drawn.image, drawn.layout.map(f * 0.03, P * 0.03), colour, 2));
}

void TestLoadDeflectionChart::reversedGauge()
{
    // A gauge mounted the other way reads the deflections below 0.
    LoadDeflectionData data = ChartExamples::workedExample();
    // Only the readings change sign; the calculated deflection stays at +4,06, so the axis has to
    // reach to both sides of 0.
    for (LoadDeflectionPoint &point : data.loading)
        point.f = -point.f;
    for (LoadDeflectionPoint &point : data.unloading)
        point.f = -point.f;
    const Drawn drawn = draw(data);
    QVERIFY(drawn.layout.x.minimum() <= -2.10);
    QVERIFY(drawn.layout.x.maximum() >= 4.06);
    QVERIFY(near(pixelAt(drawn.image, drawn.layout.map(-1.02, 200)),
                 ChartStyle::colour(ChartSeries::Loading)));
    QVERIFY(near(pixelAt(drawn.image, drawn.layout.map(-1.32, 200)),
                 ChartStyle::colour(ChartSeries::Unloading)));
}

// The expected ranges follow from the steps: 4,06 is rounded up to 4,5 and, without the calculated
// line, 2,10 to 2,5. In the rectangles the top is the lowest load, not the upper edge on the
// screen.
void TestLoadDeflectionChart::ranges_data()
{
    QTest::addColumn<LoadDeflectionData>("data");
    QTest::addColumn<QRectF>("range"); // f from left to right, P from top to bottom

    QTest::newRow("worked example, up to the calculated line")
        << ChartExamples::workedExample() << QRectF(QPointF(0, 0), QPointF(4.5, 400));
    LoadDeflectionData noCalculated = ChartExamples::workedExample();
    noCalculated.calculatedDeflection.reset();
    QTest::newRow("worked example, readings only")
        << noCalculated << QRectF(QPointF(0, 0), QPointF(2.5, 400));
    // With nothing but the origin to show, the axes are 1 mm by 100. Once a reading leaves it, as
    // in the row of the first settling, they close in to the narrowest spans, 0,1 and 10.
    QTest::newRow("no readings yet") << LoadDeflectionData() << QRectF(0, 0, 1, 100);
    QTest::newRow("the first row, at the origin") << only({{0, 0}}) << QRectF(0, 0, 1, 100);
    QTest::newRow("a first settling, no load")
        << only({{0, 0}, {0.02, 0}}) << QRectF(0, 0, 0.1, 10);
    // Made from two corners, since the range starts at the negative end: -2,3 is rounded down to
    // -2,5 and 0 closes it on the right.
    QTest::newRow("a gauge reversed")
        << only({{0, 0}, {-1.1, 200}, {-2.3, 400}}) << QRectF(QPointF(-2.5, 0), QPointF(0, 400));
}

void TestLoadDeflectionChart::ranges()
{
    QFETCH(LoadDeflectionData, data);
    QFETCH(QRectF, range);

    const LoadDeflectionChart::Layout layout = draw(data).layout;
    // Compared as the limits of the axes, so the size of the image matters only through the number
    // of ticks there is room for.
    QCOMPARE(layout.x.minimum(), range.left());
    QCOMPARE(layout.x.maximum(), range.right());
    QCOMPARE(layout.y.minimum(), range.top());
    QCOMPARE(layout.y.maximum(), range.bottom());
}

void TestLoadDeflectionChart::tickLabelsApart_data()
{
    QTest::addColumn<LoadDeflectionData>("data");
    QTest::addColumn<QSize>("size");

    QTest::newRow("worked example") << ChartExamples::withSecondCycle() << QSize(600, 400);
    QTest::newRow("worked example, small") << ChartExamples::withSecondCycle() << QSize(320, 220);
    QTest::newRow("worked example, wide") << ChartExamples::withSecondCycle() << QSize(1800, 500);
    // A tick at 1e12 has a label of 13 digits: the number of ticks has to follow the width of the
    // labels, not just that of the plot.
    QTest::newRow("huge values") << only({{0, 0}, {5e8, 3e11}, {1e12, 1e12}}) << QSize(600, 400);
    QTest::newRow("huge negative values")
        << only({{0, 0}, {-7.5e11, 3e11}, {3e11, 1e12}}) << QSize(600, 400);
}

void TestLoadDeflectionChart::tickLabelsApart()
{
    QFETCH(LoadDeflectionData, data);
    QFETCH(QSize, size);

    // The recorder gives the place and width of each text, which pixels would not. Nothing scales
    // the painter here, so its units are the device's and the layout can be compared with the
    // recorded places directly.
    RecordingDevice device(size.width(), size.height(), 96);
    QPainter painter(&device);
    const QRectF rect(QPointF(0, 0), size);
    LoadDeflectionChart::paint(painter, rect, data);
    const LoadDeflectionChart::Layout layout = LoadDeflectionChart::layout(painter, rect, data);
    painter.end();

    // The labels expected under the plot, from left to right.
    QStringList wanted;
    for (double tick : layout.x.ticks())
        wanted.append(layout.x.label(tick));
    QList<RecordingEngine::PlacedText> labels;
    for (const RecordingEngine::PlacedText &text : device.engine().placedTexts) {
        // Below the plot, and not the load's labels, which end left of it.
        if (text.at.y() > layout.plot.bottom() && text.at.x() + text.width > layout.plot.left() &&
            wanted.contains(text.text))
            labels.append(text);
    }
    // As many as there are ticks: a label left out to make room, or painted twice, fails here.
    QCOMPARE(labels.size(), wanted.size());
    // The labels were recorded in the order of painting, so comparing them by index also asks that
    // they are painted from left to right. Each has to begin after the one before it has ended;
    // touching is not enough.
    for (qsizetype i = 0; i < labels.size(); ++i) {
        QCOMPARE(labels[i].text, wanted[i]);
        QVERIFY(labels[i].at.x() >= rect.left());
        QVERIFY(labels[i].at.x() + labels[i].width <= rect.right());
        if (i > 0)
            QVERIFY2(labels[i - 1].at.x() + labels[i - 1].width < labels[i].at.x(),
                     qPrintable(labels[i - 1].text + " runs into " + labels[i].text));
    }
}

// The second column counts the kinds of series with something to draw, up to four: loading,
// unloading, later cycles and calculated line. Unusable values have to drop out alone, without
// taking the rest of the diagram with them.
void TestLoadDeflectionChart::badData_data()
{
    QTest::addColumn<LoadDeflectionData>("data");
    QTest::addColumn<int>("seriesShown");

    QTest::newRow("no points") << LoadDeflectionData() << 0;
    QTest::newRow("one point") << only({{0, 0}}) << 1;
    QTest::newRow("all zero") << only({{0, 0}, {0, 0}, {0, 0}}) << 1;
    QTest::newRow("no load yet") << only({{0, 0}, {0.5, 0}}) << 1;
    QTest::newRow("load, no deflection") << only({{0, 0}, {0, 200}, {0, 400}}) << 1;
    QTest::newRow("negative f, a reversed gauge") << only({{0, 0}, {-1.2, 200}, {-2.3, 400}}) << 1;
    QTest::newRow("negative load") << only({{0, 0}, {1, -200}}) << 1;
    QTest::newRow("huge values") << only({{0, 0}, {5e8, 3e11}, {1e12, 1e12}}) << 1;
    QTest::newRow("tiny values") << only({{0, 0}, {1e-300, 1e-300}, {4e-12, 2e-9}}) << 1;
    // The origin can be placed whatever becomes of the other points, so the loading branch still
    // counts.
    QTest::newRow("past the largest, infinite, not a number")
        << only({{0, 0}, {1e300, 200}, {kInf, 300}, {kNaN, 400}, {1, kNaN}, {2, 1e13}}) << 1;
    // Neither point has a finite coordinate, so the branch counts as empty although it holds two
    // points.
    QTest::newRow("nothing placeable") << only({{kNaN, kNaN}, {kInf, -kInf}}) << 0;
    LoadDeflectionData calcOnly;
    calcOnly.calculatedDeflection = 4.06;
    calcOnly.maximumLoad = 400;
    QTest::newRow("calculated line, no readings") << calcOnly << 1;
    // A deflection alone gives the line no end: there is no load given and no loading branch to
    // take one from.
    LoadDeflectionData calcNoLoad;
    calcNoLoad.calculatedDeflection = 4.06;
    QTest::newRow("calculated deflection, no load to reach") << calcNoLoad << 0;
    // Each of these takes away the calculated line and leaves the two branches. That goes for the
    // maximum load too: an unusable one is not replaced by the 400 of the loading branch.
    for (double bad : {0.0, -4.06, kNaN, kInf, 1e300}) {
        LoadDeflectionData data = ChartExamples::workedExample();
        data.calculatedDeflection = bad;
        QTest::addRow("calculated deflection %g", bad) << data << 2;
        data = ChartExamples::workedExample();
        data.maximumLoad = bad;
        QTest::addRow("maximum load %g", bad) << data << 2;
    }
    LoadDeflectionData emptyCycles = ChartExamples::workedExample();
    // One cycle without points and one whose only point cannot be placed: the count stays at
    // loading, unloading and calculated line.
    emptyCycles.laterCycles = {{}, {{kNaN, 0}}};
    QTest::newRow("later cycles with nothing to draw") << emptyCycles << 3;
    LoadDeflectionData longTitle = ChartExamples::withSecondCycle();
    longTitle.title = QString(400, QLatin1Char('W'));
    QTest::newRow("a title wider than the diagram") << longTitle << 4;
}

void TestLoadDeflectionChart::badData()
{
    QFETCH(LoadDeflectionData, data);
    QFETCH(int, seriesShown);

    QCOMPARE(LoadDeflectionChart::seriesShown(data).size(), seriesShown);
    // Every coordinate painted is a number, and none leaves the rectangle.
    const QRectF rect(20, 30, 600, 400);
    // Larger than the rectangle, which ends at 620 by 430 and starts away from the origin:
    // anything painted from (0, 0) or past the far edges shows up outside it.
    RecordingDevice device(700, 500, 96);
    {
        // The block ends the painter before the recording is read.
        QPainter painter(&device);
        LoadDeflectionChart::paint(painter, rect, data);
        const LoadDeflectionChart::Layout layout = LoadDeflectionChart::layout(painter, rect, data);
        QVERIFY(layout.valid);
        QVERIFY(rect.contains(layout.plot));
        QVERIFY(layout.plot.width() > 100 && layout.plot.height() > 100);
    }
    const RecordingEngine &engine = device.engine();
    QVERIFY(!engine.notFinite);
    QVERIFY(engine.points > 0);
    // The title of 400 letters is excused from this check of coordinates; the check of pixels
    // further down holds for it as well.
    QVERIFY2(rect.contains(engine.bounds) || data.title.size() > 100,
             qPrintable(QStringLiteral("%1 %2 %3 %4")
                            .arg(engine.bounds.left())
                            .arg(engine.bounds.top())
                            .arg(engine.bounds.right())
                            .arg(engine.bounds.bottom())));
    // PDF/A-1, in which pdfIsVector writes the diagram, does not allow transparency.
    QCOMPARE(engine.notOpaque, 0);
    QVERIFY(engine.texts.contains(LoadDeflectionChart::xAxisTitle()));
    // Checked both ways: the text stands there when no series is shown and is absent as soon as
    // one is, be it only the calculated line.
    QCOMPARE(engine.texts.contains(LoadDeflectionChart::noReadingsText()), seriesShown == 0);

    // In pixels too: outside the rectangle the image stays as it was.
    QImage image(700, 500, QImage::Format_ARGB32);
    // A colour to be told from the white the diagram lays under itself.
    image.fill(Qt::magenta);
    {
        QPainter painter(&image);
        LoadDeflectionChart::paint(painter, rect, data);
    }
    // Whole pixels 20 to 619 across and 30 to 429 down, both ends included.
    const QRect inside = rect.toRect();
    int outside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!inside.contains(x, y) && image.pixelColor(x, y) != QColor(Qt::magenta))
                ++outside;
        }
    }
    QCOMPARE(outside, 0);
    // The ground reaches the outermost pixels of two opposite corners, so no rim of the old image
    // stays.
    QCOMPARE(image.pixelColor(inside.topLeft()), QColor(Qt::white));
    QCOMPARE(image.pixelColor(inside.bottomRight()), QColor(Qt::white));
}

// The flag tells whether a diagram can be laid out. Without room for labels and plot, as with the
// stamp of 40 by 30, the layout has to say so rather than give a plot of no or negative size.
void TestLoadDeflectionChart::badRectangles_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<bool>("valid");

    QTest::newRow("no size") << QRectF(10, 10, 0, 0) << false;
    QTest::newRow("negative size") << QRectF(300, 200, -100, -50) << false;
    QTest::newRow("a sliver") << QRectF(10, 10, 400, 3) << false;
    QTest::newRow("a stamp") << QRectF(10, 10, 40, 30) << false;
    QTest::newRow("not a number") << QRectF(kNaN, 0, kNaN, 100) << false;
    QTest::newRow("infinite") << QRectF(0, 0, kInf, kInf) << false;
    QTest::newRow("a small widget") << QRectF(0, 0, 320, 220) << true;
    // Only the rectangle counts, not the device: it reaches from -200 to 1000 on a device 640 wide
    // and is laid out in full.
    QTest::newRow("past the device") << QRectF(-200, -100, 1200, 900) << true;
}

void TestLoadDeflectionChart::badRectangles()
{
    QFETCH(QRectF, rect);
    QFETCH(bool, valid);

    RecordingDevice device(640, 480, 96);
    QPainter painter(&device);
    // Called for the impossible rectangles too: paint has to cope with them by itself, without the
    // caller asking the layout first.
    LoadDeflectionChart::paint(painter, rect, ChartExamples::withSecondCycle());
    const LoadDeflectionChart::Layout layout =
        LoadDeflectionChart::layout(painter, rect, ChartExamples::withSecondCycle());
    painter.end();
    QCOMPARE(layout.valid, valid);
    QVERIFY(!device.engine().notFinite);
    // For a rectangle that cannot be used there is no plot to compare; it is enough that no
    // coordinate was infinite or not a number.
    if (valid) {
        QVERIFY(rect.contains(layout.plot));
        QVERIFY(rect.contains(device.engine().bounds));
    }
}

void TestLoadDeflectionChart::samePhysicalSize_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<double>("scale");

    // A window, a page at 300 and at 1200 dpi, and a text document's page, which lays out at
    // the screen's 96 dpi and prints through a painter scaled to the printer.
    QTest::newRow("window, 96 dpi") << 96 << 1.0;
    QTest::newRow("page, 300 dpi") << 300 << 1.0;
    QTest::newRow("page, 1200 dpi") << 1200 << 1.0;
    // The painter's units are 1/96 inch here, each 3,125 device pixels wide.
    QTest::newRow("text document on a 300 dpi page") << 300 << 300.0 / 96;
}

void TestLoadDeflectionChart::samePhysicalSize()
{
    QFETCH(int, dpi);
    QFETCH(double, scale);

    // 16 x 10 cm in the painter's units, whatever they are.
    const double unitsPerCm = dpi / scale / 2.54;
    // In the last row a centimetre is 300 / 3,125 / 2,54 = 37,8 units, so 16 cm are about 605
    // units and 1890 device pixels.
    const QRectF rect(0, 0, 16 * unitsPerCm, 10 * unitsPerCm);
    RecordingDevice device(int(17 * dpi / 2.54), int(11 * dpi / 2.54), dpi);
    QPainter painter(&device);
    // Set before both calls: layout and paint have to see the same scale to agree on the size of
    // the text.
    painter.scale(scale, scale);
    const LoadDeflectionChart::Layout layout =
        LoadDeflectionChart::layout(painter, rect, ChartExamples::withSecondCycle());
    LoadDeflectionChart::paint(painter, rect, ChartExamples::withSecondCycle());
    painter.end();
    QVERIFY(layout.valid);
    // The margins for labels are the same in centimetres on every device: about 1,5 cm left,
    // 1 cm below.
    const QRectF plot(layout.plot.topLeft() / unitsPerCm, layout.plot.size() / unitsPerCm);
    // In centimetres the limits can be the same for every row. A font sized by the device's dpi
    // without regard to the scale would take margins about three times as wide in the last one.
    QVERIFY2(plot.left() > 1.0 && plot.left() < 2.0, qPrintable(QString::number(plot.left())));
    QVERIFY2(10 - plot.bottom() > 0.7 && 10 - plot.bottom() < 1.5,
             qPrintable(QString::number(plot.bottom())));
    QVERIFY2(plot.width() > 13.5, qPrintable(QString::number(plot.width())));
    QVERIFY2(plot.height() > 6.5, qPrintable(QString::number(plot.height())));
    // The same ticks on every device, so the number of labels does not grow with the resolution.
    QCOMPARE(layout.x.step(), 0.5);
    QCOMPARE(layout.y.step(), 100.0);
    QVERIFY(!device.engine().notFinite);
    // The recorded bounds are in device pixels and the rectangle in painter units, hence the
    // scale; one pixel is left for rounding.
    const QRectF onDevice(QPointF(0, 0), rect.size() * scale);
    QVERIFY(onDevice.adjusted(-1, -1, 1, 1).contains(device.engine().bounds));
}

void TestLoadDeflectionChart::pdfIsVector_data()
{
    QTest::addColumn<bool>("pdfA");

    QTest::newRow("PDF 1.4") << false;
    QTest::newRow("PDF/A-1b, as the report files") << true;
}

void TestLoadDeflectionChart::pdfIsVector()
{
    QFETCH(bool, pdfA);

    const QString pdf = m_dir.filePath(pdfA ? "diagramma-pdfa.pdf" : "diagramma.pdf");
    {
        // The block closes the painter first and the writer after it; only then is the file
        // complete for the tools below.
        QPdfWriter writer(pdf);
        // Without margins the painter's origin is the corner of the sheet, so distances on the
        // page can be given from there.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        writer.setResolution(300);
        if (pdfA)
            writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        QPainter painter(&writer);
        // 16 x 10 cm, 25 mm from the page's top left corner.
        const double perMm = 300 / 25.4;
        // At 300 dpi a millimetre is about 11,8 units: the diagram starts at 295 and is 1890 wide.
        LoadDeflectionChart::paint(painter,
                                   QRectF(25 * perMm, 25 * perMm, 160 * perMm, 100 * perMm),
                                   ChartExamples::withSecondCycle());
    }
    // Names a folder that receives a copy of the PDF to look at; unset or empty, nothing is
    // copied.
    const QByteArray keep = qgetenv("PROVASTA_SHOT_DIR");
    if (!keep.isEmpty()) {
        const QString copy = QDir(QString::fromLocal8Bit(keep)).filePath(QFileInfo(pdf).fileName());
        // QFile::copy does not overwrite, so a copy from an earlier run has to go first.
        QFile::remove(copy);
        QFile::copy(pdf, copy);
    }

    // The dash sends the text to the standard output, where run() reads it. Words drawn as
    // outlines or pixels would not be found in it.
    const QString text = run("pdftotext", {pdf, "-"});
    for (const QString &part :
         {LoadDeflectionChart::xAxisTitle(), LoadDeflectionChart::yAxisTitle(),
          QStringLiteral("Carico"), QStringLiteral("Scarico"), QStringLiteral("Cicli successivi"),
          QStringLiteral("Freccia calcolata"), QStringLiteral("2,5"), QStringLiteral("4,5"),
          QStringLiteral("400"), ChartExamples::withSecondCycle().title})
        QVERIFY2(text.contains(part), qPrintable(part + " not in:\n" + text));
    // pdfimages lists the raster images of the file under a two-line heading: there are none.
    const QString images = run("pdfimages", {"-list", pdf});
    // Also catches the message run() returns in place of a list, since that begins with an angle
    // bracket.
    QVERIFY2(images.startsWith(QStringLiteral("page")), qPrintable(images));
    // Trimmed, because the newline at the end would count as a third line; a single image in the
    // file would make three as well.
    QCOMPARE(images.trimmed().split(QLatin1Char('\n')).size(), 2);
}

// Text can be drawn only with a GUI application running, so this test needs the full main
// function.
QTEST_MAIN(TestLoadDeflectionChart)
#include "tst_loaddeflectionchart.moc"
