// libFuzzer target for the start date in words: any start date either converts or gives the
// one message, never a crash, and the three fields always hold a word of their tables or their
// old value.
#include "FuzzCheck.h"
#include "core/datainlettere.h"

#include <QString>

#include <cstdint>

namespace {

using fuzz::check;

const QString vecchio = QStringLiteral("vecchio");

// A well-formed date dd/mm/yyyy built from the input; it must always convert.
void validDate(const uint8_t *data, size_t size)
{
    if (size < 4)
        return;
    const int giorno = data[0] % 31 + 1;
    const int mese = data[1] % 12 + 1;
    const int anno = 1000 + (data[2] | (data[3] << 8)) % 2000;
    Lavoro lavoro;
    lavoro.datainizio = QStringLiteral("%1/%2/%3")
                            .arg(giorno, 2, 10, QLatin1Char('0'))
                            .arg(mese, 2, 10, QLatin1Char('0'))
                            .arg(anno);
    check(datainlettere(lavoro).ok());
    check(!lavoro.Anno.value().trimmed().isEmpty());
    check(!lavoro.Mese.value().trimmed().isEmpty());
    check(!lavoro.Giorno.value().trimmed().isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString testo = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    Lavoro lavoro;
    lavoro.datainizio = testo;
    lavoro.Anno = vecchio;
    lavoro.Mese = vecchio;
    lavoro.Giorno = vecchio;
    const Lavoro prima = lavoro;

    const Esito esito = datainlettere(lavoro);
    check(esito.ok() || esito.errore == QStringLiteral("errore data inizio prova di carico"));
    check(lavoro.Anno.value().size() >= 50 && lavoro.Mese.value().size() >= 15 &&
          lavoro.Giorno.value().size() >= 15);
    // Stored in the order year, month, day: a later field never changes without the earlier.
    const bool anno = !(lavoro.Anno == prima.Anno);
    const bool mese = !(lavoro.Mese == prima.Mese);
    const bool giorno = !(lavoro.Giorno == prima.Giorno);
    check(!mese || anno);
    check(!giorno || mese);
    if (esito.ok())
        check(anno && mese && giorno);
    Lavoro resto = lavoro;
    resto.Anno = prima.Anno;
    resto.Mese = prima.Mese;
    resto.Giorno = prima.Giorno;
    check(resto == prima);

    validDate(data, size);
    return 0;
}
