#pragma once

#include "ArchiveRecord.h"
#include "SelectionFormula.h"
#include "core/Esito.h"

#include <QList>
#include <QString>

// Reads the records a selection formula picks from an archive file, read-only: the file is
// never created or written, whatever state it is in.
class ArchiveReader
{
public:
    // The matching records in counter order; a refusal names the file and the cause.
    static Esito read(const QString &file, const SelectionFormula &formula,
                      QList<ArchiveRecord> &records);
};
