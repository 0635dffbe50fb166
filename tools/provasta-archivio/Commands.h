#pragma once

// The commands of provasta-archivio. Each takes the words after its name, writes what it has to
// say in Italian, and returns the exit status: 0 done, 1 failed, 2 the words were not right.

#include <QStringList>
#include <QTextStream>

struct ToolStreams
{
    QTextStream &out;
    QTextStream &err;
};

int runNuovo(const QStringList &args, ToolStreams io);
int runEsempio(const QStringList &args, ToolStreams io);
// Needs a QGuiApplication (fonts, pages); runs on the offscreen platform unless one is set.
int runStampa(const QStringList &args, ToolStreams io);
