#pragma once

#include "storage/RecordTable.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

struct ArchiveColumn;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// The boxes a record binding ties to columns, in the order they were bound: what each box
// shows, what the file held when the record was read or written, and which ones the user
// changed since.
class BoundBoxes
{
public:
    // A text box takes at most limit characters when typed (0: no limit); a longer text from
    // the file is still shown whole. The counter's box is read-only.
    void bind(QLineEdit *box, const ArchiveColumn &column);
    void bind(QPlainTextEdit *box, const ArchiveColumn &column);

    QStringList columns() const;
    // False once a box has gone (its window is being destroyed).
    bool alive() const;

    // Shows a record as the file holds it: the texts in the order of columns().
    void show(const QList<QString> &texts);
    // Shows nothing; a new record shows only its counter.
    void clear();
    void showCounter(qint64 counter);
    // After a write: what the boxes show is what the file holds. now, the texts the file held
    // before the write, fills the boxes the user left alone, so they show what another program
    // wrote there.
    void written(const QList<QString> &now = {});

    bool isEdited() const;
    // Every column but the counter, with the text of its box.
    RecordTable::Values values() const;
    // Only the columns the user changed.
    RecordTable::Values changes() const;
    // The texts the file held when the record was read or written.
    QList<QString> loaded() const;

private:
    struct Bound
    {
        QPointer<QWidget> box;
        QString column;
        int limit = 0;
        bool counter = false;
        QString shown;  // the text as it was put into the box
        QString loaded; // the text the file held
    };

    static QString textOf(const Bound &bound);
    static void setText(Bound &bound, const QString &text);

    QList<Bound> m_bound;
};
