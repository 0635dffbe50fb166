#pragma once

#include "Esito.h"
#include "JournalLock.h"
#include "LoadTest.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

// The recovery file of the readings: every change the user confirms is appended to it and on
// disk (flushed and synced) before the call returns, so that after a crash, a SIGKILL or a
// power cut the readings can be rebuilt up to the last confirmed change. It holds the gauges
// and the settings too. One per running program, in the folder the caller gives (the user's
// data folder); a lock beside it tells a running program's file from one left behind.
//
// The file is text, one record per line, each ending with a checksum of its own: a line cut
// short or damaged at the end is left out when reading, and what came before it stands. Now
// and then the file is rewritten whole with the readings as they are (written beside it and
// renamed, so either the old or the new file is there).
class LoadTestJournal
{
public:
    static constexpr qint64 defaultCompactionSize = 1024 * 1024;

    // What a recovery file gives back.
    struct Recovered
    {
        LoadTest test;
        QString description; // what begin() was told, e.g. the job's owner and place
        QDateTime started;   // when the file was begun (UTC)
        QDateTime lastChange;
        int droppedLines = 0; // lines left out at the end (cut short or damaged)
        // Empty when the file was read to its end (a line cut short at the very end included).
        // Otherwise why it was not, in Italian; test then holds what could be rebuilt.
        QString problem;
    };

    LoadTestJournal();
    // Closes the file and keeps it: its readings were not stored.
    ~LoadTestJournal();
    LoadTestJournal(const LoadTestJournal &) = delete;
    LoadTestJournal &operator=(const LoadTestJournal &) = delete;

    // Begins a new file in folder (made when missing) holding the test as it is, and keeps it
    // locked while this object lives. A journal already begun is closed first (its file stays).
    Esito begin(const QString &folder, const LoadTest &test, const QString &description = {});
    bool isOpen() const { return m_file.isOpen(); }
    QString filePath() const { return m_file.fileName(); }
    // The readings as the file holds them: what a recovery would give.
    const LoadTest &test() const { return m_test; }

    // One call per confirmed change, each checked as the LoadTest checks it; a refused change
    // writes nothing. A message comes back too when the disk refuses the write: test() holds
    // the change all the same, and the next call writes the file whole again.
    Esito recordRow(qsizetype index, const ReadingRow &row); // the row at index, replaced
    Esito recordInsertedRow(qsizetype index, const ReadingRow &row);
    Esito recordRemovedRow(qsizetype index);
    Esito recordSettings(const LoadTestSettings &settings);
    // The whole test: after a change of the gauges, an import, "Riempi dal lavoro", Leggi.
    Esito recordTest(const LoadTest &test);

    // The readings are stored in an archive: the file goes.
    Esito remove();
    // The file stays, unlocked, for the next start to offer.
    void close();

    // For tests: the size past which the file is rewritten whole.
    void setCompactionSize(qint64 bytes) { m_compactionSize = bytes; }

    // Files in folder that no running program holds, the most recently changed first.
    static QStringList leftovers(const QString &folder);
    static Recovered read(const QString &path);
    // Removes a file left behind (after it was restored or refused), with its lock.
    static Esito discard(const QString &path);

private:
    Esito record(const QStringList &fields);
    Esito rewrite();
    Esito writeFailed() const;

    QFile m_file;
    JournalLock m_lock;
    LoadTest m_test;
    QString m_description;
    QDateTime m_started;
    qint64 m_compactionSize = defaultCompactionSize;
    qint64 m_rewrittenSize = 0;
    bool m_rewriteNeeded = false;
};
