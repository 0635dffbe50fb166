#pragma once

#include <QString>

// Why a file could not be created or written, as the user reads it: an Italian sentence on
// what the file system shows (no name given, the folder missing, no permission on the folder,
// a read-only file, a full disk); when it shows none of these, a general sentence with Qt's or
// the system's own words in brackets, if they say anything.
QString whyNotWritten(const QString &path, const QString &libraryWords = QString());
