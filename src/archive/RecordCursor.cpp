#include "RecordCursor.h"

#include "storage/ArchiveColumns.h"
#include "storage/ArchiveSession.h"
#include "storage/ReadingsTables.h"

#include <algorithm>

RecordCursor::RecordCursor() = default;

RecordCursor::~RecordCursor()
{
    // Writing is close()'s, whose failure its caller reports; going, the cursor only lets the
    // file go.
    discard();
}

QString RecordCursor::recordSource() const
{
    return ArchiveColumns::tableName();
}

void RecordCursor::bindBox(QLineEdit *box, const ArchiveColumn &column)
{
    m_table.reset();
    m_boxes.bind(box, column);
}

void RecordCursor::bindBox(QPlainTextEdit *box, const ArchiveColumn &column)
{
    m_table.reset();
    m_boxes.bind(box, column);
}

bool RecordCursor::isOpen() const
{
    return m_file && m_file->isOpen();
}

bool RecordCursor::isReadOnly() const
{
    return m_file && m_file->isReadOnly();
}

QString RecordCursor::connectionName() const
{
    return m_file ? m_file->connectionName() : QString();
}

ArchiveSession *RecordCursor::session()
{
    if (!m_session) {
        m_ownSession = std::make_unique<ArchiveSession>();
        m_session = m_ownSession.get();
    }
    return m_session;
}

int RecordCursor::absolutePosition() const
{
    if (m_pending)
        return int(m_pending->position);
    return m_current ? int(m_position) : -1;
}

qint64 RecordCursor::currentCounter() const
{
    if (m_pending)
        return m_pending->counter;
    return m_current ? m_current->counter.toLongLong() : -1;
}

int RecordCursor::recordCount()
{
    if (!isOpen())
        return 0;
    othersWrote();
    const std::optional<qint64> n = records();
    return n ? int(*n) : -1;
}

bool RecordCursor::isEdited() const
{
    if (m_pending)
        return true;
    if (!m_current)
        return false;
    return m_boxes.isEdited();
}

RecordTable &RecordCursor::table()
{
    if (!m_table)
        m_table = std::make_unique<RecordTable>(*m_file, m_boxes.columns());
    return *m_table;
}

void RecordCursor::raiseError(const ArchiveProblem &problem)
{
    m_lastProblem = problem;
    const bool handled = questions().showError(int(problem.kind), problem.text);
    if (!handled)
        onErrorNotShown(problem.text);
}

bool RecordCursor::failed(const ArchiveProblem &problem)
{
    if (problem.ok())
        return false;
    raiseError(problem);
    return true;
}

bool RecordCursor::othersWrote()
{
    // What another program wrote moves the records: the count is read again, and the
    // position of the next record shown is counted instead of stepped.
    if (m_file->changedByOthers()) {
        m_count.reset();
        m_positionStale = true;
    }
    return m_positionStale;
}

std::optional<qint64> RecordCursor::records()
{
    if (!m_count) {
        qint64 n = 0;
        if (failed(table().count(n)))
            return std::nullopt;
        m_count = n;
    }
    return m_count;
}

bool RecordCursor::open()
{
    discard();
    m_file = std::make_unique<ArchiveFile>(m_databaseName, m_busyTimeoutMs, session());
    m_file->setPasswordSource(passwordSource());
    const ArchiveProblem problem = m_file->open();
    if (!problem.ok()) {
        m_file.reset();
        m_lastProblem = problem;
        // With no file chosen there is nothing to report; the caller says what is missing.
        if (problem.kind != ArchiveProblem::NoFile)
            raiseError(problem);
        return false;
    }
    othersWrote(); // from now on, what others write is noticed
    if (!m_file->notice().ok())
        raiseError(m_file->notice());
    // A file that fails at its first read is closed at once and never written.
    if (!showFirst()) {
        discard();
        return false;
    }
    return true;
}

bool RecordCursor::showFirst()
{
    std::optional<Row> row;
    if (failed(table().first(row)))
        return false;
    if (!row) {
        showNone();
        return true;
    }
    return show(row, 0, true);
}

bool RecordCursor::show(const std::optional<Row> &row, qint64 position, bool exact)
{
    if (!row)
        return false;
    if (!exact && failed(table().countBefore(row->key, position)))
        return false;
    m_boxes.show(row->texts);
    m_current = row->key;
    m_position = position;
    m_positionStale = false;
    m_gap.reset();
    m_pending.reset();
    onRepositioned();
    return true;
}

void RecordCursor::showNone()
{
    m_current.reset();
    m_position = -1;
    m_gap.reset();
    m_pending.reset();
    m_boxes.clear();
    onRepositioned();
}

bool RecordCursor::close()
{
    if (!isOpen())
        return true;
    if (!leave(Action::Close))
        return false;
    discard();
    return true;
}

void RecordCursor::discard()
{
    m_table.reset(); // its statements before their connection
    m_file.reset();
    m_current.reset();
    m_position = -1;
    m_positionStale = false;
    m_gap.reset();
    m_pending.reset();
    m_count.reset();
    m_boxes.clear();
}

bool RecordCursor::leave(Action action)
{
    if (!hasCurrent())
        return true;
    if (questions().keepEdits(action))
        return writeCurrent(action == Action::Move);
    if (m_pending)
        dropPending();
    return true;
}

bool RecordCursor::writeCurrent(bool moving)
{
    if (m_pending)
        return insertNew();
    if (m_current && isEdited())
        return updateExisting(moving);
    return true;
}

bool RecordCursor::insertNew()
{
    const RecordTable::Values values = m_boxes.values();
    const Pending pending = *m_pending;
    qint64 rowid = pending.counter;
    const QString file = m_databaseName;
    // Every insert replaces the counter's readings: an empty test only clears what another
    // program may have left under that counter, and never makes the tables.
    const RecordTable::AlsoInside readings = [&](QSqlDatabase &db, qint64 counter) {
        return ReadingsTables(db, file).replace(counter, pending.readings);
    };
    const ArchiveProblem problem = pending.placeholder
                                       ? table().fill(*pending.placeholder, values, rowid, readings)
                                       : table().insert(pending.counter, values, rowid, readings);
    if (failed(problem))
        return false;
    if (m_count && !pending.placeholder)
        ++*m_count;
    m_pending.reset();
    m_current = RecordTable::Key{QVariant(pending.counter), rowid};
    m_position = pending.position;
    if (othersWrote() && table().countBefore(*m_current, m_position).ok())
        m_positionStale = false;
    m_gap.reset();
    m_lastWritten = pending.counter;
    m_boxes.written();
    if (!pending.readings.isEmpty())
        onReadingsStored(pending.counter);
    return true;
}

bool RecordCursor::updateExisting(bool moving)
{
    const RecordTable::Values changes = m_boxes.changes();
    const qint64 counter = m_current->counter.toLongLong();
    RecordTable::Written written = RecordTable::Written::Yes;
    QList<QString> now;
    ArchiveProblem problem =
        table().update(m_current->counter, m_boxes.loaded(), changes, false, written, now);
    if (written == RecordTable::Written::Changed) {
        // Another program wrote the record after it was shown: never overwritten unasked.
        const Resolution resolution = questions().changedElsewhere(counter);
        if (resolution == Resolution::Reload) {
            m_boxes.show(now);
            onRepositioned();
            return !moving; // a move stops on the record as it now is
        }
        if (resolution == Resolution::Undecided) {
            raiseError(m_file->problem(ArchiveProblem::Changed, QString::number(counter)));
            return false;
        }
        const QList<QString> seen = now;
        problem = table().update(m_current->counter, seen, changes, true, written, now);
    }
    if (written == RecordTable::Written::Gone) {
        // Another program removed the record: the window is not held on a record that can
        // never be written.
        raiseError(m_file->problem(ArchiveProblem::RecordGone, QString::number(counter)));
        m_gap = m_current;
        m_gapPosition = m_position;
        m_current.reset();
        m_count.reset();
        m_boxes.clear();
        return false;
    }
    if (failed(problem))
        return false;
    m_lastWritten = counter;
    m_boxes.written(now);
    return true;
}

bool RecordCursor::removeExisting()
{
    const qint64 counter = m_current->counter.toLongLong();
    RecordTable::Written written = RecordTable::Written::Yes;
    QList<QString> now;
    ArchiveProblem problem =
        table().remove(m_current->counter, m_boxes.loaded(), false, written, now);
    if (written == RecordTable::Written::Changed) {
        // Another program wrote the record after it was shown: what it wrote is not thrown
        // away unseen.
        const Resolution resolution = questions().changedBeforeRemoval(counter);
        if (resolution == Resolution::Reload) {
            m_boxes.show(now);
            onRepositioned();
            return false;
        }
        if (resolution == Resolution::Undecided) {
            raiseError(m_file->problem(ArchiveProblem::Changed, QString::number(counter)));
            return false;
        }
        const QList<QString> seen = now;
        problem = table().remove(m_current->counter, seen, true, written, now);
    }
    if (failed(problem))
        return false;
    if (written == RecordTable::Written::Gone)
        m_count.reset(); // another program removed it already, and maybe others
    else if (m_count)
        --*m_count;
    return true;
}

void RecordCursor::dropPending()
{
    const Pending pending = *m_pending;
    m_pending.reset();
    // An empty row that held the counter goes with the record; a counter reserved in the
    // sequence is simply not used, as an AutoNumber.
    if (pending.placeholder && table().dropPlaceholder(*pending.placeholder).ok())
        m_count.reset();
    m_gap =
        pending.placeholder.value_or(RecordTable::Key{QVariant(pending.counter), pending.counter});
    m_gapPosition = pending.position;
    m_boxes.clear();
}

bool RecordCursor::moveFirst()
{
    if (!isOpen() || !leave(Action::Move))
        return false;
    othersWrote();
    std::optional<Row> row;
    if (failed(table().first(row)))
        return false;
    if (!row) {
        if (m_current)
            showNone();
        return false;
    }
    return show(row, 0, true);
}

bool RecordCursor::moveLast()
{
    if (!isOpen() || !leave(Action::Move))
        return false;
    othersWrote();
    std::optional<Row> row;
    if (failed(table().last(row)))
        return false;
    if (!row) {
        if (m_current)
            showNone();
        return false;
    }
    const std::optional<qint64> n = records();
    return n && show(row, *n - 1, true);
}

bool RecordCursor::moveNext()
{
    if (!isOpen() || !leave(Action::Move))
        return false;
    const bool others = othersWrote();
    std::optional<Row> row;
    qint64 position = 0;
    ArchiveProblem problem;
    if (m_current) {
        problem = table().after(*m_current, row);
        position = m_position + 1;
    } else if (m_gap) {
        // The record after the one removed takes its place.
        problem = table().after(*m_gap, row);
        position = m_gapPosition;
    } else {
        problem = table().first(row);
    }
    if (failed(problem))
        return false;
    return show(row, position, !others);
}

bool RecordCursor::movePrevious()
{
    if (!isOpen() || !leave(Action::Move))
        return false;
    const bool others = othersWrote();
    std::optional<Row> row;
    qint64 position = 0;
    ArchiveProblem problem;
    if (m_current) {
        problem = table().before(*m_current, row);
        position = m_position - 1;
    } else if (m_gap) {
        problem = table().before(*m_gap, row);
        position = m_gapPosition - 1;
    } else {
        return false;
    }
    if (failed(problem))
        return false;
    return show(row, position, !others);
}

bool RecordCursor::moveTo(int position)
{
    if (!isOpen() || !leave(Action::Move) || position < 0)
        return false;
    othersWrote();
    std::optional<Row> row;
    if (failed(table().atPosition(position, row)))
        return false;
    return show(row, position, true);
}

bool RecordCursor::moveToCounter(qint64 counter)
{
    if (!isOpen() || !leave(Action::Move))
        return false;
    const bool others = othersWrote();
    std::optional<Row> row;
    if (m_current && m_current->counter.toLongLong() == counter) {
        // The record on show, read again: the same key, the same position.
        if (failed(table().atOrAfter(*m_current, row)))
            return false;
        if (!row || !(row->key == *m_current))
            return false;
        return show(row, m_position, !others);
    }
    if (failed(table().withCounter(counter, row)))
        return false;
    return show(row, 0, false);
}

bool RecordCursor::addNew()
{
    if (!isOpen() || !leave(Action::Add))
        return false;
    othersWrote();
    qint64 counter = -1;
    std::optional<RecordTable::Key> placeholder;
    if (failed(table().reserveCounter(m_lastReserved, counter, placeholder)))
        return false;
    m_lastReserved = counter;
    if (placeholder && m_count)
        ++*m_count;
    // The new record stands after the last one (after its own empty row, when it has one).
    const std::optional<qint64> n = records();
    if (!n) {
        if (placeholder)
            table().dropPlaceholder(*placeholder);
        m_count.reset();
        return false;
    }
    m_pending = Pending{counter, placeholder, *n - (placeholder ? 1 : 0), LoadTest()};
    m_positionStale = false;
    m_current.reset();
    m_gap.reset();
    m_boxes.showCounter(counter);
    onRepositioned();
    return true;
}

void RecordCursor::setNewRecordReadings(const LoadTest &readings)
{
    if (m_pending)
        m_pending->readings = readings;
}

LoadTest RecordCursor::newRecordReadings() const
{
    return m_pending ? m_pending->readings : LoadTest();
}

bool RecordCursor::update()
{
    if (!isOpen() || !hasCurrent())
        return false;
    return writeCurrent(false);
}

bool RecordCursor::remove()
{
    if (!isOpen() || !hasCurrent())
        return false;
    questions().keepEdits(Action::Delete); // the edits go with the record whatever the answer
    if (m_pending) {
        // Never written: dropping it is all there is to do.
        dropPending();
        return true;
    }
    if (!removeExisting())
        return false;
    m_gap = m_current;
    m_gapPosition = m_position;
    m_current.reset();
    m_boxes.clear();
    return true;
}

bool RecordCursor::refresh()
{
    if (!isOpen())
        return open(); // a file that could not be opened is tried again, and told again
    if (!leave(Action::Refresh))
        return false;
    othersWrote();
    m_count.reset();
    m_current.reset();
    m_gap.reset();
    return showFirst();
}
