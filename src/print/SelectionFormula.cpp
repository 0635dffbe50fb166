#include "SelectionFormula.h"

#include "core/numeri.h"
#include "storage/ArchiveColumns.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// {column}, an equals sign, then a decimal number or a quoted text in which '' stands for '.
const QRegularExpression &formulaPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*\{([A-Za-z_][A-Za-z0-9_]*)\}\s*=\s*)"
                       R"((?:([+-]?(?:\d+(?:\.\d*)?|\.\d+))|'((?:[^']|'')*)')\s*$)"));
    return pattern;
}

Esito refuse(const QString &text)
{
    return Esito::rifiuto(QStringLiteral("Formula di selezione non valida: %1\n"
                                         "Sono ammesse solo le forme {colonna}= numero "
                                         "e {colonna} = 'testo'.")
                              .arg(text));
}

} // namespace

Esito SelectionFormula::parse(const QString &text, SelectionFormula &formula)
{
    const QRegularExpressionMatch match = formulaPattern().match(text);
    if (!match.hasMatch())
        return refuse(text);
    const QString column = match.captured(1);
    if (!ArchiveColumns::byName(column))
        return Esito::rifiuto(
            QStringLiteral("La formula di selezione nomina una colonna che l'archivio non ha: %1")
                .arg(column));
    SelectionFormula parsed;
    parsed.m_column = column;
    if (match.hasCaptured(2)) {
        const std::optional<double> number = readNumber(match.captured(2));
        if (!number)
            return refuse(text);
        parsed.m_number = *number;
        if (!match.captured(2).contains(QLatin1Char('.')))
            parsed.m_whole = counterOf(match.captured(2));
    } else {
        parsed.m_comparesNumber = false;
        parsed.m_text = match.captured(3).replace(QStringLiteral("''"), QStringLiteral("'"));
    }
    formula = parsed;
    return Esito::fatto();
}

QString SelectionFormula::forCounter(qint64 counter)
{
    // The sign-column form of a whole number: a blank where a negative one has its "-".
    const QString digits = QString::number(counter);
    return QStringLiteral("{contatore}=") + (counter < 0 ? digits : QLatin1Char(' ') + digits);
}

SelectionFormula SelectionFormula::ofCounter(qint64 counter)
{
    SelectionFormula formula;
    formula.m_column = QStringLiteral("contatore");
    formula.m_number = double(counter);
    formula.m_whole = counter;
    return formula;
}

std::optional<qint64> SelectionFormula::counterOf(QStringView text)
{
    QString compact;
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n'))
            compact += c;
    // Plain digits are read exactly: a real holds whole numbers exactly only up to 2^53.
    static const QRegularExpression digits(QStringLiteral(R"(^[+-]?\d+$)"));
    if (digits.match(compact).hasMatch()) {
        bool ok = false;
        const qint64 value = compact.toLongLong(&ok);
        return ok ? std::optional<qint64>(value) : std::nullopt;
    }
    // Otherwise the tolerant reading and the whole-number conversion (ties to even), as long as
    // the real is still exact.
    const std::optional<double> value = readNumber(text);
    if (!value || !(std::abs(*value) < 9.0e15))
        return std::nullopt;
    return qint64(std::nearbyint(*value));
}
