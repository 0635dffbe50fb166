#pragma once

#include <QByteArray>
#include <QString>

// Files as the tests look at them.
namespace TestFiles {

// The SHA-256 of a file's bytes, to compare before and after; empty when it cannot be read.
QByteArray sha256Of(const QString &path);
// Writes bytes as the whole file; false when that fails.
bool writeBytes(const QString &path, const QByteArray &bytes);
// The templates and the help as the sources hold them.
QString shareFolder();

} // namespace TestFiles
