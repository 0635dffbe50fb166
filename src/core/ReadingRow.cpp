#include "ReadingRow.h"

#include "numeri.h"

#include <cmath>

namespace {

bool isFinite(const std::optional<double> &value)
{
    return !value || std::isfinite(*value);
}

// The whole number written by digits only (at most maxDigits of them), or -1.
int digitsValue(QStringView text, int maxDigits)
{
    if (text.isEmpty() || text.size() > maxDigits)
        return -1;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    }
    return int(readDecimal(text).value_or(-1));
}

} // namespace

QString ReadingRow::phaseText(Phase phase)
{
    return phase == Phase::Unloading ? QStringLiteral("scarico") : QStringLiteral("carico");
}

Parsed<int> ReadingRow::parseStep(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    // Leading zeros are allowed, so the length alone does not bound the value.
    QStringView digits = trimmed;
    while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        digits = digits.mid(1);
    const int value = digitsValue(digits, 4);
    if (value < 0 || value > maxStep)
        return Parsed<int>::rifiuto(
            QStringLiteral("Il gradino «%1» non è un numero intero da 0 a %2.")
                .arg(trimmed)
                .arg(maxStep));
    return Parsed<int>::fatto(value);
}

Parsed<Phase> ReadingRow::parsePhase(QStringView text)
{
    const QString word = text.trimmed().toString().toLower();
    if (word == phaseText(Phase::Loading))
        return Parsed<Phase>::fatto(Phase::Loading);
    if (word == phaseText(Phase::Unloading))
        return Parsed<Phase>::fatto(Phase::Unloading);
    return Parsed<Phase>::rifiuto(
        QStringLiteral("La fase «%1» non è ammessa: scrivere carico o scarico.")
            .arg(text.trimmed()));
}

Parsed<double> ReadingRow::parseLoad(QStringView text)
{
    const std::optional<double> value = readDecimal(text);
    if (!value || *value < 0)
        return Parsed<double>::rifiuto(
            QStringLiteral("Il carico «%1» non è un numero da 0 in su (in kg/m²).")
                .arg(text.trimmed()));
    return Parsed<double>::fatto(*value == 0 ? 0.0 : *value); // no -0
}

Parsed<QString> ReadingRow::parseTime(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return Parsed<QString>::fatto(QString());
    const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
    const int hours = colon < 1 ? -1 : digitsValue(trimmed.left(colon), 2);
    const QStringView minutesText = colon < 0 ? QStringView() : trimmed.mid(colon + 1);
    const int minutes = minutesText.size() == 2 ? digitsValue(minutesText, 2) : -1;
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return Parsed<QString>::rifiuto(
            QStringLiteral("L'ora «%1» non è un'ora valida nella forma hh:mm.").arg(trimmed));
    return Parsed<QString>::fatto(QStringLiteral("%1:%2")
                                      .arg(hours, 2, 10, QLatin1Char('0'))
                                      .arg(minutes, 2, 10, QLatin1Char('0')));
}

Parsed<std::optional<double>> ReadingRow::parseTemperature(QStringView text)
{
    if (text.trimmed().isEmpty())
        return Parsed<std::optional<double>>::fatto(std::nullopt);
    const std::optional<double> value = readDecimal(text);
    if (!value)
        return Parsed<std::optional<double>>::rifiuto(
            QStringLiteral("La temperatura «%1» non è un numero (in °C).").arg(text.trimmed()));
    return Parsed<std::optional<double>>::fatto(value);
}

Parsed<std::optional<double>> ReadingRow::parseReading(QStringView text)
{
    if (text.trimmed().isEmpty())
        return Parsed<std::optional<double>>::fatto(std::nullopt);
    const std::optional<double> value = readDecimal(text);
    if (!value)
        return Parsed<std::optional<double>>::rifiuto(
            QStringLiteral("La lettura «%1» non è un numero (in mm).").arg(text.trimmed()));
    return Parsed<std::optional<double>>::fatto(value);
}

Esito ReadingRow::check(qsizetype gaugeCount) const
{
    if (step < 0 || step > maxStep)
        return Esito::rifiuto(
            QStringLiteral("il gradino deve essere un numero intero da 0 a %1.").arg(maxStep));
    if (!std::isfinite(load) || load < 0)
        return Esito::rifiuto(QStringLiteral("il carico deve essere un numero da 0 in su."));
    if (!time.isEmpty()) {
        const Parsed<QString> t = parseTime(time);
        if (!t.ok() || t.value != time)
            return Esito::rifiuto(QStringLiteral("l'ora «%1» non è nella forma hh:mm.").arg(time));
    }
    if (!isFinite(temperature))
        return Esito::rifiuto(QStringLiteral("la temperatura non è un numero."));
    if (readings.size() != gaugeCount)
        return Esito::rifiuto(QStringLiteral("le letture sono %1 per %2 comparatori.")
                                  .arg(readings.size())
                                  .arg(gaugeCount));
    for (qsizetype g = 0; g < readings.size(); ++g) {
        if (!isFinite(readings[g]))
            return Esito::rifiuto(
                QStringLiteral("la lettura del comparatore n. %1 non è un numero.").arg(g + 1));
    }
    return Esito::fatto();
}
