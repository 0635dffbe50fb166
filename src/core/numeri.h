#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

// The rules by which numbers pass between text and value. Nothing else in the program
// parses or formats a number.

// Tolerant reading: blanks, tabs and line feeds are skipped anywhere; an optional sign, digits
// with at most one point, an optional exponent (E or D); &H / &O introduce hexadecimal and
// octal whole numbers. Reading stops at the first character that does not fit; no digit gives
// 0. Empty only when the value is too large for a real (for example 1E999).
std::optional<double> readNumber(QStringView text);

// Whole-number conversion: nearest whole number, ties to the even neighbour. Empty when the
// rounded value does not fit the field (never wraps).
std::optional<qint16> toInteger(double value);
std::optional<qint32> toLong(double value);

// Plain form: digits, "-" for negatives, no blank; reals with at most 15 significant digits,
// the regional decimal separator and a "0" before it between -1 and 1.
QString plainForm(qint32 value);
QString plainForm(double value);

// Sign-column form: a blank where a negative value has its "-", the point as decimal
// separator, no "0" before the point (" .5", "-.5").
QString signColumnForm(qint32 value);
QString signColumnForm(double value);

// Regional reading: the reverse of the plain form under the current regional settings.
// Empty when the text is not a number there (an empty text included).
std::optional<double> readRegional(QStringView text);

// Every "," becomes "." (and the reverse); the length never changes.
QString VirgolaInPunto(QStringView text);
QString PuntoInVirgola(QStringView text);

// Decimal reading of a figure typed in a table or read from a file: blanks around it, an
// optional sign, digits with at most one decimal separator, comma or point. No exponent, no
// thousands separator, nothing else. Empty when the text is not such a number (an empty text
// included). The same under every regional setting.
std::optional<double> readDecimal(QStringView text);

// Fixed form with the Italian decimal comma and exactly `decimals` decimals ("2,10"), rounded
// half away from zero on the value's shortest decimal form (1,005 gives "1,01"); a value that
// rounds to zero has no sign. The same under every regional setting; empty for a value that is
// not finite.
QString fixedDecimalComma(double value, int decimals);

// The shortest text with the decimal comma that reads back (readDecimal) to the same value,
// never with an exponent, with at least `minDecimals` decimals ("0,00", "1,04",
// "83,33333333333333"). The same under every regional setting; empty for a value that is not
// finite.
QString shortestDecimalComma(double value, int minDecimals = 0);
