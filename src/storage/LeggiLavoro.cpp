/*
 * Copies the box texts of an archive record into a job. readRecord sets the marker, has
 * segnagruppi flag the groups that hold data, and then calls leggilavoro, which goes through the
 * column table and converts each text to the type of its field. A number that cannot be converted
 * leaves its field alone and becomes a message, and the copy goes on. The order in readRecord
 * matters, because the flags also depend on the job's values before the copy.
 */
#include "LeggiLavoro.h"

#include "ArchiveColumns.h"
#include "core/Blanks.h"
#include "core/StatoLavoro.h"
#include "core/datainlettere.h"
#include "core/numeri.h"

#include <optional>
#include <type_traits>

namespace {

QString textOf(const RecordTexts &texts, int box)
{
    // A box the record lacks reads as an empty text, the same as one that is there but empty.
    return texts.value(box);
}

bool hasText(const RecordTexts &texts, int box)
{
    // Nothing is trimmed: a box holding only spaces counts as having text.
    return !textOf(texts, box).isEmpty();
}

// The value a box's text gives for a real column: tolerant reading, after the comma has been
// turned back into a point for the columns written with one.
std::optional<double> readReal(const ArchiveColumn &column, const QString &text)
{
    if (column.form == ArchiveColumn::Form::SignColumnComma)
        return readNumber(VirgolaInPunto(text));
    return readNumber(text);
}

QString doesNotFit(const ArchiveColumn &column, const QString &text)
{
    return QStringLiteral("Il numero \"%1\" della casella txtFields(%2) non entra nel campo %3: "
                          "%3 non è stato letto e resta com'era.")
        .arg(text.trimmed(), QString::number(column.box), column.name);
}

// Copies one column into its job field; false when its number does not fit.
bool copyColumn(Lavoro &lavoro, const ArchiveColumn &column, const QString &text)
{
    return std::visit(
        [&](auto &&field) -> bool {
            using T = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<T, ArchiveColumn::TextField>) {
                field.set(lavoro, text);
                return true;
            } else if constexpr (std::is_same_v<T, qint16 Lavoro::*>) {
                const std::optional<double> value = readNumber(text);
                // Reading the number and fitting it to 16 bits are separate steps. If either gives
                // nothing, the field is not touched and false makes the caller report the box.
                const std::optional<qint16> whole = value ? toInteger(*value) : std::nullopt;
                if (whole)
                    lavoro.*field = *whole;
                return whole.has_value();
            } else if constexpr (std::is_same_v<T, qint32 Lavoro::*>) {
                const std::optional<double> value = readNumber(text);
                const std::optional<qint32> whole = value ? toLong(*value) : std::nullopt;
                if (whole)
                    lavoro.*field = *whole;
                return whole.has_value();
            } else if constexpr (std::is_same_v<T, double Lavoro::*>) {
                const std::optional<double> value = readReal(column, text);
                if (value)
                    lavoro.*field = *value;
                return value.has_value();
            } else {
                // A column without a job field counts as copied, so it adds no message.
                return true;
            }
        },
        column.field);
}

} // namespace

void segnagruppi(StatoLavoro &stato, const RecordTexts &texts)
{
    const Lavoro &l = stato.lavoro();
    if (hasText(texts, 14) || l.luce > 0)
        stato.segnaFatto(StatoLavoro::Geometria);
    if (hasText(texts, 35) || l.carprovafascia > 0)
        stato.segnaFatto(StatoLavoro::Carichi);
    // The job's owner is tested without its trailing blanks, while box 0 is tested as it is.
    if (!Blanks::withoutTrailing(l.Proprietario.value()).isEmpty() || hasText(texts, 0))
        stato.segnaFatto(StatoLavoro::Anagrafica);
    // The test is for any value other than zero, so a negative deflection marks the group too;
    // luce and carprovafascia must be above zero.
    if (hasText(texts, 40) || l.frecciateor != 0)
        stato.segnaFatto(StatoLavoro::Lettura);
}

QStringList leggilavoro(Lavoro &lavoro, const RecordTexts &texts)
{
    QStringList tooLarge;
    for (const ArchiveColumn &column : ArchiveColumns::all()) {
        if (!column.readBack)
            continue;
        // A missing box is not skipped: a text field is then set from an empty text, and a numeric
        // one gets whatever readNumber makes of it.
        const QString text = textOf(texts, column.box);
        if (column.box == ArchiveColumns::descriptionKey) {
            // A record without a description keeps the one the job has.
            if (!Blanks::only(text))
                lavoro.Descrizione.set(text);
            continue;
        }
        if (!copyColumn(lavoro, column, text))
            tooLarge << doesNotFit(column, text);
    }
    QStringList messages;
    // All the numbers that did not fit make one message with a line for each, so the list returned
    // has at most two entries.
    if (!tooLarge.isEmpty())
        messages << tooLarge.join(QLatin1Char('\n'));
    // Comes after the loop so that it works on the fields just copied, and runs even when some
    // numbers were refused.
    const Esito data = datainlettere(lavoro);
    if (!data.ok())
        messages << data.errore;
    return messages;
}

QStringList readRecord(StatoLavoro &stato, const RecordTexts &texts)
{
    stato.setMarcatore(textOf(texts, 0));
    // Must come before leggilavoro, which overwrites the fields tested here: a job with luce at 5
    // is still marked when the record's own value is 0.
    segnagruppi(stato, texts);
    return leggilavoro(stato.lavoro(), texts);
}
