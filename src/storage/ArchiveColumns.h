#pragma once

#include "core/Lavoro.h"

#include <QList>
#include <QString>

#include <variant>

// The columns of the archive table Provasta: the one place that names them, with the box of
// the archive window each is bound to, its caption, its typing limit, the job field it
// carries and the text form in which it is written.
struct ArchiveColumn
{
    enum class Form
    {
        Text,            // the text field with all its characters (cut to the limit)
        SignColumn,      // sign-column number form: " 450", " 12.5"
        SignColumnComma, // sign-column form with a comma: " 2,35", " ,5"
        Counter,         // assigned by the database, never written
        ArchiveOnly,     // no job field; typed in the archive window only
    };

    struct TextField
    {
        QString (*get)(const Lavoro &);
        void (*set)(Lavoro &, const QString &);
    };
    using Field = std::variant<std::monostate, qint16 Lavoro::*, qint32 Lavoro::*, double Lavoro::*,
                               TextField>;

    int box;         // index of txtFields(box); -1 for the description box txtdes
    QString name;    // column name
    QString caption; // text of the caption beside the box
    int limit;       // most characters the box takes; 0 means no limit
    Form form;
    bool readBack; // copied back into the job by reading a record
    Field field;
};

class ArchiveColumns
{
public:
    // The description has no txtFields(n) box: among a record's texts it goes under this key,
    // which is no box number (the data-entry window's description is box 14, a number of its own).
    static constexpr int descriptionKey = -1;
    static constexpr int counterBox = 53;

    // Every column, in box order, the description last.
    static const QList<ArchiveColumn> &all();
    // The column bound to box i (or descriptionKey), nullptr when none.
    static const ArchiveColumn *byBox(int box);
    static const ArchiveColumn *byName(const QString &name);
    static QString tableName() { return QStringLiteral("Provasta"); }
};
