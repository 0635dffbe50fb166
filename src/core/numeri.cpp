#include "numeri.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool isSkipped(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n');
}

// The text without the characters the reading skips, as Latin-1 for simple scanning.
QByteArray compact(QStringView text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (isSkipped(c))
            continue;
        out.append(c.unicode() < 128 ? char(c.unicode()) : '\x7f');
    }
    return out;
}

// ASCII only: <cctype>'s toupper and isxdigit follow the C library's locale.
char upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool isDigitIn(char c, int base)
{
    if (base == 16)
        return (c >= '0' && c <= '9') || (upper(c) >= 'A' && upper(c) <= 'F');
    return c >= '0' && c <= '7';
}

double readRadix(const QByteArray &s, qsizetype from, int base)
{
    double value = 0;
    for (qsizetype i = from; i < s.size() && isDigitIn(s[i], base); ++i) {
        const char c = upper(s[i]);
        value = value * base + (c >= 'A' ? c - 'A' + 10 : c - '0');
    }
    return value;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The longest prefix of s that is a decimal number, rewritten as "-digits.digitse-digits"
// (no "+", the exponent letter always "e").
QByteArray decimalPrefix(const QByteArray &s)
{
    QByteArray out;
    qsizetype i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-')
            out.append('-');
        ++i;
    }
    bool digits = false;
    while (i < s.size() && isDigit(s[i])) {
        out.append(s[i++]);
        digits = true;
    }
    if (i < s.size() && s[i] == '.') {
        out.append(s[i++]);
        while (i < s.size() && isDigit(s[i])) {
            out.append(s[i++]);
            digits = true;
        }
    }
    if (!digits)
        return {};
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        qsizetype j = i + 1;
        QByteArray exponent("e");
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            exponent.append(s[j++]);
        bool expDigits = false;
        while (j < s.size() && isDigit(s[j])) {
            exponent.append(s[j++]);
            expDigits = true;
        }
        if (expDigits)
            out.append(exponent);
    }
    return out;
}

// The power of ten just above the value of a decimal prefix: 1 for "1" to "9.9", 3 for "100",
// -2 for "0.001". Enough to tell a value too large for a real from one too small.
long long magnitude(const QByteArray &prefix)
{
    const char *p = prefix.constData();
    const char *end = p + prefix.size();
    if (p < end && *p == '-')
        ++p;
    long long order = 0;
    bool significant = false;
    for (; p < end && isDigit(*p); ++p) {
        significant = significant || *p != '0';
        if (significant)
            ++order;
    }
    if (p < end && *p == '.')
        for (++p; p < end && isDigit(*p) && !significant; ++p) {
            significant = *p != '0';
            if (!significant)
                --order;
        }
    while (p < end && *p != 'e')
        ++p;
    if (p == end)
        return order;
    ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    long long exponent = 0;
    for (; p < end && isDigit(*p); ++p)
        exponent = std::min<long long>(exponent * 10 + (*p - '0'), 1'000'000'000);
    return order + (negative ? -exponent : exponent);
}

// The real nearest to a decimal prefix, read by the C++ library's locale-free conversion
// (never by strtod, which takes its decimal separator from the process's locale). A value
// too small for a real is 0 with its sign, as the C reading gives; one too large is empty.
std::optional<double> decimalValue(const QByteArray &prefix)
{
    double value = 0;
    const char *end = prefix.constData() + prefix.size();
    const auto [ptr, ec] = std::from_chars(prefix.constData(), end, value);
    if (ec == std::errc::result_out_of_range) {
        if (magnitude(prefix) > 0)
            return std::nullopt;
        return prefix.startsWith('-') ? -0.0 : 0.0;
    }
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

template <typename T> std::optional<T> roundInto(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value); // default rounding: ties to even
    if (rounded < double(std::numeric_limits<T>::min()) ||
        rounded > double(std::numeric_limits<T>::max()))
        return std::nullopt;
    return static_cast<T>(rounded);
}

QString replaced(QStringView text, QChar from, QChar to)
{
    QString out = text.toString();
    out.replace(from, to);
    return out;
}

// At most 15 significant digits, "." as separator, exponent as 1E+20.
QString realDigits(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    QString s = QString::number(value, 'g', 15);
    s.replace(QLatin1Char('e'), QLatin1Char('E'));
    return s;
}

} // namespace

std::optional<double> readNumber(QStringView text)
{
    const QByteArray s = compact(text);
    if (s.size() >= 2 && s[0] == '&') {
        const char kind = upper(s[1]);
        if (kind == 'H' || kind == 'O') {
            // Enough digits overflow a real as surely as a decimal exponent does.
            const double value = readRadix(s, 2, kind == 'H' ? 16 : 8);
            if (!std::isfinite(value))
                return std::nullopt;
            return value;
        }
    }
    const QByteArray prefix = decimalPrefix(s);
    if (prefix.isEmpty())
        return 0.0;
    return decimalValue(prefix);
}

std::optional<qint16> toInteger(double value)
{
    return roundInto<qint16>(value);
}

std::optional<qint32> toLong(double value)
{
    return roundInto<qint32>(value);
}

QString plainForm(qint32 value)
{
    return QString::number(value);
}

QString plainForm(double value)
{
    QString s = realDigits(value);
    s.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return s;
}

QString signColumnForm(qint32 value)
{
    return value < 0 ? QString::number(value) : QLatin1Char(' ') + QString::number(value);
}

QString signColumnForm(double value)
{
    QString s = realDigits(value);
    const bool negative = s.startsWith(QLatin1Char('-'));
    if (negative)
        s.remove(0, 1);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    return (negative ? QLatin1Char('-') : QLatin1Char(' ')) + s;
}

std::optional<double> readRegional(QStringView text)
{
    const QString trimmed = text.trimmed().toString();
    if (trimmed.isEmpty())
        return std::nullopt;
    // A thousands separator is refused: under Italian settings "4.530" would otherwise read
    // as 4530, a thousand times the deflection the user meant.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString VirgolaInPunto(QStringView text)
{
    return replaced(text, QLatin1Char(','), QLatin1Char('.'));
}

QString PuntoInVirgola(QStringView text)
{
    return replaced(text, QLatin1Char('.'), QLatin1Char(','));
}

// Figures of the load test readings. These never go through the C library or QLocale():
// QString::toDouble and QString::number always use the C locale. The block names what it uses
// itself, so that it stands whatever the rest of the file includes.
#include <QLocale> // QLocale::FloatingPointShortest only
#include <cmath>

std::optional<double> readDecimal(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    QString plain;
    plain.reserve(trimmed.size());
    bool digits = false;
    bool separator = false;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits = true;
            plain.append(c);
        } else if ((c == QLatin1Char(',') || c == QLatin1Char('.')) && !separator) {
            separator = true;
            plain.append(QLatin1Char('.'));
        } else if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && i == 0) {
            plain.append(c);
        } else {
            return std::nullopt;
        }
    }
    if (!digits)
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString fixedDecimalComma(double value, int decimals)
{
    if (!std::isfinite(value))
        return {};
    decimals = decimals < 0 ? 0 : decimals;
    // Rounded half away from zero on the shortest decimal form of the value, as the user
    // rounds the figure he reads: 1,005 gives 1,01 although its binary value is just below.
    const QString shortest = QString::number(std::abs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = shortest.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? shortest : shortest.left(point);
    const QString fraction = point < 0 ? QString() : shortest.mid(point + 1);
    const bool up = fraction.size() > decimals && fraction[decimals] >= QLatin1Char('5');
    QString digits = whole + fraction.left(decimals).leftJustified(decimals, QLatin1Char('0'));
    if (up) {
        qsizetype i = digits.size() - 1;
        while (i >= 0 && digits[i] == QLatin1Char('9'))
            digits[i--] = QLatin1Char('0');
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
        else
            digits[i] = QChar(digits[i].unicode() + 1);
    }
    bool zero = true;
    for (const QChar c : digits)
        zero = zero && c == QLatin1Char('0');
    QString out = std::signbit(value) && !zero ? QStringLiteral("-") : QString();
    out += digits.left(digits.size() - decimals);
    if (decimals > 0)
        out += QLatin1Char(',') + digits.right(decimals);
    return out;
}

QString shortestDecimalComma(double value, int minDecimals)
{
    if (!std::isfinite(value))
        return {};
    QString s = QString::number(value, 'f', QLocale::FloatingPointShortest);
    qsizetype point = s.indexOf(QLatin1Char('.'));
    if (point < 0 && minDecimals > 0) {
        point = s.size();
        s.append(QLatin1Char('.'));
    }
    if (point >= 0) {
        const qsizetype decimals = s.size() - point - 1;
        if (decimals < minDecimals)
            s.append(QString(minDecimals - decimals, QLatin1Char('0')));
        s[point] = QLatin1Char(',');
    }
    return s;
}
