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
    // The matching records in counter order, each with the outcome of its readings
    // (ReadingsOutcome); a refusal names the file and the cause.
    static Esito read(const QString &file, const SelectionFormula &formula,
                      QList<ArchiveRecord> &records);
    // The same without the outcome of their readings, for a caller that reads the readings
    // itself: they are read once.
    static Esito readWithoutOutcome(const QString &file, const SelectionFormula &formula,
                                    QList<ArchiveRecord> &records);
    // The counters of all its records in order, to be read one by one (a batch over a whole
    // archive holds one record at a time).
    static Esito counters(const QString &file, QList<qint64> &counters);
};
