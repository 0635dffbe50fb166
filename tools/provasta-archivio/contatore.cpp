/*
 * Turns a typed record number into a value, reporting bad input once for the commands that call
 * it.
 */
#include "Commands.h"

#include "print/SelectionFormula.h"

#include <QRegularExpression>

std::optional<qint64> counterArgument(const QString &text, ToolStreams io)
{
    static const QRegularExpression digits(QStringLiteral(R"(^\s*\d+\s*$)"));
    // The pattern admits "12" and " 12 " but stops "-12", "1.5" and empty text before conversion.
    const std::optional<qint64> counter =
        digits.match(text).hasMatch() ? SelectionFormula::counterOf(text) : std::nullopt;
    if (!counter)
        io.err << QStringLiteral("Contatore non valido: \"%1\". Il contatore è il numero del "
                                 "lavoro nell'archivio, per esempio 12.")
                      .arg(text)
               << Qt::endl;
    return counter;
}
