#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// provasta-archivio of this build, run as a user runs it, and what it said.
struct ToolRun
{
    int status = -1; // the exit status; -1 when it crashed or did not end in time
    QString out;
    QString err;

    static QString toolPath();
    // Runs the tool with args in folder (the test's own when empty), waiting up to two minutes.
    static ToolRun
    run(const QStringList &args, const QString &folder = QString(),
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());
};
