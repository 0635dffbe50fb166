#pragma once

#include "BoundBoxes.h"
#include "RecordQuestions.h"
#include "core/LoadTest.h"
#include "storage/ArchiveFile.h"
#include "storage/RecordTable.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct ArchiveColumn;
class ArchiveSession;
class QLineEdit;
class QPlainTextEdit;

// The record cursor of the archive window's data control Data1: it opens the table Provasta of
// one archive file, keeps one record current and ties boxes to its columns. It holds only the
// record on show, its key and its position, the new record pending and the texts last read
// into the boxes: every move is one read of one row by key, so opening, moving and going to the
// last record cost the same for 10 or 1,000,000 records. The records are counted once, in the
// background on a connection of their own, and the count is kept while no other program writes:
// until it is known, the last record (and a new one) is shown at once with its position
// unknown, which follows when the count arrives. A count that another program's write may have
// overtaken is thrown away and made again, so a position given is never wrong. Edits reach the file
// when the record is left, updated or closed, and only while the record in the file is still the
// one shown. What it must ask goes to its RecordQuestions; what it tells, to the hooks below, which
// the navigation bar (RecordBinding) turns into signals.
class RecordCursor
{
public:
    using Action = RecordQuestions::Action;
    using Resolution = RecordQuestions::Resolution;

    RecordCursor();
    RecordCursor(const RecordCursor &) = delete;
    RecordCursor &operator=(const RecordCursor &) = delete;
    virtual ~RecordCursor();

    void setDatabaseName(const QString &file) { m_databaseName = file; }
    const QString &databaseName() const { return m_databaseName; }
    QString recordSource() const;
    void setBusyTimeout(int ms) { m_busyTimeoutMs = ms; }
    // What the program has learnt about archive files while it runs; without one the binding
    // keeps its own.
    void setSession(ArchiveSession *session) { m_session = session; }
    // Who answers the binding's questions (it stays the caller's); without anyone, the
    // answers of RecordQuestions itself.
    void setQuestions(RecordQuestions *questions) { m_questions = questions; }

    // Ties a box to a column of the column table. A text box takes at most limit characters
    // when typed (0: no limit); a longer text from the file is still shown whole.
    void bindBox(QLineEdit *box, const ArchiveColumn &column);
    void bindBox(QPlainTextEdit *box, const ArchiveColumn &column);

    // Opens the file and the table and shows the first record; raises the error event, closes
    // the file and leaves no records when that fails.
    bool open();
    // Writes a pending record and the edits on show, then closes the file. False, with the
    // file still open and the record still pending, when the write failed.
    bool close();
    // Closes the file without writing anything.
    void discard();
    bool isOpen() const;
    bool isReadOnly() const;

    // The records of the table, counted at once when the count is not known; -1 when it fails.
    int recordCount();
    // 0-based position of the current record, -1 when none or while it is not known yet. A new
    // record not yet written stands after the last one.
    int absolutePosition() const;
    // False while the current record's position waits for the count in the background.
    bool isPositionKnown() const;
    // Waits at most ms for a count in flight to be read from the file, without taking it in:
    // it is taken at the next turn of the event loop. False when none is in flight or it did
    // not end in time.
    bool waitForCount(int ms);
    // Waits at most ms for every read in the background (the count, the check before the first
    // write) to end, each holding the file for reading meanwhile; true when none is left.
    bool waitForReads(int ms);
    bool hasCurrent() const { return m_pending || m_current; }
    bool isNewRecord() const { return m_pending.has_value(); }
    bool isEdited() const;
    // The counter of the record on show, -1 when none.
    qint64 currentCounter() const;
    // The counter of the record last written by update or on leaving it, -1 when none.
    qint64 lastWritten() const { return m_lastWritten; }
    const ArchiveProblem &lastProblem() const { return m_lastProblem; }
    QString connectionName() const;

    bool moveFirst();
    bool movePrevious();
    bool moveNext();
    bool moveLast();
    // Reads every record before the position: for short jumps.
    bool moveTo(int position);
    bool moveToCounter(qint64 counter);
    // A new, empty record becomes current with its counter already reserved in the file.
    bool addNew();
    // The readings of the load test that the pending new record is written with, in the same
    // transaction (SALVA sets them after addNew). A new record starts without readings.
    void setNewRecordReadings(const LoadTest &readings);
    LoadTest newRecordReadings() const;
    // Writes the boxes into the current record (adds a new one to the file), without the
    // validate event.
    bool update();
    // Removes the current record at once; there is no current record until the next move.
    // A record another program changed after it was shown is removed only when the handler of
    // changedBeforeRemoval says so; reloaded, it stays on show and remove gives false.
    bool remove();
    // Reads the table again and shows its first record; opens the file when it is not open.
    bool refresh();

protected:
    // The current record changed (also on the first positioning).
    virtual void onRepositioned() {}
    // The position of the current record, unknown when it was shown, is known now.
    virtual void onPositionKnown() {}
    // A new record has reached the file together with the readings of its load test.
    virtual void onReadingsStored(qint64 counter) { Q_UNUSED(counter); }
    // An error that nobody showed (RecordQuestions::showError gave false).
    virtual void onErrorNotShown(const QString &text) { Q_UNUSED(text); }
    // Who is asked for the password of an archive on a server; none: nobody, and a missing
    // password is told about with where to write it.
    virtual ArchiveFile::PasswordSource passwordSource() { return {}; }

private:
    // Where a record stands: its 0-based position or, while the records are being counted, how
    // many records stand after it (-1: after the last one).
    struct Place
    {
        qint64 value = -1;
        bool fromEnd = false;
        Place next() const { return {fromEnd ? value - 1 : value + 1, fromEnd}; }
        Place previous() const { return {fromEnd ? value + 1 : value - 1, fromEnd}; }
        // Where the record after this one stands once this one is removed.
        Place afterRemoval() const { return {fromEnd ? value - 1 : value, fromEnd}; }
    };
    // A new record not yet written: its counter, reserved, and the empty row that holds it in
    // a table whose counters have no place of their own.
    struct Pending
    {
        qint64 counter = -1;
        std::optional<RecordTable::Key> placeholder;
        Place place;
        LoadTest readings; // written with the record, in its transaction
    };
    using Row = RecordTable::Row;

    void raiseError(const ArchiveProblem &problem);
    bool failed(const ArchiveProblem &problem);
    bool othersWrote();
    std::optional<qint64> records();
    bool showFirst();
    bool show(const std::optional<Row> &row, Place place, bool exact);
    // The count in the background: started when it is not known and none is in flight, taken
    // in when it arrives, dropped when another program wrote, moved by the program's own writes.
    void needCount();
    void countArrived(BackgroundRead *read);
    void forgetCount();
    void countMoved(int records);
    bool settle();
    void showNone();
    bool leave(Action action);
    // moving: a move waits for it, and stops when the user reloads a record changed elsewhere.
    bool writeCurrent(bool moving);
    bool insertNew();
    bool updateExisting(bool moving);
    bool removeExisting();
    void dropPending();
    RecordTable &table();
    ArchiveSession *session();
    RecordQuestions &questions() { return m_questions ? *m_questions : m_noQuestions; }

    QString m_databaseName;
    int m_busyTimeoutMs = ArchiveFile::defaultBusyTimeoutMs;
    ArchiveSession *m_session = nullptr;
    RecordQuestions *m_questions = nullptr;
    RecordQuestions m_noQuestions;
    std::unique_ptr<ArchiveSession> m_ownSession;
    std::unique_ptr<ArchiveFile> m_file;
    std::unique_ptr<RecordTable> m_table;
    BoundBoxes m_boxes;
    std::optional<RecordTable::Key> m_current; // the record on show, in the file
    Place m_place;
    bool m_positionStale = false;          // another program wrote since the position was counted
    std::optional<RecordTable::Key> m_gap; // where the record removed last stood
    Place m_gapPlace;                      // where the record after it stands
    std::optional<Pending> m_pending;
    std::optional<qint64> m_count; // while no other program writes to the file
    std::unique_ptr<BackgroundRead> m_counting;
    std::optional<RecordTable::Key> m_countedKey; // whose position the count in flight finds
    qint64 m_lastReserved = -1;
    qint64 m_lastWritten = -1;
    ArchiveProblem m_lastProblem;
};
