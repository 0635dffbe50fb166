#pragma once

#include "Esito.h"
#include "JournalLock.h"
#include "Lavoro.h"
#include "LoadTest.h"
#include "Parsed.h"

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>

// The recovery file of the readings: every change the user confirms is appended to it and on
// disk (flushed and synced) before the call returns, so that after a crash, a SIGKILL or a
// power cut the readings can be rebuilt up to the last confirmed change. It holds the gauges
// and the settings too, and the job they belong to (every field of the record), so that the
// checks and the documents have it after a restore. One per running program, in the folder the
// caller gives (the user's data folder); a lock beside it tells a running program's file from one
// left behind.
//
// The file is text, one record per line, each ending with a checksum of its own. A line cut
// short at the end is a change that was never confirmed, and is left out; a damaged line
// anywhere else loses its own change only, and the lines after it still read. The file is read
// in blocks, so reading it takes the memory of the readings it gives back, not of the file.
// Now and then the file is rewritten whole with the readings as they are (written beside it
// and renamed, so either the old or the new file is there).
class LoadTestJournal
{
public:
    static constexpr qint64 defaultCompactionSize = 1024 * 1024;

    // What a recovery file gives back.
    struct Recovered
    {
        // How much of the file the readings hold.
        enum class Outcome
        {
            Whole,       // every change in it (a line cut short at the very end is none)
            Partly,      // some lines lost, or the rest of the file could not be read
            Unreadable,  // the file could not be opened
            NotAJournal, // not a recovery file, or its first line is damaged
            Newer,       // a recovery file of a newer version of the program: not read
        };

        LoadTest test;
        // The job the readings belong to; none in a file written before jobs were kept, or
        // whose job's line was lost.
        std::optional<Lavoro> job;
        QString description; // what begin() was told, e.g. the job's owner and place
        QDateTime started;   // when the file was begun (UTC)
        QDateTime lastChange;
        Outcome outcome = Outcome::Whole;
        int droppedLines = 0;       // lines left out: cut short at the end, damaged
        QList<qsizetype> lostLines; // the first damaged lines, counted from 1
        // Empty when the file is whole. Otherwise what was lost or why nothing was read, in
        // Italian; test then holds what could be rebuilt.
        QString problem;

        // Everything in the file is in test: once restored, the file may go.
        bool whole() const { return outcome == Outcome::Whole; }
    };

    LoadTestJournal();
    // Closes the file and keeps it: its readings were not stored.
    ~LoadTestJournal();
    LoadTestJournal(const LoadTestJournal &) = delete;
    LoadTestJournal &operator=(const LoadTestJournal &) = delete;

    // Begins a new file in folder (made when missing) holding the test and the job as they
    // are, and keeps it locked while this object lives. A journal already begun is closed first
    // (its file stays).
    Esito begin(const QString &folder, const LoadTest &test, const QString &description = {},
                const std::optional<Lavoro> &job = std::nullopt);
    bool isOpen() const { return m_file.isOpen(); }
    QString filePath() const { return m_file.fileName(); }
    // The readings as the file holds them: what a recovery would give.
    const LoadTest &test() const { return m_test; }
    const std::optional<Lavoro> &job() const { return m_job; }

    // One call per confirmed change, each checked as the LoadTest checks it; a refused change
    // writes nothing. A message comes back too when the disk refuses the write: test() holds
    // the change all the same, and the next call writes the file whole again.
    Esito recordRow(qsizetype index, const ReadingRow &row); // the row at index, replaced
    Esito recordInsertedRow(qsizetype index, const ReadingRow &row);
    Esito recordRemovedRow(qsizetype index);
    Esito recordSettings(const LoadTestSettings &settings);
    // The whole test: after a change of the gauges, an import, "Riempi dal lavoro", Leggi.
    Esito recordTest(const LoadTest &test);
    // The job as it is now; nothing is written when the file already holds it.
    Esito recordJob(const Lavoro &job);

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
    // Renames a file left behind out of the way of the next start ("….danneggiato"), for a file
    // that could not be restored whole: the new name, or why it could not be renamed.
    static Parsed<QString> setAside(const QString &path);

private:
    Esito record(const QStringList &fields);
    Esito rewrite();
    Esito writeFailed() const;

    QFile m_file;
    JournalLock m_lock;
    LoadTest m_test;
    std::optional<Lavoro> m_job;
    QString m_description;
    QDateTime m_started;
    qint64 m_compactionSize = defaultCompactionSize;
    qint64 m_rewrittenSize = 0;
    bool m_rewriteNeeded = false;
};
