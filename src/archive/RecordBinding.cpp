#include "RecordBinding.h"

#include "ArchiveColumns.h"
#include "ArchiveSession.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int kLineEditMaximum = 32767; // QLineEdit's own default limit

} // namespace

RecordBinding::RecordBinding(Dialogs *dialogs, QWidget *parent)
    : QWidget(parent), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("Data1"));
    buildBar();
}

RecordBinding::~RecordBinding()
{
    // Last resort when the window goes without being unloaded: the record on show is still
    // written, quietly, since nobody is left to tell.
    const bool boxesAlive =
        std::all_of(m_bound.cbegin(), m_bound.cend(), [](const Bound &b) { return b.box; });
    if (isOpen() && boxesAlive) {
        const QSignalBlocker blocker(this);
        writeCurrent(false);
    }
    discard();
}

void RecordBinding::buildBar()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto addButton = [this, layout](const QString &name, const QString &text,
                                    bool (RecordBinding::*move)()) {
        auto *button = new QToolButton(this);
        button->setObjectName(name);
        button->setText(text);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        connect(button, &QToolButton::clicked, this, [this, move] { (this->*move)(); });
        layout->addWidget(button);
    };
    addButton(QStringLiteral("first"), QStringLiteral("|◀"), &RecordBinding::moveFirst);
    addButton(QStringLiteral("previous"), QStringLiteral("◀"), &RecordBinding::movePrevious);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setAutoFillBackground(true);
    m_caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_caption->setIndent(6);
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::Window, Qt::white);
    m_caption->setPalette(palette);
    layout->addWidget(m_caption, 1);
    addButton(QStringLiteral("next"), QStringLiteral("▶"), &RecordBinding::moveNext);
    addButton(QStringLiteral("last"), QStringLiteral("▶|"), &RecordBinding::moveLast);
}

QString RecordBinding::recordSource() const
{
    return ArchiveColumns::tableName();
}

QString RecordBinding::caption() const
{
    return m_caption->text();
}

void RecordBinding::setCaption(const QString &caption)
{
    m_caption->setText(caption);
}

void RecordBinding::bindBox(QLineEdit *box, const ArchiveColumn &column)
{
    const bool counter = column.form == ArchiveColumn::Form::Counter;
    if (column.limit > 0)
        box->setMaxLength(column.limit);
    if (counter)
        box->setReadOnly(true); // the database alone numbers the records
    m_table.reset();
    m_bound.append({box, column.name, column.limit, counter, QString(), QString()});
}

void RecordBinding::bindBox(QPlainTextEdit *box, const ArchiveColumn &column)
{
    m_table.reset();
    m_bound.append({box, column.name, 0, false, QString(), QString()});
}

bool RecordBinding::isOpen() const
{
    return m_file && m_file->isOpen();
}

bool RecordBinding::isReadOnly() const
{
    return m_file && m_file->isReadOnly();
}

QString RecordBinding::connectionName() const
{
    return m_file ? m_file->connectionName() : QString();
}

ArchiveSession *RecordBinding::session()
{
    if (!m_session) {
        m_ownSession = std::make_unique<ArchiveSession>();
        m_session = m_ownSession.get();
    }
    return m_session;
}

int RecordBinding::absolutePosition() const
{
    if (m_pending)
        return int(m_pending->position);
    return m_current ? int(m_position) : -1;
}

qint64 RecordBinding::currentCounter() const
{
    if (m_pending)
        return m_pending->counter;
    return m_current ? m_current->counter.toLongLong() : -1;
}

int RecordBinding::recordCount()
{
    if (!isOpen())
        return 0;
    othersWrote();
    const std::optional<qint64> n = records();
    return n ? int(*n) : -1;
}

QString RecordBinding::boxText(const Bound &bound) const
{
    if (auto *line = qobject_cast<QLineEdit *>(bound.box.data()))
        return line->text();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(bound.box.data()))
        return plain->toPlainText();
    return QString();
}

void RecordBinding::setBoxText(Bound &bound, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(bound.box.data())) {
        // The limit holds for typing; a longer text written by another program is shown
        // whole and can be shortened but not lengthened.
        const int base = bound.limit > 0 ? bound.limit : kLineEditMaximum;
        line->setMaxLength(std::max(base, int(text.size())));
        // A box that already shows the text, untouched, is only put back at its beginning:
        // laying the same text out again is most of the cost of a move.
        if (line->text() != text || line->isModified() || line->isUndoAvailable() ||
            line->isRedoAvailable())
            line->setText(text);
        line->setCursorPosition(0);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(bound.box.data())) {
        const QTextDocument *document = plain->document();
        if (plain->toPlainText() != text || document->isModified() || document->isUndoAvailable() ||
            document->isRedoAvailable())
            plain->setPlainText(text);
        else
            plain->moveCursor(QTextCursor::Start);
    }
    bound.shown = boxText(bound);
}

void RecordBinding::clearBoxes()
{
    for (Bound &bound : m_bound)
        setBoxText(bound, QString());
}

QList<QString> RecordBinding::loadedTexts() const
{
    QList<QString> texts;
    texts.reserve(m_bound.size());
    for (const Bound &bound : m_bound)
        texts << bound.loaded;
    return texts;
}

void RecordBinding::showTexts(const QList<QString> &texts)
{
    for (int i = 0; i < m_bound.size() && i < texts.size(); ++i) {
        setBoxText(m_bound[i], texts.at(i));
        m_bound[i].loaded = texts.at(i);
    }
}

bool RecordBinding::isEdited() const
{
    if (m_pending)
        return true;
    if (!m_current)
        return false;
    return std::any_of(m_bound.cbegin(), m_bound.cend(), [this](const Bound &b) {
        return !b.counter && b.box && boxText(b) != b.shown;
    });
}

RecordTable &RecordBinding::table()
{
    if (!m_table) {
        QStringList columns;
        for (const Bound &bound : m_bound)
            columns << bound.column;
        m_table = std::make_unique<RecordTable>(*m_file, columns);
    }
    return *m_table;
}

void RecordBinding::raiseError(const ArchiveProblem &problem)
{
    m_lastProblem = problem;
    bool handled = false;
    emit errorOccurred(int(problem.kind), problem.text, &handled);
    if (!handled && m_dialogs)
        m_dialogs->message(this, problem.text);
}

bool RecordBinding::failed(const ArchiveProblem &problem)
{
    if (problem.ok())
        return false;
    raiseError(problem);
    return true;
}

bool RecordBinding::othersWrote()
{
    // What another program wrote moves the records: the count is read again, and the
    // position of the next record shown is counted instead of stepped.
    if (!m_file->changedByOthers())
        return false;
    m_count.reset();
    return true;
}

std::optional<qint64> RecordBinding::records()
{
    if (!m_count) {
        qint64 n = 0;
        if (failed(table().count(n)))
            return std::nullopt;
        m_count = n;
    }
    return m_count;
}

bool RecordBinding::open()
{
    discard();
    m_file = std::make_unique<ArchiveFile>(m_databaseName, m_busyTimeoutMs, session());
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

bool RecordBinding::showFirst()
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

bool RecordBinding::show(const std::optional<Row> &row, qint64 position, bool exact)
{
    if (!row)
        return false;
    if (!exact && failed(table().countBefore(row->key, position)))
        return false;
    showTexts(row->texts);
    m_current = row->key;
    m_position = position;
    m_gap.reset();
    m_pending.reset();
    emit repositioned();
    return true;
}

void RecordBinding::showNone()
{
    m_current.reset();
    m_position = -1;
    m_gap.reset();
    m_pending.reset();
    clearBoxes();
    for (Bound &bound : m_bound)
        bound.loaded.clear();
    emit repositioned();
}

bool RecordBinding::close()
{
    if (!isOpen())
        return true;
    if (!leave(Action::Close))
        return false;
    discard();
    return true;
}

void RecordBinding::discard()
{
    m_table.reset(); // its statements before their connection
    m_file.reset();
    m_current.reset();
    m_position = -1;
    m_gap.reset();
    m_pending.reset();
    m_count.reset();
    for (Bound &bound : m_bound) {
        if (bound.box)
            setBoxText(bound, QString());
        bound.loaded.clear();
    }
}

bool RecordBinding::leave(Action action)
{
    if (!hasCurrent())
        return true;
    bool save = true;
    emit validating(action, &save);
    if (save)
        return writeCurrent(action == Action::Move);
    if (m_pending)
        dropPending();
    return true;
}

bool RecordBinding::writeCurrent(bool moving)
{
    if (m_pending)
        return insertNew();
    if (m_current && isEdited())
        return updateExisting(moving);
    return true;
}

bool RecordBinding::insertNew()
{
    RecordTable::Values values;
    for (const Bound &bound : m_bound)
        if (!bound.counter)
            values.append({bound.column, boxText(bound)});
    const Pending pending = *m_pending;
    qint64 rowid = pending.counter;
    const ArchiveProblem problem = pending.placeholder
                                       ? table().fill(*pending.placeholder, values, rowid)
                                       : table().insert(pending.counter, values, rowid);
    if (failed(problem))
        return false;
    if (m_count && !pending.placeholder)
        ++*m_count;
    m_pending.reset();
    m_current = RecordTable::Key{QVariant(pending.counter), rowid};
    m_position = pending.position;
    if (othersWrote())
        table().countBefore(*m_current, m_position);
    m_gap.reset();
    m_lastWritten = pending.counter;
    for (Bound &bound : m_bound)
        bound.loaded = bound.shown = boxText(bound);
    return true;
}

bool RecordBinding::updateExisting(bool moving)
{
    RecordTable::Values changes;
    for (const Bound &bound : m_bound) {
        if (bound.counter || !bound.box)
            continue;
        const QString text = boxText(bound);
        if (text != bound.shown) // columns the user did not touch are left as the file has them
            changes.append({bound.column, text});
    }
    const qint64 counter = m_current->counter.toLongLong();
    RecordTable::Written written = RecordTable::Written::Yes;
    QList<QString> now;
    ArchiveProblem problem =
        table().update(m_current->counter, loadedTexts(), changes, false, written, now);
    if (written == RecordTable::Written::Changed) {
        // Another program wrote the record after it was shown: never overwritten unasked.
        Resolution resolution = Resolution::Undecided;
        emit changedElsewhere(counter, &resolution);
        if (resolution == Resolution::Reload) {
            showTexts(now);
            return !moving; // a move stops on the record as it now is
        }
        if (resolution == Resolution::Undecided) {
            raiseError(m_file->problem(ArchiveProblem::Changed, QString::number(counter)));
            return false;
        }
        problem = table().update(m_current->counter, now, changes, true, written, now);
    }
    if (written == RecordTable::Written::Gone) {
        // Another program removed the record: the window is not held on a record that can
        // never be written.
        raiseError(m_file->problem(ArchiveProblem::RecordGone, QString::number(counter)));
        m_gap = m_current;
        m_gapPosition = m_position;
        m_current.reset();
        m_count.reset();
        clearBoxes();
        return false;
    }
    if (failed(problem))
        return false;
    m_lastWritten = counter;
    // The columns nobody touched here show what the file holds now.
    for (int i = 0; i < m_bound.size(); ++i) {
        Bound &bound = m_bound[i];
        const QString text = boxText(bound);
        if (text != bound.shown)
            bound.loaded = bound.shown = text;
        else if (i < now.size() && now.at(i) != bound.loaded) {
            setBoxText(bound, now.at(i));
            bound.loaded = now.at(i);
        }
    }
    return true;
}

void RecordBinding::dropPending()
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
    clearBoxes();
}

bool RecordBinding::moveFirst()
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

bool RecordBinding::moveLast()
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

bool RecordBinding::moveNext()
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

bool RecordBinding::movePrevious()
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

bool RecordBinding::moveTo(int position)
{
    if (!isOpen() || !leave(Action::Move) || position < 0)
        return false;
    othersWrote();
    std::optional<Row> row;
    if (failed(table().atPosition(position, row)))
        return false;
    return show(row, position, true);
}

bool RecordBinding::moveToCounter(qint64 counter)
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

bool RecordBinding::addNew()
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
    m_pending = Pending{counter, placeholder, *n - (placeholder ? 1 : 0)};
    m_current.reset();
    m_gap.reset();
    clearBoxes();
    for (Bound &bound : m_bound) {
        bound.loaded.clear();
        if (bound.counter) {
            setBoxText(bound, QString::number(counter));
            bound.loaded = bound.shown;
        }
    }
    emit repositioned();
    return true;
}

bool RecordBinding::update()
{
    if (!isOpen() || !hasCurrent())
        return false;
    return writeCurrent(false);
}

bool RecordBinding::remove()
{
    if (!isOpen() || !hasCurrent())
        return false;
    bool save = true;
    emit validating(Action::Delete, &save);
    if (m_pending) {
        // Never written: dropping it is all there is to do.
        dropPending();
        return true;
    }
    if (failed(table().remove(m_current->counter)))
        return false;
    if (m_count)
        --*m_count;
    m_gap = m_current;
    m_gapPosition = m_position;
    m_current.reset();
    clearBoxes();
    for (Bound &bound : m_bound)
        bound.loaded.clear();
    return true;
}

bool RecordBinding::refresh()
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
