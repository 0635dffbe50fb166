#pragma once

#include <QObject>

// Tells the windows that outlive their opener (the print preview) that the program is ending.
class ProgramEnd : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void ending();
};
