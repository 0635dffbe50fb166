// Painting the load-deflection diagram of a long test (200 rows, each a point of the diagram)
// as the readings window repaints it after a typed reading, into an 800 x 500 image, against
// the floor: the same image filled and the same 200 points drawn as one bare polyline. And the
// same diagram on an A4 PDF page at 16 x 10 cm, against the page with one line of text.
// Medians of repeated runs, printed as rows "figure<TAB>median<TAB>floor<TAB>unit".
#include "Timing.h"
#include "chart/LoadDeflectionChart.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using timing::medianMs;

// Two cycles to 480 kg/m² read every 12 kg/m², with a little softening and a residual.
LoadDeflectionData longTest()
{
    LoadDeflectionData data;
    data.title = QStringLiteral("Solaio piano primo, campata A-B: comparatore F1");
    auto f = [](double load, double residual) {
        return residual + 2.4 * load / 480 + 0.15 * std::pow(load / 480, 3);
    };
    for (int i = 0; i <= 40; ++i)
        data.loading.append({f(12.0 * i, 0), 12.0 * i});
    for (int i = 40; i >= 0; --i)
        data.unloading.append({f(12.0 * i, 0.25 * (40 - i) / 40.0), 12.0 * i});
    QList<LoadDeflectionPoint> second;
    for (int i = 0; i <= 40; ++i)
        second.append({f(12.0 * i, 0.25), 12.0 * i});
    for (int i = 40; i >= 0; --i)
        second.append({f(12.0 * i, 0.25 + 0.05 * (40 - i) / 40.0), 12.0 * i});
    // Hold readings of the top steps bring the rows to 200.
    while (data.loading.size() + data.unloading.size() + second.size() < 200)
        second.append(second.last());
    data.laterCycles = {second};
    data.calculatedDeflection = 4.06;
    return data;
}

QPolygonF polylineOf(const LoadDeflectionData &data, const QRectF &rect)
{
    QPolygonF line;
    auto add = [&](const QList<LoadDeflectionPoint> &points) {
        for (const LoadDeflectionPoint &p : points)
            line.append(QPointF(rect.left() + p.f * 100, rect.bottom() - p.P * 0.8));
    };
    add(data.loading);
    add(data.unloading);
    for (const auto &cycle : data.laterCycles)
        add(cycle);
    return line;
}

void toPdf(const std::function<void(QPainter &, const QRectF &)> &paint)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter writer(&out);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    writer.setResolution(300);
    QPainter painter(&writer);
    const double perMm = 300 / 25.4;
    paint(painter, QRectF(25 * perMm, 25 * perMm, 160 * perMm, 100 * perMm));
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const LoadDeflectionData data = longTest();
    const int rows = int(data.loading.size() + data.unloading.size() + data.laterCycles[0].size());
    QImage image(800, 500, QImage::Format_ARGB32_Premultiplied);
    const QRectF rect(0, 0, 800, 500);
    const QPolygonF bare = polylineOf(data, rect);

    const double diagram = medianMs(
        [&] {
            QPainter painter(&image);
            LoadDeflectionChart::paint(painter, rect, data);
        },
        400);
    const double floor = medianMs(
        [&] {
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.drawPolyline(bare);
        },
        400);
    std::printf("chart: diagram of %d rows, 800x500 image\t%.3f\t%.3f\tms\n", rows, diagram, floor);

    const double page = medianMs(
        [&] {
            toPdf([&](QPainter &painter, const QRectF &at) {
                LoadDeflectionChart::paint(painter, at, data);
            });
        },
        50);
    const double pageFloor = medianMs(
        [&] {
            toPdf([&](QPainter &painter, const QRectF &at) {
                painter.drawText(at, Qt::AlignCenter, LoadDeflectionChart::xAxisTitle());
            });
        },
        50);
    std::printf("chart: diagram of %d rows, A4 PDF page\t%.3f\t%.3f\tms\n", rows, page, pageFloor);
    return 0;
}
