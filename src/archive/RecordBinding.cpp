#include "RecordBinding.h"

#include "ArchiveColumns.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <charconv>
#include <optional>

namespace {

constexpr int kLineEditMaximum = 32767; // QLineEdit's own default limit

QString counterColumn()
{
    for (const ArchiveColumn &c : ArchiveColumns::all())
        if (c.form == ArchiveColumn::Form::Counter)
            return c.name;
    return QString();
}

// The counters of a comma-separated list; nothing when one is not a whole number.
std::optional<QList<qint64>> parseCounters(QByteArrayView text)
{
    QList<qint64> counters;
    counters.reserve(text.size() / 4 + 1);
    const char *at = text.data();
    const char *const end = at + text.size();
    while (at < end) {
        qint64 value = 0;
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc() || (next != end && *next != ','))
            return std::nullopt;
        counters.append(value);
        at = next + 1;
    }
    return counters;
}

QSqlError failure(const QString &what)
{
    return QSqlError(QString(), what, QSqlError::StatementError);
}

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
    m_loadQuery.reset();
    m_bound.append({box, column.name, column.limit, counter, QString()});
}

void RecordBinding::bindBox(QPlainTextEdit *box, const ArchiveColumn &column)
{
    m_loadQuery.reset();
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

QStringList RecordBinding::selectColumns() const
{
    QStringList names;
    for (const Bound &bound : m_bound)
        names << ArchiveFile::quoted(bound.column);
    return names;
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
    // Every counter in one value, "1,2,5,...": on a large archive the driver's cost for each
    // row would be most of the time the window takes to open.
    QSqlQuery query(m_file->database());
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT CAST(group_concat(%1) AS BLOB) FROM %2")
                        .arg(ArchiveFile::quoted(counterColumn()),
                             ArchiveFile::quoted(ArchiveColumns::tableName()))) ||
        !query.next()) {
        raiseError(m_file->problemFrom(query.lastError()));
        return false;
    }
    std::optional<QList<qint64>> counters = parseCounters(query.value(0).toByteArray());
    if (!counters) {
        raiseError(m_file->problem(ArchiveProblem::NotArchive,
                                   QStringLiteral("un contatore non è un numero intero")));
        return false;
    }
    // The table is read in the order of its counters; sorting is only a safeguard.
    if (!std::is_sorted(counters->cbegin(), counters->cend()))
        std::sort(counters->begin(), counters->end());
    m_counters = std::move(*counters);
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
    m_loadQuery.reset(); // before its connection goes
    m_file.reset();
    m_counters.clear();
    m_index = -1;
    m_deletedAt = -1;
    m_isNew = false;
    m_newCounter = -1;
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
    QStringList columns{ArchiveFile::quoted(counterColumn())};
    QStringList marks{QStringLiteral("?")};
    QVariantList values{m_newCounter};
    for (const Bound &bound : m_bound) {
        if (bound.counter)
            continue;
        columns << ArchiveFile::quoted(bound.column);
        marks << QStringLiteral("?");
        values << ArchiveFile::storedValue(boxText(bound));
    }
    const QString statement =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(ArchiveFile::quoted(ArchiveColumns::tableName()),
                 columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    const ArchiveProblem problem = m_file->write([&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (!query.prepare(statement))
            return query.lastError();
        for (const QVariant &v : values)
            query.addBindValue(v);
        return query.exec() ? QSqlError() : query.lastError();
    });
    if (!problem.ok()) {
        raiseError(problem);
        return false;
    }
    const qint64 counter = m_newCounter;
    const auto at = std::lower_bound(m_counters.begin(), m_counters.end(), counter);
    m_index = int(at - m_counters.begin());
    m_counters.insert(at, counter);
    m_isNew = false;
    m_newCounter = -1;
    m_lastWritten = counter;
    for (Bound &bound : m_bound)
        bound.shown = boxText(bound);
    return true;
}

bool RecordBinding::updateExisting()
{
    QStringList assignments;
    QVariantList values;
    for (const Bound &bound : m_bound) {
        if (bound.counter || !bound.box)
            continue;
        const QString text = boxText(bound);
        if (text == bound.shown)
            continue; // columns the user did not touch are left as the file has them
        assignments << ArchiveFile::quoted(bound.column) + QStringLiteral(" = ?");
        values << ArchiveFile::storedValue(text);
    }
    const qint64 counter = m_counters.at(m_index);
    values << counter;
    const QString statement =
        QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
            .arg(ArchiveFile::quoted(ArchiveColumns::tableName()),
                 assignments.join(QStringLiteral(", ")), ArchiveFile::quoted(counterColumn()));
    bool gone = false;
    const ArchiveProblem problem = m_file->write([&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (!query.prepare(statement))
            return query.lastError();
        for (const QVariant &v : values)
            query.addBindValue(v);
        if (!query.exec())
            return query.lastError();
        if (query.numRowsAffected() == 0) {
            gone = true;
            return failure(QStringLiteral("record gone"));
        }
        return QSqlError();
    });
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

QSqlQuery *RecordBinding::loadQuery()
{
    // Prepared once for the file that is open: moving costs one bound read, not a parse.
    if (m_loadQuery)
        return m_loadQuery.get();
    auto query = std::make_unique<QSqlQuery>(m_file->database());
    query->setForwardOnly(true);
    if (!query->prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                            .arg(selectColumns().join(QStringLiteral(", ")),
                                 ArchiveFile::quoted(ArchiveColumns::tableName()),
                                 ArchiveFile::quoted(counterColumn())))) {
        raiseError(m_file->problemFrom(query->lastError()));
        return nullptr;
    }
    m_loadQuery = std::move(query);
    return m_loadQuery.get();
}

bool RecordBinding::load(int index)
{
    while (index >= 0 && index < m_counters.size()) {
        QSqlQuery *query = loadQuery();
        if (!query)
            return false;
        query->addBindValue(m_counters.at(index));
        if (!query->exec()) {
            raiseError(m_file->problemFrom(query->lastError()));
            return false;
        }
        QList<QString> texts;
        const bool found = query->next();
        if (found)
            for (int i = 0; i < m_bound.size(); ++i)
                texts << (query->value(i).isNull() ? QString() : query->value(i).toString());
        // Done with the row: a statement left open would keep the file locked for others.
        query->finish();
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
    const QString table = ArchiveColumns::tableName();
    qint64 next = -1;
    const ArchiveProblem problem = m_file->write([&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                                       "name = 'sqlite_sequence'")))
            return query.lastError();
        const bool hasSequence = query.next();
        qint64 seq = 0;
        if (hasSequence) {
            if (!query.prepare(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?")))
                return query.lastError();
            query.addBindValue(table);
            if (!query.exec())
                return query.lastError();
            if (query.next())
                seq = query.value(0).toLongLong();
        }
        if (!query.exec(QStringLiteral("SELECT MAX(%1) FROM %2")
                            .arg(ArchiveFile::quoted(counterColumn()), ArchiveFile::quoted(table))))
            return query.lastError();
        const qint64 highest = query.next() ? query.value(0).toLongLong() : 0;
        next = std::max({seq, highest, m_lastReserved}) + 1;
        if (!hasSequence)
            return QSqlError(); // a table made without AUTOINCREMENT: the highest one decides
        if (!query.prepare(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?")))
            return query.lastError();
        query.addBindValue(next);
        query.addBindValue(table);
        if (!query.exec())
            return query.lastError();
        if (query.numRowsAffected() == 0) {
            if (!query.prepare(
                    QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)")))
                return query.lastError();
            query.addBindValue(table);
            query.addBindValue(next);
            if (!query.exec())
                return query.lastError();
        }
        return QSqlError();
    });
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
    m_index = -1;
    m_deletedAt = -1;
    clearBoxes();
    for (Bound &bound : m_bound)
        if (bound.counter)
            setBoxText(bound, QString::number(counter));
    emit repositioned();
    return true;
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
        m_deletedAt = int(m_counters.size());
        clearBoxes();
        return true;
    }
    const qint64 counter = m_counters.at(m_index);
    const ArchiveProblem problem = m_file->write([&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (!query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                               .arg(ArchiveFile::quoted(ArchiveColumns::tableName()),
                                    ArchiveFile::quoted(counterColumn()))))
            return query.lastError();
        query.addBindValue(counter);
        return query.exec() ? QSqlError() : query.lastError();
    });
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
