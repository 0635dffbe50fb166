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
    return QStringLiteral("il sistema non ne permette la scrittura");
}

} // namespace

QString whyNotWritten(const QString &path, const QString &libraryWords)
{
    const QString words = libraryWords.trimmed();
    return words.isEmpty() ? sentence(path) : sentence(path) + QStringLiteral(" (") + words + u')';
}
