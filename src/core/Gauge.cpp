/*
 * Turns the text a user types or a file holds into a gauge's name, position and resolution, and
 * checks a finished gauge. A parser returns either the value or an Italian message for the user.
 * check() runs the stored name through parseName(), so both keep the same rules, and
 * parsePosition() compares with the words of positionText(), so what is written can be read back.
 */
#include "Gauge.h"

#include "numeri.h"

#include <QList>

#include <cmath>

QString Gauge::positionText(GaugePosition position)
{
    switch (position) {
    case GaugePosition::Midspan:
        return QStringLiteral("mezzeria");
    case GaugePosition::Support:
        return QStringLiteral("appoggio");
    case GaugePosition::Witness:
        return QStringLiteral("testimone");
    case GaugePosition::Other:
        // Other shares the final return with any value outside the enumeration. Without a default
        // label, a compiler can still warn when a new position has no case.
        break;
    }
    return QStringLiteral("altro");
}

Parsed<QString> Gauge::parseName(QStringView text)
{
    const QString name = text.trimmed().toString();
    if (name.isEmpty())
        return Parsed<QString>::rifiuto(QStringLiteral("Il nome del comparatore è vuoto."));
    // The length counts code points: a letter outside the basic plane is one, but a letter
    // followed by a combining accent is two.
    if (name.toUcs4().size() > maxNameLength)
        return Parsed<QString>::rifiuto(
            QStringLiteral("Il nome del comparatore «%1» supera i %2 caratteri.")
                .arg(name, QString::number(maxNameLength)));
    for (const char32_t c : name.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (c == U';' || category == QChar::Other_Control || category == QChar::Other_Format ||
            category == QChar::Separator_Line || category == QChar::Separator_Paragraph ||
            category == QChar::Other_Surrogate)
            return Parsed<QString>::rifiuto(
                QStringLiteral("Il nome del comparatore «%1» contiene un carattere non ammesso "
                               "(punto e virgola, carattere di controllo o invisibile).")
                    .arg(name));
    }
    return Parsed<QString>::fatto(name);
}

Parsed<GaugePosition> Gauge::parsePosition(QStringView text)
{
    const QString word = text.trimmed().toString().toLower();
    // A new position must be added to this list too, or its word is refused although
    // positionText() writes it.
    for (const GaugePosition p : {GaugePosition::Midspan, GaugePosition::Support,
                                  GaugePosition::Other, GaugePosition::Witness}) {
        if (word == positionText(p))
            return Parsed<GaugePosition>::fatto(p);
    }
    return Parsed<GaugePosition>::rifiuto(
        QStringLiteral(
            "La posizione «%1» non è ammessa: scrivere mezzeria, appoggio, testimone o altro.")
            .arg(text.trimmed()));
}

Parsed<double> Gauge::parseResolution(QStringView text)
{
    if (text.trimmed().isEmpty())
        return Parsed<double>::fatto(defaultResolution);
    const std::optional<double> value = readDecimal(text);
    // The negated comparison also refuses a NaN, which *value <= 0 would let through.
    if (!value || !(*value > 0))
        return Parsed<double>::rifiuto(
            QStringLiteral("La risoluzione «%1» non è un numero maggiore di 0 (in mm).")
                .arg(text.trimmed()));
    return Parsed<double>::fatto(*value);
}

bool Gauge::sameName(const QString &a, const QString &b)
{
    return a.normalized(QString::NormalizationForm_C)
               .compare(b.normalized(QString::NormalizationForm_C), Qt::CaseInsensitive) == 0;
}

int Gauge::decimals() const
{
    // Counts the digits after the comma: 0.01 becomes "0,01", 4 characters with the comma at 1, so
    // 4 - 1 - 1 = 2; a resolution of 1 has no comma and gives 0.
    const QString text = shortestDecimalComma(resolution);
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    return comma < 0 ? 0 : int(text.size() - comma - 1);
}

Esito Gauge::check() const
{
    const Parsed<QString> checked = parseName(name);
    if (!checked.ok())
        return Esito::rifiuto(checked.errore);
    // parseName() trims before it judges, so " F1" passes it as "F1"; only this comparison finds
    // the blanks in the stored name.
    if (checked.value != name)
        return Esito::rifiuto(
            QStringLiteral("Il nome del comparatore «%1» inizia o finisce con spazi.").arg(name));
    if (!std::isfinite(resolution) || !(resolution > 0))
        return Esito::rifiuto(
            QStringLiteral("La risoluzione del comparatore %1 deve essere maggiore di 0.")
                .arg(name));
    return Esito::fatto();
}
