/*
 * Hashes and writes whole files for the tests and gives the source tree's share folder; the QFile
 * in each helper closes the file when it goes out of scope.
 */
#include "TestFiles.h"

#include <QCryptographicHash>
#include <QFile>

namespace TestFiles {

QByteArray sha256Of(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString shareFolder()
{
    return QStringLiteral(PROVASTA_SOURCE_DIR "/share");
}

} // namespace TestFiles
