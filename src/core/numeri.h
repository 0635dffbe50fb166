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
