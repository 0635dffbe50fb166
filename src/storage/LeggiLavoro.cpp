#include "LeggiLavoro.h"

#include "ArchiveColumns.h"
#include "core/Blanks.h"
#include "core/StatoLavoro.h"
#include "core/datainlettere.h"
#include "core/numeri.h"

#include <optional>
#include <type_traits>

namespace {

QString testo(const TestiRecord &testi, int box)
{
    return testi.value(box);
}

bool nonVuota(const TestiRecord &testi, int box)
{
    return !testo(testi, box).isEmpty();
}

// The value a box's text gives for a real column: tolerant reading, after the comma has been
// turned back into a point for the columns written with one.
std::optional<double> leggiReale(const ArchiveColumn &column, const QString &text)
{
    if (column.form == ArchiveColumn::Form::SignColumnComma)
        return readNumber(VirgolaInPunto(text));
    return readNumber(text);
}

QString fuoriLimiti(const ArchiveColumn &column, const QString &text)
{
    return QStringLiteral("Il numero \"%1\" della casella txtFields(%2) non entra nel campo %3: "
                          "%3 non è stato letto e resta com'era.")
        .arg(text.trimmed(), QString::number(column.box), column.name);
}

// Copies one column into its job field; false when its number does not fit.
bool copiaColonna(Lavoro &lavoro, const ArchiveColumn &column, const QString &text)
{
    return std::visit(
        [&](auto &&field) -> bool {
            using T = std::decay_t<decltype(field)>;
            if constexpr (std::is_same_v<T, ArchiveColumn::TextField>) {
                field.set(lavoro, text);
                return true;
            } else if constexpr (std::is_same_v<T, qint16 Lavoro::*>) {
                const std::optional<double> value = readNumber(text);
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
                const std::optional<double> value = leggiReale(column, text);
                if (value)
                    lavoro.*field = *value;
                return value.has_value();
            } else {
                return true;
            }
        },
        column.field);
}

} // namespace

void segnagruppi(StatoLavoro &stato, const TestiRecord &testi)
{
    const Lavoro &l = stato.lavoro();
    if (nonVuota(testi, 14) || l.luce > 0)
        stato.segnaFatto(StatoLavoro::Geometria);
    if (nonVuota(testi, 35) || l.carprovafascia > 0)
        stato.segnaFatto(StatoLavoro::Carichi);
    if (!Blanks::withoutTrailing(l.Proprietario.value()).isEmpty() || nonVuota(testi, 0))
        stato.segnaFatto(StatoLavoro::Anagrafica);
    if (nonVuota(testi, 40) || l.frecciateor != 0)
        stato.segnaFatto(StatoLavoro::Lettura);
}

QStringList leggilavoro(Lavoro &lavoro, const TestiRecord &testi)
{
    QStringList fuori;
    for (const ArchiveColumn &column : ArchiveColumns::all()) {
        if (!column.readBack)
            continue;
        const QString text = testo(testi, column.box);
        if (column.box == ArchiveColumns::descriptionBox) {
            // A record without a description keeps the one the job has.
            if (!Blanks::only(text))
                lavoro.Descrizione.set(text);
            continue;
        }
        if (!copiaColonna(lavoro, column, text))
            fuori << fuoriLimiti(column, text);
    }
    QStringList messaggi;
    if (!fuori.isEmpty())
        messaggi << fuori.join(QLatin1Char('\n'));
    const Esito data = datainlettere(lavoro);
    if (!data.ok())
        messaggi << data.errore;
    return messaggi;
}

QStringList leggiRecord(StatoLavoro &stato, const TestiRecord &testi)
{
    stato.setMarcatore(testo(testi, 0));
    segnagruppi(stato, testi);
    return leggilavoro(stato.lavoro(), testi);
}
