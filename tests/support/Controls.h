#pragma once

// A window's control found by its object name (the design's name, as "Text1(3)"): a test that
// asks for a control the window lacks stops at once, naming it, instead of crashing further on.

#include <QString>
#include <QWidget>

template <typename T = QWidget> T *control(QWidget *window, const QString &name)
{
    T *found = window->findChild<T *>(name);
    if (!found)
        qFatal("no control %s in %s", qPrintable(name), qPrintable(window->objectName()));
    return found;
}
