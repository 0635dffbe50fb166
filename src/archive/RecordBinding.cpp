#include "RecordBinding.h"

#include "ArchiveColumns.h"
#include "ReadingsTables.h"
#include "RecordTable.h"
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
        writeCurrent();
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
    m_bound.append({box, column.name, column.limit, counter, QString()});
}

void RecordBinding::bindBox(QPlainTextEdit *box, const ArchiveColumn &column)
{
    m_table.reset();
    m_bound.append({box, column.name, 0, false, QString()});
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

int RecordBinding::absolutePosition() const
{
    if (m_isNew)
        return int(m_counters.size());
    return m_index;
}

qint64 RecordBinding::currentCounter() const
{
    if (m_isNew)
        return m_newCounter;
    return m_index >= 0 ? m_counters.at(m_index) : -1;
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

bool RecordBinding::isEdited() const
{
    if (m_isNew)
        return true;
    if (m_index < 0)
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

bool RecordBinding::open()
{
    discard();
    m_file = std::make_unique<ArchiveFile>(m_databaseName, m_busyTimeoutMs);
    const ArchiveProblem problem = m_file->open();
    if (!problem.ok()) {
        m_file.reset();
        m_lastProblem = problem;
        // With no file chosen there is nothing to report; the caller says what is missing.
        if (problem.kind != ArchiveProblem::NoFile)
            raiseError(problem);
        return false;
    }
    if (!readCounters()) {
        discard();
        return false;
    }
    if (m_counters.isEmpty()) {
        emit repositioned();
        return true;
    }
    return load(0);
}

bool RecordBinding::readCounters()
{
    QList<qint64> counters;
    const ArchiveProblem problem = table().readCounters(counters);
    if (!problem.ok()) {
        raiseError(problem);
        return false;
    }
    m_counters = std::move(counters);
    m_index = -1;
    m_deletedAt = -1;
    m_isNew = false;
    return true;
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
    m_counters.clear();
    m_index = -1;
    m_deletedAt = -1;
    m_isNew = false;
    m_newCounter = -1;
    m_newReadings = LoadTest();
    for (Bound &bound : m_bound)
        if (bound.box)
            setBoxText(bound, QString());
}

bool RecordBinding::leave(Action action)
{
    if (!hasCurrent())
        return true;
    bool save = true;
    emit validating(action, &save);
    if (save)
        return writeCurrent();
    if (m_isNew) {
        m_isNew = false;
        m_newReadings = LoadTest();
        m_deletedAt = int(m_counters.size());
    }
    return true;
}

bool RecordBinding::writeCurrent()
{
    if (m_isNew)
        return insertNew();
    if (m_index >= 0 && isEdited())
        return updateExisting();
    return true;
}

bool RecordBinding::insertNew()
{
    RecordTable::Values values;
    for (const Bound &bound : m_bound)
        if (!bound.counter)
            values.append({bound.column, boxText(bound)});
    const QString file = m_databaseName;
    const LoadTest readings = m_newReadings;
    const ArchiveProblem problem =
        table().insert(m_newCounter, values, [&](QSqlDatabase &db, qint64 counter) {
            return ReadingsTables(db, file).replace(counter, readings);
        });
    if (!problem.ok()) {
        raiseError(problem);
        return false;
    }
    const qint64 counter = m_newCounter;
    m_newReadings = LoadTest();
    const auto at = std::lower_bound(m_counters.begin(), m_counters.end(), counter);
    m_index = int(at - m_counters.begin());
    m_counters.insert(at, counter);
    m_isNew = false;
    m_newCounter = -1;
    m_lastWritten = counter;
    for (Bound &bound : m_bound)
        bound.shown = boxText(bound);
    if (!readings.isEmpty())
        emit readingsStored(counter);
    return true;
}

bool RecordBinding::updateExisting()
{
    RecordTable::Values changes;
    for (const Bound &bound : m_bound) {
        if (bound.counter || !bound.box)
            continue;
        const QString text = boxText(bound);
        if (text != bound.shown) // columns the user did not touch are left as the file has them
            changes.append({bound.column, text});
    }
    const qint64 counter = m_counters.at(m_index);
    bool gone = false;
    const ArchiveProblem problem = table().update(counter, changes, gone);
    if (gone) {
        // Another program removed the record: it leaves the list, so the window is not held
        // on a record that can never be written.
        raiseError(m_file->problem(ArchiveProblem::RecordGone, QString::number(counter)));
        m_deletedAt = m_index;
        m_counters.removeAt(m_index);
        m_index = -1;
        clearBoxes();
        return false;
    }
    if (!problem.ok()) {
        raiseError(problem);
        return false;
    }
    m_lastWritten = counter;
    for (Bound &bound : m_bound)
        bound.shown = boxText(bound);
    return true;
}

bool RecordBinding::load(int index)
{
    while (index >= 0 && index < m_counters.size()) {
        QList<QString> texts;
        bool found = false;
        const ArchiveProblem problem = table().readRow(m_counters.at(index), texts, found);
        if (!problem.ok()) {
            raiseError(problem);
            return false;
        }
        if (found) {
            showTexts(texts);
            m_index = index;
            m_deletedAt = -1;
            m_isNew = false;
            emit repositioned();
            return true;
        }
        m_counters.removeAt(index); // removed meanwhile by another program
    }
    m_index = -1;
    m_deletedAt = int(m_counters.size());
    clearBoxes();
    emit repositioned();
    return false;
}

void RecordBinding::showTexts(const QList<QString> &texts)
{
    for (int i = 0; i < m_bound.size() && i < texts.size(); ++i)
        setBoxText(m_bound[i], texts.at(i));
}

bool RecordBinding::moveFirst()
{
    return moveTo(0);
}

bool RecordBinding::moveLast()
{
    if (!isOpen() || !leave(Action::Move))
        return false;
    if (m_counters.isEmpty())
        return false;
    return load(int(m_counters.size()) - 1);
}

bool RecordBinding::moveNext()
{
    if (!isOpen())
        return false;
    const int deletedAt = m_deletedAt;
    if (!leave(Action::Move))
        return false;
    const int target = m_index >= 0 ? m_index + 1 : std::max(deletedAt, 0);
    if (target >= m_counters.size())
        return false;
    return load(target);
}

bool RecordBinding::movePrevious()
{
    if (!isOpen())
        return false;
    const int deletedAt = m_deletedAt;
    if (!leave(Action::Move))
        return false;
    const int target = m_index >= 0 ? m_index - 1 : deletedAt - 1;
    if (target < 0 || target >= m_counters.size())
        return false;
    return load(target);
}

bool RecordBinding::moveTo(int position)
{
    if (!isOpen() || !leave(Action::Move))
        return false;
    if (position < 0 || position >= m_counters.size())
        return false;
    return load(position);
}

bool RecordBinding::moveToCounter(qint64 counter)
{
    if (!isOpen() || !leave(Action::Move))
        return false;
    const auto at = std::lower_bound(m_counters.cbegin(), m_counters.cend(), counter);
    if (at == m_counters.cend() || *at != counter)
        return false;
    return load(int(at - m_counters.cbegin()));
}

qint64 RecordBinding::reserveCounter()
{
    qint64 next = -1;
    const ArchiveProblem problem = table().reserveCounter(m_lastReserved, next);
    if (!problem.ok()) {
        raiseError(problem);
        return -1;
    }
    m_lastReserved = next;
    return next;
}

bool RecordBinding::addNew()
{
    if (!isOpen() || !leave(Action::Add))
        return false;
    const qint64 counter = reserveCounter();
    if (counter < 0)
        return false;
    m_isNew = true;
    m_newCounter = counter;
    m_newReadings = LoadTest();
    m_index = -1;
    m_deletedAt = -1;
    clearBoxes();
    for (Bound &bound : m_bound)
        if (bound.counter)
            setBoxText(bound, QString::number(counter));
    emit repositioned();
    return true;
}

void RecordBinding::setNewRecordReadings(const LoadTest &readings)
{
    if (m_isNew)
        m_newReadings = readings;
}

bool RecordBinding::update()
{
    if (!isOpen() || !hasCurrent())
        return false;
    return writeCurrent();
}

bool RecordBinding::remove()
{
    if (!isOpen() || !hasCurrent())
        return false;
    bool save = true;
    emit validating(Action::Delete, &save);
    if (m_isNew) {
        // Never written: dropping it is all there is to do.
        m_isNew = false;
        m_newCounter = -1;
        m_newReadings = LoadTest();
        m_deletedAt = int(m_counters.size());
        clearBoxes();
        return true;
    }
    const ArchiveProblem problem = table().remove(m_counters.at(m_index));
    if (!problem.ok()) {
        raiseError(problem);
        return false;
    }
    m_deletedAt = m_index;
    m_counters.removeAt(m_index);
    m_index = -1;
    clearBoxes();
    return true;
}

bool RecordBinding::refresh()
{
    if (!isOpen())
        return open(); // a file that could not be opened is tried again, and told again
    if (!leave(Action::Refresh))
        return false;
    if (!readCounters())
        return false;
    if (m_counters.isEmpty()) {
        clearBoxes();
        emit repositioned();
        return true;
    }
    return load(0);
}
