#include "SelectionFormula.h"

#include "archive/ArchiveColumns.h"
#include "core/numeri.h"

#include <QRegularExpression>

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
    } else {
        parsed.m_comparesNumber = false;
        parsed.m_text = match.captured(3).replace(QStringLiteral("''"), QStringLiteral("'"));
    }
    formula = parsed;
    return Esito::fatto();
}

QString SelectionFormula::forCounter(qint32 counter)
{
    return QStringLiteral("{contatore}=") + signColumnForm(counter);
}
