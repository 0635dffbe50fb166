#pragma once

#include <QHash>
#include <QString>

// One record of the archive as it is stored: the text of each column by column name
// (contatore as its decimal digits). A column the file lacks or holds as null is absent.
using ArchiveRecord = QHash<QString, QString>;
