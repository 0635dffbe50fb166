/*
 * Converts between twips and pixels through one factor, perPixel(), which is read again from the
 * primary screen at each conversion.
 */
#include "Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

double Twips::perPixel()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // At 96 DPI, also the fallback, one pixel is 1440 / 96 = 15 twips.
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

int Twips::toPixels(double twips)
{
    // Rounds to the nearest pixel, halves away from zero: at 15 twips per pixel, 22.5 twips give
    // 2.
    return int(std::lround(twips / perPixel()));
}

double Twips::fromPixels(int pixels)
{
    return pixels * perPixel();
}

QRect Twips::rect(double left, double top, double width, double height)
{
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

QSizeF Twips::screen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen, 800 x 600 at the fallback DPI gives 12000 x 9000 twips.
    const QSize size = screen ? screen->geometry().size() : QSize(800, 600);
    return QSizeF(fromPixels(size.width()), fromPixels(size.height()));
}

void Twips::place(QWidget *widget, double left, double top, double width, double height)
{
    widget->setGeometry(rect(left, top, width, height));
}

QRectF Twips::geometry(const QWidget *widget)
{
    const QRect g = widget->geometry();
    return QRectF(fromPixels(g.x()), fromPixels(g.y()), fromPixels(g.width()),
                  fromPixels(g.height()));
}
