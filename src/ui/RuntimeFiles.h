#pragma once

#include <QString>
#include <QStringList>

// Where the program finds its runtime files (report templates, help): the current directory
// first, then the installed share folder beside the executable, then the folder the build was
// configured to install into.
class RuntimeFiles
{
public:
    // The full name of the file to read: the first folder that holds it, or the name in the
    // current directory when none does (so a message can say where it was looked for).
    static QString locate(const QString &fileName);
    static QStringList searchFolders();
};
