/*
 * Keeps two texts for each bound box: the one read back after the box was filled, and the one the
 * file held. Comparing a box with the first finds the user's edits; RecordCursor hands the second
 * to the table with an update or removal. Texts and boxes are matched by index alone, so the
 * binding order, columns() and the lists passed in must agree. After a write, written() has to
 * run, or changed boxes would still count as edited.
 */
#include "BoundBoxes.h"

#include "storage/ArchiveColumns.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>

#include <algorithm>

namespace {

constexpr int kLineEditMaximum = 32767; // QLineEdit's own default limit

} // namespace

void BoundBoxes::bind(QLineEdit *box, const ArchiveColumn &column)
{
    const bool counter = column.form == ArchiveColumn::Form::Counter;
    if (column.limit > 0)
        box->setMaxLength(column.limit);
    if (counter)
        box->setReadOnly(true); // the database alone numbers the records
    m_bound.append({box, column.name, column.limit, counter, QString(), QString()});
}

void BoundBoxes::bind(QPlainTextEdit *box, const ArchiveColumn &column)
{
    // QPlainTextEdit has no maximum length to set, so the limit is stored as 0.
    m_bound.append({box, column.name, 0, false, QString(), QString()});
}

QStringList BoundBoxes::columns() const
{
    QStringList names;
    for (const Bound &bound : m_bound)
        names << bound.column;
    return names;
}

bool BoundBoxes::alive() const
{
    return std::all_of(m_bound.cbegin(), m_bound.cend(), [](const Bound &b) { return b.box; });
}

QString BoundBoxes::textOf(const Bound &bound)
{
    if (auto *line = qobject_cast<QLineEdit *>(bound.box.data()))
        return line->text();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(bound.box.data()))
        return plain->toPlainText();
    return QString();
}

void BoundBoxes::setText(Bound &bound, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(bound.box.data())) {
        // The limit holds for typing; a longer text written by another program is shown
        // whole and can be shortened but not lengthened.
        const int base = bound.limit > 0 ? bound.limit : kLineEditMaximum;
        // Set before setText(), which would cut a longer text. With a limit of 10, a text of 14
        // characters raises it to 14, and the next one of 6 brings it back to 10.
        line->setMaxLength(std::max(base, int(text.size())));
        // A box that already shows the text, untouched, is only put back at its beginning:
        // laying the same text out again is most of the cost of a move.
        if (line->text() != text || line->isModified() || line->isUndoAvailable() ||
            line->isRedoAvailable())
            line->setText(text);
        if (line->cursorPosition() != 0)
            line->setCursorPosition(0);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(bound.box.data())) {
        const QTextDocument *document = plain->document();
        if (plain->toPlainText() != text || document->isModified() || document->isUndoAvailable() ||
            document->isRedoAvailable())
            plain->setPlainText(text);
        else if (plain->textCursor().position() != 0)
            plain->moveCursor(QTextCursor::Start);
    }
    // Read back from the box, not copied from text: QPlainTextEdit turns "\r\n" into "\n", and a
    // comparison with the original would make an untouched box look edited.
    bound.shown = textOf(bound);
}

void BoundBoxes::show(const QList<QString> &texts)
{
    for (int i = 0; i < m_bound.size() && i < texts.size(); ++i) {
        setText(m_bound[i], texts.at(i));
        m_bound[i].loaded = texts.at(i);
    }
}

void BoundBoxes::clear()
{
    for (Bound &bound : m_bound) {
        if (bound.box)
            setText(bound, QString());
        bound.loaded.clear();
    }
}

void BoundBoxes::showCounter(qint64 counter)
{
    // Clearing first also empties the remembered texts, so in a new record only what is typed from
    // here on counts as an edit.
    clear();
    for (Bound &bound : m_bound)
        if (bound.counter) {
            setText(bound, QString::number(counter));
            bound.loaded = bound.shown;
        }
}

void BoundBoxes::written(const QList<QString> &now)
{
    for (int i = 0; i < m_bound.size(); ++i) {
        Bound &bound = m_bound[i];
        const QString text = textOf(bound);
        // An edited box holds what was just written, so its text becomes both remembered texts;
        // the same goes for boxes that now does not reach, which is all of them after an insert.
        // An untouched box with "A" loaded and "B" in now takes "B".
        if (text != bound.shown || i >= now.size()) {
            bound.loaded = bound.shown = text;
        } else if (now.at(i) != bound.loaded) {
            setText(bound, now.at(i));
            bound.loaded = now.at(i);
        }
    }
}

bool BoundBoxes::isEdited() const
{
    return std::any_of(m_bound.cbegin(), m_bound.cend(),
                       [](const Bound &b) { return !b.counter && b.box && textOf(b) != b.shown; });
}

RecordTable::Values BoundBoxes::values() const
{
    RecordTable::Values values;
    // The counter is left out here because the insert is given it as a separate argument.
    for (const Bound &bound : m_bound)
        if (!bound.counter)
            values.append({bound.column, textOf(bound)});
    return values;
}

RecordTable::Values BoundBoxes::changes() const
{
    RecordTable::Values changes;
    for (const Bound &bound : m_bound) {
        // A box that has gone would read as empty and pass for an edit that blanks its column.
        if (bound.counter || !bound.box)
            continue;
        const QString text = textOf(bound);
        if (text != bound.shown) // columns the user did not touch are left as the file has them
            changes.append({bound.column, text});
    }
    return changes;
}

QList<QString> BoundBoxes::loaded() const
{
    QList<QString> texts;
    texts.reserve(m_bound.size());
    for (const Bound &bound : m_bound)
        texts << bound.loaded;
    return texts;
}
