/*
 * Builds an ordered list of folders and returns the first match for a file name in it.
 */
#include "RuntimeFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QStringList RuntimeFiles::searchFolders()
{
    QStringList folders{QDir::currentPath()};
    if (QCoreApplication::instance())
        folders << QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                   QStringLiteral("/../share/provasta"));
#ifdef PROVASTA_SHARE_DIR
    folders << QStringLiteral(PROVASTA_SHARE_DIR);
#endif
    // Removing duplicates keeps the first occurrence, so the order of preference survives.
    folders.removeDuplicates();
    return folders;
}

QString RuntimeFiles::locate(const QString &fileName)
{
    const QStringList folders = searchFolders();
    for (const QString &folder : folders) {
        const QString path = QDir(folder).filePath(fileName);
        if (QFileInfo(path).isFile())
            return QDir::toNativeSeparators(path);
    }
    // first() is valid because searchFolders() puts the current directory in the list
    // unconditionally.
    return QDir::toNativeSeparators(QDir(folders.first()).filePath(fileName));
}
