/*
 * Lets a test paint through an ordinary QPainter and then ask where everything landed. The device
 * reports a size and a resolution and hands its engine to the painter; the engine follows the
 * painter's transform and maps the points it is given to device coordinates as it notes them. The
 * test reads the engine's tallies and bounds once the painter is done. Nothing resets them, so a
 * second painting on the same device adds to the first.
 */
#pragma once

#include <QLineF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRectF>
#include <QStringList>
#include <QTransform>

#include <algorithm>
#include <cmath>

// A paint device that keeps what is painted on it instead of pixels: every coordinate as it
// reaches the device, the texts, whether any was not a finite number, any raster picture and
// any colour that is not opaque.
class RecordingEngine : public QPaintEngine
{
public:
    // With all features claimed, QPainter passes primitives on untransformed and leaves the
    // transform to the engine, which is why note() maps the points itself.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // The state holds valid news only for the parts flagged dirty. A pen or brush of style none
    // paints nothing, so its colour is not counted.
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
        if ((state.state() & DirtyPen) && state.pen().style() != Qt::NoPen)
            noteColour(state.pen().color());
        if ((state.state() & DirtyBrush) && state.brush().style() != Qt::NoBrush)
            noteColour(state.brush().color());
    }

    void drawPixmap(const QRectF &r, const QPixmap &, const QRectF &) override
    {
        ++rasters;
        note(r.topLeft());
        note(r.bottomRight());
    }
    void drawImage(const QRectF &r, const QImage &, const QRectF &,
                   Qt::ImageConversionFlags) override
    {
        ++rasters;
        note(r.topLeft());
        note(r.bottomRight());
    }
    // The control points of a curve are noted with its ends: the bounds can come out larger than
    // the curve but not smaller.
    void drawPath(const QPainterPath &path) override
    {
        for (int i = 0; i < path.elementCount(); ++i)
            note(QPointF(path.elementAt(i).x, path.elementAt(i).y));
    }
    // The base class turns the integer overloads of polygons, lines, rectangles, ellipses and
    // points into these floating-point ones, so both kinds are recorded.
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode) override
    {
        for (int i = 0; i < count; ++i)
            note(points[i]);
    }
    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            note(lines[i].p1());
            note(lines[i].p2());
        }
    }
    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            note(rects[i].topLeft());
            note(rects[i].bottomRight());
        }
    }
    void drawEllipse(const QRectF &r) override
    {
        note(r.topLeft());
        note(r.bottomRight());
    }
    void drawPoints(const QPointF *points, int count) override
    {
        for (int i = 0; i < count; ++i)
            note(points[i]);
    }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        texts.append(item.text());
        // A length of text is mapped as a line so that scaling counts and translation does not: a
        // width of 30 under a scale of 2 is kept as 60. Only the start of the baseline enters the
        // bounds.
        const QPointF at = m_transform.map(p);
        placedTexts.append(
            {item.text(), at, m_transform.map(QLineF(0, 0, item.width(), 0)).length()});
        note(p);
    }

    // In device coordinates, without pen widths or the extent of texts; null until a finite point
    // is noted.
    QRectF bounds;
    bool notFinite = false;
    int points = 0;
    int rasters = 0;
    // Counts changes of pen or brush to such a colour, not the shapes painted with it.
    int notOpaque = 0;
    QStringList texts;
    // Each text as placed: where its baseline starts, and its length along it.
    struct PlacedText
    {
        QString text;
        QPointF at;
        double width;
    };
    QList<PlacedText> placedTexts;

private:
    void note(const QPointF &point)
    {
        const QPointF at = m_transform.map(point);
        if (!std::isfinite(at.x()) || !std::isfinite(at.y())) {
            // The point is left out of the count and the bounds, which one infinity would stretch
            // for good.
            notFinite = true;
            return;
        }
        // QRectF::united leaves out rectangles of no size: the bounds are kept by hand.
        if (points++ == 0)
            bounds = QRectF(at, at);
        // From (10, 20) a point (5, 30) stretches the bounds to 5..10 by 20..30.
        bounds.setLeft(std::min(bounds.left(), at.x()));
        bounds.setRight(std::max(bounds.right(), at.x()));
        bounds.setTop(std::min(bounds.top(), at.y()));
        bounds.setBottom(std::max(bounds.bottom(), at.y()));
    }
    void noteColour(const QColor &colour)
    {
        if (colour.alpha() != 255)
            ++notOpaque;
    }

    QTransform m_transform;
};

// Owns the engine it lends to the painter, so it has to outlive that painter.
class RecordingDevice : public QPaintDevice
{
public:
    RecordingDevice(int width, int height, int dpi) : m_width(width), m_height(height), m_dpi(dpi)
    {
    }
    QPaintEngine *paintEngine() const override { return &m_engine; }
    RecordingEngine &engine() const { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_width;
        case PdmHeight:
            return m_height;
        case PdmWidthMM:
            // Whole millimetres, cut off: 600 pixels at 96 dpi are 158,75 mm and give 158.
            return int(m_width * 25.4 / m_dpi);
        case PdmHeightMM:
            return int(m_height * 25.4 / m_dpi);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return m_dpi;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        // Qt reads this ratio as a fixed-point number and divides it by the same scale, which
        // gives 1.
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    int m_width;
    int m_height;
    int m_dpi;
    // Mutable because paintEngine() is const in QPaintDevice and yet returns an engine that can be
    // changed.
    mutable RecordingEngine m_engine;
};
