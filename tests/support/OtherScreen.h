#pragma once

// A test row for a screen of another size than the test's own: the same test function and row,
// run by a copy of the test program started on an offscreen screen of that size.

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace otherscreen {

// Runs `function` with the current data row on a screen of `screen`; empty when it passed,
// otherwise what the copy printed.
inline QString run(const QSize &screen, const char *function)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("no screen file");
    file.write(QStringLiteral("{\"screens\":[{\"name\":\"prova\",\"x\":0,\"y\":0,"
                              "\"width\":%1,\"height\":%2,\"logicalDpi\":96,"
                              "\"logicalBaseDpi\":96,\"dpr\":1}]}")
                   .arg(QString::number(screen.width()), QString::number(screen.height()))
                   .toUtf8());
    file.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(function) + QLatin1Char(':') +
                 QString::fromUtf8(QTest::currentDataTag())});
    if (!child.waitForFinished(60000))
        return QStringLiteral("the run on the other screen did not end");
    const QByteArray output = child.readAll();
    // initTestCase, the row and cleanupTestCase.
    const bool passed = child.exitCode() == 0 && output.contains("Totals: 3 passed, 0 failed");
    return passed ? QString() : QString::fromUtf8(output);
}

} // namespace otherscreen
