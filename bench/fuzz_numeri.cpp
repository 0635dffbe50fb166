// libFuzzer target for the number rules: no input may crash them, the forms they write must
// read back as the value they were given, and a decimal is read to the last bit as the C
// library reads it under "C", whatever locale the process is under.
#include "FuzzCheck.h"
#include "core/numeri.h"

#include <QLocale>
#include <QString>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <locale.h>

namespace {

using fuzz::check;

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

// A decimal in the strict form both readings accept ("-123.45e-67"), written from the bytes.
QByteArray decimalFrom(const char *bytes, qsizetype n)
{
    QByteArray text;
    if (n == 0)
        return text;
    const unsigned char shape = static_cast<unsigned char>(bytes[0]);
    if (shape & 1)
        text += '-';
    const qsizetype digits = std::min<qsizetype>(n - 1, 40);
    const qsizetype point = (shape & 2) ? (shape >> 2) % (digits + 1) : digits;
    for (qsizetype i = 0; i < digits; ++i) {
        if (i == point)
            text += '.';
        text += char('0' + static_cast<unsigned char>(bytes[1 + i]) % 10);
    }
    if (digits == 0)
        text += '0';
    if (n > 42) {
        const int exponent =
            (static_cast<unsigned char>(bytes[41]) << 8 | static_cast<unsigned char>(bytes[42])) %
                1400 -
            700;
        text += 'e' + QByteArray::number(exponent);
    }
    return text;
}

void agreesWithTheCReading(const char *bytes, qsizetype n)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    const QByteArray text = decimalFrom(bytes, n);
    if (text.isEmpty())
        return;
    const double expected = strtod_l(text.constData(), nullptr, cLocale);
    const auto read = readNumber(QString::fromLatin1(text));
    if (std::isinf(expected))
        check(!read);
    else
        check(read && std::bit_cast<quint64>(*read) == std::bit_cast<quint64>(expected));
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
    // The C library under the users' locale when the machine has it: nothing may change.
    std::setlocale(LC_ALL, data[0] & 2 ? "it_IT.UTF-8" : "C");
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    const qsizetype n = qsizetype(size - 1);

    textProperties(QString::fromUtf8(bytes, n));
    agreesWithTheCReading(bytes, n);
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
