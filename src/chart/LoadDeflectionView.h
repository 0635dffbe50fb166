#pragma once

#include "LoadDeflectionData.h"

#include <QWidget>

// The load–deflection diagram in a window: shows the data last given, drawn by
// LoadDeflectionChart as the printed report draws it.
class LoadDeflectionView : public QWidget
{
    Q_OBJECT

public:
    explicit LoadDeflectionView(QWidget *parent = nullptr);

    const LoadDeflectionData &data() const { return m_data; }
    // Shows data from the next paint on.
    void setData(const LoadDeflectionData &data);

    // About 16 x 10 cm, the size of the printed diagram.
    QSize sizeHint() const override;
    // The smallest size at which the labels stay readable.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LoadDeflectionData m_data;
};
