/*
 * Keeps its own copy of the last data given and has LoadDeflectionChart draw it over the whole
 * widget at each paint event; setData() only stores and schedules, so several calls before the
 * next paint cost one drawing.
 */
#include "LoadDeflectionView.h"

#include "LoadDeflectionChart.h"
#include "ui/Twips.h"

#include <QPainter>

LoadDeflectionView::LoadDeflectionView(QWidget *parent) : QWidget(parent)
{
    // The diagram paints its whole ground.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void LoadDeflectionView::setData(const LoadDeflectionData &data)
{
    m_data = data;
    update();
}

QSize LoadDeflectionView::sizeHint() const
{
    return Twips::rect(0, 0, 9000, 5700).size();
}

QSize LoadDeflectionView::minimumSizeHint() const
{
    return Twips::rect(0, 0, 5400, 3600).size();
}

void LoadDeflectionView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    LoadDeflectionChart::paint(painter, rect(), m_data);
}
