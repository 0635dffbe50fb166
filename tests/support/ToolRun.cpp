/*
 * Starts the tool as a child process, waits for it and hands back its exit status and both outputs
 * decoded as UTF-8; when it does not start or end in time, the result keeps its defaults.
 */
#include "ToolRun.h"

#include <QProcess>

QString ToolRun::toolPath()
{
    return QStringLiteral(PROVASTA_TEST_BINARY_DIR "/../provasta-archivio");
}

ToolRun ToolRun::run(const QStringList &args, const QString &folder,
                     const QProcessEnvironment &environment)
{
    QProcess tool;
    tool.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        tool.setWorkingDirectory(folder);
    tool.start(toolPath(), args);
    ToolRun run;
    if (!tool.waitForFinished(120000))
        return run;
    run.status = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    run.out = QString::fromUtf8(tool.readAllStandardOutput());
    run.err = QString::fromUtf8(tool.readAllStandardError());
    return run;
}
