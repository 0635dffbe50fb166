/*
 * Starts the child, counts the newlines it prints, spins for the chosen delay, then kills it and
 * collects its last output. Failures come back as text beside the output read so far.
 */
#include "KilledWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

KilledWriter::Result KilledWriter::run(const QString &argument, int lines, qint64 delayNs)
{
    Result result;
    QProcess writer;
    writer.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--scrittore"), argument});
    if (!writer.waitForStarted()) {
        result.error = QStringLiteral("writer not started: ") + writer.errorString();
        return result;
    }
    while (result.output.count('\n') < lines) {
        // The 10 s limit starts anew with each chunk, so a slow writer that keeps printing is not
        // cut off.
        if (!writer.waitForReadyRead(10000)) {
            result.error = QStringLiteral("writer stopped: ") +
                           QString::fromLocal8Bit(writer.readAllStandardError());
            return result;
        }
        result.output += writer.readAllStandardOutput();
    }
    // A busy wait: a sleep would let the writer run far past the moment chosen.
    QElapsedTimer spin;
    spin.start();
    while (spin.nsecsElapsed() < delayNs) {
    }
    writer.kill();
    if (!writer.waitForFinished()) {
        result.error = QStringLiteral("the writer did not end when killed");
        return result;
    }
    // Lines printed during the delay, up to the kill, are still unread here.
    result.output += writer.readAllStandardOutput();
    if (writer.exitStatus() != QProcess::CrashExit)
        result.error = QStringLiteral("the writer ended before it was killed");
    return result;
}
