#pragma once

#include <QRect>
#include <QSizeF>

class QWidget;

// Positions and sizes of the design are in twips (1/1440 inch); this converts them with the
// screen's logical DPI.
class Twips
{
public:
    static double perPixel();
    static int toPixels(double twips);
    static double fromPixels(int pixels);
    static QRect rect(double left, double top, double width, double height);
    // The primary screen in twips.
    static QSizeF screen();
    static void place(QWidget *widget, double left, double top, double width, double height);
    // The widget's geometry (relative to its parent, or on screen for a window) in twips.
    static QRectF geometry(const QWidget *widget);
};
