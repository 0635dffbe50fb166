#pragma once

// The commands of provasta-archivio. Each takes the words after its name, writes what it has to
// say in Italian, and returns the exit status: 0 done, 1 failed, 2 the words were not right.

#include <QStringList>
#include <QTextStream>

#include <optional>

struct ToolStreams
{
    QTextStream &out;
    QTextStream &err;
};

int runNuovo(const QStringList &args, ToolStreams io);
int runEsempio(const QStringList &args, ToolStreams io);
// Needs a QGuiApplication (fonts, pages); runs on the offscreen platform unless one is set.
int runStampa(const QStringList &args, ToolStreams io);
// letture ARCHIVIO CONTATORE --importa FILE.csv | --esporta FILE.csv
int runLetture(const QStringList &args, ToolStreams io);
// verifica ARCHIVIO CONTATORE
int runVerifica(const QStringList &args, ToolStreams io);
// copia SORGENTE DESTINAZIONE
int runCopia(const QStringList &args, ToolStreams io);

// The record's counter as the user wrote it (digits only); empty, after saying so on err, when
// it is not one.
std::optional<qint64> counterArgument(const QString &text, ToolStreams io);
