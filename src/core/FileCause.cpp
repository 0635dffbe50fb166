#include "FileCause.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

QString sentence(const QString &path)
{
    if (path.trimmed().isEmpty())
        return QStringLiteral("non è stato indicato il nome del file");
    const QFileInfo info(path);
    const QString folder = QDir::toNativeSeparators(info.absolutePath());
    if (info.isDir())
        return QStringLiteral("è una cartella, non un file");
    if (!QFileInfo(info.absolutePath()).isDir())
        return QStringLiteral("la cartella \"%1\" non esiste").arg(folder);
    if (info.exists() && !info.isWritable())
        return QStringLiteral("il file è di sola lettura");
    if (!info.exists() && !QFileInfo(info.absolutePath()).isWritable())
        return QStringLiteral("mancano i permessi per scrivere nella cartella \"%1\"").arg(folder);
    const QStorageInfo storage(info.absolutePath());
    if (storage.isValid() && storage.isReadOnly())
        return QStringLiteral("il disco è di sola lettura");
    // Only a real disk can be full: the system's own folders (/proc) have no size at all.
    if (storage.isValid() && storage.bytesTotal() > 0 && storage.bytesAvailable() == 0)
        return QStringLiteral("il disco è pieno");
    return QString();
}

} // namespace

QString whyNotWritten(const QString &path, const QString &libraryWords)
{
    // A cause found here is said in Italian alone; the library's English words follow only
    // the general sentence, where they are the one clue, and never its "Unknown error".
    const QString cause = sentence(path);
    if (!cause.isEmpty())
        return cause;
    const QString words = libraryWords.trimmed();
    const QString general = QStringLiteral("il sistema non ne permette la scrittura");
    if (words.isEmpty() || words == QLatin1String("Unknown error"))
        return general;
    return general + QStringLiteral(" (") + words + u')';
}
