#pragma once

// What every fuzz target shares.

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

namespace fuzz {

// A property that does not hold stops the run as a crash, which libFuzzer keeps with its input.
inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The target's own folder for the files it writes: in memory where the system has /dev/shm, so
// that writing and syncing leave room for many runs a second.
inline const QTemporaryDir &scratchFolder(const QString &target)
{
    static const QTemporaryDir dir((QDir(QStringLiteral("/dev/shm")).exists()
                                        ? QStringLiteral("/dev/shm/")
                                        : QDir::tempPath() + QLatin1Char('/')) +
                                   target + QStringLiteral("-XXXXXX"));
    return dir;
}

} // namespace fuzz
