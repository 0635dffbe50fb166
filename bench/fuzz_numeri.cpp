// libFuzzer target for the number rules: no input may crash them, and the forms they write
// must read back as the value they were given.
#include "core/numeri.h"

#include <QLocale>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// Close enough for a form written with 15 significant digits.
bool vicino(double letto, double valore)
{
    return letto == valore || std::fabs(letto - valore) <= std::fabs(valore) * 1e-14 ||
           std::fabs(letto - valore) <= 1e-300;
}

void textProperties(const QString &text)
{
    const auto value = readNumber(text);
    if (value) {
        check(std::isfinite(*value));
        const auto i = toInteger(*value);
        if (i)
            check(std::fabs(double(*i) - *value) <= 0.5);
        const auto l = toLong(*value);
        if (l)
            check(std::fabs(double(*l) - *value) <= 0.5);
    }
    const auto regional = readRegional(text);
    if (regional)
        check(std::isfinite(*regional));

    const QString punti = VirgolaInPunto(text);
    const QString virgole = PuntoInVirgola(text);
    check(punti.size() == text.size() && virgole.size() == text.size());
    check(!punti.contains(QLatin1Char(',')) && !virgole.contains(QLatin1Char('.')));
}

void valueProperties(double value)
{
    // Written with 15 digits, a value next to the largest real rounds beyond it and can no
    // longer be read; the job's values stay far below.
    if (!std::isfinite(value) || std::fabs(value) > 1e300)
        return;
    const QString colonna = signColumnForm(value);
    check(!colonna.isEmpty() &&
          (colonna.at(0) == QLatin1Char(' ') || colonna.at(0) == QLatin1Char('-')));
    const auto daColonna = readNumber(colonna);
    check(daColonna && vicino(*daColonna, value));

    const QString piano = plainForm(value);
    const auto regionale = readRegional(piano);
    check(regionale && vicino(*regionale, value));
    if (QLocale().decimalPoint() == QLatin1String(".")) {
        const auto tollerante = readNumber(piano);
        check(tollerante && vicino(*tollerante, value));
    }
}

void integerProperties(qint32 value)
{
    const auto letto = readNumber(signColumnForm(value));
    check(letto && *letto == double(value));
    check(readNumber(plainForm(value)) == double(value));
    check(readRegional(plainForm(value)) == double(value));
    check(toLong(double(value)) == value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    QLocale::setDefault(data[0] & 1 ? QLocale(QLocale::Italian, QLocale::Italy) : QLocale::c());
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const qsizetype n = qsizetype(size - 1);

    textProperties(QString::fromUtf8(bytes, n));
    textProperties(QString::fromLatin1(bytes, n));

    if (n >= qsizetype(sizeof(double))) {
        double value;
        std::memcpy(&value, bytes, sizeof value);
        valueProperties(value);
        qint32 whole;
        std::memcpy(&whole, bytes, sizeof whole);
        integerProperties(whole);
    }
    // Every text the tolerant reading accepts as a value must be written back and read again.
    if (const auto value = readNumber(QString::fromLatin1(bytes, n)))
        valueProperties(*value);
    return 0;
}
