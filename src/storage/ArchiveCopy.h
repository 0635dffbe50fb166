#pragma once

#include "core/Esito.h"

#include <QString>

#include <functional>

// Copies one archive whole into another, empty one, of either kind (a file to a server, a
// server to a file, ...): every record with its counter and its readings, in one transaction,
// so that a copy that fails leaves nothing behind. The destination's counter then goes on after
// the highest one copied. Before it commits, the copy is compared with the original by a digest
// of each table that both sides compute (order aside); a copy that differs is rolled back, with
// its first difference named. A text the server cannot keep (a NUL, bytes that are not UTF-8)
// is refused by record and column before it is sent.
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
    // Called after each record copied (between two files, once the records are all in), and
    // when the check starts and after the records are checked: the stage, the records done and
    // the records in all.
    using Progress = std::function<void(Stage stage, qint64 done, qint64 total)>;

    struct Outcome
    {
        qint64 copied = 0;      // records
        qint64 readingRows = 0; // rows of the readings' tables
        qint64 checked = 0;     // records read back and compared
        qint64 differing = 0;   // records found different when the copy was refused for it
        QString firstDifference;
    };

    static Esito run(const QString &source, const QString &destination, Outcome &outcome,
                     const Progress &progress = {});
};
