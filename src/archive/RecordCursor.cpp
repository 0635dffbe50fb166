#include "RecordCursor.h"

#include "storage/ArchiveColumns.h"
#include "storage/ArchiveSession.h"
#include "storage/ReadingsTables.h"

#include <QSqlError>

#include <algorithm>
#include <memory>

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
    const Place *place = m_pending ? &m_pending->place : (m_current ? &m_place : nullptr);
    return place && !place->fromEnd ? int(place->value) : -1;
}

bool RecordCursor::isPositionKnown() const
{
    if (m_pending)
        return !m_pending->place.fromEnd;
    return !m_current || !m_place.fromEnd;
}

bool RecordCursor::waitForCount(int ms)
{
    return m_counting && m_counting->wait(ms);
}

bool RecordCursor::waitForReads(int ms)
{
    return (!m_counting || m_counting->wait(ms)) && (!m_file || m_file->waitForCheck(ms));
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
        m_positionStale = true;
        forgetCount();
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
        m_counting.reset();
        if (settle())
            onPositionKnown();
    }
    return m_count;
}

void RecordCursor::needCount()
{
    if (m_count || m_counting || !isOpen())
        return;
    // The record on show, or the empty row that holds a new record's counter.
    m_countedKey = m_pending ? m_pending->placeholder : m_current;
    auto read = std::make_shared<BackgroundRead *>(nullptr);
    m_counting = std::make_unique<BackgroundRead>(m_file->backgroundSource(),
                                                  table().countWork(m_countedKey),
                                                  [this, read] { countArrived(*read); });
    *read = m_counting.get();
}

void RecordCursor::countArrived(BackgroundRead *read)
{
    if (!read || read != m_counting.get())
        return;
    // Let go at the next turn of the loop: this runs inside its own event.
    m_counting.release()->deleteLater();
    const QSqlError error = read->error();
    const std::vector<qint64> figures = read->figures();
    if (!isOpen())
        return;
    if (error.type() != QSqlError::NoError || figures.size() != 2) {
        // The position stays unknown until a move counts again; a damaged page is remembered.
        m_lastProblem = m_file->failure(error);
        return;
    }
    if (m_file->changedByOthers()) {
        // Another program wrote while the count was in flight: it may have counted the file
        // before the write, or after it.
        m_positionStale = true;
        needCount();
        return;
    }
    m_count = figures[0];
    bool known = false;
    Place *counted = nullptr;
    if (m_pending && m_pending->placeholder && m_pending->placeholder == m_countedKey)
        counted = &m_pending->place;
    else if (!m_pending && m_current && m_current == m_countedKey)
        counted = &m_place;
    if (counted && figures[1] >= 0 && (counted->fromEnd || m_positionStale)) {
        *counted = {figures[1], false};
        m_positionStale = false;
        known = true;
    }
    if (settle() || known)
        onPositionKnown();
}

bool RecordCursor::settle()
{
    if (!m_count)
        return false;
    bool settled = false;
    const auto settleOne = [&](Place &place) {
        if (place.fromEnd) {
            place = {*m_count - 1 - place.value, false};
            settled = true;
        }
    };
    // A new record without a row of its own stands after the last one, whoever wrote.
    if (m_pending && !m_pending->placeholder && m_pending->place.value == -1)
        settleOne(m_pending->place);
    // Any other place counted from the end is good only while nobody else wrote.
    if (m_positionStale)
        return settled;
    settleOne(m_place);
    settleOne(m_gapPlace);
    if (m_pending)
        settleOne(m_pending->place);
    return settled;
}

void RecordCursor::forgetCount()
{
    m_count.reset();
    m_counting.reset();
    if (!isPositionKnown())
        needCount();
}

void RecordCursor::countMoved(int records)
{
    // The program's own write: a count in flight may have been read before it, or after.
    if (m_count)
        *m_count += records;
    else if (m_counting)
        forgetCount();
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
    m_file->startCheck();
    needCount();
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
    return show(row, Place{0, false}, true);
}

bool RecordCursor::show(const std::optional<Row> &row, Place place, bool exact)
{
    if (!row)
        return false;
    if (!exact) {
        qint64 position = 0;
        if (failed(table().countBefore(row->key, position)))
            return false;
        place = {position, false};
    }
    m_boxes.show(row->texts);
    m_current = row->key;
    m_place = place;
    m_positionStale = false;
    m_gap.reset();
    m_pending.reset();
    settle();
    onRepositioned();
    if (m_place.fromEnd)
        needCount();
    return true;
}

void RecordCursor::showNone()
{
    m_current.reset();
    m_place = Place();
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
    m_counting.reset(); // interrupted: it would count a file no longer shown
    m_countedKey.reset();
    m_table.reset(); // its statements before their connection
    m_file.reset();
    m_current.reset();
    m_place = Place();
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
    if (!pending.placeholder)
        countMoved(1);
    m_pending.reset();
    m_current = RecordTable::Key{QVariant(pending.counter), rowid};
    m_place = pending.place;
    if (m_place.fromEnd && !pending.placeholder)
        m_place.value = 0; // after the last one no more: the last one
    qint64 position = 0;
    if (othersWrote() && table().countBefore(*m_current, position).ok()) {
        m_place = {position, false};
        m_positionStale = false;
    }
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
        m_gapPlace = m_place.afterRemoval();
        m_current.reset();
        m_boxes.clear();
        forgetCount();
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
        forgetCount(); // another program removed it already, and maybe others
    else
        countMoved(-1);
    return true;
}

void RecordCursor::dropPending()
{
    const Pending pending = *m_pending;
    m_pending.reset();
    // An empty row that held the counter goes with the record; a counter reserved in the
    // sequence is simply not used, as an AutoNumber.
    m_gap =
        pending.placeholder.value_or(RecordTable::Key{QVariant(pending.counter), pending.counter});
    m_gapPlace = pending.placeholder ? pending.place.afterRemoval() : pending.place;
    m_boxes.clear();
    if (pending.placeholder && table().dropPlaceholder(*pending.placeholder).ok())
        forgetCount();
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
    return show(row, Place{0, false}, true);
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
    // Shown at once; without the count, its position follows from the background.
    return show(row, m_count ? Place{*m_count - 1, false} : Place{0, true}, true);
}

bool RecordCursor::moveNext()
{
    if (!isOpen() || !leave(Action::Move))
        return false;
    const bool others = othersWrote();
    std::optional<Row> row;
    Place place{0, false};
    ArchiveProblem problem;
    if (m_current) {
        problem = table().after(*m_current, row);
        place = m_place.next();
    } else if (m_gap) {
        // The record after the one removed takes its place.
        problem = table().after(*m_gap, row);
        place = m_gapPlace;
    } else {
        problem = table().first(row);
    }
    if (failed(problem))
        return false;
    return show(row, place, !others);
}

bool RecordCursor::movePrevious()
{
    if (!isOpen() || !leave(Action::Move))
        return false;
    const bool others = othersWrote();
    std::optional<Row> row;
    Place place;
    ArchiveProblem problem;
    if (m_current) {
        problem = table().before(*m_current, row);
        place = m_place.previous();
    } else if (m_gap) {
        problem = table().before(*m_gap, row);
        place = m_gapPlace.previous();
    } else {
        return false;
    }
    if (failed(problem))
        return false;
    return show(row, place, !others);
}

bool RecordCursor::moveTo(int position)
{
    if (!isOpen() || !leave(Action::Move) || position < 0)
        return false;
    othersWrote();
    std::optional<Row> row;
    if (failed(table().atPosition(position, row)))
        return false;
    return show(row, Place{position, false}, true);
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
        return show(row, m_place, !others);
    }
    if (failed(table().withCounter(counter, row)))
        return false;
    return show(row, Place{0, false}, false);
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
    if (placeholder)
        countMoved(1);
    // The new record stands after the last one (after its own empty row, when it has one).
    const int own = placeholder ? 1 : 0;
    const Place place = m_count ? Place{*m_count - own, false} : Place{own - 1, true};
    m_pending = Pending{counter, placeholder, place, LoadTest()};
    m_positionStale = false;
    m_current.reset();
    m_gap.reset();
    m_boxes.showCounter(counter);
    onRepositioned();
    if (place.fromEnd)
        needCount();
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
    m_gapPlace = m_place.afterRemoval();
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
    m_current.reset();
    m_gap.reset();
    forgetCount();
    if (!showFirst())
        return false;
    needCount();
    return true;
}
