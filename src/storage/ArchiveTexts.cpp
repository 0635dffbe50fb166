/*
 * Turns a job into the box number and text pairs that an archive record is written from.
 * testiArchivio walks the column table once and appends entries as it goes, setting aside the
 * columns that are not read back so that they land at the end. columnText makes the text of a
 * column from the type its field variant holds, and a column with an empty variant yields no
 * entry. The job is only read.
 */
#include "ArchiveTexts.h"

#include "ArchiveColumns.h"
#include "core/Blanks.h"
#include "core/numeri.h"

#include <type_traits>

namespace {

// The first n characters, counted as the job's text fields count them (a character outside
// the basic plane is one character and never split).
QString firstCharacters(const QString &text, int n)
{
    // end counts UTF-16 units, count counts characters. With n = 2 and a text made of one
    // surrogate pair followed by "ab", end goes 0, 2, 3 and the result is the pair and "a". A lone
    // surrogate counts as one character, and a text shorter than n comes back whole.
    qsizetype end = 0;
    for (int count = 0; end < text.size() && count < n; ++count)
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size() &&
                text.at(end + 1).isLowSurrogate())
                   ? 2
                   : 1;
    return text.left(end);
}

QString columnText(const Lavoro &lavoro, const ArchiveColumn &column)
{
    return std::visit(
        [&](auto &&field) -> QString {
            using T = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<T, ArchiveColumn::TextField>) {
                const QString text = field.get(lavoro);
                // A limit of zero or less means that the text is not cut.
                return column.limit > 0 ? firstCharacters(text, column.limit) : text;
            } else if constexpr (std::is_same_v<T, qint16 Lavoro::*> ||
                                 std::is_same_v<T, qint32 Lavoro::*>) {
                // Widening the 16-bit fields sends both integer sizes through the same
                // signColumnForm overload.
                return signColumnForm(qint32(lavoro.*field));
            } else if constexpr (std::is_same_v<T, double Lavoro::*>) {
                const QString form = signColumnForm(lavoro.*field);
                return column.form == ArchiveColumn::Form::SignColumnComma ? PuntoInVirgola(form)
                                                                           : form;
            } else {
                return QString();
            }
        },
        column.field);
}

bool carriesJobField(const ArchiveColumn &column)
{
    return !std::holds_alternative<std::monostate>(column.field);
}

} // namespace

ArchiveFile::Record testiArchivio(const Lavoro &lavoro)
{
    ArchiveFile::Record record;
    QList<const ArchiveColumn *> inWords; // Anno, Mese, Giorno come after the description
    for (const ArchiveColumn &column : ArchiveColumns::all()) {
        if (!carriesJobField(column))
            continue;
        // Tested before readBack, so the description keeps its place in the column order whatever
        // that flag says. When blank it leaves no entry at all, not an empty one.
        if (column.box == ArchiveColumns::descriptionKey) {
            const QString description = lavoro.Descrizione.value();
            if (!Blanks::only(description))
                record.append({column.box, description});
            continue;
        }
        if (!column.readBack) {
            inWords << &column;
            continue;
        }
        record.append({column.box, columnText(lavoro, column)});
    }
    for (const ArchiveColumn *column : inWords)
        record.append({column->box, columnText(lavoro, *column)});
    return record;
}
