#pragma once

#include "ui/Dialogs.h"

#include <cstdio>

// A dialog seam that shows nothing: a benchmark asks nothing, and a message goes to standard
// error, where a run that went wrong shows it.
class SilentDialogs : public Dialogs
{
public:
    void message(QWidget *, const QString &text) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    QString inputBox(QWidget *, const QString &, const QString &, const QString &d) override
    {
        return d;
    }
    std::optional<QString> openFile(QWidget *, const QString &, int) override { return {}; }
    void setPointer(Pointer) override {}
};
