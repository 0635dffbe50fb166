#pragma once

#include <QWidget>

// The archive window: one record of the archive at a time.
class ArchiveWindow : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
};
