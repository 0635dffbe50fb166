#pragma once

#include "core/Esito.h"

#include <QString>

#include <functional>

// Copies one archive whole into another, empty one, of either kind (a file to a server, a
// server to a file, ...): every record with its counter and its readings, in one transaction,
// so that a copy that fails leaves nothing behind. The destination's counter then goes on after
// the highest one copied. The copy is read back and compared with the original, column by
// column, records and readings.
//
// A destination file that does not exist is made as "provasta-archivio nuovo" makes it; a
// database on a server that holds no table gets the archive's tables first, as "nuovo" makes
// them. A destination that holds any record or reading is refused.
class ArchiveCopy
{
public:
    enum class Stage
    {
        Copying,
        Checking,
    };
    // Called after each record: the stage, the records done and the records in all.
    using Progress = std::function<void(Stage stage, qint64 done, qint64 total)>;

    struct Outcome
    {
        qint64 copied = 0;      // records
        qint64 readingRows = 0; // rows of the readings' tables
        qint64 checked = 0;     // records read back and compared
        qint64 differing = 0;   // records whose copy differs, in the record or in its readings
        QString firstDifference;
    };

    static Esito run(const QString &source, const QString &destination, Outcome &outcome,
                     const Progress &progress = {});
};
